// The work area's keys for its child windows: close the active one, move to the next or back.
#include "client/ChildWindowKeys.h"

#include "client/SaveQuestion.h"
#include "platform/dialogs/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quiv::test {
namespace {

// A form whose box, once typed in, makes closing ask the save question.
class Form : public QWidget
{
public:
    // The dialogs are held by reference and must outlive the form.
    Form(const QString &name, Dialogs &dialogs) : m_dialogs(dialogs)
    {
        setObjectName(name);
        setWindowTitle(name);
        auto *layout = new QVBoxLayout(this);
        box = new QLineEdit;
        layout->addWidget(box);
        tabs = new QTabWidget;
        tabs->addTab(new QLineEdit, QStringLiteral("General"));
        tabs->addTab(new QLineEdit, QStringLiteral("Notes"));
        layout->addWidget(tabs);
        // Focus given to the form as a whole lands in the box.
        setFocusProxy(box);
    }

    QLineEdit *box;
    QTabWidget *tabs;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // An unmodified box skips the question altogether. The lambda stands for a save that
        // succeeds, so only the answer decides whether the event is ignored and the form stays.
        if (box->isModified() && !client::mayCloseUnsaved(m_dialogs, [] { return true; }))
            event->ignore();
    }

private:
    Dialogs &m_dialogs;
};

// `dialogs` is declared before `main` and so destroyed after it: the main window deletes the area
// with its forms, and these refer to the dialogs.
class ChildWindowKeys : public ::testing::Test
{
protected:
    ChildWindowKeys()
    {
        main.setCentralWidget(area);
        client::bindChildWindowKeys(*area);
        main.resize(800, 600);
        main.show();
        QApplication::setActiveWindow(&main);
        // The keys are sent to the focus widget, which exists only while a window of the program
        // is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    }

    // Opens a child, makes it active and puts the focus in its box, where the next press() goes.
    // It is deleted on closing unless the test clears that attribute.
    QMdiSubWindow *open(const QString &name)
    {
        auto *form = new Form(name, dialogs);
        QMdiSubWindow *sub = area->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        area->setActiveSubWindow(sub);
        form->box->setFocus();
        return sub;
    }

    // Sends the key where a keyboard would, to the widget with the focus, or to the main window
    // when nothing has it.
    void press(Qt::Key key, Qt::KeyboardModifiers mods)
    {
        QWidget *to = QApplication::focusWidget();
        QTest::keyClick(to ? to : &main, key, mods);
        QApplication::processEvents();
    }

    // Gives an empty name when no child is active, so a comparison fails plainly instead of
    // reading a null pointer.
    std::string active() const
    {
        QMdiSubWindow *sub = area->activeSubWindow();
        return sub ? sub->widget()->objectName().toStdString() : std::string();
    }

    ScriptedDialogs dialogs;
    QMainWindow main;
    QMdiArea *area = new QMdiArea;
};

TEST_F(ChildWindowKeys, CtrlF6AndCtrlTabGoRoundTheChildrenBothWays)
{
    open(QStringLiteral("Orders"));
    open(QStringLiteral("Agencies"));
    open(QStringLiteral("Products"));
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers back = Qt::ControlModifier | Qt::ShiftModifier;
    // Each case starts from the child the one before left active, so their order matters.
    // Products, opened last, is active at the start, and the first Ctrl+F6 wraps round to Orders.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char *active;
    } cases[] = {
        {Qt::Key_F6, ctrl, "Orders"}, // past the last back to the first
        {Qt::Key_F6, ctrl, "Agencies"},
        {Qt::Key_F6, back, "Orders"},
        {Qt::Key_F6, back, "Products"},
        {Qt::Key_Tab, ctrl, "Orders"},
        {Qt::Key_Tab, back, "Products"},
        {Qt::Key_Backtab, back, "Agencies"}, // Shift+Tab as the keyboard gives it
    };
    for (const auto &c : cases) {
        press(c.key, c.mods);
        EXPECT_EQ(active(), c.active) << c.key << " " << int(c.mods);
    }
    // Moving between children closes none, so no save question was asked.
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(ChildWindowKeys, ATabControlWithTheFocusKeepsCtrlTab)
{
    open(QStringLiteral("Orders"));
    auto *form = static_cast<Form *>(open(QStringLiteral("Agencies"))->widget());
    // With the focus on a page inside the tab control, Ctrl+Tab turns from page 0 to page 1 and
    // the child stays active. Ctrl+F6 from the same place still moves to the next child.
    form->tabs->currentWidget()->setFocus();
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(form->tabs->currentIndex(), 1);
    EXPECT_EQ(active(), "Agencies");
    press(Qt::Key_F6, Qt::ControlModifier);
    EXPECT_EQ(active(), "Orders");
}

TEST_F(ChildWindowKeys, CtrlF4ClosesTheActiveChildThroughItsSaveQuestion)
{
    // A QPointer turns null when its window is deleted, so the checks can tell a deleted child
    // from a hidden one.
    QPointer<QMdiSubWindow> orders = open(QStringLiteral("Orders"));
    QPointer<QMdiSubWindow> agencies = open(QStringLiteral("Agencies"));
    // Stands for typing: a modified box is what makes closing ask.
    static_cast<Form *>(agencies->widget())->box->setModified(true);

    // The answer must be queued before the key, because the question comes up while the key is
    // being handled.
    dialogs.queueAnswer(Dialogs::Answer::Cancel);
    press(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Do you want to save changes?")});
    ASSERT_FALSE(agencies.isNull());
    EXPECT_TRUE(agencies->isVisible());
    EXPECT_EQ(active(), "Agencies");

    dialogs.queueAnswer(Dialogs::Answer::No);
    press(Qt::Key_F4, Qt::ControlModifier);
    // Closing only posts the deletion; this runs it before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(agencies.isNull());
    ASSERT_FALSE(orders.isNull());
    EXPECT_EQ(area->subWindowList(), QList<QMdiSubWindow *>{orders.data()});

    // Activated by hand, so that the next key does not depend on which child takes over after a
    // close.
    area->setActiveSubWindow(orders);
    press(Qt::Key_F4, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(orders.isNull()); // no question: nothing was typed
    EXPECT_EQ(dialogs.texts().size(), 2);

    press(Qt::Key_F4, Qt::ControlModifier); // none open: nothing happens
    EXPECT_EQ(dialogs.texts().size(), 2);
}

// Alt+F4 stays the main window's, as a File menu's Exit has it.
TEST_F(ChildWindowKeys, AltF4IsLeftToTheMainWindow)
{
    QAction *exit =
        main.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
    exit->setShortcut(QKeySequence(QStringLiteral("Alt+F4")));
    // Added to the window itself as well, so the shortcut does not rest on the menu alone.
    main.addAction(exit);
    int exits = 0;
    QObject::connect(exit, &QAction::triggered, [&] { ++exits; });
    QPointer<QMdiSubWindow> orders = open(QStringLiteral("Orders"));
    press(Qt::Key_F4, Qt::AltModifier);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(orders.isNull());
    EXPECT_EQ(active(), "Orders");
}

// A child kept for the next opening is only hidden by its closing; it is closed no more, and
// the other keys pass it by.
TEST_F(ChildWindowKeys, AHiddenKeptChildIsPassedBy)
{
    QMdiSubWindow *kept = open(QStringLiteral("Users"));
    // Undoes what open() set, so closing hides the child and the pointer stays valid.
    kept->setAttribute(Qt::WA_DeleteOnClose, false);
    static_cast<Form *>(kept->widget())->box->setModified(true);
    dialogs.queueAnswer(Dialogs::Answer::No);
    press(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(kept->isHidden());
    // The box is still modified, so a second close of the hidden child would ask again; the count
    // staying at 1 shows that the key did not reach it.
    press(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(dialogs.texts().size(), 1);
    open(QStringLiteral("Groups"));
    // Groups is the only child in view, so going round comes back to it and does not bring up the
    // hidden one.
    press(Qt::Key_F6, Qt::ControlModifier);
    EXPECT_EQ(active(), "Groups");
    EXPECT_TRUE(kept->isHidden());
}

} // namespace
} // namespace quiv::test
