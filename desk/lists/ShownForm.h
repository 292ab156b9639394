#pragma once

class QWidget;

namespace quiv::desk::lists {

// A form a list opened comes to the user as a window they can work in: one they had minimized
// comes back at its normal size.
void showNormalIfMinimized(QWidget *form);

} // namespace quiv::desk::lists
