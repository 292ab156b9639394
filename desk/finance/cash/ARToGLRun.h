#pragma once

#include "dataserver/gl/ARToGL.h"
#include "desk/common/ClientContextFwd.h"
#include "desk/common/ReportOutput.h"
#include "desk/common/Services.h"

#include <optional>

namespace quiv::desk::finance::cash {

// "Where should the register go?" and what it needs of the window system.
using frmRegisterOutput = common::frmReportOutput;
using RegisterOutputServices = common::ReportOutputServices;

// Asks where the register `reportFile` goes; with `keptMode` "Export" only for the name of its
// PDF file, proposed in `folder` (empty: the user's documents) after the report and `today`. A
// name without ".pdf" gets it.
// Nothing when the clerk cancelled.
std::optional<gl::RegisterOutput> askRegisterOutput(const RegisterOutputServices &s,
                                                    const QString &reportFile,
                                                    const QString &keptMode, const QString &folder,
                                                    const QDate &today);

// Runs a register to its output; a preview is shown alone (the run waits until it is closed,
// so the clerk reads it before saying whether it printed correctly).
bool runRegister(const common::Services &s, const QString &reportFile, const QString &formula,
                 const gl::RegisterOutput &out);

// The AR to GL run of the menu ("mnuActionsARToGL").
void Post_ARToGL(common::ClientContext &context);

} // namespace quiv::desk::finance::cash
