/*
 * Runs the SQL behind receipt maintenance: tblLog holds the header, tblLogDet its lines,
 * tblLogDetDet the placements of stock and tblPallet the pallets. The functions keep no state and
 * get the connection from the caller, so the caller also decides which calls share a transaction.
 * Most run their statement at once, while a few only return SQL text to be run elsewhere. Of those
 * texts, linesQuery leaves $1 to be bound and the others have their numbers written in. Changes to
 * lines, placements and pallets are handed on to ReceiptStock and the stock functions.
 */
#include "desk/receiving/receipt/ReceiptQueries.h"

#include "dataserver/PgConnection.h"
#include "dataserver/RecordLocks.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/stock/PalletRows.h"
#include "dataserver/stock/ReceiptLineUpkeep.h"
#include "dataserver/stock/ReceiptStock.h"
#include "desk/common/AnyRow.h"
#include "desk/common/MasterRecordQueries.h"
#include "desk/common/ReferenceQueries.h"
#include "desk/common/WarehouseList.h"

#include <QStringList>

namespace quiv::desk::receiving::queries {
namespace {

// Shared by lockReferences and referenceTaken, so that the lock and the check are about the same
// table and column.
const common::ReferenceColumn kReceiptReference{"tblLog", "LogID", "LogRef"};

// The list statements written out below select the key first and the name second; a new one has to
// keep that order to fit ListRow.
QList<ListRow> rows(PgConnection &c, const QString &sql, const QList<Variant> &params = {})
{
    return common::keyedTexts<QString>(c.query(sql, params));
}

// Surrounding blanks are dropped, so " 12 " gives 12. Text that is no whole number, including an
// empty box, gives 0 with *ok false, so test *ok and not the result.
qint64 keyOf(const QString &text, bool *ok) { return text.trimmed().toLongLong(ok); }

} // namespace

QList<ListRow> warehouses(PgConnection &c)
{
    return rows(c, QString::fromLatin1(common::kWarehouseListSQL));
}

// tblCode holds the codes of several lists side by side, told apart by CodeTypeID; this file
// itself uses 'RecDel', 'RecDonationType' and 'PrSecHar'. Without that condition the lists would
// mix.
QList<ListRow> codes(PgConnection &c, const QString &codeType)
{
    return rows(c,
                QStringLiteral("SELECT CodeID, CodeName FROM tblCode WHERE CodeTypeID = $1 "
                               "ORDER BY CodeName"),
                {codeType});
}

// In LIKE only % and _ are wildcards, so the asterisk stands for itself. A type without a name
// drops out as well, because NOT LIKE on null is not true.
QList<ListRow> receiptTypes(PgConnection &c)
{
    // Names beginning with '*' are the system's own types, not offered; an explicit test, since
    // the database's collation does not sort '*' before the letters.
    return rows(c, QStringLiteral("SELECT ReceiptTypeID, ReceiptTypeName FROM tblReceiptType "
                                  "WHERE ReceiptTypeName NOT LIKE '*%' ORDER BY ReceiptTypeName"));
}

QList<ListRow> foodDrives(PgConnection &c)
{
    // A food drive whose Inactive is null is not listed either, since null = 0 is not true.
    return rows(c, QStringLiteral("SELECT foodDriveID, name FROM tblFoodDrive WHERE Inactive = 0 "
                                  "ORDER BY name"));
}

Recordset settings(PgConnection &c) { return common::foodBankSettings(c); }

Recordset header(PgConnection &c, qint64 logID)
{
    return c.query(QStringLiteral("SELECT * FROM tblLog WHERE LogID = $1"), {logID});
}

namespace {
// Both donor look-ups use this text, so their rows have the same columns. It ends in a blank
// because the WHERE clause is appended directly.
const QString kDonorColumns = QStringLiteral(
    "SELECT DonorID, DonorRef, DonorName, Addr1, City, Suspended, Comments, ReceiptTypeID, "
    "DefaultRetailPUD, DefaultFoodDrive, Inactive, DefRecDonationType, DefDeliveryMethodID "
    "FROM tblDonor ");
}

Recordset donorByID(PgConnection &c, qint64 donorID)
{
    return c.query(kDonorColumns + QStringLiteral("WHERE DonorID = $1"), {donorID});
}

Recordset donorByRef(PgConnection &c, const QString &ref)
{
    // Should several donors share a reference, the one with the lowest DonorID is returned, the
    // same one on each call.
    return c.query(kDonorColumns + QStringLiteral("WHERE DonorRef = $1 ORDER BY DonorID LIMIT 1"),
                   {ref});
}

qint64 lastDonorWarehouse(PgConnection &c, qint64 donorID)
{
    // PostgreSQL puts nulls first in a descending sort, so without NULLS LAST a header with no
    // LogDate would win over the donor's dated ones. Headers whose TotalPounds is null or 0 are
    // passed over.
    const Recordset r = c.query(QStringLiteral("SELECT WarehouseID FROM tblLog WHERE DonorID = $1 "
                                               "AND TotalPounds > 0 ORDER BY LogDate DESC "
                                               "NULLS LAST LIMIT 1"),
                                {donorID});
    // The || binds tighter than the ?:, so both tests lead to 0. The end-of-rows test stands first
    // so that no field is read from an empty result.
    return r.eof() || r.Fields(0).isNull() ? 0 : r.Fields(0).toLong();
}

bool warehouseInactive(PgConnection &c, qint64 warehouseID)
{
    const Recordset r = c.query(
        QStringLiteral("SELECT Inactive FROM tblWarehouse WHERE WarehouseID = $1"), {warehouseID});
    // A warehouse that is not found counts as not inactive.
    return !r.eof() && r.Fields(0).toLong() != 0;
}

// Starts from "lacking" and looks for a reason to say no: a type that is unknown or has
// GetsBlueReceipt 0, or a donor that is unknown or has an ASHDonorID. A key that is no number
// skips its query and so gives no such reason; with neither key numeric the answer is true.
bool lacksBlueReceiptDonorID(PgConnection &c, const QString &receiptTypeKey,
                             const QString &donorKey)
{
    bool numeric = false;
    const qint64 type = keyOf(receiptTypeKey, &numeric);
    if (numeric) {
        const Recordset r = c.query(QStringLiteral("SELECT GetsBlueReceipt FROM tblReceiptType "
                                                   "WHERE ReceiptTypeID = $1"),
                                    {type});
        if (r.eof() || r.Fields(0).toLong() == 0)
            return false;
    }
    const qint64 donor = keyOf(donorKey, &numeric);
    if (numeric) {
        const Recordset r =
            c.query(QStringLiteral("SELECT ASHDonorID FROM tblDonor WHERE DonorID = $1"), {donor});
        if (r.eof() || !r.Fields(0).toString().isEmpty())
            return false;
    }
    return true;
}

// The old holder's name is part of the WHERE clause, so the test and the change are one step. If
// two users try to take the same lock from one holder, the first update changes UserName, the
// second matches no row and returns false. KeyField1 is compared as text, hence QString::number:
// receipt 57 is looked up as '57'.
bool takeOverLock(PgConnection &c, qint64 logID, const QString &holder, const QString &userName)
{
    // The lock goes over to this session too, so that it is stale once this session is gone.
    const qint64 session = markSessionAlive(c);
    return c.execute(QStringLiteral("UPDATE tblRecordLocks SET UserName = $3, "
                                    "DateLocked = LOCALTIMESTAMP(3), SessionKey = $4 "
                                    "WHERE TableName = 'tblLog' "
                                    "AND KeyField1 = $1 AND KeyField2 = '' AND KeyField3 = '' "
                                    "AND UserName = $2"),
                     {QString::number(logID), holder, userName, session})
           > 0;
}

// FOR UPDATE keeps the row locked until the transaction ends, so call this inside the transaction
// that also does the save; outside one the lock would be gone as soon as the statement finished.
bool lockHeader(PgConnection &c, qint64 logID)
{
    return common::anyRow(c, QStringLiteral("SELECT 1 FROM tblLog WHERE LogID = $1 FOR UPDATE"),
                          {logID});
}

// Copies the row as it stands in the table at this moment, so it has to run before the header is
// updated for the audit to show the old values. A header that no longer exists adds no audit row
// and raises no error.
void writeAudit(PgConnection &c, qint64 logID, const QString &userName, const QString &editMode)
{
    // The audit keeps the codes' keys where the header keeps their names.
    c.execute(QStringLiteral(
                  "INSERT INTO tblLogAudit (UserName, AuditDate, EditMode, LogID, WarehouseID, "
                  "LogRef, DonorID, LogType, DeliveryStatusID, DeliveryMethodID, DeliveredBy, "
                  "ReceiptTypeID, FromOffSite, OriginCity, DonationType, TotalPounds, Approved, "
                  "ApprovedBy, TotalFreight, SecHarvNo, PrintedReceipt, PrintedNotice, "
                  "PrintedSHBlue, EnteredBy, Comment, LogDate, ExpectedDate) "
                  "SELECT $2, LOCALTIMESTAMP(3), $3, l.LogID, l.WarehouseID, l.LogRef, l.DonorID, "
                  "l.LogType, l.DeliveryStatusID, COALESCE((SELECT k.CodeID FROM tblCode k "
                  "WHERE k.CodeTypeID = 'RecDel' AND k.CodeName = l.DeliveryMethodID ORDER BY "
                  "k.CodeID LIMIT 1), l.DeliveryMethodID), l.DeliveredBy, l.ReceiptTypeID, "
                  "l.FromOffSite, l.OriginCity, COALESCE((SELECT k.CodeID FROM tblCode k WHERE "
                  "k.CodeTypeID = 'RecDonationType' AND k.CodeName = l.DonationType ORDER BY "
                  "k.CodeID LIMIT 1), l.DonationType), l.TotalPounds, l.Approved, l.ApprovedBy, "
                  "l.TotalFreight, l.SecHarvNo, l.PrintedReceipt, l.PrintedNotice, "
                  "l.PrintedSHBlue, l.EnteredBy, l.Comment, l.LogDate, l.ExpectedDate "
                  "FROM tblLog l WHERE l.LogID = $1"),
              {logID, userName, editMode});
}

void lockReferences(PgConnection &c) { common::lockReferences(c, kReceiptReference); }

// exceptLogID leaves the header being saved out of the search, so that it does not collide with
// its own stored reference.
bool referenceTaken(PgConnection &c, const QString &ref, qint64 exceptLogID)
{
    return common::referenceTaken(c, kReceiptReference, ref, exceptLogID);
}

QString foodDriveName(PgConnection &c, qint64 foodDriveID)
{
    const Recordset r = c.query(
        QStringLiteral("SELECT name FROM tblFoodDrive WHERE foodDriveID = $1"), {foodDriveID});
    return r.eof() ? QString() : r.Fields(0).toString();
}

// "First" goes by ProductID and then ProductCatID, not by the order of entry. A receipt without
// lines gives false.
bool blueToA2H(PgConnection &c, qint64 logID)
{
    // Only the first line counts.
    const Recordset r = c.query(QStringLiteral("SELECT BlueToA2H FROM tblLogDet WHERE LogID = $1 "
                                               "ORDER BY ProductID, ProductCatID LIMIT 1"),
                                {logID});
    return !r.eof() && r.Fields(0).toLong() != 0;
}

QString orderFromReceipt(PgConnection &c, qint64 logID)
{
    const Recordset r = c.query(QStringLiteral("SELECT OrderRef FROM tblOrder WHERE "
                                               "ReceiptToOrderLogID = $1 ORDER BY OrderID LIMIT 1"),
                                {logID});
    // An empty result means that no order points to this receipt; of several orders the one with
    // the lowest OrderID is named.
    return r.eof() ? QString() : r.Fields(0).toString();
}

// Returns one of two column sets, both starting with the same columns and ending in the same
// joins. The caller binds the LogID to $1. The left joins keep a line whose product, category or
// code is missing, with nulls in those columns. typeCaption goes between double quotes as a column
// alias, which cannot be a parameter, so it must not contain a double quote itself.
QString linesQuery(const QString &logType, const QString &typeCaption, bool showVAP)
{
    const QString type = QStringLiteral("c.CodeName AS \"") + typeCaption + QStringLiteral("\", ");
    const QString from = QStringLiteral(
        "FROM tblLogDet d JOIN tblLog l ON l.LogID = d.LogID "
        "LEFT JOIN tblProduct p ON p.ProductID = d.ProductID "
        "LEFT JOIN tblProductCat pc ON pc.ProductCatID = d.ProductCatID "
        "LEFT JOIN tblCode c ON c.CodeID = p.SecHarvType AND c.CodeTypeID = 'PrSecHar' "
        "WHERE d.LogID = $1 ORDER BY p.ProductRef, d.ProductID, d.ProductCatID");
    // On a purchase order the two cost columns are prices per unit. In the other column set below
    // they are multiplied by the quantity received, although they carry the same captions.
    if (logType == QLatin1String("PO"))
        return QStringLiteral(
                   "SELECT l.DonorID, d.LogID, d.ProductID, p.ProductRef, p.ProductName, "
                   "p.Packing, d.ProductCatID, pc.ProductCatName AS \"Product Category\", ")
               + type
               + QStringLiteral(
                   "p.UnitWeight AS \"Unit Weight\", d.QuantityRequested AS \"Order Quantity\", "
                   "d.QuantityReceived AS \"Qty Received\", d.QtyToReceive, "
                   "CASE WHEN COALESCE(pc.Purchased, 0) <> 0 THEN d.DonorValue ELSE 0 END "
                   "AS \"Food Bank Cost\", CASE WHEN COALESCE(pc.ChargePurchaseCost, 0) <> 0 "
                   "THEN CAST(d.UnitCost AS numeric(19,4)) ELSE 0 END AS \"Base Price\" ")
               + from;
    // The pre-receipt test is made by the database on the stored header, not on the logType passed
    // in. With 40 units on a pre-receipt, "On PreReceipt" shows 40 and the other stock columns 0;
    // once the type has changed, "Received Qty" shows the 40. A null LogType falls to the ELSE
    // side and counts as received.
    const QString pre = QStringLiteral("l.LogType = 'PreReceipt'");
    return QStringLiteral("SELECT l.DonorID, d.LogID, d.ProductID, p.ProductRef, p.ProductName, "
                          "p.Packing, d.ProductCatID, pc.ProductCatName AS \"Product Category\", ")
           + type + (showVAP ? QStringLiteral("d.VAP AS \"VAP Value\", ") : QString())
           + QStringLiteral("CASE WHEN %1 THEN d.QuantityReceived ELSE 0 END AS \"On PreReceipt\", "
                            "CASE WHEN %1 THEN 0 ELSE d.QuantityReceived END AS \"Received Qty\", "
                            "CASE WHEN %1 THEN 0 ELSE d.SumOnHand END AS \"On Hand\", "
                            "CASE WHEN %1 THEN 0 ELSE d.SumCommitted END AS \"Committed\", "
                            "CASE WHEN %1 THEN 0 ELSE d.SumOnHold END AS \"On Hold\", "
                            "CASE WHEN %1 THEN 0 ELSE d.SumAvailable END AS \"Available\", "
                            "d.ReceivedWeight, CASE WHEN COALESCE(pc.Purchased, 0) <> 0 THEN "
                            "d.QuantityReceived * d.DonorValue ELSE 0 END AS \"Food Bank Cost\", "
                            "CASE WHEN COALESCE(pc.ChargePurchaseCost, 0) <> 0 THEN "
                            "CAST(d.QuantityReceived * d.UnitCost AS numeric(19,4)) ELSE 0 END "
                            "AS \"Base Price\" ")
                 .arg(pre)
           + from;
}

// A purchase order is totalled by what was ordered, with the weight worked out from quantity and
// unit weight; other receipts use the received quantity and the stored ReceivedWeight.
Recordset totals(PgConnection &c, qint64 logID, bool purchaseOrder)
{
    const QString q = purchaseOrder ? QStringLiteral("d.QuantityRequested")
                                    : QStringLiteral("d.QuantityReceived");
    const QString weight = purchaseOrder ? QStringLiteral("SUM(d.QuantityRequested * d.Weight)")
                                         : QStringLiteral("SUM(d.ReceivedWeight)");
    // Cases adds up the units of products whose UnitWeight is not 1: 10 units at weight 1 and 5 at
    // weight 20 give Quantity 15 and Cases 5. IS DISTINCT FROM also counts a null weight or a
    // missing product, which a plain <> would drop. A header without lines still gives one row,
    // with nulls in it.
    return c.query(
        QStringLiteral(
            "SELECT CAST(SUM(%1 * (CASE WHEN COALESCE(pc.Purchased, 0) <> 0 THEN d.DonorValue "
            "ELSE 0 END)) AS numeric(19,4)) AS FBCost, CAST(SUM(%1 * (CASE WHEN "
            "COALESCE(pc.ChargePurchaseCost, 0) <> 0 THEN d.UnitCost ELSE 0 END)) AS "
            "numeric(19,4)) AS BasePrice, SUM(%1) AS Quantity, SUM(CASE WHEN "
            "p.UnitWeight IS DISTINCT FROM 1 THEN %1 ELSE 0 END) AS Cases, %2 AS TotalWeight "
            "FROM tblLogDet d LEFT JOIN tblProductCat pc ON pc.ProductCatID = d.ProductCatID "
            "LEFT JOIN tblProduct p ON p.ProductID = d.ProductID WHERE d.LogID = $1")
            .arg(q, weight),
        {logID});
}

// Placements on pallets 0, 0, 7 and 8 give Pallets 3 and UNAssigned 2. Without placements Pallets
// is 0 but UNAssigned is null, since SUM over no rows is null.
Recordset palletCounts(PgConnection &c, qint64 logID)
{
    // As the totals have always shown it: the unassigned rows' 0 counts among the distinct
    // values, and the " **" behind it says that some stock is on no pallet.
    return c.query(QStringLiteral("SELECT COUNT(DISTINCT PalletID) AS Pallets, "
                                  "SUM(CASE WHEN PalletID = 0 THEN 1 ELSE 0 END) AS UNAssigned "
                                  "FROM tblLogDetDet WHERE LogID = $1"),
                   {logID});
}

qint64 linePallets(PgConnection &c, qint64 logID)
{
    const Recordset r =
        c.query(QStringLiteral("SELECT COALESCE(SUM(Pallets), 0) FROM tblLogDet WHERE LogID = $1"),
                {logID});
    // Needs no end-of-rows test: an aggregate without GROUP BY returns exactly one row, and
    // COALESCE turns the null sum of a receipt without lines into 0.
    return r.Fields(0).toLong();
}

void setQtyToReceive(PgConnection &c, qint64 logID, qint64 productID, qint64 categoryID,
                     qint64 quantity)
{
    ReceiptStock(c).setQtyToReceive(logID, productID, categoryID, quantity);
}

QString headerSql(qint64 logID)
{
    if (logID == 0)
        return QStringLiteral("SELECT * FROM tblLog WHERE LogID = 0");
    // The id is written into the text because the caller gets the bare statement, with no
    // parameter to bind.
    return QStringLiteral("SELECT * FROM tblLog WHERE LogID = ") + sql::number(logID);
}

QString donorPickSql()
{
    // Suspended and inactive donors are listed too, with their flags as columns.
    return QStringLiteral("SELECT DonorID AS ReturnID, DonorRef, DonorName, Addr1, City, "
                          "Suspended, Inactive, Comments FROM tblDonor ORDER BY DonorRef");
}

Recordset debitedReceipt(PgConnection &c, const QString &logRef)
{
    // The inner join means that a header whose donor is missing gives no row. Of several headers
    // with the same reference the lowest LogID is taken.
    return c.query(
        QStringLiteral("SELECT tblLog.LogType, tblDonor.DonorRef, tblLog.WarehouseID, "
                       "tblLog.ReceiptTypeID FROM tblDonor JOIN tblLog ON tblLog.DonorID = "
                       "tblDonor.DonorID WHERE tblLog.LogRef = $1 ORDER BY tblLog.LogID "
                       "LIMIT 1"),
        {logRef});
}

void updateSums(PgConnection &c, qint64 logID)
{
    // linesQuery reads the sums stored on the lines and does not add up placements, so a grid
    // loaded before this call can show old figures.
    c.execute(QStringLiteral("CALL procUpdateSumLogDet($1, 0)"), {logID});
}

bool hasLines(PgConnection &c, qint64 logID)
{
    return common::anyRow(c, QStringLiteral("SELECT 1 FROM tblLogDet WHERE LogID = $1 LIMIT 1"),
                          {logID});
}

bool hasCommittedStock(PgConnection &c, qint64 logID)
{
    // In both columns 0 stands for no order, and a null does not count as committed either.
    return common::anyRow(c,
                          QStringLiteral("SELECT 1 FROM tblLogDetDet WHERE LogID = $1 AND "
                                         "(OrderDetID <> 0 OR FBODetID <> 0) LIMIT 1"),
                          {logID});
}

Recordset lockPlacements(PgConnection &c, qint64 logID)
{
    return ReceiptStock(c).lockPlacements(logID);
}

void deleteReceipt(PgConnection &c, qint64 logID) { ReceiptStock(c).deleteReceipt(logID); }

void setNoticePrinted(PgConnection &c, qint64 logID)
{
    c.execute(QStringLiteral("UPDATE tblLog SET PrintedNotice = 1 WHERE LogID = $1"), {logID});
}

void setReceiptPrinted(PgConnection &c, qint64 logID)
{
    c.execute(QStringLiteral("UPDATE tblLog SET PrintedReceipt = 1, PrintFlag = 1 "
                             "WHERE LogID = $1"),
              {logID});
}

Recordset unpalleted(PgConnection &c, qint64 logID)
{
    // Placements of 30 and 20 on pallet 0 and 50 on pallet 4 give 50 for the product, as only
    // pallet 0 is added up. Grouping is by reference, so products sharing one reference come out
    // as a single row.
    return c.query(
        QStringLiteral("SELECT SUM(d.Quantity) AS Quantity, p.ProductRef FROM tblProduct p "
                       "JOIN tblLogDetDet d ON d.ProductID = p.ProductID WHERE "
                       "d.PalletID = 0 AND d.LogID = $1 GROUP BY p.ProductRef "
                       "ORDER BY p.ProductRef"),
        {logID});
}

void receivePreReceipt(PgConnection &c, qint64 logID, const QDateTime &received)
{
    stock::receivePreReceipt(c, logID, received, std::nullopt);
}

void raiseLastDonation(PgConnection &c, qint64 logID)
{
    // GREATEST skips nulls in PostgreSQL, so a donor with no date on file gets this receipt's, and
    // a later date on file stays. The COALESCE lets a header without a LogType count, since NOT IN
    // on null would drop it. A pre-receipt changes nothing here, so receivePreReceipt has to come
    // first.
    c.execute(QStringLiteral("UPDATE tblDonor dn SET LastDonation = GREATEST(dn.LastDonation, "
                             "x.Received) FROM (SELECT g.DonorID, MAX(d.ReceivedDate) AS Received "
                             "FROM tblLog g JOIN tblLogDet d ON d.LogID = g.LogID WHERE g.LogID = "
                             "$1 AND d.QuantityReceived > 0 AND COALESCE(g.LogType, '') NOT IN "
                             "('PO', 'PreReceipt') GROUP BY g.DonorID) x WHERE dn.DonorID = "
                             "x.DonorID AND x.Received IS NOT NULL"),
              {logID});
}

void clearPalletTagFlags(PgConnection &c, qint64 logID)
{
    stock::clearPalletTagFlags(c, logID);
}

void setPalletTagFlags(PgConnection &c, qint64 logID) { ReceiptStock(c).setPalletTagFlags(logID); }

bool autoAssignPallets(PgConnection &c, qint64 warehouseID)
{
    const Recordset w = c.query(
        QStringLiteral("SELECT AutoAssignPalletIDs FROM tblWarehouse WHERE WarehouseID = $1"),
        {warehouseID});
    if (w.eof())
        return false;
    const Variant v = w.Fields(0);
    // Null and empty are ruled out before the conversion to a number, so a setting never filled in
    // means no automatic pallets.
    return !v.isNull() && !v.isEmpty() && v.toLong() != 0;
}

Recordset palletLines(PgConnection &c, qint64 logID, bool automatic)
{
    return ReceiptStock(c).palletLines(logID, automatic);
}

void insertPallet(PgConnection &c, const QString &userName, qint64 palletID, qint64 logID,
                  qint64 productID, qint64 productCatID, qint64 warehouseID)
{
    // The values are matched to the fields of NewPallet by position. Five of them are ids of one
    // type, so the compiler would not notice two being swapped.
    stock::NewPallet row{userName, palletID, logID, productID, productCatID, warehouseID};
    row.barcode = QString();
    stock::insertPallet(c, row);
}

void assignPallet(PgConnection &c, qint64 palletID, qint64 logID, qint64 productID)
{
    ReceiptStock(c).assignPallet(palletID, logID, productID);
}

void lockLooseStock(PgConnection &c, qint64 logID) { ReceiptStock(c).lockLooseStock(logID); }

Recordset looseRows(PgConnection &c, qint64 logID) { return ReceiptStock(c).looseRows(logID); }

Recordset emptyPallets(PgConnection &c, qint64 logID)
{
    // The third column has no alias and is best read by position. QtyPerPallet 10 with HIValue 5
    // gives 50, with HIValue 0 or null it gives 10, and without QtyPerPallet it gives 0. A pallet
    // counts as empty only if no placement of any receipt is on it, as the subquery does not look
    // at the LogID.
    return c.query(QStringLiteral("SELECT t.ProductID, t.PalletID, CASE WHEN "
                                  "COALESCE(p.HIValue, 0) = 0 THEN COALESCE(p.QtyPerPallet, 0) "
                                  "ELSE COALESCE(p.QtyPerPallet, 0) * p.HIValue END "
                                  "FROM tblPallet t JOIN tblProduct p ON p.ProductID = "
                                  "t.ProductID WHERE t.LogID = $1 AND t.PalletID <> 0 AND NOT "
                                  "EXISTS (SELECT 1 FROM tblLogDetDet d WHERE d.PalletID = "
                                  "t.PalletID) ORDER BY t.ProductID, t.PalletID"),
                   {logID});
}

// For a pallet of 50 and loose placements of 30 and 40, the 30 goes on whole and the 40 is the
// split row with a take of 20; the other 20 stay loose and the total is 50.
void fillPallet(PgConnection &c, qint64 palletID, const QList<QPair<qint64, qint64>> &whole,
                qint64 split, qint64 splitQuantity, qint64 take, qint64 total)
{
    ReceiptStock(c).fillPallet(palletID, whole, split, splitQuantity, take, total);
}

Recordset unprintedPallets(PgConnection &c, qint64 logID)
{
    // The column order is the one palletJob expects in its arrays: product, category, pallet.
    return c.query(QStringLiteral("SELECT DISTINCT ProductID, ProductCatID, "
                                  "PalletID FROM tblPallet WHERE LogID = $1 AND "
                                  "Printed = 0 ORDER BY PalletID"),
                   {logID});
}

// The entries {3, 1, 17} and {3, 2, 18} end in IN (VALUES (3, 1, 17), (3, 2, 18)). An empty list
// becomes "false", which matches no pallet, because VALUES with nothing behind it is a syntax
// error. The columns are qualified with tblPallet, so the statement using this must not give that
// table an alias.
QString palletJob(const QList<std::array<qint64, 3>> &pallets)
{
    QStringList job;
    for (const auto &p : pallets)
        job << QStringLiteral("(%1, %2, %3)")
                   .arg(sql::number(p[0]), sql::number(p[1]), sql::number(p[2]));
    return job.isEmpty() ? QStringLiteral("false")
                         : QStringLiteral("(tblPallet.ProductID, "
                                          "tblPallet.ProductCatID, "
                                          "tblPallet.PalletID) IN (VALUES ")
                               + job.join(QStringLiteral(", ")) + QStringLiteral(")");
}

QString palletTagsSql(qint64 logID, const QString &job)
{
    // Only pallets with Printed = 0 give rows, so this has to be run before the job's pallets are
    // marked printed. DISTINCT folds the repeats that several placements of one line produce. With
    // DISTINCT, PostgreSQL accepts only selected columns in ORDER BY, so PalletID has to stay in
    // the list. ProductID comes from the left-joined placements and is null for a line without
    // any.
    return QStringLiteral("SELECT DISTINCT tblWarehouse.WarehouseID, tblWarehouse.WarehouseRef, "
                          "tblPallet.PalletID, tblLogDetDet.ProductID, tblProduct.ProductName, "
                          "tblProduct.ProductRef, tblDonor.DonorRef, tblDonor.DonorName, "
                          "tblLog.LogRef, tblProduct.QtyPerPallet, tblProduct.HIValue, "
                          "tblLogDet.ReceivedDate, tblLogDet.ExpireDate FROM tblLogDet "
                          "JOIN tblLog ON tblLog.LogID = tblLogDet.LogID "
                          "JOIN tblDonor ON tblDonor.DonorID = tblLog.DonorID "
                          "JOIN tblWarehouse ON tblWarehouse.WarehouseID = tblLog.WarehouseID "
                          "JOIN tblProduct ON tblProduct.ProductID = tblLogDet.ProductID "
                          "JOIN tblPallet ON tblPallet.LogID = tblLogDet.LogID AND "
                          "tblPallet.ProductID = tblLogDet.ProductID "
                          "LEFT JOIN tblLogDetDet ON tblLogDetDet.LogID = tblLogDet.LogID AND "
                          "tblLogDetDet.ProductID = tblLogDet.ProductID AND "
                          "tblLogDetDet.ProductCatID = tblLogDet.ProductCatID "
                          "WHERE tblPallet.Printed = 0 AND tblLog.LogID = ")
           + sql::number(logID) + QStringLiteral(" AND ") + job
           + QStringLiteral(" ORDER BY tblPallet.PalletID");
}

void setPalletsPrinted(PgConnection &c, qint64 logID, const QList<std::array<qint64, 3>> &pallets)
{
    ReceiptStock(c).setPalletsPrinted(logID, pallets);
}

QString palletListSql(qint64 logID)
{
    // ReturnID is the product, not the pallet. The received quantity belongs to the line and
    // repeats for each pallet: 100 units on two pallets show 100 twice, so the column must not be
    // added up.
    return QStringLiteral("SELECT tblProduct.ProductID AS ReturnID, tblLog.LogRef, "
                          "tblProduct.ProductRef, tblLogDet.QuantityReceived AS \"Total Qty "
                          "Received\", tblPallet.OriginalQty AS \"Original Pallet Qty\", "
                          "tblPallet.PalletID FROM tblLogDet JOIN tblProduct ON "
                          "tblProduct.ProductID = tblLogDet.ProductID LEFT JOIN tblLog ON "
                          "tblLog.LogID = tblLogDet.LogID JOIN tblPallet ON tblPallet.LogID = "
                          "tblLogDet.LogID AND tblPallet.ProductID = tblLogDet.ProductID WHERE "
                          "tblLog.LogID = ")
           + sql::number(logID)
           + QStringLiteral(" ORDER BY tblProduct.ProductRef, tblPallet.PalletID");
}

} // namespace quiv::desk::receiving::queries
