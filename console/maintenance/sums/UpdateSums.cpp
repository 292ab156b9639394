#include "console/maintenance/sums/UpdateSums.h"

#include "console/maintenance/MaintenanceRun.h"
#include "console/maintenance/sums/SumsQueries.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"

#include <QHash>

namespace quiv::console::sums {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Rows of a slice per transaction. The order routine's slice is of orders, each recomputed
// by the data server with several statements; the others are single statements over a slice.
constexpr qsizetype kAgencySlice = 200;
constexpr qsizetype kOrderSlice = 200;
constexpr qsizetype kKeySlice = 1000;
constexpr qsizetype kReceiptSlice = 200;
constexpr qsizetype kGrantSlice = 100;

qsizetype sliceOr(qsizetype slice, qsizetype fallback) { return slice > 0 ? slice : fallback; }

// A data server member that reported its failure (to the worker's notices) and passed it over:
// the routine stops with it.
struct PassedOver
{
    QString notice;
    QString statement;
};

// Runs a routine's body with the statement it builds last, and turns a failure into the
// routine's message.
template<typename Body>
void routine(const char *failure, Body &&body)
{
    QString statement;
    try {
        body(statement);
    } catch (const DataServerError &e) {
        throw RoutineFailed(QLatin1String(failure) + kCrLf + e.display() + kCrLf
                            + (e.statement().isEmpty() ? statement : e.statement()));
    } catch (const PassedOver &p) {
        throw RoutineFailed(QLatin1String(failure) + kCrLf + p.notice + kCrLf + p.statement);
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

// The distinct groups of rows first .. first + count - 1 of a list sorted by group.
Variant groupArray(const DrivingList &list, qsizetype first, qsizetype count)
{
    QList<qint64> groups;
    for (qsizetype i = first; i < first + count; ++i)
        if (groups.isEmpty() || groups.constLast() != list.groups.at(i))
            groups.append(list.groups.at(i));
    return keyArray(groups);
}

// The count-down of a driving list of groups: the groups not wholly done.
void countGroups(MaintenanceRun &run, const DrivingList &list, const QString &prefix,
                 const std::function<void(qsizetype, qsizetype)> &work, qsizetype slice)
{
    const QList<qsizetype> left = groupsLeft(list.groups);
    run.progress().setMaximum(list.keys.size());
    run.forEachSlice(list.keys.size(), slice, work, [&](qsizetype end) {
        run.progress().setValue(end);
        run.status(prefix + QString::number(left.at(end)));
    });
}

// The count-down of a driving list of single keys.
void countKeys(MaintenanceRun &run, const DrivingList &list, const QString &prefix,
               const std::function<void(qsizetype, qsizetype)> &work, qsizetype slice)
{
    run.progress().setMaximum(list.keys.size());
    run.forEachSlice(list.keys.size(), slice, work, [&](qsizetype end) {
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

} // namespace

RoutineFailed::RoutineFailed(QString message)
    : std::runtime_error(message.toStdString()), m_message(std::move(message))
{}

void UpdateAgencySums(MaintenanceRun &run, qsizetype slice)
{
    routine("Agency did not update correctly!", [&](QString &statement) {
        PgConnection &c = run.connection();
        QHash<qint64, qint64> parents;
        DrivingList list;
        statement = queries::kAgencies;
        for (Recordset r = c.query(queries::kAgencies); !r.eof(); r.MoveNext()) {
            const qint64 agency = r.Fields(0).toLong();
            list.keys.append(agency);
            parents.insert(agency, r.Fields(1).toLong());
        }
        countKeys(
            run, list, QStringLiteral("Agency "),
            [&](qsizetype first, qsizetype count) {
                execute(c, statement, queries::kAgencyDates, {keyArray(list.keys, first, count)});
                for (qsizetype i = first; i < first + count; ++i) {
                    const qint64 agency = list.keys.at(i);
                    // The data server names the statement it runs last.
                    run.data().Update_Agency_Balance(long(agency), long(parents.value(agency)),
                                                     statement);
                }
            },
            sliceOr(slice, kAgencySlice));
    });
}

void UpdateOrderSums(MaintenanceRun &run, const QDate &start, qsizetype slice)
{
    routine("Order did not update correctly!", [&](QString &statement) {
        PgConnection &c = run.connection();
        const DrivingList list = read(c, statement, queries::kOrders, {startOf(start)});
        countGroups(
            run, list, QStringLiteral("Order "),
            [&](qsizetype first, qsizetype count) {
                execute(c, statement, queries::kOrderSums, {keyArray(list.keys, first, count)});
                // Line sums, totals and balance last, so that the balance takes the sums.
                eachKey(run, statement, list, first, count,
                        QStringLiteral("Update_Sum_OrderDet %1"),
                        [&](long order) { return run.data().Update_Sum_OrderDet(order); });
                execute(c, statement, queries::kOrderStepDates, {groupArray(list, first, count)});
            },
            sliceOr(slice, kOrderSlice));
    });
}

void UpdateDonorReceiptTypes(MaintenanceRun &run, qsizetype slice)
{
    routine("Donor did not update correctly!", [&](QString &statement) {
        PgConnection &c = run.connection();
        const DrivingList list = read(c, statement, queries::kDonorsWithoutType);
        countKeys(
            run, list, QStringLiteral("Donor: "),
            [&](qsizetype first, qsizetype count) {
                execute(c, statement, queries::kDonorTypeFromReceipts,
                        {keyArray(list.keys, first, count)});
            },
            sliceOr(slice, kKeySlice));
        statement = queries::kDefaultReceiptType;
        const Recordset type = c.query(queries::kDefaultReceiptType);
        if (type.eof())
            throw DataServerError(err::NoCurrentRecord, clsDataServer::kSource,
                                  QStringLiteral("Either BOF or EOF is True, or the current "
                                                 "record has been deleted. Requested operation "
                                                 "requires a current record."));
        perform(c, [&] {
            execute(c, statement, queries::kDonorDefaultType, {type.Fields(0).toLong()});
        });
    });
}

void UpdateReceiptSums(MaintenanceRun &run, const QDate &start, qsizetype slice)
{
    routine("Receipt did not update correctly!", [&](QString &statement) {
        PgConnection &c = run.connection();
        const DrivingList list = read(c, statement, queries::kReceipts, {startOf(start)});
        countGroups(
            run, list, QStringLiteral("Receipt "),
            [&](qsizetype first, qsizetype count) {
                const Variant keys = keyArray(list.keys, first, count);
                statement = queries::receiptSums(sql::text(keys.toString()));
                c.execute(statement);
                execute(c, statement, queries::kReceiptAvailability, {keys});
            },
            sliceOr(slice, kReceiptSlice));
    });
}

void UpdateGrantSums(MaintenanceRun &run, qsizetype slice)
{
    routine("Grants did not update correctly!", [&](QString &statement) {
        PgConnection &c = run.connection();
        const DrivingList list = read(c, statement, queries::kGrants);
        countKeys(
            run, list, QString(),
            [&](qsizetype first, qsizetype count) {
                // Each grant's balance and its allotments' in one statement each, from the
                // applications themselves.
                eachKey(run, statement, list, first, count,
                        QStringLiteral("Update_Sum_Grant %1, 0"),
                        [&](long grant) { return run.data().Update_Sum_Grant(grant, 0); });
            },
            sliceOr(slice, kGrantSlice));
    });
}

void UpdateProductSums(MaintenanceRun &run, const QDate &start, qsizetype slice)
{
    routine("Product did not update correctly!", [&](QString &statement) {
        PgConnection &c = run.connection();
        const DrivingList list = read(c, statement, queries::kShippedProducts, {startOf(start)});
        countKeys(
            run, list, QStringLiteral("Product "),
            [&](qsizetype first, qsizetype count) {
                execute(c, statement, queries::kProductLastShipped,
                        {keyArray(list.keys, first, count)});
            },
            sliceOr(slice, kKeySlice));
    });
}

} // namespace quiv::console::sums
