#include "desk/shell/frmSplash.h"

#include "desk/shell/SplashFields.h"
#include "desk/shell/Workstation.h"
#include "platform/dialogs/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

namespace quiv::desk {

frmSplash::frmSplash(QWidget *parent)
    : SplashOf(Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus, parent)
{
    setWindowTitle(QStringLiteral("*"));
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(8.25);
    setFont(f);
    QLineEdit *helpPath = nullptr;
    makeParts([this, &helpPath] {
        Label2 = new QLabel(QStringLiteral("Orvindale Help Comments Path:"), this);
        Label2->setObjectName(QStringLiteral("Label2"));
        Label2->hide();
        helpPath = new QLineEdit(this);
        txtFields[kHelpCommentsPath] = helpPath;
        helpPath->setObjectName(QStringLiteral("txtFields_0"));
        helpPath->setReadOnly(true);
        helpPath->hide();
    });
    cmdActDelUGD = new QPushButton(QStringLiteral("Delete &UGD Files"), this);
    cmdActDelUGD->setObjectName(QStringLiteral("cmdActDelUGD"));
    cmdActDelUGD->hide();
    connect(cmdActDelUGD, &QPushButton::clicked, this, &frmSplash::cmdActDelUGD_Click);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdActDelUGD);
    buttons->addStretch();
    buttons->addWidget(cmdSplash);
    Frame frame;
    frame.margins = QMargins(28, 150, 28, 18);
    frame.lower = {Label2, helpPath};
    frame.buttons = buttons;
    frame.okShown = false;
    layOut(frame);
}

void frmSplash::cmdActDelUGD_Click()
{
    if (userFolder)
        deleteLayoutFiles(quiv::dialogs(), userFolder());
}

void frmSplash::paintEvent(QPaintEvent *)
{
    // The program's picture: the maker's and the product's names over a plain gradient.
    QPainter p(this);
    QLinearGradient sky(rect().topLeft(), rect().bottomLeft());
    sky.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    sky.setColorAt(1, QColor(0x0f, 0x2a, 0x44));
    p.fillRect(rect(), sky);
    p.setPen(QColor(0xff, 0xd8, 0x66));
    QFont maker = font();
    maker.setPointSize(12);
    maker.setBold(true);
    p.setFont(maker);
    p.drawText(QRect(0, 36, width(), 24), Qt::AlignHCenter, QStringLiteral("ZARN"));
    QFont product = font();
    product.setPointSize(28);
    product.setBold(true);
    p.setFont(product);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 62, width(), 50), Qt::AlignHCenter, QStringLiteral("Orvindale"));
    QFont client = font();
    client.setPointSize(11);
    p.setFont(client);
    p.drawText(QRect(0, 112, width(), 24), Qt::AlignHCenter, QStringLiteral("Client"));
}

} // namespace quiv::desk
