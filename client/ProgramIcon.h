#pragma once

#include <QIcon>
#include <QString>

class QMdiArea;

namespace quiv::client {

// The program's own icon, the picture its desktop entry shows ("quivdesk", "quivconsole"),
// drawn from the copy the program carries. Its pictures are plain shapes: rounded rectangles,
// circles and straight-edged paths filled with a colour. An unknown name gives an empty icon.
QIcon programIcon(const QString &program);

// Every child window of the area shows `icon` in its title bar, whatever icon the main window
// shows at the time.
void showIconOnChildren(QMdiArea &area, const QIcon &icon);

} // namespace quiv::client
