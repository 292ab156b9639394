#pragma once

#include "dataserver/Recordset.h"
#include "reports/PagePrinter.h"
#include "reports/ReportDefinition.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPrintPreviewWidget;
class QPrinter;

namespace quiv {
class Dialogs;
}

namespace quiv::reports {

// Where a document the user keeps goes: the user's documents folder, or the home folder where
// there is none. Never the program's working folder, which is nobody's place for a document.
QString documentsFolder();

// The preview window of a report: its pages as they will print, with page and zoom controls,
// printing and export to PDF, CSV or a spreadsheet.
class ReportPreview : public QWidget
{
    Q_OBJECT

public:
    // The export's file is asked for, and a failed export told, through `dialogs`.
    ReportPreview(const ReportDefinition &definition, const Recordset &rows,
                  const QString &userName, Dialogs &dialogs, QWidget *parent = nullptr);
    ~ReportPreview() override;

    int pageCount() const;
    int currentPage() const;
    QPrintPreviewWidget *previewWidget() const { return m_view; }

    // The export command for a chosen file (by its extension); false after a message when it
    // could not be written.
    bool exportTo(const QString &path);
    // The queues its print dialog chooses a page printer from (default: the print system's)
    // and the label queues of the setup, which it never offers.
    void setPrintQueues(std::function<QList<PrintQueue>()> queues, const QStringList &labels);

private:
    void paint(QPrinter *printer);
    void updatePageLabel();
    void printReport();
    void exportReport();

    ReportDefinition m_def;
    Recordset m_rows;
    QString m_user;
    Dialogs &m_dialogs;
    QPrinter *m_printer;
    QPrintPreviewWidget *m_view;
    QLabel *m_page;
    std::function<QList<PrintQueue>()> m_queues;
    QStringList m_labelQueues;
};

} // namespace quiv::reports
