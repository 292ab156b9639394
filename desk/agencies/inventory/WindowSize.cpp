/*
 * Converts window sizes between pixels and twips and keeps them as decimal text in the settings,
 * so that a dialog takes back on opening what it kept when it last closed. Both ways use
 * kTwipsPerPixel, so a kept size returns as the same number of pixels.
 */
#include "desk/agencies/inventory/WindowSize.h"

#include "client/Twips.h"
#include "platform/settings/Settings.h"

#include <QWidget>

#include <cmath>

namespace quiv::desk::agencies::inventory {
namespace {

const QString kSection = QStringLiteral("Settings");

} // namespace

int pixels(int twips) { return int(std::lround(twips / double(client::kTwipsPerPixel))); }

void restoreSize(QWidget &window, const QString &program, const QString &widthKey,
                 const QString &heightKey)
{
    if (window.isMaximized() || window.isMinimized())
        return;
    bool wide = false;
    bool high = false;
    const int w = settings::getSetting(program, kSection, widthKey).toInt(&wide);
    const int h = settings::getSetting(program, kSection, heightKey).toInt(&high);
    // Each side has its own check: toInt reports false for missing or non-numeric text, so one bad
    // value does not stop the other from being applied.
    if (wide && w > 0)
        window.resize(pixels(w), window.height());
    if (high && h > 0)
        window.resize(window.width(), pixels(h));
}

void keepSize(const QWidget &window, const QString &program, const QString &widthKey,
              const QString &heightKey)
{
    if (window.isMinimized())
        return;
    settings::saveSetting(program, kSection, widthKey,
                          QString::number(window.width() * client::kTwipsPerPixel));
    settings::saveSetting(program, kSection, heightKey,
                          QString::number(window.height() * client::kTwipsPerPixel));
}

} // namespace quiv::desk::agencies::inventory
