#include "client/SplashWindow.h"

#include "platform/startup/ProgramVersion.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace quiv::client {

SplashWindow::SplashWindow(Qt::WindowFlags flags, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | flags)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
}

SplashWindow::~SplashWindow() = default;

SplashWindow *SplashWindow::startup()
{
    // The application holds its windows until they are deleted; the start-up one is among
    // them until its closing has deleted it.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *splash = qobject_cast<SplashWindow *>(window); splash && splash->m_startup)
            return splash;
    }
    return nullptr;
}

void SplashWindow::unload()
{
    if (SplashWindow *splash = startup())
        splash->close();
}

void SplashWindow::makeRevisionLabel()
{
    Label1 = new QLabel(revisionLabel(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
}

void SplashWindow::makeProgressBar()
{
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
}

void SplashWindow::makeOKButton()
{
    cmdSplash = new QPushButton(QStringLiteral("&OK"), this);
    cmdSplash->setObjectName(QStringLiteral("cmdSplash"));
    cmdSplash->setDefault(true);
    connect(cmdSplash, &QPushButton::clicked, this, &QWidget::close);
}

void SplashWindow::place()
{
    resize(480, 300);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    if (!startup())
        m_startup = true;
}

} // namespace quiv::client
