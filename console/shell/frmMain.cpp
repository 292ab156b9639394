/*
 * Builds the console's main window and sends its menu, toolbar and child-window commands to the
 * code that does the work. The constructor builds menus, toolbar and status bar before Form_Load
 * restores the stored place and reads the connection's row for the title. Menu entries come from a
 * fixed table and are joined to a map of handlers by name. Handlers ask the context for the
 * servers when they are triggered, not when the menu is built. Closing goes through mayClose,
 * which first closes the children, and then closing, which stores the place.
 */
#include "console/shell/frmMain.h"

#include "client/ChildActivation.h"
#include "client/ChildWindowKeys.h"
#include "client/ProgramIcon.h"
#include "client/Twips.h"
#include "console/core/ClientContext.h"
#include "console/core/Program.h"
#include "console/core/StartEnv.h"
#include "console/maintenance/FADonors.h"
#include "console/maintenance/LocationLabels.h"
#include "console/maintenance/conversion/ConversionLogic.h"
#include "console/maintenance/conversion/frmARCorrect.h"
#include "console/maintenance/modExecuteFile.h"
#include "console/maintenance/modMaintenance.h"
#include "console/maintenance/purge/PurgeLogic.h"
#include "console/maintenance/sums/frmUpdateData.h"
#include "console/maintenance/weborders/OutboundFile.h"
#include "console/maintenance/weborders/frmWEBOrderProcess.h"
#include "console/settings/frmFoodBank.h"
#include "console/setup/SetupCatalogue.h"
#include "console/setup/SetupWindows.h"
#include "console/shell/frmCheckCon.h"
#include "console/shell/frmSearch.h"
#include "console/shell/modShowForms.h"
#include "console/startup/frmSplash.h"
#include "console/upgrade/SitePaths.h"
#include "console/users/frmMenu.h"
#include "console/users/frmMenuGroup.h"
#include "console/users/frmUser.h"
#include "dataserver/ConnectionString.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "grid/GridView.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/Paths.h"
#include "platform/settings/Settings.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/FormMnemonics.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/WindowPlace.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QSysInfo>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTime>
#include <QTimer>
#include <QToolBar>

#include <functional>

namespace quiv::console {

namespace {

// Bits, so they combine: Hidden | Disabled is 3, and such an entry would still be grey if it were
// made visible.
enum EntryFlag : unsigned {
    Hidden = 1,   // on the window, never shown
    Disabled = 2, // shown greyed
    Checked = 4,  // a check mark that starts set
    Separator = 8,
    Later = 16, // its window or command is not built yet: shown greyed
};

// One line of a menu. The name becomes the action's object name and is the key by which buildMenus
// finds its handler, so a misspelt name gives an entry that does nothing.
struct Entry
{
    const char *name;
    const char *caption;
    unsigned flags = 0;
    const char *shortcut = nullptr;
};

// One menu of the bar with its entries in display order. Of the flags, buildMenus looks only at
// Hidden here.
struct MenuDef
{
    const char *name;
    const char *caption;
    unsigned flags;
    std::vector<Entry> entries;
};

// The menu bar as designed: fixed, checking no permission.
const std::vector<MenuDef> &menuTable()
{
    // Built at the first call and kept, so callers may hold the reference.
    static const std::vector<MenuDef> menus = {
        {"mnuFile",
         "&File",
         0,
         {{"mnuFilePageSetup", "Page Set&up...", Hidden},
          {"mnuFilePrintPreview", "Print Pre&view", Hidden},
          {"mnuFilePrint", "&Print...", Hidden},
          {"mnuBar", "", Separator | Hidden},
          {"mnuFileExit", "E&xit"}}},
        {"mnuEdit",
         "&Edit",
         0,
         {{"mnuEditCut", "Cu&t", 0, "Ctrl+X"},
          {"mnuEditCopy", "&Copy", 0, "Ctrl+C"},
          {"mnuEditPaste", "&Paste", 0, "Ctrl+V"}}},
        {"mnuView",
         "&View",
         0,
         {{"mnuViewToolbar", "&Toolbar", Checked},
          {"mnuViewStatusBar", "Status &Bar", Checked},
          {"mnuViewBar0", "", Separator | Hidden},
          {"mnuViewRefresh", "&Refresh", Hidden},
          {"mnuViewOptions", "&Options...", Hidden}}},
        {"mnuUsers",
         "&Users",
         0,
         {{"mnuUsersMaint", "&User Maintenance"}, {"mnuUsersGroup", "&Menu Groups"}}},
        {"mnuDB",
         "&Database",
         0,
         {{"mnuDBCheckCon", "&Check Connection"}, {"mnuDBMenu", "&Menu Maintenance", Hidden}}},
        {"mnuSetup",
         "&Setup",
         0,
         {{"mnuSetupFoodbank", "&Foodbank"},
          {"mnuSetupGeneral", "&General"},
          {"mnuSetupAgyStatGroup", "Agency Stat Groups"},
          {"mnuFADonors", "Feeding America Donors"},
          {"mnuActionsFATypes", "Feeding &America Types"},
          {"mnuSetupAdjCodes", "&Inventory Adjustment Codes"},
          {"mnuSetupProdCat", "&Product Categories"},
          {"mnuSetupBranch", "&Branch"},
          {"mnuSetupWhse", "&Warehouse-Locations"},
          {"mnuSetupPCatWhseAcct", "Pr&od Cat-Whse GL Accounts"},
          {"mnuSetupUM", "&Unit of Measure"},
          {"mnuSetupDC", "&Disposition Codes"},
          {"mnuSetupMiscCharge", "Misc &Charge"},
          {"mnuSetupSF", "&Service Fee"},
          {"mnuSetupMarkup", "&Markup"},
          {"mnuSetupRT", "&Receipt Type (Originated)"},
          {"mnuSetupSchedLocat", "Sc&hedule Locations"},
          {"mnuSetupA2HPCs", "A&2H Product Categories"},
          {"mnuSetupReports", "Repor&ts"},
          {"mnuSetupBanks", "Ban&k Cash Accts"},
          {"mnuSetupPrinters", "Bar Code Printers"},
          {"mnuSetupUDefined", "User D&efined Fields"},
          {"mnuSetupUDefinedGroup", "User Defined &Groups"},
          {"mnuSetupNutrition", "Nutrition"}}},
        {"mnuActions",
         "&Actions",
         0,
         {{"mnuActionsEnableDisable", "Enable/Disable Logins"},
          {"mnuActionsCleanUp", "&Clean Up Codes", Hidden | Disabled},
          {"mnuActionsReset", "&Reset AR To GL Flag"},
          {"mnuActionsPurge", "&Purge Order/Receipts"},
          {"mnuActionsSum", "&Update Summary Fields"},
          {"mnuActionsSetProdInactive", "Set Products &Inactive"},
          {"mnuActionsSetA2HPCs", "&Set A2H PCs in Product", Hidden | Disabled},
          {"mnuActionsA2HProdCat", "Update A2H Prod &Cats", Hidden | Disabled},
          {"mnuActionsAfterConversion", "&After Conversion Process", Hidden | Disabled},
          {"mnuActionsARCorrect", "AR Corrections", Hidden | Disabled},
          {"mnuActionsBCSetup", "Set Bar Codes", Hidden | Disabled},
          {"mnuActionsPrintLocLabel", "Print Location Labels"},
          {"mnuActionsExecuteFile", "&Execute Text File", Disabled},
          {"mnuActionsLoadFADonors", "Load FA Donors"},
          {"mnuSetLastDonation", "Set Last Donation"},
          {"mnuCreateBlankDatabase", "Create Blank Database", Hidden | Disabled},
          {"mnuActionsSetPalletID", "Set Pallet IDs by Warehouse"},
          {"mnuZeroBalanceGrants", "Update SumInventory"},
          {"mnuUpdatetblProductXWH2", "Update tblProductXWH2", Later}}},
        // Shown: it is the only way to the web-order exchange window, and every user of this
        // program is an administrator.
        {"mnuWEB",
         "WE&B Ordering",
         0,
         {{"mnuWEBProcessOrders", "&Process Orders"},
          {"mnuWebInventory", "&Inventory File", Disabled}}},
        {"mnuWindow",
         "&Window",
         0,
         {{"mnuWindowCascade", "&Cascade"},
          {"mnuWindowTileHorizontal", "Tile &Horizontal"},
          {"mnuWindowTileVertical", "Tile &Vertical"},
          {"mnuWindowArrangeIcons", "&Arrange Icons"}}},
        {"mnuHelp",
         "&Help",
         0,
         {{"mnuHelpContents", "&Contents"},
          {"mnuHelpSearchForHelpOn", "&Search For Help On..."},
          {"mnuHelpZARN", "&ZARN Support"},
          {"mnuHelpUpdate", "&Download Updates"},
          {"mnuHelpBar0", "", Separator},
          {"mnuHelpAbout", "&About "},
          {"mnuHelpShowUsers", "S&how Users"}}},
    };
    return menus;
}

// One toolbar button. The key is its object name, its tooltip and the word tbToolBar_ButtonClick
// compares, so the three with a command must match the spelling there.
struct ToolButton
{
    const char *key;
    const char *theme;
    // SP_CustomBase stands for having no fallback picture; buildToolBar then keeps whatever the
    // icon theme gave.
    QStyle::StandardPixmap fallback;
    bool command; // false: the button has no work, and is hidden
};

const ToolButton kToolButtons[] = {
    {"New", "document-new", QStyle::SP_FileIcon, false},
    {"Open", "document-open", QStyle::SP_DialogOpenButton, false},
    {"Save", "document-save", QStyle::SP_DialogSaveButton, false},
    {"Print", "document-print", QStyle::SP_CustomBase, false},
    {"Cut", "edit-cut", QStyle::SP_CustomBase, true},
    {"Copy", "edit-copy", QStyle::SP_CustomBase, true},
    {"Paste", "edit-paste", QStyle::SP_CustomBase, true},
    {"Bold", "format-text-bold", QStyle::SP_CustomBase, false},
    {"Italic", "format-text-italic", QStyle::SP_CustomBase, false},
    {"Underline", "format-text-underline", QStyle::SP_CustomBase, false},
    {"Align Left", "format-justify-left", QStyle::SP_CustomBase, false},
    {"Center", "format-justify-center", QStyle::SP_CustomBase, false},
    {"Align Right", "format-justify-right", QStyle::SP_CustomBase, false},
};

// What the setup windows take from the program.
setup::SetupServices setupServices(const ClientValues &v)
{
    // Filled afresh at each opening of a setup window, so the window gets the values of that
    // moment.
    setup::SetupServices s;
    s.data = v.data;
    s.dialogs = &quiv::dialogs();
    s.userName = v.userName;
    s.allowCodeDelete = v.allowCodeDelete;
    s.supportUser = maintenanceUserName();
    s.programTitle = kProgramTitle;
    return s;
}

QString setting(const char *key)
{
    return settings::getSetting(kProgramTitle, QStringLiteral("Settings"),
                                QString::fromLatin1(key));
}

void saveSetting(const char *key, int pixels)
{
    // Places are stored in twips, and storedPixels divides by the same factor, so a saved pixel
    // count comes back unchanged.
    settings::saveSetting(kProgramTitle, QStringLiteral("Settings"), QString::fromLatin1(key),
                          QString::number(pixels * client::kTwipsPerPixel));
}

// A stored position or size in pixels, or -1 when the key is missing or holds no number.
int storedPixels(const char *key)
{
    // Reads the text as a decimal number, so a fraction is accepted and dropped by the conversion
    // to int.
    bool ok = false;
    const double twips = setting(key).trimmed().toDouble(&ok);
    // The limits keep the conversion to int in range, and a value beyond them counts as not
    // stored.
    if (!ok || twips < -1e6 || twips > 1e6)
        return -1;
    return int(twips / client::kTwipsPerPixel);
}

// A run that shows its progress in the main window's caption leaves the last of it there while
// its closing message is read; then the window has its own title again ("LT 0 DT 0" stayed).
class TitleKept
{
public:
    // Takes the title as it stands now, so the object must be made before the run writes its first
    // progress text.
    explicit TitleKept(QMainWindow *main) : m_window(main), m_title(main->windowTitle()) {}
    ~TitleKept()
    {
        // The window may have been destroyed while the run was showing messages; the guarded
        // pointer is then null and nothing is restored.
        if (m_window)
            m_window->setWindowTitle(m_title);
    }
    // Not copyable, so the title is put back once, at the end of the one scope that holds it.
    TitleKept(const TitleKept &) = delete;
    TitleKept &operator=(const TitleKept &) = delete;

private:
    QPointer<QMainWindow> m_window;
    QString m_title;
};

// What Set Products Inactive and the purge take from the main window: its caption is their
// progress line.
purge::Services purgeServices(QMainWindow *main, clsDataServer &data, const QString &userName)
{
    purge::Services s;
    s.data = &data;
    s.dialogs = &quiv::dialogs();
    s.userName = userName;
    // The callbacks hold a guarded pointer, not the bare one, so a call made after the window is
    // gone does nothing.
    const QPointer<QMainWindow> window(main);
    s.setCaption = [window](const QString &text) {
        if (window)
            window->setWindowTitle(text);
    };
    s.showNormal = [window] {
        if (window)
            window->showNormal();
    };
    return s;
}

} // namespace

// Takes the context by reference and keeps it for its whole life, so the context must outlive the
// window. The three builders run before Form_Load, so the window is complete when its size is
// restored.
frmMain::frmMain(ClientContext &context, QWidget *parent)
    : EntryWindow(parent), m_context(context), m_mdi(new QMdiArea(this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(kCaption);
    m_mdi->setObjectName(QStringLiteral("MDIArea"));
    m_mdi->setBackground(palette().brush(QPalette::Dark));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    client::bindChildWindowKeys(*m_mdi);
    client::activateNextOnClose(*m_mdi);
    setWindowIcon(client::programIcon(QStringLiteral("quivconsole")));
    client::showIconOnChildren(*m_mdi, windowIcon());
    // The size for a first start; Form_Load replaces each dimension for which a value is stored.
    resize(9810 / client::kTwipsPerPixel, 6510 / client::kTwipsPerPixel);
    // A setup window's Alt keys before the menu bar's.
    qApp->installEventFilter(new ui::FormMnemonics(this));

    buildMenus();
    buildToolBar();
    buildStatusBar();
    // Paired with releaseMainWindow in the destructor.
    m_context.claimMainWindow(this);
    Form_Load();
}

frmMain::~frmMain()
{
    // Puts the pointer back, so a busy cursor still set at this point does not outlive the window.
    ui::restorePointer();
    m_context.releaseMainWindow(this);
}

Dialogs &frmMain::dlg() const { return quiv::dialogs(); }

ClientValues frmMain::values() const { return m_context.values(); }

void frmMain::buildMenus()
{
    // The maintenance commands work on the signed-in connection's servers.
    const auto withData = [this](std::function<void(clsDataServer &)> command) {
        // Wraps a command so that the server is fetched when the entry is chosen. A missing server
        // gives a message, and the command itself can count on a valid reference.
        return [this, command] {
            if (clsDataServer *server = values().data)
                command(*server);
            else
                dlg().inform(QStringLiteral("The business database is not open."));
        };
    };
    // Keyed by the entry names of menuTable. An entry without a handler is still shown but is
    // connected to nothing, and a handler without an entry is never reached.
    QHash<QString, std::function<void()>> handlers = {
        {QStringLiteral("mnuFileExit"), [this] { close(); }},
        {QStringLiteral("mnuEditCut"), [this] { mnuEditCut_Click(); }},
        {QStringLiteral("mnuEditCopy"), [this] { mnuEditCopy_Click(); }},
        {QStringLiteral("mnuEditPaste"), [this] { mnuEditPaste_Click(); }},
        {QStringLiteral("mnuDBCheckCon"), [this] { ShowConnections(*this); }},
        {QStringLiteral("mnuActionsLoadFADonors"), [this] { mnuActionsLoadFADonors_Click(); }},
        {QStringLiteral("mnuUsersMaint"), [this] { ShowUserMaintenance(*this); }},
        {QStringLiteral("mnuSetupFoodbank"), withData([this](clsDataServer &d) {
             // Opened through m_kept, as the connection editor is.
             ShowFoodBank(*m_mdi, m_kept, {&d, values().sys, &dlg(), values().userName, {}});
         })},
        {QStringLiteral("mnuUsersGroup"), [this] { ShowMenuGroups(*this); }},
        {QStringLiteral("mnuDBMenu"), [this] { ShowMenuMaintenance(*this); }},
        {QStringLiteral("mnuActionsEnableDisable"),
         [this] {
             // Needs the system server, not the business one, so it does not go through withData
             // and does nothing when that server is missing.
             if (clsSYSServer *sys = values().sys)
                 EnableDisableLogins(*sys, dlg());
         }},
        {QStringLiteral("mnuActionsReset"),
         withData([this](clsDataServer &d) { ResetARToGLFlag(d, dlg()); })},
        {QStringLiteral("mnuSetLastDonation"),
         withData([this](clsDataServer &d) { SetLastDonation(d, dlg()); })},
        {QStringLiteral("mnuZeroBalanceGrants"),
         withData([this](clsDataServer &d) { UpdateSumInventory(d, dlg()); })},
        {QStringLiteral("mnuActionsSum"), withData([this](clsDataServer &d) {
             sums::UpdateSummaryFields(this, {&d, &dlg()});
         })},
        {QStringLiteral("mnuActionsSetProdInactive"), withData([this](clsDataServer &d) {
             // Lives until the run returns or raises, so the title comes back in both cases.
             const TitleKept title(this);
             purge::SetProductsInactive(purgeServices(this, d, values().userName));
         })},
        {QStringLiteral("mnuActionsPurge"), withData([this](clsDataServer &d) {
             // The same guard as above; the purge writes its progress into the caption through
             // purgeServices.
             const TitleKept title(this);
             purge::PurgeDatabase(purgeServices(this, d, values().userName));
         })},
        // The after-conversion entries, hidden as delivered.
        {QStringLiteral("mnuActionsA2HProdCat"), withData([this](clsDataServer &d) {
             conversion::UpdateA2HProdCats({&d, &dlg(), values().userName});
         })},
        {QStringLiteral("mnuActionsAfterConversion"), withData([this](clsDataServer &d) {
             conversion::AfterConversion({&d, &dlg(), values().userName});
         })},
        {QStringLiteral("mnuActionsBCSetup"), [] { conversion::SetBarCodes(); }},
        {QStringLiteral("mnuActionsARCorrect"), withData([this](clsDataServer &d) {
             conversion::ShowARCorrect(*m_mdi, dlg(), {&d, &dlg(), {}});
         })},
        {QStringLiteral("mnuActionsSetPalletID"), withData([this](clsDataServer &d) {
             SetPalletIDsByWarehouse(d, dlg(), values().userName, maintenanceUserName());
         })},
        {QStringLiteral("mnuCreateBlankDatabase"), withData([this](clsDataServer &d) {
             CreateBlankDatabase(d, dlg(), values().userName, maintenanceUserName(),
                                 paths::programFilesDir());
         })},
        {QStringLiteral("mnuActionsExecuteFile"), withData([this](clsDataServer &d) {
             ExecuteTextFile(d, dlg(), paths::programFilesDir());
         })},
        {QStringLiteral("mnuWEBProcessOrders"), withData([this](clsDataServer &d) {
             weborders::ShowWebOrderProcess(this, {&d, &dlg(), values().userName, {}});
         })},
        {QStringLiteral("mnuWebInventory"),
         withData([this](clsDataServer &d) { weborders::RunInventoryFile(d, dlg()); })},
        {QStringLiteral("mnuWindowCascade"), [this] { m_mdi->cascadeSubWindows(); }},
        {QStringLiteral("mnuWindowTileHorizontal"), [this] { tileWindows(true); }},
        {QStringLiteral("mnuWindowTileVertical"), [this] { tileWindows(false); }},
        {QStringLiteral("mnuWindowArrangeIcons"), [this] { arrangeIcons(); }},
        {QStringLiteral("mnuHelpContents"), [this] { mnuHelpContents_Click(); }},
        {QStringLiteral("mnuHelpSearchForHelpOn"), [this] { mnuHelpContents_Click(); }},
        {QStringLiteral("mnuHelpZARN"), [this] { openWebPage("SupportURL"); }},
        {QStringLiteral("mnuHelpUpdate"), [this] { openWebPage("UpdateURL"); }},
        {QStringLiteral("mnuHelpShowUsers"), [this] { ShowUsers(*this); }},
        {QStringLiteral("mnuHelpAbout"), [this] { mnuHelpAbout_Click(); }},
        {QStringLiteral("mnuActionsCleanUp"),
         withData([this](clsDataServer &) { setup::ShowCleanUp(*m_mdi, setupServices(values())); })},
        {QStringLiteral("mnuActionsPrintLocLabel"), withData([this](clsDataServer &d) {
             PrintLocationLabels(
                 dlg(), values().userName,
                 [&d](const QString &user, const QString &kind, const QString &query) {
                     // The callback receives the kind as const, so Print_Label is given a variable
                     // of its own.
                     QString type = kind;
                     return d.Print_Label(user, type, query);
                 });
         })},
    };
    // The setup tables, each opened by its key.
    for (const setup::CatalogueKey &k : setup::catalogueKeys()) {
        // Copied out of the catalogue because the handler runs long after this loop has ended.
        const QString key = QString::fromLatin1(k.key);
        // insert replaces a handler already held under the same name, so a catalogue key wins over
        // the list above. This must stand before the menus are built, as the entries are connected
        // there.
        handlers.insert(QString::fromLatin1(k.menuName), withData([this, key](clsDataServer &) {
                            setup::ShowCodeForm(*m_mdi, key, setupServices(values()));
                        }));
    }

    for (const MenuDef &def : menuTable()) {
        QMenu *menu = menuBar()->addMenu(QString::fromUtf8(def.caption));
        const QString menuName = QString::fromLatin1(def.name);
        menu->setObjectName(menuName);
        // The menu and its action are separate objects; both get the name, so either can be found
        // by it.
        menu->menuAction()->setObjectName(menuName);
        menu->menuAction()->setVisible(!(def.flags & Hidden));
        m_menus.insert(menuName, menu);
        for (const Entry &e : def.entries) {
            QAction *a = (e.flags & Separator) ? menu->addSeparator()
                                               : menu->addAction(QString::fromUtf8(e.caption));
            const QString name = QString::fromLatin1(e.name);
            a->setObjectName(name);
            if (e.shortcut)
                a->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
            // The mark is set before the toggled handlers are connected further down, so building
            // the menu does not call them.
            if (e.flags & Checked) {
                a->setCheckable(true);
                a->setChecked(true);
            }
            a->setVisible(!(e.flags & Hidden));
            a->setEnabled(!(e.flags & (Disabled | Later)));
            // The handler is copied into the connection, so it outlives the local map.
            if (const auto h = handlers.find(name); h != handlers.end())
                connect(a, &QAction::triggered, this, ui::guarded(name, *h));
            // Separators are kept too, by name. Later code fetches entries from this map, and for
            // the help and view entries without a null test, so those names must stay in the
            // table.
            m_actions.insert(name, a);
        }
    }

    // Entries whose work is not open to this user, or needs a setting the site lacks, are
    // greyed rather than doing nothing when chosen.
    const QString maintenanceUser = maintenanceUserName();
    // Both conditions are needed: without the first, a missing maintenance name would match a
    // missing user name.
    const bool maintenance = !maintenanceUser.isEmpty() && values().userName == maintenanceUser;
    // Hidden entries are skipped, so Create Blank Database keeps its Disabled flag from the table
    // and only the pallet entry is decided here.
    for (const char *entry : {"mnuActionsSetPalletID", "mnuCreateBlankDatabase"})
        if (QAction *a = m_actions.value(QLatin1String(entry)); a && a->isVisible())
            a->setEnabled(maintenance);
    // Read once at start: an address entered while the program runs enables its entry at the next
    // start. openWebPage still tests the setting itself.
    for (const auto &[entry, key] :
         {std::pair{"mnuHelpZARN", "SupportURL"}, std::pair{"mnuHelpUpdate", "UpdateURL"}})
        m_actions.value(QLatin1String(entry))
            ->setEnabled(
                !settings::getSetting(kProgramTitle, QStringLiteral("Settings"), QLatin1String(key))
                     .trimmed()
                     .isEmpty());

    connect(m_actions.value(QStringLiteral("mnuViewToolbar")), &QAction::toggled, this,
            [this](bool on) {
                // The toolbar is built after the menus, so it is looked up when the entry is
                // toggled and not captured here.
                if (m_toolBar)
                    m_toolBar->setVisible(on);
            });
    connect(m_actions.value(QStringLiteral("mnuViewStatusBar")), &QAction::toggled, this,
            [this](bool on) { statusBar()->setVisible(on); });

    // The list of open windows is made anew each time the menu is about to show, so no one has to
    // report opened, closed or renamed children.
    QMenu *window = m_menus.value(QStringLiteral("mnuWindow"));
    connect(window, &QMenu::aboutToShow, this, &frmMain::fillWindowMenu);
}

void frmMain::fillWindowMenu()
{
    QMenu *window = m_menus.value(QStringLiteral("mnuWindow"));
    // Takes away the separator and the entries of the last showing; the fixed commands above them
    // are not in this list. Deletion is put off to the event loop, since an action may still be in
    // use.
    for (QAction *a : std::as_const(m_windowList)) {
        window->removeAction(a);
        a->deleteLater();
    }
    m_windowList.clear();
    const QList<QMdiSubWindow *> subs = m_mdi->subWindowList();
    int n = 0;
    for (QMdiSubWindow *sub : subs) {
        // Kept windows are hidden when closed but remain in the area's list, so they are skipped
        // here.
        if (!sub->isVisible())
            continue;
        // The separator comes with the first visible child, so an empty area leaves no loose line
        // at the end of the menu.
        if (n == 0)
            m_windowList.append(window->addSeparator());
        ++n;
        // The first nine get their digit as Alt key: "&3 Title" for the third, but "10 Title" for
        // the tenth, where a key would repeat the 1.
        QAction *a = window->addAction(
            (n < 10 ? QStringLiteral("&%1 ").arg(n) : QStringLiteral("%1 ").arg(n))
            + sub->windowTitle());
        a->setCheckable(true);
        a->setChecked(sub == m_mdi->activeSubWindow());
        // The child can be deleted between filling the menu and the click, so it is held by a
        // guarded pointer and tested.
        connect(a, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(sub)] {
            if (sub)
                bringToFront(sub->widget());
        });
        m_windowList.append(a);
    }
}

void frmMain::buildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("tbToolBar"));
    m_toolBar->setObjectName(QStringLiteral("tbToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const ToolButton &b : kToolButtons) {
        const QString key = QString::fromLatin1(b.key);
        QIcon icon = QIcon::fromTheme(QString::fromLatin1(b.theme));
        // The style's picture is used only when the theme has none and the button names one.
        if (icon.isNull() && b.fallback != QStyle::SP_CustomBase)
            icon = style()->standardIcon(b.fallback);
        QAction *a = m_toolBar->addAction(icon, key);
        a->setObjectName(key);
        a->setToolTip(key);
        // Buttons without work are created but hidden.
        a->setVisible(b.command);
        connect(a, &QAction::triggered, this,
                ui::guarded(key, [this, key] { tbToolBar_ButtonClick(key); }));
    }
}

void frmMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("sbStatusBar"));
    m_status = new QLabel(QStringLiteral("Status"), bar);
    m_status->setObjectName(QStringLiteral("Status"));
    m_clock = new QLabel(bar);
    m_clock->setObjectName(QStringLiteral("Time"));
    bar->addWidget(m_status, 1);
    bar->addPermanentWidget(m_clock);
    // Shared by the first display and the timer, so the clock is not blank for its first second.
    auto tick = [this] {
        m_clock->setText(QLocale().toString(QTime::currentTime(), QLocale::ShortFormat));
    };
    tick();
    auto *timer = new QTimer(this);
    // Ticking every second keeps the shown time at most about a second behind, although a short
    // time format usually shows no seconds.
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, tick);
    timer->start();
}

void frmMain::Form_Load()
{
    // Each value stands alone: -1 means not stored, and the window then keeps what it has for that
    // one. With a left of 200 and no top, it moves to 200 and its present y.
    const int left = storedPixels("MainLeft");
    const int top = storedPixels("MainTop");
    const int width = storedPixels("MainWidth");
    const int height = storedPixels("MainHeight");
    if (left >= 0 || top >= 0)
        move(left >= 0 ? left : x(), top >= 0 ? top : y());
    // Zero is refused here though it is a valid position above, since a window of no width could
    // not be used.
    if (width > 0 || height > 0)
        resize(width > 0 ? width : this->width(), height > 0 ? height : this->height());
    // A place stored on a larger screen, or on one no longer there, is brought onto this one.
    if (QScreen *s = screen(); s && !s->availableGeometry().contains(QRect(pos(), size()))) {
        const QRect inside =
            ui::placedInside(QRect(pos(), size()), minimumSizeHint(), s->availableGeometry(), 0);
        move(inside.topLeft());
        resize(inside.size());
    }

    try {
        // One copy of the values, so the server and the connection's key belong together.
        const ClientValues v = values();
        // The order of the tests matters: the server must exist before it is asked, and the record
        // must be filled before its end is tested. m_system keeps the row for the About box.
        if (v.sys
            && v.sys->GetRst_SYS(QStringLiteral("Select * from tblSystem1 where SysID=")
                                     + sql::number(qint64(v.sysID)),
                               m_system)
            && !m_system.eof())
            setWindowTitle(kCaption + QStringLiteral(" - ")
                           + m_system.Fields(QStringLiteral("ConnectionName")).toString());
    } catch (const std::exception &e) {
        // The name only decorates the title, so a failure is logged and the window opens with its
        // plain caption.
        qWarning("main window: connection row not read: %s", e.what());
    }
}

void frmMain::Form_Unload()
{
    // A minimised window would store a place no one chose, so the values of the last proper
    // closing are kept.
    if (isMinimized())
        return;
    saveSetting("MainLeft", x());
    saveSetting("MainTop", y());
    saveSetting("MainWidth", width());
    saveSetting("MainHeight", height());
}

bool frmMain::mayClose()
{
    // Each child gets its own chance to save or refuse. Visibility is the test afterwards because
    // kept children stay in the list, hidden, once they have closed.
    m_mdi->closeAllSubWindows();
    for (QMdiSubWindow *sub : m_mdi->subWindowList())
        if (sub->isVisible()) // a child kept itself open (unsaved changes)
            return false;
    return true;
}

// Stores the place in closing and not in mayClose, so a refused close writes nothing.
void frmMain::closing() { Form_Unload(); }

QMdiSubWindow *frmMain::addChild(QWidget *form, bool deleteOnClose)
{
    // The area wraps the form in a frame, which becomes its parent; bringToFront and tileWindows
    // work on that frame.
    QMdiSubWindow *sub = m_mdi->addSubWindow(form);
    // With false the closed child is only hidden and can be shown again with its state; with true
    // frame and form are deleted.
    sub->setAttribute(Qt::WA_DeleteOnClose, deleteOnClose);
    return sub;
}

void frmMain::bringToFront(QWidget *form)
{
    if (!form)
        return;
    // A form outside the area has no frame and is raised as a window of its own.
    auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget());
    if (!sub) {
        form->show();
        form->raise();
        return;
    }
    form->show(); // a closed child was hidden with its frame
    // showNormal only for a minimised frame, because it would also undo a maximised one.
    if (sub->isMinimized())
        sub->showNormal();
    else
        sub->show();
    // Raising changes the stacking order alone; making the child active gives it the focus and the
    // menu commands.
    sub->raise();
    m_mdi->setActiveSubWindow(sub);
}

frmCheckCon *frmMain::checkConForm()
{
    bool made = false;
    // The form is made at the first request and returned again later. The flag tells the two
    // apart, so it is added to the area only once.
    frmCheckCon *form = m_kept.keep<frmCheckCon>(
        QStringLiteral("frmCheckCon"), [this] { return new frmCheckCon(m_context); }, &made);
    // Hidden at first: the caller loads a record and then shows it. It is not deleted on closing,
    // since m_kept hands out the same form again.
    if (made)
        addChild(form, false)->hide();
    return form;
}

QWidget *frmMain::activeControl() const
{
    QMdiSubWindow *sub = m_mdi->activeSubWindow();
    if (!sub || !sub->widget())
        return nullptr;
    // Asks the child for its own focus widget, which it remembers even while a menu or the toolbar
    // is being used.
    QWidget *control = sub->widget()->focusWidget();
    // An editable combo box's own line edit stands for the combo box.
    if (auto *combo = control ? qobject_cast<QComboBox *>(control->parentWidget()) : nullptr;
        combo && combo->lineEdit() == control)
        return combo;
    return control;
}

void frmMain::copyCommand(QWidget *control)
{
    // The kind of control is read from the start of its name, "grid" or "cmb", and only then from
    // its class. A control with neither prefix is taken as a text field.
    QClipboard *clipboard = QApplication::clipboard();
    const QString name = control->objectName();
    if (name.startsWith(QLatin1String("grid"))) {
        if (auto *grid = qobject_cast<grid::GridView *>(control)) {
            const QString text = grid->copyText();
            // With nothing to copy the clipboard keeps what it held.
            if (!text.isEmpty()) {
                clipboard->clear();
                clipboard->setText(text);
            }
        }
        return;
    }
    if (name.startsWith(QLatin1String("cmb"))) {
        // A combo box gives its whole text, whatever part of it is selected.
        if (auto *combo = qobject_cast<QComboBox *>(control))
            clipboard->setText(combo->currentText());
        return;
    }
    if (auto *line = qobject_cast<QLineEdit *>(control))
        clipboard->setText(line->selectedText());
    else if (auto *text = qobject_cast<QTextEdit *>(control))
        clipboard->setText(text->textCursor().selection().toPlainText());
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(control))
        clipboard->setText(plain->textCursor().selection().toPlainText());
}

void frmMain::mnuEditCopy_Click()
{
    if (QWidget *control = activeControl())
        copyCommand(control);
}

void frmMain::mnuEditCut_Click()
{
    QWidget *control = activeControl();
    if (!control)
        return;
    // Copying comes first, while the text to be removed is still there.
    copyCommand(control);
    const QString name = control->objectName();
    if (name.startsWith(QLatin1String("grid")))
        return; // the list grids are read-only
    if (name.startsWith(QLatin1String("cmb"))) {
        if (auto *combo = qobject_cast<QComboBox *>(control)) {
            // A list that cannot be typed in has no text to clear, so its selection is taken away
            // instead.
            if (combo->isEditable())
                combo->clearEditText();
            else
                combo->setCurrentIndex(-1);
        }
        return;
    }
    if (auto *line = qobject_cast<QLineEdit *>(control)) {
        // insert replaces the selection, so inserting nothing removes it. A read-only field has
        // been copied and keeps its text.
        if (line->hasSelectedText() && !line->isReadOnly())
            line->insert(QString());
    } else if (auto *text = qobject_cast<QTextEdit *>(control)) {
        if (!text->isReadOnly())
            text->textCursor().removeSelectedText();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(control)) {
        if (!plain->isReadOnly())
            plain->textCursor().removeSelectedText();
    }
}

void frmMain::mnuEditPaste_Click()
{
    QWidget *control = activeControl();
    // Grids accept no paste, and without an active child there is nowhere to put the text.
    if (!control || control->objectName().startsWith(QLatin1String("grid")))
        return;
    const QString clip = QApplication::clipboard()->text();
    QLineEdit *line = qobject_cast<QLineEdit *>(control);
    // An editable combo box is pasted into through its line edit. One that is not editable has
    // none, so line stays null, the tests below do not fit either, and nothing happens.
    if (auto *combo = qobject_cast<QComboBox *>(control))
        line = combo->lineEdit();
    if (line) {
        if (!line->isReadOnly())
            line->insert(clip);
    } else if (auto *text = qobject_cast<QTextEdit *>(control)) {
        // The clipboard was read as plain text and goes in as such, replacing a selection.
        if (!text->isReadOnly())
            text->insertPlainText(clip);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(control)) {
        if (!plain->isReadOnly())
            plain->insertPlainText(clip);
    }
}

void frmMain::tbToolBar_ButtonClick(const QString &key)
{
    // The toolbar does the same work as the Edit menu. Other keys are ignored; their buttons are
    // hidden.
    if (key == QLatin1String("Cut"))
        mnuEditCut_Click();
    else if (key == QLatin1String("Copy"))
        mnuEditCopy_Click();
    else if (key == QLatin1String("Paste"))
        mnuEditPaste_Click();
}

QString frmMain::helpGuidePath(const QString &programDir)
{
    // The guide lies in a sister folder of the program: "/opt/OrvindaleSvr" gives
    // "/opt/OrvindaleHelp/help/quivconsole.html". A path without that folder name is used as it
    // is.
    QString dir = programDir;
    dir.replace(QStringLiteral("OrvindaleSvr"), QStringLiteral("OrvindaleHelp"));
    return dir + QStringLiteral("/help/quivconsole.html");
}

void frmMain::mnuHelpContents_Click()
{
    const QString guide = helpGuidePath(paths::programFilesDir());
    // Both help entries come here, and a guide that cannot be shown is reported with the path that
    // was tried.
    if (!showHelpFile(guide, QStringLiteral("quivconsole Help"), this))
        dlg().inform(QStringLiteral("53 - File not found: ") + guide);
}

void frmMain::mnuActionsLoadFADonors_Click()
{
    const ClientValues v = values();
    // Tests the server itself, since this command does not go through withData.
    if (!v.data) {
        dlg().inform(QStringLiteral("The business database is not open."));
        return;
    }
    // The last argument names user and computer, for example "ann on desk4".
    LoadFADonors(*v.data, dlg(), donorListFolder(paths::programFilesDir()),
                 v.userName + QStringLiteral(" on ") + QSysInfo::machineHostName());
}

void frmMain::mnuHelpAbout_Click()
{
    auto *about = new frmSplash(this);
    about->showAbout(connectionDescription());
    // The flags are set before show because changing them hides a window. As a dialog it is a
    // window of its own although it has a parent.
    about->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    about->setWindowModality(Qt::ApplicationModal);
    about->show();
}

QString frmMain::connectionDescription() const
{
    // Empty when Form_Load could not read the row; the description then consists of the place
    // alone.
    const QString name = m_system.isOpen() && !m_system.eof()
                             ? m_system.Fields(QStringLiteral("ConnectionName")).toString()
                             : QString();
    const ConnectionString connect(values().connectData);
    QString where = connect.schema();
    // The server may stand under either key, and "Data Source" goes before "host".
    QString server = connect.value(QStringLiteral("Data Source"));
    if (server.isEmpty())
        server = connect.value(QStringLiteral("host"));
    if (!server.isEmpty())
        where += QStringLiteral(" on ") + server;
    if (name.isEmpty())
        return where;
    // With name "Main", schema "fb" and server "db1" the text is "Main (fb on db1)". Without a
    // name it is "fb on db1", and with neither schema nor server just "Main".
    return where.isEmpty() ? name : name + QStringLiteral(" (") + where + QLatin1Char(')');
}

void frmMain::openWebPage(const QString &settingKey)
{
    // Read at each call, so a changed address works without a restart.
    const QString url =
        settings::getSetting(kProgramTitle, QStringLiteral("Settings"), settingKey).trimmed();
    if (url.isEmpty()) {
        dlg().inform(QStringLiteral("No web address is set up for this page (setting \"%1\").")
                         .arg(settingKey));
        return;
    }
    OpenURL(url);
}

void showMainWindow(ClientContext &context)
{
    auto *main = new frmMain(context);
    // No one else keeps the pointer: the window deletes itself when closed, and its destructor
    // releases it from the context.
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();
}

void registerShellWindows(ClientContext &context)
{
    // The registration holds a reference, so the context must live as long as the window can be
    // opened by name.
    registerWindow(QStringLiteral("frmMain"), [&context] { showMainWindow(context); });
}

void frmMain::tileWindows(bool horizontal)
{
    QList<QMdiSubWindow *> subs;
    // Hidden and minimised children take no share of the area.
    for (QMdiSubWindow *sub : m_mdi->subWindowList())
        if (sub->isVisible() && !sub->isMinimized())
            subs.append(sub);
    // Also keeps the division by n below from dividing by zero.
    if (subs.isEmpty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    const int n = int(subs.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *sub = subs[i];
        if (sub->isMaximized())
            sub->showNormal();
        QRect r;
        // Horizontal means full-width rows, one above the other. The last row takes the rest of
        // the division: 100 pixels for three windows give 33, 33 and 34, so no strip is left over.
        if (horizontal) {
            const int h = area.height() / n;
            r = QRect(0, i * h, area.width(), i == n - 1 ? area.height() - i * h : h);
        } else {
            // The same with columns, the last one taking the remaining width.
            const int w = area.width() / n;
            r = QRect(i * w, 0, i == n - 1 ? area.width() - i * w : w, area.height());
        }
        sub->setGeometry(r);
    }
}

void frmMain::arrangeIcons()
{
    // Rows of minimised windows are laid from the bottom left to the right and then upwards.
    const QRect area = m_mdi->viewport()->rect();
    int x = 0;
    int y = area.bottom();
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        if (!sub->isVisible() || !sub->isMinimized())
            continue;
        const QSize s = sub->size();
        // Starts a new row when the next icon would pass the right edge. The test for x > 0 lets
        // an icon wider than the area stay at the start of its row instead of moving up for
        // nothing.
        if (x > 0 && x + s.width() > area.width()) {
            x = 0;
            y -= s.height();
        }
        // bottom() is the last pixel inside the area, hence the 1: in an area 100 high, y is 99
        // and an icon of height 20 is put at 80, filling 80 to 99.
        sub->move(x, y - s.height() + 1);
        x += s.width();
    }
}

} // namespace quiv::console
