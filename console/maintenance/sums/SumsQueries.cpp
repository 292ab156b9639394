#include "console/maintenance/sums/SumsQueries.h"

#include "dataserver/SqlLiteral.h"
#include "dataserver/stock/MaintenanceStock.h"

namespace quiv::console::sums::queries {
namespace {

// The picked-up orders of the agencies %1 (an integer array parameter) with a step date not set
// yet that their pick-up or entry date gives: an order without those dates is not written again
// at every run. Defined before the statements built from it.
const QString kStepDatesDue = QStringLiteral(
    "(AgencyID = ANY (%1::integer[]) AND PickedUp <> 0 "
    "AND ((PickUpDate IS NOT NULL AND (ConfirmedDate IS NULL OR PickedCompleteDate IS NULL)) "
    "OR (EnteredDate IS NOT NULL AND (ReleasedDate IS NULL OR ReviewedDate IS NULL))))");

// The rows of `table` dated (`date`) since $1 with a `group`, by group and `key`: the group, the
// key and the number of rows of `lines` with that key.
QString datedWithLines(const char *table, const char *group, const char *key, const char *date,
                       const char *lines)
{
    return QStringLiteral(R"(
SELECT h.%2, h.%3, (SELECT count(*) FROM %5 d WHERE d.%3 = h.%3) AS Lines
  FROM %1 h
 WHERE h.%4 >= $1::timestamp AND h.%2 IS NOT NULL
 ORDER BY h.%2, h.%3)")
        .arg(QLatin1String(table), QLatin1String(group), QLatin1String(key), QLatin1String(date),
             QLatin1String(lines));
}

} // namespace

const QString kAgencies = QStringLiteral("SELECT AgencyID FROM tblAgency ORDER BY AgencyID");

const QString kLockAgencies = QStringLiteral(R"(
SELECT 1 FROM tblAgency
 WHERE AgencyID = ANY ($1::integer[])
    OR AgencyID IN (SELECT ParentAgencyID FROM tblAgency WHERE AgencyID = ANY ($1::integer[]))
 ORDER BY AgencyID
   FOR NO KEY UPDATE)");

const QString kAgencyDates = QStringLiteral(R"(
UPDATE tblAgency a
   SET LastSold = COALESCE(s.LastSold, a.LastSold),
       LastPickUp = COALESCE(s.LastPickUp, a.LastPickUp)
  FROM (SELECT o.AgencyID,
               date_trunc('day', MAX(o.EnteredDate)) AS LastSold,
               date_trunc('day', MAX(o.PickUpDate) FILTER (WHERE o.PickedUp <> 0)) AS LastPickUp
          FROM tblOrder o
         WHERE o.AgencyID = ANY ($1::integer[])
         GROUP BY o.AgencyID) s
 WHERE a.AgencyID = s.AgencyID)");

const QString kOrders =
    datedWithLines("tblOrder", "AgencyID", "OrderID", "EnteredDate", "tblOrderDet");

QList<PgConnection::Statement> lockOrders(const Variant &orders, const Variant &stepAgencies)
{
    static const QString agencies = QStringLiteral(R"(
SELECT 1 FROM tblAgency
 WHERE AgencyID IN (SELECT o.AgencyID FROM tblOrder o WHERE o.OrderID = ANY ($1::integer[])
                    UNION
                    SELECT a.ParentAgencyID FROM tblAgency a JOIN tblOrder o ON o.AgencyID = a.AgencyID
                     WHERE o.OrderID = ANY ($1::integer[]))
 ORDER BY AgencyID
   FOR NO KEY UPDATE)");
    static const QString ordersAndDue = QStringLiteral(R"(
SELECT 1 FROM tblOrder WHERE OrderID = ANY ($1::integer[]) OR %1 ORDER BY OrderID FOR UPDATE)")
                                            .arg(kStepDatesDue.arg(QStringLiteral("$2")));
    const QString &stock = MaintenanceStock::orderStockLocks();
    return {{agencies, {orders}}, {ordersAndDue, {orders, stepAgencies}}, {stock, {orders}}};
}

// The agency of each order of $1 and whether it is picked up.
const QString kOrderAgencies = QStringLiteral(R"(
SELECT o.AgencyID, COALESCE(o.PickedUp, 0) AS PickedUp
  FROM tblOrder o
 WHERE o.OrderID = ANY ($1::integer[]))");

const QString kOrderStepDates = QStringLiteral(R"(
UPDATE tblOrder
   SET ConfirmedDate = COALESCE(ConfirmedDate, PickUpDate),
       PickedCompleteDate = COALESCE(PickedCompleteDate, PickUpDate),
       ReleasedDate = COALESCE(ReleasedDate, EnteredDate),
       ReviewedDate = COALESCE(ReviewedDate, EnteredDate)
 WHERE %1
RETURNING OrderID)")
                                    .arg(kStepDatesDue.arg(QStringLiteral("$1")));

const QString kDonorsWithoutType =
    QStringLiteral("SELECT DonorID FROM tblDonor WHERE ReceiptTypeID = 0 OR ReceiptTypeID IS NULL "
                   "ORDER BY DonorID");

const QString kDonorTypeFromReceipts = QStringLiteral(R"(
UPDATE tblDonor d
   SET ReceiptTypeID = t.ReceiptTypeID
  FROM (SELECT l.DonorID, MIN(l.ReceiptTypeID) AS ReceiptTypeID
          FROM tblLog l
         WHERE l.DonorID = ANY ($1::integer[]) AND l.ReceiptTypeID <> 0
         GROUP BY l.DonorID) t
 WHERE d.DonorID = t.DonorID AND (d.ReceiptTypeID = 0 OR d.ReceiptTypeID IS NULL))");

// An explicit test, not the collation's place of "*": a name such as "**None" is passed over.
const QString kDefaultReceiptType =
    QStringLiteral("SELECT ReceiptTypeID FROM tblReceiptType WHERE ReceiptTypeName NOT LIKE '*%' "
                   "AND ReceiptTypeName <> '' ORDER BY ReceiptTypeName, ReceiptTypeID LIMIT 1");

const QString kDonorDefaultType =
    QStringLiteral("UPDATE tblDonor SET ReceiptTypeID = $1 "
                   "WHERE ReceiptTypeID = 0 OR ReceiptTypeID IS NULL");

const QString kReceipts = datedWithLines("tblLog", "DonorID", "LogID", "LogDate", "tblLogDet");

const QList<QString> kLockReceipts = {MaintenanceStock::receiptStockLocks(),
                                      QStringLiteral(R"(
SELECT 1 FROM tblLog WHERE LogID = ANY ($1::integer[]) ORDER BY LogID FOR NO KEY UPDATE)")};

// Every line of a product, with no product's donor value taken from its weight; the lines
// come in one call, whatever receipts they belong to.
const QList<QString> kReceiptSums = {QStringLiteral(R"(
SELECT procUpdateSumLogDetLines(array_agg(d.LogID), array_agg(d.ProductID), 0, '{}'::integer[])
  FROM (SELECT DISTINCT LogID, ProductID FROM tblLogDet
         WHERE LogID = ANY ($1::integer[]) AND ProductID <> 0) d)"),
                                     QStringLiteral(R"(
UPDATE tblLog l SET TotalPounds = 0
 WHERE l.LogID = ANY ($1::integer[]) AND l.TotalPounds IS DISTINCT FROM 0
   AND NOT EXISTS (SELECT 1 FROM tblLogDet d WHERE d.LogID = l.LogID))")};

// A credit memo's lines hold no stock: the order sums refresh no product of theirs.
const QString kOrderProducts = QStringLiteral(R"(
SELECT DISTINCT o.WarehouseID, d.ProductID
  FROM tblOrder o JOIN tblOrderDet d ON d.OrderID = o.OrderID
 WHERE o.OrderID = ANY ($1::integer[]) AND o.OrderType IS DISTINCT FROM 'CreditMemo'
   AND o.WarehouseID IS NOT NULL AND d.ProductID IS NOT NULL
 ORDER BY o.WarehouseID, d.ProductID)");

const QString kReceiptProducts = QStringLiteral(R"(
SELECT DISTINCT l.WarehouseID, d.ProductID
  FROM tblLog l JOIN tblLogDet d ON d.LogID = l.LogID
 WHERE l.LogID = ANY ($1::integer[]) AND l.WarehouseID IS NOT NULL AND d.ProductID IS NOT NULL
 ORDER BY l.WarehouseID, d.ProductID)");

const QString kAvailability =
    QStringLiteral("SELECT procUpdateAvailableSet($1::integer[], $2::integer[], $3::integer)");

const QString kGrants = QStringLiteral("SELECT GrantID FROM tblGrant ORDER BY GrantID");

const QString kShippedProducts = QStringLiteral(R"(
SELECT DISTINCT d.ProductID
  FROM tblOrder o JOIN tblOrderDet d ON d.OrderID = o.OrderID
 WHERE o.PickedUp <> 0 AND o.PickUpDate >= $1::timestamp AND d.ProductID IS NOT NULL
 ORDER BY d.ProductID)");

const QString kProductLastShipped = QStringLiteral(R"(
UPDATE tblProduct p
   SET LastShipped = s.LastShipped
  FROM (SELECT d.ProductID, date_trunc('day', MAX(o.PickUpDate)) AS LastShipped
          FROM tblOrderDet d JOIN tblOrder o ON o.OrderID = d.OrderID
         WHERE d.ProductID = ANY ($1::integer[]) AND o.PickedUp <> 0
         GROUP BY d.ProductID) s
 WHERE p.ProductID = s.ProductID AND s.LastShipped IS NOT NULL
   AND p.LastShipped IS DISTINCT FROM s.LastShipped)");

namespace {

// The print of each row of `table` whose `key` is in $1: the row itself, and where `children`
// is named the rows of that table with the same key, in `order`.
QString prints(const char *table, const char *key, const char *children = nullptr,
               const char *order = nullptr)
{
    const QString rows =
        children ? QStringLiteral(" || COALESCE((SELECT string_agg(ROW(d.*)::text, "
                                  "'|' ORDER BY %1) FROM %2 d WHERE d.%3 = p.%3), '')")
                       .arg(QLatin1String(order), QLatin1String(children), QLatin1String(key))
                 : QString();
    return QStringLiteral("SELECT p.%1, md5(ROW(p.*)::text%2) FROM %3 p "
                          "WHERE p.%1 = ANY ($1::integer[])")
        .arg(QLatin1String(key), rows, QLatin1String(table));
}

} // namespace

const QString kAgencyPrints = prints("tblAgency", "AgencyID");
// The same for a receipt: its run writes its total pounds and its lines' sums and quantities
// alone, where they change, under the stock locks of their products.
const QString kReceiptPrints = QStringLiteral(R"(
SELECT p.LogID,
       p.xmin::text || COALESCE((SELECT string_agg(d.xmin::text, ',' ORDER BY d.ProductID,
                                                   d.ProductCatID)
                                   FROM tblLogDet d WHERE d.LogID = p.LogID), '')
  FROM tblLog p
 WHERE p.LogID = ANY ($1::integer[]))");
const QString kGrantPrints = prints("tblGrant", "GrantID", "tblGrantXAgency", "d.AgencyID");

// Columns of the types "timestamp(0)" and "timestamp(3)" (the original's two date types) of
// the plain tables of the business schema.
const QString kDateColumns = QStringLiteral(R"(
SELECT c.relname::text AS TableName, a.attname::text AS FieldName
  FROM pg_class c
  JOIN pg_namespace n ON n.oid = c.relnamespace
  JOIN pg_attribute a ON a.attrelid = c.oid
 WHERE n.nspname = current_schema() AND c.relkind = 'r' AND NOT c.relispartition
   AND lower(c.relname) LIKE 'tbl%' AND a.attnum > 0 AND NOT a.attisdropped
   AND a.attgenerated = '' AND a.atttypid = 'timestamp'::regtype
 ORDER BY c.relname, a.attnum)");

QString shiftDates(const QString &table, const QStringList &columns)
{
    QStringList set;
    QStringList any;
    for (const QString &column : columns) {
        const QString c = sql::identifier(column);
        set.append(QStringLiteral("%1 = %1 + make_interval(days => $1::integer)").arg(c));
        any.append(c + QStringLiteral(" IS NOT NULL"));
    }
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
        .arg(sql::identifier(table), set.join(QStringLiteral(", ")),
             any.join(QStringLiteral(" OR ")));
}

} // namespace quiv::console::sums::queries
