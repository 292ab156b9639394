/*
 * Walks long driving lists on a worker connection, one transaction a slice, and turns a failure
 * into a journal line and a message for the user. runOnWorker builds a MaintenanceRun on the
 * thread of the long run and hands it to the work, which cuts its list with sliceEnds and passes
 * the ends to one of the walks. The parallel walk opens further data servers and shares its
 * bookkeeping under one mutex. Cancelling works on two levels: checkpoints between slices, and a
 * canceller that stops the statement being run.
 */
#include "console/maintenance/MaintenanceRun.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/CommandGuard.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace quiv::console {

// The worker's members talk to nobody: a question takes No, a notice is kept for the report.
class MaintenanceRun::Notices : public Dialogs
{
public:
    bool askYesNo(const QString &, const QString &) override { return false; }
    Answer askYesNoCancel(const QString &, const QString &) override { return Answer::Cancel; }
    void inform(const QString &text, const QString &, Icon) override
    {
        // The helpers of forEachSliceAtOnce share this object, so notices can arrive from several
        // threads at once.
        const std::lock_guard lock(m_mutex);
        m_last = text;
    }
    QString input(const QString &, const QString &, const QString &) override { return {}; }

    QString last() const
    {
        const std::lock_guard lock(m_mutex);
        return m_last;
    }

private:
    mutable std::mutex m_mutex;
    QString m_last;
};

MaintenanceRun::MaintenanceRun(const clsDataServer &data, ui::RunProgress &progress)
    : m_notices(std::make_unique<Notices>()), m_progress(progress)
{
    // The data server keeps using the notices given here; m_notices is declared before m_data and
    // so outlives it.
    m_data = data.openWorker(*m_notices);
    m_progress.setCanceller(m_data->connection().canceller());
}

// Defaulted here because the unique_ptr members need the complete types of Notices and
// clsDataServer to delete them.
MaintenanceRun::~MaintenanceRun() = default;

clsDataServer &MaintenanceRun::data() { return *m_data; }

PgConnection &MaintenanceRun::connection() { return m_data->connection(); }

// The posted call carries its own copies of the callback and the text, since it may run after this
// method has returned.
void MaintenanceRun::status(const QString &text)
{
    m_progress.setLabel(text);
    if (onStatus)
        post([show = onStatus, text] { show(text); });
}

void MaintenanceRun::post(std::function<void()> f)
{
    // The window's thread takes posted work while it waits for the run (ui::runLong), and all
    // of it before the run is reported as ended.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        f();
    else
        QMetaObject::invokeMethod(app, std::move(f), Qt::QueuedConnection);
}

void MaintenanceRun::forEachSlice(qsizetype rows, qsizetype slice,
                                  const std::function<void(qsizetype, qsizetype)> &work,
                                  const std::function<void(qsizetype)> &done)
{
    // A slice size of 0 or less becomes 1; passed on as it is, it would make sliceEnds cut by
    // weights.
    forEachSlice(sliceEnds(rows, qMax<qsizetype>(slice, 1)), work, done);
}

// Ends {3, 5} give work(0, 3), done(3), work(3, 2), done(5). As perform may run a slice again,
// `work` must start its results afresh on every call; `done` is called once, after the commit.
void MaintenanceRun::forEachSlice(const QList<qsizetype> &ends,
                                  const std::function<void(qsizetype, qsizetype)> &work,
                                  const std::function<void(qsizetype)> &done)
{
    PgConnection &c = connection();
    qsizetype first = 0;
    for (const qsizetype end : ends) {
        m_progress.checkpoint();
        perform(c, [&] { work(first, end - first); });
        if (done)
            done(end);
        first = end;
    }
    // A cancel that came during the last slice, or with an empty list, is still noticed here.
    m_progress.checkpoint();
}

void MaintenanceRun::forEachSliceAtOnce(int workers, const QList<qsizetype> &ends,
                                        const std::function<bool(qsizetype)> &afterPrevious,
                                        const SliceWork &work,
                                        const std::function<void(qsizetype)> &done,
                                        const std::function<void(qsizetype)> &failed)
{
    const qsizetype slices = ends.size();
    m_progress.checkpoint();
    if (slices == 0)
        return;
    // No more workers than slices: 8 workers over 3 slices become 3, that is two helpers and the
    // run's own connection.
    workers = int(qBound<qsizetype>(1, qsizetype(workers), slices));
    // The other workers' data servers, each used by its own thread alone; a cancel stops the
    // statement of every one.
    std::vector<std::unique_ptr<clsDataServer>> helpers;
    for (int i = 1; i < workers; ++i)
        helpers.push_back(m_data->openWorker(*m_notices));
    std::vector<std::function<void()>> cancellers{connection().canceller()};
    for (const auto &helper : helpers)
        cancellers.push_back(helper->connection().canceller());
    // The canceller holds its own copy of the list, and replaces the one the constructor set for
    // the run's connection alone.
    m_progress.setCanceller([cancellers] {
        for (const auto &cancel : cancellers)
            cancel();
    });

    // A slice goes from Waiting to Taken to Committed, under the mutex. One that fails stays
    // Taken, so neither the committed prefix nor a slice that depends on it can move past it.
    enum class Slice { Waiting, Taken, Committed };
    std::mutex mutex;
    std::condition_variable turn;
    std::vector<Slice> state(size_t(slices), Slice::Waiting);
    // No slice below this index is Waiting, so the search for work can start here.
    qsizetype firstWaiting = 0;
    qsizetype committedPrefix = 0; // slices committed without a gap before them
    std::exception_ptr failure;
    qsizetype failedSlice = -1;
    // Call it inside a catch block, for current_exception, and with the mutex held. Later failures
    // are dropped: those often just follow from the first.
    const auto fail = [&](qsizetype slice) {
        if (!failure) {
            failure = std::current_exception();
            failedSlice = slice;
        }
    };

    // One worker's loop. The mutex is held all the time except while waiting and during the
    // slice's transaction, so `afterPrevious`, the returned follow-up and `done` run one at a time
    // and should be short.
    const auto walk = [&](clsDataServer &data) {
        PgConnection &c = data.connection();
        std::unique_lock lock(mutex);
        for (;;) {
            if (failure)
                return;
            qsizetype pick = -1;
            bool waiting = false;
            // Takes the first slice that is ready, not simply the first left: with slice 0 in
            // hand, slice 1 bound to it and slice 2 free, the pick is 2.
            for (qsizetype i = firstWaiting; i < slices && pick < 0; ++i) {
                if (state[size_t(i)] != Slice::Waiting)
                    continue;
                waiting = true;
                if (i == 0 || state[size_t(i - 1)] == Slice::Committed || !afterPrevious(i))
                    pick = i;
            }
            if (!waiting)
                return;
            // This wait ends: the first waiting slice has a predecessor that is Taken, and the
            // worker holding that one notifies when it commits or fails.
            if (pick < 0) {
                // Each slice left waits for one in hand.
                turn.wait(lock);
                continue;
            }
            state[size_t(pick)] = Slice::Taken;
            while (firstWaiting < slices && state[size_t(firstWaiting)] != Slice::Waiting)
                ++firstWaiting;
            lock.unlock();
            const qsizetype first = pick == 0 ? 0 : ends.at(pick - 1);
            std::function<void()> committed;
            try {
                m_progress.checkpoint();
                committed =
                    perform(c, [&] { return work(data, pick, first, ends.at(pick) - first); });
            } catch (...) {
                lock.lock();
                fail(pick);
                turn.notify_all();
                return;
            }
            lock.lock();
            state[size_t(pick)] = Slice::Committed;
            // An exception from the follow-up or from `done` stops the walk under this slice's
            // number, although its transaction has committed.
            try {
                if (committed)
                    committed();
                // Reports progress in list order. If slice 1 commits before slice 0, nothing is
                // reported; once slice 0 commits, done(ends[0]) and done(ends[1]) follow in turn.
                while (committedPrefix < slices
                       && state[size_t(committedPrefix)] == Slice::Committed) {
                    ++committedPrefix;
                    if (done)
                        done(ends.at(committedPrefix - 1));
                }
            } catch (...) {
                fail(pick);
            }
            turn.notify_all();
        }
    };

    std::vector<std::thread> threads;
    threads.reserve(helpers.size());
    size_t ended = 0; // helpers whose walk has ended
    for (const auto &helper : helpers)
        threads.emplace_back([&, &data = *helper] {
            walk(data);
            const std::lock_guard lock(mutex);
            ++ended;
            turn.notify_all();
        });
    // The calling thread works through slices as well, on the run's own connection.
    walk(*m_data);
    {
        // A cancel may reach a helper between its statements and miss the one it sends next:
        // the helpers still at work are cancelled again until they have all stopped.
        std::unique_lock lock(mutex);
        while (ended < helpers.size())
            if (!turn.wait_for(lock, std::chrono::milliseconds(100),
                               [&] { return ended == helpers.size(); })
                && m_progress.cancelled()) {
                lock.unlock();
                // Starts at 1 because the run's own connection has finished its walk. The mutex is
                // released meanwhile so that the helpers can record their end.
                for (size_t i = 1; i < cancellers.size(); ++i)
                    cancellers[i]();
                lock.lock();
            }
    }
    for (std::thread &thread : threads)
        thread.join();
    // Must come before the helpers are destroyed: the canceller set above reaches into their
    // connections.
    m_progress.setCanceller(connection().canceller());
    helpers.clear();
    // Raised only after all threads are joined, so `failed` runs on the calling thread with no
    // slice in hand.
    if (failure) {
        if (failed)
            failed(failedSlice);
        std::rethrow_exception(failure);
    }
    m_progress.checkpoint();
}

// With slice 4, 10 rows end at {4, 8, 10}. With slice 0, budget 5 and weights {3, 0, 4, 9} the
// ends are {2, 3, 4}: the 0 counts as 1, and the 9 is over the budget but gets a slice of its own.
// Weights that don't match the rows in number give slices of one row; no rows give no ends.
QList<qsizetype> sliceEnds(qsizetype rows, qsizetype slice, const QList<qint64> &weights,
                           qint64 budget)
{
    QList<qsizetype> ends;
    if (slice > 0 || weights.size() != rows) {
        slice = qMax<qsizetype>(slice, 1);
        for (qsizetype first = 0; first < rows; first += slice)
            ends.append(qMin(first + slice, rows));
        return ends;
    }
    qint64 weight = 0;
    for (qsizetype i = 0; i < rows; ++i) {
        const qint64 w = qMax<qint64>(weights.at(i), 1);
        if (weight > 0 && weight + w > budget) {
            ends.append(i);
            weight = 0;
        }
        weight += w;
    }
    if (rows > 0)
        ends.append(rows);
    return ends;
}

QString MaintenanceRun::lastNotice() const { return m_notices->last(); }

// The failure is rethrown to find its type, so the pointer must not be null. A statement named by
// the error itself wins over the caller's.
void journalFailure(const QString &what, std::exception_ptr failure, const QString &statement)
{
    QString details;
    QString last = statement;
    try {
        std::rethrow_exception(failure);
    } catch (const DataServerError &e) {
        details = e.display();
        if (!e.statement().isEmpty())
            last = e.statement();
    } catch (...) {
        details = ui::describeFailure(failure);
    }
    // The texts go into one arg call, so a percent sign and digit inside an error or statement is
    // not taken for a placeholder. simplified() puts the statement on one line.
    ui::journal(QStringLiteral("%1: %2%3")
                    .arg(what, details,
                         last.isEmpty() ? QString() : QStringLiteral(" | ") + last.simplified()));
}

// Picks the cause by the kind of error and writes the journal line whether or not a cause was
// found. A cause that opens with two capitals, such as an abbreviation, keeps them.
QString stoppedMessage(const QString &run, const QString &where, std::exception_ptr failure,
                       const QString &statement)
{
    QString cause;
    try {
        std::rethrow_exception(failure);
    } catch (const DataServerError &e) {
        if (e.kind() == ErrorKind::ConnectionLost)
            cause = QStringLiteral("the connection to the database server was lost");
        else if (e.kind() == ErrorKind::Retryable)
            cause = QStringLiteral("another workstation was changing the same records at the "
                                   "same time");
        else if (hasPlainDescription(e))
            cause = e.display();
    } catch (...) {
        // None a user could read: the journal has it.
    }
    journalFailure(QStringLiteral("%1 stopped at %2").arg(run, where), failure, statement);
    if (cause.isEmpty())
        return QStringLiteral("%1 stopped at %2; the system journal holds the details.")
            .arg(run, where);
    // "A value is outside ..." reads on after the colon in small letters.
    if (cause.size() > 1 && cause[0].isUpper() && !cause[1].isUpper())
        cause[0] = cause[0].toLower();
    if (!cause.endsWith(QLatin1Char('.')))
        cause += QLatin1Char('.');
    return QStringLiteral("%1 stopped at %2: %3").arg(run, where, cause);
}

// Keys {7, 8, 9} with first 1 and the default count give "{8,9}". A count that is negative or runs
// past the end means the rest of the list; no keys give "{}", which matches no row.
Variant keyArray(const QList<qint64> &keys, qsizetype first, qsizetype count)
{
    if (count < 0 || first + count > keys.size())
        count = keys.size() - first;
    QStringList parts;
    parts.reserve(count);
    for (qsizetype i = first; i < first + count; ++i)
        parts.append(QString::number(keys.at(i)));
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Groups {5, 5, 7} give {2, 2, 1, 0}: after two rows group 5 is finished and one is left. Equal
// groups must stand together, or a group is counted once for each stretch.
QList<qsizetype> groupsLeft(const QList<qint64> &groups)
{
    // Each group counted at its last row, from the end.
    QList<qsizetype> left(groups.size() + 1, 0);
    for (qsizetype i = groups.size() - 1; i >= 0; --i)
        left[i] =
            left[i + 1] + ((i + 1 == groups.size() || groups.at(i) != groups.at(i + 1)) ? 1 : 0);
    return left;
}

ui::RunOutcome runOnWorker(const clsDataServer &data, const QString &title, const QString &label,
                           const std::function<void(MaintenanceRun &)> &work,
                           const std::function<void(const QString &)> &onStatus)
{
    return ui::runLong(title, label, [&](ui::RunProgress &progress) {
        MaintenanceRun run(data, progress);
        run.onStatus = onStatus;
        // Opening the connection can take a while; a cancel made meanwhile is noticed before any
        // work starts.
        progress.checkpoint();
        work(run);
    });
}

} // namespace quiv::console
