#include "dataserver/Recordset.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/agencies/Registration.h"
#include "desk/agencies/inventory/Registration.h"
#include "desk/agencies/limits/frmLimit.h"
#include "desk/agencies/lists/AgencyLists.h"
#include "desk/agencies/schedule/Registration.h"
#include "desk/agencies/signin/frmAgencySignIn.h"
#include "desk/batch/Registration.h"
#include "desk/common/Access.h"
#include "desk/common/CodeWatch.h"
#include "desk/common/Export.h"
#include "desk/common/PrinterChoice.h"
#include "desk/common/Services.h"
#include "desk/donors/Registration.h"
#include "desk/donors/fooddrives/Registration.h"
#include "desk/donors/letters/Registration.h"
#include "desk/donors/relations/Registration.h"
#include "desk/finance/cash/Registration.h"
#include "desk/finance/grants/Registration.h"
#include "desk/lists/Registration.h"
#include "desk/lists/ReminderLists.h"
#include "desk/lists/SearchLogic.h"
#include "desk/orders/credits/Registration.h"
#include "desk/orders/foodbox/Registration.h"
#include "desk/orders/line/Registration.h"
#include "desk/orders/lists/Registration.h"
#include "desk/orders/order/Registration.h"
#include "desk/orders/recurring/Registration.h"
#include "desk/orders/review/Registration.h"
#include "desk/products/ProductList.h"
#include "desk/products/Registration.h"
#include "desk/products/invsetup/Registration.h"
#include "desk/products/phyinv/Registration.h"
#include "desk/products/recall/Registration.h"
#include "desk/products/transform/Registration.h"
#include "desk/queries/Registration.h"
#include "desk/receiving/common/ReceiptServices.h"
#include "desk/receiving/common/ReceiptToOrder.h"
#include "desk/receiving/common/Receipts.h"
#include "desk/receiving/import/Registration.h"
#include "desk/receiving/line/Registration.h"
#include "desk/receiving/lists/ReceiptViews.h"
#include "desk/receiving/lists/Registration.h"
#include "desk/receiving/placement/Registration.h"
#include "desk/receiving/receipt/ReceiptLogic.h"
#include "desk/receiving/receipt/Registration.h"
#include "desk/receiving/transfer/Registration.h"
#include "desk/shell/ContextMenu.h"
#include "desk/shell/Globals.h"
#include "desk/shell/LoginLogic.h"
#include "desk/shell/Registration.h"
#include "desk/shell/Startup.h"
#include "desk/shell/Workstation.h"
#include "desk/shell/frmLogin.h"
#include "desk/shell/frmMain.h"
#include "desk/shell/frmSplash.h"
#include "grid/GridView.h"
#include "platform/settings/Paths.h"
#include "platform/settings/Settings.h"
#include "platform/startup/ProgramEnd.h"
#include "platform/startup/ProgramVersion.h"
#include "platform/startup/SingleInstance.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/MessageBoxDialogs.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

using namespace quiv;
using namespace quiv::desk;

namespace {

// What each library adds to the registries: its windows by name, menu commands, context hooks
// and batch routines.
void registerWindows()
{
    registerLaunchCommands();
    registerMenuTree();

    lists::registerPickLists();
    lists::registerUserDefined();
    lists::registerSearchHooks();
    lists::registerContextHooks();
    lists::registerReportGroups();

    products::registerProductList();
    products::registerProductForm();
    products::registerProductLabel();
    products::recall::registerRecallList();
    products::recall::registerRecallForm();
    products::transform::registerTransformForm();
    products::phyinv::registerPhyInv();
    products::invsetup::registerInventorySetup();

    agencies::registerAgencyForm();
    agencies::lists::registerAgencyLists();
    agencies::limits::registerLimitWindows();
    agencies::schedule::registerScheduleWindow();
    agencies::signin::registerAgencySignIn();
    agencies::inventory::registerAgencyInventory();

    donors::registerDonorForm();
    donors::registerDonorList();
    donors::relations::registerRelations();
    donors::letters::registerLetters();
    donors::fooddrives::registerFoodDriveList();
    donors::fooddrives::registerFoodDriveForm();

    finance::grants::registerOrderGrantForm();
    finance::grants::registerGrantList();
    finance::grants::registerGrantForm();
    finance::cash::registerCashReceipts();

    orders::registerOrderForm();
    orders::registerOrderLists();
    orders::registerCreditHooks();
    orders::registerOnlineOrderList();
    orders::line::registerOrderMiscForm();
    orders::line::registerOrderLineForm();
    orders::foodbox::registerBOMForm();
    orders::foodbox::registerFBOForm();
    orders::foodbox::registerFoodBoxLists();
    orders::foodbox::registerFoodBoxStock();
    orders::recurring::registerROForm();
    orders::recurring::registerROList();

    receiving::registerReceiptForm();
    receiving::registerReceiptLineForm();
    receiving::registerReceiptLists();
    receiving::registerMealConnectMenu();
    receiving::placement::registerPalletInquiry();
    receiving::placement::registerPlacementForm();
    receiving::placement::registerProductMove();
    receiving::transfer::registerTransferForm();

    queries::registerUserQueries();
    batch::registerBatchActions();
}

// The hooks a window leaves to the program, so that its own tests can fill them with stand-ins.
void wireHooks()
{
    // The setup codes are followed on the signed-in user's business connection: looked at when
    // the user comes back to the program and before a form opens.
    common::CodeWatch &codes = common::CodeWatch::instance();
    codes.setConnection([]() -> PgConnection * {
        clsDataServer *data = g().gDataServer.get();
        return data && data->isOpen() ? &data->connection() : nullptr;
    });
    codes.lookOnActivation();

    // The receipt form's workflow buttons run the shared receipt routines.
    receiving::ReceiptHooks &h = receiving::ReceiptHooks::instance();
    h.confirmReceipt = [](qint64 logID, const QDateTime &when) {
        receiving::Confirm_Receipt(receiving::receiptServicesFromGlobals(), long(logID), when);
    };
    h.createPreReceipt = [](const Recordset &purchaseOrder) {
        return receiving::Create_PreReceipt(
            receiving::receiptServicesFromGlobals(),
            long(purchaseOrder.Fields(QStringLiteral("LogID")).toLong()));
    };
    h.sendReceiptEMail = [](qint64 logID) {
        receiving::SendReceiptEMail(receiving::receiptServicesFromGlobals(), long(logID));
    };
    h.createOrderFromReceipt = [](const QString &mode, qint64 logID, const QDateTime &when,
                                  qint64 agencyID, int confirm, const QString &text) {
        QString notes = text;
        return receiving::Create_OrderFromReceipt(receiving::receiptServicesFromGlobals(), mode,
                                                  long(logID), when, long(agencyID),
                                                  confirm != 0, notes);
    };
    // The product inquiry lists a product's placements through the receipt statements.
    products::setReceiptSQL([](const QString &key, long donorID, long logID, long productID) {
        return receiving::Get_ReceiptSQL(*g().gDataServer, key, donorID, logID, productID);
    });
}

// Check_Permission without its message.
bool hasPermission(const QString &key)
{
    return common::Check_Permission(common::fromGlobals(), key, false);
}

void showMainWindow()
{
    Globals &gl = g();
    frmMain::Services s;
    s.globals = &gl;
    MainLogic::Services &l = s.logic;
    l.data = gl.gDataServer.get();
    l.sys = gl.gSysServer.get();
    l.dialogs = &dialogs();
    l.programTitle = kProgramTitle;
    l.userName = gl.gUserName;
    l.sysID = gl.gSysID;
    l.serverName = gl.gServerName;
    l.userFolder = [] { return common::Get_UserFolder(g().gUserName); };
    l.autoVoidRunning = [] { return g().gAutoVoidRunning; };
    // The current warehouse's printers, asked tag type by tag type.
    l.setBCPrinters = [] { common::Get_BCPrinter(common::fromGlobals()); };
    l.setDefaultWarehouse = [] {
        common::Services services = common::fromGlobals();
        common::Set_DefaultWarehouse(services);
    };
    l.supportSite = settings::getSetting(kProgramTitle, QStringLiteral("Settings"),
                                         QStringLiteral("SupportURL"));
    s.hasPermission = &hasPermission;
    s.getBCPrinter = [] { common::Get_BCPrinter(common::fromGlobals()); };
    s.exportToExcel = [](grid::GridView &grid) {
        common::Export_ToExcel(common::fromGlobals(), grid);
    };
    s.setReportComponent = &common::setReportComponent;
    s.helpCommand = settings::getSetting(kProgramTitle, QStringLiteral("Settings"),
                                         QStringLiteral("HelpCommand"));
    s.programDir = paths::programDir();
    s.versionText = QStringLiteral("Ver ") + programVersion();

    auto *main = new frmMain(std::move(s));
    main->setAttribute(Qt::WA_DeleteOnClose);
    // The shared context menu; its fixed items run the standard commands.
    auto *context = new ContextMenu(main, [main](const QString &key) { main->Menu_Action(key); });
    main->contextMenu = [context](const QString &c) { context->LetsPopUpMenu(c); };
    main->contextCommand = [context](const QString &key) { context->runEditFind(key); };
    main->contextCommandAvailable = [context](const QString &key) {
        return context->available(key);
    };
    if (!main->Form_Load()) {
        delete main;
        endProgram(1);
        return;
    }
    main->show();
}

// The user's due reminders: the open-reminder list window.
void showReminders() { lists::Show_Reminders(lists::searchServicesFromGlobals()); }

} // namespace

int main(int argc, char **argv)
{
    // The version of an installed copy, without a display or a database.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("quivdesk %s\n", qPrintable(programVersion()));
        return 0;
    }

    // A command that fails is reported and the program goes on.
    ui::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(kProgramTitle);
    registerWindows();
    wireHooks();
    MessageBoxDialogs dialogs(kProgramTitle);
    setDialogs(&dialogs);

    // A second copy ends here, before its splash form shows.
    SingleInstance instance;
    if (!instance.acquire(dialogs))
        return 1;

    StartEnv env = StartEnv::standard();
    env.showSplash = [] {
        (new frmSplash)->show();
        // The hourglass until the sign-in window takes over.
        ui::showHourglass();
        QCoreApplication::processEvents();
    };
    env.showSignIn = [&env, &dialogs] {
        LoginLogic::Services services;
        services.globals = &g();
        services.dialogs = &dialogs;
        services.revision = env.revision;
        services.userFolder = &common::Get_UserFolder;
        services.machineName = &Get_MachineName;
        services.hasPermission = &hasPermission;
        services.showMainWindow = &showMainWindow;
        services.showReminders = &showReminders;
        auto *login = new frmLogin(services);
        login->Form_Load();
        login->show();
    };

    const QString commandLine = QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
    if (Main(g(), dialogs, env, commandLine) == StartResult::EndProgram)
        return 1;
    if (programEnding())
        return programExitCode();
    return QApplication::exec();
}
