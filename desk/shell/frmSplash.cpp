#include "desk/shell/frmSplash.h"

#include "desk/shell/Workstation.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/startup/ProgramVersion.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace quiv::desk {
namespace {
QPointer<frmSplash> g_current;
}

frmSplash::frmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                          | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("*"));
    setAttribute(Qt::WA_DeleteOnClose);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(8.25);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    Label1 = new QLabel(revisionLabel(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    Label2 = new QLabel(QStringLiteral("Orvindale Help Comments Path:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->hide();
    txtFields[0] = new QLineEdit(this);
    txtFields[0]->setObjectName(QStringLiteral("txtFields_0"));
    txtFields[0]->setReadOnly(true);
    txtFields[0]->hide();
    cmdSplash = new QPushButton(QStringLiteral("&OK"), this);
    cmdSplash->setObjectName(QStringLiteral("cmdSplash"));
    cmdSplash->setDefault(true);
    cmdSplash->hide();
    cmdActDelUGD = new QPushButton(QStringLiteral("Delete &UGD Files"), this);
    cmdActDelUGD->setObjectName(QStringLiteral("cmdActDelUGD"));
    cmdActDelUGD->hide();
    connect(cmdSplash, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdActDelUGD, &QPushButton::clicked, this, &frmSplash::cmdActDelUGD_Click);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdActDelUGD);
    buttons->addStretch();
    buttons->addWidget(cmdSplash);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 150, 28, 18);
    layout->addWidget(Label1);
    layout->addStretch();
    layout->addWidget(Label2);
    layout->addWidget(txtFields[0]);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);
    resize(480, 300);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    if (!g_current)
        g_current = this;
}

frmSplash::~frmSplash() = default;

frmSplash *frmSplash::current() { return g_current.data(); }

void frmSplash::unload()
{
    if (g_current)
        g_current->close();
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
