/*
 * Builds and places a splash window, and finds the start-up one again without a global pointer.
 * makeParts() must run before layOut(), which uses the label, progress bar and button it creates
 * and ends by calling place(). There the window is marked as the start-up one if no other holds
 * the mark, and unload() later closes whichever has it.
 */
#include "client/SplashWindow.h"

#include "platform/startup/ProgramVersion.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace quiv::client {

SplashWindow::SplashWindow(Qt::WindowFlags flags, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | flags)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The white text is set on the window's palette, from which child labels take their colour.
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
}

SplashWindow *SplashWindow::startup()
{
    // The application holds its windows until they are deleted; the start-up one is among
    // them until its closing has deleted it.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // The mark is tested as well as the class, since other splash windows may be open without
        // it.
        if (auto *splash = qobject_cast<SplashWindow *>(window); splash && splash->m_startup)
            return splash;
    }
    return nullptr;
}

void SplashWindow::unload()
{
    // With no start-up window left this does nothing, so repeated calls do no harm.
    if (SplashWindow *splash = startup())
        splash->close();
}

void SplashWindow::makeParts(const std::function<void()> &ownParts)
{
    Label1 = new QLabel(revisionLabel(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    // The program's parts are created before the OK button, which puts them ahead of it in the
    // default tab order.
    if (ownParts)
        ownParts();
    cmdSplash = new QPushButton(QStringLiteral("&OK"), this);
    cmdSplash->setObjectName(QStringLiteral("cmdSplash"));
    cmdSplash->setDefault(true);
    connect(cmdSplash, &QPushButton::clicked, this, &QWidget::close);
}

void SplashWindow::layOut(const Frame &frame)
{
    // A hidden widget takes no room in a layout, so the button may still be added below.
    if (!frame.okShown)
        cmdSplash->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(frame.margins);
    const auto add = [layout](const QList<QWidget *> &parts) {
        for (QWidget *part : parts)
            layout->addWidget(part);
    };
    add(frame.top);
    layout->addWidget(Label1);
    add(frame.middle);
    layout->addStretch();
    add(frame.lower);
    layout->addWidget(ProgressBar1);
    // The frame's own button row replaces the centred OK button, which is then not added here.
    if (frame.buttons)
        layout->addLayout(frame.buttons);
    else
        layout->addWidget(cmdSplash, 0, Qt::AlignCenter);
    place();
}

void SplashWindow::place()
{
    // The size is set first because the centring below subtracts the middle of rect().
    resize(kSize);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // This window is not yet marked, so startup() can only find another one. A later splash stays
    // unmarked while the first still exists.
    if (!startup())
        m_startup = true;
}

} // namespace quiv::client
