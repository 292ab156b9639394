#include "console/startup/frmSplash.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

namespace quiv::console {

frmSplash::frmSplash(QWidget *parent) : SplashOf({}, parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x1f, 0x4e, 0x79));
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
    makeParts();
    Frame frame;
    frame.margins = QMargins(32, 24, 32, 24);
    frame.top = {title};
    frame.middle = {lblStatus, lblConnection};
    layOut(frame);
}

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
