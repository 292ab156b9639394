#pragma once

class QMdiArea;

namespace quiv::client {

// When the active child window of the work area closes (or a kept one is hidden), the child in
// front of the others that are left becomes the active one, wherever the focus went, so that
// what follows the active child (the tool bar, the status band) follows it at once. A minimised
// child is passed by; with none left to show, no child is active.
void activateNextOnClose(QMdiArea &area);

} // namespace quiv::client
