// The tray form: its menu, the shell's notifications, the tip and the exit item.
#include "desk/shell/frmSysTray.h"

#include "dataserver/facade/clsDataServer.h"
#include "desk/shell/Globals.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/CoreTables.h"

#include <QAction>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>

#include <gtest/gtest.h>

using quiv::desk::frmSysTray;

namespace {

// A main window whose close can be refused, as while a voiding run goes on.
class MainWindow : public QMainWindow
{
public:
    // While true, closeEvent refuses the request and the window stays on screen. The exit test
    // flips it between two triggers of the same item.
    bool refuse = false;
    // Goes up for refused requests too, so a test can tell a close that was refused from one that
    // was never asked for.
    int closeRequests = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closeRequests;
        event->setAccepted(!refuse);
    }
};

// The main window's four items.
void addItems(frmSysTray &tray)
{
    // Tests address the items by position, so this order matters: 0 is open and the default, 1 the
    // separator, 2 close and 3 exit.
    tray.AddMenuItem(QStringLiteral("&Orvindale On Line Orders"), QStringLiteral("open"), true);
    tray.AddMenuItem(QStringLiteral("-"), QString());
    tray.AddMenuItem(QStringLiteral("&Minimize to System Tray"), QStringLiteral("close"));
    tray.AddMenuItem(QStringLiteral("E&xit Program"), QStringLiteral("exit"));
}

QList<QAction *> items(frmSysTray &tray)
{
    // The menu is found by its object name, so the form must keep a child QMenu called mnuPopup;
    // otherwise findChild gives null and there is nothing to read.
    return tray.findChild<QMenu *>(QStringLiteral("mnuPopup"))->actions();
}

QStringList captions(frmSysTray &tray)
{
    QStringList out;
    for (QAction *a : items(tray))
        out << a->text();
    return out;
}

TEST(SysTray, MenuItemsAreAddedRemovedAndDefaulted)
{
    quiv::desk::Globals values;
    frmSysTray tray(values);
    // AddMenuItem returns the zero-based place of the new item, and a separator takes a place like
    // any other: the four calls give 0, 1, 2 and 3.
    EXPECT_EQ(
        tray.AddMenuItem(QStringLiteral("&Orvindale On Line Orders"), QStringLiteral("open"), true),
        0);
    EXPECT_EQ(tray.AddMenuItem(QStringLiteral("-"), QString()), 1);
    EXPECT_EQ(tray.AddMenuItem(QStringLiteral("&Minimize to System Tray"), QStringLiteral("close")),
              2);
    EXPECT_EQ(tray.AddMenuItem(QStringLiteral("E&xit Program"), QStringLiteral("exit")), 3);
    EXPECT_EQ(tray.DefaultMenuIndex(), 0);
    EXPECT_TRUE(items(tray).at(1)->isSeparator());

    tray.setDefaultMenuIndex(2);
    EXPECT_EQ(tray.DefaultMenuIndex(), 2);
    // With four items the places run from 0 to 3. A default of 4 is outside, and the menu falls
    // back to item 0 instead of keeping 2.
    tray.setDefaultMenuIndex(4);
    EXPECT_EQ(tray.DefaultMenuIndex(), 0);
    tray.EnableMenuItem(7, false); // outside: nothing
    tray.RemoveMenuItem(-1);
    EXPECT_EQ(items(tray).size(), 4);

    // Taking out the separator moves the later items up: close goes from 2 to 1 and exit from 3 to
    // 2. Caption, key and separator state have to move together, which the next checks look at one
    // by one.
    tray.RemoveMenuItem(1);
    EXPECT_EQ(captions(tray), (QStringList{QStringLiteral("&Orvindale On Line Orders"),
                                           QStringLiteral("&Minimize to System Tray"),
                                           QStringLiteral("E&xit Program")}));
    EXPECT_FALSE(items(tray).at(1)->isSeparator());
    EXPECT_EQ(items(tray).at(2)->data().toString(), QStringLiteral("exit"));
    // Item 0 is not taken out like the others: the count stays at 3 and the first caption becomes
    // empty.
    tray.RemoveMenuItem(0);
    EXPECT_EQ(captions(tray).size(), 3);
    EXPECT_EQ(captions(tray).first(), QString());
}

TEST(SysTray, ShellNotificationsBecomeEvents)
{
    quiv::desk::Globals values;
    frmSysTray tray(values);
    // A spy records only what is emitted after it is connected, so all five are set up before the
    // first notification.
    QSignalSpy down(&tray, &frmSysTray::SysTrayMouseDown), up(&tray, &frmSysTray::SysTrayMouseUp),
        dbl(&tray, &frmSysTray::SysTrayDoubleClick), move(&tray, &frmSysTray::SysTrayMouseMove),
        timeout(&tray, &frmSysTray::BalloonTimeOut);
    tray.shellNotification(513); // left button down: nothing
    EXPECT_EQ(down.count() + up.count(), 0);
    tray.shellNotification(514);
    tray.shellNotification(516);
    tray.shellNotification(517);
    tray.shellNotification(518);
    tray.shellNotification(512);
    tray.shellNotification(1028);
    tray.shellNotification(999);
    // ASSERT and not EXPECT, because at(0) and at(1) below would run past the list if fewer
    // signals had come. The argument is the button: 1 for the first press, 2 for the second.
    ASSERT_EQ(down.count(), 2);
    EXPECT_EQ(down.at(0).at(0).toInt(), 1);
    EXPECT_EQ(down.at(1).at(0).toInt(), 2);
    ASSERT_EQ(up.count(), 1);
    EXPECT_EQ(up.at(0).at(0).toInt(), 2);
    ASSERT_EQ(dbl.count(), 1);
    EXPECT_EQ(dbl.at(0).at(0).toInt(), 2);
    EXPECT_EQ(move.count(), 1);
    EXPECT_EQ(timeout.count(), 1);
}

TEST(SysTray, TipIsCutToTheShellsLimit)
{
    quiv::desk::Globals values;
    frmSysTray tray(values);
    tray.setToolTip(QString(200, QLatin1Char('x')));
    // 200 characters are over both limits, so the tip is cut on any system: to 127 where balloon
    // tips are available, else to 63.
    EXPECT_EQ(tray.ToolTip().size(), tray.balloonTipsAvailable() ? 127 : 63);
    // Nine characters are under both limits, so this tip must come back whole.
    tray.setToolTip(QStringLiteral("Orvindale"));
    EXPECT_EQ(tray.ToolTip(), QStringLiteral("Orvindale"));
}

TEST(SysTray, ItemsRaiseMenuClickAndExitClosesTheMainWindow)
{
    quiv::desk::Globals values;
    MainWindow main;
    // The main window is the parent and deletes the tray when it goes out of scope. The values are
    // declared before it and so outlive both.
    auto *tray = new frmSysTray(values, &main);
    addItems(*tray);
    main.show();
    EXPECT_FALSE(tray->isVisible());
    QSignalSpy clicks(tray, &frmSysTray::MenuClick);

    items(*tray).at(2)->trigger();
    // MenuClick carries the item's place first and its key second.
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 2);
    EXPECT_EQ(clicks.at(0).at(1).toString(), QStringLiteral("close"));

    // The exit item goes through the main window's close, whatever its caption or key.
    items(*tray).at(3)->setData(QStringLiteral("other"));
    // The first trigger is refused: one request, window still visible. The second is accepted: two
    // requests, window gone.
    main.refuse = true;
    items(*tray).at(3)->trigger();
    EXPECT_EQ(main.closeRequests, 1);
    EXPECT_TRUE(main.isVisible());
    main.refuse = false;
    items(*tray).at(3)->trigger();
    EXPECT_EQ(main.closeRequests, 2);
    EXPECT_FALSE(main.isVisible());
    // Still the one click from item 2: the exit item asks for the close without raising MenuClick.
    EXPECT_EQ(clicks.count(), 1);
}

// Every call fills a new pixmap, so two pictures have different cache keys. The tick test compares
// those keys to see which icon is shown.
QIcon picture(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

TEST(SysTray, EachTickShowsWhetherPortalOrdersAwaitReview)
{
    quiv::test::TestSchemas db;
    quiv::test::createBusinessSchema(db);
    quiv::test::createConnectionRecord(db);
    // OpenCon_Data takes no arguments, so the tables, the connection record and the registry are
    // prepared before it is called.
    db.setRegistry(db.sysConnect());
    // This is the program-wide object, not a local one as in the other tests, so the data server
    // put into it is taken out again at the end.
    quiv::desk::Globals &globals = quiv::desk::g();
    globals.gDataServer = std::make_unique<quiv::clsDataServer>();
    ASSERT_TRUE(globals.gDataServer->OpenCon_Data());
    quiv::ScriptedDialogs shown;
    quiv::setDialogs(&shown);
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblOrder (EnteredBy, EntryComplete) VALUES ('OOL ORDER', 1)"));

    {
        // The inner block destroys the window, and the tray with it, before the data server is
        // reset below.
        MainWindow main;
        auto *tray = new frmSysTray(globals, &main);
        const QIcon normal = picture(Qt::green), online = picture(Qt::red);
        tray->setPictures(normal, online);
        // The tick is called directly, so the test waits for no timer. The order inserted above
        // has no ReviewedDate yet, hence the online picture; once the date is set, the next tick
        // goes back to the normal one.
        tray->Timer1();
        EXPECT_EQ(main.windowIcon().cacheKey(), online.cacheKey());
        EXPECT_EQ(tray->IconHandle().cacheKey(), online.cacheKey());
        db.data_db().execute(QStringLiteral("UPDATE tblOrder SET ReviewedDate = LOCALTIMESTAMP"));
        tray->Timer1();
        EXPECT_EQ(main.windowIcon().cacheKey(), normal.cacheKey());
        EXPECT_EQ(tray->IconHandle().cacheKey(), normal.cacheKey());
        EXPECT_FALSE(globals.gAutoVoidRunning);
    }
    EXPECT_TRUE(shown.texts().isEmpty());
    // The dialogs are a local object, so the global pointer is cleared before that object ends.
    quiv::setDialogs(nullptr);
    globals.gDataServer.reset();
}

} // namespace
