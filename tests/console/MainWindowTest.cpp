#include "console/frmCheckCon.h"
#include "console/frmMain.h"
#include "console/frmSearch.h"
#include "console/modShowForms.h"
#include "grid/GridView.h"
#include "platform/settings/Settings.h"
#include "tests/console/ShellFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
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
    frmMain main;
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Orvindale QAC - Main"));
    console::g().gSysID = 7;
    frmMain none;
    EXPECT_EQ(none.windowTitle(), QStringLiteral("Orvindale QAC"));
    console::g().gSysServer.reset();
    frmMain closed;
    EXPECT_EQ(closed.windowTitle(), QStringLiteral("Orvindale QAC"));
}

TEST_F(MainWindow, KeepsItsPlaceBetweenRuns)
{
    {
        frmMain first; // nothing stored: the designed size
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
    frmMain second;
    EXPECT_EQ(second.width(), 654);  // unreadable: the designed width
    EXPECT_EQ(second.height(), 500); // read independently of the width
    second.showMinimized();
    second.close();
    EXPECT_EQ(stored("MainWidth"), QStringLiteral("wide")); // a minimised close stores nothing
}

TEST_F(MainWindow, MenusAreFixedAsDesigned)
{
    frmMain main;
    const struct
    {
        const char *name;
        bool visible;
        bool enabled;
    } rows[] = {
        {"mnuFilePrint", false, false},         {"mnuFileExit", true, true},
        {"mnuEditCopy", true, true},           {"mnuDBCheckCon", true, true},
        {"mnuDBMenu", false, false},           {"mnuUsersMaint", true, true}, 
        {"mnuSetupGeneral", true, true},       {"mnuActionsCleanUp", false, false},
        {"mnuSetupFoodbank", true, true},      {"mnuActionsPrintLocLabel", true, true},
        {"mnuActionsExecuteFile", true, false}, {"mnuUpdatetblProductXWH2", true, true},
        {"mnuHelpShowUsers", true, true},      {"mnuWebInventory", true, false},
    };
    for (const auto &r : rows) {
        QAction *a = main.menuAction(QString::fromLatin1(r.name));
        ASSERT_NE(a, nullptr) << r.name;
        EXPECT_EQ(a->isVisible(), r.visible) << r.name;
        if (r.visible) { // a hidden entry is never enabled
            EXPECT_EQ(a->isEnabled(), r.enabled) << r.name;
        }
    }
    EXPECT_FALSE(main.menu(QStringLiteral("mnuWEB"))->menuAction()->isVisible());
    EXPECT_EQ(main.menuAction(QStringLiteral("mnuEditCut"))->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+X")));

    QAction *toolbar = main.menuAction(QStringLiteral("mnuViewToolbar"));
    EXPECT_TRUE(toolbar->isChecked());
    main.show();
    toolbar->trigger();
    EXPECT_FALSE(toolbar->isChecked());
    EXPECT_FALSE(main.toolBar()->isVisible());

    main.tbToolBar_ButtonClick(QStringLiteral("Save"));
    main.tbToolBar_ButtonClick(QStringLiteral("Bold"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Add 'Save' button code.")});
}

TEST_F(MainWindow, HelpProgramIsFoundBesideTheProgramFolder)
{
    EXPECT_EQ(frmMain::helpProgramPath(QStringLiteral("/opt/OrvindaleSvr/bin")),
              QStringLiteral("/opt/OrvindaleHelp/bin/OrvindaleHelp"));
    EXPECT_EQ(frmMain::helpProgramPath(QStringLiteral("/opt/orvindalesvr")),
              QStringLiteral("/opt/orvindalesvr/OrvindaleHelp"));
}

TEST_F(MainWindow, ShowUsersKeepsOneList)
{
    frmMain main;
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

TEST_F(MainWindow, ConnectionListsOpenTheEditor)
{
    frmMain main;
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
    frmMain main;
    main.show();
    ShowUsers(main);
    frmSearch *users = lists(main).first();
    main.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(users->parentWidget()));
    users->gridSearch->setFocus();
    users->gridSearch->selectRow(1);
    QApplication::clipboard()->clear();
    main.menuAction(QStringLiteral("mnuEditCopy"))->trigger();
    // Captions are the column names as the database spells them.
    EXPECT_EQ(QApplication::clipboard()->text().toLower(),
              QStringLiteral("machinename\tusername\tlogindate\tsystemname\t\r\n"
                             "pc-2\tbob\t03/02/2024\tmain\t\r\n"));

    // Cut in the list copies and changes nothing.
    QApplication::clipboard()->clear();
    main.mnuEditCut_Click();
    EXPECT_TRUE(QApplication::clipboard()->text().toLower().startsWith(
        QStringLiteral("machinename\t")));
    EXPECT_EQ(users->gridSearch->cellText(1, 1), QStringLiteral("PC-2"));
    // Nothing is pasted into a grid.
    main.mnuEditPaste_Click();
    EXPECT_EQ(users->gridSearch->cellText(1, 1), QStringLiteral("PC-2"));
}

TEST_F(MainWindow, EditCommandsOnTextAndComboBoxes)
{
    frmMain main;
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
