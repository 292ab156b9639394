/*
 * Exercises the closed dates page against a real database: which days it lists, how inserting,
 * editing and deleting behave, and what two simultaneous inserts of one day leave behind. Tests
 * put rows straight into tblClosedDate with add(), open the page with page(), drive it through its
 * button and change handlers, then compare the stored table through rows(). The messages come from
 * the fixture's scripted dialogs, and its fixed day, today, decides which rows still count. The
 * last test skips the page and calls the queries on two connections.
 */
#include "console/settings/ClosedDatesLogic.h"
#include "console/settings/FoodBankQueries.h"
#include "dataserver/DataServerError.h"
#include "tests/console/settings/SettingsFixture.h"

#include <QLocale>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::console;
using namespace quiv::test;

namespace {

class ClosedDates : public SettingsDb
{
protected:
    void add(const char *date, const char *reason, const char *through = nullptr)
    {
        // Writes to the table directly, so a test can store past days or ranges without passing
        // the page's own checks. Without a through date the column is NULL, which is how a single
        // day is stored.
        exec(QStringLiteral("INSERT INTO tblClosedDate (ClosedDate, ClosedReason, "
                            "ClosedThroughDate) VALUES ($1, $2, $3)"),
             {QString::fromLatin1(date), QString::fromLatin1(reason),
              through ? Variant(QString::fromLatin1(through)) : Variant::null()});
    }

    std::unique_ptr<ClosedDatesLogic> page()
    {
        // The lambda reads the fixture's today at the time of the call, and the page holds a
        // pointer to the fixture's dialogs, so the page must not outlive the test.
        auto logic = std::make_unique<ClosedDatesLogic>(
            ClosedDatesLogic::Services{data.get(), &dialogs, [this] { return today; }});
        // The rows must be loaded before one can be shown.
        logic->LoadClosedDates();
        logic->ShowClosedDate();
        return logic;
    }

    QString rows()
    {
        // COALESCE matters here: joining text with NULL gives NULL, and string_agg skips NULLs, so
        // a day without a through date would vanish from the result. Sorting by reason as well
        // keeps two rows on one day in a fixed order.
        return dataValue(QStringLiteral(
                             "SELECT string_agg(ClosedDate::date || ' ' || ClosedReason || ' ' || "
                             "COALESCE(ClosedThroughDate::date::text, '-'), ', ' ORDER BY "
                             "ClosedDate, ClosedReason) FROM tblClosedDate"))
            .toString();
    }

    static QString used(const QDate &d)
    {
        // The date is formatted with the default locale, so the expected text follows the machine
        // the test runs on.
        return QLocale().toString(d, QLocale::ShortFormat)
               + QStringLiteral(" has been used Entered, Edit or enter a different Closed Date!");
    }
};

TEST_F(ClosedDates, OnlyPastDaysShowTheBlankEntry)
{
    add("2030-06-13", "Yesterday");
    // The range ended on the 13th, the day before the fixture's today, so it is as much in the
    // past as the single day above.
    add("2030-06-01", "Ended", "2030-06-13");
    auto p = page();
    EXPECT_EQ(p->rowCount(), 0);
    EXPECT_EQ(p->firstCaption(), QStringLiteral("Insert"));
    EXPECT_EQ(p->secondCaption(), QStringLiteral("Cancel"));
    EXPECT_FALSE(p->navigationVisible());
    EXPECT_FALSE(p->positionVisible());
    EXPECT_TRUE(p->inputsEnabled());
    EXPECT_EQ(p->entry().closedDate, today);
    EXPECT_EQ(p->takeFocus(), ClosedDatesLogic::Focus::ClosedDate);
}

TEST_F(ClosedDates, ListsTheDaysFromTodayOnAndStepsThroughThem)
{
    // The rows go in out of order to show that the page sorts by date. A range counts until its
    // last day: the one from the 13th to the 15th is listed first, then the 14th, then the 20th,
    // while the 12th is left out.
    add("2030-06-20", "Later");
    add("2030-06-13", "Around today", "2030-06-15");
    add("2030-06-14", "Today");
    add("2030-06-12", "Before today");
    auto p = page();
    ASSERT_EQ(p->rowCount(), 3);
    EXPECT_EQ(p->positionText(), QStringLiteral("Record 1 of 3"));
    EXPECT_EQ(p->entry().closedReason, QStringLiteral("Around today"));
    EXPECT_EQ(p->entry().closedThroughDate, QDate(2030, 6, 15));
    EXPECT_EQ(p->firstCaption(), QStringLiteral("Edit"));
    EXPECT_EQ(p->secondCaption(), QStringLiteral("New"));
    EXPECT_FALSE(p->inputsEnabled());
    // Back on the first record stays there. The three Next clicks that follow go from 1 to 2 to 3
    // and then stay at 3, so neither end wraps round.
    p->cmdAction_Click(ClosedDatesLogic::Back);
    EXPECT_EQ(p->position(), 1);
    p->cmdAction_Click(ClosedDatesLogic::Next);
    p->cmdAction_Click(ClosedDatesLogic::Next);
    p->cmdAction_Click(ClosedDatesLogic::Next);
    EXPECT_EQ(p->position(), 3);
    EXPECT_EQ(p->entry().closedReason, QStringLiteral("Later"));
    // The first record had a through date; an invalid date here shows that it was not carried over
    // to a record without one.
    EXPECT_FALSE(p->entry().closedThroughDate.isValid());
}

TEST_F(ClosedDates, InsertRefusesAUsedDayAndEmptyInputsAndStoresTheRest)
{
    add("2030-06-20", "Later", "2030-06-25");
    auto p = page();
    p->cmdAction_Click(ClosedDatesLogic::Second); // New
    EXPECT_EQ(p->firstCaption(), QStringLiteral("Insert"));
    EXPECT_FALSE(p->navigationEnabled());

    const struct
    {
        QDate date;
        const char *reason;
        QString message;
    } refused[] = {
        {QDate(), "Why", QStringLiteral("Closed Date Must be Entered!")},
        {QDate(2030, 7, 1), "", QStringLiteral("Closed Reason Must be Entered!")},
        {QDate(2030, 6, 20), "Again", used(QDate(2030, 6, 20))},
    };
    // One page serves the three cases, because a refusal leaves it in adding mode with its inputs
    // open. The changes of the next round then replace the refused values.
    for (const auto &r : refused) {
        dialogs.clear();
        p->closedDate_Change(r.date);
        p->closedReason_Change(QLatin1String(r.reason));
        p->cmdAction_Click(ClosedDatesLogic::First);
        EXPECT_EQ(dialogs.texts(), QStringList{r.message});
        EXPECT_EQ(dialogs.shown().value(0).icon, Dialogs::Icon::Critical);
        EXPECT_EQ(p->firstCaption(), QStringLiteral("Insert")) << "still adding";
    }

    // A day inside another row's range is a day of its own.
    dialogs.clear();
    p->closedDate_Change(QDate(2030, 6, 22));
    p->closedReason_Change(QStringLiteral("Founders' day"));
    p->closedThroughDate_Change(QDate());
    p->cmdAction_Click(ClosedDatesLogic::First);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(rows(), QStringLiteral("2030-06-20 Later 2030-06-25, 2030-06-22 Founders' day -"));
    // After the insert the page returns to the first row, not to the one just added.
    EXPECT_EQ(p->positionText(), QStringLiteral("Record 1 of 2"));
    EXPECT_EQ(p->entry().closedReason, QStringLiteral("Later"));
    EXPECT_TRUE(p->navigationEnabled());
}

TEST_F(ClosedDates, UpdateChangesTheShownRowEvenOntoAnotherRowsDay)
{
    add("2030-06-20", "Later");
    add("2030-06-30", "Last");
    auto p = page();
    p->cmdAction_Click(ClosedDatesLogic::First); // Edit
    EXPECT_EQ(p->firstCaption(), QStringLiteral("Update"));
    EXPECT_TRUE(p->inputsEnabled());
    // The 30th already belongs to the other row. An insert on a used day is refused, but an update
    // is let through, so two rows end up on the same day.
    p->closedDate_Change(QDate(2030, 6, 30));
    p->closedReason_Change(QStringLiteral("Moved"));
    p->closedThroughDate_Change(QDate(2030, 7, 2));
    p->cmdAction_Click(ClosedDatesLogic::First);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(rows(), QStringLiteral("2030-06-30 Last -, 2030-06-30 Moved 2030-07-02"));
    EXPECT_EQ(p->firstCaption(), QStringLiteral("Edit"));
    EXPECT_EQ(p->positionText(), QStringLiteral("Record 1 of 2"));

    // Cancel drops the edit and shows the first row again.
    p->cmdAction_Click(ClosedDatesLogic::Next);
    p->cmdAction_Click(ClosedDatesLogic::First);
    p->closedReason_Change(QStringLiteral("Dropped"));
    p->cmdAction_Click(ClosedDatesLogic::Second);
    EXPECT_EQ(p->position(), 1);
    EXPECT_EQ(rows(), QStringLiteral("2030-06-30 Last -, 2030-06-30 Moved 2030-07-02"));
}

TEST_F(ClosedDates, DeleteAsksFirst)
{
    add("2030-06-20", "Only");
    auto p = page();
    // The answer is queued before the click, because the question is asked and answered inside the
    // handler.
    dialogs.queueNo();
    p->cmdAction_Click(ClosedDatesLogic::Delete);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Do you want to delete?")});
    EXPECT_EQ(count(QStringLiteral("tblClosedDate")), 1);
    dialogs.queueYes();
    p->cmdAction_Click(ClosedDatesLogic::Delete);
    EXPECT_EQ(count(QStringLiteral("tblClosedDate")), 0);
    EXPECT_EQ(p->firstCaption(), QStringLiteral("Insert"));
    EXPECT_FALSE(p->navigationVisible());
}

// A day added on another workstation while this one adds it too is stored once: this one waits
// for the other's turn, then finds the day used.
TEST_F(ClosedDates, TwoInsertsOfOneDayAtOnceStoreOneRow)
{
    // The clerk needs a connection of its own, since a transaction belongs to its connection and
    // the two inserts must compete.
    PgConnection clerk;
    clerk.open(db.dataConnect());
    clerk.execute(QStringLiteral("BEGIN"));
    ASSERT_TRUE(FoodBankQueries::insertClosedDayOver(clerk, QDate(2030, 6, 20),
                                                     QStringLiteral("First"), QDate()));
    // Starts as true so that the false expected below can come only from the call.
    bool added = true;
    // The insert runs in a thread because it blocks until the clerk commits. Called here directly,
    // it would wait for a COMMIT that is never reached.
    std::thread t([&] {
        added = FoodBankQueries::insertClosedDay(*data, QDate(2030, 6, 20),
                                                 QStringLiteral("Second"), QDate());
    });
    // Looks for a session waiting on a lock, 400 times at 25 ms, so for about ten seconds at most.
    // It uses its own connection because the thread is busy on the other one.
    bool waiting = false;
    for (int i = 0; i < 400 && !waiting; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        PgConnection look;
        look.open(db.dataConnect());
        waiting = look.query(QStringLiteral("SELECT count(*) FROM pg_stat_activity "
                                            "WHERE wait_event_type = 'Lock'"))
                      .Fields(0)
                      .toLong()
                  > 0;
    }
    clerk.execute(QStringLiteral("COMMIT"));
    // The join comes before the checks, as added may be read only once the thread has ended.
    t.join();
    // Without a wait the two inserts would have run one after the other, and the test would prove
    // nothing about simultaneous ones.
    EXPECT_TRUE(waiting);
    EXPECT_FALSE(added);
    EXPECT_EQ(rows(), QStringLiteral("2030-06-20 First -"));
}

} // namespace
