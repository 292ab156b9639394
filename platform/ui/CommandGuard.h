#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace quiv {
class Dialogs;
}

namespace quiv::ui {

// Every command a user starts (menu entry, button, key) runs inside runCommand: an exception
// that escapes the command becomes one message (through Dialogs) and one journal line, the
// pointer is restored, and the program goes on. `name` tells the journal which command failed.
// True when the command ended normally.
bool runCommand(const QString &name, const std::function<void()> &command);
bool runCommand(const QString &name, const std::function<void()> &command, Dialogs &dialogs);

// The same as a slot for connect(): guarded("mnuFileExit", [this] { close(); }). The slot
// takes no arguments; a command that needs the signal's calls runCommand itself.
template<typename F>
auto guarded(QString name, F command)
{
    return [name = std::move(name), command = std::move(command)] { runCommand(name, command); };
}

// What runCommand does with an exception that escaped a command.
void reportFailure(const QString &name, std::exception_ptr failure, Dialogs &dialogs);

// The message shown for an escaped exception: the data server's number and description where
// there are some, else the exception's own text.
QString describeFailure(std::exception_ptr failure);

// Where journal lines go: the system journal (syslog) and the program's error output. Tests
// catch them.
using JournalSink = std::function<void(const QString &line)>;
void setJournalSink(JournalSink sink); // an empty sink: back to the system journal
void journal(const QString &line);

} // namespace quiv::ui
