/*
 * Locks an order for a write, together with its agency and that agency's parent when the write
 * needs them. The hold is chosen from a read made without locks, so it can be out of date once the
 * locks are held; the state is therefore read again under the lock and compared. A mismatch raises
 * error 40001, which tells the caller to roll back and run again. Agency rows are always taken
 * before order rows, so that two writers do not wait for each other in a circle.
 */
#include "dataserver/AgencyLock.h"
#include "dataserver/AgencyHoldRead.h"

#include "dataserver/DataServerError.h"
#include "dataserver/KeyArray.h"
#include "dataserver/SqlLiteral.h"

namespace quiv {
namespace {

const QString kOrderAgency = QStringLiteral("SELECT AgencyID FROM tblOrder WHERE OrderID = $1");
const QString kOrdersAgencies =
    QStringLiteral("SELECT AgencyID FROM tblOrder WHERE OrderID = ANY ($1::integer[])");

DataServerError agencyMoved()
{
    return DataServerError(err::RowChanged, QStringLiteral("QUIVDataServer"),
                           QStringLiteral("The order was moved to another agency while it was "
                                          "being saved; nothing was saved."),
                           QStringLiteral("40001"));
}

// Compares with the first column, so the locked rows must have AgencyID there.
bool among(const Recordset &locked, qint64 agency)
{
    for (int r = 0; r < locked.RecordCount(); ++r)
        if (locked.value(r, 0).toLong() == agency)
            return true;
    return false;
}

// Whether the order is confirmed, and whether the agency that governs its limits (the parent
// when there is one) has a limit set.
const QString kState = QStringLiteral(
    "SELECT COALESCE(o.PickedUp, 0) <> 0, COALESCE(g.CreditLimit, 0) <> 0 OR "
    "COALESCE(g.MonthlyCreditLimit, 0) <> 0 OR COALESCE(g.MonthlyWeightLimit, 0) <> 0 "
    "FROM tblOrder o JOIN tblAgency a ON a.AgencyID = o.AgencyID LEFT JOIN tblAgency g ON "
    "g.AgencyID = CASE WHEN COALESCE(a.ParentAgencyID, 0) <> 0 THEN a.ParentAgencyID ELSE "
    "a.AgencyID END WHERE o.OrderID = $1");

} // namespace

// The given query is put in twice and shares its $1. An order of agency 12 with parent 5 gives 5,
// then 12; a parent of 0 or null matches no agency and drops out. The UNION stays inside the
// subquery because PostgreSQL refuses a locking clause on a UNION itself.
QString agencyFamilyText(const QString &agencies)
{
    return sql::compose(QStringLiteral("SELECT AgencyID FROM tblAgency WHERE AgencyID IN (SELECT "
                                       "x.AgencyID FROM (%1) x UNION SELECT a.ParentAgencyID "
                                       "FROM tblAgency a WHERE a.AgencyID IN (%1)) ORDER BY "
                                       "AgencyID"),
                        {agencies});
}

// This lock mode keeps other writers of the row out, yet lets foreign key checks against the
// agency go on.
QString agencyLocksText(const QString &agencies)
{
    return agencyFamilyText(agencies) + QStringLiteral(" FOR NO KEY UPDATE");
}

// Locking more than is needed is fine, less is not: 5 and 12 locked with 5 and 20 needed throws.
void requireAgenciesHeld(const Recordset &locked, const Recordset &needed)
{
    for (int r = 0; r < needed.RecordCount(); ++r)
        if (!among(locked, needed.value(r, 0).toLong()))
            throw agencyMoved();
}

Recordset lockAgenciesThenOrders(PgConnection &c, const QList<qint64> &orderIDs,
                                 const QString &columns)
{
    static const QString agencies = agencyLocksText(kOrdersAgencies);
    static const QString now = agencyFamilyText(kOrdersAgencies);
    const QList<Variant> keys{sql::keyArray(orderIDs)};
    // The families again once the orders are held: an order's agency no longer changes, nor
    // the family of an agency held.
    const QList<Recordset> locked = c.queryPreparedEach(
        {{agencies, keys},
         {sql::compose(QStringLiteral("SELECT %1 FROM tblOrder WHERE OrderID = ANY "
                                      "($1::integer[]) ORDER BY OrderID FOR UPDATE"),
                       {columns}),
          keys},
         {now, keys}});
    // Results come by position: 0 the locked agencies, 1 the orders, 2 the agencies read again.
    requireAgenciesHeld(locked.at(0), locked.at(2));
    return locked.at(1);
}

PgConnection::Statement agencyHoldStatement(long orderID) { return {kState, {qint64(orderID)}}; }

AgencyHold agencyHoldOf(const Recordset &r, bool limits)
{
    // Without a row to judge by, the stronger hold is chosen. An open order whose agency has a
    // credit limit gives Update if limits is true and None if it is false.
    if (!r.isOpen() || r.eof() || r.Fields(0).toBool() || (limits && r.Fields(1).toBool()))
        return AgencyHold::Update;
    return AgencyHold::None;
}

AgencyHold agencyHoldFor(PgConnection &c, long orderID, bool limits)
{
    return agencyHoldOf(c.queryPrepared(kState, {qint64(orderID)}), limits);
}

QList<PgConnection::Statement> agencyAndOrderLocks(long orderID, AgencyHold hold, bool limits)
{
    const PgConnection::Statement order{
        QStringLiteral("SELECT AgencyID, PickedUp, Void, PickedCompleteDate, EntryComplete, "
                       "OrderType, WarehouseID, PickUpDate FROM tblOrder WHERE OrderID = $1 "
                       "FOR UPDATE"),
        {qint64(orderID)}};
    static const QString family = agencyLocksText(kOrderAgency);
    // The order's row is the second result here but the first for None, so callers must read the
    // results according to the hold.
    if (hold == AgencyHold::Update)
        return {{family, {qint64(orderID)}}, order};
    // The state is read after the order's lock and gives a row only if the hold None was wrong.
    // With $2 false, the agency's limits do not count.
    return {order,
            {QStringLiteral("SELECT s.* FROM (") + kState
                 + QStringLiteral(") s(PickedUp, Limited) WHERE s.PickedUp OR (s.Limited AND $2)"),
             {qint64(orderID), Variant(limits)}}};
}

PgConnection::Statement orderAgenciesNow(long orderID)
{
    static const QString now = agencyFamilyText(kOrderAgency);
    return {now, {qint64(orderID)}};
}

void checkNoHold(const Recordset &still)
{
    // An order that is gone gives no row either and passes; its own locked recordset is then
    // empty.
    if (!still.eof())
        throw DataServerError(err::RowChanged, QStringLiteral("QUIVDataServer"),
                              QStringLiteral("The order was confirmed, or its agency's limits "
                                             "set, while it was being saved; nothing was saved."),
                              QStringLiteral("40001"));
}

Recordset lockOrderWithoutAgency(PgConnection &c, long orderID,
                                 const QList<PgConnection::Statement> &then,
                                 QList<Recordset> &thenRows, bool limits)
{
    const QList<PgConnection::Statement> locks =
        agencyAndOrderLocks(orderID, AgencyHold::None, limits);
    // The caller's statements have already run when the check below throws, so their effects must
    // be rolled back with the transaction.
    const QList<Recordset> locked = c.queryPreparedEach(locks + then);
    // Skips the results of the two lock statements: with three statements in then, results 2 to 4
    // go to the caller.
    thenRows = locked.mid(locks.size());
    checkNoHold(locked.at(1));
    return locked.at(0);
}

} // namespace quiv
