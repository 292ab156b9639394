#include "platform/ui/UpdateLock.h"
#include "platform/ui/WindowPlace.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QScreen>
#include <QScopeGuard>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace quiv;

namespace {

TEST(WindowPlace, AWindowLiesInsideItsRoomAMarginFromEveryEdge)
{
    const QRect room(0, 0, 1000, 800);
    const int m = ui::kWindowMargin;
    struct Case
    {
        const char *what;
        QRect wanted;
        QSize least;
        QRect placed;
    };
    const Case cases[] = {
        {"inside already", {100, 100, 300, 200}, {}, {100, 100, 300, 200}},
        {"against the top left corner", {0, 0, 300, 200}, {}, {m, m, 300, 200}},
        {"past the bottom", {100, 700, 300, 200}, {}, {100, 800 - m - 200, 300, 200}},
        {"past the right", {900, 100, 300, 200}, {}, {1000 - m - 300, 100, 300, 200}},
        {"left of the room", {-50, -40, 300, 200}, {}, {m, m, 300, 200}},
        {"taller than the room", {100, 50, 300, 2000}, {}, {100, m, 300, 800 - 2 * m}},
        {"larger than the room", {0, 0, 3000, 2000}, {}, {m, m, 1000 - 2 * m, 800 - 2 * m}},
        {"cannot shrink so far", {0, 0, 3000, 2000}, {990, 400}, {0, m, 990, 800 - 2 * m}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ui::placedInside(c.wanted, c.least, room), c.placed) << c.what;
    // A room of its own origin: the main window's work area starts where its bars end.
    EXPECT_EQ(ui::placedInside({0, 0, 200, 100}, {}, {0, 60, 1000, 800}),
              QRect(m, 60 + m, 200, 100));
}

TEST(WindowPlace, ATopLevelWindowOpensInsideTheScreen)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect room = screen->availableGeometry();
    QDialog tall;
    tall.resize(room.width() / 2, room.height() * 2);
    tall.move(room.left(), room.bottom() - 10);
    ui::placeOnScreen(&tall);
    const QRect placed(tall.pos(), tall.size());
    EXPECT_TRUE(room.contains(placed)) << placed.y() << " " << placed.height();
    EXPECT_GE(placed.top(), room.top() + ui::kWindowMargin);
    EXPECT_LE(placed.bottom(), room.bottom() - ui::kWindowMargin);

    // A window that fits keeps its size and is centred over the window it opens from.
    QWidget over;
    over.setGeometry(room.left() + 40, room.top() + 40, room.width() / 2, room.height() / 2);
    over.show();
    QDialog small;
    small.resize(200, 100);
    ui::placeOnScreen(&small, &over);
    EXPECT_EQ(small.size(), QSize(200, 100));
    EXPECT_LE(std::abs(small.frameGeometry().center().x() - over.frameGeometry().center().x()), 20);
}

// Counts what it draws.
class Painted : public QLabel
{
public:
    using QLabel::QLabel;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        QLabel::paintEvent(event);
    }
};

void letEventsRun()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A window opened in the main window while its drawing is stopped (a command chosen from a
// menu), with the window system's requests to draw coming in meanwhile, is drawn once the lock
// is released; the main window used to show the closed menu until it was resized. That takes a
// display with a window manager: the case runs itself again under Xvfb with openbox.
TEST(UpdateLock, AWindowOpenedWhileTheMainWindowWasLockedIsDrawnOnceReleased)
{
    const QString manager = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (qgetenv("QT_QPA_PLATFORM") != "xcb") {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty() || manager.isEmpty())
            GTEST_SKIP() << "needs xvfb-run and openbox";
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QStringLiteral("xvfb-run"),
                  {QStringLiteral("-a"), QStringLiteral("-s"),
                   QStringLiteral("-screen 0 1280x1000x24"), QCoreApplication::applicationFilePath(),
                   QStringLiteral("--gtest_filter=UpdateLock.*")});
        ASSERT_TRUE(run.waitForFinished(60000));
        EXPECT_EQ(run.exitCode(), 0) << run.readAll().toStdString();
        return;
    }
    QProcess windowManager;
    windowManager.start(manager, {});
    ASSERT_TRUE(windowManager.waitForStarted());
    const auto stop = qScopeGuard([&] {
        windowManager.terminate();
        windowManager.waitForFinished();
    });
    {
        // The window manager is up once it gives a window the focus; one shown while it was
        // still starting is shown again.
        QWidget probe;
        for (int attempt = 0; attempt < 20 && !probe.isActiveWindow(); ++attempt) {
            probe.hide();
            probe.show();
            QDeadlineTimer waited(500);
            while (!probe.isActiveWindow() && !waited.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        ASSERT_TRUE(probe.isActiveWindow());
    }
    // The main window comes up, and its drawing is stopped for a command before the window
    // system has asked it to draw.
    QMainWindow window;
    auto *area = new QMdiArea;
    window.setCentralWidget(area);
    window.resize(800, 600);
    window.show();
    letEventsRun();
    Painted *opened = nullptr;
    {
        const ui::UpdateLock lock(&window);
        EXPECT_FALSE(window.updatesEnabled());
        opened = new Painted(QStringLiteral("Unposted Deposits"));
        QMdiSubWindow *sub = area->addSubWindow(opened);
        sub->setGeometry(20, 20, 300, 200);
        sub->show();
        QDeadlineTimer command(300);
        while (!command.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(opened->paints, 0);
        {
            const ui::UpdateLock inner(&window); // a nested lock leaves it to the outer one
        }
        EXPECT_FALSE(window.updatesEnabled());
    }
    EXPECT_TRUE(window.updatesEnabled());
    letEventsRun();
    EXPECT_GT(opened->paints, 0);
}

} // namespace
