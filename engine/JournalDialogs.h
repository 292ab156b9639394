#pragma once

#include "platform/dialogs/UnattendedDialogs.h"

namespace quiv::engine {

// The engine's answers to the members' questions and notices: the unattended ones, each text
// one line on standard error, which the user's service manager keeps in the journal (with its
// priority) and a bus daemon that started the engine passes on as its own output. Connection
// passwords are masked.
class JournalDialogs final : public UnattendedDialogs
{
protected:
    void journal(int priority, const QString &line) override;
};

} // namespace quiv::engine
