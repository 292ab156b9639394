#pragma once

#include <QString>

class QWidget;

namespace quiv {

// Shows an HTML user guide shipped with the program in a window of its own (Escape closes it);
// links between its pages work, links out open in the desktop's browser. False when the file
// cannot be read.
bool showHelpFile(const QString &path, const QString &title, QWidget *parent = nullptr);

} // namespace quiv
