#pragma once

#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QObject;

namespace quiv::client {

// Calls `framed` for every child window of the area: those it holds now, and each one added
// later as soon as it is a whole sub-window (polished), before it first shows. The watch ends
// with `owner`, which must live on the area's thread.
void watchSubWindows(QMdiArea &area, QObject &owner,
                     std::function<void(QMdiSubWindow *)> framed);

} // namespace quiv::client
