// Commitment of stock to an agency order line: placement rows in the settled order, the last one
// split, or finished food boxes with the component stock of their food-box orders.
#include "dataserver/DataServerError.h"
#include "dataserver/ExpiryOrder.h"
#include "dataserver/FiniteFigures.h"
#include "dataserver/PriceRules.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/stock/AdjReasons.h"
#include "dataserver/stock/DataServerStock.h"
#include "dataserver/stock/StockSql.h"

#include <QMap>

#include <cmath>

namespace quiv {

// What a commitment touched: the receipt lines whose sums are recomputed at the end, and the
// balance checks that debug mode runs once the work has committed.
struct DataServerStock::StockTouched
{
    struct Check
    {
        QString title;
        qint64 logID;
        qint64 productID;
        qint64 productCatID;
        bool operator==(const Check &o) const = default;
    };
    QSet<stock::LinePair> pairs;
    QList<Check> checks;
    // The (warehouse, product) pairs whose lines' sums were moved by the commitment itself, and
    // whose availability (on hand, held, committed) is then refreshed apart when the caller
    // leaves it to the stock member.
    QSet<stock::LinePair> moved;

    // A line whose sums the commitment moved itself: only its balance check is left.
    void check(const QString &title, qint64 log, qint64 product, qint64 category)
    {
        const Check c{title, log, product, category};
        if (!checks.contains(c))
            checks.append(c);
    }
    // A line whose sums are recomputed at the end.
    void add(const QString &title, qint64 log, qint64 product, qint64 category)
    {
        pairs.insert({log, product});
        check(title, log, product, category);
    }
};

namespace {

using stock::n;

// A unit weight of exactly this means "none given": every row keeps its own.
constexpr double kNoWeight = 999999;

const QString kRank = QStringLiteral("CASE WHEN loc.LocationType = 'Pick' THEN 1 "
                                     "WHEN loc.LocationType = 'BULK' THEN 2 ELSE 3 END");
const QString kExpiry = stockorder::expiryFirst();
const QString kReceived = QStringLiteral("ld.ReceivedDate ASC NULLS FIRST");

// The candidate rows as they stand, numbered in the order they are to be taken (ties by key, so
// two runs agree), each with the units of the rows before it: read in one pass.
QString candidates(const QString &where, const QString &order)
{
    return QStringLiteral(
               "SELECT dd.LogDetDetID, dd.LogID, dd.ProductID, dd.ProductCatID, dd.WarehouseID, "
               "dd.LocationID, dd.PalletID, dd.Quantity, dd.Weight, dd.PurchCost, dd.ServiceFee, "
               "dd.DonorValue, dd.OrderDetID, dd.FBODetID, dd.OnHold, dd.TransDate, dd.PickedUp, "
               "ROW_NUMBER() OVER w AS Seq, COALESCE(SUM(dd.Quantity) OVER (w ROWS BETWEEN "
               "UNBOUNDED PRECEDING AND 1 PRECEDING), 0) AS Before FROM tblLogDetDet dd "
               "LEFT JOIN tblLogDet ld ON ld.LogID = dd.LogID "
               "AND ld.ProductID = dd.ProductID AND ld.ProductCatID = dd.ProductCatID "
               "LEFT JOIN tblLog g ON g.LogID = dd.LogID "
               "LEFT JOIN tblLocation loc ON loc.LocationID = dd.LocationID WHERE ")
           + where + QStringLiteral(" WINDOW w AS (ORDER BY ") + order
           + QStringLiteral(", dd.LogDetDetID)");
}

QString pallets(bool useBarcode)
{
    return useBarcode ? QStringLiteral("dd.PalletID")
                      : QStringLiteral("g.LogRef ASC NULLS FIRST, "
                                       "loc.LocationName ASC NULLS FIRST");
}

// The line to commit to, with the stock lock of its product taken; `line` is its key.
QString lineView(const QString &line = QStringLiteral("$1::integer"))
{
    return QStringLiteral(
               "SELECT od.OrderDetID, COALESCE(a.MarkupID, 0) AS MarkupID, "
               "COALESCE(a.ServiceFeeID, 0) AS ServiceFeeID, o.WarehouseID, o.PickedUp, "
               "date_trunc('day', o.PickUpDate) AS PickUpDay, od.ProductID, od.ProductCatID, "
               "COALESCE(od.Quantity, 0) AS Quantity, COALESCE(od.SumWeight, 0) AS SumWeight, "
               "pc.ProductCatName, p.MixedProduct, COALESCE(p.UnitWeight, 0) AS UnitWeight, "
               "fb.UsePickLocations, fb.UseBarCode, fb.DebugMode, lk.Locked "
               "FROM tblOrderDet od JOIN tblOrder o ON o.OrderID = od.OrderID "
               "JOIN tblAgency a ON a.AgencyID = o.AgencyID "
               "JOIN tblProductCat pc ON pc.ProductCatID = od.ProductCatID "
               "JOIN tblProduct p ON p.ProductID = od.ProductID "
               "CROSS JOIN (SELECT UsePickLocations, UseBarCode, DebugMode FROM tblFoodBank "
               "ORDER BY FoodBankID LIMIT 1) fb "
               "CROSS JOIN LATERAL (SELECT true AS Locked FROM ")
           + stock::lockStockOf(QStringLiteral("o.WarehouseID"), QStringLiteral("od.ProductID"))
           + QStringLiteral(") lk WHERE od.OrderDetID = ") + line;
}

// What the statement that commits placement rows gives back of each row it wrote, as it now
// stands: the taken rows (u) and the free remainders of split rows (rest).
const QString kMoveColumns = QStringLiteral(
    "%1LogID, %1ProductID, %1ProductCatID, %1WarehouseID, %1Quantity, %1Weight, %1OrderDetID, "
    "%1FBODetID, %1OnHold, %1LocationID, %1PickedUp");

// The receipt-line sums moved by what the commitment wrote, in the same statement: each taken
// row as it was (t) counts out, the rows as written (u, rest) count in, summed as the recompute
// of the lines sums them (procUpdateSumLogDetLines), so that a line ends with the figures a
// recompute would give it. The lines are written under the stock lock the commitment holds; each
// adds its delta to the row as it stands, so no other writer's change is lost. A line of a
// pre-receipt (its quantities follow its rows) or with a figure never summed is left to the
// recompute, and does not come back from "moved".
QString movedSums()
{
    return QStringLiteral(", mv AS (SELECT -1 AS s, ") + kMoveColumns.arg(QStringLiteral("t."))
           + QStringLiteral(" FROM t JOIN u ON u.LogDetDetID = t.LogDetDetID "
                            "UNION ALL SELECT 1, ")
           + kMoveColumns.arg(QString()) + QStringLiteral(" FROM u UNION ALL SELECT 1, ")
           + kMoveColumns.arg(QString())
           + QStringLiteral(
               " FROM rest), "
               "dl AS (SELECT m.LogID, m.ProductID, m.ProductCatID, "
               "COALESCE(SUM(m.s * m.Quantity) FILTER (WHERE m.PickedUp IS NULL), 0) AS OnHand, "
               "COALESCE(SUM(m.s * m.Quantity) FILTER (WHERE m.PickedUp IS NULL "
               "AND loc.LocationType = 'RECV'), 0) AS InRecv, "
               "COALESCE(SUM(m.s * m.Quantity) FILTER (WHERE m.PickedUp IS NULL "
               "AND loc.LocationType = 'BULK'), 0) AS InBulk, "
               "COALESCE(SUM(m.s * m.Quantity) FILTER (WHERE m.PickedUp IS NULL "
               "AND loc.LocationType = 'PICK'), 0) AS InPick, "
               "COALESCE(SUM(m.s * m.Quantity) FILTER (WHERE m.PickedUp IS NULL "
               "AND (m.OnHold <> 0 OR loc.OnHold <> 0)), 0) AS HeldHere, "
               "COALESCE(SUM(m.s * m.Quantity) FILTER (WHERE m.PickedUp IS NULL "
               "AND (m.OrderDetID <> 0 OR m.FBODetID <> 0)), 0) AS Committed, "
               "COALESCE(SUM(m.s * m.Quantity) FILTER (WHERE m.PickedUp IS NULL "
               "AND m.OrderDetID = 0 AND m.FBODetID = 0 AND m.OnHold = 0 AND loc.OnHold = 0), "
               "0) AS Free, "
               "COALESCE(SUM(m.s * ROUND((m.Quantity * m.Weight)::numeric, 4)) "
               "FILTER (WHERE m.OrderDetID = 0), 0) AS Weight "
               "FROM mv m LEFT JOIN tblLocation loc ON loc.LocationID = m.LocationID "
               "WHERE NOT EXISTS (SELECT 1 FROM tblLog g WHERE g.LogID = m.LogID "
               "AND g.LogType = 'PreReceipt') "
               "GROUP BY m.LogID, m.ProductID, m.ProductCatID), "
               // A line on hold holds all its stock; one that is not only the rows and places
               // held themselves.
               "moved AS (UPDATE tblLogDet ld SET SumOnHand = ld.SumOnHand + dl.OnHand, "
               "SumInRecv = ld.SumInRecv + dl.InRecv, SumInBulk = ld.SumInBulk + dl.InBulk, "
               "SumInPick = ld.SumInPick + dl.InPick, "
               "SumOnHold = ld.SumOnHold + CASE WHEN ld.OnHold <> 0 THEN dl.OnHand "
               "ELSE dl.HeldHere END, "
               "SumCommitted = ld.SumCommitted + dl.Committed, "
               "SumAvailable = ld.SumAvailable + CASE WHEN ld.OnHold = 0 THEN dl.Free ELSE 0 END, "
               "SumWeight = CASE WHEN dl.Weight = 0 THEN ld.SumWeight "
               "ELSE (ld.SumWeight::numeric + dl.Weight)::double precision END "
               "FROM dl WHERE ld.LogID = dl.LogID AND ld.ProductID = dl.ProductID "
               "AND ld.ProductCatID = dl.ProductCatID AND ld.SumOnHand IS NOT NULL "
               "AND ld.SumInRecv IS NOT NULL AND ld.SumInBulk IS NOT NULL "
               "AND ld.SumInPick IS NOT NULL AND ld.SumOnHold IS NOT NULL "
               "AND ld.SumCommitted IS NOT NULL AND ld.SumAvailable IS NOT NULL "
               "AND ld.SumWeight IS NOT NULL "
               "RETURNING ld.LogID, ld.ProductID, ld.ProductCatID)");
}

} // namespace

bool DataServerStock::Allocate(long lngOrderDetID, double dblUnitCost, double dblServiceFee,
                               bool booUseSFee, bool booUsePCost, long lngLogDetDetID,
                               long lngQtyToAllocate, double dblWeightToAllocate)
{
    try {
        requireFinite(kSource, QStringLiteral("Allocate"),
                      {{"unit cost", dblUnitCost},
                       {"service fee", dblServiceFee},
                       {"weight", dblWeightToAllocate}});
        PgConnection &c = connection();
        StockTouched touched;
        bool debug = false;
        // Read already in the caller's round trip, once.
        Recordset given;
        std::swap(given, m_allocationLine);
        perform(c, [&] {
            touched = {};
            m_lastAllocated = 0;
            Recordset line;
            if (given.isOpen() && !given.eof()
                && given.Fields(QStringLiteral("OrderDetID")).toLong() == lngOrderDetID)
                std::swap(line, given);
            else
                line = c.queryPrepared(lineView(), {qint64(lngOrderDetID)});
            if (line.eof())
                throw stock::missingRecord(
                    QStringLiteral("Order line %1 was not found, or its order, "
                                   "agency, product or category is missing.")
                        .arg(lngOrderDetID));
            debug = line.Fields(QStringLiteral("DebugMode")).toLong() != 0;
            const bool foodBox = line.Fields(QStringLiteral("ProductCatName")).toString().toUpper()
                                 == QLatin1String("FOOD BOX");
            // Boxes, a named row (it may be held) and stock shipped at once move more than the
            // line's committed units.
            if (m_availabilityByCaller
                && (lngLogDetDetID != 0 || line.Fields(QStringLiteral("PickedUp")).toLong() != 0
                    || foodBox))
                m_availabilityRecompute = true;

            if (foodBox) {
                allocateFoodBoxes(line, lngOrderDetID, touched);
            } else {
                long units = lngQtyToAllocate != 0
                                 ? lngQtyToAllocate
                                 : long(line.Fields(QStringLiteral("Quantity")).toLong());
                const double weight = dblWeightToAllocate != 0
                                          ? dblWeightToAllocate
                                          : line.Fields(QStringLiteral("SumWeight")).toDouble();
                double unitWeight = line.Fields(QStringLiteral("UnitWeight")).toDouble();
                if (line.Fields(QStringLiteral("MixedProduct")).toLong() != 0) {
                    if (units == 0)
                        throw DataServerError(11, kSource,
                                              QStringLiteral("Division by zero: a mixed-product "
                                                             "line of 0 units has no unit "
                                                             "weight."));
                    unitWeight = weight / double(units);
                }

                const bool usePick = line.Fields(QStringLiteral("UsePickLocations")).toLong() != 0;
                const bool useBarcode = line.Fields(QStringLiteral("UseBarCode")).toLong() != 0;
                stock::Binds generalValues;
                const QString general = sql::compose(
                    QStringLiteral("dd.ProductID = %1 AND dd.ProductCatID = %2 "
                                   "AND dd.WarehouseID = %3 AND dd.Quantity > 0 "
                                   "AND dd.OrderDetID = 0 AND dd.FBODetID = 0 AND ld.OnHold = 0 "
                                   "AND dd.OnHold = 0 AND loc.OnHold = 0 "
                                   "AND g.LogType <> 'PreReceipt'"),
                    {generalValues.add(line.Fields(QStringLiteral("ProductID")), "integer"),
                     generalValues.add(line.Fields(QStringLiteral("ProductCatID")), "integer"),
                     generalValues.add(line.Fields(QStringLiteral("WarehouseID")), "integer")});

                // A row the caller names is taken only while it is free: a row committed
                // elsewhere is never committed a second time.
                stock::Binds namedValues;
                const QString first =
                    lngLogDetDetID != 0
                        ? candidates(
                            sql::compose(QStringLiteral("dd.LogDetDetID = %1 AND dd.OrderDetID = 0 "
                                                        "AND dd.FBODetID = 0"),
                                         {namedValues.add(qint64(lngLogDetDetID), "integer")}),
                            QStringLiteral("dd.LogDetDetID"))
                        : candidates(general, usePick
                                                  ? kRank + QStringLiteral(", ") + kExpiry
                                                        + QStringLiteral(", ") + kReceived
                                                        + QStringLiteral(", ") + pallets(useBarcode)
                                                  : kExpiry + QStringLiteral(", ") + kReceived);
                const long asked = units;
                AllocatePallet(first,
                               lngLogDetDetID != 0 ? namedValues.values() : generalValues.values(),
                               line, lngOrderDetID, dblUnitCost, dblServiceFee, booUseSFee,
                               booUsePCost, units, unitWeight, 0, touched);

                if (units > 0) {
                    const QString second = candidates(
                        general + QStringLiteral(" AND ld.ExpireDate IS NULL"),
                        usePick ? kRank + QStringLiteral(", ") + kReceived + QStringLiteral(", ")
                                      + pallets(useBarcode)
                                : kReceived
                                      + QStringLiteral(", loc.LocationType DESC NULLS LAST, "
                                                       "dd.PalletID, "
                                                       "dd.TransDate ASC NULLS FIRST"));
                    AllocatePallet(second, generalValues.values(), line, lngOrderDetID, dblUnitCost,
                                   dblServiceFee, booUseSFee, booUsePCost, units, unitWeight, 0,
                                   touched);
                }
                m_lastAllocated = asked - units;
            }

            // Nothing here reads the sums back: they go with the operation's next statement.
            const qint64 product = line.Fields(QStringLiteral("ProductID")).toLong();
            const bool later = availabilityLater(touched.pairs, product)
                               && availabilityLater(touched.moved, product);
            const QString sums = stock::lineSums(touched.pairs, !later);
            if (!sums.isEmpty())
                c.executeWithNext(sums);
            // The lines moved by the commitment itself: their products' availability, unless the
            // caller refreshes it.
            if (!later && !touched.moved.isEmpty())
                c.executeWithNext(stock::placedAvailability(touched.moved));
        });

        // The tripwire reads what has just been written; its notice waits for nobody's lock.
        if (debug)
            for (const StockTouched::Check &check : touched.checks)
                Find_Unbalanced_Records(check.title, long(check.logID), long(check.productID),
                                        long(check.productCatID));
        return true;
    } catch (const DataServerError &e) {
        throw stock::raised(e);
    }
}

PgConnection::Statement DataServerStock::allocationLineOfNewLine()
{
    // The key taken once, before the line is looked up by it: a volatile call in the
    // condition itself would be tried against every line.
    static const QString text = lineView(QStringLiteral(
        "(SELECT currval(pg_get_serial_sequence('tblOrderDet', 'orderdetid'))::integer)"));
    return {text, {}};
}

bool DataServerStock::availabilityLater(const QSet<stock::LinePair> &pairs, qint64 productID) const
{
    if (!m_availabilityByCaller)
        return false;
    for (const stock::LinePair &p : pairs)
        if (p.second != productID)
            return false;
    return true;
}

void DataServerStock::AllocatePallet(const QString &strSQL, const QList<Variant> &values,
                                     const Recordset &rstLine, long lngOrderDetID,
                                     double dblUnitCost, double dblServiceFee, bool booUseSFee,
                                     bool booUsePCost, long &lngQtyToAllocate, double dblUnitWeight,
                                     long lngFBODetID, StockTouched &touched)
{
    if (lngQtyToAllocate <= 0)
        return;
    const bool haveWeight = dblUnitWeight != kNoWeight;
    const bool mixed = rstLine.Fields(QStringLiteral("MixedProduct")).toLong() != 0;
    // Every value goes apart from the text: the few shapes of this statement keep their plans.
    stock::Binds b(values);
    const QString need = b.add(qint64(lngQtyToAllocate), "integer");
    const QString line = b.add(qint64(lngOrderDetID), "integer");
    // Added at first use: a value the text never names has no type the server could infer.
    QString unitWeightAt, nowAt;
    const auto unitWeight = [&] {
        if (unitWeightAt.isEmpty())
            unitWeightAt = b.add(sql::number(dblUnitWeight), "float8");
        return unitWeightAt;
    };
    const auto now = [&] {
        if (nowAt.isEmpty())
            nowAt = b.add(nowLocal().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), "timestamp");
        return nowAt;
    };

    const auto inputs = [&b](const Variant &level) {
        return sql::compose(
            QStringLiteral("SELECT LogDetDetID AS k, %1 AS LevelID, LogID, ProductID, "
                           "ProductCatID, WarehouseID FROM t"),
            {b.add(qint64(level.toLong()), "integer")});
    };
    // Each price is worked out once per row taken, not once per row for every row the plan
    // joins it with.
    QString pricing;
    QString pricedFrom;
    if (!booUsePCost) {
        pricing +=
            QStringLiteral(", pc AS MATERIALIZED (")
            + prices::placementPurchaseCostQuery(inputs(rstLine.Fields(QStringLiteral("MarkupID"))))
            + QLatin1Char(')');
        pricedFrom += QStringLiteral(" LEFT JOIN pc ON pc.k = t.LogDetDetID");
    }
    if (!booUseSFee) {
        pricing += QStringLiteral(", sf AS MATERIALIZED (")
                   + prices::placementServiceFeeQuery(
                       inputs(rstLine.Fields(QStringLiteral("ServiceFeeID"))))
                   + QLatin1Char(')');
        pricedFrom += QStringLiteral(" LEFT JOIN sf ON sf.k = t.LogDetDetID");
    }

    QString set =
        QStringLiteral("OrderDetID = ") + line + QStringLiteral(", Quantity = t.Take, PurchCost = ")
        + (booUsePCost ? b.add(sql::number(dblUnitCost), "float8")
                       : QStringLiteral("ROUND(pc.v::numeric, 2)"))
        + QStringLiteral(", ServiceFee = ")
        + (booUseSFee ? b.add(sql::number(dblServiceFee), "float8") : QStringLiteral("sf.v"));
    if (haveWeight)
        set += QStringLiteral(", Weight = ") + unitWeight();
    if (rstLine.Fields(QStringLiteral("PickedUp")).toLong() != 0) {
        const Variant day = rstLine.Fields(QStringLiteral("PickUpDay"));
        set += QStringLiteral(", PickedUp = ")
               + b.add(day.isNull() ? Variant() : Variant(QDateTime(day.toDate().date(), QTime())),
                       "timestamp")
               + QStringLiteral(", PickedDate = ") + now();
    }

    // Both rows of a split keep the total weight when the committed part is re-weighed.
    const QString remainderWeight =
        mixed && haveWeight ? QStringLiteral("(t.Weight * t.Quantity - t.Take * ") + unitWeight()
                                  + QStringLiteral(") / (t.Quantity - t.Take)")
                            : QStringLiteral("t.Weight");
    // A whole mixed-product row committed at another unit weight is journalled.
    const QString journal =
        mixed && haveWeight ? sql::compose(
            QStringLiteral(
                ", j AS (INSERT INTO tblLogAdjust (LogDetDetID, LogID, ProductID, ProductCatID, "
                "WarehouseID, DonorValue, Weight, TransDate, ServiceFeeID, Comments, "
                "OrigLocation, NewLocation, OrigQty, AdjQty, AdjReasonID, UserName, PalletID, "
                "AdjWeight, SumServiceFee, SumPurchaseCost) "
                "SELECT t.LogDetDetID, t.LogID, t.ProductID, t.ProductCatID, t.WarehouseID, "
                "t.DonorValue, %1, %2, 0, 'Adjust Weight on Commit', '', '', 0, 0, %3, "
                "'System', t.PalletID, t.Quantity * %1 - t.Quantity * t.Weight, 0, 0 "
                "FROM t JOIN u ON u.LogDetDetID = t.LogDetDetID "
                "JOIN tblLog g ON g.LogID = t.LogID WHERE t.Take = t.Quantity "
                "AND t.Quantity * %1 <> t.Quantity * t.Weight "
                "AND g.LogType IS DISTINCT FROM 'PreReceipt' RETURNING 1)"),
            {unitWeight(), now(), b.add(adjreason::kAdjustOnCommit, "text")})
                            : QString();

    const QString statement =
        QStringLiteral("WITH r AS (") + strSQL
        + sql::compose(
            QStringLiteral("), t AS (SELECT r.*, LEAST(r.Quantity, %1 - r.Before) AS Take FROM r "
                           "WHERE r.Before < %1)"),
            {need})
        + pricing + QStringLiteral(", u AS (UPDATE tblLogDetDet d SET ") + set
        + QStringLiteral(" FROM t") + pricedFrom
        + sql::compose(
            QStringLiteral(" WHERE d.LogDetDetID = t.LogDetDetID AND d.OrderDetID = 0 "
                           "AND d.FBODetID = %1 AND d.Quantity = t.Quantity "
                           "RETURNING d.LogDetDetID, %2), "),
            {b.add(qint64(lngFBODetID), "integer"), kMoveColumns.arg(QStringLiteral("d."))})
        + sql::compose(
            QStringLiteral(
                "rest AS (INSERT INTO tblLogDetDet (TransDate, ProductID, ProductCatID, "
                "WarehouseID, "
                "LogID, LocationID, PalletID, Quantity, PurchCost, ServiceFee, Weight, OrderDetID, "
                "FBODetID, PalletIDBC, OnHold) SELECT COALESCE(date_trunc('day', t.TransDate), "
                "%1), "
                "t.ProductID, t.ProductCatID, t.WarehouseID, t.LogID, t.LocationID, t.PalletID, "
                "t.Quantity - t.Take, t.PurchCost, t.ServiceFee, %2, t.OrderDetID, t.FBODetID, '', "
                "t.OnHold FROM t JOIN u ON u.LogDetDetID = t.LogDetDetID WHERE t.Take < t.Quantity "
                "RETURNING %3)"),
            {b.add(QDateTime(QDate::currentDate(), QTime()), "timestamp"), remainderWeight,
             kMoveColumns.arg(QString())})
        + journal + movedSums()
        + QStringLiteral(
            " SELECT t.LogID, t.ProductID, t.ProductCatID, t.WarehouseID, t.Take, "
            "t.Take < t.Quantity AS Split, u.LogDetDetID IS NOT NULL AS Done, "
            "EXISTS (SELECT 1 FROM moved m WHERE m.LogID = t.LogID AND m.ProductID = t.ProductID "
            "AND m.ProductCatID = t.ProductCatID) AS Moved FROM t LEFT JOIN u "
            "ON u.LogDetDetID = t.LogDetDetID ORDER BY t.Seq");

    Recordset taken = connection().queryPrepared(statement, b.values());
    long committed = 0;
    for (; !taken.eof(); taken.MoveNext()) {
        if (!taken.Fields(QStringLiteral("Done")).toBool())
            throw stock::stockChanged(QStringLiteral("committed"));
        committed += long(taken.Fields(QStringLiteral("Take")).toLong());
        const QString title = taken.Fields(QStringLiteral("Split")).toBool()
                                  ? QStringLiteral("Allocate1_1")
                                  : QStringLiteral("Allocate1_2");
        const qint64 log = taken.Fields(QStringLiteral("LogID")).toLong();
        const qint64 product = taken.Fields(QStringLiteral("ProductID")).toLong();
        const qint64 category = taken.Fields(QStringLiteral("ProductCatID")).toLong();
        if (taken.Fields(QStringLiteral("Moved")).toBool()) {
            touched.check(title, log, product, category);
            touched.moved.insert({taken.Fields(QStringLiteral("WarehouseID")).toLong(), product});
        } else {
            touched.add(title, log, product, category);
        }
    }
    lngQtyToAllocate -= committed;
}

void DataServerStock::allocateFoodBoxes(const Recordset &rstLine, long lngOrderDetID,
                                        StockTouched &touched)
{
    const bool usePick = rstLine.Fields(QStringLiteral("UsePickLocations")).toLong() != 0;
    long wanted = long(rstLine.Fields(QStringLiteral("Quantity")).toLong());

    Recordset orders;
    GetRst_Static(QStringLiteral("SELECT f.FBOID, f.OrderQuantity, f.ShippedQuantity, d.FBODetID, "
                                 "COALESCE(d.RequiredQuantity, 0) AS RequiredQuantity "
                                 "FROM tblFBO f LEFT JOIN tblFBODet d ON d.FBOID = f.FBOID "
                                 "WHERE f.ParentProductID = $1 AND f.WarehouseID = $2 "
                                 "AND f.Status = '6-Completed' "
                                 "AND f.OrderQuantity > f.ShippedQuantity "
                                 "ORDER BY f.FBOrderDate ASC NULLS FIRST, f.FBOID, d.FBODetID"),
                  orders,
                  {rstLine.Fields(QStringLiteral("ProductID")).toLong(),
                   rstLine.Fields(QStringLiteral("WarehouseID")).toLong()});

    struct FoodBoxOrder
    {
        long id;
        long ordered;
        long shipped;
        QList<QPair<long, long>> lines; // component line, units for the whole order
    };
    QList<FoodBoxOrder> list;
    for (; !orders.eof(); orders.MoveNext()) {
        const long id = long(orders.Fields(QStringLiteral("FBOID")).toLong());
        if (list.isEmpty() || list.last().id != id)
            list.append({id,
                         long(orders.Fields(QStringLiteral("OrderQuantity")).toLong()),
                         long(orders.Fields(QStringLiteral("ShippedQuantity")).toLong()),
                         {}});
        if (!orders.Fields(QStringLiteral("FBODetID")).isNull())
            list.last().lines.append(
                {long(orders.Fields(QStringLiteral("FBODetID")).toLong()),
                 long(orders.Fields(QStringLiteral("RequiredQuantity")).toLong())});
    }

    const QString componentOrder = (usePick ? kRank + QStringLiteral(", ") : QString()) + kExpiry
                                   + QStringLiteral(", ") + kReceived
                                   + QStringLiteral(", dd.PalletID");
    for (FoodBoxOrder &fbo : list) {
        if (wanted <= 0)
            break;
        const long left = fbo.ordered - fbo.shipped;
        const long take = left >= wanted ? wanted : left;
        wanted -= take;

        for (const auto &component : fbo.lines) {
            // Halves to the even unit, as the boxes were built.
            long units =
                long(std::nearbyint(double(component.second) / double(fbo.ordered) * double(take)));
            stock::Binds fboValues;
            AllocatePallet(
                candidates(sql::compose(QStringLiteral("dd.FBODetID = %1 AND dd.OrderDetID = 0"),
                                        {fboValues.add(qint64(component.first), "integer")}),
                           componentOrder),
                fboValues.values(), rstLine, lngOrderDetID, 0, 0, false, false, units, kNoWeight,
                component.first, touched);
        }

        // Finished boxes: whole rows while they fit, the last one split (the committed part is
        // the new row).
        Recordset boxes;
        GetRst_Static(
            sql::compose(
                QStringLiteral(
                    "WITH c AS (SELECT b.FoodBoxInvID, b.Quantity, b.PalletID, b.LocationID, "
                    "COALESCE(SUM(b.Quantity) OVER (ORDER BY %1, b.PalletID, b.FoodBoxInvID ROWS "
                    "BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0) AS Before FROM tblFoodBoxInv "
                    "b "
                    "LEFT JOIN tblLocation loc ON loc.LocationID = b.LocationID "
                    "WHERE b.FBOID = $1::integer AND b.OrderDetID = 0), "
                    "t AS (SELECT c.*, LEAST(c.Quantity, $2::integer - c.Before) AS Take FROM c "
                    "WHERE c.Before < $2), "
                    "u AS (UPDATE tblFoodBoxInv b SET "
                    "OrderDetID = CASE WHEN t.Take < t.Quantity THEN 0 ELSE $3::integer END, "
                    "Quantity = b.Quantity - CASE WHEN t.Take < t.Quantity THEN t.Take ELSE 0 END "
                    "FROM t WHERE b.FoodBoxInvID = t.FoodBoxInvID AND b.OrderDetID = 0 "
                    "AND b.Quantity = t.Quantity RETURNING b.FoodBoxInvID), "
                    "i AS (INSERT INTO tblFoodBoxInv (FBOID, PalletID, Quantity, LocationID, "
                    "OrderDetID) "
                    "SELECT $1, t.PalletID, t.Take, t.LocationID, $3 FROM t "
                    "JOIN u ON u.FoodBoxInvID = t.FoodBoxInvID WHERE t.Take < t.Quantity RETURNING "
                    "1) "
                    "SELECT (SELECT count(*) FROM t) AS Chosen, (SELECT count(*) FROM u) AS Done"),
                {kRank}),
            boxes, {qint64(fbo.id), qint64(take), qint64(lngOrderDetID)});
        if (boxes.Fields(QStringLiteral("Chosen")).toLong()
            != boxes.Fields(QStringLiteral("Done")).toLong())
            throw stock::stockChanged(QStringLiteral("committed"));

        long fboID = fbo.id;
        Update_Sum_FBO(fboID, 0);
    }

    Execute_SQL(QStringLiteral("UPDATE tblOrderDet SET Quantity = COALESCE((SELECT SUM(Quantity) "
                               "FROM tblFoodBoxInv WHERE OrderDetID = $1), 0) "
                               "WHERE OrderDetID = $1"),
                {qint64(lngOrderDetID)});
}

} // namespace quiv
