#pragma once

#include <functional>

namespace quiv {
class Dialogs;
}

namespace quiv::client {

// The closing question of a form with unsaved edits, "Do you want to save changes?" (Yes, No,
// Cancel): true when the form may close. No lets it close with the edits dropped, Cancel keeps
// it; Yes runs `save`, whose answer is whether the edits were saved.
bool mayCloseUnsaved(Dialogs &dialogs, const std::function<bool()> &save);

// The end of a save that leaves its form's changed flag set when it failed: then "Could not
// save data!" and false; true when nothing is left unsaved.
bool savedOrTold(Dialogs &dialogs, bool stillChanged);

} // namespace quiv::client
