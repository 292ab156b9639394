#include "desk/shell/frmSplash.h"

#include "desk/shell/SplashFields.h"
#include "desk/shell/Workstation.h"
#include "platform/dialogs/Dialogs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <system_error>
#include <utility>

namespace quiv::desk {
namespace {

QFont splashFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(8.25);
    return f;
}

// The program's picture: the maker's and the product's names over a plain gradient.
void paintPicture(QPainter &p, const QRect &area, const QFont &font)
{
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    sky.setColorAt(1, QColor(0x0f, 0x2a, 0x44));
    p.fillRect(area, sky);
    p.setPen(QColor(0xff, 0xd8, 0x66));
    QFont maker = font;
    maker.setPointSize(12);
    maker.setBold(true);
    p.setFont(maker);
    p.drawText(QRect(0, 36, area.width(), 24), Qt::AlignHCenter, QStringLiteral("ZARN"));
    QFont product = font;
    product.setPointSize(28);
    product.setBold(true);
    p.setFont(product);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 62, area.width(), 50), Qt::AlignHCenter, QStringLiteral("Orvindale"));
    QFont client = font;
    client.setPointSize(11);
    p.setFont(client);
    p.drawText(QRect(0, 112, area.width(), 24), Qt::AlignHCenter, QStringLiteral("Client"));
}

// Whether `picture` was painted for the form as it is now: its size, pixel ratio and dots per
// inch.
bool paintedFor(const QImage &picture, const QWidget &form)
{
    return picture.deviceIndependentSize() == QSizeF(form.size())
        && picture.devicePixelRatio() == form.devicePixelRatioF()
        && picture.logicalDpiY() == form.logicalDpiY()
        && picture.logicalDpiX() == form.logicalDpiX();
}

} // namespace

frmSplash::frmSplash(QWidget *parent, SplashPicture *picture)
    : SplashOf(Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus, parent),
      m_ahead(picture)
{
    setWindowTitle(QStringLiteral("*"));
    setFont(splashFont());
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
    QPainter p(this);
    if (m_ahead) {
        m_picture = m_ahead->take(*this, font());
        m_ahead = nullptr;
    }
    if (!m_picture.isNull() && paintedFor(m_picture, *this)) {
        p.drawImage(QPoint(0, 0), m_picture);
        return;
    }
    m_picture = QImage();
    paintPicture(p, rect(), font());
}

SplashPicture::SplashPicture()
{
    // Without a screen the form paints its own picture, if it shows at all.
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const qreal ratio = screen->devicePixelRatio();
    // A window's fonts are sized by the whole dots per inch of its screen.
    const int dpi = qRound(screen->logicalDotsPerInchY());
    // The form's font is its own resolved against the application's; the worker takes the
    // application's as a description, not a font object the window thread uses too.
    const QString applicationFont = QApplication::font().toString();
    try {
        m_worker = std::thread([this, ratio, dpi, applicationFont] {
            QFont application;
            application.fromString(applicationFont);
            const QFont font = splashFont().resolve(application);
            const QSize size = client::SplashWindow::kSize;
            // The window's own format, so that the copy is what the window would have painted.
            QImage image(size * ratio, QImage::Format_RGB32);
            image.setDevicePixelRatio(ratio);
            const int dotsPerMeter = qRound(dpi / 0.0254);
            image.setDotsPerMeterX(dotsPerMeter);
            image.setDotsPerMeterY(dotsPerMeter);
            {
                QPainter p(&image);
                paintPicture(p, QRect(QPoint(0, 0), size), font);
            }
            m_image = std::move(image);
            m_font = font.toString();
        });
    } catch (const std::system_error &) {
        // No worker to be had: the picture is painted on the window thread when first shown.
    }
}

SplashPicture::~SplashPicture()
{
    if (m_worker.joinable())
        m_worker.join();
}

QImage SplashPicture::take(const QWidget &form, const QFont &font)
{
    if (m_worker.joinable())
        m_worker.join();
    QImage image = std::exchange(m_image, QImage());
    if (image.isNull() || !paintedFor(image, form) || m_font != font.toString())
        return {};
    return image;
}

} // namespace quiv::desk
