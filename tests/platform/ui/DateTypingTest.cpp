// Date boxes take a date typed in one go and refuse an impossible one in plain words.
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ui/DateTyping.h"

#include <QApplication>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <new>

using namespace quiv;

namespace {

// A form with a date box between two other boxes, as the entry forms have them.
class DateBoxForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui::installDateTyping(qApp, &dialogs);
        auto *layout = new QVBoxLayout(&form);
        before = new QLineEdit;
        box = new QDateEdit;
        box->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
        box->setCalendarPopup(true);
        box->setDate(QDate(2026, 12, 19));
        after = new QLineEdit;
        layout->addWidget(before);
        layout->addWidget(box);
        layout->addWidget(after);
        form.show();
        QApplication::setActiveWindow(&form);
        QCoreApplication::processEvents();
    }
    void TearDown() override { ui::installDateTyping(qApp); }

    // Into the box by Tab, as a clerk goes from box to box: its whole text is selected.
    void tabIntoTheBox()
    {
        before->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        ASSERT_TRUE(box->hasFocus());
    }
    void type(const char *text) { QTest::keyClicks(box, QString::fromLatin1(text)); }
    void leaveByTab() { QTest::keyClick(box, Qt::Key_Tab); }

    ScriptedDialogs dialogs;
    QWidget form;
    QLineEdit *before = nullptr;
    QDateEdit *box = nullptr;
    QLineEdit *after = nullptr;
};

TEST_F(DateBoxForm, TypedInOneGoWithOrWithoutSeparators)
{
    for (const char *typed : {"10152026", "10/15/2026", "10-15-2026", "101526"}) {
        box->setDate(QDate(2026, 12, 19));
        tabIntoTheBox();
        type(typed);
        leaveByTab();
        EXPECT_EQ(box->date(), QDate(2026, 10, 15)) << typed;
        EXPECT_TRUE(after->hasFocus()) << typed;
        EXPECT_EQ(box->text(), QStringLiteral("10/15/2026")) << typed;
    }
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// The box takes and refuses the dates a file's reading does: a year first with a one-digit month
// and day, no signed year, no year before 1753.
TEST_F(DateBoxForm, TakesAndRefusesWhatAFileDateReadingDoes)
{
    const struct
    {
        const char *typed;
        QDate date;
        const char *refusal;
    } cases[] = {
        {"2024-6-1", {2024, 6, 1}, ""},
        {"-2024-06-10", {},
         "\"-2024-06-10\" is not a date. Type it as mm/dd/yyyy, for example 10/15/2026."},
        {"10/15/-2024", {},
         "\"10/15/-2024\" is not a date. Type it as mm/dd/yyyy, for example 10/15/2026."},
        {"1/1/1752", {}, "\"1/1/1752\" is not a date: the year must be from 1753 to 9999."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs.clear();
        box->setDate(QDate(2026, 12, 19));
        tabIntoTheBox();
        type(c.typed);
        leaveByTab();
        EXPECT_EQ(box->date(), c.date.isValid() ? c.date : QDate(2026, 12, 19));
        if (c.date.isValid()) {
            EXPECT_TRUE(dialogs.shown().isEmpty());
            continue;
        }
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown().first().text, QString::fromLatin1(c.refusal));
    }
}

TEST_F(DateBoxForm, TypedWhereverTheCursorStandsAndTakenOnEnter)
{
    box->setFocus();
    box->setCurrentSection(QDateTimeEdit::YearSection); // a click into the year
    int changes = 0;
    QObject::connect(box, &QDateEdit::dateChanged, box, [&] { ++changes; });
    type("3/7/2027");
    EXPECT_EQ(changes, 0); // nothing is read until the clerk is done
    EXPECT_EQ(box->date(), QDate(2026, 12, 19));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->date(), QDate(2027, 3, 7));
    EXPECT_GE(changes, 1);
}

TEST_F(DateBoxForm, AnImpossibleDateIsRefusedInPlainWordsAndTheDateKept)
{
    tabIntoTheBox();
    type("02/31/2026");
    leaveByTab();
    EXPECT_EQ(box->date(), QDate(2026, 12, 19)); // not 12/31/2026, not 02/28/2026
    EXPECT_TRUE(box->hasFocus());                 // the clerk types it again
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().first().text,
              QStringLiteral("\"02/31/2026\" is not a date: February 2026 has 28 days."));
    EXPECT_EQ(box->text(), QStringLiteral("12/19/2026"));

    // The next try replaces the whole date.
    type("02282026");
    leaveByTab();
    EXPECT_EQ(box->date(), QDate(2026, 2, 28));
    EXPECT_EQ(dialogs.shown().size(), 1);
}

TEST_F(DateBoxForm, EscapeAndBackspaceUndoTheTyping)
{
    tabIntoTheBox();
    type("0101");
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(box->text(), QStringLiteral("12/19/2026"));
    type("10159");
    QTest::keyClick(box, Qt::Key_Backspace);
    type("2026");
    leaveByTab();
    EXPECT_EQ(box->date(), QDate(2026, 10, 15));
}

TEST_F(DateBoxForm, ClickingAwayTakesTheDateAndARefusalComesBackToTheBox)
{
    tabIntoTheBox();
    type("10/15/2026");
    after->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(box->date(), QDate(2026, 10, 15));

    box->setFocus();
    type("13/01/2026");
    after->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(box->date(), QDate(2026, 10, 15));
    EXPECT_TRUE(dialogs.wasShown(
        QStringLiteral("\"13/01/2026\" is not a date: there is no month 13.")));
    EXPECT_TRUE(box->hasFocus());
}

TEST_F(DateBoxForm, ABoxWithATimeOfDayKeepsItsTimeUnlessOneIsTyped)
{
    auto *stamp = new QDateTimeEdit(QDateTime(QDate(2026, 12, 19), QTime(16, 8)));
    stamp->setDisplayFormat(QStringLiteral("MM/dd/yyyy h:mm AP"));
    form.layout()->addWidget(stamp);
    stamp->setFocus();
    QTest::keyClicks(stamp, QStringLiteral("10152026"));
    QTest::keyClick(stamp, Qt::Key_Return);
    EXPECT_EQ(stamp->dateTime(), QDateTime(QDate(2026, 10, 15), QTime(16, 8)));
    QTest::keyClicks(stamp, QStringLiteral("10/16/2026 9:30 am"));
    QTest::keyClick(stamp, Qt::Key_Return);
    EXPECT_EQ(stamp->dateTime(), QDateTime(QDate(2026, 10, 16), QTime(9, 30)));
    // A box of times only is left as Qt has it: "0915" is no date of September 15 there.
    auto *clock = new QDateTimeEdit(QDateTime(QDate(2026, 12, 19), QTime(8, 0)));
    clock->setDisplayFormat(QStringLiteral("hh:mm"));
    form.layout()->addWidget(clock);
    clock->setFocus();
    QTest::keyClicks(clock, QStringLiteral("0915"));
    QTest::keyClick(clock, Qt::Key_Return);
    EXPECT_EQ(clock->date(), QDate(2026, 12, 19));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// A box closed while a date is being typed into it is forgotten, and watching it warns of nothing:
// a box made later at the same place in memory starts its typing afresh.
TEST_F(DateBoxForm, ABoxDestroyedWhileTypedIntoIsForgotten)
{
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                warnings << text;
        });
    // Both boxes in one piece of memory, the second made where the first was destroyed.
    alignas(QDateEdit) unsigned char place[sizeof(QDateEdit)];
    auto *closing = new (place) QDateEdit(QDate(2026, 12, 19));
    closing->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    QTest::keyClicks(closing, QStringLiteral("1"));
    closing->~QDateEdit();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();

    auto *again = new (place) QDateEdit(QDate(2026, 12, 19));
    again->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    QTest::keyClicks(again, QStringLiteral("10152026"));
    QTest::keyClick(again, Qt::Key_Return);
    EXPECT_EQ(again->date(), QDate(2026, 10, 15));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    again->~QDateEdit();
}

} // namespace
