#include "console/core/Program.h"
#include "dataserver/facade/clsDataServer.h"
#include "console/shell/frmCheckCon.h"
#include "console/shell/frmMain.h"
#include "console/shell/frmSearch.h"
#include "console/shell/modShowForms.h"
#include "console/users/frmMenuGroup.h"
#include "console/startup/frmSplash.h"
#include "grid/GridView.h"
#include "platform/settings/Settings.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/WindowPlace.h"
#include "tests/console/ProgramContext.h"
#include "tests/console/ShellFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>

using namespace quiv;
using namespace quiv::console;

namespace {

QString stored(const char *key)
{
    return settings::getSetting(QStringLiteral("quivconsole"), QStringLiteral("Settings"),
                                QString::fromLatin1(key));
}

QList<frmSearch *> lists(frmMain &main)
{
    QList<frmSearch *> out;
    for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
        if (auto *s = qobject_cast<frmSearch *>(sub->widget()); s && sub->isVisible())
            out.append(s);
    return out;
}

} // namespace

class MainWindow : public test::ConsoleDb
{
protected:
    void SetUp() override
    {
        ConsoleDb::SetUp();
        db.data_db().execute(QStringLiteral(
            "INSERT INTO tblUsage (MachineName, UserName, LoginDate, SystemName) VALUES "
            "('PC-1', 'ann', '2024-03-01 08:00', 'Main'), "
            "('PC-2', 'bob', '2024-03-02 09:30', 'Main')"));
    }
};

TEST_F(MainWindow, CaptionNamesTheConnection)
{
    frmMain main(test::consoleContext());
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Orvindale QAC - Main"));
    // The About box names the program, its version and this database.
    EXPECT_EQ(main.connectionDescription().section(QLatin1Char(' '), 0, 1),
              QStringLiteral("Main (") + db.data());
    main.mnuHelpAbout_Click();
    QWidget *about = main.findChild<frmSplash *>();
    ASSERT_NE(about, nullptr);
    QStringList texts;
    for (const QLabel *label : about->findChildren<QLabel *>())
        texts << label->text();
    const QString shown = texts.join(QLatin1Char('|'));
    EXPECT_TRUE(shown.contains(QStringLiteral("quivconsole"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(console::revisionLabel())) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Database: Main (") + db.data()))
        << shown.toStdString();
    delete about;
    console::g().gSysID = 7;
    frmMain none(test::consoleContext());
    EXPECT_EQ(none.windowTitle(), QStringLiteral("Orvindale QAC"));
    console::g().gSysServer.reset();
    frmMain closed(test::consoleContext());
    EXPECT_EQ(closed.windowTitle(), QStringLiteral("Orvindale QAC"));
}

TEST_F(MainWindow, KeepsItsPlaceBetweenRuns)
{
    {
        frmMain first(test::consoleContext()); // nothing stored: the designed size
        EXPECT_EQ(first.size(), QSize(654, 434));
        first.show();
        first.move(30, 45);
        first.resize(700, 500);
        first.close();
    }
    EXPECT_EQ(stored("MainLeft"), QStringLiteral("450"));
    EXPECT_EQ(stored("MainWidth"), QStringLiteral("10500"));
    EXPECT_EQ(stored("MainHeight"), QStringLiteral("7500"));

    settings::saveSetting(QStringLiteral("quivconsole"), QStringLiteral("Settings"),
                          QStringLiteral("MainWidth"), QStringLiteral("wide"));
    frmMain second(test::consoleContext());
    EXPECT_EQ(second.width(), 654);  // unreadable: the designed width
    EXPECT_EQ(second.height(), 500); // read independently of the width
    second.showMinimized();
    second.close();
    EXPECT_EQ(stored("MainWidth"), QStringLiteral("wide")); // a minimised close stores nothing
}

// A place stored on a larger screen, or on one that is gone, opens the window on this screen.
TEST_F(MainWindow, APlaceOffTheScreenOpensTheWindowOnIt)
{
    const auto store = [](const char *key, const char *twips) {
        settings::saveSetting(QStringLiteral("quivconsole"), QStringLiteral("Settings"),
                              QString::fromLatin1(key), QString::fromLatin1(twips));
    };
    store("MainLeft", "60000");
    store("MainTop", "45000");
    store("MainWidth", "90000");
    store("MainHeight", "7500");
    frmMain main(test::consoleContext());
    const QRect room = main.screen()->availableGeometry();
    const QRect placed(main.pos(), main.size());
    EXPECT_TRUE(room.contains(placed))
        << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height()
        << " on " << room.width() << "x" << room.height();
    EXPECT_EQ(main.height(), 500); // what fits stays as stored
}

TEST_F(MainWindow, MenusAreFixedAsDesigned)
{
    frmMain main(test::consoleContext());
    const struct
    {
        const char *name;
        bool visible;
        bool enabled;
    } rows[] = {
        {"mnuFilePrint", false, false},
        {"mnuFileExit", true, true},
        {"mnuEditCopy", true, true},
        {"mnuDBCheckCon", true, true},
        {"mnuDBMenu", false, false},
        {"mnuUsersMaint", true, true},
        {"mnuSetupGeneral", true, true},
        {"mnuActionsCleanUp", false, false},
        {"mnuSetupFoodbank", true, true},
        {"mnuActionsPrintLocLabel", true, true},
        {"mnuActionsSum", true, true},
        {"mnuActionsSetProdInactive", true, true},
        {"mnuActionsPurge", true, true},
        {"mnuActionsExecuteFile", true, false},
        {"mnuUpdatetblProductXWH2", true, false},
        {"mnuHelpShowUsers", true, true},
        {"mnuWebInventory", true, false},
        {"mnuWEBProcessOrders", true, true},
    };
    for (const auto &r : rows) {
        QAction *a = main.menuAction(QString::fromLatin1(r.name));
        ASSERT_NE(a, nullptr) << r.name;
        EXPECT_EQ(a->isVisible(), r.visible) << r.name;
        if (r.visible) { // a hidden entry is never enabled
            EXPECT_EQ(a->isEnabled(), r.enabled) << r.name;
        }
    }
    // The web-order exchange window is reached from a menu the administrator sees.
    EXPECT_TRUE(main.menu(QStringLiteral("mnuWEB"))->menuAction()->isVisible());
    EXPECT_EQ(main.menuAction(QStringLiteral("mnuEditCut"))->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+X")));

    QAction *toolbar = main.menuAction(QStringLiteral("mnuViewToolbar"));
    EXPECT_TRUE(toolbar->isChecked());
    main.show();
    toolbar->trigger();
    EXPECT_FALSE(toolbar->isChecked());
    EXPECT_FALSE(main.toolBar()->isVisible());

    // Buttons without a command are not shown; none answers with a placeholder.
    for (QAction *button : main.toolBar()->actions()) {
        const bool works =
            QStringList{QStringLiteral("Cut"), QStringLiteral("Copy"), QStringLiteral("Paste")}
                .contains(button->objectName());
        EXPECT_EQ(button->isVisible(), works) << button->objectName().toStdString();
        main.tbToolBar_ButtonClick(button->objectName());
    }
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // Web pages and the maintenance user's commands are greyed without their settings.
    EXPECT_FALSE(main.menuAction(QStringLiteral("mnuHelpZARN"))->isEnabled());
    EXPECT_FALSE(main.menuAction(QStringLiteral("mnuActionsSetPalletID"))->isEnabled());
    settings::saveSetting(QStringLiteral("quivconsole"), QStringLiteral("Settings"),
                          QStringLiteral("SupportURL"), QStringLiteral("https://example.org"));
    settings::saveSetting(QStringLiteral("quivconsole"), QStringLiteral("Settings"),
                          QStringLiteral("MaintenanceUserName"), QStringLiteral("keeper"));
    console::g().gUserName = QStringLiteral("keeper");
    frmMain keeper(test::consoleContext());
    EXPECT_TRUE(keeper.menuAction(QStringLiteral("mnuHelpZARN"))->isEnabled());
    EXPECT_TRUE(keeper.menuAction(QStringLiteral("mnuActionsSetPalletID"))->isEnabled());
    console::g().gUserName.clear();
}

TEST_F(MainWindow, HelpShowsTheGuideShippedWithTheProgram)
{
    EXPECT_EQ(frmMain::helpGuidePath(QStringLiteral("/opt/OrvindaleSvr/bin")),
              QStringLiteral("/opt/OrvindaleHelp/bin/help/quivconsole.html"));
    EXPECT_EQ(frmMain::helpGuidePath(QStringLiteral("/opt/orvindalesvr")),
              QStringLiteral("/opt/orvindalesvr/help/quivconsole.html"));
    // The guide the build ships beside the program reads as a guide.
    const QString guide = QStringLiteral(QUIV_SOURCE_DIR "/console/help/quivconsole.html");
    ASSERT_TRUE(showHelpFile(guide, QStringLiteral("quivconsole Help")));
    QWidget *window = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("HelpWindow"))
            window = w;
    ASSERT_NE(window, nullptr);
    const auto *text = window->findChild<QTextBrowser *>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("First steps of a new site")));
    delete window;
    EXPECT_FALSE(showHelpFile(QStringLiteral("/nowhere/quivconsole.html"), QString()));
}

TEST_F(MainWindow, ShowUsersKeepsOneList)
{
    frmMain main(test::consoleContext());
    main.show();
    ShowUsers(main);
    ASSERT_EQ(lists(main).size(), 1);
    frmSearch *users = lists(main).first();
    EXPECT_EQ(users->windowTitle(), QStringLiteral("Usage"));
    EXPECT_EQ(users->gridSearch->rowCount(), 2);
    EXPECT_FALSE(users->cmdAction[4]->isVisibleTo(users));
    EXPECT_FALSE(users->cmdAction[0]->isVisibleTo(users));
    EXPECT_EQ(users->cmdAction[2]->text(), QStringLiteral("   &1 Usage"));

    db.data_db().execute(QStringLiteral("INSERT INTO tblUsage (MachineName) VALUES ('PC-3')"));
    ShowUsers(main);
    ASSERT_EQ(lists(main).size(), 1);
    EXPECT_EQ(lists(main).first(), users);
    EXPECT_EQ(users->gridSearch->rowCount(), 3);

    qobject_cast<QMdiSubWindow *>(users->parentWidget())->close();
    EXPECT_TRUE(lists(main).isEmpty());
    ShowUsers(main);
    ASSERT_EQ(lists(main).size(), 1);
    EXPECT_EQ(lists(main).first(), users);
    EXPECT_TRUE(users->isVisible());
    EXPECT_EQ(users->windowTitle(), QStringLiteral("Usage"));
}

// Ctrl+F6 moves to the next window of the area and Ctrl+F4 closes it; a kept list only hides.
TEST_F(MainWindow, CtrlF6AndCtrlF4ActOnTheAreasWindows)
{
    frmMain main(test::consoleContext());
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    ShowUsers(main);
    ASSERT_EQ(lists(main).size(), 1);
    QMdiSubWindow *other = main.addChild(new QLineEdit, true);
    other->show();
    main.mdiArea()->setActiveSubWindow(other);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ControlModifier);
    EXPECT_EQ(main.mdiArea()->activeSubWindow(), lists(main).first()->parentWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(lists(main).isEmpty());
    EXPECT_TRUE(other->isVisible());
}

TEST_F(MainWindow, ConnectionListsOpenTheEditor)
{
    frmMain main(test::consoleContext());
    main.show();
    main.menuAction(QStringLiteral("mnuDBCheckCon"))->trigger();
    main.menuAction(QStringLiteral("mnuDBCheckCon"))->trigger();
    ASSERT_EQ(lists(main).size(), 2);
    frmSearch *list = lists(main).first();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Connection"));
    EXPECT_EQ(list->cmdAction[4]->text(), QStringLiteral("   &New Connection"));
    list->cmdAction[2]->click();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("CheckCon"));
    EXPECT_EQ(list->gridSearch->rowCount(), 1);

    list->gridSearch->setActiveRow(0);
    list->openChosenRow();
    frmCheckCon *editor = main.checkConForm();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Edit Connection for 'Main'"));
    EXPECT_EQ(editor->PassSelected(), Variant(1));

    list->cmdAction[4]->click();
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Create New Connection"));
    EXPECT_EQ(editor->PassSelected(), Variant(QStringLiteral("NewCheckCon")));
}

TEST_F(MainWindow, CopyOfTheListLeavesOutHiddenKeyColumns)
{
    frmMain main(test::consoleContext());
    main.show();
    ShowUsers(main);
    frmSearch *users = lists(main).first();
    main.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(users->parentWidget()));
    users->gridSearch->setFocus();
    users->gridSearch->selectRow(1);
    QApplication::clipboard()->clear();
    main.menuAction(QStringLiteral("mnuEditCopy"))->trigger();
    // Captions are the column names as the table definitions spell them.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("MachineName\tUserName\tLoginDate\tSystemName\t\r\n"
                             "PC-2\tbob\t03/02/2024 9:30 AM\tMain\t\r\n"));

    // Cut in the list copies and changes nothing.
    QApplication::clipboard()->clear();
    main.mnuEditCut_Click();
    EXPECT_TRUE(
        QApplication::clipboard()->text().toLower().startsWith(QStringLiteral("machinename\t")));
    EXPECT_EQ(users->gridSearch->cellText(1, 1), QStringLiteral("PC-2"));
    // Nothing is pasted into a grid.
    main.mnuEditPaste_Click();
    EXPECT_EQ(users->gridSearch->cellText(1, 1), QStringLiteral("PC-2"));
}

TEST_F(MainWindow, EditCommandsOnTextAndComboBoxes)
{
    frmMain main(test::consoleContext());
    main.show();
    auto *form = new QWidget;
    auto *text = new QLineEdit(QStringLiteral("Harbor Food Bank"), form);
    text->setObjectName(QStringLiteral("txtFields_0"));
    auto *combo = new QComboBox(form);
    combo->setObjectName(QStringLiteral("cmbFields_0"));
    combo->setEditable(true);
    combo->setEditText(QStringLiteral("Warehouse East"));
    main.mdiArea()->setActiveSubWindow(main.addChild(form, true));
    form->show();

    text->setFocus();
    text->setSelection(7, 4);
    main.mnuEditCut_Click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Food"));
    EXPECT_EQ(text->text(), QStringLiteral("Harbor  Bank"));
    text->setCursorPosition(7);
    main.mnuEditPaste_Click();
    EXPECT_EQ(text->text(), QStringLiteral("Harbor Food Bank"));

    combo->setFocus();
    combo->lineEdit()->setSelection(0, 4);
    main.mnuEditCopy_Click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Warehouse East"));
    main.mnuEditCut_Click();
    EXPECT_EQ(combo->currentText(), QString());
}

// A maintenance run shows its progress in the caption; once its closing messages have been read
// the window has its own title again ("LT 0 DT 0" stayed). Here the run fails at its first
// statement (this schema has no orders), which ends it as any other end does.
TEST_F(MainWindow, AMaintenanceRunGivesTheCaptionBackWhenItEnds)
{
    auto &gl = console::g();
    gl.gDataServer = std::make_unique<clsDataServer>();
    gl.gDataServer->setDialogs(&dialogs);
    gl.gDataServer->Set_SysID(1);
    ASSERT_TRUE(gl.gDataServer->OpenCon_Data());
    const auto closeData = qScopeGuard([&] { gl.gDataServer.reset(); });
    frmMain main(test::consoleContext());
    main.show();
    const QString title = main.windowTitle();
    QStringList captionsWhileTold;
    dialogs.onShown([&](const ScriptedDialogs::Shown &) { captionsWhileTold << main.windowTitle(); });
    dialogs.queueYes(); // "This process will permanantly delete data ..."
    dialogs.queueInput(QStringLiteral("01/01/2000"));
    main.menuAction(QStringLiteral("mnuActionsPurge"))->trigger();
    // The progress text stands while the run's last message is read, and then goes.
    ASSERT_GE(captionsWhileTold.size(), 3) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(captionsWhileTold.last(), QStringLiteral("Purge Running ..."));
    EXPECT_EQ(main.windowTitle(), title);
    EXPECT_NE(title, QStringLiteral("Purge Running ..."));
    main.showNormal();
}

// Menu Group Maintenance opens wide enough for both of its lists, the scroll bars included.
TEST_F(MainWindow, MenuGroupsOpensWithBothListsWhollyShown)
{
    db.sys_db().execute(QStringLiteral(R"(
CREATE TABLE IF NOT EXISTS tblMenuGroup (GroupID citext NOT NULL, MenuID citext NOT NULL,
  SysID integer NOT NULL, PRIMARY KEY (GroupID, MenuID, SysID));
CREATE TABLE tblMenu (MenuID citext PRIMARY KEY, Description citext);
INSERT INTO tblMenu VALUES ('11', '&Donor / Vendor'), ('154', 'Receipt Detail Maintenance'),
  ('2201', 'Agency Pickup Review and Monitoring Visits Follow-up');
INSERT INTO tblMenuGroup VALUES ('ADMINISTRATOR', '11', 1), ('ADMINISTRATOR', '2201', 1);
)"));
    frmMain main(test::consoleContext());
    main.resize(1200, 900);
    main.show();
    main.menuAction(QStringLiteral("mnuUsersGroup"))->trigger();
    QApplication::processEvents();
    auto *form = main.findChild<frmMenuGroup *>();
    ASSERT_NE(form, nullptr);
    ASSERT_GT(form->lstAvailMenus->count(), 0);
    for (const QListWidget *list : {form->lstAvailMenus, form->lstMenus}) {
        const QRect inForm(list->mapTo(form, QPoint(0, 0)), list->size());
        EXPECT_TRUE(form->rect().contains(inForm))
            << list->objectName().toStdString() << " reaches " << inForm.right() << " in "
            << form->width();
        EXPECT_GE(list->width(), list->minimumWidth()) << list->objectName().toStdString();
    }
}

// The guide opens wholly on the screen, over the main window, a margin from every edge so that
// its title bar shows, wherever the main window stands.
TEST_F(MainWindow, TheHelpGuideOpensInsideTheScreen)
{
    frmMain main(test::consoleContext());
    const QRect room = main.screen()->availableGeometry();
    main.setGeometry(room.right() - 420, room.bottom() - 320, 400, 300);
    main.show();
    const QString guide = QStringLiteral(QUIV_SOURCE_DIR "/console/help/quivconsole.html");
    ASSERT_TRUE(showHelpFile(guide, QStringLiteral("quivconsole Help"), &main));
    QWidget *window = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("HelpWindow"))
            window = w;
    ASSERT_NE(window, nullptr);
    const QRect placed = window->frameGeometry();
    const int m = ui::kWindowMargin;
    EXPECT_TRUE(room.marginsRemoved(QMargins(m, m, m, m)).contains(placed))
        << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height()
        << " on " << room.width() << "x" << room.height();
    EXPECT_TRUE(placed.intersects(main.frameGeometry()));
    delete window;
}
