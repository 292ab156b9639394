#include "console/maintenance/sums/UpdateSums.h"

#include "console/maintenance/MaintenanceRun.h"
#include "console/maintenance/sums/SumsQueries.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/OrderSums.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace quiv::console::sums {
namespace {

using text::kCrLf;

// Rows of a slice per transaction. A slice that locks rows clerks write (agencies, orders,
// stock, receipts, grants) is small, so that a clerk waits on the run no longer than on a
// colleague; the others are single statements over a slice of rows no clerk locks.
constexpr qsizetype kAgencySlice = 25;
constexpr qsizetype kOrderSlice = 20;
constexpr qsizetype kKeySlice = 1000;
constexpr qsizetype kReceiptSlice = 20;
constexpr qsizetype kGrantSlice = 10;

qsizetype sliceOr(qsizetype slice, qsizetype fallback) { return slice > 0 ? slice : fallback; }

// A data server member that reported its failure (to the worker's notices) and passed it over:
// the routine stops with it.
struct PassedOver
{
    QString notice;
    QString statement;
};

// Runs a routine's body with the statement it builds last, and turns a failure into the
// routine's message: its failure text and where the run stopped, in plain words; the error's
// own text and the statement go to the journal.
template<typename Body>
void routine(const char *failure, const char *where, Body &&body)
{
    QString statement;
    const auto stopped = [&](std::exception_ptr error, const QString &last) {
        return RoutineFailed(QLatin1String(failure) + kCrLf
                             + stoppedMessage(QStringLiteral("Update Summary Fields"),
                                              QLatin1String(where), error, last));
    };
    try {
        body(statement);
    } catch (const DataServerError &) {
        throw stopped(std::current_exception(), statement);
    } catch (const PassedOver &p) {
        throw stopped(std::make_exception_ptr(std::runtime_error(p.notice.toStdString())),
                      p.statement);
    }
}

// A driving list: its keys, and the group of each (the first column) when it has two.
struct DrivingList
{
    QList<qint64> keys;
    QList<qint64> groups;
};

DrivingList read(PgConnection &c, QString &statement, const QString &sql,
                 const QList<Variant> &params = {})
{
    statement = sql;
    Recordset r = c.query(sql, params);
    DrivingList list;
    const bool grouped = r.FieldCount() > 1;
    list.keys.reserve(r.RecordCount());
    for (; !r.eof(); r.MoveNext()) {
        list.keys.append(r.Fields(grouped ? 1 : 0).toLong());
        if (grouped)
            list.groups.append(r.Fields(0).toLong());
    }
    return list;
}

qint64 execute(PgConnection &c, QString &statement, const QString &sql,
               const QList<Variant> &params)
{
    statement = sql;
    return c.executePrepared(sql, params);
}

// A slice's first locks, in the lock order, in one round trip.
void lockFirst(PgConnection &c, QString &statement, const QList<QString> &locks,
               const Variant &keys)
{
    QList<PgConnection::Statement> batch;
    for (const QString &sql : locks)
        batch.append({sql, {keys}});
    statement = locks.join(QStringLiteral(";\n"));
    c.queryPreparedBatch(batch);
}

// Keys first .. first + count - 1 of a list, in ascending order, as one parameter.
Variant sortedKeys(const QList<qint64> &keys, qsizetype first, qsizetype count)
{
    QList<qint64> slice = keys.mid(first, count);
    std::sort(slice.begin(), slice.end());
    return keyArray(slice);
}

// The groups of a list sorted by group whose first row is among rows first .. first + count - 1.
QList<qint64> groupsStarting(const DrivingList &list, qsizetype first, qsizetype count)
{
    QList<qint64> groups;
    for (qsizetype i = first; i < first + count; ++i)
        if (i == 0 || list.groups.at(i - 1) != list.groups.at(i))
            groups.append(list.groups.at(i));
    return groups;
}

// The groups of a list sorted by group whose last row is among rows first .. first + count - 1.
QList<qint64> groupsEnding(const DrivingList &list, qsizetype first, qsizetype count)
{
    QList<qint64> groups;
    const qsizetype end = first + count;
    for (qsizetype i = first; i < end; ++i)
        if (i + 1 == list.groups.size() || list.groups.at(i + 1) != list.groups.at(i))
            groups.append(list.groups.at(i));
    return groups;
}

// The count-down of a driving list of groups: the groups not wholly done.
// `committed` runs after each slice's transaction has committed, with the rows done.
void countGroups(MaintenanceRun &run, const DrivingList &list, const QString &prefix,
                 const std::function<void(qsizetype, qsizetype)> &work, qsizetype slice,
                 const std::function<void(qsizetype)> &committed = {})
{
    const QList<qsizetype> left = groupsLeft(list.groups);
    run.progress().setMaximum(list.keys.size());
    run.forEachSlice(list.keys.size(), slice, work, [&](qsizetype end) {
        if (committed)
            committed(end);
        run.progress().setValue(end);
        run.status(prefix + QString::number(left.at(end)));
    });
}

// The count-down of a driving list of single keys.
void countKeys(MaintenanceRun &run, const DrivingList &list, const QString &prefix,
               const std::function<void(qsizetype, qsizetype)> &work, qsizetype slice,
               const std::function<void()> &committed = {})
{
    run.progress().setMaximum(list.keys.size());
    run.forEachSlice(list.keys.size(), slice, work, [&](qsizetype end) {
        if (committed)
            committed();
        run.progress().setValue(end);
        if (!prefix.isEmpty())
            run.status(prefix + QString::number(list.keys.size() - end));
    });
}

Variant startOf(const QDate &day) { return Variant(day); }

// Rows first .. first + count - 1 of a driving list, each through a data server member that
// reports its own failure and passes it over (false): the routine stops with that failure.
// `call` names the member, with %1 for the key.
void eachKey(MaintenanceRun &run, QString &statement, const DrivingList &list, qsizetype first,
             qsizetype count, const QString &call, const std::function<bool(long)> &member)
{
    for (qsizetype i = first; i < first + count; ++i) {
        const long key = long(list.keys.at(i));
        statement = call.arg(key);
        if (!member(key))
            throw PassedOver{run.lastNotice(), statement};
    }
}

// A print of each row of the keys: see queries::kAgencyPrints.
using Prints = QHash<qint64, QString>;

Prints printsOf(Recordset r)
{
    Prints p;
    for (; !r.eof(); r.MoveNext())
        p.insert(r.Fields(0).toLong(), r.Fields(1).toString());
    return p;
}

Prints prints(PgConnection &c, QString &statement, const QString &sql, const Variant &keys)
{
    statement = sql;
    return printsOf(c.query(sql, {keys}));
}

// The keys whose print differs after the work, into `changed`.
void differing(const Prints &before, const Prints &after, QSet<qint64> &changed)
{
    for (auto i = after.cbegin(); i != after.cend(); ++i)
        if (before.value(i.key()) != i.value())
            changed.insert(i.key());
}

} // namespace

RoutineFailed::RoutineFailed(QString message)
    : std::runtime_error(message.toStdString()), m_message(std::move(message))
{}

Changed UpdateAgencySums(MaintenanceRun &run, qsizetype slice)
{
    Changed result;
    routine("Agency did not update correctly!", "the agencies", [&](QString &statement) {
        PgConnection &c = run.connection();
        const DrivingList list = read(c, statement, queries::kAgencies);
        // A child's slice also writes its parent's balance: the agencies are compared whole,
        // before the first slice and after the last.
        const Prints before = prints(c, statement, queries::kAgencyPrints, keyArray(list.keys));
        countKeys(
            run, list, QStringLiteral("Agency "),
            [&](qsizetype first, qsizetype count) {
                const Variant keys = keyArray(list.keys, first, count);
                lockFirst(c, statement, {queries::kLockAgencies}, keys);
                execute(c, statement, queries::kAgencyDates, {keys});
                // The balances and last payments of the slice's agencies and their families'
                // heads, each once.
                statement = QStringLiteral("Update_Agency_Balance ") + keys.toString();
                run.data().updateAgencyBalances(list.keys.mid(first, count));
            },
            sliceOr(slice, kAgencySlice));
        QSet<qint64> changed;
        differing(before, prints(c, statement, queries::kAgencyPrints, keyArray(list.keys)),
                  changed);
        result = {list.keys.size(), changed.size()};
    });
    return result;
}

Changed UpdateOrderSums(MaintenanceRun &run, const QDate &start, qsizetype slice)
{
    Changed result;
    routine("Order did not update correctly!", "the orders", [&](QString &statement) {
        PgConnection &c = run.connection();
        const DrivingList list = read(c, statement, queries::kOrders, {startOf(start)});
        QSet<qint64> changed;
        QSet<qint64> sliceChanged; // the slice in hand's, kept once it has committed
        // The agencies with a picked-up order among those done: their balances take these
        // orders' figures, once, after their last order.
        QSet<qint64> pickedUp;
        QSet<qint64> slicePickedUp;
        qsizetype done = 0; // rows of the list whose slices have committed
        const QSet<qint64> listed(list.keys.cbegin(), list.keys.cend());
        try {
            countGroups(
                run, list, QStringLiteral("Order "),
                [&](qsizetype first, qsizetype count) {
                    sliceChanged.clear();
                    slicePickedUp.clear();
                    const Variant keys = keyArray(list.keys, first, count);
                    // The agencies whose first listed order is in the slice: it fills the step
                    // dates of all their picked-up orders, and locks them with its own.
                    const QList<qint64> starting = groupsStarting(list, first, count);
                    const Variant startingKeys = keyArray(starting);
                    // One round trip: the locks, the orders as they were, their misc, grant and
                    // payment sums.
                    QList<PgConnection::Statement> locked =
                        queries::lockOrders(keys, startingKeys);
                    locked.append({queries::kOrderPrints, {keys}});
                    locked.append({queries::kOrderSums, {keys}});
                    QStringList texts;
                    for (const PgConnection::Statement &each : locked)
                        texts.append(each.sql);
                    statement = texts.join(QStringLiteral(";\n"));
                    QList<Recordset> got = c.queryPreparedEach(locked);
                    const Prints before = printsOf(got[locked.size() - 2]);
                    for (Recordset &r = got.last(); !r.eof(); r.MoveNext())
                        if (r.Fields(1).toLong() != 0)
                            slicePickedUp.insert(r.Fields(0).toLong());
                    // Line sums, totals and balance last, so that the balance takes the sums;
                    // the slice's orders at once, and the figures of each agency whose last
                    // order is among them.
                    QList<qint64> settled;
                    for (const qint64 agency : groupsEnding(list, first, count))
                        if (pickedUp.contains(agency) || slicePickedUp.contains(agency))
                            settled.append(agency);
                    statement = QStringLiteral("Update_Sum_OrderDet ") + keys.toString();
                    sumOrdersSettling(run.data(), list.keys.mid(first, count), settled);
                    // The step dates of every picked-up order of an agency, once: in the slice
                    // of the agency's first listed order, which holds their locks already; then
                    // the orders as they are now, in the same round trip.
                    QList<PgConnection::Statement> last;
                    statement = queries::kOrderPrints;
                    if (!starting.isEmpty()) {
                        last.append({queries::kOrderStepDates, {startingKeys}});
                        statement = queries::kOrderStepDates + QStringLiteral(";\n") + statement;
                    }
                    last.append({queries::kOrderPrints, {keys}});
                    QList<Recordset> after = c.queryPreparedEach(last);
                    if (after.size() > 1)
                        for (Recordset &r = after.first(); !r.eof(); r.MoveNext())
                            sliceChanged.insert(r.Fields(0).toLong());
                    differing(before, printsOf(after.last()), sliceChanged);
                },
                sliceOr(slice, kOrderSlice),
                [&](qsizetype end) {
                    changed.unite(sliceChanged);
                    pickedUp.unite(slicePickedUp);
                    done = end;
                });
        } catch (...) {
            // A run that stops between an agency's orders leaves the agency's figures as its
            // orders are now, in a transaction of its own; the stop is reported as it was.
            if (done > 0 && done < list.keys.size()
                && list.groups.at(done) == list.groups.at(done - 1)
                && pickedUp.contains(list.groups.at(done - 1))) {
                try {
                    run.data().updateAgencyBalances({list.groups.at(done - 1)});
                } catch (const DataServerError &) {
                    // The next run recomputes it.
                }
            }
            throw;
        }
        qsizetype others = 0; // orders of other dates whose step dates were filled
        for (const qint64 order : std::as_const(changed))
            others += listed.contains(order) ? 0 : 1;
        result = {listed.size() + others, changed.size()};
    });
    return result;
}

Changed UpdateDonorReceiptTypes(MaintenanceRun &run, qsizetype slice)
{
    Changed result;
    routine("Donor did not update correctly!", "the donors", [&](QString &statement) {
        PgConnection &c = run.connection();
        const DrivingList list = read(c, statement, queries::kDonorsWithoutType);
        qsizetype typed = 0;
        qsizetype sliceTyped = 0;
        countKeys(
            run, list, QStringLiteral("Donor: "),
            [&](qsizetype first, qsizetype count) {
                sliceTyped = execute(c, statement, queries::kDonorTypeFromReceipts,
                                     {keyArray(list.keys, first, count)});
            },
            sliceOr(slice, kKeySlice), [&] { typed += sliceTyped; });
        statement = queries::kDefaultReceiptType;
        const Recordset type = c.query(queries::kDefaultReceiptType);
        if (type.eof()) {
            // No type to give: the donors left stay as they are and are counted, and the run
            // goes on with the other routines.
            result = {list.keys.size(), typed, list.keys.size() - typed};
            return;
        }
        qsizetype defaulted = 0;
        perform(c, [&] {
            defaulted =
                execute(c, statement, queries::kDonorDefaultType, {type.Fields(0).toLong()});
        });
        result = {list.keys.size(), typed + defaulted};
    });
    return result;
}

Changed UpdateReceiptSums(MaintenanceRun &run, const QDate &start, qsizetype slice)
{
    Changed result;
    routine("Receipt did not update correctly!", "the receipts", [&](QString &statement) {
        PgConnection &c = run.connection();
        const DrivingList list = read(c, statement, queries::kReceipts, {startOf(start)});
        QSet<qint64> changed;
        QSet<qint64> sliceChanged;
        countGroups(
            run, list, QStringLiteral("Receipt "),
            [&](qsizetype first, qsizetype count) {
                sliceChanged.clear();
                // Receipts by key, as every writer of receipt lines goes.
                const Variant keys = sortedKeys(list.keys, first, count);
                lockFirst(c, statement, queries::kLockReceipts, keys);
                const Prints before = prints(c, statement, queries::kReceiptPrints, keys);
                statement = queries::receiptSums(sql::text(keys.toString()));
                c.execute(statement);
                execute(c, statement, queries::kReceiptAvailability, {keys});
                differing(before, prints(c, statement, queries::kReceiptPrints, keys),
                          sliceChanged);
            },
            sliceOr(slice, kReceiptSlice), [&](qsizetype) { changed.unite(sliceChanged); });
        result = {list.keys.size(), changed.size()};
    });
    return result;
}

Changed UpdateGrantSums(MaintenanceRun &run, qsizetype slice)
{
    Changed result;
    routine("Grants did not update correctly!", "the grants", [&](QString &statement) {
        PgConnection &c = run.connection();
        const DrivingList list = read(c, statement, queries::kGrants);
        QSet<qint64> changed;
        QSet<qint64> sliceChanged;
        countKeys(
            run, list, QString(),
            [&](qsizetype first, qsizetype count) {
                sliceChanged.clear();
                const Variant keys = keyArray(list.keys, first, count);
                const Prints before = prints(c, statement, queries::kGrantPrints, keys);
                // Each grant's applied total and its allotments', and their balances, summed
                // again from the applications themselves.
                eachKey(run, statement, list, first, count,
                        QStringLiteral("recomputeGrantTotals %1"),
                        [&](long grant) { return run.data().recomputeGrantTotals(grant); });
                differing(before, prints(c, statement, queries::kGrantPrints, keys), sliceChanged);
            },
            sliceOr(slice, kGrantSlice), [&] { changed.unite(sliceChanged); });
        result = {list.keys.size(), changed.size()};
    });
    return result;
}

Changed UpdateProductSums(MaintenanceRun &run, const QDate &start, qsizetype slice)
{
    Changed result;
    routine("Product did not update correctly!", "the products", [&](QString &statement) {
        PgConnection &c = run.connection();
        const DrivingList list = read(c, statement, queries::kShippedProducts, {startOf(start)});
        qsizetype changed = 0;
        qsizetype sliceChanged = 0;
        countKeys(
            run, list, QStringLiteral("Product "),
            [&](qsizetype first, qsizetype count) {
                sliceChanged = execute(c, statement, queries::kProductLastShipped,
                                       {keyArray(list.keys, first, count)});
            },
            sliceOr(slice, kKeySlice), [&] { changed += sliceChanged; });
        result = {list.keys.size(), changed};
    });
    return result;
}

} // namespace quiv::console::sums
