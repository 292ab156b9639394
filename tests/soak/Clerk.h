#pragma once

#include <QString>
#include <QStringList>

namespace quiv::test::soak {

// What one clerk process was asked to do: work for `seconds` on the site whose settings are
// under `configDir` (the database comes from PGDATABASE), choosing operations from `seed`.
struct ClerkRun
{
    int clerk = 0;
    int seconds = 60;
    QString configDir;
    quint32 seed = 1;
};

// The length of one step of a clerk's pace: the operations it ended in each such step of its
// run are printed at its end ("PACE n,n,...").
extern const int kPaceMs;

// The clerk's loop; prints one line per failure ("FAIL <text>"), one per adjustment or check the
// server confirmed ("KEPT adjustment <comment>", "KEPT check <number> <amount>"), then its pace
// and a summary line ("RESULT ops=N refused=N failed=N intx=N"). Returns the process's exit code.
int runClerk(const ClerkRun &run);

// The command-line form of a run, and back; false when the arguments are not a clerk's.
QStringList clerkArguments(const ClerkRun &run);
bool parseClerkArguments(const QStringList &args, ClerkRun &run);

} // namespace quiv::test::soak
