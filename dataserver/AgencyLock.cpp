#include "dataserver/AgencyLock.h"
#include "dataserver/AgencyHoldRead.h"

#include "dataserver/DataServerError.h"

namespace quiv {
namespace {

// The order's agency and that agency's parent ($1: the order).
const QString kFamily = QStringLiteral(
    "SELECT a.AgencyID FROM tblAgency a WHERE a.AgencyID IN (SELECT o.AgencyID FROM tblOrder o "
    "WHERE o.OrderID = $1 UNION SELECT p.ParentAgencyID FROM tblAgency p JOIN tblOrder o ON "
    "o.AgencyID = p.AgencyID WHERE o.OrderID = $1) ORDER BY a.AgencyID ");

// Whether the order is confirmed, and whether the agency that governs its limits (the parent
// when there is one) has a limit set.
const QString kState = QStringLiteral(
    "SELECT COALESCE(o.PickedUp, 0) <> 0, COALESCE(g.CreditLimit, 0) <> 0 OR "
    "COALESCE(g.MonthlyCreditLimit, 0) <> 0 OR COALESCE(g.MonthlyWeightLimit, 0) <> 0 "
    "FROM tblOrder o JOIN tblAgency a ON a.AgencyID = o.AgencyID LEFT JOIN tblAgency g ON "
    "g.AgencyID = CASE WHEN COALESCE(a.ParentAgencyID, 0) <> 0 THEN a.ParentAgencyID ELSE "
    "a.AgencyID END WHERE o.OrderID = $1");

} // namespace

PgConnection::Statement agencyHoldStatement(long orderID) { return {kState, {qint64(orderID)}}; }

AgencyHold agencyHoldOf(const Recordset &r, bool limits)
{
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
                       "OrderType, WarehouseID FROM tblOrder WHERE OrderID = $1 FOR UPDATE"),
        {qint64(orderID)}};
    if (hold == AgencyHold::Update)
        return {{kFamily + QStringLiteral("FOR NO KEY UPDATE OF a"), {qint64(orderID)}}, order};
    return {order,
            {QStringLiteral("SELECT s.* FROM (") + kState
                 + QStringLiteral(") s(PickedUp, Limited) WHERE s.PickedUp OR (s.Limited AND $2)"),
             {qint64(orderID), Variant(limits)}}};
}

void checkNoHold(const Recordset &still)
{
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
    const QList<Recordset> locked = c.queryPreparedEach(locks + then);
    thenRows = locked.mid(locks.size());
    checkNoHold(locked.at(1));
    return locked.at(0);
}

} // namespace quiv
