#pragma once

// Ending a desktop program from anywhere in its start-up or its windows.
namespace quiv {

// Ends the program: the event loop stops, or does not start when start-up has not finished.
void endProgram(int exitCode = 0);
bool programEnding();
int programExitCode();
void resetProgramEnd(); // tests

} // namespace quiv
