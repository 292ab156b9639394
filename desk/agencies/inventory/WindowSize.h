#pragma once

#include <QString>

class QWidget;

namespace quiv::desk::agencies::inventory {

// Window sizes kept in twips in the program's settings, section "Settings".
int pixels(int twips);
// Takes the kept size; a missing or unreadable value leaves the window as it is.
void restoreSize(QWidget &window, const QString &program, const QString &widthKey,
                 const QString &heightKey);
// Keeps the size, unless the window is minimized.
void keepSize(const QWidget &window, const QString &program, const QString &widthKey,
              const QString &heightKey);

} // namespace quiv::desk::agencies::inventory
