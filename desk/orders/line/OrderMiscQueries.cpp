/*
 * Holds the SQL behind an order's misc charge lines: the reads, and the writes of a save, a delete
 * and a recosting by weight. Each function runs one statement on the connection it is given and
 * keeps no state, so steps that must succeed together need a transaction opened by the caller.
 * Where a list of values is passed, its order must match the $ numbers of the statement. On a
 * delete, reverseGrants has to run before deleteCharge, because it joins the charge row.
 */
#include "desk/orders/line/OrderMiscQueries.h"

#include "dataserver/PgConnection.h"

#include <QStringList>

namespace quiv::desk::orders::line::OrderMiscQueries {

// Both parts are coalesced because joining text to NULL in SQL gives NULL: a charge named Fuel
// without a reference is listed as " - Fuel" instead of as an empty entry.
Recordset chargeList(PgConnection &c)
{
    return c.query(QStringLiteral("SELECT MiscChargeID, COALESCE(MiscChargeRef, '') || ' - ' || "
                                  "COALESCE(MiscChargeName, '') AS Charge FROM tblMiscCharge "
                                  "ORDER BY MiscChargeID"));
}

Recordset charge(PgConnection &c, long miscChargeID)
{
    return c.query(QStringLiteral("SELECT Rate, CalcMethod FROM tblMiscCharge "
                                  "WHERE MiscChargeID = $1"),
                   {qint64(miscChargeID)});
}

Recordset line(PgConnection &c, long orderMiscID)
{
    return c.query(QStringLiteral("SELECT * FROM tblOrderMisc WHERE OrderMiscID = $1"),
                   {qint64(orderMiscID)});
}

Recordset orderState(PgConnection &c, long orderID)
{
    return c.query(QStringLiteral("SELECT PickedUp, AgencyID FROM tblOrder WHERE OrderID = $1"),
                   {qint64(orderID)});
}

// A charge can stand on the credited order more than once; the rows then come in key order, so the
// first is the one with the lowest OrderMiscID.
Recordset creditedQuantity(PgConnection &c, const QString &orderRef, long miscChargeID)
{
    return c.query(
        QStringLiteral("SELECT m.Quantity FROM tblOrderMisc m JOIN tblOrder o ON "
                       "o.OrderID = m.OrderID WHERE o.OrderRef = $1 AND m.MiscChargeID = "
                       "$2 ORDER BY m.OrderMiscID"),
        {orderRef, qint64(miscChargeID)});
}

// A SUM without GROUP BY returns one row even when nothing matches, so Fields(0) has a row to
// read. Null means no grant rows at all, while 0 means that applications and reversals cancel out.
Variant grantsApplied(PgConnection &c, long orderMiscID)
{
    return c
        .query(QStringLiteral("SELECT SUM(Applied) FROM tblOrderMiscGrant WHERE "
                              "OrderMiscID = $1"),
               {qint64(orderMiscID)})
        .Fields(0);
}

// The line number is one above the higher of the two tables' maxima: product lines up to 4 and
// charges up to 6 give 7, and an empty order starts at 1. The statement takes no lock on the
// order, so two inserts for one order must not overlap.
long insertCharge(PgConnection &c, const QList<Variant> &values)
{
    return long(c.query(QStringLiteral("INSERT INTO tblOrderMisc (OrderID, LineID, MiscChargeID, "
                                       "Quantity, MiscRate, MiscCost) SELECT $1, GREATEST("
                                       "COALESCE((SELECT MAX(LineID) FROM tblOrderDet WHERE "
                                       "OrderID = $1), 0), COALESCE((SELECT MAX(LineID) FROM "
                                       "tblOrderMisc WHERE OrderID = $1), 0)) + 1, $2, $3, $4, $5 "
                                       "RETURNING OrderMiscID"),
                        values)
                    .Fields(0)
                    .toLong());
}

qint64 updateCharge(PgConnection &c, const QList<Variant> &values)
{
    return c.execute(QStringLiteral("UPDATE tblOrderMisc SET MiscChargeID = $2, Quantity = "
                                    "$3, MiscRate = $4, MiscCost = $5 WHERE OrderMiscID = $1"),
                     values);
}

void writeAudit(PgConnection &c, const QList<Variant> &values)
{
    c.execute(QStringLiteral("INSERT INTO tblOrderMiscAudit (UserName, AuditDate, EditMode, "
                             "OrderMiscID, OrderID, LineID, MiscChargeID, Quantity, MiscRate, "
                             "MiscCost, OrderMiscRef, PostedMiscCost, NetForFC) VALUES ($1, $2, "
                             "'Update', $3, $4, $5, $6, $7, $8, $9, $10, $11, $12)"),
              values);
}

// Grants whose applications already sum to zero get no row; 30 and -10 applied give a reversal of
// -20. A ledger date on or before the close date moves to the day after it: with a close date of
// 31 March, 15 March becomes 1 April.
Recordset reverseGrants(PgConnection &c, long orderMiscID, const QString &userName)
{
    return c.query(
        QStringLiteral(
            "INSERT INTO tblOrderMiscGrant (OrderMiscID, GrantID, Applied, PostedApplied, "
            "GrantAppliedDate, OrderID, GLDate, UserName) SELECT g.OrderMiscID, g.GrantID, "
            "-SUM(g.Applied), 0, LOCALTIMESTAMP, m.OrderID, (SELECT CASE WHEN d <= "
            "COALESCE(f.TransCloseDate, '1900-01-01') THEN date_trunc('day', "
            "f.TransCloseDate) + interval '1 day' ELSE d END FROM (SELECT CASE "
            "upper(COALESCE(f.GrantPostDate, '')) WHEN 'CONFIRMEDDATE' THEN "
            "COALESCE(o.ConfirmedDate, LOCALTIMESTAMP) WHEN 'PICKUPDATE' THEN o.PickUpDate "
            "ELSE LOCALTIMESTAMP END AS d) x), $2 FROM tblOrderMiscGrant g JOIN "
            "tblOrderMisc m ON m.OrderMiscID = g.OrderMiscID JOIN tblOrder o ON o.OrderID "
            "= m.OrderID LEFT JOIN LATERAL (SELECT * FROM tblFoodBank LIMIT 1) f ON TRUE "
            "WHERE g.OrderMiscID = $1 GROUP BY g.OrderMiscID, g.GrantID, m.OrderID, "
            "o.ConfirmedDate, o.PickUpDate, f.TransCloseDate, f.GrantPostDate HAVING "
            "SUM(g.Applied) <> 0 RETURNING GrantID, OrderID, Applied::text"),
        {qint64(orderMiscID), userName});
}

void deleteCharge(PgConnection &c, long orderMiscID)
{
    c.execute(QStringLiteral("DELETE FROM tblOrderMisc WHERE OrderMiscID = $1"),
              {qint64(orderMiscID)});
}

Recordset orderWeight(PgConnection &c, long orderID)
{
    return c.query(QStringLiteral("SELECT COALESCE(SumWeight, 0) FROM tblOrder WHERE "
                                  "OrderID = $1"),
                   {qint64(orderID)});
}

// Charges with an empty or zero rate are left out, so a recosting fed from this list does not
// touch their quantity and cost.
Recordset weightCharges(PgConnection &c, long orderID)
{
    return c.query(QStringLiteral("SELECT m.OrderMiscID, COALESCE(m.MiscRate, 0) FROM "
                                  "tblOrderMisc m JOIN tblMiscCharge mc ON "
                                  "mc.MiscChargeID = m.MiscChargeID WHERE m.OrderID = "
                                  "$1 AND upper(mc.CalcMethod) = 'WEIGHT' AND "
                                  "COALESCE(m.MiscRate, 0) <> 0"),
                   {qint64(orderID)});
}

// The two lists are paired by position, so costs needs an entry for each id. Empty lists give
// "{}", which unnest turns into no rows, and nothing is updated.
void setCosts(PgConnection &c, long orderID, long quantity, const QList<Variant> &ids,
              const QList<Variant> &costs)
{
    QStringList idText, costText;
    for (int i = 0; i < ids.size(); ++i) {
        idText << QString::number(ids[i].toLong());
        // Fixed notation keeps exponents out of the array text, and QString::number writes a point
        // whatever the locale, so the comma stays free as separator: 3.5 and 7.25 become
        // {3.5000,7.2500}.
        costText << QString::number(costs[i].toDouble(), 'f', 4); // the column's scale
    }
    c.execute(QStringLiteral("UPDATE tblOrderMisc m SET Quantity = $2, MiscCost = v.cost FROM "
                             "unnest($3::integer[], $4::numeric[]) AS v(id, cost) WHERE "
                             "m.OrderMiscID = v.id AND m.OrderID = $1"),
              {qint64(orderID), qint64(quantity),
               QStringLiteral("{") + idText.join(QLatin1Char(',')) + QStringLiteral("}"),
               QStringLiteral("{") + costText.join(QLatin1Char(',')) + QStringLiteral("}")});
}

} // namespace quiv::desk::orders::line::OrderMiscQueries
