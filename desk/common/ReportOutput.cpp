/*
 * Asks the clerk where a report goes and runs it there. The dialog only records which button was
 * pressed; askReportOutput() turns that into the mode text of the report routine and, for a PDF, a
 * file name, which it takes from the save dialog or the caller's hook. runReportTo() hands the
 * result to Run_Report() and, for a preview, holds the caller in a local event loop until the
 * preview window is gone.
 */
#include "desk/common/ReportOutput.h"

#include "desk/common/Reports.h"
#include "reports/ReportPreview.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace quiv::desk::common {

frmReportOutput::frmReportOutput(const QString &reportTitle, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReportOutput"));
    setWindowTitle(reportTitle);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Where should the %1 go?").arg(reportTitle), this));
    auto *buttons = new QHBoxLayout;
    // In the order of Choice: the index of a caption becomes the choice its button stands for, so
    // a caption moved without its enumerator would send the report elsewhere.
    const char *const captions[] = {"&Preview", "P&DF File...", "P&rinter..."};
    for (int i = 0; i < kChoices; ++i) {
        cmdChoice[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        cmdChoice[i]->setObjectName(QStringLiteral("cmdChoice%1").arg(i));
        connect(cmdChoice[i], &QPushButton::clicked, this, [this, i] {
            // Set before accept() ends the dialog. Cancel and the close box never come here, which
            // is how choice() stays empty for them.
            m_choice = Choice(i);
            accept();
        });
        buttons->addWidget(cmdChoice[i]);
    }
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    cmdChoice[kPreview]->setDefault(true);
}

std::optional<ReportOutput> askReportOutput(const ReportOutputServices &s, const QString &title,
                                            const QString &proposedPdf, bool askFileOnly)
{
    std::optional<frmReportOutput::Choice> choice;
    if (askFileOnly) {
        choice = frmReportOutput::kPdf;
    } else {
        frmReportOutput w(title, s.parent);
        // What exec gives back is not looked at; choice() alone decides, so a replacement only has
        // to click one of the buttons.
        if (s.exec)
            s.exec(w);
        else
            w.exec();
        choice = w.choice();
    }
    if (!choice)
        return std::nullopt;
    switch (*choice) {
    case frmReportOutput::kPreview:
        return ReportOutput{QStringLiteral("Preview"), {}};
    case frmReportOutput::kPrinter:
        return ReportOutput{QStringLiteral("Print with Dialog"), {}};
    // kPdf is what remains, and it alone goes on to ask for a file.
    default:
        break;
    }
    QString file = s.pdfFile ? s.pdfFile(proposedPdf)
                             : QFileDialog::getSaveFileName(s.parent, title, proposedPdf,
                                                            QStringLiteral("PDF files (*.pdf)"));
    // A name of blanks counts as cancelled too.
    if (file.trimmed().isEmpty())
        return std::nullopt;
    // Only the part after the last dot counts, in any case: "orders.PDF" stays as it is, while
    // "orders.v2" becomes "orders.v2.pdf".
    if (QFileInfo(file).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        file += QStringLiteral(".pdf");
    return ReportOutput{QStringLiteral("Export"), file};
}

bool runReportTo(const Services &s, const QString &reportFile, const QString &formula,
                 const ReportOutput &out, const QString &reportGroup)
{
    // Run_Report() does not hand back the window it opens, so the preview is found afterwards as
    // the one that was not there before. Previews left open from earlier runs are in this set and
    // stay untouched.
    QSet<QWidget *> before;
    for (QWidget *w : QApplication::topLevelWidgets())
        before.insert(w);
    if (!Run_Report(s, out.mode, reportFile, formula, 1, out.exportFile, reportGroup))
        return false;
    if (out.mode != QLatin1String("Preview"))
        return true;
    // The preview stands alone until the clerk closes it.
    QList<QPointer<reports::ReportPreview>> previews;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<reports::ReportPreview *>(w); p && !before.contains(w))
            previews << p;
    // Events run while one preview is waited for, and another may be deleted meanwhile; its
    // QPointer is then null and it is skipped.
    for (const QPointer<reports::ReportPreview> &preview : previews) {
        if (!preview || !preview->isVisible())
            continue;
        // Qt applies a changed modality only when the window is shown anew, hence the hide and
        // show around it.
        preview->hide();
        preview->setWindowModality(Qt::ApplicationModal);
        preview->show();
        QEventLoop loop;
        // The loop ends when the preview is destroyed, not when it is hidden, so the wait relies
        // on the preview being deleted as it closes.
        QObject::connect(preview, &QObject::destroyed, &loop, &QEventLoop::quit);
        // A preview already gone by now has sent its signal, and the loop would never end.
        if (preview)
            loop.exec();
    }
    return true;
}

} // namespace quiv::desk::common
