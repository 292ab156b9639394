// The owner of the windows kept one of a kind: a second opening gets the same window, a closed
// one frees its name, and each owner keeps its own.
#include "desk/common/KeptWindows.h"
#include "desk/common/ClientContext.h"
#include "desk/common/Services.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quiv::desk::common;

namespace {

// A window deleted on close, as the list windows in the main window's area are.
QWidget *closingWindow()
{
    auto *w = new QWidget;
    w->setAttribute(Qt::WA_DeleteOnClose);
    return w;
}

// Runs the deletions a close posted.
void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(KeptWindows, OpenTwiceCloseAndOpenAgain)
{
    KeptWindows windows;
    int makes = 0;
    const auto make = [&] {
        ++makes;
        return closingWindow();
    };
    bool made = false;
    QPointer<QWidget> first = windows.keep<QWidget>(QStringLiteral("Receipts"), make, &made);
    ASSERT_TRUE(first);
    EXPECT_TRUE(made);
    // The second opening brings the same window; nothing new is made.
    EXPECT_EQ(windows.keep<QWidget>(QStringLiteral("Receipts"), make, &made), first.data());
    EXPECT_FALSE(made);
    EXPECT_EQ(makes, 1);
    EXPECT_EQ(windows.find<QWidget>(QStringLiteral("Receipts")), first.data());

    // Closed by the user: the name is free and the next opening makes a new window.
    first->show();
    first->close();
    settle();
    ASSERT_FALSE(first);
    EXPECT_EQ(windows.find<QWidget>(QStringLiteral("Receipts")), nullptr);
    QWidget *second = windows.keep<QWidget>(QStringLiteral("Receipts"), make, &made);
    EXPECT_TRUE(made);
    EXPECT_EQ(makes, 2);
    EXPECT_EQ(windows.keep<QWidget>(QStringLiteral("Receipts"), make, &made), second);
    EXPECT_FALSE(made);
    delete second;
    EXPECT_EQ(windows.find<QWidget>(QStringLiteral("Receipts")), nullptr);
}

TEST(KeptWindows, NamesAndClassesAreApart)
{
    KeptWindows windows;
    auto *receipts = windows.keep<QWidget>(QStringLiteral("Receipts"), [] { return new QWidget; });
    auto *pos = windows.keep<QLabel>(QStringLiteral("POs"), [] { return new QLabel; });
    EXPECT_NE(receipts, pos);
    // A name asked for as another class holds nothing of that class; the window stays kept.
    EXPECT_EQ(windows.find<QLabel>(QStringLiteral("Receipts")), nullptr);
    EXPECT_EQ(windows.find<QWidget>(QStringLiteral("POs")), pos);
    EXPECT_EQ(windows.find<QLabel>(QStringLiteral("POs")), pos);
    // Letter case is part of the name.
    EXPECT_EQ(windows.find<QWidget>(QStringLiteral("receipts")), nullptr);

    // The window a command acts on is put in place of the one before; nullptr frees the name.
    windows.put(QStringLiteral("Receipts"), pos);
    EXPECT_EQ(windows.find<QWidget>(QStringLiteral("Receipts")), pos);
    windows.put(QStringLiteral("Receipts"), nullptr);
    EXPECT_EQ(windows.find<QWidget>(QStringLiteral("Receipts")), nullptr);
    delete receipts;
    delete pos;
}

TEST(KeptWindows, AMakeThatGivesNothingKeepsNothing)
{
    KeptWindows windows;
    bool made = true;
    int makes = 0;
    EXPECT_EQ(windows.keep<QWidget>(
                  QStringLiteral("Agencies"),
                  [&]() -> QWidget * {
                      ++makes;
                      return nullptr;
                  },
                  &made),
              nullptr);
    EXPECT_FALSE(made);
    // The next opening tries again.
    QWidget *w = windows.keep<QWidget>(
        QStringLiteral("Agencies"),
        [&] {
            ++makes;
            return new QWidget;
        },
        &made);
    EXPECT_TRUE(made);
    EXPECT_EQ(makes, 2);
    delete w;
}

TEST(KeptWindows, ServicesKeepInTheirOwnOwner)
{
    KeptWindows own;
    ClientContext context([](const ClientContext &) { return Services{}; });
    Services s = context.services();
    EXPECT_EQ(&s.keptWindows(), &context.keptWindows());
    s.windows = &own;
    EXPECT_EQ(&s.keptWindows(), &own);
    QWidget *w =
        s.keptWindows().keep<QWidget>(QStringLiteral("Transfers"), [] { return new QWidget; });
    EXPECT_EQ(own.find<QWidget>(QStringLiteral("Transfers")), w);
    EXPECT_EQ(context.keptWindows().find<QWidget>(QStringLiteral("Transfers")), nullptr);
    // Services made without an owner keep nothing anywhere: asking them for one is refused.
    EXPECT_THROW(Services{}.keptWindows(), std::logic_error);
    delete w;
}

TEST(KeptWindows, EachContextKeepsItsOwnWindows)
{
    // Services a context makes, at any moment, keep their windows with the context.
    ClientContext first([](const ClientContext &) { return Services{}; });
    ClientContext second([](const ClientContext &) { return Services{}; });
    QWidget *w = first.services().keptWindows().keep<QWidget>(QStringLiteral("Receipts"),
                                                              [] { return new QWidget; });
    EXPECT_EQ(first.services().keptWindows().find<QWidget>(QStringLiteral("Receipts")), w);
    EXPECT_EQ(second.keptWindows().find<QWidget>(QStringLiteral("Receipts")), nullptr);
    EXPECT_EQ(second.services().keptWindows().find<QWidget>(QStringLiteral("Receipts")), nullptr);
    delete w;
}

} // namespace
