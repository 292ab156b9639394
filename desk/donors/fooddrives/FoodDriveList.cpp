#include "desk/donors/fooddrives/FoodDriveList.h"

#include "desk/donors/fooddrives/FoodDriveQueries.h"
#include "desk/donors/fooddrives/Registration.h"
#include "desk/lists/InteropListLogic.h"
#include "desk/lists/frmSearchIrop.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

namespace quiv::desk::donors::fooddrives {
namespace {

QPointer<lists::frmSearchIrop> g_list;

} // namespace

lists::frmSearchIrop *ShowFoodDriveList(const lists::SearchServices &services, QWidget *parent)
{
    services.setPointer(true);
    QCoreApplication::processEvents();
    if (!g_list) {
        lists::InteropServices s = lists::interopServicesFromGlobals();
        static_cast<lists::SearchServices &>(s) = services;
        g_list = new lists::frmSearchIrop(std::move(s), parent);
        lists::InteropListLogic &l = g_list->logic();
        l.PassName = QStringLiteral("FoodDrive");
        l.PassColID = QStringLiteral("FoodDriveID");
        l.PassConnect = services.connectData;
        l.PassForm = QStringLiteral("frmFoodDrive");
        l.PassCAP = {QStringLiteral("Food Drives"), QStringLiteral("Inactive Food Drives"), {},
                     {}};
        l.PassSQL = {activeDrivesQuery(), inactiveDrivesQuery(), {}, {}};
    }
    lists::frmSearchIrop *w = g_list;
    w->setAction(0, true, QStringLiteral("&1 Food Drives"));
    w->setAction(1, true, QStringLiteral("&2 Inactive"));
    w->setAction(2, false);
    w->setAction(3, false);
    for (int i = 1; i < 4; ++i)
        w->cmdSeparator[size_t(i)]->setVisible(false);
    w->setAction(4, true, QStringLiteral("   &New Drive"));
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

void registerFoodDriveList()
{
    MenuCommands::instance().add(QStringLiteral("mnuMaintFoodDrive"),
                                 [] { ShowFoodDriveList(lists::searchServicesFromGlobals()); });
}

} // namespace quiv::desk::donors::fooddrives
