#include "desk/products/recall/RecallList.h"

#include "desk/lists/InteropListLogic.h"
#include "desk/lists/frmSearchIrop.h"
#include "desk/products/recall/RecallQueries.h"
#include "desk/products/recall/Registration.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

namespace quiv::desk::products::recall {
namespace {

QPointer<lists::frmSearchIrop> g_list;

} // namespace

lists::frmSearchIrop *Show_RecallList(const lists::SearchServices &services, QWidget *parent)
{
    services.setPointer(true);
    QCoreApplication::processEvents();
    if (!g_list) {
        lists::InteropServices s = lists::interopServicesFromGlobals();
        static_cast<lists::SearchServices &>(s) = services;
        g_list = new lists::frmSearchIrop(std::move(s), parent);
        lists::InteropListLogic &l = g_list->logic();
        l.PassName = QStringLiteral("RecallList");
        l.PassColID = QStringLiteral("RecallListID");
        l.PassConnect = services.connectData;
        l.PassForm = QStringLiteral("frmRecallList");
        l.PassCAP = {QStringLiteral("Recall List"), QStringLiteral("Inactive Recalls"), {}, {}};
        l.PassSQL = {activeRecallsQuery(), inactiveRecallsQuery(), {}, {}};
    }
    lists::frmSearchIrop *w = g_list;
    w->setAction(0, true, QStringLiteral("&1 Recalls"));
    w->setAction(1, true, QStringLiteral("&2 Inactive"));
    w->setAction(2, false);
    w->setAction(3, false);
    for (int i = 1; i < 4; ++i)
        w->cmdSeparator[size_t(i)]->setVisible(false);
    w->setAction(4, true, QStringLiteral("   &New Recall"));
    w->logic().setQueryIndex(0);
    w->setWindowTitle(w->logic().currentCaption());
    if (!w->parentWidget() || qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        services.registry().host(w);
    w->show();
    w->Setup_Grid();
    w->raise();
    w->LoadQuery(w->logic().PassSQL[0]);
    services.setPointer(false);
    return w;
}

void registerRecallList()
{
    MenuCommands::instance().add(QStringLiteral("mnuMaintRecall"),
                                 [] { Show_RecallList(lists::searchServicesFromGlobals()); });
}

} // namespace quiv::desk::products::recall
