#pragma once

#include "dataserver/gl/ARToGL.h"
#include "desk/common/ClientContextFwd.h"
#include "desk/common/Services.h"

#include <QDialog>

#include <functional>
#include <optional>

class QPushButton;

namespace quiv::desk::finance::cash {

// "Where should the register go?": the preview, a PDF file the clerk names, or a printer chosen
// in the print dialog.
class frmRegisterOutput : public QDialog
{
public:
    enum Choice { kPreview, kPdf, kPrinter, kChoices };
    explicit frmRegisterOutput(const QString &reportTitle, QWidget *parent = nullptr);

    QPushButton *cmdChoice[kChoices]{};
    QPushButton *cmdCancel = nullptr;
    // The button pressed; nothing after Cancel or a close.
    std::optional<Choice> choice() const { return m_choice; }

private:
    std::optional<Choice> m_choice;
};

// What the run's questions about its registers need of the window system; tests replace them.
struct RegisterOutputServices
{
    QWidget *parent = nullptr;
    // Shows the choice (modal); default: exec().
    std::function<void(frmRegisterOutput &)> exec;
    // The PDF file for a register, proposed `proposed`; empty when the clerk cancelled.
    // Default: the save dialog.
    std::function<QString(const QString &proposed)> pdfFile;
};

// Asks where the register `reportFile` goes; with `keptMode` "Export" only for the name of its
// PDF file, proposed in `folder` after the report and `today`. A name without ".pdf" gets it.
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
