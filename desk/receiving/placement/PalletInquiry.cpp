/*
 * Shows the stock of one pallet or one location in a list window that is kept and filled again for
 * each inquiry. The statements come from two builders, one for placement rows and one for finished
 * food boxes, which stockAt joins with UNION. Show_PalletInquiry puts the statements into the
 * window's list properties, sets the buttons to suit the mode and then has the grid built. The
 * registered opener reaches the same function with the mode and key taken from the request.
 */
#include "desk/receiving/placement/PalletInquiry.h"

#include "client/ActionStrip.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/ClientContext.h"
#include "desk/common/KeptWindows.h"
#include "desk/lists/SearchLogic.h"
#include "desk/lists/frmSearch.h"
#include "desk/receiving/placement/Registration.h"
#include "desk/shell/FormRegistry.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>

namespace quiv::desk::receiving::placement {
namespace {

// A placement row with its order, receipt, product, location and warehouse. `location`: the
// location lists' form (the row's own pick-up date, no agency, every location kept).
QString placementPart(bool location)
{
    // UNION pairs columns by position and takes the names from this first part. A column added,
    // removed or moved here needs the same change in foodBoxPart, under the same `location`
    // condition.
    QString s =
        QStringLiteral("SELECT tblLogDetDet.ProductID AS ReturnID, tblLogDetDet.LogDetDetID, "
                       "tblLogDetDet.TransDate, tblLogDetDet.ProductID, tblLogDetDet.ProductCatID, "
                       "tblLogDetDet.WarehouseID, tblLogDetDet.LogID, tblLogDetDet.OrderDetID, "
                       "tblLocation.LocationID, tblLogDetDet.Quantity, ");
    s += location ? QStringLiteral("tblLogDetDet.PickedUp, ")
                  : QStringLiteral("tblOrder.PickUpDate AS PickUpDate, ");
    // ROUND with a number of decimals needs a numeric in PostgreSQL, hence the cast. The total
    // below is worked out from the unrounded weight: 12 pieces of 2.345 show a weight of 2.35 and
    // a total of 28.14, not 28.20.
    s += QStringLiteral("ROUND(CAST(tblLogDetDet.Weight AS numeric), 2) AS Weight, ");
    if (!location)
        s += QStringLiteral("ROUND(CAST(tblLogDetDet.Quantity * tblLogDetDet.Weight AS numeric), "
                            "2) AS \"Total Weight\", ");
    s += QStringLiteral(
        "tblLogDetDet.PickedDate, tblLogDetDet.PickedBy, tblLogDetDet.PickedQty, "
        "tblLogDetDet.PalletID AS Pallet, tblLocation.LocationName, tblLocation.LocationType, "
        "tblLocation.Inactive, tblProduct.ProductRef, tblProduct.ProductName, "
        "tblProductCat.ProductCatName, tblLog.LogRef, tblLog.LogDate, "
        "tblWarehouse.WarehouseName, ");
    if (!location)
        s += QStringLiteral("tblAgency.AgencyName, ");
    // The receipt type is tested first, so a pre-receipt row shows PreReceipt even when its
    // OrderDetID is 0.
    s += QStringLiteral("CASE WHEN tblLog.LogType = 'PreReceipt' THEN 'PreReceipt' WHEN "
                        "tblLogDetDet.OrderDetID = 0 THEN 'STOCK' ELSE tblOrder.OrderRef END AS "
                        "OrderRef");
    // Confirmed needs an order that the join found, a nonzero OrderDetID and an order marked as
    // picked up; any other row shows an empty text.
    if (!location)
        s += QStringLiteral(", CASE WHEN tblOrder.OrderRef IS NOT NULL AND tblLogDetDet.OrderDetID "
                            "<> 0 AND tblOrder.PickedUp <> 0 THEN 'Y' ELSE '' END AS Confirmed");
    // The outer join keeps a location that holds no placement: its row comes back with null
    // placement columns. With the LEFT JOIN of the pallet form an empty location would give no
    // row.
    s += location ? QStringLiteral(" FROM tblLogDetDet FULL OUTER JOIN tblLocation ON "
                                   "tblLogDetDet.LocationID = tblLocation.LocationID ")
                  : QStringLiteral(" FROM tblLogDetDet LEFT JOIN tblLocation ON "
                                   "tblLogDetDet.LocationID = tblLocation.LocationID ");
    s += QStringLiteral("LEFT JOIN tblOrderDet ON tblLogDetDet.OrderDetID = tblOrderDet.OrderDetID "
                        "LEFT JOIN tblOrder ON tblOrderDet.OrderID = tblOrder.OrderID ");
    if (!location)
        s += QStringLiteral("LEFT JOIN tblAgency ON tblOrder.AgencyID = tblAgency.AgencyID ");
    // These are left joins so that a placement stays in the list when its receipt, category,
    // product or warehouse row is not found.
    s += QStringLiteral(
        "LEFT JOIN tblLog ON tblLogDetDet.LogID = tblLog.LogID "
        "LEFT JOIN tblProductCat ON tblLogDetDet.ProductCatID = tblProductCat.ProductCatID "
        "LEFT JOIN tblProduct ON tblLogDetDet.ProductID = tblProduct.ProductID "
        "LEFT JOIN tblWarehouse ON tblLogDetDet.WarehouseID = tblWarehouse.WarehouseID");
    return s;
}

// A finished food box in stock, in the columns of the placement part.
QString foodBoxPart(bool location)
{
    // A food box has no placement row, so LogDetDetID is 0. Its FBOID fills the LogID column, and
    // its order reference and date fill those of the receipt.
    QString s = QStringLiteral(
        "SELECT tblProduct.ProductID AS ReturnID, 0 AS LogDetDetID, tblFBO.FBOrderDate, "
        "tblFBO.ParentProductID, tblProduct.ProductCatID, tblFBO.WarehouseID, tblFBO.FBOID, "
        "tblFoodBoxInv.OrderDetID, tblLocation.LocationID, tblFoodBoxInv.Quantity, ");
    // The typed NULL holds the place of the placement part's PickedUp column.
    s += location ? QStringLiteral("CAST(NULL AS timestamp), ")
                  : QStringLiteral("tblOrder.PickUpDate, ");
    // The weight of one box is the summed weight over the ordered quantity: 500 for 40 boxes gives
    // 12.50. NULLIF makes the result null for an order quantity of 0, where the division would
    // otherwise fail the whole statement.
    s += QStringLiteral("ROUND(CAST(tblFBO.SumWeight / NULLIF(tblFBO.OrderQuantity, 0) AS "
                        "numeric), 2), ");
    if (!location)
        s += QStringLiteral("ROUND(CAST(tblFoodBoxInv.Quantity * (tblFBO.SumWeight / "
                            "NULLIF(tblFBO.OrderQuantity, 0)) AS numeric), 2), ");
    // The picked quantity is all or nothing: the full quantity once the order line has a
    // completion date, otherwise 0.
    s += QStringLiteral(
        "tblOrderDet.PickedCompleteDate, tblOrderDet.PickedCompleteBy, CASE WHEN "
        "tblOrderDet.PickedCompleteDate IS NOT NULL THEN tblFoodBoxInv.Quantity ELSE 0 END, "
        "tblFoodBoxInv.PalletID, tblLocation.LocationName, tblLocation.LocationType, "
        "tblLocation.Inactive, tblProduct.ProductRef, tblProduct.ProductName, "
        "tblProductCat.ProductCatName, tblFBO.FBOrderRef, tblFBO.FBOrderDate, "
        "tblWarehouse.WarehouseName, ");
    if (!location)
        s += QStringLiteral("tblAgency.AgencyName, ");
    s += QStringLiteral("CASE WHEN tblFoodBoxInv.OrderDetID = 0 THEN 'STOCK' ELSE "
                        "tblOrder.OrderRef END");
    if (!location)
        s +=
            QStringLiteral(", CASE WHEN tblOrder.OrderRef IS NOT NULL AND tblFoodBoxInv.OrderDetID "
                           "<> 0 AND tblOrder.PickedUp <> 0 THEN 'Y' ELSE '' END");
    // The inner joins leave out a box without its food box order, location, product, category or
    // warehouse. The order tables are joined loosely because a box in stock has no order line.
    s += QStringLiteral(
        " FROM tblFoodBoxInv INNER JOIN tblFBO ON tblFoodBoxInv.FBOID = tblFBO.FBOID "
        "INNER JOIN tblLocation ON tblFoodBoxInv.LocationID = tblLocation.LocationID "
        "INNER JOIN tblProduct ON tblFBO.ParentProductID = tblProduct.ProductID "
        "INNER JOIN tblProductCat ON tblProduct.ProductCatID = tblProductCat.ProductCatID "
        "INNER JOIN tblWarehouse ON tblFBO.WarehouseID = tblWarehouse.WarehouseID "
        "LEFT JOIN tblOrderDet ON tblFoodBoxInv.OrderDetID = tblOrderDet.OrderDetID "
        "LEFT JOIN tblOrder ON tblOrderDet.OrderID = tblOrder.OrderID ");
    if (!location)
        s += QStringLiteral("LEFT JOIN tblAgency ON tblOrder.AgencyID = tblAgency.AgencyID");
    return s;
}

// What is in stock at a pallet or location: the placement rows no order has taken away that
// `placed` keeps, with the finished food boxes that `boxed` keeps.
QString stockAt(bool location, const QString &placed, const QString &boxed)
{
    // A row without an order has a null PickedUp from the left join, so null must pass as well as
    // 0. `placed` follows an AND, so a condition containing OR has to bring its own parentheses,
    // as the one of locationStock does.
    return placementPart(location)
           + QStringLiteral(" WHERE (tblOrder.PickedUp = 0 OR tblOrder.PickedUp IS NULL) AND ")
           + placed + QStringLiteral(" UNION ") + foodBoxPart(location) + QStringLiteral(" WHERE ")
           + boxed;
}

QWidget *openInquiry(common::ClientContext &context, const OpenRequest &request)
{
    // A request without a mode gives an empty text, which matches neither inquiry and leaves the
    // window's list as it stands. A selected value that is not a number becomes key 0.
    return Show_PalletInquiry(lists::searchServices(context),
                              request.pass.value(QStringLiteral("Mode")).toString(),
                              long(request.selected.toLong()));
}

} // namespace

// Pallet 0 stands for "no pallet": it is never an inquiry's pallet.
QString InquiryQueries::palletStock(long p)
{
    // Emptied placements are left out by the quantity test, which applies to the placement part
    // only.
    return stockAt(false,
                   QStringLiteral("tblLogDetDet.Quantity > 0 AND tblLogDetDet.PalletID = %1 AND "
                                  "tblLogDetDet.PalletID <> 0")
                       .arg(sql::number(p)),
                   QStringLiteral("tblFoodBoxInv.PalletID = %1 AND tblFoodBoxInv.PalletID <> 0")
                       .arg(sql::number(p)));
}

QString InquiryQueries::palletHistory(long p)
{
    // There is no test of quantity or pick-up here, so rows that were emptied or taken away by an
    // order appear too. Food boxes are not part of the history.
    return placementPart(false)
           + QStringLiteral(" WHERE tblLogDetDet.PalletID = %1 AND tblLogDetDet.PalletID <> 0")
                 .arg(sql::number(p));
}

QString InquiryQueries::palletAdjustments(long p)
{
    // AdjWeight is shown under the name Total Weight, the heading the stock list of a pallet uses
    // as well. The inner joins leave out an adjustment whose receipt, product or warehouse is not
    // found.
    return QStringLiteral(
               "SELECT tblLogAdjust.TransDate, tblLogAdjust.AdjQty AS Quantity, "
               "tblLogAdjust.Weight, tblLogAdjust.AdjWeight AS \"Total Weight\", "
               "tblLogAdjust.UserName, tblLogAdjust.PalletID, tblProduct.ProductRef, "
               "tblProduct.ProductName, tblLog.LogRef, tblLog.LogDate, tblWarehouse.WarehouseName "
               "FROM tblLogAdjust INNER JOIN tblLog ON tblLogAdjust.LogID = tblLog.LogID "
               "INNER JOIN tblProduct ON tblLogAdjust.ProductID = tblProduct.ProductID "
               "INNER JOIN tblWarehouse ON tblLogAdjust.WarehouseID = tblWarehouse.WarehouseID "
               "WHERE tblLogAdjust.PalletID = %1 AND tblLogAdjust.PalletID <> 0")
        .arg(sql::number(p));
}

QString InquiryQueries::locationStock(long l)
{
    // The null quantity lets through the row of an empty location that the FULL OUTER JOIN
    // produces; its order is null too, so it also passes the test in stockAt. That test covers
    // placements only, so the food boxes repeat it in their own condition.
    return stockAt(
        true,
        QStringLiteral("(tblLogDetDet.Quantity > 0 OR tblLogDetDet.Quantity IS NULL) AND "
                       "tblLocation.LocationID = %1")
            .arg(sql::number(l)),
        QStringLiteral("(tblOrder.PickedUp IS NULL OR tblOrder.PickedUp = 0) AND "
                       "tblLocation.LocationID = %1")
            .arg(sql::number(l)));
}

lists::frmSearch *Show_PalletInquiry(const lists::SearchServices &services, const QString &mode,
                                     long key)
{
    // Handling the pending events here lets the busy pointer appear before the window is made and
    // the queries run.
    services.setPointer(true);
    QCoreApplication::processEvents();
    lists::frmSearch *w =
        services.keptWindows().keep<lists::frmSearch>(QStringLiteral("Inventory Detail"), [&] {
            // These settings are the same for every inquiry, so they are made once with the
            // window. Those that depend on the key are set on each call below.
            auto *made = new lists::frmSearch(services);
            lists::ListProperties l = made->logic().list();
            l.PassName = QStringLiteral("Inventory Detail");
            l.PassColID = QStringLiteral("LogDetDetID");
            l.PassCAP[0] = QStringLiteral("Available Inventory");
            l.PassConnect = services.connectData;
            l.PassForm = QStringLiteral("frmReceiptDetDet");
            made->logic().setList(std::move(l));
            return made;
        });
    // Starts from the window's present properties, so the fixed settings stay. A location inquiry
    // replaces only the first statement; the second and third may still belong to an earlier
    // pallet, which is why their buttons depend on `pallet` below.
    lists::ListProperties l = w->logic().list();
    const bool pallet = mode == QLatin1String("PalletInquiry");
    const bool location = mode == QLatin1String("LocationInquiry");
    w->show();
    QString title;
    if (pallet) {
        title = QStringLiteral("Pallet Inquiry : ") + QString::number(key);
        // The first button brings back this pallet's own stock.
        l.PassSQL[0] = InquiryQueries::palletStock(key);
        l.PassSQL[1] = InquiryQueries::palletHistory(key);
        l.PassCAP[1] = QStringLiteral("History for Pallet ID ") + QString::number(key);
        l.PassCAP[2] = QStringLiteral("Adjustments for Pallet ID ") + QString::number(key);
        l.PassSQL[2] = InquiryQueries::palletAdjustments(key);
    } else if (location) {
        // The name is needed only for the title. If the location is not found, the title ends
        // after the colon and the inquiry goes on.
        Recordset r;
        services.data->GetRst_Static(
            QStringLiteral("SELECT LocationName, LocationRef FROM tblLocation WHERE LocationID = ")
                + sql::number(key),
            r);
        title =
            QStringLiteral("Location Inquiry : ") + (r.eof() ? QString() : r.Fields(0).toString());
        l.PassSQL[0] = InquiryQueries::locationStock(key);
    }
    // The list must be in place before the query index is set and the grid is built from it.
    w->logic().setList(std::move(l));
    if (pallet || location) {
        // The kept window may still stand on History or Adjustments from an earlier inquiry, so it
        // is set back to the first statement.
        w->logic().setQueryIndex(0);
        w->setAction(client::ActionStrip::kQuery1, true, QStringLiteral("    &1 Available"));
        w->setAction(client::ActionStrip::kQuery2, pallet, QStringLiteral("    &2 History"));
        w->setAction(client::ActionStrip::kQuery3, pallet, QStringLiteral("    &3 Adjustments"));
        w->setAction(client::ActionStrip::kQuery4, false);
        w->setAction(client::ActionStrip::kNewRecord, false);
        w->cmdSeparator[client::ActionStrip::kQuery3]->setVisible(pallet);
        w->cmdSeparator[client::ActionStrip::kQuery4]->setVisible(pallet);
        w->Setup_Grid();
        w->setWindowTitle(title);
    }
    w->raise();
    services.setPointer(false);
    return w;
}

void registerPalletInquiry(common::ClientContext &context)
{
    // The lambda keeps a reference to the context, so the context must outlive the registered
    // entry.
    context.forms().add(QStringLiteral("Show_PalletInquiry"),
                        [&context](const OpenRequest &r) { return openInquiry(context, r); });
}

} // namespace quiv::desk::receiving::placement
