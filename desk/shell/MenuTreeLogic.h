#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace quiv {
class clsSYSServer;
}

namespace quiv::desk {

class MenuCommands;

// One entry of the menu tree, in display order: a parent comes before its children.
struct MenuNode
{
    QString menuID; // one character per level
    QString key;    // MenuName: the command a leaf runs
    QString caption;
    int parent = -1; // index of the parent node, -1 at the top level
    int level() const { return int(menuID.size()) - 1; }
};

// The menu tree beside the main window: the signed-in user's menu entries of up to four levels;
// a leaf runs its key through the menu commands.
class MenuTreeLogic
{
public:
    struct Services
    {
        clsSYSServer *sys = nullptr;
        QString userName;
        long sysID = 1;
        QString programTitle;
        // Runs a menu key (the menu commands); false when it has none.
        std::function<bool(const QString &key)> runCommand;
        // Whether a key has a command yet: leaves without one are greyed.
        std::function<bool(const QString &key)> hasCommand;
        // Saves the width of the tree's band (twips) for the next start.
        std::function<void(int twips)> saveWidth;
    };

    explicit MenuTreeLogic(Services services);

    // The user's entries under the current connection key, without the permission rows "154"
    // and "181" and entries deeper than four levels. Every level is read for this user only, so
    // an entry whose parent the user may not use has no place and is left out. Raises the system
    // server's error when the statement fails.
    QList<MenuNode> load() const;
    // The rows of the statement made into the tree (rows in any order).
    struct Row
    {
        QString menuID, key, description;
    };
    static QList<MenuNode> buildTree(QList<Row> rows);

    // The grid's caption.
    QString caption() const;
    // A leaf was chosen: its key goes to the menu commands.
    void runLeaf(const QString &key) const;
    bool leafEnabled(const QString &key) const;
    void saveWidth(int twips) const;

    // The width of the tree's band (twips) for the band, panel and grid widths and the main
    // window's: the widest of them, at least 880 and at most half the main window.
    static int bandWidth(int band, int panel, int grid, int mainWindow);

private:
    Services m_s;
};

// The tree's services for the user of a connection record: the menu commands run its leaves and
// the user's own settings keep its width.
MenuTreeLogic::Services menuTreeServices(MenuCommands &commands, clsSYSServer *sys,
                                         const QString &userName, long sysID);

} // namespace quiv::desk
