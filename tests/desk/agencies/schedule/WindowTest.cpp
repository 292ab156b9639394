// The schedule window itself, offscreen: its controls follow the logic, a mouse click books a
// block, the wheel scrolls the day and the size is kept.
#include "desk/agencies/schedule/frmOrderSchedNew.h"
#include "platform/settings/Settings.h"
#include "tests/desk/agencies/schedule/ScheduleFixture.h"

#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace quiv;
using namespace quiv::test;
using namespace quiv::desk::agencies::schedule;

namespace {

// Answers that note what the window shows while a question waits.
class PeekingDialogs : public ScriptedDialogs
{
public:
    // Left unset in tests that do not need it, so it is checked before the call; calling an empty
    // std::function throws.
    std::function<void()> peek;
    bool askYesNo(const QString &text, const QString &title = {}) override
    {
        if (peek)
            peek();
        // The peek comes before the queued answer is taken, so it sees the window as the user
        // would while deciding.
        return ScriptedDialogs::askYesNo(text, title);
    }
};

class ScheduleForm : public ScheduleDb
{
protected:
    // The opening is set before show(), so the controls are already filled for it when the form is
    // returned. Without answers the fixture's own dialogs are used; answers passed in must outlive
    // the form, which is why the tests declare them first.
    std::unique_ptr<frmOrderSchedNew> show(long orderID, ScriptedDialogs *answers = nullptr)
    {
        auto form = std::make_unique<frmOrderSchedNew>(scheduleServices(nullptr, answers));
        form->logic().setOpening(hope, orderID, QDateTime(monday, QTime(9, 30)));
        form->show();
        return form;
    }
    static QStringList items(const QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out.append(list->item(i)->text());
        return out;
    }
};

// Follows one booking through the window: the click is turned into a block, the question is asked,
// the row is written, and the block's start replaces the opening's 09:30 in PassSchedDate, where
// the opener reads it.
TEST_F(ScheduleForm, AClickOnABlockBooksItAndTheOpenerReadsTheTimeBack)
{
    const long dock = location(QStringLiteral("Dock"));
    location(QStringLiteral("Door"));
    const long o = order(QStringLiteral("O-7"), hope);
    PeekingDialogs answers;
    const auto form = show(o, &answers);

    EXPECT_EQ(form->windowTitle(), QStringLiteral("Schedule Order - O-7"));
    EXPECT_EQ(items(form->List1[0]), (QStringList{"Delivery", "Pickup"}));
    EXPECT_EQ(form->List1[0]->currentRow(), 1);
    EXPECT_EQ(items(form->List1[1]), (QStringList{"Dock", "Door"}));
    EXPECT_EQ(form->DTPicker1->date(), monday);
    EXPECT_EQ(form->Label1[4]->text(), QStringLiteral("Monday, May 06, 2024"));
    // May 6 is day 127 of a leap year (121 days to the end of April, plus 6), and the counter
    // starts at 0.
    EXPECT_EQ(form->Label1[3]->text(), QStringLiteral("126/366"));
    EXPECT_EQ(form->property("PassSchedDate").toDateTime(), QDateTime(monday, QTime(9, 30)));

    const int i = ScheduleDb::blockAt(form->logic(), dock, QStringLiteral("08:15"));
    const QRect r = form->Picture2->blockRect(i);
    // Without a valid rectangle its centre would mean nothing, and the click would land elsewhere.
    ASSERT_TRUE(r.isValid());
    EXPECT_EQ(form->Picture2->blockAt(r.center()), i);
    QString shownWhileAsked;
    // The selected block's time and text must already be on show while the question waits, not
    // just after the answer.
    answers.peek = [&] { shownWhileAsked = form->txtSelected->toPlainText(); };
    answers.queueYes();
    QTest::mouseClick(form->Picture2, Qt::LeftButton, {}, r.center());
    EXPECT_EQ(answers.texts().size(), 1);
    EXPECT_EQ(shownWhileAsked,
              QStringLiteral("Monday, May 06, 2024 8:15:00 AM - 8:30:00 AM\nDock-OPEN-"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblSchedule WHERE OrderID = $1"),
                    {Variant(qint64(o))}),
              1);
    // The index still fits after the booking, because bookings change how a block looks and not
    // which blocks there are.
    EXPECT_EQ(form->logic().view().blocks[i].back, colour::kCurrent);
    EXPECT_TRUE(form->txtSelected->toPlainText().startsWith(
        QStringLiteral("Monday, May 06, 2024 8:15:00 AM - 8:30:00 AM")));
    EXPECT_EQ(form->property("PassSchedDate").toDateTime(), QDateTime(monday, QTime(8, 15)));

    // OK closes; the booking stays and so does the pickup time for the opener.
    form->cmdAction[0]->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->property("PassSchedDate").toDateTime(), QDateTime(monday, QTime(8, 15)));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblSchedule WHERE OrderID = $1"),
                    {Variant(qint64(o))}),
              1);
}

TEST_F(ScheduleForm, CancelAndEscTakeBackTheWindowsBookings)
{
    const long dock = location(QStringLiteral("Dock"));
    const long o = order(QStringLiteral("O-7"), hope);
    // order() writes a pickup on May 1; moving it to the opening's day and time lets the checks
    // below compare both the order and PassSchedDate with the same starting value.
    exec(QStringLiteral("UPDATE tblOrder SET PickUpDate = '2024-05-06 09:30' WHERE OrderID = $1"),
         {Variant(qint64(o))});
    // The second pass uses the same order and database, so its count of 1 also relies on the first
    // pass having removed its booking.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Esc" : "Cancel");
        PeekingDialogs answers;
        const auto form = show(o, &answers);
        const int i = ScheduleDb::blockAt(form->logic(), dock, QStringLiteral("08:15"));
        answers.queueYes();
        QTest::mouseClick(form->Picture2, Qt::LeftButton, {},
                          form->Picture2->blockRect(i).center());
        // The row is in the table before the window closes. Cancelling therefore has to delete it
        // and put the order's pickup time back, not merely drop a pending change.
        ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM tblSchedule")), 1);
        if (escape)
            QTest::keyClick(form.get(), Qt::Key_Escape);
        else
            form->cmdAction[1]->click();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblSchedule")), 0);
        EXPECT_EQ(dataValue(QStringLiteral("SELECT to_char(PickUpDate, 'MM-DD HH24:MI') FROM "
                                           "tblOrder WHERE OrderID = $1"),
                            {Variant(qint64(o))})
                      .toString(),
                  QStringLiteral("05-06 09:30"));
        EXPECT_EQ(form->property("PassSchedDate").toDateTime(), QDateTime(monday, QTime(9, 30)));
    }
}

TEST_F(ScheduleForm, TheButtonsListsAndWheelMoveTheDay)
{
    location(QStringLiteral("Dock"));
    const auto form = show(0);
    form->cmdAction[4]->click();
    EXPECT_EQ(form->DTPicker1->date(), monday.addDays(1));
    EXPECT_EQ(form->Label1[4]->text(), QStringLiteral("Tuesday, May 07, 2024"));
    // One step forward and two back from Monday end on Sunday, which is closed whatever the
    // Saturday setting.
    form->cmdAction[3]->click();
    form->cmdAction[3]->click();
    EXPECT_EQ(form->logic().view().DTPicker1, monday.addDays(-1));
    EXPECT_EQ(form->logic().view().blocks.first().text, QStringLiteral("-CLOSED-")); // a Sunday
    // Changing the date in the picker has to reload the day just as the buttons do.
    form->DTPicker1->setDate(monday);
    EXPECT_EQ(form->logic().view().DTPicker1, monday);
    EXPECT_EQ(form->logic().view().blocks.first().text, QStringLiteral("Dock-OPEN-"));

    // A type without locations: told, and the list goes back to the one shown.
    dialogs.clear();
    // Row 0 is Delivery, as the list is sorted. The logic refuses the type, so the widget, which
    // has already moved, must be set back to row 1.
    form->List1[0]->setCurrentRow(0);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("There are no Locations to Schedule to!\n\nThe schedule "
                                         "locations of each warehouse, by type (Pickup or "
                                         "Delivery), are set up in quivconsole, Setup › Schedule "
                                         "Locations; the appointment hours in quivconsole, Setup "
                                         "› Foodbank, page \"Scheduling\".")});
    EXPECT_EQ(form->List1[0]->currentRow(), 1);

    // The wheel over the day scrolls it as a scroll bar does.
    ASSERT_EQ(form->VScroll1->value(), 0);
    const QPoint at = form->Picture2->rect().center();
    // An angle of -120 is one notch towards the user, which scrolls down: the bar's value rises,
    // and the picture moves up to a negative position.
    QWheelEvent wheel(at, form->Picture2->mapToGlobal(at), {}, {0, -120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form->Picture2, &wheel);
    EXPECT_GT(form->VScroll1->value(), 0);
    EXPECT_LT(form->logic().view().pictureTop, 0);
    EXPECT_LT(form->Picture2->y(), 0);
}

// The settings hold 15 units to a pixel: 9000 by 7500 opens at 600 by 500, and 700 by 520 is
// stored as 10500 by 7800.
TEST_F(ScheduleForm, TheWindowKeepsItsSize)
{
    location(QStringLiteral("Dock"));
    settings::saveSetting(QStringLiteral("quivdesk"), QStringLiteral("Settings"),
                          QStringLiteral("OrderSchedWidth"), QStringLiteral("9000"));
    settings::saveSetting(QStringLiteral("quivdesk"), QStringLiteral("Settings"),
                          QStringLiteral("OrderSchedHeight"), QStringLiteral("7500"));
    const auto form = show(0);
    EXPECT_EQ(form->size(), QSize(600, 500));
    form->resize(700, 520);
    form->cmdAction[0]->click();
    EXPECT_EQ(settings::getSetting(QStringLiteral("quivdesk"), QStringLiteral("Settings"),
                                   QStringLiteral("OrderSchedWidth")),
              QStringLiteral("10500"));
    EXPECT_EQ(settings::getSetting(QStringLiteral("quivdesk"), QStringLiteral("Settings"),
                                   QStringLiteral("OrderSchedHeight")),
              QStringLiteral("7800"));

    // An unreadable size leaves the design size.
    settings::saveSetting(QStringLiteral("quivdesk"), QStringLiteral("Settings"),
                          QStringLiteral("OrderSchedWidth"), QStringLiteral("wide"));
    // The stored height is still the readable 7800, but one unreadable value is enough to drop
    // both, so the height is the design's as well.
    const auto again = show(0);
    EXPECT_EQ(again->size(), QSize(538, 353));
}

} // namespace
