#include "desk/common/Services.h"

#include "dataserver/DataServerError.h"
#include "desk/common/Desktop.h"
#include "desk/common/KeptWindows.h"
#include "desk/shell/Globals.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/BusyCursor.h"

#include <QMainWindow>

namespace quiv::desk::common {
namespace {
reports::ReportComponent *g_report = nullptr;
}

Dialogs &Services::dlg() const { return dialogs ? *dialogs : quiv::dialogs(); }

Desktop &Services::desk() const { return desktop ? *desktop : common::desktop(); }

KeptWindows &Services::keptWindows() const
{
    return windows ? *windows : KeptWindows::programWide();
}

clsDataServer &Services::dataServer() const
{
    if (!data)
        throw DataServerError(err::ConnectionFailed, clsDataServer::kSource,
                              QStringLiteral("The business database is not open."));
    return *data;
}

clsSYSServer &Services::sysServer() const
{
    if (!sys)
        throw DataServerError(err::ConnectionFailed, clsSYSServer::kSource,
                              QStringLiteral("The system database is not open."));
    return *sys;
}

reports::ReportComponent *reportComponent() { return g_report; }

void setReportComponent(reports::ReportComponent *component) { g_report = component; }

Services fromGlobals()
{
    Globals &gl = g();
    Services s;
    s.data = gl.gDataServer.get();
    s.sys = gl.gSysServer.get();
    s.userName = gl.gUserName;
    s.sysID = gl.gSysID;
    s.warehouseID = gl.gWarehouseID;
    s.warehouseName = gl.gWarehouseName;
    s.machineName = gl.gMachineName;
    s.report = g_report;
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

} // namespace quiv::desk::common
