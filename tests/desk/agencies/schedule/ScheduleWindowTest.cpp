// The schedule window's logic on a real schema: opening, the lists, the days and the bookings
// shown in the blocks.
#include "desk/agencies/schedule/Registration.h"
#include "desk/shell/MenuCommands.h"
#include "tests/desk/agencies/schedule/ScheduleFixture.h"
#include "tests/desk/common/ProgramContext.h"

using namespace quiv;
using namespace quiv::test;
using namespace quiv::desk::agencies::schedule;

namespace {

// Where the messages send a site that lacks what the schedule needs.
const QString kWhere = QStringLiteral(
    "The schedule locations of each warehouse, by type (Pickup or Delivery), are set up in "
    "quivconsole, Setup › Schedule Locations; the appointment hours in quivconsole, Setup › "
    "Foodbank, page \"Scheduling\".");
// Built from kWhere during static initialization, which runs in order of definition within a file,
// so kWhere has to stay above it.
const QString kNoLocations = QStringLiteral("There are no Locations to Schedule to!\n\n") + kWhere;

class ScheduleWindow : public ScheduleDb
{
protected:
    // Columns are numbered from 0, so the count is the highest number plus one; a view without
    // blocks gives 0.
    static int columnsOf(const ScheduleLogic &l)
    {
        int columns = 0;
        for (const Block &b : l.view().blocks)
            columns = qMax(columns, b.column + 1);
        return columns;
    }
    // Reads the names off the open blocks, in the order they first appear and with their "-OPEN-"
    // ending. A location whose blocks are all booked or closed would not be listed.
    static QStringList locationsShown(const ScheduleLogic &l)
    {
        QStringList names;
        for (const Block &b : l.view().blocks) {
            if (b.kind == BlockKind::Open && !names.contains(b.text))
                names.append(b.text);
        }
        return names;
    }
};

// Van is left out for its type and Elsewhere for its warehouse, which leaves four columns. The
// agency's default location decides which list entry is selected; with this few locations it does
// not narrow the columns.
TEST_F(ScheduleWindow, OpensForTheAgencyOnItsDayWithEveryPickupLocation)
{
    const long dock = location(QStringLiteral("Dock"));
    for (const char *name : {"Door 1", "Door 2", "Yard"})
        location(QLatin1String(name));
    location(QStringLiteral("Van"), QStringLiteral("Delivery"));
    location(QStringLiteral("Elsewhere"), QStringLiteral("Pickup"), 15, north);
    exec(QStringLiteral("UPDATE tblAgency SET SchedLocatID = $1 WHERE AgencyID = $2"),
         {Variant(qint64(dock)), Variant(qint64(hope))});

    const auto l = open(hope, 0, monday);
    EXPECT_EQ(l->view().caption, QStringLiteral("Schedule Agency - Hope Pantry"));
    EXPECT_EQ(l->warehouseID(), warehouse);
    EXPECT_EQ(l->view().List1[0].text(), QStringLiteral("Pickup"));
    EXPECT_EQ(l->view().List1[1].items, (QStringList{"Dock", "Door 1", "Door 2", "Yard"}));
    EXPECT_EQ(l->view().List1[1].text(), QStringLiteral("Dock"));
    EXPECT_EQ(l->view().Label1[ScheduleLogic::kDateCaption],
              QStringLiteral("Monday, May 06, 2024"));
    // From 08:00 to 15:30 there are 31 quarter-hour marks, both ends included. Lunch takes 12:00
    // and 12:15 away, so a column has 29 blocks, and 12:30 can be booked again.
    EXPECT_EQ(l->view().rule.size(), 31);
    EXPECT_EQ(columnsOf(*l), 4);
    EXPECT_EQ(l->view().blocks.size(), 4 * 29);
    // This is the top of the last block, not its bottom: 28 blocks of 428 lie above 15:30, plus
    // the 200 at the head and the 855 of the lunch gap, 13039 in all.
    EXPECT_EQ(l->view().runningTop, 200 + 28 * 428 + 855);
    EXPECT_EQ(dialogs.texts(), QStringList());
}

// Seven locations are too many to show side by side, so one column is drawn for the selected one.
// ids[4] is Bay 5, the default written for the first agency; the second agency has 0 there and
// starts with nothing selected.
TEST_F(ScheduleWindow, OfMoreThanFiveLocationsOnlyTheChosenOneOrTheAgencysOwnShows)
{
    QList<long> ids;
    for (int i = 1; i <= 7; ++i)
        ids.append(location(QStringLiteral("Bay %1").arg(i)));
    const long bare = agency(QStringLiteral("BARE"), QStringLiteral("No Default"));
    exec(QStringLiteral("UPDATE tblAgency SET SchedLocatID = $1 WHERE AgencyID = $2"),
         {Variant(qint64(ids[4])), Variant(qint64(hope))});

    const auto own = open(hope, 0, monday);
    EXPECT_EQ(locationsShown(*own), QStringList{QStringLiteral("Bay 5-OPEN-")});
    own->selectLocation(QStringLiteral("Bay 2"));
    EXPECT_EQ(locationsShown(*own), QStringList{QStringLiteral("Bay 2-OPEN-")});

    const auto none = open(bare, 0, monday);
    EXPECT_EQ(none->view().List1[1].index, -1);
    EXPECT_TRUE(none->view().blocks.isEmpty());
    // The time rule depends on the hours alone, so it is drawn even when no location is selected
    // and there are no blocks.
    EXPECT_EQ(none->view().rule.size(), 31);
}

// A closed day keeps its 29 blocks but takes away their tags, and without a tag blockAt() cannot
// find them. The weekend rule comes before the closed dates: May 11 lies in the Inventory range,
// yet shows the reason only once Saturdays are open.
TEST_F(ScheduleWindow, ClosedDaysAndWeekendsCloseEveryBlock)
{
    location(QStringLiteral("Dock"));
    // The range includes its last day. A NULL ClosedThroughDate closes the single day.
    exec(QStringLiteral("INSERT INTO tblClosedDate (ClosedDate, ClosedReason, ClosedThroughDate) "
                        "VALUES ('2024-05-09', 'Inventory', '2024-05-11'), "
                        "('2024-05-20', 'Memorial Day', NULL)"));
    struct Row
    {
        QDate day;
        int openSaturdays;
        const char *text; // every block's; empty: open
    } rows[] = {
        {QDate(2024, 5, 8), 0, ""},
        {QDate(2024, 5, 9), 0, "-CLOSED- Inventory"},
        {QDate(2024, 5, 10), 0, "-CLOSED- Inventory"},
        {QDate(2024, 5, 11), 0, "-CLOSED-"},           // also a Saturday
        {QDate(2024, 5, 11), 1, "-CLOSED- Inventory"}, // open Saturdays: the reason
        {QDate(2024, 5, 18), 1, ""},
        {QDate(2024, 5, 19), 1, "-CLOSED-"}, // Sundays stay closed
        {QDate(2024, 5, 20), 0, "-CLOSED- Memorial Day"},
    };
    for (const Row &r : rows) {
        // The hours are written again before each opening because OpenSaturdays is in the same
        // row.
        setHours(Variant("08:00"), Variant("15:30"), Variant("12:00"), Variant("12:30"),
                 r.openSaturdays);
        const auto l = open(hope, 0, r.day);
        ASSERT_EQ(l->view().blocks.size(), 29) << r.day.toString().toStdString();
        for (const Block &b : l->view().blocks) {
            // Tests the first character: an empty string in the table marks a day that must be
            // open.
            if (*r.text) {
                EXPECT_EQ(b.text, QLatin1String(r.text)) << r.day.toString().toStdString();
                EXPECT_FALSE(b.tag.has_value());
            } else {
                EXPECT_FALSE(b.text.startsWith(QLatin1String("-CLOSED-")));
            }
        }
    }
}

// The first number is the day of the year less one, the second the length of that year. September
// 23, 2001 is day 266 and shows 265/365; the last day of a leap year shows 365/366.
TEST_F(ScheduleWindow, TheDayCounterCountsFromNought)
{
    location(QStringLiteral("Dock"));
    struct Row
    {
        QDate day;
        const char *counter;
        const char *caption;
    } rows[] = {
        {QDate(2023, 1, 1), "0/365", "Sunday, January 01, 2023"},
        {QDate(2023, 12, 31), "364/365", "Sunday, December 31, 2023"},
        {QDate(2024, 12, 31), "365/366", "Tuesday, December 31, 2024"},
        {QDate(2001, 9, 23), "265/365", "Sunday, September 23, 2001"},
    };
    for (const Row &r : rows) {
        const auto l = open(hope, 0, r.day);
        EXPECT_EQ(l->view().Label1[ScheduleLogic::kDayCounter], QLatin1String(r.counter));
        EXPECT_EQ(l->view().Label1[ScheduleLogic::kDateCaption], QLatin1String(r.caption));
    }
    const auto l = open(hope, 0, QDate(2024, 12, 31));
    // Stepping over New Year has to change both numbers. Two days back from January 1, 2025 is
    // December 30, 2024, day 365 of 366, so the counter reads 364/366.
    l->stepDay(1);
    EXPECT_EQ(l->view().DTPicker1, QDate(2025, 1, 1));
    EXPECT_EQ(l->view().Label1[ScheduleLogic::kDayCounter], QStringLiteral("0/365"));
    l->stepDay(-2);
    EXPECT_EQ(l->view().Label1[ScheduleLogic::kDayCounter], QStringLiteral("364/366"));
}

// Missing, null, empty and unreadable times are treated alike: one critical message and no blocks.
// The location list is filled all the same, and moving to another day must not bring blocks back.
TEST_F(ScheduleWindow, WithoutAppointmentHoursNothingCanBeBooked)
{
    const long dock = location(QStringLiteral("Dock"));
    struct Row
    {
        const char *why;
        Variant first;
        Variant last;
    } rows[] = {
        {"no row", Variant(), Variant()},
        {"no first appointment", Variant::null(), Variant("15:30")},
        {"an empty one", Variant(""), Variant("15:30")},
        {"an unreadable one", Variant("8 o'clock"), Variant("15:30")},
        {"no last appointment", Variant("08:00"), Variant("late")},
    };
    for (const Row &r : rows) {
        // Default-built Variants in the table stand for having no hours row at all, which
        // setHours() cannot produce because it inserts one.
        if (r.first.isEmpty())
            exec(QStringLiteral("DELETE FROM tblFoodbankPortal"));
        else
            setHours(r.first, r.last, Variant::null(), Variant::null());
        // The fixture's dialogs gather messages across the rows, so they are cleared before each
        // opening to compare just its own.
        dialogs.clear();
        const auto l = open(hope, 0, monday);
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral("QAC Scheduling tab must be filled in!\n\n") + kWhere})
            << r.why;
        // Stops the test here if nothing was shown, since last() must not be called on an empty
        // list.
        ASSERT_FALSE(dialogs.shown().isEmpty());
        EXPECT_EQ(dialogs.shown().last().icon, Dialogs::Icon::Critical);
        EXPECT_TRUE(l->view().blocks.isEmpty()) << r.why;
        EXPECT_EQ(l->view().List1[1].items, QStringList{QStringLiteral("Dock")}) << r.why;
        l->stepDay(1);
        EXPECT_TRUE(l->view().blocks.isEmpty()) << r.why;
        EXPECT_EQ(blockAt(*l, dock, QStringLiteral("08:00")), -1) << r.why;
    }
}

// A refused change of type must leave no half-changed state: the selected type, the locations and
// the blocks are compared with those from before the call.
TEST_F(ScheduleWindow, ATypeWithoutLocationsLeavesTheListsAndTheDayAsTheyWere)
{
    location(QStringLiteral("Dock"));
    const auto l = open(hope, 0, monday);
    const int blocks = int(l->view().blocks.size());
    dialogs.clear();
    l->selectType(QStringLiteral("Delivery"));
    EXPECT_EQ(dialogs.texts(),
              QStringList{kNoLocations});
    EXPECT_EQ(dialogs.shown().last().icon, Dialogs::Icon::Information);
    EXPECT_EQ(l->view().List1[0].text(), QStringLiteral("Pickup"));
    EXPECT_EQ(l->view().List1[1].items, QStringList{QStringLiteral("Dock")});
    EXPECT_EQ(l->view().blocks.size(), blocks);

    // A warehouse without pickup locations says so while opening; its list stays empty.
    exec(QStringLiteral("UPDATE tblSchedLocat SET Type = 'Delivery'"));
    dialogs.clear();
    const auto empty = open(hope, 0, monday);
    EXPECT_EQ(dialogs.texts(),
              QStringList{kNoLocations});
    EXPECT_TRUE(empty->view().List1[1].items.isEmpty());
    EXPECT_TRUE(empty->view().blocks.isEmpty());
}

// The booking decides the type and the location, while the day comes from the opening. The booking
// is on Monday and the window opens on Thursday, so the two cannot be mistaken for each other.
TEST_F(ScheduleWindow, AnOrderOpensAtTheLocationOfItsBooking)
{
    location(QStringLiteral("Dock"));
    const long van = location(QStringLiteral("Van"), QStringLiteral("Delivery"));
    location(QStringLiteral("Truck"), QStringLiteral("Delivery"));
    const long o = order(QStringLiteral("O-17"), hope);
    book(hope, o, van, at(monday, QStringLiteral("09:00")));

    const auto l = open(hope, o, monday.addDays(3));
    EXPECT_EQ(l->view().caption, QStringLiteral("Schedule Order - O-17"));
    EXPECT_EQ(l->view().List1[0].text(), QStringLiteral("Delivery"));
    EXPECT_EQ(l->view().List1[1].text(), QStringLiteral("Van"));
    // The date and the 10:45 given to the opening come through unchanged; finding the booking at
    // 09:00 does not replace them.
    EXPECT_EQ(l->schedDate(), QDateTime(monday.addDays(3), QTime(10, 45)));

    // The order's warehouse, not the user's: the agency's default elsewhere selects nothing.
    const long far = location(QStringLiteral("Far"), QStringLiteral("Pickup"), 15, north);
    exec(QStringLiteral("UPDATE tblAgency SET SchedLocatID = $1"), {Variant(qint64(far))});
    const long plain = order(QStringLiteral("O-18"), hope);
    const auto other = open(hope, plain, monday);
    // Without a booking to follow, the type falls back to Pickup and the list holds the pickup
    // locations of the order's own warehouse.
    EXPECT_EQ(other->view().List1[0].text(), QStringLiteral("Pickup"));
    EXPECT_EQ(other->view().List1[1].index, -1);
    EXPECT_EQ(other->view().List1[1].items, QStringList{QStringLiteral("Dock")});
}

// The window is opened for order O-1, and the colours follow from that. O-1 itself is current, O-2
// of the same agency is gray, and another agency's bookings are black. A booking without an order
// puts 0 into the tag, while an open block has an empty list there.
TEST_F(ScheduleWindow, BookingsShowInTheirBlocksWithTheirColours)
{
    const long dock = location(QStringLiteral("Dock"));
    const long door = location(QStringLiteral("Door"));
    const long grace = agency(QStringLiteral("GRACE"), QStringLiteral("Grace Kitchen"));
    const long mine = order(QStringLiteral("O-1"), hope);
    const long other = order(QStringLiteral("O-2"), hope);
    const long theirs = order(QStringLiteral("G-9"), grace);
    book(hope, mine, dock, at(monday, QStringLiteral("14:00")));
    book(hope, other, dock, at(monday, QStringLiteral("08:15")));
    book(grace, theirs, door, at(monday, QStringLiteral("08:15")));
    book(grace, 0, door, at(monday, QStringLiteral("08:30")));
    // The marker is compared with its case: "-CLOSED-" gives a closed block, but "-closed-" on the
    // next row is shown as an ordinary appointment with an empty agency name.
    book(0, 0, door, at(monday, QStringLiteral("08:45")), 15, QStringLiteral("-CLOSED-"));
    book(0, 0, door, at(monday, QStringLiteral("09:00")), 15, QStringLiteral("-closed-"));
    // A booking is matched to a block by its start, not by the time it covers. This one runs from
    // 08:10 to 08:25, yet 08:00 stays open and the tag at 08:15 holds the other order alone.
    book(grace, 0, door, at(monday, QStringLiteral("08:10"))); // no block starts then
    // The same location on the next day; the 09:15 block must still be open on Monday.
    book(grace, 0, door, at(monday.addDays(1), QStringLiteral("09:15")));
    const long twice = order(QStringLiteral("G-10"), grace);
    book(grace, twice, dock, at(monday, QStringLiteral("10:00")));
    book(grace, 0, dock, at(monday, QStringLiteral("10:00")));

    const auto l = open(hope, mine, monday);
    struct Row
    {
        long location;
        const char *start;
        const char *text;
        QColor back;
        QColor fore;
        QList<long> orders;
    } rows[] = {
        {dock,
         "14:00",
         "Dock : Hope Pantry Order O-1 (Pickup)",
         colour::kCurrent,
         colour::kWhite,
         {mine}},
        {dock,
         "08:15",
         "Dock : Hope Pantry Order O-2 (Pickup)",
         colour::kGrayText,
         colour::kYellow,
         {other}},
        {door,
         "08:15",
         "Door : Grace Kitchen Order G-9 (Pickup)",
         colour::kBlack,
         colour::kYellow,
         {theirs}},
        {door,
         "08:30",
         "Door : Grace Kitchen (Open Appointment)",
         colour::kBlack,
         colour::kYellow,
         {0}},
        {door, "08:45", "-CLOSED-", colour::kDarkGrey, colour::kWhite, {0}},
        {door, "09:00", "Door :  (Open Appointment)", colour::kBlack, colour::kYellow, {0}},
        {door, "08:00", "Door-OPEN-", colour::kOpen, colour::kBlack, {}},
        {door, "09:15", "Door-OPEN-", colour::kOpen, colour::kBlack, {}},
        // Two bookings in one block: the later one shows, the tag keeps both in order.
        {dock,
         "10:00",
         "Dock : Grace Kitchen (Open Appointment)",
         colour::kBlack,
         colour::kYellow,
         {twice, 0}},
    };
    for (const Row &r : rows) {
        const int i = blockAt(*l, r.location, QLatin1String(r.start));
        // A missing block gives -1, which must not be used as an index on the next line.
        ASSERT_GE(i, 0) << r.start;
        const Block &b = l->view().blocks[i];
        EXPECT_EQ(b.text, QLatin1String(r.text)) << r.start;
        EXPECT_EQ(b.back, r.back) << r.start << " " << r.text;
        EXPECT_EQ(b.fore, r.fore) << r.start << " " << r.text;
        EXPECT_EQ(b.tag->orders, r.orders) << r.start << " " << r.text;
    }
    EXPECT_EQ(l->view().blocks[blockAt(*l, door, QStringLiteral("08:45"))].toolTip,
              QStringLiteral("Door :  -CLOSED-"));
    // The window's own booking is scrolled to the top.
    const int own = blockAt(*l, dock, QStringLiteral("14:00"));
    // Above 14:00 lie 16 blocks before lunch and 6 from 12:30 on, hence 22 times 428, plus the 200
    // at the head and the 855 of lunch: 10471.
    EXPECT_EQ(l->view().blocks[own].rect.top(), 200 + 22 * 428 + 855);
    EXPECT_EQ(l->view().pictureTop, -(200 + 22 * 428 + 855));
    // The scroll value is a percentage of runningTop: 10471 of 13039 is a little over 80.
    EXPECT_EQ(l->view().scrollValue, 80);
    // The scroll bar moves the view over the whole height of the columns.
    l->VScroll1_Change(100);
    EXPECT_EQ(l->view().pictureTop, -l->view().runningTop);
    l->VScroll1_Change(0);
    EXPECT_EQ(l->view().pictureTop, 0);
}

// Opened without an order, the window takes the agency's booking without an order as its own: it
// gets the current colour and is scrolled to the top. Two blocks lie above 08:30, so the view
// moves up by 200 + 856 = 1056.
TEST_F(ScheduleWindow, AnAgencyBookingOfTheAgencyAloneIsItsOwn)
{
    const long dock = location(QStringLiteral("Dock"));
    book(hope, 0, dock, at(monday, QStringLiteral("08:30")));
    const auto l = open(hope, 0, monday);
    const Block &b = l->view().blocks[blockAt(*l, dock, QStringLiteral("08:30"))];
    EXPECT_EQ(b.text, QStringLiteral("Dock : Hope Pantry (Open Appointment)"));
    EXPECT_EQ(b.back, colour::kCurrent);
    EXPECT_EQ(l->view().pictureTop, -(200 + 2 * 428));
}

TEST_F(ScheduleWindow, TheLegendNamesTheColours)
{
    location(QStringLiteral("Dock"));
    const auto l = open(hope, 0, monday);
    dialogs.clear();
    l->Legend();
    // The size is checked first because the lines below index the first message.
    ASSERT_EQ(dialogs.texts().size(), 1);
    // The comparison is exact down to the spacing, including the blanks at the ends of some lines,
    // and the lines have to be joined with a carriage return and a line feed.
    EXPECT_EQ(dialogs.texts()[0].split(QStringLiteral("\r\n")),
              (QStringList{"White on Dark Grey Background    = Recurring Block ",
                           "Black on Dark Grey Background    = CLOSED ",
                           "Yellow on Black Background = Scheduled Order",
                           "Yellow on Gray Background   = Scheduled Agency",
                           "White on Blue Background    = Current Agency/Order ",
                           "Black on Green Background  = Open Schedule Block"}));
    EXPECT_EQ(dialogs.shown()[0].icon, Dialogs::Icon::Information);
}

// Giving no reference ends quietly with 0, and an unknown one gives 0 and a message, so a caller
// has to treat 0 as no agency. The question mentions "?" when a list is supplied.
TEST_F(ScheduleWindow, TheMenusScheduleAsksForTheAgencyItIsFor)
{
    registerScheduleWindow(test::programContext());
    EXPECT_TRUE(test::programContext().menu().has(QStringLiteral("mnuActionsOPSchedule")));
    const QString ref = dataValue(QStringLiteral("SELECT AgencyRef FROM tblAgency WHERE AgencyID "
                                                 "= $1"),
                                  {Variant(qint64(hope))})
                            .toString();
    const struct
    {
        QString typed;
        long agency;
        QStringList said; // after the question
    } cases[] = {
        {QString(), 0, {}},
        {QStringLiteral("NOBODY"), 0, {QStringLiteral("Agency not on file!")}},
        {ref, hope, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        dialogs.clear();
        dialogs.queueInput(c.typed);
        EXPECT_EQ(ScheduleLogic::chooseAgency(scheduleServices().common), c.agency);
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral("Enter the Agency Ref to schedule.")} + c.said);
    }
    // With a list to choose from, "?" shows it: the active agencies that are not warehouses.
    exec(QStringLiteral("UPDATE tblAgency SET Inactive = 1 WHERE AgencyID = $1"),
         {Variant(qint64(agency(QStringLiteral("99998"), QStringLiteral("Closed Pantry"))))});
    QStringList listed;
    // Stands in for the list window: it runs the query it is handed, so the test checks which
    // agencies that query returns and not merely that a list was asked for. Fields(2) has to be
    // the agency's name. The id it returns is what chooseAgency() must pass on.
    const auto pick = [&](const QString &name, const QString &sql) -> long {
        EXPECT_EQ(name, QStringLiteral("Agencies"));
        for (Recordset r = db.data_db().query(sql); !r.eof(); r.MoveNext())
            listed << r.Fields(2).toString();
        return hope;
    };
    dialogs.clear();
    dialogs.queueInput(QStringLiteral("?"));
    EXPECT_EQ(ScheduleLogic::chooseAgency(scheduleServices().common, pick), hope);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Enter the Agency Ref to schedule, or ? "
                                                          "to choose from the list of agencies.")});
    EXPECT_TRUE(listed.contains(QStringLiteral("Hope Pantry"))) << listed.join('|').toStdString();
    EXPECT_FALSE(listed.contains(QStringLiteral("Closed Pantry")));
    // A typed reference still finds the agency without the list.
    dialogs.queueInput(ref);
    EXPECT_EQ(ScheduleLogic::chooseAgency(scheduleServices().common, pick), hope);
}

// A warehouse without schedule locations, or a site without appointment hours, gets no empty
// window: the opening is told where to set them up.
TEST_F(ScheduleWindow, WhatTheScheduleLacksIsToldBeforeTheWindowOpens)
{
    PgConnection &c = db.data_db();
    EXPECT_EQ(ScheduleLogic::notReady(c, warehouse), kNoLocations);
    // One location of either type is enough: with a single Delivery location the warehouse counts
    // as ready and the answer is empty, although a window that opens on Pickup would still find
    // none.
    location(QStringLiteral("Door"), QStringLiteral("Delivery"));
    EXPECT_EQ(ScheduleLogic::notReady(c, warehouse), QString());
    exec(QStringLiteral("DELETE FROM tblFoodbankPortal"));
    EXPECT_EQ(ScheduleLogic::notReady(c, warehouse),
              QStringLiteral("QAC Scheduling tab must be filled in!\n\n") + kWhere);
}

} // namespace
