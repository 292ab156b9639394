/*
 * Builds the queries behind two list windows, one of bills of materials and one of food-box
 * orders, and opens those windows from the menu. Each window is kept by showKept, which receives a
 * function that gives the list its key column, entry form and captioned queries. The button
 * captions passed along follow the order of those queries, with the "New" button last, so a query
 * added or moved in one place must be matched in the other. The menu commands collect the services
 * at the moment of the click and pass them to the function that shows the window.
 */
#include "desk/orders/foodbox/FoodBoxLists.h"

#include "desk/common/ClientContext.h"
#include "desk/lists/frmSearch.h"
#include "desk/lists/frmSearchIrop.h"
#include "desk/orders/foodbox/Registration.h"
#include "desk/orders/lists/KeptList.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"

namespace quiv::desk::orders::foodbox {
namespace {

// The products listed as bills: every product of the category "Food Box" and every product
// with lines, active or not as the condition says. The interop grid shows one level: the
// lines and their choices are the form's.
QString billsSQL(const char *activity)
{
    // The outer join keeps a "Food Box" product that has no lines yet. DISTINCT is needed because
    // the join gives a product with five lines five rows. The parentheses around the OR keep the
    // activity condition applying to both kinds of product; a condition that itself contains OR
    // must bring its own.
    return QStringLiteral(
               "SELECT DISTINCT tblProduct.ProductID, tblProduct.ProductRef, "
               "tblProduct.ProductName, tblProductCat.ProductCatID, tblProductCat.ProductCatName "
               "FROM tblProduct INNER JOIN tblProductCat ON tblProduct.ProductCatID = "
               "tblProductCat.ProductCatID LEFT OUTER JOIN tblBOMDet ON tblProduct.ProductID = "
               "tblBOMDet.ParentProductID WHERE (tblProductCat.ProductCatName = 'Food Box' OR "
               "tblBOMDet.BOMDetID IS NOT NULL) AND %1 ORDER BY tblProduct.ProductRef")
        .arg(QLatin1String(activity));
}

// The orders whose shipped quantity does or does not reach the ordered one, each with its lines
// and, under each line, the stock tied to it by product (picked or on agency orders too).
QString ordersSQL(const char *comparison)
{
    // With "<>", an order of 100 with 40 shipped is listed as open with 60 remaining; with "=", it
    // is listed once 100 are shipped. An order shipped beyond its quantity, say 105 of 100, stays
    // among the open ones with -5 remaining.
    const QString orders = QStringLiteral("tblFBO.OrderQuantity %1 tblFBO.ShippedQuantity")
                               .arg(QLatin1String(comparison));
    // Three levels: orders, their lines matched by FBOID, and tied stock matched by FBODetID.
    // RELATE only matches rows already fetched, so each inner SELECT repeats the order condition
    // to avoid reading the lines of every order; the one arg call fills all three places. The
    // innermost level adds up placements: 30 and 20 of one product and category under a line show
    // as a single row of 50. A line appears only while its bill line exists, because of the inner
    // join.
    return QStringLiteral(
               "SHAPE {SELECT tblFBO.FBOID, tblFBO.FBOrderRef, tblFBO.ParentProductID, "
               "tblFBO.FBOrderDate, tblFBO.OrderQuantity, tblFBO.ShippedQuantity, "
               "tblFBO.OrderQuantity - tblFBO.ShippedQuantity AS RemainingQuantity, "
               "tblFBO.Status, tblProduct.ProductRef, tblProduct.ProductName, "
               "tblWarehouse.WarehouseName, tblFBO.SumWeight FROM tblFBO INNER JOIN tblWarehouse "
               "ON tblFBO.WarehouseID = tblWarehouse.WarehouseID INNER JOIN tblProduct ON "
               "tblFBO.ParentProductID = tblProduct.ProductID WHERE %1 ORDER BY tblFBO.FBOID} "
               "AS FBOTop APPEND ((SHAPE {SELECT tblFBODet.FBODetID, tblFBODet.FBOID, "
               "tblFBODet.BOMDetID, tblFBODet.RequiredQuantity, tblFBODet.AllocatedQuantity, "
               "tblFBODet.ShippedQuantity, tblBOMDet.Description, tblBOMDet.QuantityPer, "
               "tblBOMDet.Comment, tblFBODet.SumWeight FROM tblFBODet INNER JOIN tblBOMDet ON "
               "tblFBODet.BOMDetID = tblBOMDet.BOMDetID WHERE tblFBODet.FBOID IN (SELECT FBOID "
               "FROM tblFBO WHERE %1) ORDER BY tblFBODet.FBODetID} AS FBODet APPEND ({SELECT "
               "tblProduct.ProductRef, tblProduct.ProductName, tblProductCat.ProductCatName, "
               "SUM(tblLogDetDet.Quantity) AS SumOfQuantity, tblLogDetDet.FBODetID, "
               "tblFBODet.FBOID FROM tblLogDetDet INNER JOIN tblProduct ON "
               "tblLogDetDet.ProductID = tblProduct.ProductID INNER JOIN tblProductCat ON "
               "tblLogDetDet.ProductCatID = tblProductCat.ProductCatID INNER JOIN tblFBODet ON "
               "tblLogDetDet.FBODetID = tblFBODet.FBODetID WHERE tblFBODet.FBOID IN (SELECT "
               "FBOID FROM tblFBO WHERE %1) GROUP BY tblProduct.ProductRef, "
               "tblProduct.ProductName, tblProductCat.ProductCatName, tblLogDetDet.FBODetID, "
               "tblFBODet.FBOID ORDER BY tblProduct.ProductRef} AS FBODetDet RELATE 'FBODetID' "
               "TO 'FBODetID') AS FBODetDet) AS FBODet RELATE 'FBOID' TO 'FBOID') AS FBODet")
        .arg(orders);
}

} // namespace

void setBOMListProperties(lists::SearchLogic &logic, const QString &connectData)
{
    // The active query must stay first, since Show_BOMList asks for it as number 0. The second
    // condition is the opposite of the first: one flag is enough, so an active product with an
    // inactive bill is listed as inactive.
    setListViews(logic, QStringLiteral("BOM"), QStringLiteral("ProductID"), connectData,
                 QStringLiteral("frmBOM"),
                 {{QStringLiteral("Bill Of Materials"),
                   billsSQL("tblProduct.Inactive = 0 AND tblProduct.BOMInactive = 0")},
                  {QStringLiteral("Inactive Bill Of Materials"),
                   billsSQL("(tblProduct.Inactive <> 0 OR tblProduct.BOMInactive <> 0)")}});
}

void setFBOListProperties(lists::SearchLogic &logic, const QString &connectData)
{
    // The quantities alone decide the list. An order moves to the closed ones when shipped equals
    // ordered, whatever its Status says.
    setListViews(logic, QStringLiteral("FBO"), QStringLiteral("FBOID"), connectData,
                 QStringLiteral("frmFBO"),
                 {{QStringLiteral("Open Food Box Orders"), ordersSQL("<>")},
                  {QStringLiteral("Closed Food Box Orders"), ordersSQL("=")}});
}

lists::frmSearchIrop *Show_BOMList(const lists::InteropServices &services, QWidget *parent)
{
    lists::frmSearchIrop *w = showKept<lists::frmSearchIrop>(
        QStringLiteral("frmBOMList"), services, parent, &setBOMListProperties,
        {"&1 Bills of Material", "&2 Inactive", "   &New BOM"});
    // The active bills again, under their own caption, whichever list was shown before.
    w->showQuery(0);
    services.setPointer(false);
    return w;
}

lists::frmSearch *ShowFBOList(const lists::SearchServices &services, QWidget *parent)
{
    // Unlike Show_BOMList, this does not choose a query itself; which of the two lists comes up is
    // left to showKept.
    lists::frmSearch *w = showKept<lists::frmSearch>(
        QStringLiteral("frmFBOList"), services, parent, &setFBOListProperties,
        {" &1 Open FBOs", "  &2 Closed FBOs", "   &New FBO"});
    services.setPointer(false);
    return w;
}

void registerFoodBoxLists(common::ClientContext &context)
{
    // The commands hold a reference to the context, so it must outlive the menu entries.
    MenuCommands &menu = context.menu();
    menu.add(QStringLiteral("mnuMaintFBBom"),
             [&context] { Show_BOMList(lists::interopServices(context)); });
    menu.add(QStringLiteral("mnuMaintFBOrders"),
             [&context] { ShowFBOList(lists::searchServices(context)); });
}

} // namespace quiv::desk::orders::foodbox
