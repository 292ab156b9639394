#pragma once

#include "dataserver/ServersFwd.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace quiv::console::setup {

// What the setup windows take from the administration program: its data server, dialogs and
// the signed-in administrator, and the few facilities of the machine they use.
struct SetupServices
{
    clsDataServer *data = nullptr;
    Dialogs *dialogs = nullptr;
    QString userName;             // signed-in administrator
    bool allowCodeDelete = false; // the program-wide switch of the Delete button
    // The support user, who alone may empty the per-warehouse category accounts; nobody when
    // empty.
    QString supportUser;
    QString programTitle = QStringLiteral("quivconsole"); // title of some messages
    // The print queues of this workstation, first to last; the CUPS queues when left empty.
    std::function<QStringList()> printers;
    // A line in the system journal; syslog when left empty.
    std::function<void(const QString &)> journal;
};

// The print queues CUPS knows on this workstation (`lpstat -e`), in its order; none when CUPS
// is not there.
QStringList cupsPrinters();

// A notice line in the system journal.
void journalLine(const QString &text);

// What a setup window tells the user of a read or statement that failed: what did not happen,
// in plain words. The server's own text goes to the journal, with `what`.
QString failureText(const SetupServices &services, const QString &what,
                    const DataServerError &error);

} // namespace quiv::console::setup
