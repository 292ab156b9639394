// The start-up splash form: the first one placed, until the program unloads it and its closing
// deletes it; a splash form placed while it is there (the About box) is not the start-up one.
#include "client/SplashWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <gtest/gtest.h>

using namespace quiv::client;

namespace {

class Splash : public SplashWindow
{
public:
    Splash() : SplashWindow({}, nullptr) { place(); }
    using SplashWindow::startup;
};

// Runs the deletions a close posted.
void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(SplashWindow, TheFirstPlacedIsTheStartUpOneUntilItsClosingDeletesIt)
{
    ASSERT_EQ(Splash::startup(), nullptr);
    SplashWindow::unload(); // none there: nothing happens

    QPointer<Splash> first = new Splash;
    first->show();
    EXPECT_EQ(Splash::startup(), first.data());
    auto *about = new Splash;
    about->show();
    EXPECT_EQ(Splash::startup(), first.data());

    SplashWindow::unload();
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(about->isVisible());
    // Closed but not yet deleted, it is still the start-up one.
    EXPECT_EQ(Splash::startup(), first.data());
    settle();
    ASSERT_FALSE(first);
    EXPECT_EQ(Splash::startup(), nullptr);
    SplashWindow::unload();
    EXPECT_TRUE(about->isVisible());

    // With none left, the next one placed is the start-up one.
    QPointer<Splash> next = new Splash;
    EXPECT_EQ(Splash::startup(), next.data());
    delete next;
    EXPECT_EQ(Splash::startup(), nullptr);
    delete about;
}

} // namespace
