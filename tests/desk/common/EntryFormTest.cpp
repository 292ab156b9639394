/*
 * Drives a small entry form and its logic with scripted answers in place of message boxes, and
 * checks what the user is asked, what is saved and whether the window survives. A close reaches
 * the logic through the form's unload, which leads to unloadEntry; from there the counters and the
 * refusal switch in the logic show whether a save ran and the lock was given back. Leaving the
 * form for another window goes through Form_Deactivate and asks with a text of its own. Answers
 * are queued before the step that may ask for them.
 */
#include "desk/common/EntryForm.h"
#include "desk/common/EntryLogic.h"
#include "desk/common/Services.h"
#include "platform/dialogs/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quiv;
using desk::common::EntryForm;
using desk::common::EntryLogic;

namespace {

// Two texts, so that a test can tell which path asked. This one is handed over by Form_Deactivate;
// the other is not passed in by the logic below, so it has to match the base's own wording letter
// for letter.
const QString kLeaving = QStringLiteral("Do you want to save changes to Thing No= 7?");
const QString kClosing = QStringLiteral("Do you want to save changes?");

// The least logic an entry form needs: a save that may be refused and a lock to give back.
class ThingLogic : public EntryLogic
{
public:
    explicit ThingLogic(desk::common::Services s) : m_s(std::move(s)) {}

    // An unchanged entry is a success that adds nothing to saves, so the counter stands for real
    // writes. A refusal returns before booChanged is cleared, and the edits still count as
    // unsaved.
    bool saveEntry() override
    {
        if (!booChanged)
            return true;
        if (refuseSave)
            return false;
        ++saves;
        booChanged = false;
        return true;
    }
    const desk::common::Services &entryServices() const override { return m_s; }
    bool Form_Unload() { return unloadEntry(); }
    void Form_Deactivate() override { askOnLeaving(kLeaving); }

    bool refuseSave = false;
    int saves = 0;
    int locksGiven = 0;

private:
    // Counted rather than flagged, so that a lock given back twice would show.
    void releaseEntryLock() override { ++locksGiven; }

    desk::common::Services m_s;
};

// Commands 0..3 answer Stay, Hide, Close and Closed.
class frmThing : public EntryForm
{
public:
    // The address of the closing flag is passed on, not its value: a form made while it is false
    // notices a later change. The flag has to outlive the form; null means that there is none.
    frmThing(Dialogs &dialogs, Lifetime lifetime, const bool *closing = nullptr)
        : EntryForm(QStringLiteral("frmThing"), QStringLiteral("Thing"), lifetime),
          m_logic(services(dialogs, closing))
    {
        auto *top = new QVBoxLayout(this);
        // The numbers are those that cmdAction() finds a button by and that command() receives.
        top->addWidget(commandBar({{0, QStringLiteral("&Stay")},
                                   {1, QStringLiteral("&Hide")},
                                   {2, QStringLiteral("&Close")},
                                   {3, QStringLiteral("Clo&sed"), kNoIcon, false}}));
        // By reference, so that the array itself is filled. The form is the parent of each box and
        // deletes it; the array only points.
        for (auto &box : boxes) {
            box = new QLineEdit(this);
            top->addWidget(box);
            watchBox(box);
            // Qt sends textEdited for typing, not for setText(), so filling a box from code would
            // not mark the entry as edited.
            connect(box, &QLineEdit::textEdited, this, [this] { m_logic.edited(); });
        }
    }

    ThingLogic &logic() { return m_logic; }
    std::array<QLineEdit *, 3> boxes{};

private:
    // Static because it runs in the initializer list, before m_logic exists.
    static desk::common::Services services(Dialogs &dialogs, const bool *closing)
    {
        desk::common::Services s;
        s.dialogs = &dialogs;
        s.closing = closing;
        return s;
    }
    EntryLogic &entryLogic() override { return m_logic; }
    void refresh() override {}
    // The number is cast straight to After, so the buttons have to follow the order of its
    // enumerators. One inserted in the middle would shift the meaning of those behind it.
    After command(int index) override { return After(index); }
    bool unload() override { return m_logic.Form_Unload(); }

    ThingLogic m_logic;
};

// Goes through key events because the logic hears of an edit only through textEdited.
void type(QLineEdit *box, const QString &text)
{
    box->setFocus();
    QTest::keyClicks(box, text);
}

// A form that closes gives its lock back once, and one that stays keeps it. Each row starts with a
// new form and new logic, so the counters begin at zero.
TEST(EntryForm, ClosingAsksAboutUnsavedEditsThenGivesTheLockBack)
{
    struct Case
    {
        const char *what;
        bool edited;
        bool leftWithNo; // answered No when the user went to another window first
        Dialogs::Answer answer;
        bool refuseSave;
        bool asked, closed;
        int saves;
    };
    using A = Dialogs::Answer;
    const Case cases[] = {
        {"nothing typed", false, false, A::Yes, false, false, true, 0},
        {"Cancel keeps the form", true, false, A::Cancel, false, true, false, 0},
        {"Yes saves", true, false, A::Yes, false, true, true, 1},
        {"a refused save keeps the form", true, false, A::Yes, true, true, false, 0},
        {"No drops the edits", true, false, A::No, false, true, true, 0},
        {"No on leaving, Yes at the close", true, true, A::Yes, false, true, true, 1},
        {"No on leaving, No at the close", true, true, A::No, false, true, true, 0},
    };
    for (const Case &c : cases) {
        ScriptedDialogs dialogs;
        frmThing form(dialogs, EntryForm::Lifetime::Closes);
        ThingLogic &logic = form.logic();
        form.show();
        if (c.edited)
            type(form.boxes[0], QStringLiteral("x"));
        // No clears the changed flag but leaves the typed text in the box. The rows with this step
        // show that the close asks again all the same, and that Yes then saves once: as
        // saveEntry() skips an unchanged entry, the flag must be set again by then.
        if (c.leftWithNo) {
            dialogs.queueNo();
            logic.Form_Deactivate();
            ASSERT_FALSE(logic.isChanged()) << c.what;
            // Drops the question asked on leaving, so that the comparison below sees just what the
            // close asked.
            dialogs.clear();
        }
        logic.refuseSave = c.refuseSave;
        dialogs.queueAnswer(c.answer);
        EXPECT_EQ(form.close(), c.closed) << c.what;
        // The whole list is compared: one question with this text, not two and not the one for
        // leaving.
        EXPECT_EQ(dialogs.texts() == QStringList(kClosing), c.asked) << c.what;
        EXPECT_EQ(logic.saves, c.saves) << c.what;
        EXPECT_EQ(logic.locksGiven, c.closed ? 1 : 0) << c.what;
    }
}

TEST(EntryForm, CommandsStayHideOrCloseAsTheirLogicSays)
{
    using L = EntryForm::Lifetime;
    struct Case
    {
        int command;
        L lifetime;
        bool edited;
        bool asked, shown, closedForGood;
    };
    // Command 0 leaves the edited form in view and command 1 takes it out of view, neither with a
    // question. Command 2 asks about edits, while command 3 closes over them unasked. With
    // HiddenForRun, command 2 leaves the form alive but hidden.
    const Case cases[] = {
        {0, L::Closes, true, false, true, false},         {1, L::Closes, true, false, false, false},
        {2, L::Closes, false, false, false, true},        {2, L::Closes, true, true, false, true},
        {2, L::HiddenForRun, false, false, false, false}, {3, L::Closes, true, false, false, true},
    };
    for (const Case &c : cases) {
        ScriptedDialogs dialogs;
        auto *form = new frmThing(dialogs, c.lifetime);
        // Needs a form made with new, since Qt deletes it after an accepted close. The QPointer
        // turns null at that moment and is how the test learns of it.
        form->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<frmThing> alive(form);
        form->show();
        if (c.edited)
            type(form->boxes[0], QStringLiteral("x"));
        dialogs.queueNo();
        form->cmdAction(c.command)->click();
        // Deletion on close is deferred to the event loop, and none runs here. Without this call a
        // closed form would still look alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QString row = QStringLiteral("command %1").arg(c.command);
        EXPECT_EQ(dialogs.texts() == QStringList(kClosing), c.asked) << row.toStdString();
        EXPECT_EQ(alive.isNull(), c.closedForGood) << row.toStdString();
        if (alive) {
            EXPECT_EQ(alive->isVisible(), c.shown) << row.toStdString();
            // A survivor is deleted by hand while the dialogs it points to still exist.
            delete alive;
        }
    }
}

// While the flag is false a close is refused and merely hides the window; once it is true the same
// call closes and deletes it.
TEST(EntryForm, AWindowForTheRunClosesWhenTheProgramEnds)
{
    ScriptedDialogs dialogs;
    bool closing = false; // the program's
    auto *form = new frmThing(dialogs, EntryForm::Lifetime::HiddenForRun, &closing);
    form->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<frmThing> alive(form);
    form->show();
    EXPECT_FALSE(form->close());
    EXPECT_FALSE(form->isVisible());
    closing = true;
    form->show();
    EXPECT_TRUE(form->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST(EntryForm, EnterMovesToTheNextBox)
{
    ScriptedDialogs dialogs;
    frmThing form(dialogs, EntryForm::Lifetime::Closes);
    form.show();
    // A box reports hasFocus() only inside the active window.
    QApplication::setActiveWindow(&form);
    form.boxes[0]->setFocus();
    // Qt has two codes, Key_Return for the main key and Key_Enter for the one on the keypad; both
    // have to move on.
    QTest::keyClick(form.boxes[0], Qt::Key_Return);
    EXPECT_TRUE(form.boxes[1]->hasFocus());
    QTest::keyClick(form.boxes[1], Qt::Key_Enter);
    EXPECT_TRUE(form.boxes[2]->hasFocus());
}

TEST(EntryForm, OnlyAnotherWindowOfTheProgramIsLeavingTheForm)
{
    // Declared before the main window, so it is destroyed after the form that points to it.
    ScriptedDialogs dialogs;
    QMainWindow main;
    auto *area = new QMdiArea(&main);
    main.setCentralWidget(area);
    auto *form = new frmThing(dialogs, EntryForm::Lifetime::HiddenForRun);
    QMdiSubWindow *thing = area->addSubWindow(form);
    QMdiSubWindow *other = area->addSubWindow(new QWidget);
    main.show();
    // Made active first, so that the later switch to the other frame really is a change.
    area->setActiveSubWindow(thing);
    type(form->boxes[0], QStringLiteral("x"));

    // The program loses the focus and gets it back: its frames lose their active look only.
    QEvent away(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &away);
    QEvent back(QEvent::ApplicationActivate);
    QCoreApplication::sendEvent(qApp, &back);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();

    // Another frame of the area after the program had lost the focus is a leaving all the same.
    QCoreApplication::sendEvent(qApp, &away);
    dialogs.queueYes();
    area->setActiveSubWindow(other);
    EXPECT_EQ(dialogs.texts(), QStringList(kLeaving));
    EXPECT_EQ(form->logic().saves, 1);

    // A hidden form is not left.
    area->setActiveSubWindow(thing);
    // Unsaved text again, so a question would be due if hiding counted as leaving.
    type(form->boxes[0], QStringLiteral("y"));
    thing->hide();
    area->setActiveSubWindow(other);
    // The texts add up over the test: the one entry is still the question from before.
    EXPECT_EQ(dialogs.texts().size(), 1);
}

} // namespace
