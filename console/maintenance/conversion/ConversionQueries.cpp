/*
 * Holds the SQL of the after-conversion process, the receivables corrections and the document
 * store as string constants. Places written %1 are filled by QString::arg while the constants are
 * built, whereas $1, $2 and $3 stay in the text for values bound at execution. The statements on
 * balances share two fragments, kBalance and kToBalance, so that the grid and the lookups compute
 * alike and both locking statements pick the same orders. Constants built from others must stay
 * below them, because initialisation runs from top to bottom.
 */
#include "console/maintenance/conversion/ConversionQueries.h"

namespace quiv::console::conversion::queries {

// hashtext() turns the name into the number that advisory locks are keyed by. Runs exclude each
// other only while they use the same text. PostgreSQL drops the lock by itself when the
// transaction ends.
const QString kAfterConversionLock =
    QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('quiv after conversion'))");

// The comment text must match the one kAfterConversionMark writes, letter for letter, or a
// finished run is not recognised. Should there be several marks, the one with the lowest ID is
// reported.
const QString kAfterConversionRun =
    QStringLiteral("SELECT TransactionDate, UserName FROM tblFoodbankAudit "
                   "WHERE Comment = 'After Conversion Process' ORDER BY FoodbankAuditID LIMIT 1");

// LOCALTIMESTAMP is the start of the transaction, here rounded to whole seconds, and not the
// moment of the insert.
const QString kAfterConversionMark =
    QStringLiteral("INSERT INTO tblFoodbankAudit (TransactionDate, Comment, UserName, SysID) "
                   "VALUES (LOCALTIMESTAMP(0), 'After Conversion Process', $1, $2)");

// 'A12-3456-7' has its first hyphen at 4 and keeps everything from 5 on: '3456-7'. A second pass
// would leave only '7', which is why the run is marked. References without a hyphen, or NULL, do
// not meet the condition and stay untouched.
const QString kOrderRefs =
    QStringLiteral("UPDATE tblOrder SET OrderRef = substr(OrderRef, strpos(OrderRef, '-') + 1) "
                   "WHERE strpos(OrderRef, '-') > 0");

const QString kReceiptRefs =
    QStringLiteral("UPDATE tblLog SET LogRef = substr(LogRef, strpos(LogRef, '-') + 1) "
                   "WHERE strpos(LogRef, '-') > 0");

// IS DISTINCT FROM also compares NULLs: an empty posting date is filled, and an order without a
// pickup date loses its posting date. Rows that already agree are not rewritten.
const QString kPostToGLDates = QStringLiteral(
    "UPDATE tblOrder SET PostToGLDate = PickUpDate WHERE PostToGLDate IS DISTINCT FROM PickUpDate");

const QString kVoidPickedUp =
    QStringLiteral("UPDATE tblOrder SET PickedUp = 1 WHERE Void <> 0 AND PickedUp <> 1");

// The WHERE clause lets only 'D' and 'P' through, so ELSE can only mean 'P'. A code added to the
// list without its own WHEN would turn into 'Pickup'.
const QString kDeliveryCodes = QStringLiteral(
    "UPDATE tblLog SET DeliveryStatusID = CASE WHEN DeliveryStatusID = 'D' THEN 'Delivery' "
    "ELSE 'Pickup' END WHERE DeliveryStatusID IN ('D', 'P')");

namespace {

// Sums left NULL by a conversion count as nothing, here and in the order grid.
const QString kBalance = QStringLiteral(
    "((COALESCE(SumSFee, 0) + COALESCE(SumPCost, 0) + COALESCE(SumMiscCost, 0)) - "
    "(COALESCE(SumPCostGrant, 0) + COALESCE(SumSFeeGrant, 0) + COALESCE(SumMiscCostGrant, 0) "
    "+ COALESCE(SumPayments, 0)))");

// Picked up before the day after the cut-off: the whole cut-off day counts.
const QString kToBalance = QStringLiteral("o.PickUpDate < $1::date + 1 AND o.Balance <> 0");

} // namespace

// BALANCE is charges less grants and payments. Charges of 10, 20 and 5 make 35; grants of 3 and 2,
// a NULL grant and payments of 12 make 17, which leaves 18. The inner join drops orders whose
// agency is not on file.
const QString kOrderGrid =
    QStringLiteral("SELECT tblAgency.AgencyID, tblAgency.AgencyRef, tblOrder.OrderID, "
                   "tblOrder.OrderRef, %1 AS BALANCE FROM tblAgency INNER JOIN tblOrder "
                   "ON tblAgency.AgencyID = tblOrder.AgencyID")
        .arg(kBalance);

// The balance as exact text, and as the Amount box writes it.
const QString kOrderByRef =
    QStringLiteral("SELECT OrderID, OrderRef, AgencyID, PickUpDate, %1::text AS CorrBalance, "
                   "to_char(%1, 'FM999,999,999,999,990.00') AS CorrAmount "
                   "FROM tblOrder WHERE OrderRef = $1 ORDER BY OrderID LIMIT 1")
        .arg(kBalance);

// Derived by swapping the WHERE clause of kOrderByRef. The text searched for must equal the end of
// that statement exactly; if it does not, replace() changes nothing and this constant would still
// look up by reference.
const QString kOrderByID = QString(kOrderByRef).replace(
    QStringLiteral("WHERE OrderRef = $1 ORDER BY OrderID LIMIT 1"),
    QStringLiteral("WHERE OrderID = $1"));

// Dated the pickup day; an order that has lost its pickup date gets nothing.
const QString kAddPayment = QStringLiteral(
    "INSERT INTO tblOrderPayments (OrderID, PayDate, CheckNo, Discount, PostedDiscount, Amount, "
    "PostedAmount, GLAcctID, DepositRef, Comment) "
    "SELECT OrderID, date_trunc('day', PickUpDate), '**AFTER CONVERSION**', 0, 0, $2::numeric, "
    "$2::numeric, '', 'B', $3 FROM tblOrder WHERE OrderID = $1 AND PickUpDate IS NOT NULL "
    "RETURNING PaymentID");

// The quantity is 1, so the rate and the cost are the same amount, and the posted cost is set to
// it at once.
const QString kAddMiscCharge = QStringLiteral(
    "INSERT INTO tblOrderMisc (OrderID, LineID, MiscChargeID, Quantity, MiscRate, MiscCost, "
    "OrderMiscRef, PostedMiscCost) VALUES ($1, 9999, 1, 1, $2::numeric, $2::numeric, $3, "
    "$2::numeric)");

// The agencies of the orders to balance, and their parents, first (the lock order).
const QString kLockBalanceAgencies =
    QStringLiteral("SELECT a.AgencyID FROM tblAgency a WHERE a.AgencyID IN "
                   "(SELECT o.AgencyID FROM tblOrder o WHERE %1 UNION SELECT p.ParentAgencyID "
                   "FROM tblAgency p JOIN tblOrder o ON o.AgencyID = p.AgencyID WHERE %1) "
                   "ORDER BY a.AgencyID FOR NO KEY UPDATE OF a")
        .arg(kToBalance);

// With a cut-off on the 5th, an order picked up on the 5th at 23:59 is taken and one on the 6th at
// 0:00 is not; an order without a pickup date is never taken. The filter reads the stored Balance
// column, not the computed kBalance. The row locks hold until the transaction ends.
const QString kLockBalanceOrders =
    QStringLiteral("SELECT o.OrderID, o.AgencyID FROM tblOrder o WHERE %1 ORDER BY o.OrderID "
                   "FOR UPDATE")
        .arg(kToBalance);

// Each locked order's whole stored balance, a negative one too.
const QString kBalancePayments = QStringLiteral(
    "INSERT INTO tblOrderPayments (OrderID, PayDate, CheckNo, Discount, PostedDiscount, Amount, "
    "PostedAmount, GLAcctID, DepositRef, Comment) "
    "SELECT OrderID, date_trunc('day', PickUpDate), '**AFTER CONVERSION**', 0, 0, Balance, "
    "Balance, '', 'B', $2 FROM tblOrder WHERE OrderID = ANY ($1::integer[]) ORDER BY OrderID");

// The content arrives as base64 text and is turned back into bytes by the server, so the parameter
// can be an ordinary string.
const QString kStoreDoc = QStringLiteral(
    "INSERT INTO tblDoc (DocName, DocExtention, DocBinary) "
    "VALUES ('KPX1', 'pdf', decode($1, 'base64')) RETURNING DocID");

// "First" means the lowest DocID. An empty table gives no row at all, which the reader has to tell
// apart from a row whose content is NULL.
const QString kFirstDoc = QStringLiteral(
    "SELECT DocID, encode(DocBinary, 'base64') AS DocBinary FROM tblDoc ORDER BY DocID LIMIT 1");

} // namespace quiv::console::conversion::queries
