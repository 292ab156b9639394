#pragma once

#include "desk/shell/MainLogic.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace quiv::reports {
class ReportComponent;
}
namespace quiv::grid {
class GridView;
}

namespace quiv::desk {

struct Globals;
class FormRegistry;
class MenuCommands;
class frmSysTray;

// The client's multiple-document main window: its menus from fixed tools and the user's menu
// rows, the edit bar, the menu map and the status bar; the standard File, Edit, View, Window and
// Help commands; the tray icon's events; the closing check and the client's shut-down.
class frmMain : public QMainWindow
{
    Q_OBJECT

public:
    // What the window needs of the program beyond its logic's services. The routines of the
    // folders above this one come as hooks.
    struct Services
    {
        MainLogic::Services logic;
        Globals *globals = nullptr;
        // Check_Permission without its message.
        std::function<bool(const QString &key)> hasPermission;
        // The bar-code printer check of each activation (Get_BCPrinter).
        std::function<void()> getBCPrinter;
        // Export_ToExcel of a standard grid; unset: "CopyToExcel" is greyed.
        std::function<void(grid::GridView &grid)> exportToExcel;
        // gReport: hands the program-wide report component over (nullptr at shut-down).
        std::function<void(reports::ReportComponent *component)> setReportComponent;
        // The help program's command line; empty: the help program beside the client's folder.
        QString helpCommand;
        QString programDir;
        // "Ver " and the program's revision.
        QString versionText;
        // The forms the window hosts and opens by name, and the menu keys' commands it runs:
        // the client context's. Both must be set.
        FormRegistry *forms = nullptr;
        MenuCommands *menu = nullptr;
    };

    explicit frmMain(Services services, QWidget *parent = nullptr);
    ~frmMain() override;

    // The load: false when the program must end (a code list could not be read; told).
    bool Form_Load();
    // Builds the bars and menus; errors come back to the caller.
    void Load_Menu();

    // The standard commands; every other key goes to the menu commands, gSelectedID reset.
    void Menu_Action(const QString &key);
    // The keys Menu_Action runs itself (some greyed while they have nothing to do).
    static bool isStandardKey(const QString &key);
    // Lists a query group's saved queries again (after the user added, changed or deleted one),
    // before the group's edit entry in the band "mnuQuery" + group.
    void Refresh_QueryMenu(const QString &group);
    // Whether a key's menu entry does something now; a key with no command is greyed.
    bool commandAvailable(const QString &key) const;
    // The shared context menu for a context (the list key); it is wired through contextMenu.
    void LetsPopUpMenu(const QString &context);
    void Toggle_FromTray();

    // The shared context menu and its commands, filled by the context menu's owner. The find
    // entries run their command ("DonorFind", ...) through contextCommand; unset: greyed.
    std::function<void(const QString &context)> contextMenu;
    std::function<void(const QString &commandKey)> contextCommand;
    std::function<bool(const QString &commandKey)> contextCommandAvailable;

    // The status pane "Status" (the list windows' record counts).
    void setStatusText(const QString &text);

    MainLogic &logic() { return m_logic; }
    QAction *tool(const QString &key) const { return m_actions.value(key); }
    QMenu *band(const QString &name) const { return m_menus.value(name); }
    frmSysTray *sysTray() const { return m_tray; }
    QDockWidget *menuMap() const { return m_menuMap; }
    bool trayShown() const { return m_trayShown; }

    QMdiArea *mdiArea;
    // Puts a window hosted in the area inside it, at a size that fits.
    void fitIntoArea(QMdiSubWindow *sub);

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QAction *makeTool(const QString &key, const QString &caption);
    void addEntries(QMenu *menu, const QList<MenuEntry> &entries);
    void refreshEnabled();
    void fillWindowList();
    void viewCommand(const QString &key);
    void arrange(const QString &key);
    QWidget *activeControl() const;
    // The list window in front (Open opens its row); the grid of the window in front (Print).
    QWidget *activeList() const;
    grid::GridView *activeGrid() const;
    void editCopy();
    void editPaste();
    void printGrid(grid::GridView &grid, bool preview);
    QString helpProgram() const;
    void startHelp();
    void primeReports();
    void shutDown();
    void trayMenuClick(int index, const QString &key);
    Globals &gl() const { return *m_s.globals; }

    Services m_s;
    MainLogic m_logic;
    BarSettings m_bars;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    QList<QAction *> m_windowList;
    QToolBar *m_editBar = nullptr;
    QDockWidget *m_menuMap = nullptr;
    QLabel *m_status = nullptr;
    frmSysTray *m_tray = nullptr;
    std::unique_ptr<reports::ReportComponent> m_report;
    bool m_trayShown = false;
    bool m_shutDown = false;
    long m_printerCheckedFor = -1;
};

} // namespace quiv::desk
