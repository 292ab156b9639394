#include "desk/receiving/import/PickupsAtOnce.h"

#include "dataserver/DataServerError.h"
#include "dataserver/JsonRows.h"
#include "dataserver/PgConnection.h"
#include "dataserver/PostingLock.h"
#include "dataserver/Recordset.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/PickupImportStock.h"
#include "dataserver/stock/StockSql.h"
#include "desk/receiving/common/ReceiptToOrder.h"
#include "platform/text/TextFormats.h"

#include <QDate>
#include <QHash>

namespace quiv::desk::receiving {
namespace {

const QString kSource = QStringLiteral("ImportMealConnect");

// The step's pickups and items as rows: $1 and $2 of every statement, with the warehouse $3.
// A pickup's `logid` and `orderid` are known once its receipt and its order are written.
const QStringList kPickupColumns{QStringLiteral("seq integer"),    QStringLiteral("agency integer"),
                                 QStringLiteral("donor integer"),  QStringLiteral("day timestamp"),
                                 QStringLiteral("note text"),      QStringLiteral("logref text"),
                                 QStringLiteral("orderref text"),  QStringLiteral("logid integer"),
                                 QStringLiteral("orderid integer")};
const QStringList kItemColumns{QStringLiteral("seq integer"), QStringLiteral("product integer"),
                               QStringLiteral("category integer"), QStringLiteral("fa integer"),
                               QStringLiteral("qty integer")};
const QString kPickups = JsonRows(kPickupColumns).table(1, QStringLiteral("pk"));
const QString kItems = JsonRows(kItemColumns).table(2, QStringLiteral("i"));

QString pickupRows(const QList<AgencyPickup> &pickups, const QStringList &logRefs,
                   const QStringList &orderRefs, const QList<qint64> &logIDs,
                   const QList<qint64> &orderIDs)
{
    JsonRows rows(kPickupColumns);
    for (qsizetype k = 0; k < pickups.size(); ++k) {
        const AgencyPickup &pickup = pickups[k];
        rows.add({qint64(k), qint64(pickup.agency), qint64(pickup.donor),
                  text::isoDateAndTime(pickup.receiptDate), pickup.note, logRefs.value(k),
                  orderRefs.value(k), logIDs.value(k), orderIDs.value(k)});
    }
    return rows.json();
}

QString itemRows(const QList<AgencyPickup> &pickups)
{
    JsonRows rows(kItemColumns);
    for (qsizetype k = 0; k < pickups.size(); ++k)
        for (const AgencyPickup::Item &i : pickups[k].items)
            rows.add({qint64(k), qint64(i.product), qint64(i.category), qint64(i.faCategory),
                      i.quantity});
    return rows.json();
}

// Whether every pickup can be written here: a reason for the one by one path otherwise. The
// confirmation's own refusals (closed period, physical count, a posting run) are among them,
// so that they are told as that path tells them. $4 is today; the second column takes the
// posting lock as the confirmation does, shared, for the rest of the transaction.
QString coveredQuery()
{
    return QStringLiteral(
               "WITH pk AS (SELECT * FROM ")
           + kPickups + QStringLiteral("), i AS (SELECT * FROM ") + kItems
           + QStringLiteral(
               "), fb AS (SELECT * FROM tblFoodBank ORDER BY FoodBankID LIMIT 1) "
               "SELECT (SELECT count(*) FROM tblFoodBank) <> 1 "
               "OR EXISTS (SELECT 1 FROM fb WHERE COALESCE(fb.UseBarCode, 0) <> 0 "
               "  OR COALESCE(fb.DebugMode, 0) <> 0 OR COALESCE(fb.ARToGLInProcess, 0) <> 0 "
               "  OR fb.ReceiptRef IS NULL OR fb.OrderRef IS NULL "
               "  OR COALESCE(fb.ReceiptRefBegin, 0) = -1 OR COALESCE(fb.OrderRefBegin, 0) = -1 "
               "  OR fb.TransCloseDate::date >= $4::date "
               "  OR EXISTS (SELECT 1 FROM pk WHERE pk.day::date <= fb.TransCloseDate::date) "
               "  OR (COALESCE(fb.AllowPickConfirmDuringPhysical, 0) = 0 "
               "      AND EXISTS (SELECT 1 FROM tblLogPhyInv x WHERE x.WarehouseID = $3))) "
               "OR NOT EXISTS (SELECT 1 FROM tblWarehouse w WHERE w.WarehouseID = $3) "
               "OR EXISTS (SELECT 1 FROM pk LEFT JOIN tblAgency a ON a.AgencyID = pk.agency "
               "  WHERE a.AgencyID IS NULL) "
               "OR EXISTS (SELECT 1 FROM pk LEFT JOIN tblDonor d ON d.DonorID = pk.donor "
               "  WHERE d.DonorID IS NULL OR d.City IS NULL OR d.DefDeliveryMethodID IS NULL "
               "  OR d.ReceiptTypeID IS NULL OR d.DefRecDonationType IS NULL) "
               "OR EXISTS (SELECT 1 FROM i LEFT JOIN tblProduct pr ON pr.ProductID = i.product "
               "  LEFT JOIN tblProductCat c ON c.ProductCatID = pr.ProductCatID "
               "  LEFT JOIN tblProductCat ic ON ic.ProductCatID = i.category "
               "  WHERE c.ProductCatID IS NULL OR COALESCE(pr.MixedProduct, 0) <> 0 "
               "  OR upper(COALESCE(c.ProductCatName, '')) = 'FOOD BOX' "
               "  OR upper(COALESCE(ic.ProductCatName, '')) = 'FOOD BOX' OR i.qty <= 0) "
               "AS refused, pg_try_advisory_xact_lock_shared(")
           + postingLockKeySql() + QStringLiteral(") AS unposted");
}

// The pickups' order headers, confirmed.
QString ordersInsert()
{
    return QStringLiteral(
        "INSERT INTO tblOrder (OrderRef, EnteredBy, EnteredDate, WarehouseID, AgencyID, "
        "PickedUp, PickUpDate, EntryComplete, SelectedBy, SelectedDate, ReviewedBy, "
        "ReviewedDate, ReleasedBy, ReleasedDate, PickedCompleteBy, PickedCompleteDate, "
        "ShipViaID, OrderType, RetailPUD, PostToGLDate, PickedUpBy, Notes, EntryOrigin, "
        "ReceiptToOrderLogID, FAOrderImport, DeliveredPUBy, DeliveredPUDate, "
        "PostedARTrans, ConfirmedDate, ConfirmedBy) "
        "SELECT pk.orderref, $4, $5::timestamp, $3, pk.agency, 1, pk.day, 1, 'RTO', "
        "$6::timestamp, 'RTO', $6::timestamp, 'RTO', $6::timestamp, 'RTO', $6::timestamp, "
        "CASE WHEN k.CodeName IS NOT NULL THEN CAST(k.CodeID AS text) ELSE '1' END, "
        "'Order', 1, CASE WHEN COALESCE(fb.UseARConfirmedDate, 0) = 0 THEN pk.day "
        "ELSE $5::timestamp END, '', CASE WHEN pk.note <> '' THEN pk.note || E'\\n' ELSE '' "
        "END || 'Receipt To Order: Receipt: ' || pk.logref, $7, pk.logid, 1, $4, "
        "$5::timestamp, 0, $5::timestamp, $4 FROM pk JOIN tblAgency a ON a.AgencyID = "
        "pk.agency LEFT JOIN tblCode k ON a.DefShipViaID = k.CodeID AND k.CodeTypeID = "
        "'OrdShipVia' LEFT JOIN (SELECT UseARConfirmedDate FROM tblFoodBank ORDER BY "
        "FoodBankID LIMIT 1) fb ON true ORDER BY pk.seq RETURNING OrderID, OrderRef");
}

// The sums and balances of the pickups' orders, of their lines.
QString orderSumsUpdate()
{
    return QStringLiteral(
        "UPDATE tblOrder o SET SumWeight = COALESCE(t.w, 0), SumPCost = COALESCE(t.c, 0), "
        "SumSFee = COALESCE(t.f, 0), Balance = ROUND((COALESCE(t.c, 0) + COALESCE(t.f, 0) "
        "+ COALESCE(o.SumMiscCost, 0)) - (COALESCE(o.SumPCostGrant, 0) + "
        "COALESCE(o.SumSFeeGrant, 0) + COALESCE(o.SumMiscCostGrant, 0) + "
        "COALESCE(o.SumPayments, 0)), 2), LastPayment = COALESCE((SELECT "
        "date_trunc('day', MAX(y.PayDate)) FROM tblOrderPayments y WHERE y.OrderID = "
        "o.OrderID AND COALESCE(y.Amount, 0) + COALESCE(y.Discount, 0) <> 0), "
        "o.LastPayment) FROM (SELECT OrderID, SUM(SumWeight) AS w, SUM(SumPCost) AS c, "
        "SUM(SumSFee) AS f FROM tblOrderDet WHERE OrderID IN (SELECT pk.orderid FROM pk) "
        "GROUP BY OrderID) t WHERE o.OrderID = t.OrderID");
}

} // namespace

bool writePickupsAtOnce(const ReceiptServices &rs, const QList<AgencyPickup> &pickups)
{
    if (pickups.isEmpty())
        return true;
    // Without the order workflow the orders would stay open: that is the one by one path's.
    if (!rs.confirmOrderOn)
        return false;
    const common::Services &s = rs.common;
    clsDataServer &ds = s.dataServer();
    PgConnection &c = ds.connection();
    const QString user = s.userName;
    const qint64 warehouse = s.warehouseID;
    const QDateTime now = rs.currentTime();
    const QDateTime today(now.date(), QTime(0, 0));
    qsizetype itemCount = 0;
    for (const AgencyPickup &pickup : pickups) {
        if (pickup.items.isEmpty())
            return false;
        itemCount += pickup.items.size();
    }

    const QString items = itemRows(pickups);
    const Recordset covered =
        c.query(coveredQuery(), {pickupRows(pickups, {}, {}, {}, {}), items, warehouse,
                                 now.date().toString(Qt::ISODate)});
    if (covered.Fields(0).toBool() || !covered.Fields(1).toBool())
        return false;

    // The numbers, each kind in one short transaction of its own; given back should the
    // step roll back while they are still the counters' last.
    const QStringList logRefs = ds.Get_NewRefs(QStringLiteral("RECEIPT"), int(pickups.size()));
    const QStringList orderRefs = ds.Get_NewRefs(QStringLiteral("ORDER"), int(pickups.size()));
    if (logRefs.size() != pickups.size() || orderRefs.size() != pickups.size())
        throw DataServerError(err::InvalidProcedureCall, kSource,
                              QStringLiteral("Receipts or orders are numbered by hand: no "
                                             "pickup can be imported."));

    // Every statement names the three values, so that each one's type is known.
    const auto with = [&](const QString &body, const QString &moreTables = {}) {
        return QStringLiteral("WITH pk AS MATERIALIZED (SELECT *, $3::integer AS wh FROM ")
               + kPickups + QStringLiteral("), i AS MATERIALIZED (SELECT * FROM ") + kItems
               + QStringLiteral(")") + (moreTables.isEmpty() ? QString() : QStringLiteral(", "))
               + moreTables + QLatin1Char(' ') + body;
    };
    QList<Variant> params{QString(), items, warehouse};
    const auto setPickups = [&](const QList<qint64> &logIDs, const QList<qint64> &orderIDs) {
        params[0] = pickupRows(pickups, logRefs, orderRefs, logIDs, orderIDs);
    };
    const auto plus = [&](QList<Variant> more) {
        QList<Variant> v = params;
        v += more;
        return v;
    };
    // The keys each statement returns, back in the pickups' order.
    const auto keysBySeq = [&](Recordset r, const QStringList &refs) {
        QHash<QString, qint64> byRef;
        for (; !r.eof(); r.MoveNext())
            byRef.insert(r.Fields(1).toString(), r.Fields(0).toLong());
        QList<qint64> keys;
        for (const QString &ref : refs) {
            if (!byRef.contains(ref))
                throw stock::stockChanged(QStringLiteral("numbered"));
            keys << byRef.value(ref);
        }
        return keys;
    };

    // 1. The locks, in the written order: the agencies with their parents, then the stock of
    // every product in the warehouse; then the receipt headers, received and confirmed.
    setPickups({}, {});
    const QList<Recordset> headers = c.queryPreparedEach({
        {with(QStringLiteral(
             "SELECT a.AgencyID FROM tblAgency a WHERE a.AgencyID IN (SELECT pk.agency FROM pk "
             "UNION SELECT x.ParentAgencyID FROM tblAgency x WHERE x.AgencyID IN "
             "(SELECT pk.agency FROM pk)) ORDER BY a.AgencyID FOR NO KEY UPDATE")),
         params},
        {with(stock::pickupimport::stockLocks()), params},
        {with(QStringLiteral(
             "INSERT INTO tblLog (WarehouseID, LogRef, DonorID, LogType, LogDate, "
             "DeliveryStatusID, DeliveryMethodID, DeliveredBy, ReceiptTypeID, FromOffSite, "
             "OriginCity, DonationType, TotalPounds, TotalFreight, SecHarvNo, InternalLogRef, "
             "Comment, EnteredBy, ExpectedDate, EntryOrigin, RetailPUD, FAReceiptImport, "
             "PrintedReceipt, PrintFlag, LogConfirmed, ConfirmedDate) "
             "SELECT $3, pk.logref, pk.donor, 'Receipt', pk.day, 'Pickup', d.DefDeliveryMethodID, "
             "'', d.ReceiptTypeID, 0, d.City, d.DefRecDonationType, 0, 0, '', '', "
             "'Receipt To Order: Order Ref: ' || pk.orderref || CASE WHEN pk.note <> '' THEN "
             "E'\\n' || pk.note ELSE '' END, $4, pk.day, $5, 1, 1, 1, 1, 1, pk.day "
             "FROM pk JOIN tblDonor d ON d.DonorID = pk.donor ORDER BY pk.seq "
             "RETURNING LogID, LogRef")),
         plus({user, kFAOMAgencyPickup})},
    });
    const QList<qint64> logIDs = keysBySeq(headers.at(2), logRefs);

    // 2. The receipt lines with their donor values, each line's received quantity as one
    // placement row, their sums; the order headers, confirmed.
    setPickups(logIDs, {});
    const QString fee = QStringLiteral("COALESCE(a.ServiceFeeID, 0)");
    const QString markup = QStringLiteral("COALESCE(a.MarkupID, 0)");
    const QList<Recordset> written = c.queryPreparedEach({
        {with(stock::pickupimport::receiptLines()), plus({text::isoDateAndTime(now)})},
        {with(stock::pickupimport::placements()), params},
        {with(stock::pickupimport::receiptLineSums()), params},
        {with(ordersInsert()),
         plus({user, text::isoDateAndTime(now), text::isoDateAndTime(today), kFAOMAgencyPickup})},
    });
    const QList<qint64> orderIDs = keysBySeq(written.at(3), orderRefs);

    // 3. The order lines, priced as the receipt stands; every placement row committed to the
    // line of its product with its cost, fee and unit weight; the sums of the lines and the
    // orders, the stock stamped as shipped today; the receipt lines' sums with the last ship
    // date, the products' availability and last shipment; the agencies' last pk.
    setPickups(logIDs, orderIDs);
    const QString money = QStringLiteral("Money");
    const stock::pickupimport::Statement commit = stock::pickupimport::commitPlacements();
    const QString stepLines =
        QStringLiteral("SELECT od.OrderDetID FROM tblOrderDet od WHERE od.OrderID IN "
                       "(SELECT pk.orderid FROM pk)");
    const QList<Recordset> orders = c.queryPreparedEach({
        {with(QStringLiteral(
                  "INSERT INTO tblOrderDet (OrderID, LineID, ProductID, ProductCatID, Quantity, "
                  "SumWeight, PrintPickList, PickedCompleteDate, PickedCompleteBy, PickedQty, "
                  "ServiceFee, ChangedSFee, SellPrice, ChangedSellPrice) "
                  "SELECT pk.orderid, row_number() OVER (PARTITION BY pk.seq ORDER BY i.product), "
                  "pr.ProductID, pr.ProductCatID, i.qty, i.qty * 1.0::float8, 0, $4::timestamp, "
                  "$5, i.qty, Get_OrderServiceFee(")
              + fee
              + QStringLiteral(", pk.logid, pr.ProductID, pr.ProductCatID, $3), 0, "
                               "Get_OrderPurchCost(")
              + markup
              + QStringLiteral(", pk.logid, pr.ProductID, pr.ProductCatID, $3), 0 FROM i "
                               "JOIN pk ON pk.seq = i.seq JOIN tblProduct pr ON pr.ProductID = "
                               "i.product JOIN tblAgency a ON a.AgencyID = pk.agency "
                               "ORDER BY pk.seq, i.product RETURNING 1")),
         plus({text::isoDateAndTime(today), user})},
        {with(commit.body, commit.tables), params},
        {with(QStringLiteral("UPDATE tblOrderDet d SET SumWeight = COALESCE(st.w, 0), "
                             "SumPCost = ")
              + ds.SQLFormat(QStringLiteral("COALESCE(st.c, 0)"), money)
              + QStringLiteral(", SumSFee = ")
              + ds.SQLFormat(QStringLiteral("COALESCE(st.f, 0)"), money)
              + QStringLiteral(" FROM (SELECT s.OrderDetID, SUM(s.Quantity * s.Weight) AS w, "
                               "SUM(s.Quantity * s.PurchCost) AS c, "
                               "SUM(s.Quantity * s.Weight * s.ServiceFee) AS f FROM tblLogDetDet s "
                               "WHERE s.OrderDetID IN (")
              + stepLines
              + QStringLiteral(") GROUP BY s.OrderDetID) st WHERE d.OrderDetID = st.OrderDetID")),
         params},
        {with(orderSumsUpdate()), params},
        {with(stock::pickupimport::shippedStamp(stepLines)),
         // The day the stock went out, as the shipping stamp gives it: the workstation's.
         plus({QDate::currentDate().toString(Qt::ISODate)})},
        {with(QStringLiteral("UPDATE tblAgency a SET LastPickup = x.day FROM (SELECT DISTINCT "
                             "ON (pk.agency) pk.agency, pk.day FROM pk ORDER BY pk.agency, pk.seq DESC) "
                             "x WHERE a.AgencyID = x.agency")),
         params},
        {with(stock::pickupimport::availability()), params},
        {with(QStringLiteral("SELECT procConfirmOrderLogDets(pk.orderid) FROM pk "
                             "ORDER BY pk.orderid")),
         params},
        // The agencies' figures follow their confirmed orders: each agency of the step once,
        // with its parent (a parent's own orders count as the family's).
        {with(QStringLiteral("SELECT a.AgencyID, CASE WHEN COALESCE(a.ParentAgencyID, 0) <> 0 "
                             "THEN a.ParentAgencyID WHEN EXISTS (SELECT 1 FROM tblAgency ch "
                             "WHERE ch.ParentAgencyID = a.AgencyID) THEN a.AgencyID ELSE 0 END "
                             "FROM tblAgency a WHERE a.AgencyID IN (SELECT pk.agency FROM pk) "
                             "ORDER BY a.AgencyID")),
         params},
    });
    if (orders.at(0).RecordCount() != itemCount || orders.at(1).RecordCount() != itemCount)
        throw stock::stockChanged(QStringLiteral("committed"));
    for (Recordset a = orders.last(); !a.eof(); a.MoveNext()) {
        QString sql;
        ds.Update_Agency_Balance(long(a.Fields(0).toLong()), long(a.Fields(1).toLong()), sql);
    }
    return true;
}

} // namespace quiv::desk::receiving
