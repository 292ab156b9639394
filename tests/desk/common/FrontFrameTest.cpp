#include "desk/common/FrontFrame.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

#include <gtest/gtest.h>

using namespace quiv::desk::common;

namespace {

QMdiSubWindow *topOf(QMdiArea &area)
{
    const QList<QMdiSubWindow *> stack = area.subWindowList(QMdiArea::StackingOrder);
    return stack.isEmpty() ? nullptr : stack.last();
}

} // namespace

// A window hosted in the main window comes in front through its frame: the frame, open behind
// another one, is the one on top once raised.
TEST(FrontFrame, AHostedWindowsFrameComesOnTopWhenRaised)
{
    QMainWindow main;
    auto *area = new QMdiArea(&main);
    main.setCentralWidget(area);
    auto *list = new QWidget;
    QMdiSubWindow *frame = area->addSubWindow(list);
    QMdiSubWindow *other = area->addSubWindow(new QWidget);
    main.show();
    other->show();
    other->raise();
    ASSERT_EQ(topOf(*area), other);

    const FrontFrame front(list);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(list->isVisible());

    front.raise();
    EXPECT_EQ(topOf(*area), frame);
    EXPECT_TRUE(other->isVisible());
}

// A window of its own is its own frame.
TEST(FrontFrame, AWindowOfItsOwnIsShown)
{
    QWidget window;
    const FrontFrame front(&window);
    EXPECT_TRUE(window.isVisible());
    front.raise();
    EXPECT_TRUE(window.isVisible());
}
