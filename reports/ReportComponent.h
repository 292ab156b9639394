#pragma once

#include "dataserver/Recordset.h"
#include "reports/PagePrinter.h"
#include "reports/ReportDefinition.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace quiv {
class Dialogs;
class PgConnection;
} // namespace quiv

namespace quiv::reports {

// The report component: a request is a set of values, each kept until it is set again, and one
// call of run(). A report run finds <reportFile> in the custom reports folder, the reports folder
// or the program's own report folders, reads it with the selection formula on the connection,
// and sends it to the output mode:
//   "Preview"            a preview window (print and export from there); without a report
//                        file, the list of the report group's reports (tblReport), each
//                        previewed on its own, with no selection formula
//   "Print with Dialog"  the print dialog, then the chosen printer; a cancelled dialog raises
//                        Cancelled, as nothing was printed
//   "Printer No Dialog", "Printer No Select"  the default printer
//   "Export"             the export file, by its extension: .pdf, .csv or .xlsx
//   "Initial Load"       reads the report file only, so the first real run is quick
// and two document modes work on the stored documents (tblWebDocument):
//   "display web document"  the document of `documentKey`, opened with the desktop's program
//   "add web document"      a file the user chooses, stored for recordType/recordKey
// Failures are raised as ReportError.
class ReportComponent
{
public:
    ReportComponent();
    ~ReportComponent();

    // The request values, numbered as the callers pass them.
    QString applicationName;     // 1
    QString connection;          // 2
    QString userName;            // 3
    int copies = 1;              // 4
    QString reportGroup;         // 5
    QString outputMode;          // 6
    QString reportFile;          // 7
    QString reportsFolder;       // 8
    QString customReportsFolder; // 9
    QString selectionFormula;    // 10
    QString exportFile;          // 11
    QString documentKey;         // 12
    QString documentKind;        // 13
    QString recordType;          // 14
    QString recordKey;           // 15
    QString further1;            // 16
    QString further2;            // 17

    void run();

    // Where a relative export file goes (the user's folder); empty: the temporary folder.
    QString exportFolder;
    // Parent of the preview windows; they close with it.
    QWidget *previewParent = nullptr;
    // Tells a report of a group list that cannot be previewed and a preview's failed export;
    // nullptr: the program-wide one.
    Dialogs *dialogs = nullptr;
    // The file to store as a document; empty when the user cancelled. Default: a file dialog.
    std::function<QString()> chooseDocument;
    // The workstation's print queues. Default: the print system's.
    std::function<QList<PrintQueue>()> printQueues;
    // Opens a stored document's copy. Default: the desktop's program for it (xdg-open).
    std::function<bool(const QString &path)> openDocument;

    // The report file a name resolves to; raises FileNotFound.
    QString findReport(const QString &file) const;
    // The folders the program ships its report definitions in: QUIV_REPORTS_DIR, then the
    // reports folder of each shared data folder (beside the program, the XDG data folders).
    static QStringList builtInFolders();

    // What the last run did, for a journal line and for tests.
    QString lastStatement() const { return m_lastStatement; }
    QString lastOutput() const { return m_lastOutput; }
    int lastPageCount() const { return m_lastPages; }

    // Reads a report's rows for the current values (used by the preview and the outputs).
    Recordset readRows(const ReportDefinition &definition);

    // The reports of a group: those tblReport lists (file name and description), then the
    // definitions in the report folders that name the group, by their title.
    struct GroupReport
    {
        QString file;
        QString description;
    };
    QList<GroupReport> groupReports(const QString &group);
    // Previews one report of a group list: the request values stay as the last run left them.
    void previewGroupReport(const QString &file);

private:
    Dialogs &messages() const;
    PgConnection &db(const QString &connectionText);
    void exportTo(const ReportDefinition &d, const Recordset &rows, const QString &file);
    void print(const ReportDefinition &d, const Recordset &rows, bool withDialog);
    // The queues the label printer setup names (empty without that setup).
    QStringList labelQueues();
    void openPreview(const ReportDefinition &d, const Recordset &rows);
    void displayDocument();
    void addDocument();
    void showGroup();
    Recordset readRows(const ReportDefinition &definition, const QString &formula);

    std::unique_ptr<PgConnection> m_conn;
    QString m_connText;
    QString m_lastStatement;
    QString m_lastOutput;
    int m_lastPages = 0;
    QList<QPointer<QWidget>> m_groupWindows; // closed with the component
};

// Writes a report's rows as CSV (captions first, values as the columns show them) or as .xlsx.
// The fields the report groups by come first, so each row says which heading it stands under.
void writeReportCsv(const QString &path, const ReportDefinition &d, const Recordset &rows);
// The .xlsx writer returns a notice when it had to cut texts (empty otherwise).
QString writeReportXlsx(const QString &path, const ReportDefinition &d, const Recordset &rows);
// Paints a report into a PDF file; returns the page count.
int writeReportPdf(const QString &path, const ReportDefinition &d, const Recordset &rows,
                   const QString &userName);
// Writes a report to `path` in the format its extension names, .csv, .xlsx or .pdf (its page
// count in `pages` when given); the .xlsx writer's notice goes to `dialogs` under `title`. False,
// with nothing written, for any other extension.
bool writeReportFile(const QString &path, const ReportDefinition &d, const Recordset &rows,
                     const QString &userName, Dialogs &dialogs, const QString &title,
                     int *pages = nullptr);

} // namespace quiv::reports
