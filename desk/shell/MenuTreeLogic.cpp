/*
 * Turns the menu rows granted to a user's group into a flat list of nodes linked by parent index,
 * and passes actions in the tree on to callbacks. load() reads the rows and buildTree() derives
 * the hierarchy from the MenuID alone, since an ID is its parent's ID plus one character. The only
 * state is the Services value given at construction. menuTreeServices() fills it so that leaves
 * run through MenuCommands and the band's width goes to the user's settings.
 */
#include "desk/shell/MenuTreeLogic.h"

#include "dataserver/clsSYSServer.h"
#include "desk/shell/MenuCommands.h"
#include "desk/shell/Startup.h"
#include "platform/settings/Settings.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace quiv::desk {
namespace {

// Each level joined to the user's group on the connection key, the user named as a parameter.
const QString kMenuRows =
    QStringLiteral("SELECT tblMenu.MenuID::text AS MenuID, tblMenu.MenuName::text AS NameID, "
                   "tblMenu.Description::text AS Description "
                   "FROM tblMenu JOIN tblMenuGroup ON tblMenu.MenuID = tblMenuGroup.MenuID "
                   "JOIN tblUser ON tblMenuGroup.GroupID = tblUser.GroupID "
                   "AND tblMenuGroup.SysID = tblUser.SysID "
                   "WHERE tblUser.UserName = $1 AND tblMenuGroup.SysID = $2 "
                   "AND tblUser.UserDisabled = 0 "
                   "AND length(tblMenu.MenuID) BETWEEN 1 AND 4 "
                   "AND tblMenu.MenuID <> '154' AND tblMenu.MenuID <> '181' "
                   "ORDER BY tblMenu.MenuID");

QString text(const Variant &v) { return v.isNull() ? QString() : v.toString(); }

} // namespace

MenuTreeLogic::MenuTreeLogic(Services services) : m_s(std::move(services)) {}

QList<MenuNode> MenuTreeLogic::load() const
{
    QList<Row> rows;
    // Without a system server the tree is simply empty; a failing query, by contrast, raises its
    // error to the caller.
    if (!m_s.sys)
        return {};
    Recordset rst =
        m_s.sys->connection().query(kMenuRows, {Variant(m_s.userName), Variant(m_s.sysID)});
    for (; !rst.eof(); rst.MoveNext())
        rows.append({text(rst.Fields(QStringLiteral("MenuID"))),
                     text(rst.Fields(QStringLiteral("NameID"))),
                     text(rst.Fields(QStringLiteral("Description")))});
    return buildTree(std::move(rows));
}

QList<MenuNode> MenuTreeLogic::buildTree(QList<Row> rows)
{
    // In text order a parent comes before its children and "210" before "22".
    std::sort(rows.begin(), rows.end(),
              [](const Row &a, const Row &b) { return a.menuID < b.menuID; });
    QList<MenuNode> nodes;
    // Maps the MenuID of each node already placed to its index in nodes. Rows "2", "21", "210",
    // "22" get the parents -1, 0, 1 and 0.
    QHash<QString, int> placed;
    for (const Row &r : rows) {
        if (r.menuID.isEmpty() || r.menuID.size() > 4)
            continue;
        int parent = -1;
        if (r.menuID.size() > 1) {
            // The parent's ID is this one without its last character. A skipped row is not entered
            // in placed, so its own descendants drop out too: without "5", both "51" and "511" are
            // left out.
            const auto it = placed.constFind(r.menuID.left(r.menuID.size() - 1));
            if (it == placed.cend())
                continue; // its parent is not the user's
            parent = *it;
        }
        MenuNode node;
        node.menuID = r.menuID;
        node.key = r.key;
        node.caption = QString(r.description).remove(QLatin1Char('&'));
        node.parent = parent;
        placed.insert(r.menuID, int(nodes.size()));
        nodes.append(node);
    }
    return nodes;
}

QString MenuTreeLogic::caption() const
{
    return QStringLiteral("** ") + m_s.programTitle + QStringLiteral(" **");
}

void MenuTreeLogic::runLeaf(const QString &key) const
{
    if (m_s.runCommand)
        m_s.runCommand(key);
}

bool MenuTreeLogic::leafEnabled(const QString &key) const
{
    // With no hasCommand callback nothing is greyed.
    return !m_s.hasCommand || m_s.hasCommand(key);
}

void MenuTreeLogic::saveWidth(int twips) const
{
    if (m_s.saveWidth)
        m_s.saveWidth(twips);
}

int MenuTreeLogic::bandWidth(int band, int panel, int grid, int mainWindow)
{
    int w = band;
    if (panel > band)
        w = panel;
    if (grid > band)
        w = grid;
    w = std::max(w, 880);
    // The cap comes after the minimum and so wins over it: a main window of 1500 gives 750, not
    // 880.
    if (w > mainWindow / 2.0)
        w = int(std::lround(mainWindow / 2.0));
    return w;
}

MenuTreeLogic::Services menuTreeServices(MenuCommands &commands, clsSYSServer *sys,
                                         const QString &userName, long sysID)
{
    MenuTreeLogic::Services s;
    s.sys = sys;
    s.userName = userName;
    s.sysID = sysID;
    s.programTitle = kProgramTitle;
    // The lambdas hold commands by reference and sys is a bare pointer, so both must outlive the
    // returned services; userName is copied.
    s.runCommand = [&commands](const QString &key) { return commands.run(key); };
    s.hasCommand = [&commands](const QString &key) { return commands.has(key); };
    s.saveWidth = [userName](int twips) {
        settings::saveSetting(kProgramTitle, userName, QStringLiteral("MenuMapWidth"),
                              QString::number(twips));
    };
    return s;
}

} // namespace quiv::desk
