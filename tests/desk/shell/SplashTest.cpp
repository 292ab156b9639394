#include "desk/shell/frmSplash.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using quiv::desk::frmSplash;
using quiv::desk::SplashPicture;

// The form's own painting, without the parts laid over it.
QImage ownPicture(frmSplash &form)
{
    QImage image(form.size(), QImage::Format_RGB32);
    form.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// The picture painted on the worker is the one the start-up form would have painted itself, to
// the pixel, and it is there to take.
TEST(SplashPictureTest, IsWhatTheFormPaints)
{
    SplashPicture ahead;
    frmSplash form;

    const QImage picture = ahead.take(form, form.font());
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), ownPicture(form));
    EXPECT_TRUE(ahead.take(form, form.font()).isNull()) << "taken once";
}

// A form that is not as the picture was painted for (another size, another font) paints its own
// instead of showing a picture that does not fit it.
TEST(SplashPictureTest, AFormItWasNotPaintedForPaintsItsOwn)
{
    const struct
    {
        const char *name;
        QSize size;
        const char *family;
    } forms[] = {
        {"wider", frmSplash::kSize + QSize(40, 0), nullptr},
        {"another font", frmSplash::kSize, "Liberation Mono"},
    };
    for (const auto &row : forms) {
        SCOPED_TRACE(row.name);
        SplashPicture ahead;
        frmSplash shown(nullptr, &ahead);
        frmSplash own;
        for (frmSplash *form : {&shown, &own}) {
            form->resize(row.size);
            if (row.family) {
                QFont font = form->font();
                font.setFamily(QLatin1String(row.family));
                form->setFont(font);
            }
        }
        EXPECT_EQ(shown.grab().toImage(), own.grab().toImage());
    }
}

} // namespace
