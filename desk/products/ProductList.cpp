/*
 * Shows the product list in one window kept for the program run, and builds the statement behind
 * the inquiry of a single product. registerProductList offers the list to the form registry and
 * the menu; the inquiry is added by setReceiptSQL, once the receipt side has supplied its
 * statements. Both ways lead to Show_ProductList, where the mode decides between the active
 * products and an inquiry. g_receiptSQL is shared by the functions here, and an empty one means
 * that only the "KELM" inquiry can be built.
 */
#include "desk/products/ProductList.h"

#include "client/ActionStrip.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/ClientContext.h"
#include "desk/common/InventoryQueries.h"
#include "desk/common/KeptWindows.h"
#include "desk/common/ReferenceQueries.h"
#include "desk/lists/ListFront.h"
#include "desk/lists/frmSearch.h"
#include "desk/products/Registration.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"
#include "platform/dialogs/Dialogs.h"

#include <QCoreApplication>
#include <QPointer>

namespace quiv::desk::products {
namespace {

// One provider for the whole program, empty until setReceiptSQL fills it.
ReceiptSQL g_receiptSQL;

QWidget *openInquiry(common::ClientContext &context, const OpenRequest &request)
{
    // A request without "Mode" gives an empty text, and Show_ProductList then opens the ordinary
    // list of active products.
    const QString mode = request.pass.value(QStringLiteral("Mode")).toString();
    Show_ProductList(lists::searchServices(context), nullptr, mode,
                     long(request.selected.toLong()));
    return nullptr;
}

QWidget *openFromRegistry(common::ClientContext &context, const OpenRequest &)
{
    Show_ProductList(lists::searchServices(context));
    return nullptr; // the kept window is already shown; nothing more to host
}

} // namespace

void setReceiptSQL(common::ClientContext &context, ReceiptSQL receiptSQL)
{
    // Asked before the new provider is stored, as afterwards the difference is gone. Replacing one
    // provider by another changes the statements only and adds no second registration. The
    // registered function holds the context by reference, so the context must outlive its use.
    const bool first = !g_receiptSQL;
    g_receiptSQL = std::move(receiptSQL);
    if (first && g_receiptSQL)
        context.forms().add(QStringLiteral("Show_ProductList"),
                            [&context](const OpenRequest &r) { return openInquiry(context, r); });
}

bool productInquiryAvailable() { return bool(g_receiptSQL); }

QString productInquirySQL(long productID, const QString &customerType, const ReceiptSQL &receiptSQL)
{
    const QString k = sql::number(qint64(productID));
    // This layout comes from one routine and returns before receiptSQL is called, so it works with
    // an empty provider. For other customer types the provider must be set, because calling an
    // empty std::function throws.
    if (customerType == QLatin1String("KELM"))
        return QStringLiteral("SELECT * FROM procProductProductKELM(") + k + QLatin1Char(')');
    // Only the heading differs: in both cases the column shows the code name found through
    // SecHarvType.
    const QString type = customerType == QLatin1String("WLB") ? QStringLiteral("\"Product Type\"")
                                                              : QStringLiteral("\"FA Type\"");
    // Qty Per Pallet multiplies by the HI when there is one: 10 with an HI of 5 gives 50, with 0
    // or null it stays 10. Available is the stock on hand less the four claims on it: 100 on hand
    // with 10, 20, 5 and 5 claimed leaves 60. The inner join drops a product without a totals row,
    // while the left joins keep one whose codes are missing. tblCode is joined twice, once for
    // each code type.
    const QString product =
        QStringLiteral(
            "SELECT tblProduct.ProductID, tblProduct.ProductRef, tblProduct.ProductName, "
            "tblProduct.ProductCatID, tblProductCat.ProductCatName, tblCode.CodeName AS ")
        + type
        + QStringLiteral(
            ", tblProduct.StorageID, tblProduct.ClassID, tblProduct.ReorderPoint, "
            "(CASE WHEN tblProduct.HIValue <> 0 THEN tblProduct.QtyPerPallet * "
            "tblProduct.HIValue ELSE tblProduct.QtyPerPallet END) AS \"Qty Per Pallet\", "
            "tblUnitMeasure.UnitMeasureName, tblProduct.LastShipped, tblProduct.Packing, "
            "tblProduct.UnitWeight, tblCode_1.CodeName AS Storage, tblProduct.MixedProduct, "
            "t.\"On Hand\", t.\"On Hold\", t.Committed AS \"Committed\", t.\"On Alloc\", "
            "t.\"On Order NC\", t.\"On Hand\" - (t.\"On Hold\" + t.Committed + "
            "t.\"On Alloc\" + t.\"On Order NC\") AS Available "
            "FROM tblProduct INNER JOIN qryProductTotals t ON t.ProductID = tblProduct.ProductID "
            "LEFT JOIN tblUnitMeasure ON tblUnitMeasure.UnitMeasureID = tblProduct.UnitMeasureID "
            "LEFT JOIN tblProductCat ON tblProductCat.ProductCatID = tblProduct.ProductCatID "
            "LEFT JOIN tblCode ON tblProduct.SecHarvType = tblCode.CodeID "
            "AND tblCode.CodeTypeID = 'PrSecHar' "
            "LEFT JOIN tblCode tblCode_1 ON tblProduct.StorageID = tblCode_1.CodeID "
            "AND tblCode_1.CodeTypeID = 'PrStr' "
            "WHERE tblProduct.ProductID = ")
        + k;
    // Three levels: the product, its stock per warehouse, and the placements in each warehouse.
    const QString warehouses =
        common::InventorySummarySQL(QStringLiteral("InvWarehouseSum"), productID);
    // Donor and receipt go in as 0, so the product key alone is given to the statement.
    const QString placements = receiptSQL(QStringLiteral("LogLocations"), 0, 0, productID);
    // The parts are nested by their key columns: the warehouse rows need ProductID to hang under
    // the product, and both they and the placements need WarehouseID. Removing one of these
    // columns from a part breaks its RELATE.
    return QStringLiteral("SHAPE {") + product + QStringLiteral("} AS OrderID APPEND ((SHAPE {")
           + warehouses + QStringLiteral("} AS OrderDetID APPEND ({") + placements
           + QStringLiteral("} AS OrderDetGrantID RELATE 'WarehouseID' TO 'WarehouseID', "
                            "'ProductID' TO 'ProductID') AS OrderDetGrantID) AS OrderDetID "
                            "RELATE 'ProductID' TO 'ProductID') AS OrderID");
}

void setProductListProperties(lists::SearchLogic &logic, const QString &connectData)
{
    // Starts from the properties the logic already has, so those not named below keep their
    // values.
    lists::ListProperties l = logic.list();
    l.PassName = QStringLiteral("Product");
    l.PassColID = QStringLiteral("ProductID");
    l.PassCAP = {QStringLiteral("Products"), QStringLiteral("InActive Products"),
                 QStringLiteral("Inventory"), QStringLiteral("Products with Combined Inventory")};
    // Statements and captions belong together by position, and the four query buttons set in
    // Show_ProductList follow the same order. The active products must stay first, because that
    // function selects them as index 0.
    l.PassSQL = {QStringLiteral("SELECT * FROM procProductProducts()"),
                 QStringLiteral("SELECT * FROM procProductInactive()"),
                 QStringLiteral("SELECT * FROM procProductInventory()"),
                 QStringLiteral("SELECT * FROM procProductsCombined()")};
    l.PassConnect = connectData;
    l.PassForm = QStringLiteral("frmProduct");
    // The routines read the products with their stock.
    l.followTables = {QStringLiteral("tblProduct"), QStringLiteral("tblLog"),
                      QStringLiteral("tblOrder")};
    logic.setList(std::move(l));
}

lists::frmSearch *Show_ProductList(const lists::SearchServices &services, QWidget *parent,
                                   const QString &mode, long productID)
{
    services.setPointer(true);
    // Lets the busy pointer appear before the slower work starts. Other waiting events run here as
    // well, so no state of this function should be set up before this line.
    QCoreApplication::processEvents();
    bool created = false;
    // The list properties are set only when the window is made. A later call gets the kept window
    // with created still false, and its parent argument then has no part in making it.
    lists::frmSearch *w = services.keptWindows().keep<lists::frmSearch>(
        QStringLiteral("frmProductList"),
        [&] {
            auto *made = new lists::frmSearch(services, parent);
            setProductListProperties(made->logic(), services.connectData);
            return made;
        },
        &created);
    lists::SearchLogic &l = w->logic();
    QString statement;
    QString caption;
    const bool inquiry = mode == QLatin1String("ProductInquiry");
    if (inquiry) {
        try {
            clsDataServer &data = services.dataServer();
            // No result means that the product was not found; statement and caption stay empty,
            // and the list keeps its rows.
            const std::optional<QString> named =
                common::refAndName(data.connection(), common::kProductReference, productID);
            const Recordset site = data.connection().query(
                QStringLiteral("SELECT CustomerType FROM tblFoodBank LIMIT 1"));
            if (named) {
                caption = QStringLiteral("Products - ") + *named;
                // A site without a food bank row gets an empty type, which leads to the general
                // layout with the "FA Type" heading.
                const QString type = site.eof() ? QString() : site.Fields(0).toString();
                // The same condition productInquirySQL relies on: without the provider, only
                // "KELM" can be built.
                if (g_receiptSQL || type == QLatin1String("KELM"))
                    statement = productInquirySQL(productID, type, g_receiptSQL);
            }
        } catch (const DataServerError &e) {
            // After the message the function goes on with an empty statement, so the window still
            // comes to the front.
            services.setPointer(false);
            showError(services.dlg(), e, Dialogs::Icon::Warning);
        }
    } else if (mode.isEmpty()) {
        // The active products again, under their own caption, whichever tab was shown before.
        l.setQueryIndex(0);
        caption = l.currentCaption();
    }
    // Set on each call, for a kept window as well as for a new one.
    w->setAction(client::ActionStrip::kQuery1, true, QStringLiteral("     &1 Products"));
    w->setAction(client::ActionStrip::kQuery2, true, QStringLiteral("     &2 Inactive"));
    w->setAction(client::ActionStrip::kQuery3, true, QStringLiteral("    &3 Inventory"));
    w->setAction(client::ActionStrip::kQuery4, true, QStringLiteral("    &4 Combine Inv"));
    w->setAction(client::ActionStrip::kNewRecord, true, QStringLiteral("   &New Product"));
    // A mode with nothing to show leaves the rows the list has. The caption comes after the
    // window's first, which a window made just now takes when it shows.
    lists::showListInFront(w, services, created, parent, statement, caption,
                           mode.isEmpty() || !statement.isEmpty());
    return w;
}

// Both functions hold the context by reference, so it must live as long as the registry and the
// menu can call them. The product inquiry is not among them; it follows with setReceiptSQL.
void registerProductList(common::ClientContext &context)
{
    context.forms().add(QStringLiteral("frmProductList"),
                        [&context](const OpenRequest &r) { return openFromRegistry(context, r); });
    context.menu().add(QStringLiteral("mnuMaintProduct"),
                       [&context] { Show_ProductList(lists::searchServices(context)); });
}

} // namespace quiv::desk::products
