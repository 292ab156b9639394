// Booking, moving and removing appointments by clicking blocks, on a real schema and, for the
// races, from several workstations at once.
#include "dataserver/DataServerError.h"
#include "tests/desk/agencies/schedule/ScheduleFixture.h"
#include "tests/desk/common/PublishedTables.h"

#include <latch>
#include <thread>

using namespace quiv;
using namespace quiv::test;
using namespace quiv::desk::agencies::schedule;

namespace {

const QString kTaken = QStringLiteral("This block was booked at another workstation meanwhile!");
const QString kTruckLoad =
    QStringLiteral("This order is on a truck load. You cannot change the schedule!");
// The questions of a block for an order booked already: add, or else move, naming what goes.
QString addQuestion(const char *booked)
{
    return QStringLiteral("Do you want to ADD this block to the schedule ?\r\n\r\nBooked now: "
                          "%1\r\nYes adds this block and keeps these; No asks whether to move "
                          "the booking here.")
        .arg(QLatin1String(booked));
}
const QString kDelete = QStringLiteral("Do you want to DELETE this Schedule block ?");

// Scripted answers that let another workstation act while a question is open.
class HookedDialogs : public ScriptedDialogs
{
public:
    std::function<void()> meanwhile;

    bool askYesNo(const QString &text, const QString &title = {}) override
    {
        act();
        return ScriptedDialogs::askYesNo(text, title);
    }
    bool askYesNoDefaultNo(const QString &text, const QString &title = {}) override
    {
        act();
        return ScriptedDialogs::askYesNoDefaultNo(text, title);
    }

private:
    void act()
    {
        if (auto f = std::exchange(meanwhile, {}))
            f();
    }
};

class Booking : public ScheduleDb
{
protected:
    void SetUp() override
    {
        ScheduleDb::SetUp();
        dock = location(QStringLiteral("Dock"));
        door = location(QStringLiteral("Door"));
    }

    // "begin end agency order location comment" of every row, by start.
    QStringList rows()
    {
        QStringList out;
        for (Recordset r = db.data_db().query(QStringLiteral(
                 "SELECT to_char(BeginDate, 'MM-DD HH24:MI') || ' ' || to_char(EndDate, 'HH24:MI') "
                 "|| ' ' || AgencyID || ' ' || OrderID || ' ' || SchedLocatID || ' ' || Comment "
                 "FROM tblSchedule ORDER BY BeginDate, ScheduleID"));
             !r.eof(); r.MoveNext())
            out.append(r.Fields(0).toString());
        return out;
    }
    QString row(const char *when, long agency, long order, long location,
                const char *comment = "Scheduled at 5/2/2024 2:05:09 PM")
    {
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(QLatin1String(when))
            .arg(agency)
            .arg(order)
            .arg(location)
            .arg(QLatin1String(comment));
    }
    QString pickup(long order)
    {
        return dataValue(QStringLiteral("SELECT to_char(PickUpDate, 'YYYY-MM-DD HH24:MI') FROM "
                                        "tblOrder WHERE OrderID = $1"),
                         {Variant(qint64(order))})
            .toString();
    }
    QString scheduleTo(const char *day, const char *from, const char *to, const char *text)
    {
        return QStringLiteral("Do you want to schedule to \r\n%1 %2 - %3\r\n%4?")
            .arg(QLatin1String(day), QLatin1String(from), QLatin1String(to), QLatin1String(text));
    }
    void click(ScheduleLogic &l, long location, const char *start)
    {
        const int i = blockAt(l, location, QLatin1String(start));
        ASSERT_GE(i, 0) << start;
        l.Click(i);
    }
    const Block &block(const ScheduleLogic &l, long location, const char *start)
    {
        return l.view().blocks[blockAt(l, location, QLatin1String(start))];
    }

    long dock = 0;
    long door = 0;
};

TEST_F(Booking, TheFirstBookingOfAnOrderSetsItsPickupDateAndTime)
{
    const long o = order(QStringLiteral("O-1"), hope);
    const auto l = open(hope, o, monday);
    dialogs.clear();
    dialogs.queueYes();
    PublishedTables told;
    click(*l, dock, "08:15");
    EXPECT_EQ(dialogs.texts(), QStringList{scheduleTo("Monday, May 06, 2024", "8:15:00 AM",
                                                      "8:30:00 AM", "Dock-OPEN-")});
    // The open lists of orders and of the schedule read their rows again.
    EXPECT_EQ(told.take(),
              (QSet<QString>{QStringLiteral("tblschedule"), QStringLiteral("tblorder")}));
    EXPECT_EQ(rows(), QStringList{row("05-06 08:15 08:30", hope, o, dock)});
    EXPECT_EQ(pickup(o), QStringLiteral("2024-05-06 08:15"));
    EXPECT_EQ(l->schedDate(), QDateTime(monday, QTime(8, 15)));
    EXPECT_EQ(block(*l, dock, "08:15").back, colour::kCurrent);
    EXPECT_EQ(l->view().selectedAppointment,
              QStringLiteral("Monday, May 06, 2024 8:15:00 AM - 8:30:00 AM\nDock-OPEN-"));

    // No to the question: nothing changes.
    dialogs.clear();
    dialogs.queueNo();
    dialogs.queueNo();
    click(*l, dock, "09:00");
    EXPECT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(rows().size(), 1);
    EXPECT_TRUE(told.take().isEmpty());
}

TEST_F(Booking, AnOrderAlreadyBookedAddsABlockOrMovesAllItsBookings)
{
    const long o = order(QStringLiteral("O-1"), hope);
    const long theirs = order(QStringLiteral("O-2"), hope);
    book(hope, o, door, at(monday.addDays(1), QStringLiteral("10:00")), 15, QStringLiteral("old"));
    book(hope, o, door, at(monday, QStringLiteral("09:00")), 15, QStringLiteral("old"));
    book(hope, theirs, door, at(monday, QStringLiteral("11:00")), 15, QStringLiteral("other"));
    const auto l = open(hope, o, monday);

    dialogs.clear();
    dialogs.queueYes();
    click(*l, dock, "08:15");
    EXPECT_EQ(dialogs.texts(),
              QStringList{addQuestion("05/06/2024 09:00 AM Door; 05/07/2024 10:00 AM Door")});
    EXPECT_EQ(rows().size(), 4);
    EXPECT_EQ(pickup(o), QStringLiteral("2024-05-06 08:15"));
    EXPECT_EQ(l->schedDate(), QDateTime(monday, QTime(8, 15)));

    // No to adding, Yes to the move that names what goes: every earlier booking of the order
    // goes, other days too.
    dialogs.clear();
    dialogs.queueNo();
    dialogs.queueYes();
    click(*l, dock, "10:30");
    const char *now =
        "05/06/2024 08:15 AM Dock; 05/06/2024 09:00 AM Door; 05/07/2024 10:00 AM Door";
    EXPECT_EQ(
        dialogs.texts(),
        (QStringList{addQuestion(now),
                     scheduleTo("Monday, May 06, 2024", "10:30:00 AM", "10:45:00 AM", "Dock-OPEN-")
                         + QStringLiteral("\r\n\r\nThis moves the booking: %1 will be "
                                          "removed.")
                               .arg(QLatin1String(now))}));
    EXPECT_EQ(rows(), (QStringList{row("05-06 10:30 10:45", hope, o, dock),
                                   row("05-06 11:00 11:15", hope, theirs, door, "other")}));
    EXPECT_EQ(pickup(o), QStringLiteral("2024-05-06 10:30"));

    // A move whose insert fails keeps the bookings it would have replaced.
    exec(QStringLiteral("CREATE FUNCTION no_booking() RETURNS trigger LANGUAGE plpgsql AS $f$ "
                        "BEGIN RAISE EXCEPTION 'bookings closed'; END $f$; "
                        "CREATE TRIGGER no_booking BEFORE INSERT ON tblSchedule FOR EACH ROW "
                        "EXECUTE FUNCTION no_booking()"));
    const QStringList before = rows();
    dialogs.queueNo();
    dialogs.queueYes();
    EXPECT_THROW(click(*l, dock, "13:00"), DataServerError);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(pickup(o), QStringLiteral("2024-05-06 10:30"));
    EXPECT_EQ(l->schedDate(), QDateTime(monday, QTime(10, 30)));
}

TEST_F(Booking, RemovingABookingWritesTheAuditAndMovesThePickupDate)
{
    exec(QStringLiteral("UPDATE tblAgency SET AgencyRef = 'O''Neil''s' WHERE AgencyID = $1"),
         {Variant(qint64(hope))});
    const long o = order(QStringLiteral("O-1"), hope);
    const long first = book(hope, o, dock, at(monday, QStringLiteral("08:15")));
    book(hope, o, dock, at(monday.addDays(1), QStringLiteral("09:00")));
    exec(QStringLiteral("INSERT INTO tblOBPallet (OBPalletID, EntityType, EntityID, LoadID) "
                        "VALUES (1, 'O', $1, 7)"),
         {Variant(qint64(o))});
    const auto l = open(hope, o, monday);

    // On a truck load: refused before any question.
    dialogs.clear();
    click(*l, dock, "08:15");
    EXPECT_EQ(dialogs.texts(), QStringList{kTruckLoad});
    EXPECT_EQ(rows().size(), 2);
    // ... but further blocks may still be booked.
    dialogs.clear();
    dialogs.queueYes();
    click(*l, dock, "14:00");
    EXPECT_EQ(rows().size(), 3);
    exec(QStringLiteral("DELETE FROM tblSchedule WHERE BeginDate = '2024-05-06 14:00'"));
    exec(QStringLiteral("UPDATE tblOBPallet SET LoadID = 0"));

    dialogs.clear();
    dialogs.queueYes();
    click(*l, dock, "08:15");
    EXPECT_EQ(dialogs.texts(), QStringList{kDelete});
    EXPECT_EQ(dialogs.shown()[0].kind, ScriptedDialogs::Shown::YesNoDefaultNo);
    EXPECT_EQ(rows().size(), 1);
    EXPECT_EQ(dataValue(QStringLiteral("SELECT UserName || '|' || EditMode || '|' || OrderID || "
                                       "'|' || OrderRef || '|' || UComments || '|' || Notes || "
                                       "'|' || (AuditDate IS NOT NULL) FROM tblOrderAudit"))
                  .toString(),
              QStringLiteral("ann|Delete|%1|O-1|Schedule Deleted|Deleted by ann of O'Neil's "
                             "ScheduleID: %2, OrderRef: O-1, Location: DOC, BeginDate: 5/6/2024 "
                             "8:15:00 AM, EndDate: 5/6/2024 8:30:00 AM|true")
                  .arg(o)
                  .arg(first));
    EXPECT_EQ(pickup(o), QStringLiteral("2024-05-07 09:00"));
    EXPECT_EQ(l->schedDate(), QDateTime(monday.addDays(1), QTime(9, 0)));
    EXPECT_EQ(block(*l, dock, "08:15").text, QStringLiteral("Dock-OPEN-"));

    // The last one: the order keeps its pickup date and time, not midnight of the day shown.
    l->stepDay(1);
    dialogs.clear();
    dialogs.queueYes();
    click(*l, dock, "09:00");
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(pickup(o), QStringLiteral("2024-05-07 09:00"));
    EXPECT_EQ(l->schedDate(), QDateTime(monday.addDays(1), QTime(9, 0)));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderAudit")), 2);
}

TEST_F(Booking, CancelTakesBackWhatTheWindowChangedAndKeepsWhatOthersDidMeanwhile)
{
    const long grace = agency(QStringLiteral("G1"), QStringLiteral("Grace"));
    const long o = order(QStringLiteral("O-1"), hope);
    const long other = order(QStringLiteral("O-2"), grace);
    exec(QStringLiteral("UPDATE tblOrder SET PickUpDate = '2024-05-06 09:00' WHERE OrderID = $1"),
         {Variant(qint64(o))});
    book(hope, o, door, at(monday, QStringLiteral("09:00")), 15, QStringLiteral("old"));
    book(hope, o, door, at(monday, QStringLiteral("11:00")), 15, QStringLiteral("old"));
    book(0, 0, dock, at(monday, QStringLiteral("14:00")), 15, QStringLiteral("-CLOSED-"));
    const QStringList before = rows();
    const auto l = open(hope, o, monday);
    const QDateTime passed = l->schedDate();

    // Add a block, move there, remove the booking moved to, open the closed block.
    dialogs.queueYes();
    click(*l, dock, "08:15");
    dialogs.queueNo();
    dialogs.queueYes();
    click(*l, dock, "10:30");
    dialogs.queueYes();
    click(*l, dock, "10:30");
    dialogs.queueYes();
    click(*l, dock, "14:00");
    ASSERT_TRUE(rows().isEmpty());
    EXPECT_TRUE(l->hasChanges());

    // Meanwhile another workstation books 11:00 at the door for another agency.
    book(grace, other, door, at(monday, QStringLiteral("11:00")), 15, QStringLiteral("theirs"));
    dialogs.clear();
    l->Cancel();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("These bookings could not be put back: another "
                                         "workstation has booked their blocks meanwhile: "
                                         "05/06/2024 11:00 AM")});
    EXPECT_EQ(rows(),
              (QStringList{before[0], row("05-06 11:00 11:15", grace, other, door, "theirs"),
                           before[2]}));
    EXPECT_EQ(pickup(o), QStringLiteral("2024-05-06 09:00"));
    EXPECT_EQ(l->schedDate(), passed);
    EXPECT_FALSE(l->hasChanges());
    // The removal's audit row stays, and the putting back has one of its own.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT string_agg(EditMode || ':' || UComments, ',' ORDER "
                                       "BY AuditDate, EditMode) FROM tblOrderAudit"))
                  .toString(),
              QStringLiteral("Delete:Schedule Deleted,Restore:Schedule Restored"));
}

TEST_F(Booking, ATruckLoadArrivingWhileTheQuestionIsOpenStillRefuses)
{
    const long o = order(QStringLiteral("O-1"), hope);
    book(hope, o, dock, at(monday, QStringLiteral("08:15")));
    HookedDialogs answers;
    const auto l = open(hope, o, monday, nullptr, &answers);
    answers.meanwhile = [&] {
        exec(QStringLiteral("INSERT INTO tblOBPallet (OBPalletID, EntityType, EntityID, LoadID) "
                            "VALUES (1, 'O', $1, 7)"),
             {Variant(qint64(o))});
    };
    answers.queueYes();
    click(*l, dock, "08:15");
    EXPECT_EQ(answers.texts(), (QStringList{kDelete, kTruckLoad}));
    EXPECT_EQ(rows().size(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderAudit")), 0);
}

TEST_F(Booking, ABookingRemovedElsewhereIsJustShownGone)
{
    const long o = order(QStringLiteral("O-1"), hope);
    const long at0815 = book(hope, o, dock, at(monday, QStringLiteral("08:15")));
    const long at0830 = book(hope, o, dock, at(monday, QStringLiteral("08:30")));
    HookedDialogs answers;
    const auto l = open(hope, o, monday, nullptr, &answers);

    // Gone before the click.
    exec(QStringLiteral("DELETE FROM tblSchedule WHERE ScheduleID = $1"),
         {Variant(qint64(at0815))});
    click(*l, dock, "08:15");
    EXPECT_TRUE(answers.texts().isEmpty());
    EXPECT_EQ(block(*l, dock, "08:15").text, QStringLiteral("Dock-OPEN-"));

    // Gone while the question is open.
    answers.meanwhile = [&] {
        exec(QStringLiteral("DELETE FROM tblSchedule WHERE ScheduleID = $1"),
             {Variant(qint64(at0830))});
    };
    answers.queueYes();
    click(*l, dock, "08:30");
    EXPECT_EQ(answers.texts(), QStringList{kDelete});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderAudit")), 0);
    EXPECT_EQ(block(*l, dock, "08:30").text, QStringLiteral("Dock-OPEN-"));
    EXPECT_EQ(pickup(o), QStringLiteral("2024-05-01 09:30"));
}

TEST_F(Booking, TheAgencyAloneBooksWithoutAnOrder)
{
    const long o = order(QStringLiteral("O-1"), hope);
    book(hope, o, door, at(monday.addDays(1), QStringLiteral("10:00")), 15,
         QStringLiteral("order"));
    book(hope, 0, dock, at(monday, QStringLiteral("08:15")), 15, QStringLiteral("agency"));
    book(hope, 0, dock, at(monday.addDays(2), QStringLiteral("08:15")), 15,
         QStringLiteral("agency"));
    const auto l = open(hope, 0, monday);
    const QDateTime passed = l->schedDate();

    dialogs.queueYes();
    click(*l, dock, "08:15");
    EXPECT_EQ(dataValue(QStringLiteral("SELECT OrderID || '|' || OrderRef || '|' || "
                                       "(Notes LIKE '%OrderRef: 0, Location: DOC%') FROM "
                                       "tblOrderAudit"))
                  .toString(),
              QStringLiteral("0|0|true"));

    // A move replaces the agency's own bookings, not its order's.
    dialogs.clear();
    dialogs.queueNo();
    dialogs.queueYes();
    click(*l, door, "09:00");
    EXPECT_EQ(rows(), (QStringList{row("05-06 09:00 09:15", hope, 0, door),
                                   row("05-07 10:00 10:15", hope, o, door, "order")}));
    EXPECT_EQ(pickup(o), QStringLiteral("2024-05-01 09:30"));
    EXPECT_EQ(l->schedDate(), passed);
}

TEST_F(Booking, AClosedBlockCanBeOpenedAgain)
{
    book(0, 0, dock, at(monday, QStringLiteral("09:00")), 15, QStringLiteral("-CLOSED-"));
    book(0, 0, door, at(monday, QStringLiteral("09:00")), 15, QStringLiteral("-CLOSED-"));
    const auto l = open(hope, 0, monday);
    ASSERT_EQ(block(*l, dock, "09:00").text, QStringLiteral("-CLOSED-"));
    dialogs.queueYes();
    click(*l, dock, "09:00");
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Do you want to Delete Block \r\nMonday, "
                                                          "May 06, 2024 9:00:00 AM - 9:15:00 "
                                                          "AM\r\n-CLOSED-?")});
    EXPECT_EQ(dialogs.shown()[0].kind, ScriptedDialogs::Shown::YesNoDefaultNo);
    EXPECT_EQ(rows(), QStringList{row("05-06 09:00 09:15", 0, 0, door, "-CLOSED-")});
    EXPECT_EQ(block(*l, dock, "09:00").text, QStringLiteral("Dock-OPEN-"));
}

TEST_F(Booking, SomeBlocksOnlyShowWhatTheyHold)
{
    const long grace = agency(QStringLiteral("GRACE"), QStringLiteral("Grace Kitchen"));
    const long theirs = order(QStringLiteral("G-1"), grace);
    const long mine = order(QStringLiteral("O-1"), hope);
    const long other = order(QStringLiteral("O-2"), hope);
    book(grace, theirs, dock, at(monday, QStringLiteral("08:15")));
    book(hope, other, dock, at(monday, QStringLiteral("08:30")));
    exec(QStringLiteral("INSERT INTO tblClosedDate (ClosedDate, ClosedReason) VALUES "
                        "('2024-05-07', 'Holiday')"));
    const auto l = open(hope, mine, monday);
    dialogs.clear();

    struct Row
    {
        const char *start;
        const char *selected; // empty: the box keeps what it held
    } rows[] = {
        {"08:15", "Monday, May 06, 2024 8:15:00 AM - 8:30:00 AM\nDock : Grace Kitchen Order G-1 "
                  "(Pickup)"},
        {"08:30", "Monday, May 06, 2024 8:30:00 AM - 8:45:00 AM\nDock : Hope Pantry Order O-2 "
                  "(Pickup)"},
    };
    for (const Row &r : rows) {
        click(*l, dock, r.start);
        EXPECT_EQ(l->view().selectedAppointment, QLatin1String(r.selected));
    }
    // Lunch and a closed day have no tag: the box keeps the last block's text.
    for (int i = 0; i < l->view().blocks.size(); ++i) {
        if (l->view().blocks[i].kind == BlockKind::Lunch)
            l->Click(i);
    }
    l->stepDay(1);
    for (int i = 0; i < l->view().blocks.size(); ++i)
        l->Click(i);
    EXPECT_EQ(l->view().selectedAppointment, QLatin1String(rows[1].selected));
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblSchedule")), 2);
}

TEST_F(Booking, ABlockTakenWhileTheQuestionIsOpenIsNotBookedTwice)
{
    const long grace = agency(QStringLiteral("GRACE"), QStringLiteral("Grace Kitchen"));
    const long o = order(QStringLiteral("O-1"), hope);
    HookedDialogs answers;
    const auto l = open(hope, o, monday, nullptr, &answers);
    answers.meanwhile = [&] { book(grace, 0, dock, at(monday, QStringLiteral("08:15"))); };
    answers.queueYes();
    click(*l, dock, "08:15");
    EXPECT_EQ(answers.texts().size(), 2);
    EXPECT_EQ(answers.texts().last(), kTaken);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblSchedule")), 1);
    EXPECT_EQ(pickup(o), QStringLiteral("2024-05-01 09:30"));
    EXPECT_EQ(block(*l, dock, "08:15").text,
              QStringLiteral("Dock : Grace Kitchen (Open Appointment)"));
}

TEST_F(Booking, TwoClerksBookingOneBlockAtOnceLeaveOneBooking)
{
    const long grace = agency(QStringLiteral("GRACE"), QStringLiteral("Grace Kitchen"));
    ScriptedDialogs annAnswers, bobAnswers;
    const auto annServer = workstation(annAnswers);
    const auto bobServer = workstation(bobAnswers);
    for (const char *start : {"08:00", "08:15", "08:30", "08:45", "09:00", "09:15"}) {
        const long annOrder = order(QStringLiteral("A-%1").arg(QLatin1String(start)), hope);
        const long bobOrder = order(QStringLiteral("B-%1").arg(QLatin1String(start)), grace);
        const auto ann = open(hope, annOrder, monday, annServer.get(), &annAnswers);
        const auto bob = open(grace, bobOrder, monday, bobServer.get(), &bobAnswers);
        annAnswers.clear();
        bobAnswers.clear();
        annAnswers.queueYes();
        bobAnswers.queueYes();
        const int i = blockAt(*ann, dock, QLatin1String(start));
        ASSERT_EQ(i, blockAt(*bob, dock, QLatin1String(start)));
        std::latch go(2);
        auto clerk = [&](ScheduleLogic &l) {
            go.arrive_and_wait();
            l.Click(i);
        };
        std::thread a(clerk, std::ref(*ann));
        std::thread b(clerk, std::ref(*bob));
        a.join();
        b.join();

        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblSchedule WHERE BeginDate = $1"),
                        {Variant(at(monday, QLatin1String(start)))}),
                  1)
            << start;
        const int refused = int(annAnswers.wasShown(kTaken)) + int(bobAnswers.wasShown(kTaken));
        EXPECT_EQ(refused, 1) << start;
        // The one refused sees the block taken by the other.
        ScheduleLogic &loser = annAnswers.wasShown(kTaken) ? *ann : *bob;
        EXPECT_NE(loser.view().blocks[i].text, QStringLiteral("Dock-OPEN-")) << start;
    }
}

} // namespace
