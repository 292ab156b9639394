/*
 * Turns the user's answer, or the outcome of a save, into whether a form may go on closing.
 */
#include "client/SaveQuestion.h"

#include "platform/dialogs/Dialogs.h"

#include <QString>

namespace quiv::client {

bool mayCloseUnsaved(Dialogs &dialogs, const std::function<bool()> &save)
{
    switch (dialogs.askYesNoCancel(QStringLiteral("Do you want to save changes?"))) {
    case Dialogs::Answer::Yes:
        return save();
    case Dialogs::Answer::No:
        return true;
    // Cancel and any other answer keep the form open, so edits are dropped only on No.
    default:
        return false;
    }
}

bool savedOrTold(Dialogs &dialogs, bool stillChanged)
{
    if (!stillChanged)
        return true;
    dialogs.inform(QStringLiteral("Could not save data!"), {}, Dialogs::Icon::Critical);
    return false;
}

} // namespace quiv::client
