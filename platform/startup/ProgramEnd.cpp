/*
 * Remembers the end and its exit code in process-wide state before touching the event loop,
 * because exit() has no effect on a loop not yet started.
 */
#include "platform/startup/ProgramEnd.h"

#include <QCoreApplication>

namespace quiv {
namespace {

bool g_ending = false;
int g_exitCode = 0;

} // namespace

void endProgram(int exitCode)
{
    g_ending = true;
    g_exitCode = exitCode;
    if (QCoreApplication::instance())
        QCoreApplication::exit(exitCode);
}

bool programEnding() { return g_ending; }
int programExitCode() { return g_exitCode; }

void resetProgramEnd()
{
    g_ending = false;
    g_exitCode = 0;
}

} // namespace quiv
