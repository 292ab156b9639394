#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QPrintDialog;
class QPrinter;

namespace quiv {
class PgConnection;
}

namespace quiv::reports {

// A print queue of the workstation as the print system lists it.
struct PrintQueue
{
    QString name;
    QString makeAndModel;
    bool isDefault = false;
};

// Whether a queue takes labels rather than pages: a raw queue (the print system hands it the
// file as it is, as the label jobs need) or a queue the label printer setup names. A page
// report sent there prints on labels.
bool isLabelQueue(const PrintQueue &queue, const QStringList &labelQueues);

// The queue a page report is offered: the default queue when it takes pages, else the first
// queue that does; empty when every queue takes labels (or there is none).
QString pagePrinter(const QList<PrintQueue> &queues, const QStringList &labelQueues);

// The queues the label printer setup names (the warehouses' and the users' label printers);
// empty where the database has no such setup.
QStringList labelQueues(PgConnection &db);

// The workstation's queues, from the print system.
QList<PrintQueue> installedQueues();

// What a clerk reads when no queue takes pages, naming the label queues found.
QString noPagePrinterText(const QList<PrintQueue> &queues, const QStringList &labelQueues);

// Points the printer at the page printer; without one, at a PDF file in the documents folder
// (named after the document), so a print dialog never opens on a label queue. Returns whether
// a page printer was found.
bool offerPagePrinter(QPrinter &printer, const QList<PrintQueue> &queues,
                      const QStringList &labelQueues);

// Qt's print dialog starts on the workstation's default queue whatever its printer names: where
// offerPagePrinter found no page printer, this turns it to its PDF file entry, writing `file`,
// before it shows.
void openOnPdfFile(QPrintDialog &dialog, const QString &file);

} // namespace quiv::reports
