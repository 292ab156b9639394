/*
 * Keeps a non-owning atomic pointer to the current dialogs; while it is null, callers share one
 * unattended fallback.
 */
#include "platform/dialogs/Dialogs.h"

#include "platform/dialogs/UnattendedDialogs.h"

#include <atomic>

namespace quiv {
namespace {
std::atomic<Dialogs *> g_dialogs{nullptr};
}

Dialogs &dialogs()
{
    if (Dialogs *d = g_dialogs.load())
        return *d;
    static UnattendedDialogs fallback;
    return fallback;
}

void setDialogs(Dialogs *d) { g_dialogs.store(d); }

} // namespace quiv
