#include "dataserver/grants/GrantApplication.h"

#include "dataserver/DataServerCore.h"
#include "dataserver/DataServerError.h"
#include "dataserver/GrantReversal.h"
#include "dataserver/PgConnection.h"
#include "platform/dialogs/Dialogs.h"

#include <QSet>

#include <algorithm>

namespace quiv::grants {
namespace {

DataServerError failed(const QString &what)
{
    return DataServerError(err::InvalidProcedureCall, DataServerCore::kSource, what);
}

QString idArray(const QList<long> &ids)
{
    QStringList parts;
    for (long id : ids)
        parts << QString::number(id);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The general-ledger date of a new row for the order `o`: the settings' GrantPostDate chooses
// the confirmation, the pickup or the moment of writing ($3).
QString ledgerDate()
{
    return grantLedgerDateSql(
        QStringLiteral("CASE upper(COALESCE((SELECT GrantPostDate FROM tblFoodbank LIMIT 1), '')) "
                       "WHEN 'CONFIRMEDDATE' THEN COALESCE(o.ConfirmedDate, $3::timestamp) "
                       "WHEN 'PICKUPDATE' THEN o.PickUpDate ELSE $3::timestamp END"));
}

// The agency and the order first (lockOrderForGrants), then the grants and the agency's
// allotments in key order: every writer of application rows locks so, after the kinds of the
// stock engine's lock order, so that none waits on another in a circle.
void lockFor(PgConnection &c, long OrderID, const QList<long> &grantIDs, long AgencyID)
{
    if (OrderID != 0)
        lockOrderForGrants(c, OrderID);
    if (grantIDs.isEmpty())
        return;
    const QString ids = idArray(grantIDs);
    c.queryPrepared(QStringLiteral("SELECT 1 FROM tblGrant WHERE GrantID = ANY($1::integer[]) "
                                   "ORDER BY GrantID FOR UPDATE"),
                    {ids});
    c.queryPrepared(QStringLiteral("SELECT 1 FROM tblGrantXAgency WHERE GrantID = "
                                   "ANY($1::integer[]) AND AgencyID = $2 ORDER BY GrantID "
                                   "FOR UPDATE"),
                    {ids, qint64(AgencyID)});
}

// Line pass candidates: one row per line and grant, in the order grants are spent.
Recordset lineCandidates(PgConnection &c, long OrderID, long AgencyID, long OrderDetID)
{
    return c.queryPrepared(
        QStringLiteral(
            "SELECT DISTINCT d.OrderDetID, d.ProductID, g.GrantID, g.AgencyPooled, "
            "gc.CoversCosts, gc.CoversServiceFees, g.FirstPriority, "
            "COALESCE(to_char(x.Expires, 'YYYY-MM-DD'), '2075-12-31') AS effdate, g.Priority "
            "FROM tblOrderDet d JOIN tblOrder o ON o.OrderID = d.OrderID "
            "JOIN tblProduct p ON p.ProductID = d.ProductID "
            "JOIN tblGrantXProdCat gc ON gc.ProductCatID = p.ProductCatID "
            "JOIN tblGrantXAgency x ON x.GrantID = gc.GrantID AND x.AgencyID = $2 "
            "JOIN tblGrant g ON g.GrantID = x.GrantID "
            "WHERE d.OrderID = $1 AND ($3::integer = 0 OR d.OrderDetID = $3) "
            "AND p.CoveredByGrant <> 0 AND g.Active <> 0 AND x.Eligible <> 0 "
            "AND (x.Effective IS NULL OR x.Effective::date <= o.PickUpDate::date) "
            "AND (x.Expires IS NULL OR x.Expires::date >= o.PickUpDate::date) "
            "AND ((COALESCE(d.SumPCost, 0) > 0 AND gc.CoversCosts <> 0) "
            "OR (COALESCE(d.SumSFee, 0) > 0 AND gc.CoversServiceFees <> 0)) "
            "ORDER BY g.FirstPriority, effdate, g.Priority, g.AgencyPooled DESC, "
            "d.OrderDetID, g.GrantID"),
        {qint64(OrderID), qint64(AgencyID), qint64(OrderDetID)});
}

// The grants that may pay the order's misc charges, pooled ones first, by priority. Today ($2)
// is compared with the grant's own dates (pooled) or the allotment's (per agency).
Recordset miscGrants(PgConnection &c, long AgencyID, const QDateTime &now)
{
    return c.queryPrepared(
        QStringLiteral(
            "SELECT g.GrantID, g.AgencyPooled FROM tblGrant g JOIN tblGrantXAgency x "
            "ON x.GrantID = g.GrantID AND x.AgencyID = $1 "
            "WHERE g.Active <> 0 AND g.CoversMiscCharges <> 0 AND CASE WHEN g.AgencyPooled <> 0 "
            "THEN (g.Effective IS NULL OR g.Effective <= $2::date) AND (g.Expires IS NULL OR "
            "g.Expires >= $2::date) ELSE (x.Effective IS NULL OR x.Effective <= $2::date) AND "
            "(x.Expires IS NULL OR x.Expires >= $2::date) END "
            "ORDER BY CASE WHEN g.AgencyPooled <> 0 THEN 0 ELSE 1 END, g.FirstPriority, "
            "g.Expires NULLS FIRST, g.Priority, g.GrantID"),
        {qint64(AgencyID), now.date()});
}

Money openOf(PgConnection &c, long OrderDetID, const QString &CostType)
{
    const QString column =
        CostType == kPurchaseCost ? QStringLiteral("SumPCost") : QStringLiteral("SumSFee");
    return moneyOf(
        c.queryPrepared(QStringLiteral("SELECT (COALESCE(d.%1, 0) - COALESCE((SELECT "
                                       "SUM(a.Applied) FROM tblOrderDetGrant a WHERE "
                                       "a.OrderDetID = d.OrderDetID AND a.CostType = $2), 0))"
                                       "::numeric(19,4) FROM tblOrderDet d WHERE "
                                       "d.OrderDetID = $1")
                            .arg(column),
                        {qint64(OrderDetID), CostType})
            .Fields(0));
}

Money openMisc(PgConnection &c, long OrderMiscID)
{
    return moneyOf(
        c.queryPrepared(QStringLiteral("SELECT (COALESCE(m.MiscCost, 0) - COALESCE((SELECT "
                                       "SUM(a.Applied) FROM tblOrderMiscGrant a WHERE "
                                       "a.OrderMiscID = m.OrderMiscID), 0))::numeric(19,4) "
                                       "FROM tblOrderMisc m WHERE m.OrderMiscID = $1"),
                        {qint64(OrderMiscID)})
            .Fields(0));
}

void recomputeGrants(DataServerCore &ds, const QList<long> &grantIDs, long AgencyID)
{
    for (long grant : grantIDs)
        if (!ds.Update_Sum_Grant(grant, AgencyID))
            throw failed(QStringLiteral("Grants did not Balance correctly!"));
}

void insertDetRow(PgConnection &c, long OrderDetID, long GrantID, const QString &CostType,
                  Money Amount, const Writer &w)
{
    const qint64 n = c.executePrepared(
        QStringLiteral("INSERT INTO tblOrderDetGrant (OrderDetID, GrantID, CostType, Applied, "
                       "PostedApplied, GrantAppliedDate, OrderID, GLDate, UserName) "
                       "SELECT d.OrderDetID, $2, $4, $5::numeric(19,4), 0, $3::timestamp, "
                       "o.OrderID, ")
            + ledgerDate()
            + QStringLiteral(", $6 FROM tblOrderDet d JOIN tblOrder o ON o.OrderID = d.OrderID "
                             "WHERE d.OrderDetID = $1"),
        {qint64(OrderDetID), qint64(GrantID), w.now, CostType, moneyText(Amount), w.userName});
    if (n != 1)
        throw failed(QStringLiteral("The order line is no longer on file."));
}

} // namespace

void ApplyGrantToOrderDet(PgConnection &c, long OrderDetID, long GrantID, const QString &CostType,
                          Money Amount, const Writer &w)
{
    if (Amount == 0)
        return;
    perform(c, [&] { insertDetRow(c, OrderDetID, GrantID, CostType, Amount, w); });
}

void ApplyGrantToOrderMisc(PgConnection &c, long OrderMiscID, long GrantID, Money Amount,
                           const Writer &w)
{
    if (Amount == 0)
        return;
    const qint64 n = perform(c, [&] {
        return c.executePrepared(
            QStringLiteral("INSERT INTO tblOrderMiscGrant (OrderMiscID, GrantID, Applied, "
                           "PostedApplied, GrantAppliedDate, OrderID, GLDate, UserName) "
                           "SELECT m.OrderMiscID, $2, $4::numeric(19,4), 0, $3::timestamp, "
                           "o.OrderID, ")
                + ledgerDate()
                + QStringLiteral(", $5 FROM tblOrderMisc m JOIN tblOrder o ON o.OrderID = "
                                 "m.OrderID WHERE m.OrderMiscID = $1"),
            {qint64(OrderMiscID), qint64(GrantID), w.now, moneyText(Amount), w.userName});
    });
    if (n != 1)
        throw failed(QStringLiteral("The misc charge is no longer on file."));
}

Money GetGrantApplied(PgConnection &c, const QString &Mode, long GrantID, long AgencyID)
{
    if (Mode == QLatin1String("NonPooled"))
        return moneyOf(
            c.queryPrepared(
                 // Through the lines and charges, as the balances are summed.
                 QStringLiteral(
                     "SELECT (COALESCE((SELECT SUM(a.Applied) FROM tblOrderDetGrant a JOIN "
                     "tblOrderDet d ON d.OrderDetID = a.OrderDetID JOIN tblOrder o ON o.OrderID = "
                     "d.OrderID WHERE a.GrantID = $1 AND o.AgencyID = $2), 0) + COALESCE((SELECT "
                     "SUM(a.Applied) FROM tblOrderMiscGrant a JOIN tblOrderMisc m ON "
                     "m.OrderMiscID = a.OrderMiscID JOIN tblOrder o ON o.OrderID = m.OrderID "
                     "WHERE a.GrantID = $1 AND o.AgencyID = $2), 0))::numeric(19,4)"),
                 {qint64(GrantID), qint64(AgencyID)})
                .Fields(0));
    return moneyOf(
        c.queryPrepared(QStringLiteral("SELECT (COALESCE((SELECT SUM(Applied) FROM "
                                       "tblOrderDetGrant WHERE GrantID = $1), 0) + "
                                       "COALESCE((SELECT SUM(Applied) FROM tblOrderMiscGrant "
                                       "WHERE GrantID = $1), 0))::numeric(19,4)"),
                        {qint64(GrantID)})
            .Fields(0));
}

QString wholeNumberSql(const QString &column)
{
    return QStringLiteral("(CASE WHEN btrim(%1) ~ '^[+-]?[0-9]+$' THEN btrim(%1)::numeric END)")
        .arg(column);
}

bool IsProductExcluded(PgConnection &c, long GrantID, long ProductID)
{
    return !c.queryPrepared(
                 QStringLiteral(
                     "SELECT 1 FROM tblGrantExclude e JOIN tblProduct p ON p.ProductID = $2 "
                     "WHERE e.GrantID = $1 AND ("
                     "(upper(e.CodeTypeID) = 'PRCLS' AND p.ClassID = e.CodeID) "
                     "OR (upper(e.CodeTypeID) = 'PRSECHAR' AND p.SecHarvType = e.CodeID) "
                     "OR (upper(e.CodeTypeID) = 'USERDEFPRODUCT' AND EXISTS (SELECT 1 FROM "
                     "tblProductXUser u WHERE u.ProductID = p.ProductID AND u.CodeID = "
                     "e.CodeID)) "
                     "OR (upper(e.CodeTypeID) = 'PRODUCT NUTRITION VALUE' AND "
                     "p.NutritionID = ")
                     + wholeNumberSql(QStringLiteral("e.CodeID")) + QStringLiteral(")) LIMIT 1"),
                 {qint64(GrantID), qint64(ProductID)})
                .eof();
}

Money grantRemainder(PgConnection &c, long GrantID, long AgencyID)
{
    const Recordset r = c.queryPrepared(
        QStringLiteral("SELECT g.AgencyPooled, (COALESCE(g.InitialGrant, 0) + "
                       "COALESCE(g.AccumInterest, 0))::numeric(19,4) AS GrantAmount, "
                       "(COALESCE(x.InitialGrant, 0) + COALESCE(x.AccumInterest, 0))"
                       "::numeric(19,4) AS AgencyAmount FROM tblGrant g LEFT JOIN "
                       "tblGrantXAgency x ON x.GrantID = g.GrantID AND x.AgencyID = $2 "
                       "WHERE g.GrantID = $1"),
        {qint64(GrantID), qint64(AgencyID)});
    if (r.eof())
        return 0;
    const Money whole =
        moneyOf(r.Fields(QStringLiteral("GrantAmount"))) - GetGrantApplied(c, {}, GrantID, 0);
    if (r.Fields(QStringLiteral("AgencyPooled")).toLong() != 0)
        return whole;
    const Money own = moneyOf(r.Fields(QStringLiteral("AgencyAmount")))
                      - GetGrantApplied(c, QStringLiteral("NonPooled"), GrantID, AgencyID);
    return std::min(own, whole);
}

void allocateOrderGrants(DataServerCore &ds, long OrderID, long AgencyID, long OrderDetID,
                         const Writer &w)
{
    PgConnection &c = ds.connection();
    perform(c, [&] {
        Recordset candidates = lineCandidates(c, OrderID, AgencyID, OrderDetID);
        Recordset misc = OrderDetID == 0 ? miscGrants(c, AgencyID, w.now) : Recordset();
        QList<long> grants;
        // A recordset copy shares its position: each is walked from its first row.
        for (candidates.MoveFirst(); !candidates.eof(); candidates.MoveNext())
            grants << long(candidates.Fields(QStringLiteral("GrantID")).toLong());
        for (misc.MoveFirst(); OrderDetID == 0 && !misc.eof(); misc.MoveNext())
            grants << long(misc.Fields(QStringLiteral("GrantID")).toLong());
        std::sort(grants.begin(), grants.end());
        grants.erase(std::unique(grants.begin(), grants.end()), grants.end());
        lockFor(c, OrderID, grants, AgencyID);

        // Every remainder and open amount is read at the moment it is needed, so the rows
        // written earlier in the run count.
        QSet<long> touched;
        for (candidates.MoveFirst(); !candidates.eof(); candidates.MoveNext()) {
            const long line = long(candidates.Fields(QStringLiteral("OrderDetID")).toLong());
            const long grant = long(candidates.Fields(QStringLiteral("GrantID")).toLong());
            const bool covCost = candidates.Fields(QStringLiteral("CoversCosts")).toLong() != 0;
            const bool covFee =
                candidates.Fields(QStringLiteral("CoversServiceFees")).toLong() != 0;
            const Money openCost = openOf(c, line, kPurchaseCost);
            const Money openFee = openOf(c, line, kServiceFee);
            if (openCost <= 0 && openFee <= 0)
                continue;
            Money remainder = grantRemainder(c, grant, AgencyID);
            if (remainder <= 0)
                continue;
            if (IsProductExcluded(c, grant,
                                  long(candidates.Fields(QStringLiteral("ProductID")).toLong())))
                continue;
            if (covCost && openCost > 0) {
                const Money amount = std::min(openCost, remainder);
                ApplyGrantToOrderDet(c, line, grant, kPurchaseCost, roundCents(amount), w);
                remainder -= amount;
            }
            if (covFee && openFee > 0 && remainder > 0)
                ApplyGrantToOrderDet(c, line, grant, kServiceFee,
                                     roundCents(std::min(openFee, remainder)), w);
            touched.insert(grant);
        }

        if (OrderDetID == 0) {
            Recordset charges = c.queryPrepared(QStringLiteral("SELECT OrderMiscID FROM "
                                                               "tblOrderMisc WHERE OrderID = $1 "
                                                               "ORDER BY OrderMiscID"),
                                                {qint64(OrderID)});
            QList<std::pair<long, bool>> listed; // grant, pooled
            for (misc.MoveFirst(); !misc.eof(); misc.MoveNext())
                listed.append({long(misc.Fields(QStringLiteral("GrantID")).toLong()),
                               misc.Fields(QStringLiteral("AgencyPooled")).toLong() != 0});
            for (int pooled = 1; pooled >= 0; --pooled) {
                for (charges.MoveFirst(); !charges.eof(); charges.MoveNext()) {
                    const long charge = long(charges.Fields(0).toLong());
                    Money open = openMisc(c, charge);
                    for (auto [grant, isPooled] : listed) {
                        if (open <= 0)
                            break;
                        if (isPooled != (pooled != 0))
                            continue;
                        const Money remainder = grantRemainder(c, grant, AgencyID);
                        if (remainder <= 0)
                            continue;
                        // A misc charge takes the amount with all its decimals.
                        const Money amount = std::min(open, remainder);
                        ApplyGrantToOrderMisc(c, charge, grant, amount, w);
                        open -= amount;
                        touched.insert(grant);
                    }
                }
            }
        }
        QList<long> sums(touched.begin(), touched.end());
        std::sort(sums.begin(), sums.end());
        recomputeGrants(ds, sums, AgencyID);
        if (OrderDetID == 0 && !ds.Update_Sum_OrderGrant(OrderID))
            throw failed(QStringLiteral("Sum_OrderGrant failed."));
    });
}

bool AllocateOrderGrants(DataServerCore &ds, long OrderID, long AgencyID, long OrderDetID,
                         const Writer &w)
{
    if (ds.connection().transactionDepth() > 0) {
        allocateOrderGrants(ds, OrderID, AgencyID, OrderDetID, w);
        return true;
    }
    try {
        allocateOrderGrants(ds, OrderID, AgencyID, OrderDetID, w);
        return true;
    } catch (const DataServerError &e) {
        ds.dialogs().inform(QStringLiteral("Unable to complete grant application! \r\n")
                                + QString::number(e.number()) + QStringLiteral(" - ")
                                + e.description(),
                            {}, Dialogs::Icon::Warning);
        return false;
    }
}

ManualRefusal applyManually(DataServerCore &ds, const ManualApplication &a, const Writer &w)
{
    PgConnection &c = ds.connection();
    return perform(c, [&]() -> ManualRefusal {
        lockFor(c, a.orderID, {a.grantID}, a.agencyID);
        // The order as it stands now, under its lock.
        const Recordset o = c.queryPrepared(
            QStringLiteral("SELECT Void, AgencyID FROM tblOrder WHERE OrderID = $1"),
            {qint64(a.orderID)});
        if (o.eof() || o.Fields(0).toLong() != 0)
            return {QStringLiteral("This order is no longer open for grants: another workstation "
                                   "voided or removed it."),
                    true};
        if (a.amount > grantRemainder(c, a.grantID, a.agencyID))
            return {QStringLiteral("You cannot apply more than available!"), true};
        Money open = 0, applied = 0;
        if (a.misc) {
            open = openMisc(c, a.targetID);
            applied = moneyOf(c.queryPrepared(QStringLiteral("SELECT COALESCE(SUM(Applied), 0)"
                                                             "::numeric(19,4) FROM "
                                                             "tblOrderMiscGrant WHERE "
                                                             "OrderMiscID = $1 AND GrantID = $2"),
                                              {qint64(a.targetID), qint64(a.grantID)})
                                  .Fields(0));
        } else {
            const Recordset p = c.queryPrepared(
                QStringLiteral("SELECT p.CoveredByGrant, d.ProductID, d.ProductCatID, "
                               "gc.CoversCosts, gc.CoversServiceFees, gc.GrantID AS Listed "
                               "FROM tblOrderDet d LEFT JOIN tblProduct p ON p.ProductID = "
                               "d.ProductID LEFT JOIN tblGrantXProdCat gc ON gc.GrantID = $2 AND "
                               "gc.ProductCatID = d.ProductCatID WHERE d.OrderDetID = $1 AND "
                               "d.OrderID = $3"),
                {qint64(a.targetID), qint64(a.grantID), qint64(a.orderID)});
            if (p.eof())
                return {QStringLiteral("This order line is no longer on file."), true};
            const Variant covered = p.Fields(QStringLiteral("CoveredByGrant"));
            if (!covered.isNull() && covered.toLong() == 0)
                return {QStringLiteral("This product cannot be covered by grants!"), false};
            if (IsProductExcluded(c, a.grantID,
                                  long(p.Fields(QStringLiteral("ProductID")).toLong())))
                return {QStringLiteral("This Product is excluded from this Grant!"), false};
            if (p.Fields(QStringLiteral("Listed")).isNull())
                return {QStringLiteral("This Product Category is is not covered by this Grant!"),
                        false};
            if (a.costType == kPurchaseCost
                && p.Fields(QStringLiteral("CoversCosts")).toLong() == 0)
                return {QStringLiteral("This Product Category is is not covered by this Grant for "
                                       "Purchase Costs!"),
                        false};
            if (a.costType == kServiceFee
                && p.Fields(QStringLiteral("CoversServiceFees")).toLong() == 0)
                return {QStringLiteral("This Product Category is is not covered by this Grant for "
                                       "Service Fees!"),
                        false};
            open = openOf(c, a.targetID, a.costType);
            applied = moneyOf(c.queryPrepared(QStringLiteral("SELECT COALESCE(SUM(Applied), 0)"
                                                             "::numeric(19,4) FROM "
                                                             "tblOrderDetGrant WHERE "
                                                             "OrderDetID = $1 AND GrantID = $2 "
                                                             "AND CostType = $3"),
                                              {qint64(a.targetID), qint64(a.grantID), a.costType})
                                  .Fields(0));
        }
        if (a.amount > 0 && a.amount > open)
            return {QStringLiteral("You cannot apply more than is still owed: ") + moneyShown(open)
                        + QStringLiteral(" is not yet covered by grants."),
                    true};
        if (a.amount < 0 && -a.amount > applied)
            return {QStringLiteral("You cannot take back more than this grant applied: ")
                        + moneyShown(applied) + QLatin1Char('.'),
                    true};
        if (a.misc)
            ApplyGrantToOrderMisc(c, a.targetID, a.grantID, a.amount, w);
        else
            ApplyGrantToOrderDet(c, a.targetID, a.grantID, a.costType, a.amount, w);
        if (!ds.Update_Sum_OrderGrant(a.orderID))
            throw failed(QStringLiteral("Sum_OrderGrant failed."));
        recomputeGrants(ds, {a.grantID}, a.agencyID);
        return {};
    });
}

} // namespace quiv::grants
