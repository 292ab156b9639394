// Release of committed stock: merged into a free row at the same place, freed where it stands, or
// returned as a new free row. Stock goes out of the commitment in the same transaction as it
// comes back free, so it never counts twice.
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/KeyArray.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/stock/AdjReasons.h"
#include "dataserver/stock/DataServerStock.h"
#include "dataserver/stock/StockSql.h"
#include "platform/dialogs/Dialogs.h"

#include <algorithm>

namespace quiv {
namespace {

using stock::n;
using stock::raised;

// Runs a statement that must change exactly `expected` rows (it ends in RETURNING 1).
void changeRows(DataServerCore &ds, const QString &statement, const QList<Variant> &params,
                long expected)
{
    // RETURNING 1 yields one record for each row changed, so RecordCount is the number of rows
    // hit. The updates and deletes name the values read earlier; if another session has changed or
    // removed the row meanwhile, the count falls short and the throw takes the whole release out
    // of its transaction. Without this check a DELETE that misses, followed by an UPDATE that
    // hits, would create stock from nothing.
    Recordset done;
    ds.GetRst_Static(statement, done, params);
    if (done.RecordCount() != expected)
        throw stock::stockChanged(QStringLiteral("released"));
}

// The committed row as read, its four values from placeholder $first on: row, units, order
// line, food-box line.
QString committedAsRead(int first)
{
    // Units and both owners are compared along with the key, so a row that was changed since the
    // snapshot no longer matches. committedAsRead(1) takes $1 to $4: a further value in the same
    // statement starts at $5, and the parameter list must begin with these four values in this
    // order, as asRead in releaseRow does.
    return sql::compose(QStringLiteral("LogDetDetID = %1::integer AND Quantity = %2::integer AND "
                                       "OrderDetID = %3::integer AND FBODetID = %4::integer"),
                        {sql::placeholder(first), sql::placeholder(first + 1),
                         sql::placeholder(first + 2), sql::placeholder(first + 3)});
}

// Finds what a pallet tag shows for one placement row, starting from the row's key. It runs after
// the commit, so it reads the row as stored, with its new pallet. The joins are all inner: a row
// whose receipt line, donor or product is missing gives no record at all.
PgConnection::Statement newRowTagQuery(long logDetDetID)
{
    // Column names and order are the same as in the box query of releaseFoodBoxes, because both go
    // to Print_Label with the same label type. A column added or renamed here has to change there
    // too.
    return {QStringLiteral(
                "SELECT DISTINCT w.WarehouseID, w.WarehouseRef, d.PalletID, d.ProductID, "
                "p.ProductName, p.ProductRef, dn.DonorRef, dn.DonorName, g.LogRef, "
                "p.QtyPerPallet, p.HIValue, ld.ReceivedDate, ld.ExpireDate FROM tblLogDetDet d "
                "INNER JOIN tblWarehouse w ON w.WarehouseID = d.WarehouseID INNER JOIN tblLogDet "
                "ld ON ld.LogID = d.LogID AND ld.ProductID = d.ProductID AND ld.ProductCatID = "
                "d.ProductCatID INNER JOIN tblProduct p ON p.ProductID = d.ProductID INNER JOIN "
                "tblLog g ON g.LogID = d.LogID INNER JOIN tblDonor dn ON dn.DonorID = g.DonorID "
                "WHERE d.LogDetDetID = $1"),
            {qint64(logDetDetID)}};
}

} // namespace

// Copies one placement row as a new free row of lngQuantity units and returns the new key. The
// template, committed or free, supplies each column not overridden below and is itself left
// unchanged, so the caller has to take the units out of the commitment. The template must still
// exist at this point, which is why releaseRow holds back its DELETE in one case.
long DataServerStock::Return_ToInventory(const QString &strUserName, long lngTemplateID,
                                       long lngQuantity, long lngDefaultLocationID,
                                       long lngFBODetID)
{
    Recordset settings;
    GetRst_Static(QStringLiteral("SELECT UsePickLocations, UseBarCode FROM tblFoodBank "
                                 "ORDER BY FoodBankID LIMIT 1"),
                  settings);
    // Without a settings row both switches are off: the copy then keeps the template's location
    // and goes on pallet 0.
    const bool pickLocations =
        !settings.eof() && settings.Fields(QStringLiteral("UsePickLocations")).toLong() != 0;
    const bool barcode =
        !settings.eof() && settings.Fields(QStringLiteral("UseBarCode")).toLong() != 0;

    // The template's pallet is not kept in either case: with bar codes the new row gets a pallet
    // number of its own, without them 0.
    long pallet = 0;
    if (barcode) {
        Variant ref;
        Get_NewRef(QStringLiteral("PALLETID"), ref);
        bool ok = false;
        // The reference is parsed from its text. Anything but a positive whole number ends the
        // release here, before a pallet or a placement is written under it.
        pallet = long(ref.toString().toLongLong(&ok));
        if (!ok || pallet <= 0)
            throw DataServerError(err::InvalidProcedureCall, kSource,
                                  QStringLiteral("No new pallet number could be taken."));
        // Receipt, product and warehouse of the pallet come from the template through INSERT ...
        // SELECT, while OriginalQty is the units being released. A template that no longer exists
        // selects nothing, so the count is 0 instead of 1 and changeRows throws.
        changeRows(*this,
                   QStringLiteral("INSERT INTO tblPallet (UserName, PalletID, DateCreated, LogID, "
                                  "ProductID, ProductCatID, PalletIDBC, WarehouseID, OriginalQty) "
                                  "SELECT $1::text, $2::integer, LOCALTIMESTAMP(3), LogID, "
                                  "ProductID, ProductCatID, '', WarehouseID, $3::integer FROM "
                                  "tblLogDetDet WHERE LogDetDetID = $4 RETURNING 1"),
                   {strUserName, qint64(pallet), qint64(lngQuantity), qint64(lngTemplateID)}, 1);
    }
    // The column names are read from the database, so a column this code does not know is still
    // carried over from the template.
    const QStringList names = stock::placementColumns(*this);
    stock::Binds b;
    // b.add keeps the value and returns its placeholder, so the text and b.values() stay in step
    // whichever of the overrides below add a value.
    const QString templ = QStringLiteral("LogDetDetID = ") + b.add(qint64(lngTemplateID));
    // Keys must be lower case, since copyPlacement looks them up by the names placementColumns
    // returns. A key that matches no column is ignored without an error, and the copy would then
    // keep the template's value, for instance its order line. FBODetID is cleared only for a
    // release by food-box line; otherwise the new row stays with the template's food-box line.
    const QMap<QString, QString> overrides{
        {QStringLiteral("transdate"), QStringLiteral("LOCALTIMESTAMP(3)")},
        {QStringLiteral("orderdetid"), QStringLiteral("0")},
        {QStringLiteral("locationid"), pickLocations
                                           ? b.add(qint64(lngDefaultLocationID), "integer")
                                           : QStringLiteral("LocationID")},
        {QStringLiteral("quantity"), b.add(qint64(lngQuantity), "integer")},
        {QStringLiteral("pickedup"), QStringLiteral("NULL")},
        {QStringLiteral("fbodetid"),
         lngFBODetID != 0 ? QStringLiteral("0") : QStringLiteral("FBODetID")},
        {QStringLiteral("pickeddate"), QStringLiteral("NULL")},
        {QStringLiteral("pickedby"), QStringLiteral("''")},
        {QStringLiteral("pickedqty"), QStringLiteral("0")},
        {QStringLiteral("palletid"), b.add(qint64(pallet), "integer")},
        {QStringLiteral("palletidbc"), QStringLiteral("''")},
        {QStringLiteral("enteredby"), QStringLiteral("'Order Adjust'")},
    };
    Recordset inserted;
    GetRst_Static(stock::copyPlacement(names, templ, overrides)
                      + QStringLiteral(" RETURNING LogDetDetID"),
                  inserted, b.values());
    // No record means the template matched nothing and no row was inserted. With bar codes a
    // missing template has already failed at the pallet insert.
    if (inserted.eof())
        throw stock::missingRecord(
            QStringLiteral("Placement row %1 does not exist.").arg(lngTemplateID));
    return long(inserted.Fields(0).toLong());
}

// A box pallet freed in place, for its tag question once the release is stored.
struct DataServerStock::ReleaseBoxTag
{
    long palletID;
    // Bound while the box record is at hand, but run only after the commit and once the user has
    // said yes.
    PgConnection::Statement query;
};

// A release's walk over its committed rows, in the snapshot's order.
struct DataServerStock::ReleaseWalk
{
    // This and newRows are references to what UnAllocate holds, so a walk must not outlive that
    // call, and a key added to newRows lands directly in its list.
    const QString &strUserName;
    long lngOrderDetID;
    long lngFBODetID;
    bool booAdjustComponents;
    // Set when a food-box line was named. The committed rows then carry OrderDetID 0 and are held
    // by their FBODetID alone.
    bool fboRelease;
    bool barcode;
    qint64 rest;          // units still to release
    bool stopped;         // the units asked are released: the rest stay committed
    QList<long> &newRows; // new free rows on new pallets, for their tag question
};

// Releases the snapshot's current row. A food-box row, or any row when rest is 0 (no limit asked),
// goes whole: into a free partner row if one fits, otherwise freed in place. Under a limit, up to
// rest units move to a new free row, and the walk goes on until a row covers what is left. Asking
// 7 from rows of 5 and 8 takes 5 from the first, leaving rest at 2, then 2 from the second, which
// keeps 6.
void DataServerStock::releaseRow(ReleaseWalk &walk, const Recordset &snapshot)
{
    const QString &strUserName = walk.strUserName;
    const long lngOrderDetID = walk.lngOrderDetID;
    const long lngFBODetID = walk.lngFBODetID;
    const bool booAdjustComponents = walk.booAdjustComponents;
    const bool fboRelease = walk.fboRelease;
    const bool barcode = walk.barcode;
    qint64 &rest = walk.rest;
    bool &stopped = walk.stopped;
    QList<long> &newRows = walk.newRows;
    const qint64 logID = snapshot.Fields(QStringLiteral("LogID")).toLong();
    const qint64 productID = snapshot.Fields(QStringLiteral("ProductID")).toLong();
    const qint64 catID = snapshot.Fields(QStringLiteral("ProductCatID")).toLong();
    const qint64 rowFbo = snapshot.Fields(QStringLiteral("FBODetID")).toLong();
    const qint64 id = snapshot.Fields(QStringLiteral("LogDetDetID")).toLong();
    const qint64 q = snapshot.Fields(QStringLiteral("Quantity")).toLong();
    const Variant location = snapshot.Fields(QStringLiteral("LocationID"));
    const qint64 warehouseID = snapshot.Fields(QStringLiteral("WarehouseID")).toLong();
    const bool box = snapshot.Fields(QStringLiteral("UseBoxInventory")).toLong() != 0;
    // In a release by order line CatName is the category of the ordered product, not of this row's
    // product. So each component of a food-box line counts as food box here and goes whole,
    // however many units were asked. In a release by food-box line it is the row's own category.
    const bool foodBox = snapshot.Fields(QStringLiteral("CatName")).toString().toUpper()
                         == QLatin1String("FOOD BOX");
    // The committed row only as read.
    const QList<Variant> asRead{id, q, qint64(fboRelease ? 0 : lngOrderDetID), rowFbo};

    Recordset partner;
    // A partner is a free row of the same receipt, product, category, location and pallet. IS NOT
    // DISTINCT FROM lets two rows without a location match, which = would not. For an order line,
    // a component with a food-box line merges only with rows of that same line; a release by
    // food-box line looks for rows with FBODetID 0, the state its own units are about to take. If
    // several fit, the lowest key is used.
    GetRst_Static(QStringLiteral("SELECT LogDetDetID, Quantity, Weight FROM tblLogDetDet WHERE "
                                 "LogID = $1 AND ProductID = $2 AND ProductCatID = $3 AND "
                                 "LocationID IS NOT DISTINCT FROM $4::integer AND PalletID = $5 "
                                 "AND OrderDetID = 0 AND FBODetID = $6 AND LogDetDetID <> $7 "
                                 "ORDER BY LogDetDetID LIMIT 1"),
                  partner,
                  {logID, productID, catID, location,
                   snapshot.Fields(QStringLiteral("PalletID")).toLong(),
                   qint64(!fboRelease && rowFbo != 0 ? rowFbo : 0), id});
    // Products with UseBoxInventory set do not merge, even with a partner present: they are freed
    // in place or, under a limit, copied from their own row.
    const bool merge = !partner.eof() && !box;
    const qint64 partnerID =
        partner.eof() ? 0 : partner.Fields(QStringLiteral("LogDetDetID")).toLong();
    const qint64 partnerQty =
        partner.eof() ? 0 : partner.Fields(QStringLiteral("Quantity")).toLong();

    // rest is 0 only when no limit was asked. The walk lowers it only while it is greater than the
    // row's units, so it cannot reach 0 half way and turn a limited release into a full one.
    if (merge && (foodBox || rest == 0)) {
        // $1 units, $2 the free row, $3 its units as read, $4 the weight moved.
        QList<Variant> into{q, partnerID, partnerQty};
        QString weight;
        if (!foodBox) {
            // Tested before either row is touched, so two empty rows give a clear error instead of
            // a failed division in the UPDATE after the DELETE has run.
            if (partnerQty + q == 0)
                throw DataServerError(11, kSource,
                                      QStringLiteral("Division by zero: neither the "
                                                     "committed nor the free row "
                                                     "holds units."));
            // Weight is per unit, so the merged row gets the average weighted by units: 10 free
            // units at 2 and 5 committed at 5 give (20 + 25) / 15 = 3. The right-hand sides of an
            // UPDATE see the old values, so raising Quantity in the same statement does not
            // disturb the sum.
            weight = QStringLiteral(", Weight = ((Weight * Quantity) + $4::numeric) / "
                                    "(Quantity + $1)");
            // Added only together with the text that uses $4. A food-box merge leaves Weight alone
            // and binds three values.
            into << stock::figure(snapshot.Fields(QStringLiteral("Weight")).toDouble() * double(q));
        }
        // Out of the commitment first, then into the free row.
        changeRows(*this,
                   QStringLiteral("DELETE FROM tblLogDetDet WHERE ") + committedAsRead(1)
                       + QStringLiteral(" RETURNING 1"),
                   asRead, 1);
        // The partner must still be free and hold the units read before. If not, no row is hit and
        // the throw undoes the DELETE above as well, so the units stay committed.
        changeRows(*this,
                   QStringLiteral("UPDATE tblLogDetDet SET Quantity = Quantity + "
                                  "$1::integer")
                       + weight
                       + QStringLiteral(" WHERE LogDetDetID = $2 AND Quantity = $3 "
                                        "AND OrderDetID = 0 RETURNING 1"),
                   into, 1);
        return;
    }
    if (foodBox || rest == 0) {
        // Free where it stands; a picked-up row of an earlier month counts as a new
        // entry of this month.
        const Variant pickup = snapshot.Fields(QStringLiteral("PickupDate"));
        // The row keeps its key, pallet and location. The CASE branches see PickedUp as it was
        // before this statement clears it. For a picked-up row with a pickup date on the 28th of
        // last month, a release on the 2nd sets TransDate to today and EnteredBy to 'Order
        // Adjust'; a date in this month, or none, leaves both as they were. FBODetID is cleared
        // only in a release by food-box line, so a component released from an order stays with its
        // food box.
        changeRows(*this,
                   sql::compose(QStringLiteral(
                                    "UPDATE tblLogDetDet SET OrderDetID = 0, %1PickedUp = NULL, "
                                    "PickedDate = NULL, PickedBy = '', PickedQty = 0, EnteredBy = "
                                    "CASE WHEN PickedUp IS NOT NULL AND $5::timestamp < "
                                    "date_trunc('month', LOCALTIMESTAMP) THEN 'Order Adjust' ELSE "
                                    "EnteredBy END, TransDate = CASE WHEN PickedUp IS NOT NULL AND "
                                    "$5 < date_trunc('month', LOCALTIMESTAMP) THEN "
                                    "CURRENT_DATE::timestamp ELSE TransDate END WHERE "),
                                {fboRelease ? QStringLiteral("FBODetID = 0, ") : QString()})
                       + committedAsRead(1) + QStringLiteral(" RETURNING 1"),
                   asRead
                       + QList<Variant>{pickup.isNull()
                                            ? Variant::null()
                                            : Variant(pickup.toDate().toString(
                                                QStringLiteral("yyyy-MM-dd HH:mm:ss")))},
                   1);
        return;
    }
    // Units of their own: a new free row taken from the partner or the row itself.
    const qint64 units = rest > q ? q : rest;
    long defaultLocation = 0;
    {
        Recordset wh;
        // The settings row drives the LEFT JOIN, so a warehouse that is not found still gives a
        // record, with a null location.
        GetRst_Static(QStringLiteral("SELECT fb.UsePickLocations, w.DefaultLocationID "
                                     "FROM (SELECT UsePickLocations FROM tblFoodBank "
                                     "ORDER BY FoodBankID LIMIT 1) fb LEFT JOIN "
                                     "tblWarehouse w ON w.WarehouseID = $1"),
                      wh, {warehouseID});
        const bool pick = !wh.eof() && wh.Fields(0).toLong() != 0;
        // The new row will need this location only when pick locations are in use, so a null
        // matters only then. Throwing here comes before this row's units have been taken out of
        // the commitment.
        if (pick && wh.Fields(1).isNull())
            throw DataServerError(err::InvalidUseOfNull, kSource,
                                  QStringLiteral("Warehouse %1 has no default "
                                                 "location.")
                                      .arg(warehouseID));
        if (!wh.eof())
            defaultLocation = long(wh.Fields(1).toLong());
    }
    // Out of the commitment first; a committed row that is its own template and
    // goes whole is copied just before it goes.
    const auto out = [&] {
        // When more is wanted than the row holds, the row goes entirely; otherwise it is reduced
        // by units and stays with its order line. $5 follows the four values of committedAsRead.
        if (rest > q)
            changeRows(*this,
                       QStringLiteral("DELETE FROM tblLogDetDet WHERE ") + committedAsRead(1)
                           + QStringLiteral(" RETURNING 1"),
                       asRead, 1);
        else
            changeRows(*this,
                       QStringLiteral("UPDATE tblLogDetDet SET Quantity = Quantity - "
                                      "$5::integer WHERE ")
                           + committedAsRead(1) + QStringLiteral(" RETURNING 1"),
                       asRead + QList<Variant>{units}, 1);
    };
    const bool ownTemplate = !merge;
    // Exactly one of the two out() calls runs. Skipping both would leave the units committed and
    // free at once; running both would fail in changeRows, because after the first the row no
    // longer reads as it did. A free partner, or a row that is only reduced, is still there to
    // copy after out().
    if (!(ownTemplate && rest > q))
        out();
    const long newRow = Return_ToInventory(strUserName, long(ownTemplate ? id : partnerID),
                                           long(units), defaultLocation, lngFBODetID);
    if (ownTemplate && rest > q)
        out();
    // Only with bar codes does the new row have a new pallet to tag, and units adjusted away just
    // below get no tag question.
    if (barcode && !booAdjustComponents)
        newRows << newRow;
    // The units just freed are written off again at once. The new row is read back for its
    // location and pallet, and the adjustment is posted with the units negated: 5 released units
    // go in as -5. Master_Inv_Adj reports failure through its result and the error text; the throw
    // turns that into a failure of the whole release.
    if (booAdjustComponents) {
        Recordset made;
        GetRst_Static(QStringLiteral("SELECT WarehouseID, ProductID, ProductCatID, "
                                     "LogID, LocationID, PalletID FROM tblLogDetDet "
                                     "WHERE LogDetDetID = $1"),
                      made, {qint64(newRow)});
        long log = long(made.Fields(QStringLiteral("LogID")).toLong());
        long loc = long(made.Fields(QStringLiteral("LocationID")).toLong());
        long qty = -long(units);
        double weight = 0;
        QString error;
        if (!Master_Inv_Adj(long(made.Fields(QStringLiteral("WarehouseID")).toLong()),
                            long(made.Fields(QStringLiteral("ProductID")).toLong()),
                            long(made.Fields(QStringLiteral("ProductCatID")).toLong()), log, loc,
                            long(made.Fields(QStringLiteral("PalletID")).toLong()), strUserName,
                            adjreason::kWriteOff, QString(), qty, weight, error,
                            QDateTime::currentDateTime()))
            throw DataServerError(err::InvalidProcedureCall, kSource, error);
    }
    if (rest > q) {
        rest -= q;
    } else {
        // UnAllocate still visits the remaining rows, to gather their receipts and food-box lines
        // for the sums, but no longer calls releaseRow for them.
        stopped = true;
    }
}

// Frees the boxes an order line holds in tblFoodBoxInv, which are kept apart from the component
// placements that the walk releases. Each committed box row is added to a free row of the same
// pallet and food-box order, or freed where it stands. There is no unit limit here, just as the
// components of a food-box line go whole. It changes rows, so it has to run inside UnAllocate's
// transaction.
void DataServerStock::releaseFoodBoxes(long lngOrderDetID, bool barcode,
                                       QList<ReleaseBoxTag> &boxTags)
{
    Recordset boxes;
    GetRst_Static(
        QStringLiteral("SELECT b.FoodBoxInvID, b.FBOID, b.PalletID, b.Quantity, f.FBOrderRef, "
                       "f.WarehouseID, f.ParentProductID FROM tblFoodBoxInv b INNER JOIN "
                       "tblLocation l ON l.LocationID = b.LocationID INNER JOIN tblFBO f ON "
                       "f.FBOID = b.FBOID WHERE b.OrderDetID = $1 ORDER BY b.FoodBoxInvID"),
        boxes, {qint64(lngOrderDetID)});
    for (; !boxes.eof(); boxes.MoveNext()) {
        const qint64 boxID = boxes.Fields(QStringLiteral("FoodBoxInvID")).toLong();
        const qint64 boxQty = boxes.Fields(QStringLiteral("Quantity")).toLong();
        const qint64 boxPallet = boxes.Fields(QStringLiteral("PalletID")).toLong();
        const qint64 fbo = boxes.Fields(QStringLiteral("FBOID")).toLong();
        // The committed boxes as read: $1 row, $2 order line, $3 boxes.
        const QString boxAsRead =
            QStringLiteral("FoodBoxInvID = $1 AND OrderDetID = $2 AND Quantity = $3");
        const QList<Variant> boxRead{boxID, qint64(lngOrderDetID), boxQty};
        Recordset freeBox;
        GetRst_Static(QStringLiteral("SELECT b.FoodBoxInvID, b.Quantity FROM "
                                     "tblFoodBoxInv b INNER JOIN tblLocation l ON "
                                     "l.LocationID = b.LocationID WHERE "
                                     "b.OrderDetID = 0 AND b.PalletID = $1 AND "
                                     "b.FBOID = $2 ORDER BY b.FoodBoxInvID LIMIT 1"),
                      freeBox, {boxPallet, fbo});
        // Same order as for placements: the committed row is deleted first, then its boxes are
        // added to the free row. Both statements check the values as read, so a change by another
        // session stops the release.
        if (!freeBox.eof()) {
            changeRows(*this,
                       QStringLiteral("DELETE FROM tblFoodBoxInv WHERE ") + boxAsRead
                           + QStringLiteral(" RETURNING 1"),
                       boxRead, 1);
            changeRows(*this,
                       QStringLiteral("UPDATE tblFoodBoxInv SET Quantity = Quantity + "
                                      "$1 WHERE FoodBoxInvID = $2 AND Quantity = $3 "
                                      "AND OrderDetID = 0 RETURNING 1"),
                       {boxQty, freeBox.Fields(QStringLiteral("FoodBoxInvID")).toLong(),
                        freeBox.Fields(QStringLiteral("Quantity")).toLong()},
                       1);
            // A merged row raises no tag question; only a pallet freed in place does.
            continue;
        }
        changeRows(*this,
                   QStringLiteral("UPDATE tblFoodBoxInv SET OrderDetID = 0 WHERE ") + boxAsRead
                       + QStringLiteral(" RETURNING 1"),
                   boxRead, 1);
        // The values are bound now, since the cursor will have moved on when the query runs. The
        // query selects only pallets with Printed = 0, so whoever prints has to clear that mark
        // first, as the callback in UnAllocate does.
        if (barcode)
            boxTags.append(
                {long(boxPallet),
                 {QStringLiteral("SELECT DISTINCT pl.WarehouseID, w.WarehouseRef, pl.PalletID, "
                                 "pl.ProductID, p.ProductName, p.ProductRef, 'FOOD BOX' AS "
                                 "DonorRef, 'ORDER' AS DonorName, $1::text AS LogRef, "
                                 "p.QtyPerPallet, p.HIValue, LOCALTIMESTAMP(3) AS ReceivedDate, "
                                 "NULL::timestamp AS ExpireDate FROM tblPallet pl INNER JOIN "
                                 "tblWarehouse w ON w.WarehouseID = pl.WarehouseID INNER JOIN "
                                 "tblProduct p ON p.ProductID = pl.ProductID WHERE "
                                 "pl.ProductID = $2 AND pl.LogID = $3 AND pl.WarehouseID = $4 "
                                 "AND pl.Printed = 0"),
                  {boxes.Fields(QStringLiteral("FBOrderRef")).toString(),
                   boxes.Fields(QStringLiteral("ParentProductID")), qint64(fbo),
                   boxes.Fields(QStringLiteral("WarehouseID"))}}});
    }
}

// Releases what is committed to an order line, or to a food-box line when lngFBODetID is given,
// which then takes precedence. lngReduceQuantity 0 asks for everything; a positive number is a
// limit, which food-box rows ignore. One perform block reads the rows, takes the locks, walks the
// rows and refreshes the sums, in that order. Finding nothing committed is no error. Failures come
// as exceptions, and the result is false on each normal return.
bool DataServerStock::UnAllocate(const QString &strUserName, long lngOrderDetID,
                               long lngReduceQuantity, long lngFBODetID, bool booAdjustComponents)
{
    try {
        // Line 0 would name every free row.
        if (lngFBODetID == 0 && lngOrderDetID <= 0)
            throw stock::invalidCall(
                QStringLiteral("Order line %1 is no order line to release.").arg(lngOrderDetID));
        // Zero has to pass, as it asks for the full release. A negative number would run through
        // releaseRow as negative units: it would raise the commitment and create a free row with
        // less than nothing in it.
        if (lngReduceQuantity < 0)
            throw stock::invalidCall(
                QStringLiteral("A release of %1 units is not possible.").arg(lngReduceQuantity));
        QList<long> newRows;   // new free rows on new pallets, for their tag question
        QList<ReleaseBoxTag> boxTags; // box pallets freed in place
        QList<stock::LinePair> checks;
        QList<qint64> checkCats;
        bool barcode = false, debug = false;

        perform(connection(), [&] {
            // These lists live outside the block but are filled inside it. Emptying them first
            // means that if the block is run again after a rollback, no question is asked about
            // rows that were never stored.
            newRows.clear();
            boxTags.clear();
            checks.clear();
            checkCats.clear();
            Recordset settings;
            GetRst_Static(QStringLiteral("SELECT UseBarCode, DebugMode FROM tblFoodBank ORDER BY "
                                         "FoodBankID LIMIT 1"),
                          settings);
            barcode = !settings.eof() && settings.Fields(0).toLong() != 0;
            debug = !settings.eof() && settings.Fields(1).toLong() != 0;

            const bool fboRelease = lngFBODetID != 0;
            Recordset snapshot;
            // Both queries give the same extra columns, so releaseRow can read either. By food-box
            // line, only rows with OrderDetID 0 are taken, which leaves out components that
            // already belong to an order line, and the latest order date comes first. By order
            // line, rows go by key. PickupDate is the food-box order's date in the first case and
            // the order's pickup date in the second.
            if (fboRelease)
                GetRst_Static(
                    QStringLiteral(
                        "SELECT d.*, p.UseBoxInventory, pc.ProductCatName AS CatName, "
                        "f.FBOrderDate AS PickupDate FROM tblLogDetDet d INNER JOIN tblProduct p "
                        "ON p.ProductID = d.ProductID INNER JOIN tblProductCat pc ON "
                        "pc.ProductCatID = d.ProductCatID INNER JOIN tblFBODet fd ON fd.FBODetID "
                        "= d.FBODetID INNER JOIN tblFBO f ON f.FBOID = fd.FBOID WHERE d.FBODetID "
                        "= $1 AND d.OrderDetID = 0 ORDER BY f.FBOrderDate DESC, d.LogDetDetID"),
                    snapshot, {qint64(lngFBODetID)});
            else
                GetRst_Static(
                    QStringLiteral(
                        "SELECT d.*, p.UseBoxInventory, pc.ProductCatName AS CatName, "
                        "o.PickUpDate AS PickupDate FROM tblLogDetDet d INNER JOIN tblProduct p "
                        "ON p.ProductID = d.ProductID INNER JOIN tblOrderDet od ON od.OrderDetID "
                        "= d.OrderDetID INNER JOIN tblOrder o ON o.OrderID = od.OrderID INNER "
                        "JOIN tblProduct op ON op.ProductID = od.ProductID INNER JOIN "
                        "tblProductCat pc ON pc.ProductCatID = op.ProductCatID WHERE "
                        "d.OrderDetID = $1 ORDER BY d.LogDetDetID"),
                    snapshot, {qint64(lngOrderDetID)});
            // Nothing is committed, so the block ends before it takes a lock or sets a flag.
            if (snapshot.eof())
                return;
            // Units back in free stock may land on hold.
            if (m_availabilityByCaller)
                m_availabilityRecompute = true;

            // The stock locks of every product met, in one order, before anything changes; with
            // components of food-box orders, also those of the boxes, whose orders are
            // recomputed at the end.
            QList<stock::LinePair> stockKeys;
            QList<qint64> boxLines;
            for (; !snapshot.eof(); snapshot.MoveNext()) {
                const stock::LinePair k{snapshot.Fields(QStringLiteral("WarehouseID")).toLong(),
                                        snapshot.Fields(QStringLiteral("ProductID")).toLong()};
                if (!stockKeys.contains(k))
                    stockKeys << k;
                const qint64 line = snapshot.Fields(QStringLiteral("FBODetID")).toLong();
                if (line != 0 && !fboRelease && !boxLines.contains(line))
                    boxLines << line;
            }
            // Update_Sum_FBO runs for these lines at the end. Their parent products join the list
            // now so that one sorted pass takes all the locks; a lock added later could come out
            // of order.
            if (!boxLines.isEmpty()) {
                Recordset boxes;
                GetRst_Static(QStringLiteral("SELECT DISTINCT f.WarehouseID, f.ParentProductID "
                                             "FROM tblFBODet l JOIN tblFBO f ON f.FBOID = l.FBOID "
                                             "WHERE l.FBODetID = ANY ($1::integer[]) AND "
                                             "f.WarehouseID IS NOT NULL AND f.ParentProductID IS "
                                             "NOT NULL"),
                              boxes, {sql::keyArray(boxLines)});
                for (; !boxes.eof(); boxes.MoveNext()) {
                    const stock::LinePair k{boxes.Fields(0).toLong(), boxes.Fields(1).toLong()};
                    if (!stockKeys.contains(k))
                        stockKeys << k;
                }
            }
            // Two sessions that need the same products lock them in the same order, by warehouse
            // and then product, so they cannot each hold a lock the other is waiting for. The
            // locks last until the transaction ends.
            std::sort(stockKeys.begin(), stockKeys.end());
            for (const stock::LinePair &k : stockKeys)
                Execute_SQL(stock::lockStock(k.first, k.second));

            // The loop above left the cursor at the end, hence MoveFirst. For an order line the
            // first row can speak for all, because each row carries the category of the one
            // ordered product.
            const bool firstIsFoodBox = [&] {
                snapshot.MoveFirst();
                return snapshot.Fields(QStringLiteral("CatName")).toString().toUpper()
                       == QLatin1String("FOOD BOX");
            }();

            // Filled by position, so the values must follow the member order of ReleaseWalk. Two
            // of the neighbouring flags swapped would still compile.
            ReleaseWalk walk{strUserName,         lngOrderDetID, lngFBODetID,
                             booAdjustComponents, fboRelease,    barcode,
                             lngReduceQuantity,   false,         newRows};
            QSet<stock::LinePair> pairs;
            QSet<qint64> fboLines;
            for (snapshot.MoveFirst(); !snapshot.eof(); snapshot.MoveNext()) {
                const qint64 logID = snapshot.Fields(QStringLiteral("LogID")).toLong();
                const qint64 productID = snapshot.Fields(QStringLiteral("ProductID")).toLong();
                const qint64 catID = snapshot.Fields(QStringLiteral("ProductCatID")).toLong();
                const qint64 rowFbo = snapshot.Fields(QStringLiteral("FBODetID")).toLong();
                pairs.insert({logID, productID});
                // checks and checkCats run in step by index, for the balance check after the
                // commit. A receipt and product met in two categories is listed once, with the
                // category met first.
                if (!checks.contains(stock::LinePair{logID, productID})) {
                    checks << stock::LinePair{logID, productID};
                    checkCats << catID;
                }
                if (rowFbo != 0 && !fboRelease)
                    fboLines.insert(rowFbo);
                if (walk.stopped)
                    continue;
                releaseRow(walk, snapshot);
            }

            // The walk frees only component placements; without this call the boxes themselves
            // would stay on the order line.
            if (firstIsFoodBox)
                releaseFoodBoxes(lngOrderDetID, barcode, boxTags);

            // An order line's own product only: a food box's components are not the line's.
            const QString sums = stock::lineSums(
                pairs, fboRelease || firstIsFoodBox || pairs.isEmpty()
                           || !availabilityLater(pairs, pairs.begin()->second));
            // Run after the walk and the box release, so that the database function sees the rows
            // as they now stand.
            if (!sums.isEmpty())
                Execute_SQL(sums);
            // A set has no fixed order, so the lines are sorted to be updated in the same sequence
            // each time. In a release by food-box line the set is empty and the loop does nothing.
            QList<qint64> fbos(fboLines.begin(), fboLines.end());
            std::sort(fbos.begin(), fbos.end());
            for (qint64 fboLine : fbos) {
                long fbo = 0;
                Update_Sum_FBO(fbo, long(fboLine));
            }
        });

        // Questions only once the release is stored, and the caller's operation around it too:
        // nobody waits on its locks while the user answers. The release is in by then: a tag
        // that fails says so and undoes nothing.
        connection().afterCommit([this, strUserName, newRows, boxTags, checks, checkCats, debug] {
            // With an operation of the caller's around this one, the callback can run after
            // UnAllocate has returned. It therefore works on copies of the lists and has a try of
            // its own, and this object must still exist then.
            try {
                for (long newRow : newRows) {
                    Recordset pallet;
                    GetRst_Static(
                        QStringLiteral("SELECT PalletID FROM tblLogDetDet WHERE LogDetDetID = $1"),
                        pallet, {qint64(newRow)});
                    // The row may have been removed again since the commit, and then there is
                    // nothing to tag.
                    if (pallet.eof())
                        continue;
                    const long palletID = long(pallet.Fields(0).toLong());
                    if (!dialogs().askYesNo(QStringLiteral("Do you want to print new Pallet Tag?")))
                        continue;
                    QString type = QStringLiteral("PalletTag");
                    // Printed is set only once the label is out; a refusal or a failed print
                    // leaves the mark as it was.
                    if (Print_Label(strUserName, type, newRowTagQuery(newRow)))
                        Execute_SQL(
                            QStringLiteral("UPDATE tblPallet SET Printed = 1 WHERE PalletID = $1"),
                            {qint64(palletID)});
                    else
                        dialogs().inform(QStringLiteral("Label failed to print!"));
                }
                for (const ReleaseBoxTag &tag : boxTags) {
                    if (!dialogs().askYesNo(QStringLiteral("Do you want to print the Pallet Tag?")))
                        continue;
                    // The tag's query finds only pallets with Printed = 0, and this one may have
                    // been printed before. Without clearing the mark first the query could come
                    // back empty. If printing fails, the mark stays at 0.
                    Execute_SQL(
                        QStringLiteral("UPDATE tblPallet SET Printed = 0 WHERE PalletID = $1"),
                        {qint64(tag.palletID)});
                    QString type = QStringLiteral("PalletTag");
                    if (Print_Label(strUserName, type, tag.query))
                        Execute_SQL(
                            QStringLiteral("UPDATE tblPallet SET Printed = 1 WHERE PalletID = $1"),
                            {qint64(tag.palletID)});
                }
                if (debug)
                    for (int i = 0; i < checks.size(); ++i)
                        Find_Unbalanced_Records(QStringLiteral("UnAllocate"),
                                                long(checks.at(i).first), long(checks.at(i).second),
                                                long(checkCats.at(i)));
            } catch (const DataServerError &e) {
                showError(dialogs(), e, Dialogs::Icon::Critical);
            }
        });
        return false;
    } catch (const DataServerError &e) {
        throw raised(e);
    }
}

} // namespace quiv
