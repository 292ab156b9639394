#include "client/SplashWindow.h"

#include "platform/startup/ProgramVersion.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace quiv::client {
namespace {
QPointer<SplashWindow> g_startup;
}

SplashWindow::SplashWindow(Qt::WindowFlags flags, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | flags)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
}

SplashWindow::~SplashWindow() = default;

SplashWindow *SplashWindow::startup() { return g_startup.data(); }

void SplashWindow::unload()
{
    if (g_startup)
        g_startup->close();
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
    if (!g_startup)
        g_startup = this;
}

} // namespace quiv::client
