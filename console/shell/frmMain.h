#pragma once

#include "client/EntryWindow.h"
#include "client/KeptWindows.h"
#include "console/core/WindowHost.h"
#include "dataserver/Recordset.h"

#include <QHash>
#include <QMainWindow>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace quiv {
class Dialogs;
}

namespace quiv::console {

class ClientContext;
struct ClientValues;
class frmCheckCon;

// The administration program's main window: the menus through which all its work is reached,
// a tool bar and status bar, child windows in an MDI area, and its place on the screen kept
// between runs in the settings "MainLeft", "MainTop", "MainWidth" and "MainHeight" (twips).
class frmMain : public client::EntryWindow<QMainWindow>, public WindowHost
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("Orvindale QAC");

    explicit frmMain(ClientContext &context, QWidget *parent = nullptr);
    ~frmMain() override;

    // Window host
    QMdiArea *mdiArea() const override { return m_mdi; }
    QMdiSubWindow *addChild(QWidget *form, bool deleteOnClose) override;
    void bringToFront(QWidget *form) override;
    client::KeptWindows &keptWindows() override { return m_kept; }
    ClientContext &context() override { return m_context; }

    // Menu entries and menus by the original's names (mnuFileExit, mnuDBCheckCon, ...).
    QAction *menuAction(const QString &name) const { return m_actions.value(name); }
    QMenu *menu(const QString &name) const { return m_menus.value(name); }
    QToolBar *toolBar() const { return m_toolBar; }

    // The one connection records editor of the program, kept with the other kept windows.
    frmCheckCon *checkConForm();

    // Edit commands on the active control of the active child window.
    void mnuEditCopy_Click();
    void mnuEditCut_Click();
    void mnuEditPaste_Click();
    // Tool bar button by key ("New", "Open", ...).
    void tbToolBar_ButtonClick(const QString &key);
    void mnuHelpContents_Click();
    void mnuActionsLoadFADonors_Click();
    // The splash form as the About box, modal.
    void mnuHelpAbout_Click();

    // The user guide shipped with the program: under the program folder with "OrvindaleSvr"
    // replaced by "OrvindaleHelp", the file help/quivconsole.html.
    static QString helpGuidePath(const QString &programDir);
    // The database the program works on, as the About box names it.
    QString connectionDescription() const;

protected:
    bool mayClose() override;
    void closing() override;

private:
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void Form_Load();
    void Form_Unload();
    QWidget *activeControl() const;
    void copyCommand(QWidget *control);
    void tileWindows(bool horizontal);
    void arrangeIcons();
    void fillWindowMenu();
    void openWebPage(const QString &settingKey);
    Dialogs &dlg() const;
    // The signed-in connection as it stands now.
    ClientValues values() const;

    ClientContext &m_context;
    QMdiArea *m_mdi;
    QToolBar *m_toolBar = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_clock = nullptr;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    QList<QAction *> m_windowList;
    Recordset m_system;
    client::KeptWindows m_kept;
};

// Opens the main window after a sign-in, as the program's main window, made with the context.
void showMainWindow(ClientContext &context);
// Registers the shell's windows that lower areas open by name (the sign-in opens "frmMain"),
// made with the context.
void registerShellWindows(ClientContext &context);

} // namespace quiv::console
