/*
 * Catches what escapes a command and turns it into a journal line and a message. Failures travel
 * as exception_ptr, so one place finds their text whatever their type. The journal goes to an
 * installed sink, or else to syslog and Qt's warning output.
 */
#include "platform/ui/CommandGuard.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/ui/BusyCursor.h"

#include <QCoreApplication>

#include <syslog.h>

#include <exception>
#include <mutex>

namespace quiv::ui {
namespace {

std::mutex g_sinkMutex;
JournalSink g_sink;

} // namespace

void setJournalSink(JournalSink sink)
{
    const std::lock_guard lock(g_sinkMutex);
    g_sink = std::move(sink);
}

void journal(const QString &line)
{
    {
        // The lock is held while the sink runs, so a sink must not call journal() or
        // setJournalSink() itself.
        const std::lock_guard lock(g_sinkMutex);
        if (g_sink) {
            g_sink(line);
            return;
        }
    }
    const QByteArray text = line.toUtf8();
    // The text is passed as an argument because a percent sign in it would otherwise be read as a
    // format.
    syslog(LOG_USER | LOG_ERR, "%s", text.constData());
    qWarning("%s", text.constData());
}

QString describeFailure(std::exception_ptr failure)
{
    // Rethrowing is how the stored exception's type is reached; the pointer must not be null.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("An unexpected failure stopped the command.");
    }
}

bool runCommand(const QString &name, const std::function<void()> &command)
{
    return runCommand(name, command, quiv::dialogs());
}

bool runCommand(const QString &name, const std::function<void()> &command, Dialogs &dialogs)
{
    try {
        command();
        return true;
    } catch (...) {
        reportFailure(name, std::current_exception(), dialogs);
    }
    return false;
}

void reportFailure(const QString &name, std::exception_ptr failure, Dialogs &dialogs)
{
    // The pointer is restored before the message waits for the user, and the journal is written
    // first so that a failing message still leaves a record.
    restorePointer();
    const QString text = describeFailure(failure);
    journal(QStringLiteral("%1: command %2 failed: %3")
                .arg(QCoreApplication::applicationName(), name, text));
    try {
        dialogs.inform(text, {}, Dialogs::Icon::Critical);
    } catch (...) {
        // The message itself failed: the journal line is all there is.
    }
}

} // namespace quiv::ui
