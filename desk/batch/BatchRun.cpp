/*
 * Carries ticked rows through a caller's function on a worker with its own database connection,
 * then tells the user what was not done. Both runBatch forms meet in the slice one: it opens the
 * worker's data server, hands over the rows still to do and sorts the outcomes into a BatchResult.
 * Once ui::runLong has returned, it settles how the run ended and passes the result to tell().
 * ItemClaim and SliceClaim serve the caller's function: they take PostgreSQL advisory locks on
 * records and release them in their destructors, so the connection must outlive them.
 */
#include "desk/batch/BatchRun.h"

#include "dataserver/ErrorDisplay.h"
#include "dataserver/KeyArray.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/LongRun.h"

#include <algorithm>
#include <memory>

namespace quiv::desk::batch {
namespace {

// The program's services as the worker uses them.
common::Services onWorker(const common::Services &program, clsDataServer &data, Dialogs &ask)
{
    // Data server and dialogs are borrowed by address, so the result is usable only while those of
    // runBatch live. What belongs to the window's thread is cleared so that an item cannot reach
    // it from the worker.
    common::Services s = program;
    s.data = &data;
    s.dialogs = &ask;
    s.sys = nullptr;
    s.report = nullptr;
    s.pointer = nullptr;
    s.warehouseChanged = nullptr;
    return s;
}

// What the user is told of a run that did not simply finish.
void tell(Dialogs &dlg, const BatchRunDef &def, const BatchResult &r)
{
    if (!r.leftAlone.isEmpty())
        dlg.inform(QStringLiteral("These %1 were changed on another workstation since the list "
                                  "was made, or are being worked on there, and were left as "
                                  "they are: %2")
                       .arg(def.records, r.leftAlone.join(QStringLiteral(", "))),
                   def.title, Dialogs::Icon::Information);
    if (!r.failures.isEmpty())
        dlg.inform(QStringLiteral("These %1 could not be done and were left as they were:\n\n%2")
                       .arg(def.records, r.failures.join(QLatin1Char('\n'))),
                   def.title, Dialogs::Icon::Warning);
    const QString doneBefore = QStringLiteral("%1 of %2 %3 were done; the others were left as "
                                              "they were.")
                                   .arg(r.done)
                                   .arg(r.total)
                                   .arg(def.records);
    switch (r.end) {
    case BatchResult::End::Finished:
    case BatchResult::End::Refused:
        break;
    case BatchResult::End::Cancelled:
        dlg.inform(def.title + QStringLiteral(" was cancelled. ") + doneBefore, def.title,
                   Dialogs::Icon::Information);
        break;
    case BatchResult::End::Stopped:
        dlg.inform(QStringLiteral("The run stopped at ") + r.stoppedAt + QStringLiteral(". ")
                       + doneBefore,
                   def.title, Dialogs::Icon::Information);
        break;
    // The failure itself comes first; how far the run got follows only when something was done.
    case BatchResult::End::Failed:
        dlg.inform(numberedText(r.failure, def.failureJoiner), {}, Dialogs::Icon::None);
        if (r.done > 0)
            dlg.inform(QStringLiteral("The run stopped at ") + r.stoppedAt + QStringLiteral(". ")
                           + doneBefore,
                       def.title, Dialogs::Icon::Information);
        break;
    }
}

} // namespace

PgConnection &BatchWorker::c() const { return common.dataServer().connection(); }

orders::OrderWorkflow::Services BatchWorker::workflow() const
{
    orders::OrderWorkflow::Services w;
    w.common = common;
    w.transDatesOverride = transDatesOverride;
    w.now = now;
    return w;
}

BatchResult runBatch(const BatchServices &s, const BatchRunDef &def, const QList<TickedRow> &rows,
                     const std::function<ItemOutcome(BatchWorker &, const TickedRow &)> &item)
{
    // With a slice size of 1, rest holds exactly one row. The exception is carried on as a Failed
    // item, so that goOnAfterFailure and the check for a cancel are handled in one place, the
    // slice loop.
    return runBatch(s, def, rows, 1,
                    [&item](BatchWorker &w, const QList<TickedRow> &rest) -> QList<SliceItem> {
                        try {
                            return {{item(w, rest.first()), {}}};
                        } catch (...) {
                            return {{ItemOutcome::Failed, std::current_exception()}};
                        }
                    });
}

BatchResult
runBatch(const BatchServices &s, const BatchRunDef &def, const QList<TickedRow> &rows,
         int sliceSize,
         const std::function<QList<SliceItem>(BatchWorker &, const QList<TickedRow> &)> &slice)
{
    BatchResult r;
    r.total = int(rows.size());
    Dialogs &window = s.common().dlg();
    if (def.rowLimit > 0 && !withinRowLimit(window, rows.size(), def.records)) {
        r.end = BatchResult::End::Refused;
        return r;
    }
    const int size = std::max(1, sliceSize);
    const ui::RunOutcome outcome =
        ui::runLong(def.title, def.doing + QStringLiteral(" ..."), [&](ui::RunProgress &p) {
            ui::RunDialogs ask(p, window);
            const std::unique_ptr<clsDataServer> data = s.common().dataServer().openWorker(ask);
            // Lets Cancel stop a statement that is already running; the checkpoint at the head of
            // the loop is reached only between slices.
            p.setCanceller(data->connection().canceller());
            BatchWorker w{onWorker(s.common(), *data, ask), s.transDatesOverride, s.now};
            p.setMaximum(r.total);
            for (int i = 0; i < r.total;) {
                p.checkpoint();
                p.setValue(i);
                p.setLabel(QStringLiteral("%1 %2 (%3 of %4)")
                               .arg(def.doing, rows[i].label)
                               .arg(i + 1)
                               .arg(r.total));
                const QList<SliceItem> items = slice(w, rows.mid(i, size));
                // A slice may take fewer rows than it is given: with 10 rows and size 4, a first
                // slice that returns 3 items moves i to 3, and the next gets rows 3 to 6. Counting
                // at least one as taken keeps the loop from standing still on an empty answer.
                const qsizetype taken = std::max<qsizetype>(1, items.size());
                for (qsizetype k = 0; k < taken && i < r.total; ++k, ++i) {
                    const TickedRow &row = rows[i];
                    const SliceItem o = k < items.size() ? items[k] : SliceItem{};
                    if (o.outcome == ItemOutcome::Failed) {
                        // A statement stopped by Cancel fails: that is the cancel.
                        p.checkpoint();
                        if (!def.goOnAfterFailure) {
                            // Set before the rethrow, because the code after runLong gets only a
                            // status and the failure, not the row.
                            r.stoppedAt = row.label;
                            std::rethrow_exception(o.failure);
                        }
                        r.failures.append(row.label + QStringLiteral(": ")
                                          + failureText(o.failure));
                        continue;
                    }
                    if (o.outcome == ItemOutcome::Done || o.outcome == ItemOutcome::DoneAndStop)
                        ++r.done;
                    else if (o.outcome == ItemOutcome::LeftAlone)
                        r.leftAlone.append(row.label);
                    // DoneAndStop was counted above and stops here as well. The plain return is
                    // neither a cancel nor a failure to runLong, so the Stopped set here survives
                    // the checks after it.
                    if (o.outcome == ItemOutcome::Stop || o.outcome == ItemOutcome::DoneAndStop) {
                        r.end = BatchResult::End::Stopped;
                        r.stoppedAt = row.label;
                        return;
                    }
                }
            }
            p.setValue(r.total);
        });
    if (outcome.status == ui::RunOutcome::Status::Cancelled) {
        r.end = BatchResult::End::Cancelled;
    } else if (outcome.status == ui::RunOutcome::Status::Failed) {
        r.end = BatchResult::End::Failed;
        r.failure = outcome.failure;
        // The worker's connection could not be opened: nothing was done.
        if (r.stoppedAt.isEmpty() && r.total > 0)
            r.stoppedAt = rows.first().label;
    }
    tell(window, def, r);
    return r;
}

// pg_try_advisory_lock answers at once instead of waiting, so a record held by another session
// gives held() false. Locks of one session stack: a second claim on the same connection succeeds
// too, and each needs its own unlock.
ItemClaim::ItemClaim(PgConnection &c, const QString &table, qint64 key)
    : m_c(c), m_table(table), m_key(key)
{
    // Two keys: the kind of record by the business schema and table, and the record's key.
    m_held = m_c.query(QStringLiteral("SELECT pg_try_advisory_lock(hashtext(current_schema() || "
                                      "':batch:' || CAST($1 AS text)), CAST($2 AS integer))"),
                       {m_table, Variant(m_key)})
                 .Fields(0)
                 .toBool();
}

ItemClaim::~ItemClaim()
{
    // Unlocking a lock that was not obtained makes PostgreSQL warn, so a failed claim skips it.
    if (!m_held)
        return;
    try {
        m_c.query(QStringLiteral("SELECT pg_advisory_unlock(hashtext(current_schema() || "
                                 "':batch:' || CAST($1 AS text)), CAST($2 AS integer))"),
                  {m_table, Variant(m_key)});
    } catch (...) {
        // A session that is gone has let go of it.
    }
}

namespace {

// Must yield the same two numbers as the text in ItemClaim, or the two kinds of claim would no
// longer see each other. The statements using it bind the table as $1 and name the unnested key k.
const QString kClaimKeys = QStringLiteral("hashtext(current_schema() || ':batch:' || "
                                          "CAST($1 AS text)), CAST(k AS integer)");

} // namespace

SliceClaim::SliceClaim(PgConnection &c, const QString &table, const QList<qint64> &keys)
    : m_c(c), m_table(table)
{
    // The keys of ItemClaim, so that a slice and a single item never both hold a record.
    Recordset r = m_c.query(QStringLiteral("SELECT k FROM unnest(CAST($2 AS integer[])) k "
                                           "WHERE pg_try_advisory_lock(%1)")
                                .arg(kClaimKeys),
                            {m_table, sql::keyArray(keys)});
    // Keys locked elsewhere drop out of the answer: of 11, 12 and 13 with 12 held by another
    // session, m_held becomes 11 and 13, and held(12) is false.
    for (; !r.eof(); r.MoveNext())
        m_held.append(r.Fields(0).toLong());
}

SliceClaim::~SliceClaim()
{
    if (m_held.isEmpty())
        return;
    try {
        m_c.query(QStringLiteral("SELECT pg_advisory_unlock(%1) FROM unnest(CAST($2 AS "
                                 "integer[])) k")
                      .arg(kClaimKeys),
                  {m_table, sql::keyArray(m_held)});
    } catch (...) {
        // A session that is gone has let go of them.
    }
}

} // namespace quiv::desk::batch
