// The program's message and input boxes are wide enough to show their title beside the window frame's
// icon and buttons, however short their text.
#include "platform/ui/MessageBoxDialogs.h"

#include "platform/ui/BusyCursor.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace quiv;

namespace {

struct Seen
{
    QString title;
    int width = 0;
    int titleWidth = 0;
    int lineHeight = 0;
    bool busyPointer = false;
};

// Runs `show`, notes the box it opens and answers it with its first button (an input box: takes
// what was typed).
Seen boxOf(const std::function<void()> &show)
{
    Seen seen;
    QTimer::singleShot(0, [&seen] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            return;
        QFont bold = box->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        seen = {box->windowTitle(), box->width(), metrics.horizontalAdvance(box->windowTitle()),
                metrics.height(), QApplication::overrideCursor() != nullptr};
        if (auto *message = qobject_cast<QMessageBox *>(box))
            message->buttons().constFirst()->click();
        else if (auto *input = qobject_cast<QInputDialog *>(box))
            input->accept();
    });
    show();
    return seen;
}

struct Case
{
    const char *what;
    QString title;
    std::function<void()> show;
};

// Every kind of box the program shows, each called as the windows call it.
std::vector<Case> everyBox(MessageBoxDialogs &dialogs)
{
    static const QString longTitle = QStringLiteral("Receipt Detail Maintenance");
    return {
        {"a notice with the program's title", QStringLiteral("quivdesk"),
         [&] { dialogs.inform(QStringLiteral("Product Moved!"), {}, Dialogs::Icon::None); }},
        {"a warning with its own title", longTitle,
         [&] { dialogs.inform(QStringLiteral("Done"), longTitle); }},
        {"a yes-or-no question", longTitle,
         [&] { dialogs.askYesNo(QStringLiteral("Save?"), longTitle); }},
        {"a question whose default is No", longTitle,
         [&] { dialogs.askYesNoDefaultNo(QStringLiteral("Delete?"), longTitle); }},
        {"a question that can be cancelled", longTitle,
         [&] { dialogs.askYesNoCancel(QStringLiteral("Save?"), longTitle); }},
        {"an input box", QStringLiteral("Transfer from Location"),
         [&] {
             EXPECT_EQ(dialogs.input(QStringLiteral("Row?"), QStringLiteral("Transfer from Location"),
                                     QStringLiteral("2")),
                       QStringLiteral("2"));
         }},
        {"a password's input box", longTitle,
         [&] { dialogs.inputSecret(QStringLiteral("Password:"), longTitle); }},
    };
}

TEST(MessageBoxes, LeaveTheirTitleRoomBesideTheFramesIconAndButtons)
{
    MessageBoxDialogs dialogs(QStringLiteral("quivdesk"));
    for (const auto &c : everyBox(dialogs)) {
        SCOPED_TRACE(c.what);
        const Seen seen = boxOf(c.show);
        ASSERT_EQ(seen.title, c.title);
        // The frame's icon and its three buttons, each about a line high, and some space.
        EXPECT_GE(seen.width, seen.titleWidth + 5 * seen.lineHeight)
            << seen.width << " for a title of " << seen.titleWidth;
    }
}

// A box waits with the normal pointer, also when it comes up during a busy step, and the busy
// pointer is back once it is answered.
TEST(MessageBoxes, WaitWithTheNormalPointerDuringABusyStep)
{
    MessageBoxDialogs dialogs(QStringLiteral("quivdesk"));
    for (const auto &c : everyBox(dialogs)) {
        SCOPED_TRACE(c.what);
        const ui::BusyCursor busy;
        const Seen seen = boxOf(c.show);
        ASSERT_EQ(seen.title, c.title);
        EXPECT_FALSE(seen.busyPointer);
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
    }
}

// The answers are still the buttons the user clicked, and what was typed unless cancelled.
TEST(MessageBoxes, AnswerWithTheButtonClicked)
{
    MessageBoxDialogs dialogs(QStringLiteral("quivdesk"));
    const auto click = [](QMessageBox::StandardButton which) {
        QTimer::singleShot(0, [which] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->button(which)->click();
        });
    };
    click(QMessageBox::Yes);
    EXPECT_TRUE(dialogs.askYesNo(QStringLiteral("Save?")));
    click(QMessageBox::No);
    EXPECT_FALSE(dialogs.askYesNoDefaultNo(QStringLiteral("Delete?")));
    click(QMessageBox::No);
    EXPECT_EQ(dialogs.askYesNoCancel(QStringLiteral("Save?")), Dialogs::Answer::No);
    click(QMessageBox::Cancel);
    EXPECT_EQ(dialogs.askYesNoCancel(QStringLiteral("Save?")), Dialogs::Answer::Cancel);

    QTimer::singleShot(0, [] {
        if (auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
            box->setTextValue(QStringLiteral("beans"));
            box->reject();
        }
    });
    EXPECT_EQ(dialogs.input(QStringLiteral("Find What?"), {}, QStringLiteral("rice")), QString());
}

} // namespace
