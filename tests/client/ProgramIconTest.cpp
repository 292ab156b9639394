// The programs' icons, and the child windows that show them.
#include "client/ProgramIcon.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>

#include <gtest/gtest.h>

namespace quiv::test {
namespace {

// Each program's picture: the colour of its rounded square, clear corners.
TEST(ProgramIcon, EachProgramHasItsOwnPicture)
{
    const struct
    {
        const char *program;
        QRgb square;
    } cases[] = {{"quivdesk", qRgb(0x2e, 0x7d, 0x32)}, {"quivconsole", qRgb(0x37, 0x47, 0x4f)}};
    // The trace names the program in a failure, as both cases share the same checks.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program);
        const QIcon icon = client::programIcon(QLatin1String(c.program));
        ASSERT_FALSE(icon.isNull());
        const QImage image = icon.pixmap(64, 64).toImage();
        // Fatal on a mismatch, since the pixel positions below hold only for a 64 by 64 image.
        ASSERT_EQ(image.size(), QSize(64, 64));
        // The mask drops the alpha byte, so only red, green and blue are compared.
        EXPECT_EQ(image.pixel(6, 32) & 0xffffff, c.square & 0xffffff);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    }
    // An unknown name gives a null icon, not another program's picture.
    EXPECT_TRUE(client::programIcon(QStringLiteral("nothing")).isNull());
}

// One child is added before the call and one after it, so both those already there and later ones
// are covered.
TEST(ProgramIcon, ChildWindowsShowItWhateverTheMainWindowShows)
{
    QMainWindow main;
    auto *area = new QMdiArea;
    main.setCentralWidget(area);
    QMdiSubWindow *before = area->addSubWindow(new QLabel(QStringLiteral("Users")));
    const QIcon icon = client::programIcon(QStringLiteral("quivconsole"));
    client::showIconOnChildren(*area, icon);
    QMdiSubWindow *after = area->addSubWindow(new QLabel(QStringLiteral("Groups")));
    main.show();
    QApplication::processEvents();
    // The tray's picture on the main window.
    QPixmap other(16, 16);
    other.fill(Qt::red);
    main.setWindowIcon(QIcon(other));
    // Copies of a QIcon share their cache key, so equal keys mean the children still show the
    // given icon and not the red one set on the main window.
    for (QMdiSubWindow *sub : {before, after})
        EXPECT_EQ(sub->windowIcon().cacheKey(), icon.cacheKey())
            << sub->windowTitle().toStdString();
}

} // namespace
} // namespace quiv::test
