// The child window in front becomes the active one when the active child closes.
#include "client/ChildActivation.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace quiv::test {
namespace {

// A main window with a box beside its work area (as the menu map stands beside it), which the
// focus may go to when a child closes.
class ChildActivation : public ::testing::Test
{
protected:
    ChildActivation()
    {
        auto *central = new QWidget;
        auto *layout = new QHBoxLayout(central);
        layout->addWidget(beside);
        layout->addWidget(area);
        main.setCentralWidget(central);
        client::activateNextOnClose(*area);
        main.resize(800, 600);
        main.show();
        QApplication::setActiveWindow(&main);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    }

    QMdiSubWindow *open(const QString &name, bool kept = false)
    {
        auto *box = new QLineEdit;
        box->setObjectName(name);
        box->setWindowTitle(name);
        QMdiSubWindow *sub = area->addSubWindow(box);
        sub->setAttribute(Qt::WA_DeleteOnClose, !kept);
        sub->show();
        area->setActiveSubWindow(sub);
        box->setFocus();
        return sub;
    }

    std::string active() const
    {
        QMdiSubWindow *sub = area->activeSubWindow();
        return sub ? sub->widget()->objectName().toStdString() : std::string();
    }

    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    QMainWindow main;
    QLineEdit *beside = new QLineEdit;
    QMdiArea *area = new QMdiArea;
};

TEST_F(ChildActivation, TheChildInFrontTakesOverFromOnePutAwayOrClosed)
{
    QMdiSubWindow *donors = open(QStringLiteral("Donors"));
    QMdiSubWindow *orders = open(QStringLiteral("Orders"));
    QMdiSubWindow *minimised = open(QStringLiteral("Products"));
    minimised->showMinimized();
    QMdiSubWindow *users = open(QStringLiteral("Users"));
    QMdiSubWindow *donor = open(QStringLiteral("Donor"), true);
    QSignalSpy activations(area, &QMdiArea::subWindowActivated);

    // A form kept for the run is put away by hiding its frame; the focus went to the box
    // beside the area, as it may.
    beside->setFocus();
    donor->hide();
    settle();
    EXPECT_EQ(active(), "Users");
    ASSERT_FALSE(activations.isEmpty());
    EXPECT_EQ(activations.last().at(0).value<QMdiSubWindow *>(), users);

    // The minimised one is passed by.
    beside->setFocus();
    users->hide();
    settle();
    EXPECT_EQ(active(), "Orders");
    EXPECT_EQ(activations.last().at(0).value<QMdiSubWindow *>(), orders);

    // A child in the background going leaves the active one as it is.
    donors->close();
    settle();
    EXPECT_EQ(active(), "Orders");

    // Closed for good, the active one hands over too.
    orders->close();
    settle();
    EXPECT_EQ(active(), "Products");

    // The main window hidden and shown again hides no child of its own.
    main.hide();
    settle();
    main.show();
    settle();
    EXPECT_FALSE(minimised->isHidden());
}

} // namespace
} // namespace quiv::test
