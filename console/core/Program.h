#pragma once

#include "platform/startup/ProgramEnd.h"
#include "platform/startup/ProgramVersion.h"
#include "platform/startup/SingleInstance.h"

#include <QString>

namespace quiv::console {

// The program's title: caption of message boxes, application name of its own settings.
inline const QString kProgramTitle = QStringLiteral("quivconsole");

using quiv::endProgram;
using quiv::formatVersion;
using quiv::programEnding;
using quiv::programExitCode;
using quiv::programVersion;
using quiv::resetProgramEnd;
using quiv::revisionLabel;
using quiv::SingleInstance;

} // namespace quiv::console
