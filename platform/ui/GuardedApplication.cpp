/*
 * Delivers each event inside a catch-all, so that an exception from a handler becomes a report and
 * the event loop goes on.
 */
#include "platform/ui/GuardedApplication.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/DateTyping.h"

namespace quiv::ui {

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    installDateTyping(this);
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    // Taken before the handler runs: the receiver may be gone after a failure.
    const char *kind = receiver ? receiver->metaObject()->className() : "";
    const int type = event->type();
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportFailure(QStringLiteral("event %1 of %2").arg(type).arg(QLatin1String(kind)),
                      std::current_exception(), quiv::dialogs());
    }
    // Reached only after a failure: the event counts as handled, and its sender gets a normal
    // return.
    return true;
}

} // namespace quiv::ui
