#include "desk/shell/DomainAggregates.h"
#include "desk/shell/frmTree.h"
#include "tests/desk/shell/DeskFixture.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::test;

namespace {

class MenuTree : public DeskTest
{
protected:
    MenuTree()
    {
        openServers();
        PgConnection &sys = db.sys_db();
        sys.execute(QStringLiteral("DELETE FROM tblMenuGroup"));
        sys.execute(QStringLiteral("DELETE FROM tblMenu"));
        const char *menu[][3] = {
            {"1", "mnuMaint", "&Maintenance"},
            {"11", "mnuMaintDonor", "&Donors"},
            {"154", "mnuMaintReceiptDet", "Receipt Detail Maintenance"},
            {"2", "mnuActions", "&Actions"},
            {"21", "mnuActionsOP", "&Orders"},
            {"210", "mnuActionsOPOrder", "New &Order"},
            {"2101", "mnuActionsOPOrderDeep", "Deep"},
            {"21011", "mnuTooDeep", "Too deep"},
            {"22", "mnuActionsInv", "&Inventory"},
            {"3", "mnuReports", "&Reports"},
            {"31", "mnuReportsOrder", "&Order"},
        };
        for (const auto &m : menu)
            sys.execute(QStringLiteral("INSERT INTO tblMenu (MenuID, MenuName, Description) "
                                       "VALUES ($1, $2, $3)"),
                        {m[0], m[1], m[2]});
        addUser(QStringLiteral("o'neil"), {});
        // Another group of the same connection holds the whole catalogue: none of it may show.
        sys.execute(QStringLiteral("INSERT INTO tblUser (UserName, SysID, GroupID) "
                                   "VALUES ('boss', 1, 'ADMIN')"));
        sys.execute(QStringLiteral("INSERT INTO tblMenuGroup (GroupID, SysID, MenuID) "
                                   "SELECT 'ADMIN', 1, MenuID FROM tblMenu"));
        // The clerks: everything but "3" (so "31" has no parent), also on connection 2.
        for (const char *id : {"1", "11", "154", "2", "21", "210", "2101", "21011", "22", "31"})
            for (int sysID : {1, 2})
                sys.execute(QStringLiteral("INSERT INTO tblMenuGroup (GroupID, SysID, MenuID) "
                                           "VALUES ('CLERKS', $1, $2)"),
                            {sysID, id});
    }

    MenuTreeLogic::Services treeServices()
    {
        MenuTreeLogic::Services s;
        s.sys = g.gSysServer.get();
        s.userName = QStringLiteral("o'neil");
        s.sysID = 1;
        s.programTitle = QStringLiteral("quivdesk");
        s.runCommand = [this](const QString &key) {
            ran << key;
            return true;
        };
        s.saveWidth = [this](int twips) { savedWidth = twips; };
        s.hasCommand = [](const QString &key) {
            return key != QLatin1String("mnuActionsOPOrderDeep");
        };
        return s;
    }

    QStringList ran;
    int savedWidth = 0;
};

QStringList outline(const QList<MenuNode> &nodes)
{
    QStringList lines;
    for (const MenuNode &n : nodes)
        lines << QString(n.level() * 2, QLatin1Char(' ')) + n.caption + QLatin1Char(' ') + n.key;
    return lines;
}

TEST_F(MenuTree, ShowsOnlyTheUsersEntriesAtEveryLevel)
{
    const QList<MenuNode> nodes = MenuTreeLogic(treeServices()).load();
    EXPECT_EQ(outline(nodes), (QStringList{
                                  "Maintenance mnuMaint",
                                  "  Donors mnuMaintDonor",
                                  "Actions mnuActions",
                                  "  Orders mnuActionsOP",
                                  "    New Order mnuActionsOPOrder",
                                  "      Deep mnuActionsOPOrderDeep",
                                  "  Inventory mnuActionsInv",
                              }));

    // A user with no rows on the connection gets an empty tree.
    MenuTreeLogic::Services s = treeServices();
    s.sysID = 3;
    EXPECT_TRUE(MenuTreeLogic(s).load().isEmpty());
}

TEST_F(MenuTree, ClicksRunLeavesAndOpenParentsAndTheCaptionOpensEverything)
{
    frmTree tree(treeServices());
    tree.load();
    tree.resize(300, 400);
    tree.show();
    QTreeView *view = tree.treeMenu();
    QStandardItemModel *model = tree.model();
    EXPECT_EQ(model->horizontalHeaderItem(0)->text(), QStringLiteral("** quivdesk **"));

    const QModelIndex actions = model->index(1, 0);
    const QModelIndex orders = model->index(0, 0, actions);
    tree.activate(actions);
    EXPECT_TRUE(view->isExpanded(actions));
    EXPECT_TRUE(ran.isEmpty());
    tree.activate(actions);
    EXPECT_FALSE(view->isExpanded(actions));

    // A leaf runs its key, by click and by Enter.
    view->expandAll();
    const QModelIndex inventory = model->index(1, 0, actions);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(inventory).center());
    view->setCurrentIndex(model->index(0, 0, model->index(0, 0)));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(ran, (QStringList{"mnuActionsInv", "mnuMaintDonor"}));
    // A leaf whose command is not built yet is greyed and runs nothing.
    const QModelIndex deep = model->index(0, 0, model->index(0, 0, orders));
    EXPECT_FALSE(deep.flags() & Qt::ItemIsEnabled);
    EXPECT_TRUE(orders.flags() & Qt::ItemIsEnabled);
    tree.activate(deep);
    EXPECT_EQ(ran.size(), 2);

    view->collapseAll();
    tree.toggleAll();
    EXPECT_TRUE(view->isExpanded(orders));
    EXPECT_TRUE(tree.allExpanded());
    emit view->header()->sectionDoubleClicked(0);
    EXPECT_FALSE(view->isExpanded(actions));
    EXPECT_FALSE(tree.allExpanded());
    EXPECT_GT(savedWidth, 0);
}

TEST_F(MenuTree, BandWidthStaysBetweenItsBounds)
{
    struct Case
    {
        int band, panel, grid, main, width;
    } cases[] = {
        {1000, 900, 800, 20000, 1000},   // the band as it is
        {1000, 1600, 800, 20000, 1600},  // a wider panel
        {1000, 1600, 1200, 20000, 1200}, // the grid wins over the panel
        {500, 600, 700, 20000, 880},     // at least 880
        {9000, 12000, 0, 10000, 5000},   // at most half the main window
        {1000, 0, 0, 1001, 501},         // rounded half
    };
    for (const Case &c : cases)
        EXPECT_EQ(MenuTreeLogic::bandWidth(c.band, c.panel, c.grid, c.main), c.width)
            << c.band << " " << c.panel << " " << c.grid << " " << c.main;
}

TEST_F(MenuTree, SystemDatabaseCount)
{
    clsSYSServer &sys = *g.gSysServer;
    EXPECT_EQ(DCount(sys, QStringLiteral("MenuID"), QStringLiteral("tblMenu")), 11);
    EXPECT_EQ(DCount(sys, QStringLiteral("MenuID"), QStringLiteral("tblMenu"),
                     QStringLiteral("MenuID = 'none'")),
              0);
    EXPECT_EQ(DCount(sys, QStringLiteral("MenuID"), QStringLiteral("tblNoSuchTable")), 0);
    // Beneath an entry whoever may use them, without the permission row "154".
    EXPECT_EQ(menuChildCount(sys, QStringLiteral("1")), 1);
    // "210" lies below "211": a child numbered 0 is not counted.
    EXPECT_EQ(menuChildCount(sys, QStringLiteral("21")), 0);
    EXPECT_EQ(menuChildCount(sys, QStringLiteral("2")), 5);
    EXPECT_EQ(menuChildCount(sys, QStringLiteral("3")), 1);
    EXPECT_EQ(menuChildCount(sys, QStringLiteral("22")), 0);
    // The connection still works after a failed count.
    EXPECT_EQ(DCount(sys, QStringLiteral("*"), QStringLiteral("tblMenuGroup"),
                     QStringLiteral("GroupID = 'CLERKS'")),
              20);
}

} // namespace
