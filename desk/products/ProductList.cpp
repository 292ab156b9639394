#include "desk/products/ProductList.h"

#include "desk/lists/frmSearch.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QPointer>

namespace quiv::desk::products {
namespace {

QPointer<lists::frmSearch> g_products;

QWidget *openFromRegistry(const OpenRequest &)
{
    Show_ProductList(lists::searchServicesFromGlobals());
    return nullptr; // the kept window is already shown; nothing more to host
}

const FormRegistration kForm{QStringLiteral("frmProductList"), &openFromRegistry};
const MenuCommandRegistration kMenu{QStringLiteral("mnuMaintProduct"),
                                    [] { Show_ProductList(lists::searchServicesFromGlobals()); }};

} // namespace

void setProductListProperties(lists::SearchLogic &l, const QString &connectData)
{
    l.PassName = QStringLiteral("Product");
    l.PassColID = QStringLiteral("ProductID");
    l.PassCAP = {QStringLiteral("Products"), QStringLiteral("InActive Products"),
                 QStringLiteral("Inventory"), QStringLiteral("Products with Combined Inventory")};
    l.PassSQL = {QStringLiteral("SELECT * FROM procProductProducts()"),
                 QStringLiteral("SELECT * FROM procProductInactive()"),
                 QStringLiteral("SELECT * FROM procProductInventory()"),
                 QStringLiteral("SELECT * FROM procProductsCombined()")};
    l.PassConnect = connectData;
    l.PassForm = QStringLiteral("frmProduct");
}

lists::frmSearch *Show_ProductList(const lists::SearchServices &services, QWidget *parent)
{
    services.setPointer(true);
    QCoreApplication::processEvents();
    const bool created = !g_products;
    if (created) {
        g_products = new lists::frmSearch(services, parent);
        setProductListProperties(g_products->logic(), services.connectData);
    }
    lists::frmSearch *w = g_products;
    lists::SearchLogic &l = w->logic();
    // The active products again, under their own caption, whichever tab was shown before.
    l.setQueryIndex(0);
    w->setWindowTitle(l.currentCaption());
    w->setAction(0, true, QStringLiteral("     &1 Products"));
    w->setAction(1, true, QStringLiteral("     &2 Inactive"));
    w->setAction(2, true, QStringLiteral("    &3 Inventory"));
    w->setAction(3, true, QStringLiteral("    &4 Combine Inv"));
    w->setAction(4, true, QStringLiteral("   &New Product"));
    if (created && !parent)
        services.registry().host(w);
    // Hosted in the main window, the frame around the list is what comes to the front.
    QWidget *frame = w;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        frame = sub;
    frame->show();
    w->show();
    w->Setup_Grid();
    frame->raise();
    frame->activateWindow();
    services.setPointer(false);
    return w;
}

} // namespace quiv::desk::products
