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
#include <mutex>
#include <vector>

namespace quiv::console::sums {
namespace {

using text::kCrLf;

// Rows of a slice per transaction. A slice that locks rows clerks write (agencies, orders,
// stock, receipts, grants) is small, so that a clerk waits on the run no longer than on a
// colleague; the others are single statements over a slice of rows no clerk locks. Orders and
// receipts are sliced by their lines, what their work grows with: a slice holds as many of them
// as have about that many lines together (one at least).
constexpr qsizetype kAgencySlice = 25;
constexpr qint64 kOrderLines = 1000;
constexpr qsizetype kKeySlice = 1000;
constexpr qint64 kReceiptLines = 1000;
constexpr qsizetype kGrantSlice = 10;
// (Warehouse, product) pairs whose availability one transaction refreshes.
constexpr qsizetype kPairSlice = 500;
// Connections on which the order slices run at once: most of a slice's time goes on the upkeep
// of the indexes of the lines it writes, which each backend does for its own.
constexpr int kOrderWorkers = 4;

qsizetype sliceOr(qsizetype slice, qsizetype fallback) { return slice > 0 ? slice : fallback; }

// A data server member that reported its failure (to the worker's notices) and passed it over:
// the routine stops with it.
struct PassedOver
{
    QString notice;
    QString statement;
};

// A driving list: its keys, the group of each (the first column) when it has two, and the
// weight of each (the third column, its number of lines) when it has three.
struct DrivingList
{
    QList<qint64> keys;
    QList<qint64> groups;
    QList<qint64> weights;
};

DrivingList read(PgConnection &c, QString &statement, const QString &sql,
                 const QList<Variant> &params = {})
{
    statement = sql;
    Recordset r = c.query(sql, params);
    DrivingList list;
    const bool grouped = r.FieldCount() > 1;
    list.keys.reserve(r.RecordCount());
    const bool weighed = r.FieldCount() > 2;
    for (; !r.eof(); r.MoveNext()) {
        list.keys.append(r.Fields(grouped ? 1 : 0).toLong());
        if (grouped)
            list.groups.append(r.Fields(0).toLong());
        if (weighed)
            list.weights.append(r.Fields(2).toLong());
    }
    return list;
}

// Runs a routine's body over its driving list (`listSql`), with the statement it builds last,
// and turns a failure into the routine's message: its failure text and where the run stopped,
// in plain words; the error's own text and the statement go to the journal.
template<typename Body>
Changed routine(MaintenanceRun &run, const char *failure, const char *where, const QString &listSql,
                const QList<Variant> &params, Body &&body)
{
    QString statement;
    const auto stopped = [&](std::exception_ptr error, const QString &last) {
        return RoutineFailed(QLatin1String(failure) + kCrLf
                             + stoppedMessage(QStringLiteral("Update Summary Fields"),
                                              QLatin1String(where), error, last));
    };
    try {
        PgConnection &c = run.connection();
        const DrivingList list = read(c, statement, listSql, params);
        return body(c, statement, list);
    } catch (const DataServerError &) {
        throw stopped(std::current_exception(), statement);
    } catch (const PassedOver &p) {
        throw stopped(std::make_exception_ptr(std::runtime_error(p.notice.toStdString())),
                      p.statement);
    }
}

qint64 execute(PgConnection &c, QString &statement, const QString &sql,
               const QList<Variant> &params)
{
    statement = sql;
    return c.executePrepared(sql, params);
}

// Statements over the same keys in one round trip, such as a slice's first locks in the lock
// order.
void together(PgConnection &c, QString &statement, const QList<QString> &locks, const Variant &keys)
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

// The count-down of a driving list of groups: the groups not wholly done. The slices are
// `slice` rows each, or when it is 0 as many rows as weigh `lines` together.
// `committed` runs after each slice's transaction has committed, with the rows done.
void countGroups(MaintenanceRun &run, const DrivingList &list, const QString &prefix,
                 const std::function<void(qsizetype, qsizetype)> &work, qsizetype slice,
                 qint64 lines, const std::function<void(qsizetype)> &committed = {})
{
    const QList<qsizetype> left = groupsLeft(list.groups);
    run.progress().setMaximum(list.keys.size());
    run.forEachSlice(sliceEnds(list.keys.size(), slice, list.weights, lines), work,
                     [&](qsizetype end) {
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

// The keys whose print (`printsSql`) `work` changes, into `changed`: the rows printed before
// and after it.
void compared(PgConnection &c, QString &statement, const QString &printsSql, const Variant &keys,
              QSet<qint64> &changed, const std::function<void()> &work)
{
    const Prints before = prints(c, statement, printsSql, keys);
    work();
    differing(before, prints(c, statement, printsSql, keys), changed);
}

// One statement over the keys of each slice of a driving list ($1, their array), counting the
// list down: the rows it changed in the slices that committed.
qsizetype executeSlices(MaintenanceRun &run, PgConnection &c, QString &statement,
                        const DrivingList &list, const QString &prefix, const QString &sql,
                        qsizetype slice)
{
    qsizetype changed = 0;
    qsizetype sliceChanged = 0;
    countKeys(
        run, list, prefix,
        [&](qsizetype first, qsizetype count) {
            sliceChanged = execute(c, statement, sql, {keyArray(list.keys, first, count)});
        },
        slice, [&] { changed += sliceChanged; });
    return changed;
}

// The availability a routine's slices leave to its end: of the pairs `pairsSql` gives for the
// keys of the slices that committed, each pair once, refreshed as `action` does it
// (procUpdateAvailableSet), kPairSlice pairs per transaction.
void refreshAvailability(PgConnection &c, QString &statement, const QString &pairsSql,
                         const QList<qint64> &keys, int action)
{
    if (keys.isEmpty())
        return;
    statement = pairsSql;
    QList<qint64> warehouses;
    QList<qint64> products;
    for (Recordset r = c.query(pairsSql, {keyArray(keys)}); !r.eof(); r.MoveNext()) {
        warehouses.append(r.Fields(0).toLong());
        products.append(r.Fields(1).toLong());
    }
    for (qsizetype first = 0; first < products.size(); first += kPairSlice) {
        const QList<Variant> pairs{keyArray(warehouses, first, kPairSlice),
                                   keyArray(products, first, kPairSlice), qint64(action)};
        perform(c, [&] { execute(c, statement, queries::kAvailability, pairs); });
    }
}

// The same for a routine that stopped: what it left is refreshed, a failure of that journalled
// (the next run refreshes it) and the stop reported as it was.
// `rows` names the keys ("orders").
void refreshAvailabilityAtStop(PgConnection &c, const QString &pairsSql, const QList<qint64> &keys,
                               int action, const char *rows)
{
    QString statement;
    try {
        refreshAvailability(c, statement, pairsSql, keys, action);
    } catch (const DataServerError &) {
        journalFailure(QStringLiteral("Update Summary Fields left the availability of the "
                                      "products of %1 %2 to the next run")
                           .arg(keys.size())
                           .arg(QLatin1String(rows)),
                       std::current_exception(), statement);
    }
}

} // namespace

RoutineFailed::RoutineFailed(QString message)
    : std::runtime_error(message.toStdString()), m_message(std::move(message))
{}

Changed UpdateAgencySums(MaintenanceRun &run, qsizetype slice)
{
    return routine(
        run, "Agency did not update correctly!", "the agencies", queries::kAgencies, {},
        [&](PgConnection &c, QString &statement, const DrivingList &list) {
            // A child's slice also writes its parent's balance: the agencies are compared
            // whole, before the first slice and after the last.
            QSet<qint64> changed;
            compared(c, statement, queries::kAgencyPrints, keyArray(list.keys), changed, [&] {
                countKeys(
                    run, list, QStringLiteral("Agency "),
                    [&](qsizetype first, qsizetype count) {
                        const Variant keys = keyArray(list.keys, first, count);
                        together(c, statement, {queries::kLockAgencies}, keys);
                        execute(c, statement, queries::kAgencyDates, {keys});
                        // The balances and last payments of the slice's agencies and their
                        // families' heads, each once.
                        statement = QStringLiteral("Update_Agency_Balance ") + keys.toString();
                        run.data().updateAgencyBalances(list.keys.mid(first, count));
                    },
                    sliceOr(slice, kAgencySlice));
            });
            return Changed{list.keys.size(), changed.size()};
        });
}

Changed UpdateOrderSums(MaintenanceRun &run, const QDate &start, qsizetype slice, int workers)
{
    return routine(
        run, "Order did not update correctly!", "the orders", queries::kOrders, {startOf(start)},
        [&](PgConnection &c, QString &statement, const DrivingList &list) {
            // What the slices that committed did, kept under `books`: the orders they changed;
            // the agencies with a picked-up order among their orders, whose balances take these
            // orders' figures, once, after their last order; the agencies whose figures they
            // wrote so; their orders.
            std::mutex books;
            QSet<qint64> changed;
            QSet<qint64> pickedUp;
            QSet<qint64> settledAll;
            QList<qint64> committedKeys;
            const QSet<qint64> listed(list.keys.cbegin(), list.keys.cend());
            const QList<qsizetype> ends =
                sliceEnds(list.keys.size(), slice, list.weights, kOrderLines);
            const QList<qsizetype> left = groupsLeft(list.groups);
            // The statement each slice built last, for the report of the one that fails.
            std::vector<QString> statements(size_t(ends.size()));
            run.progress().setMaximum(list.keys.size());
            // The slices of one agency follow one another: the first fills the step dates of
            // all its picked-up orders, the last writes its figures from all its orders. The
            // slices of different agencies lock none of the same rows but their families'
            // heads, which each takes first by key, and the stock of their products, which
            // they hold together (it is read and written for their own lines only).
            const auto afterPrevious = [&](qsizetype i) {
                return list.groups.at(ends.at(i - 1)) == list.groups.at(ends.at(i - 1) - 1);
            };
            const MaintenanceRun::SliceWork work = [&](clsDataServer &data, qsizetype k,
                                                       qsizetype first, qsizetype count) {
                PgConnection &wc = data.connection();
                QString &sliceStatement = statements[size_t(k)];
                QSet<qint64> sliceChanged;
                QSet<qint64> slicePickedUp;
                const Variant keys = keyArray(list.keys, first, count);
                // The agencies whose first listed order is in the slice: it fills the step
                // dates of all their picked-up orders, and locks them with its own.
                const QList<qint64> starting = groupsStarting(list, first, count);
                const Variant startingKeys = keyArray(starting);
                // One round trip: the locks, and the orders' agencies. Each statement that
                // writes the orders or their lines tells which it wrote: a figure is written
                // only where it changes.
                QList<PgConnection::Statement> locked = queries::lockOrders(keys, startingKeys);
                locked.append({queries::kOrderAgencies, {keys}});
                QStringList texts;
                for (const PgConnection::Statement &each : locked)
                    texts.append(each.sql);
                sliceStatement = texts.join(QStringLiteral(";\n"));
                QList<Recordset> got = wc.queryPreparedEach(locked);
                for (Recordset &r = got.last(); !r.eof(); r.MoveNext())
                    if (r.Fields(1).toLong() != 0)
                        slicePickedUp.insert(r.Fields(0).toLong());
                // Line sums, the misc, grant and payment sums, totals and balance, each order's
                // row written once with the balance taking the sums; the slice's orders at once,
                // and the figures of each agency whose last order is among them. Its earlier
                // orders' slices have committed.
                QList<qint64> settled;
                {
                    const std::lock_guard lock(books);
                    for (const qint64 agency : groupsEnding(list, first, count))
                        if (pickedUp.contains(agency) || slicePickedUp.contains(agency))
                            settled.append(agency);
                }
                sliceStatement = QStringLiteral("Update_Sum_OrderDet ") + keys.toString();
                for (const qint64 order :
                     sumOrdersSettling(data, list.keys.mid(first, count), settled))
                    sliceChanged.insert(order);
                // The step dates of every picked-up order of an agency, once: in the slice of
                // the agency's first listed order, which holds their locks already.
                if (!starting.isEmpty()) {
                    sliceStatement = queries::kOrderStepDates;
                    for (Recordset r = wc.queryPrepared(queries::kOrderStepDates, {startingKeys});
                         !r.eof(); r.MoveNext())
                        sliceChanged.insert(r.Fields(0).toLong());
                }
                return std::function<void()>([&, first, count, sliceChanged, slicePickedUp,
                                              settled] {
                    const std::lock_guard lock(books);
                    changed.unite(sliceChanged);
                    pickedUp.unite(slicePickedUp);
                    settledAll.unite(QSet<qint64>(settled.cbegin(), settled.cend()));
                    committedKeys.append(list.keys.mid(first, count));
                });
            };
            try {
                run.forEachSliceAtOnce(
                    workers > 0 ? workers : kOrderWorkers, ends, afterPrevious, work,
                    [&](qsizetype end) {
                        run.progress().setValue(end);
                        run.status(QStringLiteral("Order ") + QString::number(left.at(end)));
                    },
                    [&](qsizetype k) { statement = statements[size_t(k)]; });
            } catch (...) {
                // The stock the slices done stamped shipped leaves their products' shelves.
                refreshAvailabilityAtStop(c, queries::kOrderProducts, committedKeys, 2, "orders");
                // A run that stops between an agency's orders leaves the agency's figures as
                // its orders are now, in a transaction of its own; the stop is reported as it
                // was.
                QList<qint64> unsettled = (pickedUp - settledAll).values();
                std::sort(unsettled.begin(), unsettled.end());
                if (!unsettled.isEmpty()) {
                    try {
                        run.data().updateAgencyBalances(unsettled);
                    } catch (const DataServerError &) {
                        // The next run recomputes them.
                        QStringList names;
                        for (const qint64 agency : std::as_const(unsettled))
                            names.append(QString::number(agency));
                        journalFailure(QStringLiteral("Update Summary Fields left the figures of "
                                                      "%1 %2 to the next run")
                                           .arg(unsettled.size() == 1 ? QStringLiteral("agency")
                                                                      : QStringLiteral("agencies"),
                                                names.join(QStringLiteral(", "))),
                                       std::current_exception(),
                                       QStringLiteral("Update_Agency_Balance ")
                                           + keyArray(unsettled).toString());
                    }
                }
                throw;
            }
            refreshAvailability(c, statement, queries::kOrderProducts, list.keys, 2);
            qsizetype others = 0; // orders of other dates whose step dates were filled
            for (const qint64 order : std::as_const(changed))
                others += listed.contains(order) ? 0 : 1;
            return Changed{listed.size() + others, changed.size()};
        });
}

Changed UpdateOrderSums(MaintenanceRun &run, const QDate &start, qsizetype slice)
{
    return UpdateOrderSums(run, start, slice, 0);
}

Changed UpdateDonorReceiptTypes(MaintenanceRun &run, qsizetype slice)
{
    return routine(
        run, "Donor did not update correctly!", "the donors", queries::kDonorsWithoutType, {},
        [&](PgConnection &c, QString &statement, const DrivingList &list) {
            const qsizetype typed =
                executeSlices(run, c, statement, list, QStringLiteral("Donor: "),
                              queries::kDonorTypeFromReceipts, sliceOr(slice, kKeySlice));
            statement = queries::kDefaultReceiptType;
            const Recordset type = c.query(queries::kDefaultReceiptType);
            if (type.eof()) {
                // No type to give: the donors left stay as they are and are counted, and the
                // run goes on with the other routines.
                return Changed{list.keys.size(), typed, list.keys.size() - typed};
            }
            qsizetype defaulted = 0;
            perform(c, [&] {
                defaulted =
                    execute(c, statement, queries::kDonorDefaultType, {type.Fields(0).toLong()});
            });
            return Changed{list.keys.size(), typed + defaulted};
        });
}

Changed UpdateReceiptSums(MaintenanceRun &run, const QDate &start, qsizetype slice)
{
    return routine(
        run, "Receipt did not update correctly!", "the receipts", queries::kReceipts,
        {startOf(start)}, [&](PgConnection &c, QString &statement, const DrivingList &list) {
            QSet<qint64> changed;
            QSet<qint64> sliceChanged;
            qsizetype done = 0; // rows of the list whose slices have committed
            try {
                countGroups(
                    run, list, QStringLiteral("Receipt "),
                    [&](qsizetype first, qsizetype count) {
                        sliceChanged.clear();
                        // Receipts by key, as every writer of receipt lines goes.
                        const Variant keys = sortedKeys(list.keys, first, count);
                        together(c, statement, queries::kLockReceipts, keys);
                        compared(c, statement, queries::kReceiptPrints, keys, sliceChanged,
                                 [&] { together(c, statement, queries::kReceiptSums, keys); });
                    },
                    slice, kReceiptLines,
                    [&](qsizetype end) {
                        changed.unite(sliceChanged);
                        done = end;
                    });
            } catch (...) {
                refreshAvailabilityAtStop(c, queries::kReceiptProducts, list.keys.mid(0, done), 1,
                                          "receipts");
                throw;
            }
            refreshAvailability(c, statement, queries::kReceiptProducts, list.keys, 1);
            return Changed{list.keys.size(), changed.size()};
        });
}

Changed UpdateGrantSums(MaintenanceRun &run, qsizetype slice)
{
    return routine(
        run, "Grants did not update correctly!", "the grants", queries::kGrants, {},
        [&](PgConnection &c, QString &statement, const DrivingList &list) {
            QSet<qint64> changed;
            QSet<qint64> sliceChanged;
            countKeys(
                run, list, QString(),
                [&](qsizetype first, qsizetype count) {
                    sliceChanged.clear();
                    const Variant keys = keyArray(list.keys, first, count);
                    // Each grant's applied total and its allotments', and their balances,
                    // summed again from the applications themselves.
                    compared(c, statement, queries::kGrantPrints, keys, sliceChanged, [&] {
                        eachKey(run, statement, list, first, count,
                                QStringLiteral("recomputeGrantTotals %1"),
                                [&](long grant) { return run.data().recomputeGrantTotals(grant); });
                    });
                },
                sliceOr(slice, kGrantSlice), [&] { changed.unite(sliceChanged); });
            return Changed{list.keys.size(), changed.size()};
        });
}

Changed UpdateProductSums(MaintenanceRun &run, const QDate &start, qsizetype slice)
{
    return routine(
        run, "Product did not update correctly!", "the products", queries::kShippedProducts,
        {startOf(start)}, [&](PgConnection &c, QString &statement, const DrivingList &list) {
            return Changed{list.keys.size(),
                           executeSlices(run, c, statement, list, QStringLiteral("Product "),
                                         queries::kProductLastShipped, sliceOr(slice, kKeySlice))};
        });
}

} // namespace quiv::console::sums
