/*
 * Reads and writes the database for order entry: each query function runs SQL on the connection it
 * is given and keeps nothing between calls, so results are as fresh as the call. Lookups return a
 * Recordset, a keyed list or a plain value, with zero, false or an empty string standing for a
 * missing row in the plain ones. Some functions run nothing and hand out SQL text instead, for
 * grids and pick lists that run it themselves. None of them begins or ends a transaction, so a
 * caller that needs several of these steps to hold together, or a row lock to last, must open one
 * around them.
 */
#include "desk/orders/order/OrderQueries.h"

#include "dataserver/PgConnection.h"
#include "dataserver/RecordLocks.h"
#include "desk/common/AnyRow.h"
#include "desk/common/ReferenceQueries.h"
#include "platform/text/TextFormats.h"

namespace quiv::desk::orders::OrderQueries {

namespace {

// Shared by referenceTaken and lockReferences, so that the lock and the duplicate check always
// concern the same table and columns.
const common::ReferenceColumn kOrderReference{"tblOrder", "OrderID", "OrderRef"};

// The list queries below select the key first and the shown text second; a new one must keep that
// column order.
QList<ListItem> items(const Recordset &rows) { return common::keyedTexts<Variant>(rows); }

// Both tests are needed: a query by key may return no row, while SUM over nothing returns one row
// holding null. Either way the caller gets 0, so it cannot tell "no data" from a true zero.
double firstNumber(PgConnection &conn, const QString &sql, const QList<Variant> &params)
{
    const Recordset r = conn.query(sql, params);
    return r.eof() || r.Fields(0).isNull() ? 0.0 : r.Fields(0).toDouble();
}

// Active grants open today: pooled grants by their own dates, the others by the dates of the
// agency's allotment row x, which they need. $2 is the start of the day.
const char *const kOpenGrant =
    "g.Active = 1 AND ((g.AgencyPooled <> 0 "
    "AND (g.Effective IS NULL OR g.Effective <= $2) AND (g.Expires IS NULL OR g.Expires >= $2)) "
    "OR (g.AgencyPooled = 0 AND x.GrantID IS NOT NULL "
    "AND (x.Effective IS NULL OR x.Effective <= $2) AND (x.Expires IS NULL OR x.Expires >= $2)))";

// The totals count the agency's eligible allotments only.
const char *const kEligibleAllotments =
    "FROM tblGrant g JOIN tblGrantXAgency x ON x.GrantID = g.GrantID AND x.AgencyID = $1 "
    "WHERE x.Eligible <> 0 AND ";

// Grant dates are compared with midnight, so that the last day counts in full: a grant expiring on
// the 31st at 00:00 is still open at 14:30 that day, which a comparison with the current time
// would deny. The time specification is carried over so that midnight is that of the same clock.
QDateTime startOfDay(const QDateTime &day)
{
    return QDateTime(day.date(), QTime(0, 0), day.timeSpec());
}

} // namespace

// The settings are taken from a single row, with no key to choose it by. An empty table gives an
// empty Recordset, which on() reads as every setting being off.
Recordset settings(PgConnection &conn)
{
    return conn.query(QStringLiteral("SELECT * FROM tblFoodBank LIMIT 1"));
}

// Reads a setting as a flag and treats every doubtful case as off: no row, a column this database
// does not have, null or an empty value. Code can therefore ask for a site-specific column without
// testing for it first.
bool on(const Recordset &row, const QString &column)
{
    if (row.eof() || !row.hasField(column))
        return false;
    // Reached only when a row and the column exist; reading the field before those tests would ask
    // for something that may not be there.
    const Variant v = row.Fields(column);
    return !v.isNull() && !v.isEmpty() && v.toBool();
}

// A plain read without a row lock, so the order may change after it. Use storedAgency where the
// row has to stay as read.
Recordset order(PgConnection &conn, long orderID)
{
    return conn.query(QStringLiteral("SELECT * FROM tblOrder WHERE OrderID = $1"), {orderID});
}

// The columns that tell how far the order has come, so that the status can be refreshed without
// fetching the whole row.
Recordset status(PgConnection &conn, long orderID)
{
    return conn.query(
        QStringLiteral("SELECT OrderType, EnteredDate, EntryComplete, OrderID, Void, PickedUp, "
                       "ReviewedDate, SelectedDate, ReleasedDate, PickedCompleteDate, "
                       "DeliveredPUDate, ConfirmedDate, SignedForDate, SignedForUserName, "
                       "InternalOrderRef FROM tblOrder WHERE OrderID = $1"),
        {orderID});
}

// The outer join keeps the order's sums when the case count view has no row for it; CaseCount is
// then null. OrderID has to be qualified because both sides have it.
Recordset sums(PgConnection &conn, long orderID)
{
    return conn.query(
        QStringLiteral("SELECT SumMiscCost, SumSFee, SumPCost, SumWeight, SumPCostGrant, "
                       "SumSFeeGrant, SumMiscCostGrant, SumPayments, CaseCount "
                       "FROM tblOrder LEFT OUTER JOIN qryOrderCaseCount "
                       "ON qryOrderCaseCount.OrderID = tblOrder.OrderID "
                       "WHERE tblOrder.OrderID = $1"),
        {orderID});
}

// FOR UPDATE makes this more than a lookup: the order row stays locked until the surrounding
// transaction ends, so the agency read here cannot be changed by another session meanwhile.
// Outside a transaction the lock is gone as soon as the statement finishes. An order that does not
// exist gives 0 and locks nothing.
long storedAgency(PgConnection &conn, long orderID)
{
    const Recordset r = conn.query(
        QStringLiteral("SELECT AgencyID FROM tblOrder WHERE OrderID = $1 FOR UPDATE"),
        {qint64(orderID)});
    return r.eof() ? 0 : long(r.Fields(0).toLong());
}

// The count passes through a double on its way, which is exact for whole numbers up to 2^53.
long lineCount(PgConnection &conn, long orderID)
{
    return long(firstNumber(
        conn, QStringLiteral("SELECT COUNT(*) FROM tblOrderDet WHERE OrderID = $1"), {orderID}));
}

// Counts the miscellaneous charges, which are kept in a table of their own; an order can have
// these and no product lines, so neither count stands for the other.
long miscCount(PgConnection &conn, long orderID)
{
    return long(firstNumber(
        conn, QStringLiteral("SELECT COUNT(*) FROM tblOrderMisc WHERE OrderID = $1"), {orderID}));
}

// Only existence matters, so the query stops at the first booking instead of counting them.
bool hasSchedule(PgConnection &conn, long orderID)
{
    return common::anyRow(
        conn, QStringLiteral("SELECT 1 FROM tblSchedule WHERE OrderID = $1 LIMIT 1"), {orderID});
}

// With activeOnly false the marker is replaced by nothing and inactive warehouses are listed too,
// so an older order can still show the name of one that has since been closed.
QList<ListItem> warehouses(PgConnection &conn, bool activeOnly)
{
    return items(
        conn.query(QStringLiteral("SELECT WarehouseID, WarehouseName FROM tblWarehouse %1 "
                                  "ORDER BY WarehouseName")
                       .arg(activeOnly ? QStringLiteral("WHERE Inactive = 0") : QString())));
}

QList<ListItem> shipVias(PgConnection &conn)
{
    return items(conn.query(QStringLiteral("SELECT CodeID, CodeName FROM tblCode "
                                           "WHERE CodeTypeID = 'OrdShipVia' ORDER BY CodeName")));
}

// The filter is the same as in agencyPickSql; change both together, or the pick list can return an
// agency that the combo does not hold.
QList<ListItem> agencies(PgConnection &conn)
{
    return items(conn.query(QStringLiteral("SELECT AgencyID, AgencyRef FROM tblAgency "
                                           "WHERE InActive = 0 AND IsWarehouse = 0 "
                                           "ORDER BY AgencyRef")));
}

// Two kinds of marker meet here: %1 is filled in by Qt with fixed text before the statement is
// sent, while $1 stays in it and is bound by the server. Only values go through the $ markers.
QList<ListItem> contacts(PgConnection &conn, long agencyID, bool allowedToPickupOnly)
{
    return items(conn.query(
        QStringLiteral("SELECT ContactID, Name FROM tblAgencyContact WHERE AgencyID = $1 %1 "
                       "ORDER BY Name")
            .arg(allowedToPickupOnly ? QStringLiteral("AND AllowedToPickup <> 0") : QString()),
        {agencyID}));
}

// Finds inactive warehouses as well and returns the Inactive flag, so the caller has to decide
// whether such a warehouse will do.
Recordset warehouse(PgConnection &conn, long warehouseID)
{
    return conn.query(QStringLiteral("SELECT WarehouseID, WarehouseName, WarehouseRef, Inactive, "
                                     "GLCashAcct, GLARAcct, UseOutboundPalletTags "
                                     "FROM tblWarehouse WHERE WarehouseID = $1"),
                      {warehouseID});
}

// Credit limit and balance come from the parent agency when there is one, since a child agency
// shares its parent's account; everything else is the agency's own. With a limit of 500 on the
// child and 2000 on its parent, CreditLimit reads 2000. The size codes are inner joins, so a row
// comes back only when all three of them are found.
Recordset agencyInfo(PgConnection &conn, long agencyID)
{
    // Null and 0 both mean that there is no parent. The text is used for both CASE expressions:
    // one arg call replaces every %1, so limit and balance cannot end up coming from different
    // agencies.
    const QString noParent =
        QStringLiteral("(tblAgency.ParentAgencyID IS NULL OR tblAgency.ParentAgencyID = 0)");
    return conn.query(
        QStringLiteral(
            "SELECT tblAgency.AgencyID, tblAgency.AgencyRef, tblAgency.AgencyName, "
            "tblAgency.DefShipViaID, tblAgency.Contact, tblAgency.DefPUWarehouseID, "
            "tblAgency.DefProjectID, tblAgency.PickupDay, tblAgency.PickupTime, "
            "(CASE WHEN %1 THEN tblAgency.CreditLimit ELSE tblAgency_1.CreditLimit END) "
            "AS CreditLimit, "
            "(CASE WHEN %1 THEN tblAgency.Balance ELSE tblAgency_1.Balance END) AS Balance, "
            "tblAgency.Inactive, tblAgency.Suspended, tblAgency.WEBOrdersEMail, "
            "tblAgency.IsWarehouse, tblCode.CodeName AS \"Agency Size\", "
            "tblCode_1.CodeName AS \"Pantry Size\", tblAgency.DefaultRetailPUD, "
            "tblAgency.DefaultMobilePantryDrop, tblCode_2.CodeName AS \"On Site Size\", "
            "tblAgency.OrderComments, tblAgency.CashAndCarry, tblAgency.StatisticsRequired, "
            "tblAgency.Opened "
            "FROM tblAgency LEFT OUTER JOIN tblAgency tblAgency_1 "
            "ON tblAgency.ParentAgencyID = tblAgency_1.AgencyID "
            "JOIN tblCode ON tblCode.CodeID = tblAgency.AgencySizeID "
            "AND tblCode.CodeTypeID = 'AgSiz' "
            "JOIN tblCode tblCode_1 ON tblCode_1.CodeID = tblAgency.PantrySizeID "
            "AND tblCode_1.CodeTypeID = 'AgPsz' "
            "JOIN tblCode tblCode_2 ON tblCode_2.CodeID = tblAgency.OnSiteSizeID "
            "AND tblCode_2.CodeTypeID = 'AgSsz' "
            "WHERE tblAgency.AgencyID = $1")
            .arg(noParent),
        {agencyID});
}

// An aggregate without GROUP BY returns one row even for an agency with no statistics, so test
// StatDate for null; eof would not show it.
Recordset latestStats(PgConnection &conn, long agencyID)
{
    return conn.query(QStringLiteral("SELECT MAX(StatDate) AS StatDate FROM tblAgencyStats "
                                     "WHERE AgencyID = $1"),
                      {agencyID});
}

// The comparison is strict: a sign-in at exactly `since` does not count.
bool signedInSince(PgConnection &conn, long agencyID, const QDateTime &since)
{
    return common::anyRow(conn,
                          QStringLiteral("SELECT 1 FROM tblAgencySignIn WHERE AgencyID = $1 "
                                         "AND SignInDate > $2 LIMIT 1"),
                          {agencyID, since});
}

// Tells whether the lock on an order is held in the name of the order's own agency: the holder's
// name is compared with that agency's reference. Gives the agency's ID when they match and 0 when
// the holder is anyone else or the order is missing.
long lockingAgency(PgConnection &conn, long orderID, const QString &holder)
{
    return long(firstNumber(conn,
                            QStringLiteral("SELECT tblAgency.AgencyID FROM tblOrder JOIN tblAgency "
                                           "ON tblOrder.AgencyID = tblAgency.AgencyID "
                                           "WHERE tblOrder.OrderID = $1 "
                                           "AND tblAgency.AgencyRef = $2"),
                            {orderID, holder}));
}

// Gives the reference of another order of the agency that is neither picked up nor confirmed, or
// an empty string. The order being edited is left out so that it does not report itself. When
// several qualify, which one is named is not defined.
QString orderInProcess(PgConnection &conn, long agencyID, long exceptOrderID)
{
    const Recordset r = conn.query(
        QStringLiteral("SELECT OrderRef FROM tblOrder WHERE AgencyID = $1 AND PickedUp = 0 "
                       "AND ConfirmedDate IS NULL AND OrderID <> $2 LIMIT 1"),
        {agencyID, exceptOrderID});
    return r.eof() ? QString() : r.Fields(0).toString();
}

// Looks the order up by the reference a clerk types, not by its ID. An empty result means there is
// no such order; otherwise the row holds what is needed to compare it with the credit memo.
Recordset creditedOrder(PgConnection &conn, const QString &orderRef)
{
    return conn.query(QStringLiteral("SELECT tblAgency.AgencyRef, tblOrder.WarehouseID, "
                                     "tblOrder.PickedUp, tblOrder.OrderType FROM tblOrder "
                                     "JOIN tblAgency ON tblOrder.AgencyID = tblAgency.AgencyID "
                                     "WHERE tblOrder.OrderRef = $1 LIMIT 1"),
                      {orderRef});
}

// What the agency was granted, interest included. A pooled grant counts with the amounts of the
// grant itself, any other with the agency's allotment: a pooled grant of 1000 with 50 interest and
// an allotment of 200 give 1250. The shared SQL pieces fix the parameters: $1 is the agency, $2
// the start of the day.
double grantTotal(PgConnection &conn, long agencyID, const QDateTime &day)
{
    return firstNumber(
        conn,
        QStringLiteral("SELECT SUM(CASE WHEN g.AgencyPooled <> 0 "
                       "THEN COALESCE(g.InitialGrant, 0) + COALESCE(g.AccumInterest, 0) "
                       "ELSE COALESCE(x.InitialGrant, 0) + COALESCE(x.AccumInterest, 0) "
                       "END) ")
            + QLatin1String(kEligibleAllotments) + QLatin1String(kOpenGrant),
        {agencyID, startOfDay(day)});
}

// Adds up what was applied to product lines and to miscellaneous charges. UNION ALL is essential:
// a plain UNION would merge equal rows, so two applications of 25 from the same grant would count
// as 25 instead of 50.
double grantUsed(PgConnection &conn, long agencyID, const QDateTime &day)
{
    // Whatever was applied from an open grant counts, eligible or not; a pooled grant's
    // applications need no allotment row of the agency.
    return firstNumber(
        conn,
        QStringLiteral("SELECT SUM(a.Applied) FROM ("
                       "SELECT d.GrantID, d.Applied FROM tblOrderDetGrant d "
                       "JOIN tblOrderDet l ON l.OrderDetID = d.OrderDetID "
                       "JOIN tblOrder o ON o.OrderID = l.OrderID WHERE o.AgencyID = $1 "
                       "UNION ALL SELECT m.GrantID, m.Applied FROM tblOrderMiscGrant m "
                       "JOIN tblOrderMisc c ON c.OrderMiscID = m.OrderMiscID "
                       "JOIN tblOrder o ON o.OrderID = c.OrderID WHERE o.AgencyID = $1) a "
                       "JOIN tblGrant g ON g.GrantID = a.GrantID "
                       "LEFT JOIN tblGrantXAgency x ON x.GrantID = g.GrantID AND x.AgencyID = $1 "
                       "WHERE ")
            + QLatin1String(kOpenGrant),
        {agencyID, startOfDay(day)});
}

// Adds up the balances as stored instead of subtracting grantUsed from grantTotal. The two ways
// need not agree, because grantUsed also counts applications from grants the agency is not
// eligible for.
double grantBalance(PgConnection &conn, long agencyID, const QDateTime &day)
{
    return firstNumber(conn,
                       QStringLiteral("SELECT SUM(CASE WHEN g.AgencyPooled <> 0 THEN g.Balance "
                                      "ELSE x.Balance END) ")
                           + QLatin1String(kEligibleAllotments) + QLatin1String(kOpenGrant),
                       {agencyID, startOfDay(day)});
}

bool referenceTaken(PgConnection &conn, const QString &orderRef, long exceptOrderID)
{
    return common::referenceTaken(conn, kOrderReference, orderRef, exceptOrderID);
}

// True when the order's warehouse has an entry in the physical inventory log and the site has not
// allowed confirming picks meanwhile. If the site allows it, the answer is false whatever the log
// holds; an unknown order gives false too.
bool physicalInventory(PgConnection &conn, long orderID)
{
    return common::anyRow(conn,
                          QStringLiteral("SELECT 1 FROM tblOrder o WHERE o.OrderID = $1 "
                                         "AND NOT EXISTS (SELECT 1 FROM tblFoodBank "
                                         "WHERE AllowPickConfirmDuringPhysical <> 0) "
                                         "AND EXISTS (SELECT 1 FROM tblLogPhyInv p "
                                         "WHERE p.WarehouseID = o.WarehouseID)"),
                          {orderID});
}

// Succeeds only if `holder` still has the lock at the moment of the update. If it was given back
// or has passed to someone else since the caller looked, no row matches, nothing is changed and
// the result is false.
bool takeOverLock(PgConnection &conn, long orderID, const QString &holder, const QString &user,
                  const QDateTime &now)
{
    // The lock goes over to this session too, so that it is stale once this session is gone.
    const qint64 session = markSessionAlive(conn);
    // The old holder is bound as $2 and used only in the condition; the new one is $3. The order
    // ID is bound as text because the key fields of the lock table hold text, and the two unused
    // key fields must be empty to match a lock on the order itself.
    return conn.execute(QStringLiteral("UPDATE tblRecordLocks SET UserName = $3, DateLocked = $4, "
                                       "SessionKey = $5 "
                                       "WHERE TableName = 'tblOrder' AND KeyField1 = $1 "
                                       "AND KeyField2 = '' AND KeyField3 = '' "
                                       "AND UserName = $2"),
                        {QString::number(orderID), holder, user, now, session})
           == 1;
}

// A booking made before its order exists carries OrderID 0. This gives every such booking of the
// agency that has an entry date to the order, so a second call finds nothing left to attach.
void attachBookings(PgConnection &conn, long orderID, long agencyID, const QDateTime &now)
{
    conn.execute(
        QStringLiteral("UPDATE tblSchedule SET OrderID = $1, Comment = $2 "
                       "WHERE AgencyID = $3 AND OrderID = 0 AND EnteredDate IS NOT NULL"),
        {orderID, QStringLiteral("Scheduled at ") + text::isoDateAndTime(now), agencyID});
}

// Copies the order as it stands in the database at this moment, not as it is on the form: called
// after the order's update it records the new values, before it the old ones. The three COALESCE
// calls store 0 or an empty text where the order has null. An unknown order writes no audit row.
void writeAudit(PgConnection &conn, long orderID, const QString &user, const QDateTime &now)
{
    conn.execute(
        QStringLiteral(
            "INSERT INTO tblOrderAudit (UserName, AuditDate, EditMode, OrderID, OrderRef, "
            "EnteredBy, EnteredDate, WarehouseID, AgencyID, ContactName, PickedUp, ShipViaID, "
            "PickedUpBy, Notes, Void, Complete, BillToAgencyID, Balance, DiscAmount, PickupNotes, "
            "PostedARTrans, ReviewedBy, ReleasedBy, PickedCompleteBy, PUWarehouseID, SelectedBy, "
            "EntryComplete, ProjectID, PickUpDate, PostToGLDate) "
            "SELECT $2, $3, 'Update', OrderID, OrderRef, EnteredBy, EnteredDate, WarehouseID, "
            "AgencyID, ContactName, PickedUp, ShipViaID, PickedUpBy, Notes, Void, Complete, "
            "COALESCE(BillToAgencyID, 0), Balance, DiscAmount, COALESCE(PickupNotes, ''), "
            "PostedARTrans, ReviewedBy, ReleasedBy, PickedCompleteBy, PUWarehouseID, SelectedBy, "
            "EntryComplete, COALESCE(ProjectID, 0), PickUpDate, PostToGLDate "
            "FROM tblOrder WHERE OrderID = $1"),
        {orderID, user, now});
}

// Records why a date outside the period was accepted. Selecting from the order fills in its
// reference and means that nothing is written if the order does not exist, so a new order has to
// be inserted first.
void writePeriodOverride(PgConnection &conn, long orderID, const QString &user,
                         const QDateTime &now, const QString &note)
{
    conn.execute(QStringLiteral("INSERT INTO tblOrderAudit (UserName, AuditDate, EditMode, "
                                "UComments, OrderID, OrderRef) SELECT $2, $3, 'PeriodOverride', "
                                "$4, OrderID, OrderRef FROM tblOrder WHERE OrderID = $1"),
                 {Variant(qint64(orderID)), user, Variant(now), note});
}

// Moves the ledger date only of grant amounts not yet fully posted. An application of 100 with 100
// posted keeps its date, since the ledger already has it; one of 100 with 60 posted takes the new
// day. Product lines and miscellaneous charges need the same treatment in their two tables.
void grantDate(PgConnection &conn, long orderID, const QDate &day)
{
    const Variant date(day);
    conn.execute(QStringLiteral("UPDATE tblOrderDetGrant SET GLDate = $2 WHERE OrderID = $1 "
                                "AND Applied <> PostedApplied"),
                 {orderID, date});
    conn.execute(QStringLiteral("UPDATE tblOrderMiscGrant SET GLDate = $2 WHERE OrderID = $1 "
                                "AND Applied <> PostedApplied"),
                 {orderID, date});
}

// Returns the SQL behind a grid tab. The ID is written into the text because the grid is given a
// statement without parameters; being a number, it can add nothing but digits. The column aliases
// are both the captions and the names under which the grid's fields are found, so renaming one
// also affects code that reads the cells.
QString tabSource(int tab, long orderID, const QString &customerType)
{
    const QString id = QString::number(orderID);
    switch (tab) {
    // The type column's caption depends on the customer type, whatever its case: "kelm" gives
    // Sub-Category, and a value not listed gives FA Type. Code that looks for this column must
    // allow for all three captions.
    case 2: {
        const QString typeCaption =
            customerType.compare(QLatin1String("KELM"), Qt::CaseInsensitive) == 0
                ? QStringLiteral("Sub-Category")
            : customerType.compare(QLatin1String("WLB"), Qt::CaseInsensitive) == 0
                ? QStringLiteral("Product Type")
                : QStringLiteral("FA Type");
        return QStringLiteral(
                   "SELECT tblOrder.OrderID, tblOrderDet.OrderDetID, tblOrder.WarehouseID, "
                   "tblOrderDet.LineID AS \"Line\", tblOrderDet.ProductID, tblProduct.ProductRef, "
                   "tblProduct.ProductName, tblOrderDet.ProductCatID, c1.CodeTypeID, "
                   "c2.CodeName AS \"Storage\", c1.CodeName AS \"%1\", "
                   "tblProductCat.ProductCatName AS \"Product Category\", tblOrderDet.Quantity, "
                   "tblOrderDet.SumWeight AS \"Weight\", tblProduct.MixedProduct, "
                   "tblOrderDet.SumPCost AS \"Price\", tblOrderDet.SumSFee AS \"Service Fee\", "
                   // A sum of two money columns loses their scale; cast back, the tab shows money.
                   "(COALESCE(tblOrderDet.SumPCost, 0) + COALESCE(tblOrderDet.SumSFee, 0))"
                   "::numeric(19,4) AS \"Total\", tblOrderDet.PickedCompleteDate, tblOrderDet.PickedCompleteBy "
                   "FROM tblOrder JOIN tblOrderDet ON tblOrderDet.OrderID = tblOrder.OrderID "
                   "JOIN tblProduct ON tblProduct.ProductID = tblOrderDet.ProductID "
                   // Every billed line shows, also one whose product lacks a category,
                   // type or storage code (converted data): those columns stay empty.
                   "LEFT JOIN tblProductCat "
                   "ON tblProductCat.ProductCatID = tblOrderDet.ProductCatID "
                   "LEFT JOIN tblCode c1 ON c1.CodeID = tblProduct.SecHarvType "
                   "AND c1.CodeTypeID = 'PrSecHar' "
                   "LEFT JOIN tblCode c2 ON c2.CodeID = tblProduct.StorageID AND c2.CodeTypeID = "
                   "'PrStr' "
                   "WHERE tblOrder.OrderID = %2 ORDER BY tblOrderDet.LineID")
            .arg(typeCaption, id);
    }
    // A percent rate and a money rate share one column, so both are turned into text: a percent
    // rate stored as 7.50 shows as 7.50%. The percent sign in the SQL has no digit after it, so
    // arg leaves it alone.
    case 3:
        return QStringLiteral(
                   "SELECT tblOrderMisc.OrderMiscID, tblOrderMisc.OrderID, tblOrderMisc.LineID AS "
                   "\"Line\", tblOrderMisc.MiscChargeID, tblMiscCharge.MiscChargeName, "
                   "tblOrderMisc.Quantity, (CASE WHEN tblMiscCharge.CalcMethod = 'Percent' "
                   "THEN CAST(tblOrderMisc.MiscRate AS text) || '%' "
                   "ELSE CAST(tblOrderMisc.MiscRate AS text) END) AS \"MiscRate\", "
                   "tblOrderMisc.MiscCost FROM tblOrderMisc JOIN tblMiscCharge "
                   "ON tblMiscCharge.MiscChargeID = tblOrderMisc.MiscChargeID "
                   "WHERE tblOrderMisc.OrderID = %1 ORDER BY tblOrderMisc.LineID")
            .arg(id);
    // One row for each product, quantity, grant and cost type, with the applied amounts added up:
    // 10 and 15 from the same grant show as 25. Lines without any grant do not appear. The rows
    // carry no line ID, so a row cannot be traced back to a single order line.
    case 4:
        return QStringLiteral(
                   "SELECT tblProduct.ProductRef, tblProduct.ProductName, tblOrderDet.Quantity, "
                   "tblGrant.GrantName, tblOrderDetGrant.CostType, "
                   "SUM(tblOrderDetGrant.Applied) AS \"Applied\" FROM tblOrderDet "
                   "JOIN tblOrderDetGrant ON tblOrderDetGrant.OrderDetID = tblOrderDet.OrderDetID "
                   "JOIN tblProduct ON tblProduct.ProductID = tblOrderDet.ProductID "
                   "JOIN tblProductCat ON tblProductCat.ProductCatID = tblOrderDet.ProductCatID "
                   "JOIN tblGrant ON tblGrant.GrantID = tblOrderDetGrant.GrantID "
                   "WHERE tblOrderDet.OrderID = %1 GROUP BY tblProduct.ProductRef, "
                   "tblProduct.ProductName, tblOrderDet.Quantity, tblGrant.GrantName, "
                   "tblOrderDetGrant.CostType")
            .arg(id);
    // The counterpart of the previous tab for miscellaneous charges, grouped by charge, grant,
    // quantity and cost.
    case 5:
        return QStringLiteral(
                   "SELECT tblMiscCharge.MiscChargeName, tblGrant.GrantName, "
                   "tblOrderMisc.Quantity, "
                   "tblOrderMisc.MiscCost, SUM(tblOrderMiscGrant.Applied) AS \"Applied\" "
                   "FROM tblOrderMisc JOIN tblOrderMiscGrant "
                   "ON tblOrderMiscGrant.OrderMiscID = tblOrderMisc.OrderMiscID "
                   "JOIN tblMiscCharge ON tblMiscCharge.MiscChargeID = tblOrderMisc.MiscChargeID "
                   "JOIN tblGrant ON tblGrant.GrantID = tblOrderMiscGrant.GrantID "
                   "WHERE tblOrderMisc.OrderID = %1 GROUP BY tblMiscCharge.MiscChargeName, "
                   "tblGrant.GrantName, tblOrderMisc.Quantity, tblOrderMisc.MiscCost")
            .arg(id);
    // Payments and credits live in one table and are told apart by CreditRecord, 0 for tab 6 and 1
    // for tab 7. The same two columns appear under different names: PayDate and CheckNo on the
    // first, Credit Date and Reference on the second.
    case 6:
    case 7:
        return QStringLiteral(
                   "SELECT PaymentID, OrderID, PayDate AS \"%1\", CheckNo AS \"%2\", "
                   "GLAcctID AS \"GL Account\", Discount, Amount, PostedAmount, DepositRef, "
                   "GLARAcct, CreditRecord, Comment, UserName AS \"UserID\", "
                   "SysDate AS \"SysDateID\" FROM tblOrderPayments "
                   "WHERE OrderID = %3 AND CreditRecord = %4 ORDER BY PaymentID")
            .arg(tab == 6 ? QStringLiteral("PayDate") : QStringLiteral("Credit Date"),
                 tab == 6 ? QStringLiteral("CheckNo") : QStringLiteral("Reference"), id,
                 tab == 6 ? QStringLiteral("0") : QStringLiteral("1"));
    // A tab without a grid gives an empty string, which the caller must not run.
    default:
        return {};
    }
}

// Charges less grants, and less payments when asked. Charges of 100, 20 and 10 with grants of 30
// and 5 leave 95; a payment of 50 brings that to 45. The payments are added inside the bracket
// that is subtracted, hence the plus sign. Each COALESCE matters: a single null would make the
// whole sum null, and firstNumber would report it as nothing due.
double balanceDue(PgConnection &conn, long orderID, bool withPayments)
{
    return firstNumber(
        conn,
        QStringLiteral("SELECT (COALESCE(SumPCost, 0) + COALESCE(SumSFee, 0) + "
                       "COALESCE(SumMiscCost, 0)) - (COALESCE(SumPCostGrant, 0) + "
                       "COALESCE(SumSFeeGrant, 0) + COALESCE(SumMiscCostGrant, 0)%1) "
                       "FROM tblOrder WHERE OrderID = $1")
            .arg(withPayments ? QStringLiteral(" + COALESCE(SumPayments, 0)") : QString()),
        {orderID});
}

// Empty when the order is missing or its warehouse cannot be found, because the join then returns
// no row.
QString warehouseRef(PgConnection &conn, long orderID)
{
    const Recordset r = conn.query(QStringLiteral("SELECT w.WarehouseRef FROM tblOrder o JOIN "
                                                  "tblWarehouse w ON w.WarehouseID = "
                                                  "o.WarehouseID WHERE o.OrderID = $1"),
                                   {orderID});
    return r.eof() ? QString() : r.Fields(0).toString();
}

// A discount already given on the order's first payment is used again as it is; otherwise it is
// worked out from the site's percentage. The settings choose which charges count: at 2 percent,
// with service fees of 200 and miscellaneous charges of 50 counted but product of 500 not, the
// discount is 5.00.
double calcDiscount(PgConnection &conn, long orderID)
{
    const Recordset first =
        conn.query(QStringLiteral("SELECT Discount FROM tblOrderPayments WHERE OrderID = $1 "
                                  "ORDER BY PaymentID LIMIT 1"),
                   {orderID});
    // Only the payment with the lowest ID is looked at. If its discount is zero the calculation
    // below runs, even when a later payment has one.
    if (!first.eof() && first.Fields(0).toDouble() > 0)
        return first.Fields(0).toDouble();
    // PostgreSQL rounds to a number of places only for numeric values, hence the cast. The
    // settings are joined as a single row, so an empty settings table leaves no row and the
    // discount is 0.
    return firstNumber(
        conn,
        QStringLiteral("SELECT ROUND(CAST(COALESCE(f.DiscountPercent, 0) / 100.0 * ("
                       "(CASE WHEN f.ServiceFees <> 0 THEN COALESCE(o.SumSFee, 0) ELSE 0 END) + "
                       "(CASE WHEN f.PurchasedProduct <> 0 THEN COALESCE(o.SumPCost, 0) ELSE 0 "
                       "END) + (CASE WHEN f.MiscCharges <> 0 THEN COALESCE(o.SumMiscCost, 0) "
                       "ELSE 0 END)) AS numeric), 2) FROM tblOrder o, "
                       "(SELECT * FROM tblFoodBank LIMIT 1) f WHERE o.OrderID = $1"),
        {orderID});
}

// Returns the Recordset rather than a string, so the caller can tell a missing agency from one
// with an empty reference.
Recordset agencyRef(PgConnection &conn, long agencyID)
{
    return conn.query(QStringLiteral("SELECT AgencyRef FROM tblAgency WHERE AgencyID = $1"),
                      {agencyID});
}

void completeEntry(PgConnection &conn, long orderID)
{
    conn.execute(QStringLiteral("UPDATE tblOrder SET EntryComplete = 1 WHERE OrderID = $1"),
                 {orderID});
}

void lockReferences(PgConnection &conn) { common::lockReferences(conn, kOrderReference); }

// The same selection as order(), as text for callers that need a statement to open rather than
// rows.
QString orderSql(long orderID)
{
    return QStringLiteral("SELECT * FROM tblOrder WHERE OrderID = ") + QString::number(orderID);
}

// The text in `set` becomes part of the statement, so it must be written in code and never hold
// typed input; input belongs in `values`. Its markers start at $2: "Void = $2, Notes = $3" goes
// with a list of two values.
void setColumns(PgConnection &conn, long orderID, const QString &set, QList<Variant> values)
{
    // The ID goes in front as $1, which shifts the caller's values by one. The list was passed by
    // value, so the caller's own stays as it was.
    values.prepend(orderID);
    conn.execute(QStringLiteral("UPDATE tblOrder SET ") + set
                     + QStringLiteral(" WHERE OrderID = $1"),
                 values);
}

// IS DISTINCT FROM also compares nulls: an agency that never had a sale gets its first date, where
// a plain <> would yield null and skip the row.
void setLastSold(PgConnection &conn, long agencyID, const Variant &date)
{
    // Written only when it changes: the agency row is every clerk's, and the day's next order
    // leaves it (and its lock) alone.
    conn.execute(QStringLiteral("UPDATE tblAgency SET LastSold = $2 WHERE AgencyID = $1 AND "
                                "LastSold IS DISTINCT FROM $2"),
                 {agencyID, date});
}

// Stamps review, selection, release and picking in one step with the same user and day, replacing
// stamps the order may already have. Confirmation is not touched, so that step remains to be done.
void handBill(PgConnection &conn, long orderID, const QString &user, const QDateTime &day)
{
    conn.execute(QStringLiteral("UPDATE tblOrder SET ReviewedBy = $2, SelectedBy = $2, "
                                "ReleasedBy = $2, PickedCompleteBy = $2, "
                                "ReviewedDate = $3, SelectedDate = $3, "
                                "ReleasedDate = $3, PickedCompleteDate = $3, "
                                "HandBill = 1, EntryComplete = 1 WHERE OrderID = $1"),
                 {orderID, user, day});
}

// Counts credits that still have something to post but no ledger account. A credit of 40 with 40
// posted and its discount posted as well does not count, even without an account, as nothing more
// will be posted for it.
long creditsWithoutAccount(PgConnection &conn, long orderID)
{
    const Recordset r =
        conn.query(QStringLiteral("SELECT COUNT(PaymentID) AS NoItems FROM tblOrderPayments "
                                  "WHERE CreditRecord <> 0 AND OrderID = $1 "
                                  "AND (GLAcctID IS NULL OR GLAcctID = '') "
                                  "AND (Amount <> PostedAmount OR Discount <> PostedDiscount)"),
                   {orderID});
    return r.eof() ? 0 : long(r.Fields(0).toLong());
}

// The shared pick list hands back the column named ReturnID, so the alias must stay. The code type
// is the one shipVias uses, so a choice made here is found in the combo.
QString shipViaPickSql()
{
    return QStringLiteral("Select CodeID as ReturnID, CodeName From tblCode WHERE CodeTypeID = "
                          "'OrdShipVia' ORDER BY CodeName");
}

QString warehousePickSql()
{
    return QStringLiteral("SELECT WarehouseID AS ReturnID, WarehouseName FROM tblWarehouse");
}

// Shows more about each agency than the combo does, but selects by the same conditions as
// agencies().
QString agencyPickSql()
{
    return QStringLiteral("SELECT AgencyID AS ReturnID, AgencyRef, AgencyName, Contact, "
                          "Addr1, Phone, InActive, Suspended FROM tblAgency "
                          "WHERE InActive = 0 AND IsWarehouse = 0");
}

// Takes nine values in the order of the audit columns: order, product, category, line, user, time,
// quantity, old weight, new weight. The quantity is bound once and used as both before and after,
// since only the weight changes. The old weight is the caller's and is not checked against the
// line, so it must be read beforehand. Audit row and change are separate statements and need a
// transaction to stand or fall together.
void changeLineWeight(PgConnection &conn, const QList<Variant> &values)
{
    conn.execute(QStringLiteral("INSERT INTO tblOrderDetAudit (OrderID, ProductID, "
                                "ProductCatID, OrderDetID, UserName, ChangeDate, "
                                "QuantityBefore, QuantityAfter, SumWeightBefore, "
                                "SumWeightAfter, ReasonComment) VALUES ($1, $2, $3, $4, $5, "
                                "$6, $7, $7, $8, $9, 'Weight changed from order screen')"),
                 values);
    // Positions count from 0 here and from 1 in the SQL: value 3 is the line bound above as $4,
    // value 8 the new weight bound as $9. Reordering the list for the audit row would therefore
    // update the wrong line.
    conn.execute(QStringLiteral("UPDATE tblOrderDet SET SumWeight = $2 "
                                "WHERE OrderDetID = $1"),
                 {values.value(3), values.value(8)});
}

// Takes ten values in the order of the columns, leaving out the discount and the comment, which
// start as 0 and empty. The amount is rounded to cents on its way in, 12.346 becoming 12.35, and
// is cast first because rounding to places needs a numeric. CreditRecord decides whether the row
// shows on the payments tab or the credits tab. The order's own SumPayments is not updated here.
void insertPayment(PgConnection &conn, const QList<Variant> &values)
{
    conn.execute(
        QStringLiteral("INSERT INTO tblOrderPayments (OrderID, PayDate, CheckNo, GLAcctID, "
                       "Discount, Amount, DepositRef, GLARAcct, CreditRecord, Comment, "
                       "UserName, SysDate) VALUES ($1, $2, $3, $4, 0, ROUND($5::numeric, "
                       "2), $6, $7, $8, '', $9, $10)"),
        values);
}

} // namespace quiv::desk::orders::OrderQueries
