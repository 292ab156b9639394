#pragma once

#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"
#include "platform/ui/LongRun.h"

#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

namespace quiv::console {

// The worker's side of a maintenance run over many rows: a data server over a connection of
// its own, whose members' notices are kept (nobody can answer them from the worker), and the
// walk over a driving list a slice at a time. Each slice is one transaction, run again whole
// on a serialization failure or deadlock: a cancel or a failure loses only the slice in hand,
// and a second run finishes the work.
class MaintenanceRun
{
public:
    MaintenanceRun(const clsDataServer &data, ui::RunProgress &progress);
    ~MaintenanceRun();
    MaintenanceRun(const MaintenanceRun &) = delete;
    MaintenanceRun &operator=(const MaintenanceRun &) = delete;

    clsDataServer &data();
    PgConnection &connection();
    ui::RunProgress &progress() { return m_progress; }

    // Where status texts go besides the progress dialog. Called on the thread that started the
    // run, which takes them while the run goes on.
    std::function<void(const QString &)> onStatus;
    void status(const QString &text);
    // Runs `f` on the thread that started the run (at once when called there).
    static void post(std::function<void()> f);

    // `work(first, count)` for rows first .. first + count - 1 of a driving list of `rows`
    // rows, `slice` rows at a time, each call in one transaction; `done(end)` after each
    // commit, with the rows done so far.
    void forEachSlice(qsizetype rows, qsizetype slice,
                      const std::function<void(qsizetype first, qsizetype count)> &work,
                      const std::function<void(qsizetype end)> &done = {});
    // The same over slices that end where `ends` says (ascending; the last is the number of
    // rows), such as sliceEnds gives.
    void forEachSlice(const QList<qsizetype> &ends,
                      const std::function<void(qsizetype first, qsizetype count)> &work,
                      const std::function<void(qsizetype end)> &done = {});

    // The same over `workers` connections at once, the run's own among them, for slices that
    // lock no row another slice of the same walk locks unless both take it in the lock order.
    // Each slice is one transaction on the connection of the worker that takes it; a worker
    // takes the first slice not taken yet whose turn has come, where `afterPrevious(i)` says
    // that slice i waits for slice i - 1 to commit. `work(data, i, first, count)` runs on the
    // worker's thread with that worker's data server and gives back what to do once the slice
    // has committed, which runs under a lock the workers share. `done(end)` as above, for the
    // rows of the slices committed without a gap before them. The first failure or a cancel
    // stops every worker from taking another slice; the slices in hand end as they end, and
    // once every worker has stopped `failed(i)` is told the slice that failed first and its
    // failure is raised. A cancel stops the statements of every worker.
    using SliceWork = std::function<std::function<void()>(clsDataServer &data, qsizetype slice,
                                                          qsizetype first, qsizetype count)>;
    void forEachSliceAtOnce(int workers, const QList<qsizetype> &ends,
                            const std::function<bool(qsizetype slice)> &afterPrevious,
                            const SliceWork &work, const std::function<void(qsizetype end)> &done,
                            const std::function<void(qsizetype slice)> &failed = {});

    // The last notice a member of the worker's data server gave: the failure it reported
    // and passed over.
    QString lastNotice() const;

private:
    class Notices;
    std::unique_ptr<Notices> m_notices;
    std::unique_ptr<clsDataServer> m_data;
    ui::RunProgress &m_progress;
};

// What a run tells the user when `failure` stopped it: "<run> stopped at <where>: <cause>." with
// the cause in plain words, or "<run> stopped at <where>; the system journal holds the details."
// where the failure has none a user could read. The failure's own text and the statement (the failure's, else `statement`) go to
// the journal, never to the message.
QString stoppedMessage(const QString &run, const QString &where, std::exception_ptr failure,
                       const QString &statement = {});

// Writes "<what>: <the failure's own text> | <statement>" to the journal: the statement the
// failure names, else `statement`.
void journalFailure(const QString &what, std::exception_ptr failure, const QString &statement = {});

// Keys as one parameter, for "= ANY($n::integer[])".
Variant keyArray(const QList<qint64> &keys, qsizetype first = 0, qsizetype count = -1);

// Where the slices of a driving list end: `slice` rows each when it is above 0; else as many
// consecutive rows each as weigh `budget` together (`weights`, such as an order's number of
// lines; a row weighs at least 1), one row at least.
QList<qsizetype> sliceEnds(qsizetype rows, qsizetype slice, const QList<qint64> &weights = {},
                           qint64 budget = 0);

// For a driving list sorted by group: element `end` is the number of groups that still have
// rows after the first `end` rows (the agencies whose orders are not all done yet).
QList<qsizetype> groupsLeft(const QList<qint64> &groups);

// Runs `work` on a thread of its own over a MaintenanceRun of `data` (see ui::runLong); the
// outcome says how it ended. An error the work raises comes back as it was raised.
ui::RunOutcome runOnWorker(const clsDataServer &data, const QString &title, const QString &label,
                           const std::function<void(MaintenanceRun &)> &work,
                           const std::function<void(const QString &)> &onStatus = {});

} // namespace quiv::console
