#include "desk/windows/ProgramServices.h"

#include "desk/shell/Globals.h"
#include "platform/ui/BusyCursor.h"

#include <QMainWindow>

namespace quiv::desk {

common::Services fromGlobals()
{
    Globals &gl = g();
    common::Services s;
    s.data = gl.gDataServer.get();
    s.sys = gl.gSysServer.get();
    s.userName = gl.gUserName;
    s.sysID = gl.gSysID;
    s.warehouseID = gl.gWarehouseID;
    s.warehouseName = gl.gWarehouseName;
    s.machineName = gl.gMachineName;
    s.report = common::reportComponent();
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
        g().gWarehouseID = id;
        g().gWarehouseName = name;
        if (g().mainWindow)
            g().mainWindow->setWindowTitle(QStringLiteral("ZARN Orvindale - ") + name
                                           + QStringLiteral(" - ") + g().gUserName);
    };
    return s;
}

} // namespace quiv::desk
