/*
 * Shows a report in a window and prints or exports it from the definition and rows given to the
 * constructor. The preview widget asks for its pages through paintRequested, which paint() answers
 * by rendering onto m_printer; printing renders again onto a printer of its own, and exporting
 * goes through the file writers. The toolbar's page commands act on the widget, whose
 * previewChanged signal keeps the page label in step.
 */
#include "reports/ReportPreview.h"

#include "platform/dialogs/Dialogs.h"
#include "reports/ReportComponent.h"
#include "reports/ReportError.h"
#include "reports/ReportRenderer.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStandardPaths>
#include <QToolBar>
#include <QVBoxLayout>

namespace quiv::reports {

// The system can name a documents folder that was never created, so the path is checked on disk
// before it is used.
QString documentsFolder()
{
    const QString documents =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

ReportPreview::ReportPreview(const ReportDefinition &definition, const Recordset &rows,
                             const QString &userName, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent, Qt::Window), m_def(definition), m_rows(rows), m_user(userName),
      m_dialogs(dialogs), m_printer(new QPrinter(QPrinter::HighResolution))
{
    setWindowTitle(m_def.title + QStringLiteral(" - Preview"));
    // The page layout is set before the widget renders for the first time, and printReport()
    // copies it, so the paper breaks into pages from the same orientation and margins.
    m_printer->setPageOrientation(m_def.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    m_printer->setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    m_printer->setDocName(m_def.title);

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction *printAct =
        bar->addAction(QStringLiteral("&Print..."), this, &ReportPreview::printReport);
    printAct->setShortcut(QKeySequence::Print);
    bar->addAction(QStringLiteral("&Export..."), this, &ReportPreview::exportReport);
    bar->addSeparator();
    // Created before the actions below, which take it as their context object and go away with it.
    m_view = new QPrintPreviewWidget(m_printer, this);
    bar->addAction(QStringLiteral("First"), m_view, [this] { m_view->setCurrentPage(1); });
    bar->addAction(QStringLiteral("Previous"), m_view,
                   [this] { m_view->setCurrentPage(m_view->currentPage() - 1); });
    m_page = new QLabel(this);
    m_page->setMinimumWidth(90);
    m_page->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_page);
    bar->addAction(QStringLiteral("Next"), m_view,
                   [this] { m_view->setCurrentPage(m_view->currentPage() + 1); });
    bar->addAction(QStringLiteral("Last"), m_view,
                   [this] { m_view->setCurrentPage(m_view->pageCount()); });
    bar->addSeparator();
    bar->addAction(QStringLiteral("Zoom In"), m_view, [this] { m_view->zoomIn(); });
    bar->addAction(QStringLiteral("Zoom Out"), m_view, [this] { m_view->zoomOut(); });
    bar->addAction(QStringLiteral("Fit Width"), m_view, [this] { m_view->fitToWidth(); });
    bar->addAction(QStringLiteral("Whole Page"), m_view, [this] { m_view->fitInView(); });
    bar->addSeparator();
    bar->addAction(QStringLiteral("&Close"), this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_view, 1);

    // Connected before updatePreview(), which asks for the pages at once; without a receiver
    // nothing would be painted and the first page count would be wrong.
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, &ReportPreview::paint);
    connect(m_view, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::updatePageLabel);
    m_view->updatePreview();
    m_view->fitToWidth();
    updatePageLabel();
    resize(900, 1000);
}

// A QPrinter is not a QObject, so no parent deletes it.
ReportPreview::~ReportPreview() { delete m_printer; }

int ReportPreview::pageCount() const { return m_view->pageCount(); }

int ReportPreview::currentPage() const { return m_view->currentPage(); }

// Runs again whenever the widget rebuilds its preview. A new renderer lays the report out for the
// printer as it is set at that moment.
void ReportPreview::paint(QPrinter *printer)
{
    ReportRenderer(m_def, m_rows, m_user).render(printer);
}

void ReportPreview::updatePageLabel()
{
    m_page->setText(
        QStringLiteral("Page %1 of %2").arg(m_view->currentPage()).arg(m_view->pageCount()));
}

// Works on a second printer, so what the user picks in the dialog does not alter the one behind
// the preview. A cancelled dialog renders nothing.
void ReportPreview::printReport()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_def.title);
    const QList<PrintQueue> queues = m_queues ? m_queues() : installedQueues();
    const bool paper = offerPagePrinter(printer, queues, m_labelQueues);
    if (!paper)
        m_dialogs.inform(noPagePrinterText(queues, m_labelQueues), windowTitle(),
                         Dialogs::Icon::Warning);
    // Comes after offerPagePrinter() has worked on the printer, so the report's orientation and
    // margins are what the dialog starts with.
    printer.setPageLayout(m_printer->pageLayout());
    const QString file = printer.outputFileName(); // the PDF offered without a page printer
    QPrintDialog dialog(&printer, this);
    if (!paper)
        openOnPdfFile(dialog, file);
    if (dialog.exec() == QDialog::Accepted)
        ReportRenderer(m_def, m_rows, m_user).render(&printer);
}

// The function is called anew for each print command, so it can answer with the queues of that
// moment. An empty one leaves the choice to installedQueues().
void ReportPreview::setPrintQueues(std::function<QList<PrintQueue>()> queues,
                                   const QStringList &labels)
{
    m_queues = std::move(queues);
    m_labelQueues = labels;
}

// Only a ReportError is turned into a message and false; other exceptions pass through to the
// caller.
bool ReportPreview::exportTo(const QString &path)
{
    try {
        // A name without one of the three extensions is written as a PDF.
        if (!writeReportFile(path, m_def, m_rows, m_user, m_dialogs, windowTitle()))
            writeReportPdf(path, m_def, m_rows, m_user);
        return true;
    } catch (const ReportError &e) {
        m_dialogs.inform(e.description(), windowTitle(), Dialogs::Icon::Warning);
        return false;
    }
}

void ReportPreview::exportReport()
{
    QString selected;
    // The suggested name is the report file's without its last extension: "Stock.rpt" is offered
    // as "Stock".
    QString path = m_dialogs.saveFileName(
        QDir(documentsFolder()).filePath(QFileInfo(m_def.name).completeBaseName()),
        QStringLiteral("Export Report"),
        QStringLiteral(
            "PDF document (*.pdf);;Spreadsheet (*.xlsx);;Comma-separated values (*.csv)"),
        &selected);
    if (path.isEmpty())
        return;
    // An extension the user typed wins over the chosen filter. "Stock" with the spreadsheet filter
    // becomes "Stock.xlsx"; with no filter reported it becomes "Stock.pdf".
    if (QFileInfo(path).suffix().isEmpty())
        path += selected.contains(QLatin1String("xlsx"))  ? QStringLiteral(".xlsx")
                : selected.contains(QLatin1String("csv")) ? QStringLiteral(".csv")
                                                          : QStringLiteral(".pdf");
    // The result can be dropped, as exportTo() has already told the user of a failure.
    exportTo(path);
}

} // namespace quiv::reports
