#pragma once

class QCoreApplication;

namespace quiv {
class Dialogs;
}

namespace quiv::ui {

// Every date box of the program (a QDateTimeEdit that shows a date) takes a date typed in one
// go, with or without separators, wherever its cursor stands: the typed text replaces the date
// and is read, as text::readDate reads it within the box's range, when the clerk leaves the box
// or presses Enter. A date that is refused is told through `dialogs` (the program's own when
// null) and the box keeps its date and the focus.
void installDateTyping(QCoreApplication *application, Dialogs *dialogs = nullptr);

} // namespace quiv::ui
