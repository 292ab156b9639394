#pragma once

#include "client/Twips.h"

#include <QSize>
#include <QString>

class QWidget;

namespace quiv::desk::common {

// Window sizes are kept in twips (client::kTwipsPerPixel to a pixel) in the program's settings,
// section "Settings", each under a width key and a height key of its window's own.
using client::kTwipsPerPixel;

// The kept size in twips as written; a side that is missing, does not read as a whole number or
// is not above 0 is 0.
QSize keptTwips(const QString &program, const QString &widthKey, const QString &heightKey);

// Keeps `size` (in pixels) under the two keys, in twips.
void keepTwips(const QString &program, const QString &widthKey, const QString &heightKey,
               const QSize &size);

// Gives `window` its kept width and its kept height, each where one is kept; a window maximized
// or minimized keeps its size.
void restoreKeptSize(QWidget &window, const QString &program, const QString &widthKey,
                     const QString &heightKey);

} // namespace quiv::desk::common
