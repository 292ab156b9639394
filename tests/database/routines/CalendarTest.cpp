/*
 * Tests the two calendar routines: IsOpen says whether a day and time can still be used, and
 * IncrementDate finds the next open day after a date. Both depend on the weekend flags in
 * tblFoodbankPortal and the periods in tblClosedDate, and IsOpen also on the cut-off time. The
 * tests are tables of cases, and a case sets up its rows in a transaction of its own before it
 * asks the routine.
 */
#include "tests/database/routines/RoutinesFixture.h"

using namespace quiv;

namespace {

// 1 March 2024 is a Friday.
class Calendar : public quiv::test::RoutinesTest
{
protected:
    void SetUp() override
    {
        RoutinesTest::SetUp();
        // The usual state for the cases: closed on both weekend days, cut-off at 14:00. This row
        // has to exist, as IsOpen answers 0 without it.
        exec(QStringLiteral("INSERT INTO tblFoodbankPortal (OpenSaturdays, OpenSundays, "
                            "CutOffTime) VALUES (0, 0, '14:00')"));
    }
    void closed(const char *days)
    {
        // The text is a list of SQL value rows. An empty one has to be skipped, because VALUES
        // with nothing after it is a syntax error.
        if (*days)
            exec(QStringLiteral("INSERT INTO tblClosedDate (ClosedDate, ClosedThroughDate) "
                                "VALUES ")
                 + QLatin1String(days));
    }
};

} // namespace

TEST_F(Calendar, IsOpen)
{
    const struct
    {
        // The setup statement changes the portal row and closedDays adds closed periods; an empty
        // string leaves either as it was. The 9:30 case matters because as text it would sort
        // after 14:00 and count as too late.
        const char *setup;
        const char *closedDays;
        const char *day;
        const char *time;
        int open;
    } cases[] = {
        {"", "", "2024-03-01", "13:59", 1},
        {"", "", "2024-03-01", "14:00", 0},       // from the cut-off on
        {"", "", "2024-03-01", "9:30", 1},        // times compare as times
        {"", "", "2024-03-01", "14:5", 0},        // not a time
        {"", "", "2024-03-02 08:00", "08:00", 0}, // Saturday
        {"UPDATE tblFoodbankPortal SET OpenSaturdays = 1", "", "2024-03-02", "08:00", 1},
        {"", "", "2024-03-03", "08:00", 0}, // Sunday
        {"", "('2024-03-05', NULL)", "2024-03-05 08:00", "08:00", 0},
        // A day may begin two rows (an update moved one onto the other's day).
        {"", "('2024-03-05', NULL), ('2024-03-05', NULL)", "2024-03-05", "08:00", 0},
        // A closed period is closed all day, its last day included.
        {"", "('2013-12-23', '2013-12-26')", "2013-12-26 10:00", "10:00", 0},
        {"", "('2013-12-23', '2013-12-26')", "2013-12-27 10:00", "10:00", 1},
        {"DELETE FROM tblFoodbankPortal", "", "2024-03-01", "08:00", 0},
        {"UPDATE tblFoodbankPortal SET CutOffTime = NULL", "", "2024-03-01", "08:00", 0},
    };
    for (const auto &c : cases) {
        // Many cases share a day or a time, so all four inputs are traced to show which one
        // failed.
        SCOPED_TRACE(c.setup);
        SCOPED_TRACE(c.closedDays);
        SCOPED_TRACE(c.day);
        SCOPED_TRACE(c.time);
        // Left uncommitted, so that a case which deletes the portal row or changes its flags does
        // not affect the cases after it.
        Transaction tx(conn());
        if (*c.setup)
            exec(QString::fromUtf8(c.setup));
        closed(c.closedDays);
        EXPECT_EQ(value(QStringLiteral("SELECT IsOpen('%1', '%2')")
                            .arg(QLatin1String(c.day), QLatin1String(c.time)))
                      .toLong(),
                  c.open);
    }
}

TEST_F(Calendar, IncrementDateGivesTheNextOpenDay)
{
    const struct
    {
        // The start day itself does not count: Friday 1 March is open but gives Monday 4 March. In
        // the period case, 7 and 8 March are closed and 9 and 10 are a weekend, which leads from
        // the 6th to Monday the 11th. Adjoining closures add up too: 4 to 5 March and then the 6th
        // give the 7th.
        const char *closedDays;
        const char *start;
        const char *next;
    } cases[] = {
        {"", "2024-03-01", "2024-03-04 00:00:00"},       // Friday to Monday
        {"", "2024-03-01 16:45", "2024-03-04 00:00:00"}, // at midnight
        {"('2024-03-04', NULL)", "2024-03-01", "2024-03-05 00:00:00"},
        {"('2024-03-04', NULL), ('2024-03-05', NULL)", "2024-03-01", "2024-03-06 00:00:00"},
        {"('2024-03-04', NULL), ('2024-03-04', NULL)", "2024-03-01", "2024-03-05 00:00:00"},
        {"('2013-12-23', '2013-12-26')", "2013-12-22", "2013-12-27 00:00:00"},
        // A period ending on a Friday runs into the weekend.
        {"('2024-03-07', '2024-03-08')", "2024-03-06", "2024-03-11 00:00:00"},
        {"('2024-03-04', '2024-03-05'), ('2024-03-06', NULL)", "2024-03-01", "2024-03-07 00:00:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.closedDays);
        SCOPED_TRACE(c.start);
        Transaction tx(conn());
        closed(c.closedDays);
        // Comparing the full text also checks the time: a start at 16:45 still has to give
        // midnight.
        EXPECT_EQ(
            value(QStringLiteral("SELECT IncrementDate('%1')::text").arg(QLatin1String(c.start)))
                .toString(),
            QLatin1String(c.next));
    }
}
