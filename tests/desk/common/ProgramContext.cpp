#include "tests/desk/common/ProgramContext.h"

#include "desk/shell/Globals.h"
#include "platform/ui/BusyCursor.h"

#include <QMainWindow>

namespace quiv::test {
namespace {

// desk/main.cpp's reading of the program-wide values.
desk::common::Services fromGlobals()
{
    desk::Globals &gl = desk::g();
    desk::common::Services s;
    s.data = gl.gDataServer.get();
    s.sys = gl.gSysServer.get();
    s.userName = gl.gUserName;
    s.sysID = gl.gSysID;
    s.warehouseID = gl.gWarehouseID;
    s.warehouseName = gl.gWarehouseName;
    s.machineName = gl.gMachineName;
    s.report = desk::common::reportComponent();
    s.connectSys = gl.gConnectSys;
    s.connectData = gl.gConnectData;
    s.reportsPath = gl.gReportsPath;
    s.customReportsPath = gl.gCustomReportsPath;
    s.interopFilter = gl.gInteropFilter;
    s.pointer = [](bool busy) {
        if (busy)
            ui::showHourglass();
        else
            ui::restorePointer();
    };
    s.warehouseChanged = [](long id, const QString &name) {
        desk::g().gWarehouseID = id;
        desk::g().gWarehouseName = name;
        if (desk::g().mainWindow)
            desk::g().mainWindow->setWindowTitle(QStringLiteral("ZARN Orvindale - ") + name
                                                 + QStringLiteral(" - ") + desk::g().gUserName);
    };
    return s;
}

} // namespace

desk::common::ClientContext &programContext()
{
    static desk::common::ClientContext context(&fromGlobals);
    return context;
}

} // namespace quiv::test
