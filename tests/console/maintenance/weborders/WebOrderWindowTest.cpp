/*
 * Drives the web-order window through whole cycles against a test database and folder: a click on
 * its button starts a cycle, which imports order files and writes the outbound file, and the
 * window then sleeps until the next one. Cycles finish while the event loop runs, so tests wait
 * with cycleDone before they check results. Sleep time is simulated: at() moves the fixture's
 * clock and calls the timer handler itself. Between them the tests check the countdown, closing,
 * both kinds of failure and the lock that keeps a second window off the same folder.
 */
#include "console/maintenance/weborders/frmWEBOrderProcess.h"
#include "dataserver/PgConnection.h"
#include "tests/console/maintenance/weborders/WebOrdersFixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QTest>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::console::weborders;
using namespace quiv::test;

namespace {

using State = WebOrderProcessLogic::State;

class WebOrderWindow : public WebOrdersDb
{
protected:
    void SetUp() override
    {
        WebOrdersDb::SetUp();
        // The agency 1234 and product 101 are the ones the order files below name, so the base
        // set-up has to come first and these rows before any cycle.
        const long w1 = rows.warehouse(QStringLiteral("Main"));
        product(101, QStringLiteral("P101"), qint64(rows.category(QStringLiteral("Dry"))));
        order(agency(QStringLiteral("1234")), qint64(w1), QStringLiteral("2011-01-01"));
    }
    // The form works with plain pointers to data and dialogs, so it is destroyed while the fixture
    // still holds both.
    void TearDown() override { form.reset(); }

    WebOrderProcessLogic::Services services(const QString &user = QStringLiteral("Ann"))
    {
        // The lambda reads clock at each call, so a change made by at() reaches a logic object
        // that was built earlier.
        return {data.get(), &dialogs, user, [this] { return clock; }};
    }
    frmWEBOrderProcess &open()
    {
        form = std::make_unique<frmWEBOrderProcess>(services());
        EXPECT_TRUE(form->Form_Load()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        form->show();
        return *form;
    }
    WebOrderProcessLogic &logic() { return form->logic(); }
    // Waits for the running cycle to end.
    bool cycleDone()
    {
        // qWaitFor processes events while it waits, which lets the cycle report its end. It
        // returns false after 20 seconds, hence the ASSERT_TRUE around the calls.
        return QTest::qWaitFor([this] { return logic().state() != State::Running; }, 20000);
    }
    void at(qint64 seconds)
    {
        clock = start.addSecs(seconds);
        logic().Timer1_Timer();
    }
    QString shown(int label) const { return form->Label1[label]->text(); }
    qint64 webOrders()
    {
        // The order entered in SetUp does not carry this EnteredBy value, so the count starts at
        // 0.
        return value(QStringLiteral("SELECT count(*) FROM tblOrder WHERE EnteredBy = 'OOL ORDER'"))
            .toLong();
    }

    // The 700 milliseconds make the start fall within a second, so the countdown is tested with a
    // clock that is not on a full second.
    QDateTime start = QDateTime(QDate(2030, 6, 14), QTime(9, 0, 0, 700));
    QDateTime clock = start;
    std::unique_ptr<frmWEBOrderProcess> form;
};

TEST_F(WebOrderWindow, CountsDownInMinutesAndSeconds)
{
    const struct
    {
        qint64 seconds;
        // Minutes are not carried into hours, so 6000 seconds read 100:00, and a negative rest is
        // shown as zero.
        const char *text;
    } rows[] = {{20, "00:20"}, {90, "01:30"}, {6000, "100:00"},
                {0, "00:00"},  {59, "00:59"}, {-5, "00:00"}};
    for (const auto &r : rows)
        EXPECT_EQ(WebOrderProcessLogic::timeText(r.seconds), QLatin1String(r.text)) << r.seconds;
}

TEST_F(WebOrderWindow, CyclesUntilStoppedAndCountsTheSleepDown)
{
    for (const char *cycle : {"NULL", "90"}) {
        // The text goes into the statement unquoted, so NULL arrives as a real null, for which the
        // window shows 20 seconds. The 90 of the last pass stays in the table for the rest of the
        // test.
        exec(QStringLiteral("UPDATE tblFoodBank SET OOLCycleTime = %1").arg(QLatin1String(cycle)));
        open();
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Orvindale WEB Order Processing"));
        EXPECT_EQ(shown(1), QLatin1String(cycle[0] == 'N' ? "00:20" : "01:30"));
        EXPECT_EQ(shown(2), QStringLiteral("Processing Order"));
        EXPECT_EQ(form->cmdAction->text(), QStringLiteral("Process"));
        EXPECT_FALSE(logic().timer().isActive());
        form.reset();
    }

    open();
    writeOrderFile(QStringLiteral("OOLO1.txt"), "1234\r\nProductID=101 Quantity=5\r\n");
    QTest::mouseClick(form->cmdAction, Qt::LeftButton);
    // No events have been processed since the click, so the state and the disabled button were set
    // by the click handler itself.
    EXPECT_EQ(logic().state(), State::Running);
    EXPECT_FALSE(form->cmdAction->isEnabled());
    ASSERT_TRUE(cycleDone());
    EXPECT_EQ(logic().state(), State::Sleeping);
    EXPECT_EQ(shown(2), QStringLiteral("Sleeping ....zzzz"));
    EXPECT_EQ(form->cmdAction->text(), QStringLiteral("STOP"));
    EXPECT_TRUE(form->cmdAction->isEnabled());
    EXPECT_TRUE(logic().timer().isActive());
    EXPECT_EQ(logic().outboundPath(), folder() + QStringLiteral("/OOLFBData001.txt"));
    EXPECT_TRUE(QFile::exists(logic().outboundPath()));
    EXPECT_EQ(webOrders(), 1);

    // The sleep counts from the second the cycle ended; the clock is read to the second.
    const struct
    {
        qint64 at;
        const char *shown;
    } countdown[] = {{0, "01:30"}, {30, "01:00"}, {31, "00:59"}, {90, "00:00"}};
    for (const auto &c : countdown) {
        at(c.at);
        EXPECT_EQ(shown(1), QLatin1String(c.shown)) << c.at;
        EXPECT_EQ(logic().state(), State::Sleeping) << c.at;
    }
    writeOrderFile(QStringLiteral("OOLO2.txt"), "1234\r\nProductID=101 Quantity=6\r\n");
    // At 90 seconds the display reads 00:00 and the window still sleeps; the next cycle starts
    // once more than 90 have passed.
    at(91);
    EXPECT_EQ(logic().state(), State::Running);
    ASSERT_TRUE(cycleDone());
    EXPECT_EQ(webOrders(), 2);
    // This counts the last cycle alone, while webOrders() has the total of both.
    EXPECT_EQ(logic().lastRun().imported, 1);

    QTest::mouseClick(form->cmdAction, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(logic().timer().isActive());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

TEST_F(WebOrderWindow, ClosingIsRefusedWhileACycleRuns)
{
    // With the clock standing still no time passes after the cycle, so even a sleep of 0 seconds
    // is not over and the state checked at the end holds.
    exec(QStringLiteral("UPDATE tblFoodBank SET OOLCycleTime = 0"));
    open();
    writeOrderFile(QStringLiteral("OOLO1.txt"), "1234\r\nProductID=101 Quantity=5\r\n");
    // The import waits for the settings row, where it takes the order's reference.
    PgConnection &holder = db.data_db();
    // The row lock lasts as long as this transaction on a second connection, which keeps the cycle
    // in Running until the commit below.
    auto hold = std::make_unique<Transaction>(holder);
    holder.query(QStringLiteral("SELECT 1 FROM tblFoodBank FOR UPDATE"));
    QTest::mouseClick(form->cmdAction, Qt::LeftButton);
    // The idle window reads "Processing Order", without the s, so this text shows that the cycle
    // has got under way.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return shown(2) == QLatin1String("Processing Orders"); }, 20000));
    form->close();
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(logic().state(), State::Running);
    hold->commit();
    ASSERT_TRUE(cycleDone());
    EXPECT_EQ(webOrders(), 1);

    // Sleeping, the close box closes at once.
    EXPECT_EQ(logic().state(), State::Sleeping);
    form->close();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(WebOrderWindow, ARefusedFileIsShownAndClosesTheWindow)
{
    open();
    const QString path = writeOrderFile(QStringLiteral("OOLO1.txt"), "");
    QTest::mouseClick(form->cmdAction, Qt::LeftButton);
    ASSERT_TRUE(cycleDone());
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("This file is empty!"));
    EXPECT_EQ(dialogs.shown()[0].icon, Dialogs::Icon::None);
    // A refused order file closes the window, unlike the missing folder in the next test, which
    // returns it to Idle. The file stays where it was.
    EXPECT_EQ(logic().state(), State::Closed);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(webOrders(), 0);
}

TEST_F(WebOrderWindow, AFailedCycleLeavesTheWindowReadyToStartAgain)
{
    open();
    // The folder is changed after Form_Load has succeeded, so the cycle must read the setting
    // afresh. The same holds for the correction below, which works without reopening the window.
    exec(QStringLiteral("UPDATE tblFoodBank SET OOLFilesPath = $1"),
         {folder() + QStringLiteral("/gone/")});
    QTest::mouseClick(form->cmdAction, Qt::LeftButton);
    ASSERT_TRUE(cycleDone());
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("The folder of the on-line ordering portal, %1, does not "
                                         "exist.")
                              .arg(folder() + QStringLiteral("/gone"))});
    EXPECT_EQ(logic().state(), State::Idle);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->cmdAction->text(), QStringLiteral("Process"));
    EXPECT_TRUE(form->cmdAction->isEnabled());

    exec(QStringLiteral("UPDATE tblFoodBank SET OOLFilesPath = $1"), {folder()});
    QTest::mouseClick(form->cmdAction, Qt::LeftButton);
    ASSERT_TRUE(cycleDone());
    EXPECT_EQ(logic().state(), State::Sleeping);
}

TEST_F(WebOrderWindow, OneWindowPerFolder)
{
    open();
    // Both windows live in one process, so the lock has to tell windows apart and not just
    // processes.
    WebOrderProcessLogic second(services(QStringLiteral("Bob")));
    EXPECT_FALSE(second.Form_Load());
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("The web orders of %1 are being processed by Ann on %2 "
                                         "(%3, process %4). Only one window may process them at "
                                         "a time. If that window is no longer open, delete "
                                         "%1/OOLProcess.lock.")
                              .arg(folder(), QSysInfo::machineHostName(),
                                   QCoreApplication::applicationName())
                              .arg(QCoreApplication::applicationPid())});
    // Destroying the form releases the lock. The third window can then load although second still
    // exists, so the refused attempt kept no hold on the folder.
    form.reset();
    dialogs.clear();
    WebOrderProcessLogic third(services(QStringLiteral("Bob")));
    EXPECT_TRUE(third.Form_Load()) << dialogs.texts().join('|').toStdString();
}

} // namespace
