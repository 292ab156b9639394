#include "console/maintenance/purge/PurgeLogic.h"

#include "console/maintenance/MaintenanceRun.h"
#include "console/maintenance/purge/PurgeQueries.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/RecordLocks.h"
#include "dataserver/Recordset.h"
#include "dataserver/stock/MaintenanceStock.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/DateReading.h"
#include "platform/text/TextFormats.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/CommandGuard.h"

#include <QStringList>

#include <optional>

namespace quiv::console::purge {
namespace {

using text::kCrLf;

// Rows per transaction: a slice of orders or receipts goes with all its rows in a few
// statements.
constexpr qsizetype kSlice = 500;

const QString kOrderLock = QStringLiteral("tblOrder");
const QString kReceiptLock = QStringLiteral("tblLog");

qsizetype sliceOf(const Services &s) { return s.slice > 0 ? s.slice : kSlice; }

void caption(const Services &s, const QString &text)
{
    if (s.setCaption)
        s.setCaption(text);
}

// The cut-off date from an input box prefilled with today less `daysBack`; nothing when the
// answer is empty (Cancel) or no date, which has been said.
std::optional<QDate> askCutOff(const Services &s, const QString &prompt, const QString &title,
                               int daysBack)
{
    const QDate today = s.today ? s.today() : QDate::currentDate();
    const QString answer = s.dialogs->input(prompt, title, text::usDate(today.addDays(-daysBack)));
    if (answer.trimmed().isEmpty())
        return std::nullopt;
    const QDate date = typedDate(answer);
    if (!date.isValid()) {
        s.dialogs->inform(QStringLiteral("This is not a valid date!"), {}, Dialogs::Icon::Warning);
        return std::nullopt;
    }
    return date;
}

// The statements' cut-off: midnight at the start of the typed day. A time later on that day is
// after it.
Variant cutOffMoment(const QDate &cutOff) { return Variant(cutOff); }

// Runs `work` over the cut-off's statement value on a worker, under the busy cursor, with
// `running` as the window's caption and the progress label.
ui::RunOutcome
runToCutOff(const Services &s, const QString &title, const QString &running, const QDate &cutOff,
            const std::function<void(MaintenanceRun &, PgConnection &, const Variant &)> &work)
{
    caption(s, running);
    const ui::BusyCursor busy;
    return runOnWorker(
        *s.data, title, running,
        [&](MaintenanceRun &run) { work(run, run.connection(), cutOffMoment(cutOff)); },
        s.setCaption);
}

// The message of a run that went through, the window shown again first.
void reportDone(const Services &s, const QString &text)
{
    if (s.showNormal)
        s.showNormal();
    s.dialogs->inform(text, {}, Dialogs::Icon::Warning);
}

QList<qint64> keys(PgConnection &c, QString &statement, const QString &sql, const Variant &cutOff)
{
    statement = sql;
    QList<qint64> list;
    Recordset r = c.query(sql, {cutOff});
    list.reserve(r.RecordCount());
    for (; !r.eof(); r.MoveNext())
        list.append(r.Fields(0).toLong());
    return list;
}

QList<qint64> returned(Recordset r)
{
    QList<qint64> list;
    for (; !r.eof(); r.MoveNext())
        list.append(r.Fields(0).toLong());
    return list;
}

// Deletes the rows of one kind a slice at a time: the slice's keys that nobody has open are
// locked for the run, `remove` deletes what still qualifies of them (the keys deleted come
// back), and the locks are given back, all in the slice's transaction.
struct PurgeStep
{
    QString lockName; // empty: no record locks
    const QString &remove;
    // Runs `remove` over the slice's keys and the cut-off, when the statement is a member's.
    Recordset (*run)(PgConnection &, const Variant &, const Variant &) = nullptr;
};

struct StepCounts
{
    qsizetype deleted = 0;
    qsizetype held = 0;
};

// `total` counts the slices that committed, also when a later one fails or is cancelled.
void purgeStep(MaintenanceRun &run, const Services &s, QString &statement, const PurgeStep &step,
               const QList<qint64> &list, const Variant &cutOff,
               const std::function<QString(qsizetype left, qsizetype deleted)> &status,
               StepCounts &total)
{
    PgConnection &c = run.connection();
    StepCounts slice;
    run.progress().setMaximum(list.size());
    run.forEachSlice(
        list.size(), sliceOf(s),
        [&](qsizetype first, qsizetype count) {
            slice = {};
            Variant mine = keyArray(list, first, count);
            if (!step.lockName.isEmpty()) {
                statement = queries::kTakeLocks;
                const qint64 session = markSessionAlive(c);
                const QList<qint64> locked = returned(
                    c.query(queries::kTakeLocks, {mine, step.lockName, s.userName, session}));
                slice.held = count - locked.size();
                mine = keyArray(locked);
            }
            statement = step.remove;
            slice.deleted = returned(step.run ? step.run(c, mine, cutOff)
                                              : c.query(step.remove, {mine, cutOff}))
                                .size();
            if (!step.lockName.isEmpty()) {
                statement = queries::kReleaseLocks;
                c.execute(queries::kReleaseLocks, {mine, step.lockName});
            }
        },
        [&](qsizetype end) {
            total.deleted += slice.deleted;
            total.held += slice.held;
            run.progress().setValue(end);
            run.status(status(list.size() - end, total.deleted));
        });
}

// "Products set inactive: n of m last shipped on or before <day>", and why the others stay.
QString inactiveCount(qsizetype inactivated, qsizetype candidates, const QDate &cutOff)
{
    QString text = QStringLiteral("Products set inactive: %1 of %2 last shipped on or before %3.")
                       .arg(inactivated)
                       .arg(candidates)
                       .arg(text::usDate(cutOff));
    if (inactivated < candidates)
        text += kCrLf
                + QStringLiteral("The others stay active: they have stock on hand, or a receipt "
                                 "or an order after that day.");
    return text;
}

} // namespace

QDate typedDate(const QString &text) { return text::readDate(text).date; }

void SetProductsInactive(const Services &s)
{
    const std::optional<QDate> cutOff =
        askCutOff(s,
                  QStringLiteral("Enter a date. All products last shipped/recieved prior to this "
                                 "date and an on hand balance of 0 will be set to inactive."),
                  QStringLiteral("SET PRODUCTS INACTIVE"), 365);
    if (!cutOff)
        return;
    QString statement;
    qsizetype candidates = 0;
    qsizetype inactivated = 0;
    const ui::RunOutcome outcome = runToCutOff(
        s, QStringLiteral("Set Products Inactive"),
        QStringLiteral("Set Products Inactive Running ..."), *cutOff,
        [&](MaintenanceRun &run, PgConnection &c, const Variant &cut) {
            const QList<qint64> list = keys(c, statement, queries::kInactiveCandidates, cut);
            candidates = list.size();
            qsizetype slice = 0;
            run.progress().setMaximum(list.size());
            run.forEachSlice(
                list.size(), sliceOf(s),
                [&](qsizetype first, qsizetype count) {
                    statement = queries::kSetInactive;
                    slice = c.executePrepared(queries::kSetInactive,
                                              {keyArray(list, first, count), cut});
                },
                [&](qsizetype end) {
                    inactivated += slice;
                    run.progress().setValue(end);
                    run.status(QStringLiteral("Products: ") + QString::number(list.size() - end));
                });
        });
    switch (outcome.status) {
    case ui::RunOutcome::Status::Done:
        reportDone(s, QStringLiteral("Set Products Inactive Complete!") + kCrLf + kCrLf
                          + inactiveCount(inactivated, candidates, *cutOff));
        break;
    case ui::RunOutcome::Status::Failed:
        s.dialogs->inform(
            stoppedMessage(QStringLiteral("Set Products Inactive"), QStringLiteral("the products"),
                           outcome.failure, statement)
                + kCrLf + kCrLf
                + QStringLiteral("Products set inactive before the error: %1").arg(inactivated)
                + kCrLf
                + QStringLiteral("The products set inactive before the error stay "
                                 "inactive; run it again to finish."),
            {}, Dialogs::Icon::Warning);
        break;
    case ui::RunOutcome::Status::Cancelled:
        s.dialogs->inform(QStringLiteral("Set Products Inactive was cancelled. The products set "
                                         "inactive before the cancel stay inactive.")
                              + kCrLf + kCrLf
                              + QStringLiteral("Products set inactive: %1").arg(inactivated),
                          {}, Dialogs::Icon::Information);
        break;
    }
}

void PurgeDatabase(const Services &s)
{
    if (!s.dialogs->askYesNoDefaultNo(QStringLiteral("This process will permanantly delete data "
                                                     "from Orders, Receipts and Limits.")
                                      + kCrLf + kCrLf
                                      + QStringLiteral("Are you sure you want to run it?")))
        return;
    const std::optional<QDate> cutOff =
        askCutOff(s,
                  QStringLiteral("Enter a date. All Orders/Receipts/Limits on or before this "
                                 "date will be deleted!"),
                  QStringLiteral("PURGE DATABASE"), 730);
    if (!cutOff)
        return;
    QString statement;
    QString where; // the rows the run is at, for a failure's message
    StepCounts orders;
    StepCounts receipts;
    StepCounts limits;
    qsizetype receiptsDated = 0;
    const ui::RunOutcome outcome =
        runToCutOff(s, QStringLiteral("Purge"), QStringLiteral("Purge Running ..."), *cutOff,
                    [&](MaintenanceRun &run, PgConnection &c, const Variant &cut) {
                        where = QStringLiteral("the orders");
                        purgeStep(
                            run, s, statement, {kOrderLock, queries::kDeleteOrders},
                            keys(c, statement, queries::kOrders, cut), cut,
                            [](qsizetype left, qsizetype) {
                                return QStringLiteral("Orders: ") + QString::number(left);
                            },
                            orders);
                        // After the orders: a receipt whose stock went only to orders deleted above
                        // goes in the same run.
                        where = QStringLiteral("the receipts");
                        const QList<qint64> dated = keys(c, statement, queries::kReceipts, cut);
                        receiptsDated = dated.size();
                        purgeStep(
                            run, s, statement,
                            {kReceiptLock, MaintenanceStock::purgeReceiptsStatement(),
                             &MaintenanceStock::purgeReceipts},
                            dated, cut,
                            [](qsizetype left, qsizetype deleted) {
                                return QStringLiteral("LT %1 DT %2").arg(left).arg(deleted);
                            },
                            receipts);
                        where = QStringLiteral("the limits");
                        purgeStep(
                            run, s, statement, {QString(), queries::kDeleteLimits},
                            keys(c, statement, queries::kLimits, cut), cut,
                            [](qsizetype left, qsizetype) {
                                return QStringLiteral("Limit: ") + QString::number(left);
                            },
                            limits);
                    });
    // What a run that stopped went through before it stopped.
    const auto deleted = [&] {
        return QStringLiteral("Orders deleted: %1").arg(orders.deleted) + kCrLf
               + QStringLiteral("Receipts deleted: %1").arg(receipts.deleted) + kCrLf
               + QStringLiteral("Limits deleted: %1").arg(limits.deleted);
    };
    switch (outcome.status) {
    case ui::RunOutcome::Status::Done: {
        QString text = QStringLiteral("Purge Complete!") + kCrLf + kCrLf
                       + QStringLiteral("Orders deleted: %1").arg(orders.deleted) + kCrLf
                       + QStringLiteral("Receipts deleted: %1 of %2 dated on or before %3")
                             .arg(receipts.deleted)
                             .arg(receiptsDated)
                             .arg(text::usDate(*cutOff))
                       + kCrLf + QStringLiteral("Limits deleted: %1").arg(limits.deleted);
        QStringList held;
        if (orders.held > 0)
            held << QStringLiteral("Orders kept because another user has them open: %1")
                        .arg(orders.held);
        if (receipts.held > 0)
            held << QStringLiteral("Receipts kept because another user has them open: %1")
                        .arg(receipts.held);
        if (!held.isEmpty())
            text += kCrLf + kCrLf + held.join(kCrLf);
        reportDone(s, text);
        break;
    }
    case ui::RunOutcome::Status::Failed:
        s.dialogs->inform(stoppedMessage(QStringLiteral("Purge"), where, outcome.failure, statement)
                              + kCrLf
                              + QStringLiteral("What was deleted before the error stays deleted; "
                                               "run it again with the same date to finish.")
                              + kCrLf + kCrLf + deleted(),
                          {}, Dialogs::Icon::Warning);
        break;
    case ui::RunOutcome::Status::Cancelled:
        s.dialogs->inform(QStringLiteral("Purge was cancelled. What was deleted before the cancel "
                                         "stays deleted; run it again with the same date to "
                                         "finish.")
                              + kCrLf + kCrLf + deleted(),
                          {}, Dialogs::Icon::Information);
        break;
    }
}

} // namespace quiv::console::purge
