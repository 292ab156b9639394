#include "console/startup/frmSplash.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quiv::console {

frmSplash::frmSplash(QWidget *parent) : SplashWindow({}, parent)
{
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
    makeRevisionLabel();
    makeProgressBar();
    makeOKButton();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->addWidget(title);
    layout->addWidget(Label1);
    layout->addWidget(lblStatus);
    layout->addWidget(lblConnection);
    layout->addStretch();
    layout->addWidget(ProgressBar1);
    layout->addWidget(cmdSplash, 0, Qt::AlignCenter);
    place();
}

frmSplash::~frmSplash() = default;

frmSplash *frmSplash::current() { return qobject_cast<frmSplash *>(startup()); }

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

} // namespace quiv::console
