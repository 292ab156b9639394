#include "desk/common/KeptSize.h"

#include "platform/settings/Settings.h"

#include <QWidget>

namespace quiv::desk::common {
namespace {

const QString kSection = QStringLiteral("Settings");

int keptSide(const QString &program, const QString &key)
{
    bool ok = false;
    const int twips = settings::getSetting(program, kSection, key).toInt(&ok);
    return ok && twips > 0 ? twips : 0;
}

} // namespace

QSize keptTwips(const QString &program, const QString &widthKey, const QString &heightKey)
{
    return {keptSide(program, widthKey), keptSide(program, heightKey)};
}

void keepTwips(const QString &program, const QString &widthKey, const QString &heightKey,
               const QSize &size)
{
    settings::saveSetting(program, kSection, widthKey,
                          QString::number(size.width() * kTwipsPerPixel));
    settings::saveSetting(program, kSection, heightKey,
                          QString::number(size.height() * kTwipsPerPixel));
}

void restoreKeptSize(QWidget &window, const QString &program, const QString &widthKey,
                     const QString &heightKey)
{
    if (window.isMaximized() || window.isMinimized())
        return;
    const QSize kept = keptTwips(program, widthKey, heightKey);
    if (kept.width() > 0)
        window.resize(kept.width() / kTwipsPerPixel, window.height());
    if (kept.height() > 0)
        window.resize(window.width(), kept.height() / kTwipsPerPixel);
}

} // namespace quiv::desk::common
