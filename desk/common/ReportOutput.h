#pragma once

#include "desk/common/Services.h"

#include <QDialog>

#include <functional>
#include <optional>

class QPushButton;

namespace quiv::desk::common {

// "Where should the <report> go?": the preview, a PDF file the clerk names, or a printer chosen
// in the print dialog.
class frmReportOutput : public QDialog
{
public:
    enum Choice { kPreview, kPdf, kPrinter, kChoices };
    explicit frmReportOutput(const QString &reportTitle, QWidget *parent = nullptr);

    QPushButton *cmdChoice[kChoices]{};
    QPushButton *cmdCancel = nullptr;
    // The button pressed; nothing after Cancel or a close.
    std::optional<Choice> choice() const { return m_choice; }

private:
    std::optional<Choice> m_choice;
};

// Where a report goes: the report routine's mode ("Preview", "Print with Dialog" or "Export")
// and, for "Export", the file the clerk named.
struct ReportOutput
{
    QString mode;
    QString exportFile;
};

// What the question needs of the window system; tests replace them.
struct ReportOutputServices
{
    QWidget *parent = nullptr;
    // Shows the choice (modal); default: exec().
    std::function<void(frmReportOutput &)> exec;
    // The PDF file, proposed `proposed`; empty when the clerk cancelled. Default: the save dialog.
    std::function<QString(const QString &proposed)> pdfFile;
};

// Asks where the report titled `title` goes; with `askFileOnly` only for the name of its PDF
// file, proposed as `proposedPdf`. A name without ".pdf" gets it. Nothing when the clerk
// cancelled.
std::optional<ReportOutput> askReportOutput(const ReportOutputServices &s, const QString &title,
                                            const QString &proposedPdf, bool askFileOnly = false);

// Runs a report to its output; a preview is shown alone (the run waits until it is closed, so
// the clerk reads it before answering what follows). False after the report routine's message.
bool runReportTo(const Services &s, const QString &reportFile, const QString &formula,
                 const ReportOutput &out, const QString &reportGroup = QStringLiteral("Order"));

} // namespace quiv::desk::common
