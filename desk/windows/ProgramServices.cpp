/*
 * Collects the running client's program-wide values into the service structures that windows, menu
 * commands and the context menu work with. Plain values are taken over as they stand at the call,
 * while pointers and hooks reach the globals later and see their changes. registerShellCommands
 * therefore passes on functions that build the services, not finished ones.
 */
#include "desk/windows/ProgramServices.h"

#include "desk/common/ClientContext.h"
#include "desk/shell/Globals.h"
#include "desk/shell/MainLogic.h"
#include "desk/shell/Registration.h"
#include "desk/shell/Startup.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/Settings.h"
#include "platform/ui/BusyCursor.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMainWindow>
#include <QProcess>
#include <QUrl>

namespace quiv::desk {
namespace {

// Reads one column of the settings row as text. A closed recordset, a missing row, a null and an
// exception while reading all end as an empty string, so a setting that is absent does not stop
// the caller.
QString settingsColumn(const Recordset &row, const char *column)
{
    if (!row.isOpen() || row.eof())
        return {};
    try {
        const Variant v = row.Fields(QLatin1String(column));
        return v.isNull() ? QString() : v.toString();
    } catch (...) {
        return {};
    }
}

} // namespace

// The result holds raw pointers to the servers and into the globals and owns none of them. Its
// hooks keep a reference to `context`, which must outlive them.
common::Services fromGlobals(const common::ClientContext &context)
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
    s.settings = &gl.rstFoodBank;
    // The row is read into a fresh recordset and swapped in only on success, so a failed query
    // leaves the settings that were there. g() is asked again at each call.
    s.reloadSettings = [] {
        Globals &now = g();
        Recordset fresh;
        if (now.gDataServer
            && now.gDataServer->GetRst_Static(QStringLiteral("SELECT * FROM tblFoodBank"), fresh))
            now.rstFoodBank = fresh;
    };
    s.transDatesOverride = gl.gTransDatesOverride;
    s.selection = &gl.gSelectedID;
    s.selectionLog = &gl.gSelectedLogID;
    s.selectionDetail = &gl.gSelectedDetailID;
    s.selectionCode = &gl.gSelectedCodeID;
    s.selectionList = &gl.gSelectedIDs;
    // gInteropFilter is handed out twice: interopFilter has its value as of now, this pointer
    // follows later changes.
    s.interopCondition = &gl.gInteropFilter;
    s.user = &gl.rstUser;
    s.closing = &gl.gClosing;
    s.pointer = [](bool busy) {
        if (busy)
            ui::showHourglass();
        else
            ui::restorePointer();
    };
    // Changes the globals and the caption; the warehouse fields already filled in this `s` keep
    // their old values.
    s.warehouseChanged = [&context](long id, const QString &name) {
        g().gWarehouseID = id;
        g().gWarehouseName = name;
        if (QMainWindow *main = context.mainWindow())
            main->setWindowTitle(MainLogic::caption(name, g().gUserName));
    };
    return s;
}

MenuLaunchLogic::Services menuLaunchServicesFromGlobals()
{
    Globals &gl = g();
    MenuLaunchLogic::Services s;
    s.dialogs = &dialogs();
    s.apLaunch = settingsColumn(gl.rstFoodBank, "ZARNAPEXELaunch");
    s.glLaunch = settingsColumn(gl.rstFoodBank, "ZARNGLEXELaunch");
    s.glCoRef = settingsColumn(gl.rstFoodBank, "ZARNGLCoRef");
    s.foodBankRef = settingsColumn(gl.rstFoodBank, "FoodBankRef");
    s.serverName = gl.gServerName;
    s.storedPath = gl.gStoredPath;
    s.connectData = gl.gConnectData;
    s.userName = gl.gUserName;
    s.programTitle = kProgramTitle;
    s.portalHost = settings::getSetting(kProgramTitle, QStringLiteral("Settings"),
                                        QStringLiteral("PortalHost"));
    s.startProgram = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
    s.openUrl = [](const QString &address) {
        // Strict parsing makes a malformed address an invalid URL instead of having Qt repair it.
        return QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
    };
    s.findProgram = [](const QString &name) {
        return findSiblingProgram(name, QCoreApplication::applicationDirPath());
    };
    return s;
}

MenuTreeLogic::Services menuTreeServicesFromGlobals(common::ClientContext &context)
{
    Globals &gl = g();
    return menuTreeServices(context.menu(), gl.gSysServer.get(), gl.gUserName, gl.gSysID);
}

ContextServices contextServicesFromGlobals(common::ClientContext &context)
{
    ContextServices s;
    s.forms = &context.forms();
    Globals &gl = g();
    s.data = gl.gDataServer.get();
    s.dialogs = &quiv::dialogs();
    s.globals = &gl;
    // Called last, when the forms, servers, dialogs and globals are already set in `s`.
    fillContextServices(s);
    return s;
}

// The menu gets the function itself and the menu tree a lambda, so values such as the user name
// are read when a command runs. The lambda holds `context` by reference.
void registerShellCommands(common::ClientContext &context)
{
    registerLaunchCommands(context.menu(), &menuLaunchServicesFromGlobals);
    registerMenuTree(context.forms(), [&context] { return menuTreeServicesFromGlobals(context); });
}

} // namespace quiv::desk
