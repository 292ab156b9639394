#include "console/startup/frmSplash.h"

#include "console/core/Program.h"


#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace quiv::console {
namespace {
QPointer<frmSplash> g_current;
}

frmSplash::frmSplash(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x1f, 0x4e, 0x79));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    auto *title = new QLabel(QStringLiteral("Orvindale"), this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);

    lblStatus = new QLabel(this);
    lblStatus->setAlignment(Qt::AlignCenter);
    lblStatus->hide();
    lblConnection = new QLabel(this);
    lblConnection->setAlignment(Qt::AlignCenter);
    lblConnection->hide();
    Label1 = new QLabel(revisionLabel(), this);
    Label1->setAlignment(Qt::AlignCenter);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->hide();
    cmdSplash = new QPushButton(QStringLiteral("&OK"), this);
    cmdSplash->setDefault(true);
    connect(cmdSplash, &QPushButton::clicked, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->addWidget(title);
    layout->addWidget(Label1);
    layout->addWidget(lblStatus);
    layout->addWidget(lblConnection);
    layout->addStretch();
    layout->addWidget(ProgressBar1);
    layout->addWidget(cmdSplash, 0, Qt::AlignCenter);
    resize(480, 300);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    if (!g_current)
        g_current = this;
}

frmSplash::~frmSplash() = default;

frmSplash *frmSplash::current() { return g_current.data(); }

void frmSplash::showProgress(const QString &connection, const QString &status)
{
    lblConnection->setText(connection);
    lblConnection->setVisible(!connection.isEmpty());
    lblStatus->setText(status);
    lblStatus->show();
    cmdSplash->hide();
    repaint();
    QCoreApplication::processEvents();
}

void frmSplash::showAbout(const QString &database)
{
    lblStatus->setText(QStringLiteral("quivconsole, the administration program"));
    lblStatus->show();
    lblConnection->setText(database.isEmpty() ? QStringLiteral("Not connected to a database")
                                              : QStringLiteral("Database: ") + database);
    lblConnection->setWordWrap(true);
    lblConnection->show();
}

void frmSplash::unload()
{
    if (g_current)
        g_current->close();
}

} // namespace quiv::console
