/*
 * Chooses the print queue for a page report so that it does not land on a label printer, and falls
 * back to a PDF file when no queue is left. isLabelQueue makes the decision, from the names
 * labelQueues reads in the database and from the driver text installedQueues gets from the print
 * system; pagePrinter and noPagePrinterText build on it. offerPagePrinter sets a QPrinter
 * accordingly, and when it returns false openOnPdfFile does the same for a dialog made on that
 * printer.
 */
#include "reports/PagePrinter.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "reports/ReportPreview.h"

#include <QComboBox>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

namespace quiv::reports {

bool isLabelQueue(const PrintQueue &queue, const QStringList &labelQueues)
{
    for (const QString &label : labelQueues)
        if (label.trimmed().compare(queue.name, Qt::CaseInsensitive) == 0)
            return true;
    // CUPS calls a queue without a driver "Local Raw Printer" (or "Raw Queue").
    static const QRegularExpression raw(QStringLiteral("\\braw\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    // The word boundaries matter: "Local Raw Printer" matches, a model with "Drawing" in its name
    // does not.
    return raw.match(queue.makeAndModel).hasMatch();
}

// Two passes, because the default queue may stand anywhere in the list and must win over an
// earlier page queue.
QString pagePrinter(const QList<PrintQueue> &queues, const QStringList &labelQueues)
{
    for (const PrintQueue &q : queues)
        if (q.isDefault && !isLabelQueue(q, labelQueues))
            return q.name;
    for (const PrintQueue &q : queues)
        if (!isLabelQueue(q, labelQueues))
            return q.name;
    return {};
}

QStringList labelQueues(PgConnection &db)
{
    try {
        // UNION also drops duplicates, so a queue named in both tables comes once.
        Recordset r = db.query(QStringLiteral(
            "SELECT QueueName FROM tblServerPrinter WHERE COALESCE(QueueName, '') <> '' "
            "UNION SELECT QueueName FROM tblUserXBCPrinter WHERE COALESCE(QueueName, '') <> ''"));
        QStringList queues;
        for (; !r.eof(); r.MoveNext())
            queues.append(r.Fields(0).toString());
        return queues;
    } catch (const DataServerError &) {
        return {}; // without the label printer setup the queues' own kinds still tell
    }
}

QList<PrintQueue> installedQueues()
{
    QList<PrintQueue> queues;
    // The name is empty when the system has no default, and then no named queue is marked.
    const QString byDefault = QPrinterInfo::defaultPrinterName();
    for (const QPrinterInfo &info : QPrinterInfo::availablePrinters())
        queues.append({info.printerName(), info.makeAndModel(),
                       info.printerName() == byDefault});
    return queues;
}

QString noPagePrinterText(const QList<PrintQueue> &queues, const QStringList &labelQueues)
{
    QStringList labels;
    for (const PrintQueue &q : queues)
        if (isLabelQueue(q, labelQueues))
            labels.append(q.name);
    QString text = QStringLiteral("No page printer is set up on this computer");
    // With label queues L1 and L2 the text gains " (L1, L2 are for labels only)", with L1 alone "
    // (L1 is for labels only)".
    if (!labels.isEmpty())
        text += QStringLiteral(" (%1 %2 for labels only)")
                    .arg(labels.join(QStringLiteral(", ")),
                         labels.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    return text + QStringLiteral(". To print on paper, add a page printer in this computer's "
                                 "printer settings (for CUPS: http://localhost:631) and print "
                                 "again; until then a report can be kept as a PDF file.");
}

bool offerPagePrinter(QPrinter &printer, const QList<PrintQueue> &queues,
                      const QStringList &labelQueues)
{
    const QString page = pagePrinter(queues, labelQueues);
    if (!page.isEmpty()) {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(page);
        return true;
    }
    QString name = printer.docName().trimmed();
    // The title becomes a file name, so a slash must not act as a folder. A run of other
    // characters turns into one underscore: "A/B: C" gives "A_B_ C".
    name.replace(QRegularExpression(QStringLiteral("[^\\w .-]+")), QStringLiteral("_"));
    // A leading dot would make the file hidden.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name = QStringLiteral("report");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir(documentsFolder()).filePath(name + QStringLiteral(".pdf")));
    return false;
}

// Call it between making the dialog and showing it. The combo box belongs to Qt's own dialog and
// is looked up by object name; where it is not found, only the printer is set.
void openOnPdfFile(QPrintDialog &dialog, const QString &file)
{
    // Made, the dialog has set its printer to the default queue; shown, it adds its file entry
    // and stands on it for a printer that writes a PDF file.
    QPrinter *printer = dialog.printer();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    // Where the entry is there already (a workstation without queues), it is chosen now.
    if (auto *queues = dialog.findChild<QComboBox *>(QStringLiteral("printers"));
        queues && queues->count() > 0
        && queues->itemText(queues->count() - 1).contains(QLatin1String("PDF")))
        queues->setCurrentIndex(queues->count() - 1);
}

} // namespace quiv::reports
