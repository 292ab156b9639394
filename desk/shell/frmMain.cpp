/*
 * Runs the client's main window: it builds the menus, bars and tray, hosts the forms as MDI
 * children and turns keys into commands. Form_Load loads the code lists, restores the window's
 * place, then calls Load_Menu and primeReports. Menu entries, bar buttons and the version button
 * meet in Menu_Action, which handles the standard keys here and passes the others to m_s.menu.
 * m_actions maps keys to actions, and refreshEnabled sets their state from commandAvailable.
 * closeEvent may refuse to close; shutDown saves, cleans up and releases the data servers, guarded
 * by m_shutDown.
 */
#include "desk/shell/frmMain.h"

#include "client/ChildActivation.h"
#include "client/ChildWindowKeys.h"
#include "client/ProgramIcon.h"
#include "client/Twips.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/Globals.h"
#include "desk/shell/MenuCommands.h"
#include "desk/shell/SplashFields.h"
#include "desk/shell/frmSplash.h"
#include "desk/shell/frmSysTray.h"
#include "grid/GridView.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/FormMnemonics.h"
#include "platform/ui/UpdateLock.h"
#include "platform/ui/WindowPlace.h"
#include "reports/PagePrinter.h"
#include "reports/ReportComponent.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace quiv::desk {

namespace {

// The find keys of the Edit menu and the context command each runs.
const QList<std::pair<QString, QString>> kFindKeys = {
    {QStringLiteral("mnuEditFindDonor"), QStringLiteral("DonorFind")},
    {QStringLiteral("mnuEditFindAgency"), QStringLiteral("AgencyFind")},
    {QStringLiteral("mnuEditFindReceipt"), QStringLiteral("ReceiptFind")},
    {QStringLiteral("mnuEditFindOrder"), QStringLiteral("OrderFind")},
    {QStringLiteral("mnuEditFindProduct"), QStringLiteral("ProductFind")},
    {QStringLiteral("mnuEditFindBox"), QStringLiteral("BoxFind")},
    {QStringLiteral("mnuEditFindLocation"), QStringLiteral("LocationFind")},
    {QStringLiteral("mnuEditFindPallet"), QStringLiteral("PalletFind")},
};

// Gives the context command of a find key, or an empty text for another key. Callers use the empty
// result as the test for "not a find key", so a pair in kFindKeys must not have an empty command.
QString findCommandOf(const QString &key)
{
    for (const auto &[menuKey, command] : kFindKeys)
        if (menuKey == key)
            return command;
    return {};
}

// Keys the window runs itself and that always have something to do.
const QSet<QString> &ownKeys()
{
    // commandAvailable answers true for these without a further test, except for the open and
    // print keys it checks beforehand. A key added here also needs a branch in Menu_Action, or its
    // menu entry is enabled and does nothing.
    static const QSet<QString> keys = {
        QStringLiteral("FileOpen"),           QStringLiteral("FilePageSetup"),
        QStringLiteral("FilePrintPreview"),   QStringLiteral("FilePrint"),
        QStringLiteral("FileExit"),           QStringLiteral("EditCut"),
        QStringLiteral("EditCopy"),           QStringLiteral("EditPaste"),
        QStringLiteral("ViewEditBar"),        QStringLiteral("ViewStatusBar"),
        QStringLiteral("WindowCascade"),      QStringLiteral("WindowTileHorizontal"),
        QStringLiteral("WindowTileVertical"), QStringLiteral("WindowArrangeIcons"),
        QStringLiteral("HelpAbout"),          QStringLiteral("Version"),
        QStringLiteral("HelpSetKeyDelay"),    QStringLiteral("HelpInstallHelp"),
        QStringLiteral("DeleteUGDs"),         QStringLiteral("SetBCPrinters"),
        QStringLiteral("SetWarehouse")};
    return keys;
}

// Standard keys with nothing behind them here: "FileNew" and "FileSave" act on a bar no child
// window has, and "HelpUpgrades" and "HelpVoskelEXE" have no page or program to go to.
// "EditMyReports" is the report preview's, registered with the menu commands.
const QSet<QString> &idleKeys()
{
    // These count as standard keys, so Menu_Action does not hand them to m_s.menu, and
    // commandAvailable returns false for them, so their entries show disabled.
    static const QSet<QString> keys = {QStringLiteral("FileNew"), QStringLiteral("FileSave"),
                                       QStringLiteral("HelpUpgrades"),
                                       QStringLiteral("HelpVoskelEXE")};
    return keys;
}

// The program's picture ("Orvindale" of the image list): the tray and the window show it.
QIcon orvindaleIcon()
{
    QPixmap pixmap(32, 32);
    // A new pixmap has undefined content; without this the corners outside the rounded square
    // would show it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1f, 0x5f, 0x99));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(1, 1, 30, 30, 6, 6);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(20);
    p.setFont(f);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("O"));
    return QIcon(pixmap);
}

// Moves the splash form's bar to a value, or one step on when called without one. Nothing happens
// once the splash form is gone or hidden, so callers need not check.
void splashStep(int value = -1)
{
    if (frmSplash *splash = frmSplash::current(); splash && splash->isVisible()) {
        splash->ProgressBar1->setVisible(true);
        splash->ProgressBar1->setValue(value >= 0 ? value : splash->ProgressBar1->value() + 1);
    }
}

} // namespace

// Wires the window, while menus and data wait for Form_Load. m_logic is built from m_s, so m_s has
// to be declared before it in the class; members are initialised in the order of their
// declaration.
frmMain::frmMain(Services services, QWidget *parent)
    : QMainWindow(parent), m_s(std::move(services)), m_logic(m_s.logic)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("ZARN Orvindale - Client"));
    // As designed, in twips: left 165, top 555, width 9510, height 6510.
    setGeometry(11, 37, 634, 434);
    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    // A form's Alt keys before the menu bar's.
    qApp->installEventFilter(new ui::FormMnemonics(this));
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);
    client::bindChildWindowKeys(*mdiArea);
    client::activateNextOnClose(*mdiArea);
    // The program's icon; the tray may show others on the main window, never on its children.
    setWindowIcon(client::programIcon(QStringLiteral("quivdesk")));
    client::showIconOnChildren(*mdiArea, windowIcon());
    // The bar's Open and Print follow the window in front.
    connect(mdiArea, &QMdiArea::subWindowActivated, this, [this] { refreshEnabled(); });

    // The form registry calls this to place a form as a child window. The form is shown first
    // because fitIntoArea needs its real size and has to know whether it opened maximized. Closing
    // the child window deletes it.
    m_s.forms->setHost([this](QWidget *form) {
        QMdiSubWindow *sub = mdiArea->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        fitIntoArea(sub);
    });
    // The menu keys' commands stop this window's drawing while they run.
    m_s.menu->setLockedWindow(this);
    // However the program ends (the tray's exit too), the shut-down runs once.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &frmMain::shutDown);
}

void frmMain::fitIntoArea(QMdiSubWindow *sub)
{
    // A window larger than the area, or reaching out of it, would hide its title bar buttons
    // or its last rows: it opens inside the area, a margin from its edges, shrunk to it where
    // it can be. One that cannot shrink so far makes the main window larger, as far as the
    // screen allows, and the main window stays on the screen.
    QRect area = mdiArea->viewport()->rect();
    // One that opens maximized (the window in front is) fills the area as it is.
    if (!sub || area.isEmpty() || sub->isMaximized())
        return;
    // The larger of the set minimum and the one the layout asks for: below this size the window
    // cannot shrink.
    const QSize least = sub->minimumSize().expandedTo(sub->minimumSizeHint());
    const int margins = 2 * ui::kWindowMargin;
    // How far the area is too small, per direction and not below 0. If the least width is 600,
    // both margins come to 16 and the area is 580 wide, 36 pixels are lacking; an area of 700
    // lacks none.
    const QSize lacking(std::max(0, least.width() + margins - area.width()),
                        std::max(0, least.height() + margins - area.height()));
    if (!lacking.isNull() && !isMaximized() && !isFullScreen()) {
        QSize target = size() + lacking;
        if (QScreen *s = screen()) {
            const QRect screenRoom = s->availableGeometry();
            // The window system's border and title bar, which size() leaves out but which need
            // room on the screen too.
            const QSize frame = frameGeometry().size() - size();
            target = target.boundedTo(screenRoom.size() - frame);
            const QRect outer = ui::placedInside(QRect(frameGeometry().topLeft(), target + frame),
                                                 {}, screenRoom, 0);
            move(outer.topLeft());
        }
        // The area will grow by as much as the window. This is worked out before resize, while
        // size() still gives the old size and without waiting for the layout to run.
        area.setSize(area.size() + (target - size()));
        resize(target);
    }
    sub->setGeometry(ui::placedInside(sub->geometry(), least, area));
}

// The order matters: shutDown still closes the tray icon, so m_tray is deleted after it, and the
// host function is taken from the registry last because it captures this window.
frmMain::~frmMain()
{
    // The area's windows go with it: nothing is to be refreshed for them any more.
    disconnect(mdiArea, nullptr, this, nullptr);
    shutDown();
    delete m_tray;
    m_s.forms->setHost({});
}

// Brings the window to its working state. Only a DataServerError while the code lists load makes
// it return false, after showing the error and removing the splash form; the caller must not go on
// with the window then.
bool frmMain::Form_Load()
{
    QCoreApplication::processEvents();
    try {
        setWindowTitle(MainLogic::caption(gl().gWarehouseName, gl().gUserName));
        // Loading the code lists takes the bar from 10 to 70; the later steps move it by one each.
        splashStep(10);
        gl().Adodc1 = m_logic.loadCodeLists();
        splashStep(70);
    } catch (const DataServerError &e) {
        showError(*m_s.logic.dialogs, e);
        frmSplash::unload();
        return false;
    }
    QCoreApplication::processEvents();

    // From here on a failing step is passed over.
    const WindowPlace place = m_logic.savedPlace();
    QRect r = geometry();
    // Each part of the place is optional, and one not stored keeps its designed value. At the 15
    // twips per pixel of the designed size (165 twips are 11 pixels), a stored left of 3000
    // becomes 200.
    if (place.left)
        r.moveLeft(int(*place.left / client::kTwipsPerPixel));
    if (place.top)
        r.moveTop(int(*place.top / client::kTwipsPerPixel));
    // A stored width or height of 0 or less is passed over, so the window cannot come up without a
    // size.
    if (place.width && *place.width > 0)
        r.setWidth(int(*place.width / client::kTwipsPerPixel));
    if (place.height && *place.height > 0)
        r.setHeight(int(*place.height / client::kTwipsPerPixel));
    // A place stored on a larger screen, or on one no longer there, is brought onto this one.
    if (QScreen *s = screen(); s && !s->availableGeometry().contains(r))
        r = ui::placedInside(r, minimumSizeHint(), s->availableGeometry(), 0);
    setGeometry(r);

    m_logic.removeUserLocks();
    m_logic.deleteReportCopies();
    // From 70 this makes 71, and the seven steps in Load_Menu bring the bar to 78, provided
    // nothing else moves it.
    splashStep();
    {
        // Holds back drawing until the end of this block, so the window does not repaint for each
        // menu and bar being added.
        ui::UpdateLock frozen(this);
        try {
            Load_Menu();
        } catch (const std::exception &e) {
            // A failure here is written to the journal and the start goes on with the menus made
            // so far.
            ui::journal(QStringLiteral("Load_Menu: ") + QString::fromUtf8(e.what()));
        }
        primeReports();
        try {
            m_logic.repairPaymentSums();
        } catch (...) {
            ui::journal(QStringLiteral("repairPaymentSums: ")
                        + ui::describeFailure(std::current_exception()));
        }
        frmSplash::unload();
    }
    if (MainLogic::isTestDatabase(gl().gConnectData))
        mdiArea->setBackground(QBrush(Qt::yellow));
    return true;
}

// Creates the report component, shares it through setReportComponent and runs one small report
// with it. If it cannot be created, the user is told, the callback gets a null pointer and the
// client goes on without reports.
void frmMain::primeReports()
{
    m_report.reset();
    try {
        m_report = std::make_unique<reports::ReportComponent>();
    } catch (...) {
        m_s.logic.dialogs->inform(
            QStringLiteral("Crystal Reports 2008 Runtime is not properly installed on this PC! "
                           "Please contact technical support!"),
            {}, Dialogs::Icon::Warning);
    }
    // Only a plain pointer is handed out; m_report remains the owner, and shutDown takes the
    // pointer back before deleting the component.
    if (m_s.setReportComponent)
        m_s.setReportComponent(m_report.get());
    if (!m_report)
        return;
    reports::ReportComponent &r = *m_report;
    r.previewParent = this;
    if (m_s.logic.userFolder)
        r.exportFolder = m_s.logic.userFolder();
    r.applicationName = QStringLiteral("Orvindale");
    r.connection = gl().gConnectData;
    r.userName = gl().gUserName;
    r.copies = 1;
    r.reportGroup = QStringLiteral("Setup");
    r.outputMode = QStringLiteral("Initial Load");
    r.reportFile = QStringLiteral("rptCodeTable.rpt");
    r.reportsFolder = gl().gReportsPath;
    r.customReportsFolder = gl().gCustomReportsPath;
    try {
        r.run();
    } catch (const std::exception &e) {
        // Only a head start for the first real report; that run tells what is wrong.
        ui::journal(QStringLiteral("Report priming: ") + QString::fromUtf8(e.what()));
    }
}

// Makes the action of a key, sends its trigger to Menu_Action and enters it in m_actions. The key
// is captured by value, since the action lives longer than the argument. An action that is not
// entered there would be missed by refreshEnabled.
QAction *frmMain::makeTool(const QString &key, const QString &caption)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(key);
    connect(a, &QAction::triggered, this, ui::guarded(key, [this, key] {
                // A bar command never works on a record an earlier context command left.
                gl().gSelectedID = 0;
                Menu_Action(key);
            }));
    m_actions.insert(key, a);
    return a;
}

// Builds the bars and menus in the order in which they appear, since addMenu appends. The bar
// settings are read first because the dock's width and the visibility of the bars depend on them.
// The edit bar has to exist before the fill calls, which put actions on it.
void frmMain::Load_Menu()
{
    m_bars = m_logic.readBarSettings();
    splashStep();
    QMenuBar *bar = menuBar();
    bar->clear();
    auto popup = [this, bar](const QString &name, const QString &caption) {
        QMenu *menu = bar->addMenu(caption);
        menu->setObjectName(name);
        m_menus.insert(name, menu);
        // The state of the actions is worked out anew each time a menu opens, so it fits the
        // window in front at that moment.
        connect(menu, &QMenu::aboutToShow, this, &frmMain::refreshEnabled);
        return menu;
    };
    QMenu *file = popup(QStringLiteral("File"), QStringLiteral("&File"));
    QMenu *edit = popup(QStringLiteral("Edit"), QStringLiteral("&Edit"));
    QMenu *view = popup(QStringLiteral("View"), QStringLiteral("&View"));
    splashStep();

    // The business menus from the user's rows come between View and Window.
    const QList<MenuEntry> rows = m_logic.buildMenus();
    for (const MenuEntry &top : rows) {
        QMenu *menu = popup(top.key, top.caption);
        addEntries(menu, top.entries);
    }
    QMenu *window = popup(QStringLiteral("Window"), QStringLiteral("&Window"));
    QMenu *help = popup(QStringLiteral("Help"), QStringLiteral("&Help"));
    splashStep();

    m_editBar = new QToolBar(QStringLiteral("Edit Bar"), this);
    m_editBar->setObjectName(QStringLiteral("EditBar"));
    m_editBar->setMovable(false);
    m_editBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addToolBar(Qt::TopToolBarArea, m_editBar);

    struct Fixed
    {
        const char *key;
        const char *caption;
        QStyle::StandardPixmap picture; // SP_CustomBase: none
        const char *shortcut;
        bool onEditBar;
    };
    constexpr auto none = QStyle::SP_CustomBase;
    // Adds a list of tools to a menu. The same action goes on the edit bar when asked for, so both
    // places share the enabled and checked state. An entry without a key is a separator, drawn on
    // the bar as well when onEditBar is set.
    auto fill = [this](QMenu *menu, std::initializer_list<Fixed> tools) {
        for (const Fixed &t : tools) {
            if (!t.key) {
                menu->addSeparator();
                if (t.onEditBar)
                    m_editBar->addSeparator();
                continue;
            }
            QAction *a = makeTool(QLatin1String(t.key), QString::fromUtf8(t.caption));
            if (t.picture != none)
                a->setIcon(style()->standardIcon(t.picture));
            if (*t.shortcut)
                a->setShortcut(QKeySequence(QLatin1String(t.shortcut)));
            menu->addAction(a);
            if (t.onEditBar)
                m_editBar->addAction(a);
        }
    };
    fill(file, {{"FileNew", "&New", QStyle::SP_FileIcon, "", true},
                {"FileOpen", "&Open", QStyle::SP_DialogOpenButton, "", true},
                {"FileSave", "&Save", QStyle::SP_DialogSaveButton, "", true},
                {nullptr, "", none, "", true},
                {"FilePrint", "&Print", none, "", true},
                {nullptr, "", none, "", true},
                {"FileExit", "E&xit", none, "Alt+F4", false}});
    splashStep();
    fill(edit, {{"EditCut", "Cu&t", none, "Ctrl+X", true},
                {"EditCopy", "&Copy", none, "Ctrl+C", true},
                {"EditPaste", "&Paste", none, "Ctrl+V", true},
                {nullptr, "", none, "", false},
                {"EditMyReports", "MyReports", none, "Ctrl+R", true},
                {"mnuEditFindDonor", "Find &Donor", none, "", false},
                {"mnuEditFindAgency", "Find &Agency", none, "", false},
                {"mnuEditFindReceipt", "Find &Receipt", none, "", false},
                {"mnuEditFindOrder", "Find &Order", none, "", false},
                {"mnuEditFindProduct", "Find Prod&uct", none, "", false},
                {"mnuEditFindBox", "Find &Box", none, "", false},
                {"mnuEditFindPallet", "Find Pall&et", none, "", false},
                {"mnuEditFindLocation", "Find &Location", none, "", false}});
    splashStep();
    fill(view, {{"ViewEditBar", "&Edit Bar", none, "", false},
                {"ViewStatusBar", "Status &Bar", none, "", false},
                {"ViewMenuMap", "&Menu Map", none, "", false},
                {nullptr, "", none, "", false},
                {"ViewRefresh", "&Refresh", none, "", false},
                {"ViewOptions", "&Options", none, "", false}});
    // value() gives a null pointer for an unknown key, so these names must match those in the
    // table above, and the loop has to follow that fill call.
    for (const char *key : {"ViewEditBar", "ViewStatusBar", "ViewMenuMap"})
        m_actions.value(QLatin1String(key))->setCheckable(true);
    splashStep();

    // The menu map: the menu tree window, when the client has one.
    if (m_s.forms->has(QStringLiteral("frmTree"))) {
        // If the form cannot be made, m_menuMap stays null and commandAvailable keeps the Menu Map
        // entry disabled.
        if (QWidget *tree = m_s.forms->create(QStringLiteral("frmTree"))) {
            m_menuMap = new QDockWidget(QStringLiteral("Menu Map"), this);
            m_menuMap->setObjectName(QStringLiteral("MenuMap"));
            m_menuMap->setFeatures(QDockWidget::NoDockWidgetFeatures);
            m_menuMap->setWidget(tree);
            addDockWidget(Qt::LeftDockWidgetArea, m_menuMap);
            resizeDocks({m_menuMap}, {m_bars.menuMapWidth / client::kTwipsPerPixel},
                        Qt::Horizontal);
        }
    }
    splashStep();

    fill(window, {{"WindowCascade", "&Cascade", none, "", false},
                  {"WindowTileHorizontal", "Tile &Horizontal", none, "", false},
                  {"WindowTileVertical", "Tile &Vertical", none, "", false},
                  {"WindowArrangeIcons", "&Arrange Icons", none, "", false}});
    // The list of open windows is made only when the menu opens, so nothing has to track windows
    // that open, close or change their titles.
    connect(window, &QMenu::aboutToShow, this, &frmMain::fillWindowList);
    fill(help, {{"HelpContents", "&Contents", none, "", false},
                {"HelpSearchForHelpOn", "&Search For Help On", none, "", false},
                {"HelpZARNSupport", "&ZARN Support", none, "", false},
                {"HelpSetKeyDelay", "Se&t Key Delay Time", none, "", false},
                {"HelpInstallHelp", "Install Orvindale Help", none, "", false},
                {"DeleteUGDs", "Delete UGD Files", none, "", false},
                {"SetBCPrinters", "Set BarCode Printers", none, "", false},
                {"SetWarehouse", "Set Default Warehouse", none, "", false},
                {nullptr, "", none, "", false},
                {"HelpAbout", "&About", none, "", false}});

    // The status bar: the list windows' record counts and the program's version.
    QStatusBar *status = statusBar();
    status->setObjectName(QStringLiteral("StatusBar"));
    m_status = new QLabel(status);
    m_status->setObjectName(QStringLiteral("Status"));
    status->addWidget(m_status, 1);
    auto *version = new QToolButton(status);
    version->setObjectName(QStringLiteral("Version"));
    version->setAutoRaise(true);
    version->setText(m_s.versionText);
    connect(version, &QToolButton::clicked, this, ui::guarded(QStringLiteral("Version"), [this] {
                gl().gSelectedID = 0;
                Menu_Action(QStringLiteral("Version"));
            }));
    status->addPermanentWidget(version);

    m_editBar->setVisible(m_bars.editBar);
    status->setVisible(m_bars.statusBar);
    if (m_menuMap)
        m_menuMap->setVisible(m_bars.menuMap);
    // The check marks are set from the same settings as the visibility. The menu map needs a dock
    // as well, so a stored "shown" does not tick an entry that has no window behind it.
    m_actions.value(QStringLiteral("ViewEditBar"))->setChecked(m_bars.editBar);
    m_actions.value(QStringLiteral("ViewStatusBar"))->setChecked(m_bars.statusBar);
    m_actions.value(QStringLiteral("ViewMenuMap"))->setChecked(m_menuMap && m_bars.menuMap);
    refreshEnabled();
    QCoreApplication::processEvents();

    // The tray, for users who review web-portal orders.
    if (m_s.hasPermission && m_s.hasPermission(QStringLiteral("mnuActionsOPReviewINet"))) {
        setWindowIcon(orvindaleIcon());
        m_tray = new frmSysTray(gl(), this);
        m_tray->AddMenuItem(QStringLiteral("&Orvindale On Line Orders"), QStringLiteral("open"),
                            true);
        m_tray->AddMenuItem(QStringLiteral("-"), QString());
        m_tray->AddMenuItem(QStringLiteral("&Minimize to System Tray"), QStringLiteral("close"));
        m_tray->AddMenuItem(QStringLiteral("E&xit Program"), QStringLiteral("exit"));
        m_tray->setToolTip(QStringLiteral("Orvindale"));
        m_tray->setIconHandle(windowIcon());
        connect(m_tray, &frmSysTray::MenuClick, this, &frmMain::trayMenuClick);
        connect(m_tray, &frmSysTray::SysTrayDoubleClick, this, [this](int) { Toggle_FromTray(); });
        connect(m_tray, &frmSysTray::SysTrayMouseDown, this, [this](int button) {
            if (button == 2)
                m_tray->ShowMenu();
        });
    }
}

// Adds a menu's entries and calls itself for each submenu, to whatever depth the rows have.
void frmMain::addEntries(QMenu *menu, const QList<MenuEntry> &entries)
{
    for (const MenuEntry &e : entries) {
        if (e.isMenu) {
            QMenu *sub = menu->addMenu(e.caption);
            sub->setObjectName(e.key);
            m_menus.insert(e.key, sub);
            connect(sub, &QMenu::aboutToShow, this, &frmMain::refreshEnabled);
            addEntries(sub, e.entries);
        } else {
            // A key met before reuses its action, so that a command listed in two menus is enabled
            // and disabled in both together.
            menu->addAction(m_actions.contains(e.key) ? m_actions.value(e.key)
                                                      : makeTool(e.key, e.caption));
        }
    }
}

// Replaces the user's queries in the menu of one group, for use after they have changed. A group
// whose menu was not built is passed over.
void frmMain::Refresh_QueryMenu(const QString &group)
{
    QMenu *band = m_menus.value(QStringLiteral("mnuQuery") + group);
    if (!band)
        return;
    QAction *editEntry = nullptr;
    // Sorts the entries by the start of their key: the edit entry is remembered as the place to
    // insert at, other query entries are removed, and the rest, such as separators, stay.
    for (QAction *a : band->actions()) {
        const QString key = a->objectName();
        if (key.startsWith(QLatin1String("mnuQueryEdit")))
            editEntry = a;
        else if (key.startsWith(QLatin1String("mnuQuery"))) {
            band->removeAction(a);
            // Taken out of m_actions before the deletion, so that refreshEnabled cannot reach a
            // deleted action.
            m_actions.remove(key);
            // Deleted later, not at once, in case the refresh was started by the very action being
            // removed.
            a->deleteLater();
        }
    }
    for (const MenuEntry &q : m_logic.userQueries(group, {})) {
        QAction *a = makeTool(q.key, q.caption);
        // A new action is enabled by default, so its state is set here without waiting for the
        // menu to open.
        a->setEnabled(commandAvailable(q.key));
        // With no edit entry the position is null, and insertAction then appends at the end.
        band->insertAction(editEntry, a);
    }
}

// Tells the keys handled in this window from those of m_s.menu. "ViewRefresh", "ViewOptions" and
// "EditMyReports" are in none of the sets, so they run as menu commands although they stand in the
// fixed menus.
bool frmMain::isStandardKey(const QString &key)
{
    static const QSet<QString> more = {QStringLiteral("ViewMenuMap"), QStringLiteral("CopyToExcel"),
                                       QStringLiteral("HelpContents"),
                                       QStringLiteral("HelpSearchForHelpOn"),
                                       QStringLiteral("HelpZARNSupport")};
    return ownKeys().contains(key) || idleKeys().contains(key) || more.contains(key)
           || !findCommandOf(key).isEmpty();
}

// Decides whether a key can do something now, for the look of the menus and again in Menu_Action
// before a standard key runs. The order of the tests matters: open and print keys are in ownKeys
// too, and would pass as available if that set were asked first.
bool frmMain::commandAvailable(const QString &key) const
{
    // Open and Print act on the window in front: a list to open a row of, a grid to print.
    if (key == QLatin1String("FileOpen"))
        return activeList() != nullptr;
    if (key == QLatin1String("FilePrint") || key == QLatin1String("FilePrintPreview"))
        return activeGrid() != nullptr;
    if (ownKeys().contains(key))
        return true;
    if (idleKeys().contains(key))
        return false;
    if (key == QLatin1String("ViewMenuMap"))
        return m_menuMap != nullptr;
    if (key == QLatin1String("CopyToExcel"))
        return bool(m_s.exportToExcel);
    if (key == QLatin1String("HelpContents") || key == QLatin1String("HelpSearchForHelpOn"))
        return !helpProgram().isEmpty();
    if (key == QLatin1String("HelpZARNSupport"))
        return !m_logic.supportPage().isEmpty();
    // Without contextCommand the find keys are unavailable. Without contextCommandAvailable there
    // is nobody to ask, and they count as available.
    if (const QString find = findCommandOf(key); !find.isEmpty())
        return contextCommand && (!contextCommandAvailable || contextCommandAvailable(find));
    // What remains is a menu command, available when m_s.menu knows the key.
    return m_s.menu->has(key);
}

// Runs when a child window is activated, when a menu opens and at the end of Load_Menu. Before
// Load_Menu the map is empty and this does nothing.
void frmMain::refreshEnabled()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setEnabled(commandAvailable(it.key()));
}

void frmMain::fillWindowList()
{
    QMenu *window = m_menus.value(QStringLiteral("Window"));
    // The separator is kept in m_windowList too, so it goes along with the old entries and does
    // not pile up each time the menu opens.
    for (QAction *a : std::as_const(m_windowList)) {
        window->removeAction(a);
        a->deleteLater();
    }
    m_windowList.clear();
    const QList<QMdiSubWindow *> subs = mdiArea->subWindowList();
    if (subs.isEmpty())
        return;
    m_windowList.append(window->addSeparator());
    int n = 0;
    for (QMdiSubWindow *sub : subs) {
        // The number is the entry's Alt letter: the first window, titled Orders, becomes "&1
        // Orders". The title is filled in last, so a percent sign in it is not taken for a
        // placeholder.
        QAction *a = window->addAction(QStringLiteral("&%1 %2").arg(++n).arg(sub->windowTitle()));
        a->setCheckable(true);
        a->setChecked(sub == mdiArea->activeSubWindow());
        // A QPointer turns null when its window is deleted, so an entry whose window has gone in
        // the meantime does nothing.
        connect(a, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(sub)] {
            if (sub)
                mdiArea->setActiveSubWindow(sub);
        });
        m_windowList.append(a);
    }
}

// The one place where commands start. A key that is not standard goes to m_s.menu, which may know
// it or not; a standard one is checked for availability and then runs its branch below.
void frmMain::Menu_Action(const QString &key)
{
    if (!isStandardKey(key)) {
        // Not a standard key: the menu commands, with no record selected.
        gl().gSelectedID = 0;
        m_s.menu->run(key);
        return;
    }
    // Asked again here because the entry's state dates from the last refresh, and the tray or the
    // version button do not depend on it. The branches below rely on this check: exportToExcel and
    // contextCommand are called without testing that they are set.
    if (!commandAvailable(key))
        return;

    if (key == QLatin1String("FileOpen")) {
        // Opening a row means pressing Return in the list, so the list's own key handling does the
        // work. The key events are posted and arrive after this command has returned; the event
        // queue owns and deletes them.
        if (QWidget *list = activeList()) {
            list->setFocus();
            QWidget *target = list->focusWidget() ? list->focusWidget() : list;
            QApplication::postEvent(
                target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"));
            QApplication::postEvent(
                target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r"));
        }
    } else if (key == QLatin1String("FilePageSetup")) {
        QPrinter printer;
        QPageSetupDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("Page Setup"));
        dialog.exec();
    } else if (key == QLatin1String("FilePrintPreview") || key == QLatin1String("FilePrint")) {
        if (grid::GridView *grid = activeGrid())
            printGrid(*grid, key == QLatin1String("FilePrintPreview"));
    } else if (key == QLatin1String("FileExit")) {
        close();
    } else if (key == QLatin1String("EditCut") || key == QLatin1String("EditCopy")) {
        editCopy();
    } else if (key == QLatin1String("EditPaste")) {
        editPaste();
    } else if (key == QLatin1String("CopyToExcel")) {
        // Takes the nearest grid around the control with the focus. Unlike activeGrid, it does not
        // fall back on another visible grid of the window, so with the focus outside a grid
        // nothing is exported.
        for (QWidget *w = activeControl(); w; w = w->parentWidget())
            if (auto *grid = qobject_cast<grid::GridView *>(w)) {
                m_s.exportToExcel(*grid);
                break;
            }
    } else if (key.startsWith(QLatin1String("View"))) {
        // The View keys that get this far are the three that show or hide a bar; the other two
        // went to m_s.menu above.
        viewCommand(key);
    } else if (key.startsWith(QLatin1String("Window"))) {
        arrange(key);
    } else if (key == QLatin1String("HelpAbout") || key == QLatin1String("Version")) {
        auto *about = new frmSplash(this);
        // show() returns at once, so the form has to delete itself when closed.
        about->setAttribute(Qt::WA_DeleteOnClose);
        about->setWindowFlags(Qt::Dialog);
        about->setWindowModality(Qt::ApplicationModal);
        about->userFolder = m_s.logic.userFolder;
        about->cmdSplash->setVisible(true);
        about->cmdActDelUGD->setVisible(true);
        about->Label2->setVisible(true);
        about->txtFields[kHelpCommentsPath]->setVisible(true);
        // The upper-case copy lets "Reports" be found in any case: "c:\orv\Reports" gives
        // "C:\ORV\OrvindaleHelp". Only the copy is changed, not gReportsPath.
        about->txtFields[kHelpCommentsPath]->setText(gl().gReportsPath.toUpper().replace(
            QStringLiteral("REPORTS"), QStringLiteral("OrvindaleHelp")));
        about->show();
    } else if (key == QLatin1String("HelpContents")
               || key == QLatin1String("HelpSearchForHelpOn")) {
        startHelp();
    } else if (key == QLatin1String("HelpZARNSupport")) {
        QDesktopServices::openUrl(QUrl(m_logic.supportPage()));
    } else if (key == QLatin1String("HelpSetKeyDelay")) {
        m_logic.HelpSetKeyDelay();
    } else if (key == QLatin1String("HelpInstallHelp")) {
        m_logic.HelpInstallHelp();
    } else if (key == QLatin1String("DeleteUGDs")) {
        m_logic.DeleteUGDs();
    } else if (key == QLatin1String("SetBCPrinters")) {
        m_logic.SetBCPrinters(gl().gWarehouseID);
    } else if (key == QLatin1String("SetWarehouse")) {
        m_logic.SetWarehouse();
    } else if (const QString find = findCommandOf(key); !find.isEmpty()) {
        contextCommand(find);
    }
}

// Switches one bar over, stores the new state for the next start and sets the check mark. The
// state kept in m_bars counts, not the action's own.
void frmMain::viewCommand(const QString &key)
{
    QAction *tool = m_actions.value(key);
    bool on = false;
    if (key == QLatin1String("ViewEditBar")) {
        on = m_bars.editBar = !m_bars.editBar;
        m_editBar->setVisible(on);
        m_logic.saveBarDisplayed(QStringLiteral("EditBarDisplayed"), on);
    } else if (key == QLatin1String("ViewStatusBar")) {
        on = m_bars.statusBar = !m_bars.statusBar;
        statusBar()->setVisible(on);
        m_logic.saveBarDisplayed(QStringLiteral("StatusBarDisplayed"), on);
    } else if (key == QLatin1String("ViewMenuMap") && m_menuMap) {
        on = m_bars.menuMap = !m_bars.menuMap;
        m_menuMap->setVisible(on);
        m_logic.saveBarDisplayed(QStringLiteral("MenuMapDisplayed"), on);
    } else {
        return;
    }
    // The click has already switched the checkable action. Setting it from m_bars keeps both in
    // step even if the command did not come from the menu; setChecked does not send triggered, so
    // the command does not start again.
    if (tool)
        tool->setChecked(on);
}

void frmMain::arrange(const QString &key)
{
    if (key == QLatin1String("WindowCascade")) {
        mdiArea->cascadeSubWindows();
        return;
    }
    QList<QMdiSubWindow *> open, icons;
    // Minimized windows are kept apart: tiling leaves them as they are, and arranging icons moves
    // only them.
    for (QMdiSubWindow *sub : mdiArea->subWindowList())
        (sub->isMinimized() ? icons : open).append(sub);
    const QRect area = mdiArea->viewport()->rect();
    if (key == QLatin1String("WindowArrangeIcons")) {
        // The icons are set in a row from the left along the bottom edge, each starting where the
        // one before it ends.
        int x = 0;
        for (QMdiSubWindow *sub : std::as_const(icons)) {
            sub->move(x, area.height() - sub->height());
            x += sub->width();
        }
        return;
    }
    if (open.isEmpty())
        return;
    // Horizontal: one above the other, full width; vertical: side by side, full height.
    const bool horizontal = key == QLatin1String("WindowTileHorizontal");
    const int n = int(open.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *sub = open[i];
        // A maximized window is brought back to normal first, so that it takes the place given
        // below.
        sub->showNormal();
        if (horizontal) {
            // Whole pixels only: three windows in a height of 500 get 166 each, and the last 2
            // pixels stay free.
            const int h = area.height() / n;
            sub->setGeometry(0, i * h, area.width(), h);
        } else {
            const int w = area.width() / n;
            sub->setGeometry(i * w, 0, w, area.height());
        }
    }
}

// The list window in front, or null. It is known by its object name "frmSearch", so renaming that
// form would disable Open.
QWidget *frmMain::activeList() const
{
    QMdiSubWindow *sub = mdiArea->activeSubWindow();
    QWidget *w = sub ? sub->widget() : nullptr;
    return w && w->objectName() == QLatin1String("frmSearch") ? w : nullptr;
}

// The grid that printing works on: the nearest one around the focused control, else the first
// visible grid in the window in front, else null. The visibility test passes over grids on hidden
// pages.
grid::GridView *frmMain::activeGrid() const
{
    for (QWidget *w = activeControl(); w; w = w->parentWidget())
        if (auto *grid = qobject_cast<grid::GridView *>(w))
            return grid;
    // The grid the window in front shows, when the focus is elsewhere in it.
    if (QMdiSubWindow *sub = mdiArea->activeSubWindow(); sub && sub->widget())
        for (auto *grid : sub->widget()->findChildren<grid::GridView *>())
            if (grid->isVisible())
                return grid;
    return nullptr;
}

QWidget *frmMain::activeControl() const
{
    // A widget remembers which of its children last had the focus. This finds the user's field
    // even while a menu or bar has the keyboard; the application's focus widget is only the second
    // choice.
    if (QMdiSubWindow *sub = mdiArea->activeSubWindow(); sub && sub->widget())
        if (QWidget *focus = sub->widget()->focusWidget())
            return focus;
    return QApplication::focusWidget();
}

// Copies from the control in use. Grids and combo boxes are looked for among its parents first, so
// the focus in an editor inside a grid copies the grid's text, and an editable combo box gives its
// whole text. Only then is the selected text of a plain field taken.
void frmMain::editCopy()
{
    QWidget *control = activeControl();
    if (!control)
        return;
    QClipboard *clip = QApplication::clipboard();
    for (QWidget *w = control; w; w = w->parentWidget()) {
        if (auto *grid = qobject_cast<grid::GridView *>(w)) {
            const QString text = grid->copyText();
            clip->clear();
            // An empty grid copy still replaces the clipboard's content with a bare line end, so
            // no older text is left to be pasted by mistake.
            clip->setText(text.isEmpty() ? QStringLiteral("\r\n") : text);
            return;
        }
        if (auto *combo = qobject_cast<QComboBox *>(w)) {
            clip->setText(combo->currentText());
            return;
        }
    }
    if (auto *line = qobject_cast<QLineEdit *>(control))
        clip->setText(line->selectedText());
    else if (auto *text = qobject_cast<QTextEdit *>(control))
        clip->setText(text->textCursor().selectedText().replace(QChar(0x2029), QLatin1Char('\n')));
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(control))
        clip->setText(plain->textCursor().selectedText().replace(QChar(0x2029), QLatin1Char('\n')));
}

// Inserts the clipboard's text at the cursor of the control in use, in place of a selection. With
// no control the casts below give null and nothing happens.
void frmMain::editPaste()
{
    QWidget *control = activeControl();
    const QString text = QApplication::clipboard()->text();
    // An editable combo box takes the text in its inner line edit. One that only offers a list has
    // none, matches no case below and is left unchanged.
    if (auto *combo = qobject_cast<QComboBox *>(control); combo && combo->lineEdit())
        control = combo->lineEdit();
    if (auto *line = qobject_cast<QLineEdit *>(control)) {
        // Inserting from code does not stop at a read-only field, so that is tested here and for
        // the two editors below.
        if (!line->isReadOnly())
            line->insert(text);
    } else if (auto *edit = qobject_cast<QTextEdit *>(control)) {
        if (!edit->isReadOnly())
            edit->insertPlainText(text);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(control)) {
        if (!plain->isReadOnly())
            plain->insertPlainText(text);
    }
}

// Prints a grid's list or shows its preview. The list is taken once at the start, so each page
// comes from the same data even when the preview paints more than once.
void frmMain::printGrid(grid::GridView &grid, bool preview)
{
    const grid::ListPrint print(grid.printedList());
    QPrinter printer;
    printer.setDocName(print.list().title);
    print.setUpPage(printer);
    if (preview) {
        QPrintPreviewDialog dialog(&printer, this);
        // The preview asks for a new painting whenever its layout changes. Capturing print by
        // reference is sound because exec() returns before print goes out of scope.
        connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
                [&print](QPrinter *p) { print.print(*p); });
        dialog.exec();
        return;
    }
    // A printed list goes to a page printer, never by default to a label queue.
    const QList<reports::PrintQueue> queues = reports::installedQueues();
    // Without a data server no label queues are known, and the list is empty.
    const QStringList labels =
        m_s.logic.data ? reports::labelQueues(m_s.logic.data->connection()) : QStringList();
    const bool paper = reports::offerPagePrinter(printer, queues, labels);
    // With no page printer the user is told why, and the dialog opens on a PDF file instead of a
    // paper queue.
    if (!paper)
        m_s.logic.dialogs->inform(reports::noPagePrinterText(queues, labels), {},
                                  Dialogs::Icon::Warning);
    const QString file = printer.outputFileName(); // the PDF offered without a page printer
    QPrintDialog dialog(&printer, this);
    if (!paper)
        reports::openOnPdfFile(dialog, file);
    // The list is printed only after the dialog was accepted; cancelling prints nothing and gives
    // no message.
    if (dialog.exec() == QDialog::Accepted && !print.print(printer))
        m_s.logic.dialogs->inform(QStringLiteral("The list could not be printed."), {},
                                  Dialogs::Icon::Warning);
}

// Finds the help command: the configured one when there is any, else the program in the help
// folder if it can be executed. The result is empty when there is no help, and commandAvailable
// disables the help entries by that.
QString frmMain::helpProgram() const
{
    if (!m_s.helpCommand.trimmed().isEmpty())
        return m_s.helpCommand.trimmed();
    // The help program's folder: the client's own with "Orvindale" (any case) read as
    // "OrvindaleHelp".
    QString folder = m_s.programDir;
    // A client in /opt/orvindale looks for /opt/OrvindaleHelp/OrvindaleHelp.
    folder.replace(
        QRegularExpression(QStringLiteral("orvindale"), QRegularExpression::CaseInsensitiveOption),
        QStringLiteral("OrvindaleHelp"));
    const QString program = folder + QStringLiteral("/OrvindaleHelp");
    return QFileInfo(program).isExecutable() ? program : QString();
}

void frmMain::startHelp()
{
    // The command may carry arguments, with quotes round parts that contain spaces: viewer "My
    // Guide" gives the program viewer and one argument.
    QStringList arguments = QProcess::splitCommand(helpProgram());
    if (arguments.isEmpty())
        return;
    const QString program = arguments.takeFirst();
    if (!QProcess::startDetached(program, arguments))
        m_s.logic.dialogs->inform(
            QStringLiteral("The help program %1 could not be started.").arg(program));
}

void frmMain::setStatusText(const QString &text)
{
    // The label is made in Load_Menu; a text set before that is dropped.
    if (m_status)
        m_status->setText(text);
}

void frmMain::LetsPopUpMenu(const QString &context)
{
    // The shared context menu is wired here by its owner.
    if (contextMenu)
        contextMenu(context);
}

// Hides the window or brings it forward with the review of web orders, depending on m_trayShown.
// It is called straight from the tray's signals, without a command guard, so it catches every
// exception itself: none may pass through Qt's event loop.
void frmMain::Toggle_FromTray()
{
    try {
        if (m_trayShown) {
            hide();
            m_trayShown = false;
            return;
        }
        // A modal window keeps another from coming forward.
        if (QApplication::activeModalWidget()) {
            ui::restorePointer();
            m_s.logic.dialogs->inform(
                QStringLiteral("Close the open form and then try this again!"),
                QStringLiteral("OOL/OWW Icon"), Dialogs::Icon::Warning);
            return;
        }
        show();
        // The caption is set again in case the warehouse or user has changed since the window was
        // last shown.
        setWindowTitle(MainLogic::caption(gl().gWarehouseName, gl().gUserName));
        showNormal();
        raise();
        activateWindow();
        // Set before the command runs: if that fails, the window is visible and the flag says so,
        // and the next double-click hides it.
        m_trayShown = true;
        Menu_Action(QStringLiteral("mnuActionsOPReviewINet"));
    } catch (...) {
        ui::restorePointer();
        const QString text = ui::describeFailure(std::current_exception());
        m_s.logic.dialogs->inform(text, QStringLiteral("Main Form - OOL/OWW Icon"),
                                  Dialogs::Icon::Critical);
    }
}

void frmMain::trayMenuClick(int, const QString &key)
{
    if (key == QLatin1String("open")) {
        // Toggle_FromTray switches to the opposite of this flag, so "open" claims the window is
        // hidden and "close" claims it is shown. Each entry then has the same result however the
        // window stood before.
        m_trayShown = false;
        Toggle_FromTray();
    } else if (key == QLatin1String("close")) {
        m_trayShown = true;
        Toggle_FromTray();
    }
}

bool frmMain::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate) {
        // After the activation itself: the printer check may ask, and its question must not
        // run inside the window system's event. It asks once per warehouse, so a question the
        // user cancels does not come back with every activation its own box causes.
        QTimer::singleShot(0, this, [this] {
            frmSplash::unload();
            // A shut-down may have come in between; the check is then left out, since the data
            // servers are released by that time.
            if (!m_s.getBCPrinter || m_shutDown || m_printerCheckedFor == gl().gWarehouseID)
                return;
            m_printerCheckedFor = gl().gWarehouseID;
            ui::runCommand(QStringLiteral("MDIForm_Activate"), m_s.getBCPrinter,
                           *m_s.logic.dialogs);
        });
    }
    return QMainWindow::event(event);
}

// Closes in stages that can each stop it: first m_logic is asked, then the child windows. Only
// when both agree does shutDown run.
void frmMain::closeEvent(QCloseEvent *event)
{
    // The shut-down is already done or under way, so nobody is asked a second time.
    if (m_shutDown) {
        event->accept();
        return;
    }
    if (!m_logic.queryUnload()) {
        event->ignore();
        return;
    }
    gl().gClosing = true;
    // The open windows are asked next; one that refuses keeps the client running.
    mdiArea->closeAllSubWindows();
    // Windows still listed here have refused to close.
    if (!mdiArea->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    ui::showHourglass();
    shutDown();
    ui::restorePointer();
    event->accept();
}

// Saves the window's place, removes the user's locks and report copies, closes the other windows
// and lets go of reports and data servers. It can be called from closeEvent, the application's
// quit signal and the destructor; the first call does the work. The servers go last because the
// steps before may still need them.
void frmMain::shutDown()
{
    if (m_shutDown || !m_s.globals)
        return;
    // Set before any work, because closing windows and processing events below can lead back here.
    m_shutDown = true;
    m_logic.removeUserLocks();
    // A minimized window has no useful place, so the one stored earlier is kept. For a maximized
    // window the place it would return to is saved, not the full screen.
    if (!isMinimized()) {
        const QRect r = isMaximized() ? normalGeometry() : geometry();
        m_logic.savePlace(r.x() * client::kTwipsPerPixel, r.y() * client::kTwipsPerPixel,
                          r.width() * client::kTwipsPerPixel, r.height() * client::kTwipsPerPixel);
    }
    m_logic.deleteReportCopies();
    if (m_tray)
        m_tray->close();
    // Every other window, in a bounded number of passes: one that will not close is left.
    for (int pass = 0; pass < 3; ++pass) {
        bool closedAny = false;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != this && w != m_tray && w->isVisible() && w->close())
                closedAny = true;
        if (!closedAny)
            break;
        QCoreApplication::processEvents();
    }
    // The shared pointer is withdrawn before the component is deleted, so its user is not left
    // with one that points to nothing.
    if (m_s.setReportComponent)
        m_s.setReportComponent(nullptr);
    m_report.reset();
    gl().gDataServer.reset();
    gl().gSysServer.reset();
}

} // namespace quiv::desk
