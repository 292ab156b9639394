#include "desk/orders/recurring/ROSteps.h"

#include "dataserver/DataServerError.h"
#include "dataserver/GrantReversal.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/grants/GrantApplication.h"
#include "desk/orders/recurring/ROQueries.h"

namespace quiv::desk::orders::recurring::ROSteps {
namespace {

QList<long> keys(Recordset r)
{
    QList<long> out;
    for (; !r.eof(); r.MoveNext())
        out.append(long(r.Fields(0).toLong()));
    return out;
}

} // namespace

Lines createLines(PgConnection &c, long roID)
{
    return perform(c, [&] {
        Lines r;
        // Held to the end: a second workstation waits here and then finds the lines.
        if (c.query(QStringLiteral("SELECT 1 FROM tblRO WHERE ROID = $1 FOR UPDATE"), {roID}).eof())
            return r;
        if (!c.query(QStringLiteral("SELECT 1 FROM tblRODet WHERE ROID = $1 LIMIT 1"), {roID})
                 .eof()) {
            r.outcome = Lines::Outcome::HadLines;
            return r;
        }
        const Recordset flagged = c.query(
            QStringLiteral("SELECT EXISTS (SELECT 1 FROM tblAgency WHERE RecurringOrders <> 0), "
                           "EXISTS (SELECT 1 FROM tblProduct WHERE RecurringOrders <> 0)"));
        if (!flagged.Fields(0).toBool()) {
            r.outcome = Lines::Outcome::NoAgencies;
            return r;
        }
        if (!flagged.Fields(1).toBool()) {
            r.outcome = Lines::Outcome::NoProducts;
            return r;
        }
        r.lines = c.execute(
            QStringLiteral("INSERT INTO tblRODet (ROID, AgencyID, ProductID) SELECT $1, "
                           "a.AgencyID, p.ProductID FROM tblAgency a CROSS JOIN tblProduct p "
                           "WHERE a.RecurringOrders <> 0 AND p.RecurringOrders <> 0 "
                           "ON CONFLICT DO NOTHING"),
            {roID});
        r.foodBoxes = ROQueries::hasFoodBoxLine(c, roID);
        if (!r.foodBoxes)
            c.execute(QStringLiteral("UPDATE tblRO SET FBOsDone = 1 WHERE ROID = $1"), {roID});
        r.outcome = Lines::Outcome::Created;
        return r;
    });
}

FoodBoxOrders createFoodBoxOrders(PgConnection &c, long roID, const QDateTime &now)
{
    return perform(c, [&] {
        FoodBoxOrders r;
        // The flag is the claim: a second workstation waits on the row, then finds it raised.
        const Recordset batch = c.query(QStringLiteral("UPDATE tblRO SET FBOsDone = 1 WHERE ROID "
                                                       "= $1 AND FBOsDone = 0 RETURNING RORef, "
                                                       "WarehouseID"),
                                        {roID});
        if (batch.eof())
            return r;
        r.made = true;
        const Recordset made = c.query(
            QStringLiteral(
                "WITH totals AS (SELECT p.ProductID, SUM(d.OrderQuantity) AS FBOQty FROM "
                "tblRODet d JOIN tblProduct p ON p.ProductID = d.ProductID JOIN tblProductCat pc "
                "ON pc.ProductCatID = p.ProductCatID WHERE d.ROID = $1 AND ")
                + ROQueries::foodBoxCategory(QStringLiteral("pc"))
                + QStringLiteral(" GROUP BY p.ProductID HAVING SUM(d.OrderQuantity) > 0), "
                "numbered AS (SELECT ProductID, FBOQty, row_number() OVER (ORDER BY ProductID) "
                "AS n FROM totals), "
                "fbo AS (INSERT INTO tblFBO (FBOrderRef, ParentProductID, WarehouseID, "
                "FBOrderDate, OrderQuantity, ShippedQuantity, SumWeight, Status) SELECT 'RO' || "
                "$2::text || '-' || CASE WHEN n < 10 THEN '0' ELSE '' END || n, ProductID, $3, "
                "$4, FBOQty, 0, 0, '2-Built' FROM numbered RETURNING FBOID, ParentProductID, "
                "OrderQuantity), "
                "det AS (INSERT INTO tblFBODet (FBOID, BOMDetID, RequiredQuantity, "
                "AllocatedQuantity, ShippedQuantity, SumWeight) SELECT f.FBOID, b.BOMDetID, "
                "f.OrderQuantity * b.QuantityPer, 0, 0, 0 FROM fbo f JOIN tblBOMDet b ON "
                "b.ParentProductID = f.ParentProductID RETURNING 1) "
                "SELECT (SELECT count(*) FROM fbo), (SELECT count(*) FROM det)"),
            {roID, batch.Fields(0).toString(), batch.Fields(1), now});
        r.orders = made.Fields(0).toLong();
        r.lines = made.Fields(1).toLong();
        return r;
    });
}

bool openFoodBoxOrders(PgConnection &c, const QString &roRef)
{
    return ROQueries::foodBoxOrders(c, roRef, true);
}

QString agencyOrderRefusal(PgConnection &c, long roID, bool foodBoxes, bool &critical)
{
    critical = true;
    Recordset r = c.query(QStringLiteral("SELECT a.AgencyRef FROM tblAgency a WHERE a.AgencyID IN "
                                         "(SELECT AgencyID FROM tblRODet WHERE ROID = $1) AND "
                                         "COALESCE(a.DefShipViaID, '') = '' ORDER BY "
                                         "a.AgencyRef LIMIT 1"),
                          {roID});
    if (!r.eof())
        return QStringLiteral("Agency ") + r.Fields(0).toString()
               + QStringLiteral(" does not have a Default Ship Via assigned");
    // A product without an override price is priced on its line as on any order.
    if (foodBoxes) {
        r = c.query(QStringLiteral("SELECT a.AgencyRef FROM tblAgency a WHERE a.AgencyID IN "
                                   "(SELECT AgencyID FROM tblRODet WHERE ROID = $1 AND "
                                   "OrderQuantity > 0) AND NOT EXISTS (SELECT 1 FROM "
                                   "tblAgencyXProdCat x JOIN tblProductCat pc ON pc.ProductCatID "
                                   "= x.ProductCatID WHERE x.AgencyID = a.AgencyID AND ")
                        + ROQueries::foodBoxCategory(QStringLiteral("pc"))
                        + QStringLiteral(") ORDER BY a.AgencyRef LIMIT 1"),
                    {roID});
        if (!r.eof()) {
            critical = false;
            return QStringLiteral("Please add the Food Box Product Category to Agency ")
                   + r.Fields(0).toString();
        }
    }
    return {};
}

QList<long> unreviewedOrders(PgConnection &c, long roID)
{
    return keys(c.query(QStringLiteral("SELECT DISTINCT o.OrderID FROM tblRODet d JOIN tblOrder o "
                                       "ON o.OrderID = d.OrderID WHERE d.ROID = $1 AND "
                                       "o.ReviewedDate IS NULL ORDER BY o.OrderID"),
                        {roID}));
}

QList<long> agenciesWithoutOrder(PgConnection &c, long roID)
{
    return keys(c.query(QStringLiteral("SELECT AgencyID FROM tblRODet WHERE ROID = $1 GROUP BY "
                                       "AgencyID HAVING bool_or(OrderQuantity > 0) AND "
                                       "bool_and(OrderID IS NULL) ORDER BY AgencyID"),
                        {roID}));
}

namespace {

// The agency's batch lines locked; then, when none of them names an order yet and one has a
// quantity, the order ($1 batch, $2 agency, $3 user, $4 now, $5 today), its key on every batch
// line of the agency and its lines: the override price stays as a price typed on the line, any
// other product is priced by the agency's price rules, as on an order entered by hand. The
// order's key (Null when the batch or the agency is gone) and whether a line is of a food-box
// product; no row when the lines want no order.
QString createOrderText()
{
    return QStringLiteral(
               "WITH lk AS MATERIALIZED (SELECT OrderID, OrderQuantity, ProductID FROM tblRODet "
               "WHERE ROID = $1 AND AgencyID = $2 FOR UPDATE), "
               "go AS (SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM lk WHERE OrderID IS NOT NULL) "
               "AND EXISTS (SELECT 1 FROM lk WHERE OrderQuantity > 0)), "
               "o AS (INSERT INTO tblOrder (EnteredBy, EnteredDate, WarehouseID, AgencyID, "
               "PickedUp, PickUpDate, EntryComplete, SelectedBy, SelectedDate, ReleasedBy, "
               "ReleasedDate, PickedCompleteBy, PickedCompleteDate, ShipViaID) SELECT $3, $4, "
               "r.WarehouseID, a.AgencyID, 0, r.BatchDate + make_interval(days => "
               "COALESCE(a.ROOffsetDays, 0)), 1, 'RO', $5, 'RO', $5, 'RO', $5, a.DefShipViaID "
               "FROM go, tblRO r, tblAgency a WHERE r.ROID = $1 AND a.AgencyID = $2 RETURNING "
               "OrderID), "
               "u AS (UPDATE tblRODet d SET OrderID = o.OrderID FROM o WHERE d.ROID = $1 AND "
               "d.AgencyID = $2), "
               "l AS (INSERT INTO tblOrderDet (OrderID, LineID, ProductID, ProductCatID, "
               "Quantity, SellPrice, ChangedSellPrice, ServiceFee) SELECT o.OrderID, "
               "row_number() OVER (ORDER BY p.ProductRef, p.ProductID), lk.ProductID, "
               "p.ProductCatID, lk.OrderQuantity, CASE WHEN p.UseOverrideUnitCost <> 0 THEN "
               "p.OverrideUnitCost ELSE 0 END, CASE WHEN p.UseOverrideUnitCost <> 0 THEN 1 ELSE "
               "0 END, 0 FROM o, lk JOIN tblProduct p ON p.ProductID = lk.ProductID WHERE "
               "lk.OrderQuantity > 0 RETURNING ProductCatID) "
               "SELECT o.OrderID, EXISTS (SELECT 1 FROM l JOIN tblProductCat pc ON "
               "pc.ProductCatID = l.ProductCatID WHERE ")
           + ROQueries::foodBoxCategory(QStringLiteral("pc"))
           + QStringLiteral(") FROM go LEFT JOIN o ON true");
}

} // namespace

long createAgencyOrder(clsDataServer &ds, long roID, long agencyID, const QString &user,
                       const QDateTime &now)
{
    static const QString create = createOrderText();
    PgConnection &c = ds.connection();
    return perform(c, [&]() -> long {
        // Under the lines' locks: an order made meanwhile by another workstation shows here.
        const QDate today = now.date();
        const Recordset made =
            c.queryPrepared(create, {roID, agencyID, user, now, QDateTime(today, QTime(0, 0))});
        if (made.eof())
            return 0;
        // Lines waiting for an order of a batch or an agency deleted since the run read them:
        // the run stops there, as on any failure, and the orders made so far stay.
        if (made.Fields(0).isNull())
            throw DataServerError(err::NoCurrentRecord, kProviderSource,
                                  QStringLiteral("Either BOF or EOF is True, or the current "
                                                 "record has been deleted. Requested operation "
                                                 "requires a current record."));
        const long orderID = long(made.Fields(0).toLong());
        // A new order is neither a credit memo nor picked up: what the sums do for those alone
        // is left out.
        OrderOfSums shape;
        shape.creditMemo = false;
        shape.pickedUp = false;
        shape.foodBoxLines = made.Fields(1).toBool();
        ds.sumOrderDetThen(orderID, 0, {}, std::nullopt, shape);
        // The counter last, as the lock order has it.
        Variant number;
        ds.Get_NewRef(QStringLiteral("ORDER"), number);
        QString reference = QStringLiteral("RO") + number.toString();
        if (number.toString() == QLatin1String("NoRef")) {
            // References typed by hand: the batch's and the agency's name the order, which has
            // one order per batch and agency.
            const Recordset names = c.query(
                QStringLiteral("SELECT r.RORef, a.AgencyRef FROM tblRO r, tblAgency a WHERE "
                               "r.ROID = $1 AND a.AgencyID = $2"),
                {roID, agencyID});
            reference = QStringLiteral("RO") + names.Fields(0).toString() + QLatin1Char('-')
                        + names.Fields(1).toString();
            const QString base = reference;
            for (int n = 2; !c.query(QStringLiteral("SELECT 1 FROM tblOrder WHERE OrderRef = $1 "
                                                    "AND OrderID <> $2 LIMIT 1"),
                                     {reference, orderID})
                                 .eof();
                 ++n)
                reference = base + QLatin1Char('-') + QString::number(n);
        }
        // Sent with the commit.
        c.executeWithNext(QStringLiteral("UPDATE tblOrder SET OrderRef = %1 WHERE OrderID = %2")
                              .arg(sql::text(reference), QString::number(orderID)));
        return orderID;
    });
}

GrantSettings grantSettings(PgConnection &c)
{
    GrantSettings g;
    g.held = common::SaveSettings({QStringLiteral("AutoApplyGrants"), QStringLiteral("GrantPostDate")});
    g.held.read(c);
    g.automatic = g.held.on(QStringLiteral("AutoApplyGrants"));
    g.glOnPickup = g.held.value(QStringLiteral("GrantPostDate")).toString()
                   == QLatin1String("PickupDate");
    return g;
}

void applyGrants(clsDataServer &ds, const GrantSettings &settings, long orderID,
                 const QString &user, const QDateTime &now)
{
    PgConnection &c = ds.connection();
    perform(c, [&] {
        // Off as well as on: an order reviewed without grants once they were switched on is
        // refused as one given them after they were switched off.
        if (settings.held.isRead())
            settings.held.confirm(c.queryPreparedEach(settings.held.holdStatements()).last());
        if (!settings.automatic)
            return;
        const Recordset order =
            c.query(QStringLiteral("SELECT AgencyID FROM tblOrder WHERE OrderID = $1"), {orderID});
        if (order.eof())
            return;
        const long agencyID = long(order.Fields(0).toLong());
        // Each line anew, as the order form's review applies them.
        for (Recordset lines = c.query(QStringLiteral("SELECT OrderDetID FROM tblOrderDet WHERE "
                                                      "OrderID = $1 ORDER BY OrderDetID"),
                                       {orderID});
             !lines.eof(); lines.MoveNext()) {
            const long line = long(lines.Fields(0).toLong());
            reverseOrderGrants(ds, orderID, line, user, settings.glOnPickup, now);
            grants::allocateOrderGrants(ds, orderID, agencyID, line, {user, now});
        }
        ds.Update_Sum_OrderGrant(orderID);
    });
}

namespace {

const char *const kReviewLock = "hashtext(current_schema() || ':ro-review'), $1";

} // namespace

bool claimReview(PgConnection &c, long orderID)
{
    // The lock first, then whether the order still waits, read after the lock is held: a
    // workstation that reviewed it meanwhile has committed its stamps before it gave the lock back.
    if (!c.query(QStringLiteral("SELECT pg_try_advisory_lock(%1)").arg(QLatin1String(kReviewLock)),
                 {orderID})
             .Fields(0)
             .toBool())
        return false;
    if (c.query(QStringLiteral("SELECT 1 FROM tblOrder WHERE OrderID = $1 AND ReviewedDate IS "
                               "NULL"),
                {orderID})
            .eof()) {
        releaseReview(c, orderID);
        return false;
    }
    return true;
}

void releaseReview(PgConnection &c, long orderID)
{
    c.query(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(QLatin1String(kReviewLock)),
            {orderID});
}

void passReview(PgConnection &c, long orderID, const QDate &today)
{
    const QDateTime midnight(today, QTime(0, 0));
    // The stamps committed before the lock goes: giving an advisory lock back takes effect at
    // once, not with the statement's commit.
    c.execute(QStringLiteral("UPDATE tblOrder SET ReviewedBy = 'RO', ReviewedDate = $2, "
                             "ReleasedBy = 'RO', ReleasedDate = $2 WHERE OrderID = $1"),
              {orderID, midnight});
    releaseReview(c, orderID);
}

bool storeOrdersDone(PgConnection &c, long roID)
{
    c.execute(QStringLiteral("UPDATE tblRO SET OrdersDone = 1 WHERE ROID = $1 AND OrdersDone = 0 "
                             "AND NOT EXISTS (SELECT 1 FROM tblRODet d LEFT JOIN tblOrder o ON "
                             "o.OrderID = d.OrderID WHERE d.ROID = $1 AND d.OrderQuantity > 0 "
                             "AND (o.OrderID IS NULL OR o.ReviewedDate IS NULL))"),
              {roID});
    return c.query(QStringLiteral("SELECT OrdersDone FROM tblRO WHERE ROID = $1"), {roID})
               .Fields(0)
               .toLong()
           != 0;
}

} // namespace quiv::desk::orders::recurring::ROSteps
