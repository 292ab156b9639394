#pragma once

class QMdiArea;

namespace quiv::client {

// The keys of the child windows in a main window's work area. Ctrl+F4 closes the active child
// as its close button does, so its save question may keep it open; Ctrl+F6 and Ctrl+Tab
// activate the next child, Ctrl+Shift+F6 and Ctrl+Shift+Tab the previous. A Ctrl+Tab in a tab
// control of the child with more than one page turns its pages instead; Ctrl+F6 always moves
// on. With no child open the keys do nothing.
void bindChildWindowKeys(QMdiArea &area);

} // namespace quiv::client
