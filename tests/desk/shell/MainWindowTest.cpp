/*
 * Runs the client's main window and the logic behind it: menus from granted rows, stored bar and
 * window settings, hosted windows, closing and the tray. The fixture puts a signed-in user into
 * the globals without a sign-in; a test then asks MainLogic directly or builds a frmMain, which is
 * loaded before the test gets it. Window, logic and test share the globals, form registry and
 * command table, so a test steers the window by setting a flag, adding a command or storing a
 * setting. Whatever loading reads must be in place before the window is made.
 */
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MainLogic.h"
#include "desk/shell/MenuCommands.h"
#include "desk/shell/frmMain.h"
#include "desk/shell/frmSysTray.h"
#include "grid/GridView.h"
#include "platform/settings/Settings.h"
#include "platform/ui/WindowPlace.h"
#include "tests/desk/shell/DeskFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTest>

namespace quiv::test {
namespace {

using desk::frmMain;
using desk::MainLogic;
using desk::MenuEntry;

// Takes one level only; the entries of a submenu have to be compared by a call of their own.
QStringList keysOf(const QList<MenuEntry> &entries)
{
    QStringList keys;
    for (const MenuEntry &e : entries)
        keys.append(e.key);
    return keys;
}

QStringList menuTitles(QMenuBar *bar)
{
    QStringList titles;
    // Actions without a menu are passed over. The texts keep their "&", so the expected titles
    // check the access keys as well.
    for (QAction *a : bar->actions())
        if (a->menu())
            titles.append(a->text());
    return titles;
}

class MainWindowTest : public DeskTest
{
protected:
    MainWindowTest()
    {
        openServers();
        addUser(QStringLiteral("ann"), QStringLiteral("Secret1"));
        // Set by hand in place of a sign-in, and before any window is made, as the window title
        // and the user's settings section use them.
        g.gUserName = QStringLiteral("ann");
        g.gWarehouseID = 1;
        g.gWarehouseName = QStringLiteral("Main");
        // Made up front so that a test can put files there before the window loads.
        QDir().mkpath(userFolder());
    }

    QString userFolder() const { return db.configDir() + QStringLiteral("/userfolder"); }

    // The group CLERKS of connection 1 holds these menu rows.
    void grant(std::initializer_list<const char *> ids)
    {
        // The rows belong to the group and not to the user: ann sees them through her membership
        // of CLERKS.
        for (const char *id : ids)
            db.sys_db().execute(QStringLiteral("INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) "
                                               "VALUES ('CLERKS', $1, 1)"),
                                {QString::fromLatin1(id)});
    }

    MainLogic::Services logicServices()
    {
        MainLogic::Services s;
        // Plain pointers into servers that g owns. They end with those servers, so logic made from
        // these services must not be used once the window has closed and released them.
        s.data = g.gDataServer.get();
        s.sys = g.gSysServer.get();
        s.dialogs = &dialogs;
        s.userName = g.gUserName;
        s.sysID = 1;
        s.userFolder = [this] { return userFolder(); };
        // Asked anew on each call, so a test can change the flag while the window is open. The
        // user name above is copied and would not follow a change.
        s.autoVoidRunning = [this] { return g.gAutoVoidRunning; };
        // Counts the request where the client would ask for the printers, so no printer rows are
        // written by it.
        s.setBCPrinters = [this] { ++printerQuestions; };
        return s;
    }

    // Gives back a loaded window that the test has not shown yet; tests that need focus, geometry
    // or visibility call show() themselves.
    std::unique_ptr<frmMain> mainWindow()
    {
        frmMain::Services s;
        s.logic = logicServices();
        s.globals = &g;
        // Looks into the list at the time of asking, but the tray icon is settled by loading, so
        // its right must be added before this call.
        s.hasPermission = [this](const QString &key) { return permissions.contains(key); };
        s.forms = &forms;
        s.menu = &menu;
        auto w = std::make_unique<frmMain>(std::move(s));
        // Not an ASSERT, because a fatal assertion cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(w->Form_Load());
        return w;
    }

    long lockCount()
    {
        // Goes through the fixture's own connection and so still works after the window has closed
        // the client's data server.
        return long(db.data_db()
                        .query(QStringLiteral("SELECT count(*) FROM tblRecordLocks "
                                              "WHERE UserName = 'ann'"))
                        .Fields(0)
                        .toLong());
    }

    int printerQuestions = 0;
    desk::FormRegistry forms;
    desk::MenuCommands menu;
};

TEST_F(MainWindowTest, MenusFollowTheUsersRowsInTextOrder)
{
    // "154", "181" and the tab rights are never entries; "31" has no parent the user holds.
    grant({"2", "21", "211", "210", "22", "154", "181", "8112", "31", "1", "11"});
    // An entry hangs under the ID it extends: 2 holds 21 and 22, and 21 holds 210 and 211. Rows
    // are sorted as text, so 210 comes before 211 although it was granted after it, and 31 drops
    // out because 3 was not granted.
    const QList<MenuEntry> menus = MainLogic(logicServices()).buildMenus();
    ASSERT_EQ(keysOf(menus), (QStringList{"mnuMaint", "mnuActions"}));
    const MenuEntry &actions = menus[1];
    EXPECT_EQ(keysOf(actions.entries), (QStringList{"mnuActionsReceiving", "mnuActionsSignIn"}));
    EXPECT_TRUE(actions.entries[0].isMenu);
    EXPECT_EQ(keysOf(actions.entries[0].entries),
              (QStringList{"mnuActionsDebitMemo", "mnuActionsReceipt"}));
    EXPECT_FALSE(actions.entries[1].isMenu);

    // The bar: the fixed menus around the user's, and a key without a command is greyed.
    menu.add(QStringLiteral("mnuActionsReceipt"), [] {});
    auto w = mainWindow();
    EXPECT_EQ(menuTitles(w->menuBar()), (QStringList{"&File", "&Edit", "&View", "&Maintenance",
                                                     "&Actions", "&Window", "&Help"}));
    EXPECT_TRUE(w->tool(QStringLiteral("mnuActionsReceipt"))->isEnabled());
    EXPECT_FALSE(w->tool(QStringLiteral("mnuActionsDebitMemo"))->isEnabled());
    // An entry that is not in the menus has no action at all, unlike a greyed one, which exists
    // and is disabled.
    EXPECT_EQ(w->tool(QStringLiteral("mnuMaintReceiptDet")), nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ZARN Orvindale - Main - ann"));
}

TEST_F(MainWindowTest, UserWithoutRowsGetsTheFixedMenusOnly)
{
    auto w = mainWindow();
    EXPECT_EQ(menuTitles(w->menuBar()),
              (QStringList{"&File", "&Edit", "&View", "&Window", "&Help"}));
    // The icon needs a right that the tray tests add to permissions; here that list is empty.
    EXPECT_EQ(w->sysTray(), nullptr);
    EXPECT_TRUE(w->tool(QStringLiteral("EditCopy"))->isEnabled());
    EXPECT_FALSE(w->tool(QStringLiteral("FileNew"))->isEnabled());
    // Without the shared context menu the find commands have nothing to run.
    EXPECT_FALSE(w->tool(QStringLiteral("mnuEditFindDonor"))->isEnabled());
}

TEST_F(MainWindowTest, QueryGroupsListOwnAndPublicQueriesBeforeTheEditEntry)
{
    grant({"5", "51", "519"});
    // Rows already in the table would appear in the lists, so it is emptied first. Of the three
    // queries, 41 is ann's own and shows though private, 42 is private to bob and stays out, and
    // 43 is bob's but public.
    db.data_db().execute(QStringLiteral(
        "DELETE FROM tblUserQuery;"
        "INSERT INTO tblQueryTemplate (QueryTemplateID, QueryGroup) VALUES (900, 'Donor');"
        "INSERT INTO tblUserQuery (UserQueryID, UserName, QueryTemplateID, UsersQueryName, "
        "Private) VALUES (41, 'ann', 900, 'Mine', 1), (42, 'bob', 900, 'Bobs secret', 1), "
        "(43, 'bob', 900, 'Shared', 0)"));
    const QList<MenuEntry> menus = MainLogic(logicServices()).buildMenus();
    ASSERT_EQ(menus.size(), 1);
    ASSERT_EQ(menus[0].entries.size(), 1);
    const MenuEntry &group = menus[0].entries[0];
    EXPECT_EQ(keysOf(group.entries),
              (QStringList{"mnuQuery41", "mnuQuery43", "mnuQueryEditDonor"}));
    // Query 43 stands second in the group, and its ID is the granted 519 with a 2 behind it.
    EXPECT_EQ(group.entries[1].menuID, QStringLiteral("5192"));

    // A query saved later shows once the group is listed again.
    auto w = mainWindow();
    // Stored after the window was loaded, so the refresh has to read the table again for it to
    // appear.
    db.data_db().execute(QStringLiteral("INSERT INTO tblUserQuery (UserQueryID, UserName, "
                                        "QueryTemplateID, UsersQueryName) VALUES (44, 'ann', "
                                        "900, 'New')"));
    w->Refresh_QueryMenu(QStringLiteral("Donor"));
    QStringList band;
    // The object name of an action is its menu key, which lets the band be compared like the
    // entries above.
    for (QAction *a : w->band(QStringLiteral("mnuQueryDonor"))->actions())
        band.append(a->objectName());
    EXPECT_EQ(band, (QStringList{"mnuQuery41", "mnuQuery43", "mnuQuery44", "mnuQueryEditDonor"}));
}

TEST_F(MainWindowTest, BarSettingsFromTheRegistry)
{
    struct Row
    {
        const char *shown;
        const char *width;
        bool editBar;
        int menuMapWidth;
    };
    // A missing value and an unreadable one are different cases. Without a stored width the result
    // is 1000, while "abc" gives 2100; without a stored switch the bar is shown, while "maybe"
    // hides it.
    const Row rows[] = {
        {nullptr, nullptr, true, 1000}, // nothing stored
        {"False", "1500", false, 1500},
        {"maybe", "abc", false, 2100}, // not a Boolean: off; not a number: 2100
    };
    // One object serves all rows, so readBarSettings must read the store on each call and keep
    // nothing from the last.
    MainLogic logic(logicServices());
    for (const Row &r : rows) {
        SCOPED_TRACE(r.width ? r.width : "none");
        // Drops the user's whole section; otherwise a row with nullptr would meet the value of an
        // earlier run or row.
        settings::deleteSetting(QStringLiteral("quivdesk"), QStringLiteral("ann"));
        if (r.shown)
            settings::saveSetting(QStringLiteral("quivdesk"), QStringLiteral("ann"),
                                  QStringLiteral("EditBarDisplayed"), QLatin1String(r.shown));
        if (r.width)
            settings::saveSetting(QStringLiteral("quivdesk"), QStringLiteral("ann"),
                                  QStringLiteral("MenuMapWidth"), QLatin1String(r.width));
        const desk::BarSettings b = logic.readBarSettings();
        EXPECT_EQ(b.editBar, r.editBar);
        EXPECT_TRUE(b.statusBar);
        EXPECT_EQ(b.menuMapWidth, r.menuMapWidth);
    }
}

TEST_F(MainWindowTest, ViewCommandsFollowTheRegistry)
{
    auto w = mainWindow();
    // Nothing is stored for this user yet, so the bar starts shown and the first call switches it
    // off. Each switch is written at once, as the text "True" or "False" that the bar settings are
    // read from.
    w->Menu_Action(QStringLiteral("ViewEditBar"));
    EXPECT_FALSE(w->tool(QStringLiteral("ViewEditBar"))->isChecked());
    EXPECT_EQ(settings::getSetting(QStringLiteral("quivdesk"), QStringLiteral("ann"),
                                   QStringLiteral("EditBarDisplayed")),
              QStringLiteral("False"));
    w->Menu_Action(QStringLiteral("ViewEditBar"));
    EXPECT_TRUE(w->tool(QStringLiteral("ViewEditBar"))->isChecked());
    EXPECT_EQ(settings::getSetting(QStringLiteral("quivdesk"), QStringLiteral("ann"),
                                   QStringLiteral("EditBarDisplayed")),
              QStringLiteral("True"));
}

TEST_F(MainWindowTest, EditCopyOfAGridLeavesHiddenColumnsOut)
{
    auto w = mainWindow();
    auto *grid = new grid::GridView;
    grid->setObjectName(QStringLiteral("gridSearch"));
    grid->setRecordset(db.data_db().query(QStringLiteral(
        "SELECT * FROM (VALUES (1, 'Apples', 'x'), (2, 'Pears', 'y'), (3, 'Plums', 'z')) "
        "AS t(OrderID, ProductName, Note)")));
    // Takes OrderID out of view and leaves ProductName and Note, the two columns the copied text
    // may hold.
    grid->hideIdColumns();
    QMdiSubWindow *sub = w->mdiArea->addSubWindow(grid);
    w->show();
    sub->show();
    // The copy command works on the window in front, so the grid's window is made active and the
    // grid given the focus before the command runs.
    w->mdiArea->setActiveSubWindow(sub);
    grid->setFocus();
    grid->selectRow(0);
    // Adds the third row to the selection, where selectRow would replace it. Pears lies between
    // the two and is not selected.
    grid->selectionModel()->select(grid->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w->Menu_Action(QStringLiteral("EditCopy"));
    const QString text = QApplication::clipboard()->text();
    EXPECT_FALSE(text.contains(QLatin1String("OrderID"), Qt::CaseInsensitive));
    // Each cell is followed by a tab and each line ends in CR LF, the last one too. The three line
    // ends counted below are the heading and the rows for Apples and Plums.
    EXPECT_TRUE(text.endsWith(QLatin1String("\t\r\nPlums\tz\t\r\n"))) << text.toStdString();
    EXPECT_EQ(text.count(QLatin1String("\r\n")), 3);
}

// A window opened through the registry fits the area: larger ones shrink, none reaches out.
TEST_F(MainWindowTest, HostedWindowsOpenInsideTheArea)
{
    auto w = mainWindow();
    w->resize(800, 600);
    w->show();
    auto *big = new QWidget;
    big->resize(3000, 2000);
    // Reaches the area because loading the main window made it the registry's host; a window has
    // to exist before this call.
    forms.host(big);
    auto *sub = qobject_cast<QMdiSubWindow *>(big->parentWidget());
    ASSERT_NE(sub, nullptr);
    const QRect area = w->mdiArea->viewport()->rect();
    EXPECT_TRUE(area.contains(sub->geometry())) << sub->geometry().width();
    // A margin from the area's edges, not against them.
    const int m = ui::kWindowMargin;
    EXPECT_TRUE(area.adjusted(m, m, -m, -m).contains(sub->geometry()));
    EXPECT_EQ(sub->geometry().topLeft(), QPoint(m, m));

    // One that cannot shrink into the area makes the main window larger.
    w->resize(640, 480);
    // Lets the layout settle, so that the size measured next is that of the area in the smaller
    // window.
    QCoreApplication::processEvents();
    const QSize before = w->mdiArea->viewport()->size();
    auto *wide = new QWidget;
    // 60 wider and 40 higher than the area, so the frame cannot be made to fit. The main window is
    // 640 wide and must gain at least those 60, hence the 700 checked below.
    wide->setMinimumSize(before.width() + 60, before.height() + 40);
    forms.host(wide);
    QCoreApplication::processEvents();
    auto *wideFrame = qobject_cast<QMdiSubWindow *>(wide->parentWidget());
    ASSERT_NE(wideFrame, nullptr);
    EXPECT_GE(w->width(), 700);
    EXPECT_TRUE(w->mdiArea->viewport()->rect().contains(wideFrame->geometry()))
        << w->mdiArea->viewport()->width() << " " << wideFrame->geometry().width();
}

// The area's keys move between its windows and close the one in front; Alt+F4 stays Exit's.
TEST_F(MainWindowTest, CtrlF6AndCtrlF4ActOnTheAreasWindows)
{
    auto w = mainWindow();
    w->show();
    QApplication::setActiveWindow(w.get());
    // Key presses go to the focus widget, and there is none until the window is active; without
    // this wait the clicks below could hit nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // A QPointer turns null when its widget is deleted, which is how the test sees which of the
    // two was closed.
    QPointer<QWidget> first = new QLineEdit;
    QPointer<QWidget> second = new QLineEdit;
    forms.host(first);
    forms.host(second);
    second->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ControlModifier);
    ASSERT_NE(w->mdiArea->activeSubWindow(), nullptr);
    EXPECT_EQ(w->mdiArea->activeSubWindow()->widget(), first.data());
    // The focus widget is asked for again, since Ctrl+F6 has moved the focus to the first window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    // The closed window is deleted later by a posted event; sending those events now makes the
    // deletion visible to the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(second.isNull());
    EXPECT_EQ(w->tool(QStringLiteral("FileExit"))->shortcut(),
              QKeySequence(QStringLiteral("Alt+F4")));
}

// The bar's Open and Print act on the window in front, or are greyed.
TEST_F(MainWindowTest, OpenAndPrintFollowTheWindowInFront)
{
    auto w = mainWindow();
    w->show();
    EXPECT_FALSE(w->commandAvailable(QStringLiteral("FileOpen")));
    EXPECT_FALSE(w->commandAvailable(QStringLiteral("FilePrint")));
    auto *form = new QWidget;
    auto *grid = new grid::GridView(form);
    grid->setRecordset(db.data_db().query(QStringLiteral("SELECT 1 AS n")));
    // The object name decides whether Open is available: "frmSearch" has it, and after the
    // renaming below "frmOther" has not, with the same grid inside.
    form->setObjectName(QStringLiteral("frmSearch"));
    QMdiSubWindow *sub = w->mdiArea->addSubWindow(form);
    sub->show();
    w->mdiArea->setActiveSubWindow(sub);
    EXPECT_TRUE(w->commandAvailable(QStringLiteral("FileOpen")));
    EXPECT_TRUE(w->commandAvailable(QStringLiteral("FilePrintPreview")));
    // Checks the action itself, which must have followed the change of the active window without a
    // new load.
    EXPECT_TRUE(w->tool(QStringLiteral("FilePrint"))->isEnabled());
    form->setObjectName(QStringLiteral("frmOther"));
    EXPECT_FALSE(w->commandAvailable(QStringLiteral("FileOpen")));
}

TEST_F(MainWindowTest, ClosingIsRefusedWhileExpiredOrdersAreVoided)
{
    db.data_db().execute(QStringLiteral(
        "INSERT INTO tblRecordLocks (TableName, UserName, KeyField1) VALUES ('tblOrder', "
        "'ann', '7')"));
    // Already set while the window loads: loading goes ahead and clears the old lock, as the flag
    // holds up closing only.
    g.gAutoVoidRunning = true;
    auto w = mainWindow();
    EXPECT_EQ(lockCount(), 0); // the load clears what an earlier run left
    db.data_db().execute(QStringLiteral(
        "INSERT INTO tblRecordLocks (TableName, UserName, KeyField1) VALUES ('tblOrder', "
        "'ann', '8')"));
    w->show();
    dialogs.clear();
    EXPECT_FALSE(w->close());
    EXPECT_EQ(dialogs.texts(),
              QStringList{"Checking OWW Orders to be Voided! Please try again in a few minutes."});
    EXPECT_FALSE(g.gClosing);
    // A refused close must do none of the closing work, so the lock taken since loading is still
    // there.
    EXPECT_EQ(lockCount(), 1);

    g.gAutoVoidRunning = false;
    // The same close with the flag down runs through: it marks the client as closing, clears the
    // user's locks, stores the window's place and lets the data server go.
    w->Menu_Action(QStringLiteral("FileExit"));
    EXPECT_TRUE(g.gClosing);
    EXPECT_EQ(lockCount(), 0);
    EXPECT_FALSE(settings::getSetting(QStringLiteral("quivdesk"), QStringLiteral("Settings"),
                                      QStringLiteral("MainWidth"))
                     .isEmpty());
    EXPECT_EQ(g.gDataServer, nullptr);
}

TEST_F(MainWindowTest, LoadRepairsPaymentSumsAndRestoresWhatIsStored)
{
    // Order 1 has 25 paid and 5 discount against a stored sum of 0, so it becomes 30. Order 2 has
    // 10 with no discount, where NULL must count as 0, and agrees with its stored 10. Order 3 has
    // no payments and a sum of 0, so just order 1 is reported.
    db.data_db().execute(QStringLiteral(
        "INSERT INTO tblOrder (OrderID, OrderType, AgencyID, WarehouseID, SumPayments) VALUES "
        "(1, 'Order', 1, 1, 0), (2, 'Order', 1, 1, 10), (3, 'Order', 1, 1, 0);"
        "INSERT INTO tblOrderPayments (OrderID, Amount, Discount) VALUES "
        "(1, 25, 5), (2, 10, NULL)"));
    EXPECT_EQ(MainLogic(logicServices()).repairPaymentSums(), QList<long>{1});
    EXPECT_EQ(db.data_db()
                  .query(QStringLiteral("SELECT SumPayments FROM tblOrder WHERE OrderID = 1"))
                  .Fields(0)
                  .toDouble(),
              30.0);

    // A key that is not a number leaves that one value as designed.
    settings::saveSetting(QStringLiteral("quivdesk"), QStringLiteral("Settings"),
                          QStringLiteral("MainLeft"), QStringLiteral("abc"));
    settings::saveSetting(QStringLiteral("quivdesk"), QStringLiteral("Settings"),
                          QStringLiteral("MainWidth"), QStringLiteral("9000"));
    QFile(userFolder() + QStringLiteral("/old.rpt")).open(QIODevice::WriteOnly);
    // The mark in the connect string is what turns the area yellow; it has to be there before the
    // window loads.
    g.gConnectData += QStringLiteral(";TESTDATA");
    auto w = mainWindow();
    EXPECT_EQ(w->geometry().left(), 11);
    // Stored in twips, 15 to a pixel: 9000 / 15 = 600. The unreadable left edge beside it falls
    // back to 11 and does not spoil the width.
    EXPECT_EQ(w->geometry().width(), 600);
    EXPECT_FALSE(QFile::exists(userFolder() + QStringLiteral("/old.rpt")));
    EXPECT_EQ(w->mdiArea->background().color(), QColor(Qt::yellow));
}

// A place stored on a larger screen, or on one that is gone, opens the window on this screen;
// what fits is kept as stored.
TEST_F(MainWindowTest, APlaceOffTheScreenOpensTheWindowOnIt)
{
    const auto store = [](const char *key, const char *twips) {
        settings::saveSetting(QStringLiteral("quivdesk"), QStringLiteral("Settings"),
                              QString::fromLatin1(key), QString::fromLatin1(twips));
    };
    // In pixels, at 15 twips each, this is left 4000, top 3000, width 6000 and height 500. The
    // first three have to give way on an ordinary screen, while the height fits and must come back
    // as 500.
    store("MainLeft", "60000");
    store("MainTop", "45000");
    store("MainWidth", "90000");
    store("MainHeight", "7500");
    auto w = mainWindow();
    const QRect room = w->screen()->availableGeometry();
    EXPECT_TRUE(room.contains(w->geometry()))
        << w->x() << "," << w->y() << " " << w->width() << "x" << w->height() << " on "
        << room.width() << "x" << room.height();
    EXPECT_EQ(w->height(), 500);
}

TEST_F(MainWindowTest, SetBarCodePrintersReplacesOnlyTheCurrentWarehousesRows)
{
    db.data_db().execute(QStringLiteral(
        "INSERT INTO tblUserXBCPrinter (UserName, WarehouseID, TagType, QueueName) VALUES "
        "('ann', 1, 'PalletTag', 'q1'), ('ann', 2, 'PalletTag', 'q2'), "
        "('bob', 1, 'PalletTag', 'q3')"));
    MainLogic logic(logicServices());
    // The answer is queued before the call, because SetBCPrinters asks for confirmation before it
    // changes anything.
    dialogs.queueYes();
    logic.SetBCPrinters(1);
    EXPECT_EQ(printerQuestions, 1);
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Default Bar-Code Printers have been set.")));
    // Sorted and joined to one text per row, so the result compares in a fixed order. The row
    // ann/1 is gone and nothing takes its place, as the printer question is only counted here.
    const Recordset left = db.data_db().query(
        QStringLiteral("SELECT UserName || '/' || WarehouseID FROM tblUserXBCPrinter ORDER BY 1"));
    QStringList rows;
    for (int i = 0; i < left.RecordCount(); ++i)
        rows.append(left.value(i, 0).toString());
    EXPECT_EQ(rows, (QStringList{"ann/2", "bob/1"}));
}

TEST_F(MainWindowTest, TrayTogglesTheWindowAndOpensTheReview)
{
    // Without this right the window makes no tray icon, so it is added before the window.
    permissions << QStringLiteral("mnuActionsOPReviewINet");
    int reviews = 0;
    menu.add(QStringLiteral("mnuActionsOPReviewINet"), [&reviews] { ++reviews; });
    auto w = mainWindow();
    ASSERT_NE(w->sysTray(), nullptr);
    EXPECT_EQ(w->sysTray()->ToolTip(), QStringLiteral("Orvindale"));
    w->show();
    // Any value but 0 will do: opening the review must reset it.
    g.gSelectedID = 12;
    // Visible but not yet brought back through the tray: the first toggle brings it forward.
    emit w->sysTray()->SysTrayDoubleClick(1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(reviews, 1);
    EXPECT_EQ(g.gSelectedID, 0);
    // Hides the window without closing it, so the "open" that follows can bring it back and run
    // the review a second time.
    emit w->sysTray()->MenuClick(2, QStringLiteral("close"));
    EXPECT_FALSE(w->isVisible());
    emit w->sysTray()->MenuClick(0, QStringLiteral("open"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(reviews, 2);
    // The command table outlives this function's local variables, so the command that refers to
    // reviews is replaced by one that refers to nothing.
    menu.add(QStringLiteral("mnuActionsOPReviewINet"), [] {});
}

TEST_F(MainWindowTest, MenuCommandsAndTheTraysExitActOnThisWindow)
{
    permissions << QStringLiteral("mnuActionsOPReviewINet");
    auto w = mainWindow();
    w->show();
    bool drawing = true;
    // Notes whether the window may repaint while the command runs. It must not during the command,
    // and must again afterwards.
    menu.add(QStringLiteral("mnuActionsOPReviewINet"), [&] { drawing = w->updatesEnabled(); });
    w->Menu_Action(QStringLiteral("mnuActionsOPReviewINet"));
    menu.add(QStringLiteral("mnuActionsOPReviewINet"), [] {});
    EXPECT_FALSE(drawing);
    EXPECT_TRUE(w->updatesEnabled());

    ASSERT_NE(w->sysTray(), nullptr);
    // Found by position, the fourth entry of the popup; an entry put in before it would make this
    // a different command.
    QAction *exit = w->sysTray()->findChild<QMenu *>(QStringLiteral("mnuPopup"))->actions().at(3);
    g.gAutoVoidRunning = true;
    // Leaving by the tray obeys the same rule as closing the window: refused while the voiding
    // runs, with the window still visible and the closing mark not set.
    exit->trigger();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(g.gClosing);
    g.gAutoVoidRunning = false;
    exit->trigger();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(g.gClosing);
}

} // namespace
} // namespace quiv::test
