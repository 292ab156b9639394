#pragma once

#include "desk/shell/ContextCommands.h"
#include "desk/shell/ContextMenuLogic.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QWidget;

namespace quiv::desk {

// The main window's one shared pop-up menu (mnuRightClick). The main window owns it and hands
// it its standard commands (Menu_Action) for the four fixed items. While it lives,
// LetsPopUpMenu() of ContextCommands.h reaches it, so list windows and entry forms call that.
class ContextMenu : public QObject
{
    Q_OBJECT

public:
    using MenuAction = std::function<void(const QString &key)>;
    // The running client's context services as they stand when the menu is asked.
    using Source = std::function<ContextServices()>;

    ContextMenu(QWidget *mainWindow, MenuAction menuAction, Source source);
    ~ContextMenu() override;

    // Fills the options for the context and shows the menu at the mouse pointer; returns when
    // the menu has closed and the chosen command has run.
    void LetsPopUpMenu(const QString &context);
    // The interop grid's menu strip hands its chosen key here.
    void InteropMenuStrip(const QString &key);
    // The items the interop grid's strip offers over a list; nothing runs.
    std::vector<ContextMenuItem> interopStripItems(const QString &listKey,
                                                   const QString &keyColumn) const;
    // The Edit menu's find commands ("AgencyFind", ...).
    void runEditFind(const QString &findKey);
    // Whether a command key has its windows and routines yet (the Edit menu greys the others).
    bool available(const QString &key) const;

    // The menu last shown, for the tests and the screenshots; nullptr before the first.
    QMenu *mnuRightClick() const { return m_menu; }

private:
    ContextServices services() const;

    QWidget *m_mainWindow;
    MenuAction m_menuAction;
    Source m_source;
    QMenu *m_menu = nullptr;
};

} // namespace quiv::desk
