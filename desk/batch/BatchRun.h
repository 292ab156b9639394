#pragma once

#include "dataserver/ErrorDisplay.h"
#include "dataserver/ServersFwd.h"
#include "desk/batch/BatchFrame.h"
#include "desk/common/Services.h"
#include "desk/orders/workflow/OrderWorkflow.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

// The run of a batch over its ticked rows (see BatchFrame.h): on a worker with a business
// connection of its own while the window stays alive, one item after the other, each item one
// operation that re-reads the state it changes; a progress dialog with Cancel. Questions and
// notices of an item are asked on the window's thread, never inside the item's transaction.
namespace quiv::desk::batch {

// What an item works with on the worker.
struct BatchWorker
{
    // The program's services over the worker's own data server; its questions and notices go
    // to the window. No report component and no system server here: the window's thread has
    // those.
    common::Services common;
    bool transDatesOverride = false;
    std::function<QDateTime()> now;

    PgConnection &c() const;
    Dialogs &dlg() const { return common.dlg(); }
    QDateTime currentTime() const { return now ? now() : QDateTime::currentDateTime(); }
    // The order workflow over the worker.
    orders::OrderWorkflow::Services workflow() const;
};

// How an item ended.
enum class ItemOutcome {
    Done,
    // Done, and the user ended the run here.
    DoneAndStop,
    // Refused after the item's own message; the run goes on with the next.
    Skipped,
    // Changed by another workstation since it was listed (or being worked on there now): left
    // as it is and named to the user at the end.
    LeftAlone,
    // Refused after the item's own message: the run ends here.
    Stop,
    // Failed and rolled back (with the slice it was written with); see SliceItem::failure.
    Failed,
};

// What became of one row of a slice.
struct SliceItem
{
    ItemOutcome outcome = ItemOutcome::Done;
    std::exception_ptr failure; // of a Failed row
};

struct BatchRunDef
{
    QString title;   // of the progress dialog and the closing notices ("Confirm Orders")
    QString doing;   // the progress label before the row's reference ("Confirming order")
    QString records; // the records in the closing notices ("Orders")
    // An item that fails (raises): the run goes on with the next and names the failures at the
    // end, or it ends there and the failure is reported as the shared error display words it.
    bool goOnAfterFailure = false;
    // What the message of a failure that ended the run puts between its number and description.
    Joiner failureJoiner = Joiner::Quote;
    // At most this many rows a run (kRowLimit for the runs that print one report for all);
    // 0: no limit. More are refused before anything is done (withinRowLimit).
    int rowLimit = 0;
};

struct BatchResult
{
    enum class End { Finished, Refused, Stopped, Cancelled, Failed };
    End end = End::Finished;
    int total = 0;
    int done = 0;
    QStringList leftAlone; // the rows' references
    QStringList failures;  // of a run that went on: reference and reason
    QString stoppedAt;     // the reference of the row that stopped or failed the run
    std::exception_ptr failure;

    bool finished() const { return end == End::Finished; }
};

// Runs `item` for each row (by index) and tells the user what the run did not do as hoped: the
// rows left alone, the failures, a cancel or a stop (and what was done before it) or the
// failure that ended it. The closing "Done" message is the caller's, after a finished run.
BatchResult runBatch(const BatchServices &s, const BatchRunDef &def, const QList<TickedRow> &rows,
                     const std::function<ItemOutcome(BatchWorker &, const TickedRow &)> &item);

// The same over slices: `slice` is given the rows still to do, at most `sliceSize` of them, and
// gives back what became of the first of them it took (at least one, in order); the run goes on
// with the row after those. A Failed row counts as an item that raised; a Cancel that stopped
// the slice's statements ends the run as a cancel.
BatchResult
runBatch(const BatchServices &s, const BatchRunDef &def, const QList<TickedRow> &rows,
         int sliceSize,
         const std::function<QList<SliceItem>(BatchWorker &, const QList<TickedRow> &)> &slice);

// Holds a record for the time an item works on it, so that another workstation running the
// same batch at that moment leaves it alone rather than waiting for this one's questions or
// doing it twice. A lock of the worker's session: no transaction stays open while it is held.
class ItemClaim
{
public:
    ItemClaim(PgConnection &c, const QString &table, qint64 key);
    ~ItemClaim();
    ItemClaim(const ItemClaim &) = delete;
    ItemClaim &operator=(const ItemClaim &) = delete;

    bool held() const { return m_held; }

private:
    PgConnection &m_c;
    QString m_table;
    qint64 m_key = 0;
    bool m_held = false;
};

// ItemClaim for the records of a slice, taken and let go with one statement each.
class SliceClaim
{
public:
    SliceClaim(PgConnection &c, const QString &table, const QList<qint64> &keys);
    ~SliceClaim();
    SliceClaim(const SliceClaim &) = delete;
    SliceClaim &operator=(const SliceClaim &) = delete;

    bool held(qint64 key) const { return m_held.contains(key); }

private:
    PgConnection &m_c;
    QString m_table;
    QList<qint64> m_held;
};

} // namespace quiv::desk::batch
