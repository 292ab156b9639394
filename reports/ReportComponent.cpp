/*
 * Carries out one report request described by the object's fields. run reads outputMode and sends
 * the request on: a report goes from findReport through ReportDefinition::load and readRows to the
 * printer, a preview or a file writer, while other modes list a report group or move a document
 * between a file and the database. They share one connection, which db opens on demand, and leave
 * their outcome in m_lastOutput and m_lastPages. Database errors are turned into ReportError on
 * the way. Preview and group windows stay open after run has returned.
 */
#include "reports/ReportComponent.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/Paths.h"
#include "platform/ui/WindowPlace.h"
#include "reports/PagePrinter.h"
#include "reports/ReportError.h"
#include "reports/ReportPreview.h"
#include "reports/ReportRenderer.h"
#include "reports/Spreadsheet.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quiv::reports {
namespace {

// A spreadsheet program reads a cell that starts with one of these as a formula (or, for tab
// and carriage return, strips them and then may): text a user typed must stay text.
bool startsLikeFormula(const QString &s)
{
    static const QString leading = QStringLiteral("=+-@\t\r");
    return !s.isEmpty() && leading.contains(s.front());
}

QString csvField(const QString &s)
{
    // Only a comma, a quote or a line break forces quotes. Quotes inside are doubled before the
    // outer ones are added: 5" pipe becomes "5"" pipe".
    if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"'))
        && !s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r')))
        return s;
    QString q = s;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// A stored name reduced to a plain file name: no folders, nothing hidden.
QString plainFileName(const QString &name)
{
    // Backslashes are turned first, since QFileInfo takes only '/' as a separator outside Windows:
    // "C:\docs\.bill.pdf" gives ".bill.pdf", and the loop below then "bill.pdf".
    QString s = QFileInfo(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    for (QChar &c : s)
        if (c.unicode() < 0x20 || c == QLatin1Char('/'))
            c = QLatin1Char('_');
    // A loop, because a name such as ".." has more than one dot to lose; what is left empty
    // becomes "document".
    while (s.startsWith(QLatin1Char('.')))
        s.remove(0, 1);
    return s.isEmpty() ? QStringLiteral("document") : s;
}

// The columns a file of the report's rows has: first the fields the report groups by, which the
// printed pages show as headings (a spreadsheet row would otherwise not say which receipt, order
// or agency it belongs to), then the report's own columns.
QList<ReportColumn> exportColumns(const ReportDefinition &d, const Recordset &rows)
{
    QList<ReportColumn> columns;
    for (const ReportGroup &g : d.groups) {
        const bool shown =
            std::any_of(d.columns.begin(), d.columns.end(), [&](const ReportColumn &c) {
                return c.field.compare(g.field, Qt::CaseInsensitive) == 0;
            });
        // A group field the report already prints would come twice, and one the rows do not carry
        // would be an empty column.
        if (shown || rows.fieldIndex(g.field) < 0)
            continue;
        ReportColumn c;
        c.field = g.field;
        c.caption = g.caption.trimmed().isEmpty() ? g.field : g.caption;
        columns.append(c);
    }
    return columns + d.columns;
}

// The rows a file of the report holds: all but the ones that sum up others.
QList<int> exportedRows(const ReportDefinition &d, const Recordset &rows)
{
    // -1 stands for no summary field, or one the rows lack; then no row is taken for a sum and all
    // are kept.
    const int summary = d.summaryField.isEmpty() ? -1 : rows.fieldIndex(d.summaryField);
    QList<int> kept;
    for (int r = 0; r < rows.RecordCount(); ++r)
        if (summary < 0 || !d.summaryValues.contains(rows.value(r, summary).toString()))
            kept.append(r);
    return kept;
}

// A figure as a file holds it for any spreadsheet to read: no thousands separator, a '.' before
// the decimals, which the printed page's grouping would make a reader elsewhere take otherwise.
QString fileCell(const Variant &value, const ReportColumn &column)
{
    // Text, dates and empty values have no decimals to fix, so they look as they do on the page.
    if (!value.isNumeric() || value.isNull() || value.isEmpty())
        return formatCell(value, column);
    int decimals = -1;
    switch (column.format) {
    case ColumnFormat::Integer:
        decimals = 0;
        break;
    case ColumnFormat::Number:
        decimals = column.decimals;
        break;
    case ColumnFormat::Money:
        decimals = 2;
        break;
    default:
        return formatCell(value, column);
    }
    // Rounded before it is formatted, so that a tiny negative is caught as zero: -0.004 with two
    // decimals becomes -0.0 and is written "0.00". 1234.5 as money is written "1234.50".
    const double scale = std::pow(10.0, decimals);
    double v = std::round(value.toDouble() * scale) / scale;
    if (v == 0)
        v = 0; // no "-0.00"
    return QString::number(v, 'f', decimals);
}

void setUpPrinter(QPrinter &printer, const ReportDefinition &d, int copies)
{
    printer.setPageOrientation(d.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    // A count of zero or less still prints one copy.
    printer.setCopyCount(qMax(1, copies));
    printer.setDocName(d.title);
}

} // namespace

ReportComponent::ReportComponent() = default;

// The dialogs set on the component come first; without them the program's shared ones are used.
Dialogs &ReportComponent::messages() const { return dialogs ? *dialogs : quiv::dialogs(); }

ReportComponent::~ReportComponent()
{
    // The lambdas in a group window hold a pointer to this component, so the windows must not
    // outlive it. A window the user has closed has left a null QPointer, and deleting null does
    // nothing.
    for (const QPointer<QWidget> &w : std::as_const(m_groupWindows))
        delete w.data();
}

QStringList ReportComponent::builtInFolders()
{
    QStringList folders;
    // The folder from the environment stands first, so its reports are found before those in the
    // data folders.
    const QString env = qEnvironmentVariable("QUIV_REPORTS_DIR");
    if (!env.isEmpty())
        folders.append(env);
    for (const QString &dir : paths::dataDirs())
        folders << dir + QStringLiteral("/reports");
    return folders;
}

// Only the file name of a stored path counts: "C:\Reports\Stock.rpt" is looked up as "Stock.rpt".
// The folders are tried in order, the custom ones, then the reports folder, then the built-in
// ones, and the first hit wins, so a site can replace a shipped report by a file of the same name.
QString ReportComponent::findReport(const QString &file) const
{
    const QString name =
        QFileInfo(QString(file).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    if (name.isEmpty())
        throw ReportError(ReportError::FileNotFound, QStringLiteral("No report file was named."));
    QStringList folders;
    for (const QString &f : {customReportsFolder, reportsFolder})
        if (!f.trimmed().isEmpty())
            folders.append(QString(f).replace(QLatin1Char('\\'), QLatin1Char('/')));
    folders += builtInFolders();
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    throw ReportError(
        ReportError::FileNotFound,
        QStringLiteral("The report file %1 was not found in the report folders.").arg(name));
}

// Gives the kept connection while it is open and the text is the same, else opens a new one. The
// reference holds only until a later call replaces the connection, so it should not be stored.
PgConnection &ReportComponent::db(const QString &connectionText)
{
    if (!m_conn || m_connText != connectionText || !m_conn->isOpen()) {
        // The old connection goes first and the new one is kept only once it is open, so after a
        // failure m_conn is empty and the next call tries again.
        m_conn.reset();
        auto c = std::make_unique<PgConnection>();
        try {
            c->open(connectionText, 15);
        } catch (const DataServerError &e) {
            throw ReportError(ReportError::DatabaseError,
                              QStringLiteral("Cannot connect to the database: ") + e.description());
        }
        m_conn = std::move(c);
        m_connText = connectionText;
    }
    return *m_conn;
}

Recordset ReportComponent::readRows(const ReportDefinition &definition)
{
    return readRows(definition, selectionFormula);
}

Recordset ReportComponent::readRows(const ReportDefinition &definition, const QString &formula)
{
    const QString sql = definition.statement(formula);
    // Kept before the statement runs, so it can still be looked at when the database rejects it.
    m_lastStatement = sql;
    try {
        PgConnection &c = db(connection);
        // A report only reads: a statement that tries to write is stopped by the database.
        Transaction tx(c);
        // This holds for the current transaction only; addDocument can still write over the same
        // connection afterwards.
        c.execute(QStringLiteral("SET TRANSACTION READ ONLY"));
        Recordset rows = c.query(sql);
        tx.commit();
        return rows;
    } catch (const DataServerError &e) {
        throw ReportError(ReportError::DatabaseError, e.description());
    }
}

void ReportComponent::run()
{
    // Cleared first, so a run that fails early does not show the result of the one before.
    m_lastOutput.clear();
    m_lastPages = 0;
    const QString mode = outputMode.trimmed();
    // The two document modes are compared without regard to case and need no report file, so they
    // are handled before one is looked for. The modes further down must match exactly.
    if (mode.compare(QLatin1String("display web document"), Qt::CaseInsensitive) == 0)
        return displayDocument();
    if (mode.compare(QLatin1String("add web document"), Qt::CaseInsensitive) == 0)
        return addDocument();

    // Has to come before findReport, which throws on an empty name: a preview without a report
    // means the list of the group's reports.
    if (mode == QLatin1String("Preview") && reportFile.trimmed().isEmpty())
        return showGroup();
    const ReportDefinition d = ReportDefinition::load(findReport(reportFile));
    if (mode == QLatin1String("Initial Load")) {
        d.statement(selectionFormula); // the formula is checked as a run would
        m_lastOutput = QStringLiteral("loaded");
        return;
    }
    if (mode == QLatin1String("Preview")) {
        const Recordset rows = readRows(d);
        return openPreview(d, rows);
    }
    // The rows are read before print is entered, so a database error shows up before a dialog
    // does.
    if (mode == QLatin1String("Print with Dialog"))
        return print(d, readRows(d), true);
    if (mode == QLatin1String("Printer No Dialog") || mode == QLatin1String("Printer No Select"))
        return print(d, readRows(d), false);
    if (mode == QLatin1String("Export")) {
        QString file = QString(exportFile).replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (file.trimmed().isEmpty())
            throw ReportError(ReportError::BadRequest, QStringLiteral("No export file was named."));
        // A relative name goes into the export folder, or the temporary folder when none is set:
        // "out.csv" with the export folder "/srv/x" becomes "/srv/x/out.csv". An absolute name is
        // used as it is.
        if (QFileInfo(file).isRelative())
            file = QDir(exportFolder.isEmpty() ? paths::tempDir() : exportFolder).filePath(file);
        return exportTo(d, readRows(d), file);
    }
    throw ReportError(ReportError::BadRequest,
                      QStringLiteral("The output mode \"%1\" is not known.").arg(outputMode));
}

void ReportComponent::exportTo(const ReportDefinition &d, const Recordset &rows,
                               const QString &file)
{
    // Makes the folders still missing on the way to the file; the writers do not.
    QDir().mkpath(QFileInfo(file).absolutePath());
    // False means only that the file's extension is not one of the three; a file that cannot be
    // written comes as an exception from the writer. The page count changes for a PDF alone.
    if (!writeReportFile(file, d, rows, userName, messages(), d.title, &m_lastPages))
        throw ReportError(ReportError::BadRequest,
                          QStringLiteral("Reports are exported as .pdf, .csv or .xlsx, not as %1.")
                              .arg(QFileInfo(file).fileName()));
    m_lastOutput = file;
}

QStringList ReportComponent::labelQueues()
{
    if (connection.trimmed().isEmpty())
        return {};
    try {
        // The qualifier is needed: without it the name would mean this method, not the function
        // that reads the tables.
        return reports::labelQueues(db(connection));
    } catch (const ReportError &) {
        return {}; // no connection: the report run itself says so
    }
}

// Picks the queue, lets the clerk change it if a dialog is wanted, then renders. Without a page
// printer the silent modes fail, since there is nobody to choose, while the dialog mode warns and
// offers a PDF file.
void ReportComponent::print(const ReportDefinition &d, const Recordset &rows, bool withDialog)
{
    QPrinter printer(QPrinter::HighResolution);
    // Set this early because offerPagePrinter names its PDF file after the document.
    printer.setDocName(d.title);
    // A page report never goes to a label printer unless the clerk picks it in the dialog.
    const QList<PrintQueue> queues = printQueues ? printQueues() : installedQueues();
    const QStringList labels = labelQueues();
    const bool paper = offerPagePrinter(printer, queues, labels);
    if (!withDialog && !paper)
        throw ReportError(ReportError::OutputFailed, noPagePrinterText(queues, labels));
    // Comes after the queue is chosen, so the settings go to that queue, and before the dialog, so
    // the clerk can still change them there.
    setUpPrinter(printer, d, copies);
    if (withDialog) {
        if (!paper)
            messages().inform(noPagePrinterText(queues, labels), d.title,
                              Dialogs::Icon::Warning);
        // Has to be read before the dialog is made, because making it turns the printer to the
        // default queue; openOnPdfFile then puts the name back.
        const QString file = printer.outputFileName(); // the PDF offered without a page printer
        QPrintDialog dialog(&printer, previewParent);
        dialog.setWindowTitle(d.title);
        if (!paper)
            openOnPdfFile(dialog, file);
        // Not printed is not a run that went well: the caller must not mark the papers printed.
        if (dialog.exec() != QDialog::Accepted) {
            // Set before the throw, so a caller finds the outcome both in the error and in
            // m_lastOutput.
            m_lastOutput = QStringLiteral("cancelled");
            throw ReportError(ReportError::Cancelled,
                              QStringLiteral("Printing was cancelled; nothing was printed."));
        }
    }
    ReportRenderer r(d, rows, userName);
    if (!r.render(&printer))
        throw ReportError(
            ReportError::OutputFailed,
            QStringLiteral("The printer %1 could not be used.").arg(printer.printerName()));
    m_lastPages = r.pageCount();
    // Asked of the printer after the dialog, as the clerk may have gone from a queue to a PDF file
    // or back.
    m_lastOutput = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                                 : printer.printerName();
}

// Copies a stored document from the database to a temporary file and opens it with the desktop's
// program for its type. Work is done on a copy, so changes made in that program do not reach the
// database.
void ReportComponent::displayDocument()
{
    bool ok = false;
    // The whole text must be a number: " 42 " passes after trimming, "42a" and an empty key do
    // not.
    const qint64 key = documentKey.trimmed().toLongLong(&ok);
    if (!ok)
        throw ReportError(ReportError::BadRequest,
                          QStringLiteral("\"%1\" is not a document key.").arg(documentKey));
    Recordset doc;
    try {
        // The bytes travel as base64 text and are decoded when the file is written. PostgreSQL
        // breaks long base64 into lines, which fromBase64 skips by default.
        doc = db(connection)
                  .query(QStringLiteral("SELECT FileName, FileExtension, "
                                        "encode(BinaryData, 'base64') AS Data "
                                        "FROM tblWebDocument WHERE WebDocumentID = $1"),
                         {key});
    } catch (const DataServerError &e) {
        throw ReportError(ReportError::DatabaseError, e.description());
    }
    if (doc.eof())
        throw ReportError(ReportError::FileNotFound,
                          QStringLiteral("The document %1 does not exist.").arg(key));
    QString name = plainFileName(doc.Fields(QStringLiteral("FileName")).toString());
    // The extension may be stored with or without its dot, so dots are taken out here and one is
    // added below.
    const QString ext =
        doc.Fields(QStringLiteral("FileExtension")).toString().remove(QLatin1Char('.'));
    // "invoice" with the extension ".pdf" becomes "invoice.pdf", while "invoice.pdf" stays as it
    // is. The extension is stored text too, so it is also reduced to a plain name and cannot lead
    // into another folder.
    if (QFileInfo(name).suffix().isEmpty() && !ext.isEmpty())
        name += QLatin1Char('.') + plainFileName(ext);
    // A folder of its own per copy, so two documents of the same name do not meet.
    const QString folder =
        QDir(paths::tempDir())
            .filePath(QStringLiteral("quiv-doc-") + QUuid::createUuid().toString(QUuid::Id128));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    // The file gets its final name only at commit, so the program opened on it does not meet half
    // a document.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)
        || out.write(
               QByteArray::fromBase64(doc.Fields(QStringLiteral("Data")).toString().toLatin1()))
               < 0
        || !out.commit())
        throw ReportError(ReportError::OutputFailed,
                          QStringLiteral("Cannot write the document copy %1.").arg(path));
    // A caller can put its own opener in place of xdg-open. The default starts a separate process
    // and does not wait for it, so the copy has to stay on disk after this method returns.
    const auto opener = openDocument ? openDocument : [](const QString &p) {
        return QProcess::startDetached(QStringLiteral("xdg-open"), {p});
    };
    if (!opener(path))
        throw ReportError(ReportError::OutputFailed,
                          QStringLiteral("No program could open %1.").arg(name));
    m_lastOutput = path;
}

void ReportComponent::addDocument()
{
    const QString file =
        chooseDocument
            ? chooseDocument()
            : QFileDialog::getOpenFileName(previewParent, QStringLiteral("Add Document"));
    // Choosing no file ends the run normally, unlike a cancelled print, which throws: no caller is
    // about to mark papers as printed.
    if (file.isEmpty()) {
        m_lastOutput = QStringLiteral("cancelled");
        return;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(ReportError::FileNotFound, QStringLiteral("Cannot read %1.").arg(file));
    const QByteArray content = f.readAll();
    bool ok = false;
    // A record key that is not a number is no error here, as an unreadable document key is in
    // displayDocument: the document is stored with a null EntityID.
    const qint64 key = recordKey.trimmed().toLongLong(&ok);
    const QFileInfo info(file);
    try {
        // The values are bound by position, so their order must follow the column list: further1
        // goes into FileType and further2 into Comment. The content is sent as base64, the
        // counterpart of the encode in displayDocument.
        db(connection)
            .execute(QStringLiteral(
                         "INSERT INTO tblWebDocument (WebDocumentType, EntityType, EntityID, "
                         "FileName, FileExtension, FileType, UserName, UploadDate, Comment, "
                         "BinaryData) VALUES ($1, $2, $3, $4, $5, $6, $7, LOCALTIMESTAMP, $8, "
                         "decode($9, 'base64'))"),
                     {documentKind, recordType, ok ? Variant(key) : Variant::null(),
                      info.fileName(), info.suffix(), further1, userName, further2,
                      QString::fromLatin1(content.toBase64())});
    } catch (const DataServerError &e) {
        throw ReportError(ReportError::DatabaseError, e.description());
    }
    m_lastOutput = file;
}

void writeReportCsv(const QString &path, const ReportDefinition &d, const Recordset &rows)
{
    // A file already at this path is replaced only by a commit that succeeds, so a failed export
    // leaves the old one whole.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw ReportError(ReportError::OutputFailed, QStringLiteral("Cannot write %1.").arg(path));
    const QList<ReportColumn> columns = exportColumns(d, rows);
    QStringList line;
    for (const ReportColumn &c : columns)
        line.append(csvField(c.caption));
    QByteArray out = line.join(QLatin1Char(',')).toUtf8() + "\r\n";
    QList<int> index;
    // Looked up once for all rows; -1 marks a column the rows do not have.
    for (const ReportColumn &c : columns)
        index.append(rows.fieldIndex(c.field));
    for (int r : exportedRows(d, rows)) {
        line.clear();
        for (int c = 0; c < columns.size(); ++c) {
            // An empty field holds the place, or the values after it would slide under the wrong
            // captions.
            if (index[c] < 0) {
                line.append(QString());
                continue;
            }
            const Variant value = rows.value(r, index[c]);
            QString shown = fileCell(value, columns[c]);
            // Stored text, not a figure of ours (a negative number keeps its sign): the
            // leading apostrophe makes a spreadsheet take it as text.
            if (value.type() == Variant::Type::String && startsLikeFormula(shown))
                shown.prepend(QLatin1Char('\''));
            // Quoting comes last, so the apostrophe lands inside the quotes: the text =A1,B1 is
            // written as "'=A1,B1".
            line.append(csvField(shown));
        }
        out += line.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    f.write(out);
    // commit fails as well when an earlier write did, so the result of write need not be checked.
    if (!f.commit())
        throw ReportError(ReportError::OutputFailed, QStringLiteral("Cannot write %1.").arg(path));
}

// Hands over raw values with their column formats, where the CSV writer hands over finished text.
// The text returned is a notice from writeXlsx; writeReportFile shows it as a warning unless it is
// empty.
QString writeReportXlsx(const QString &path, const ReportDefinition &d, const Recordset &rows)
{
    QList<SheetColumn> columns;
    QList<int> index;
    for (const ReportColumn &c : exportColumns(d, rows)) {
        columns.append({c.caption, c.format == ColumnFormat::Money,
                        c.format == ColumnFormat::Number, c.format == ColumnFormat::Integer,
                        c.decimals});
        index.append(rows.fieldIndex(c.field));
    }
    QList<QList<Variant>> values;
    for (int r : exportedRows(d, rows)) {
        QList<Variant> row;
        // A column the rows lack gives a null cell, which keeps the row as long as the column
        // list.
        for (int c = 0; c < columns.size(); ++c)
            row.append(index[c] < 0 ? Variant::null() : rows.value(r, index[c]));
        values.append(row);
    }
    return writeXlsx(path, d.title, columns, values);
}

// Picks the writer by extension in either case, so "STOCK.CSV" works. Returns false, with nothing
// written, for another extension. `pages` may be null and is set only for a PDF, as the other
// formats have no pages.
bool writeReportFile(const QString &path, const ReportDefinition &d, const Recordset &rows,
                     const QString &userName, Dialogs &dialogs, const QString &title, int *pages)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("csv")) {
        writeReportCsv(path, d, rows);
    } else if (ext == QLatin1String("xlsx")) {
        const QString notice = writeReportXlsx(path, d, rows);
        if (!notice.isEmpty())
            dialogs.inform(notice, title, Dialogs::Icon::Warning);
    } else if (ext == QLatin1String("pdf")) {
        const int written = writeReportPdf(path, d, rows, userName);
        if (pages)
            *pages = written;
    } else {
        return false;
    }
    return true;
}

int writeReportPdf(const QString &path, const ReportDefinition &d, const Recordset &rows,
                   const QString &userName)
{
    // The page layout has to be complete before rendering starts, since the renderer breaks pages
    // by it. Margins and orientation are those of setUpPrinter; the paper is Letter, as there is
    // no printer to ask.
    QPdfWriter pdf(path);
    pdf.setResolution(300);
    pdf.setTitle(d.title);
    pdf.setCreator(QStringLiteral("quiv"));
    pdf.setPageSize(QPageSize(QPageSize::Letter));
    pdf.setPageOrientation(d.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    pdf.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    ReportRenderer r(d, rows, userName);
    if (!r.render(&pdf))
        throw ReportError(ReportError::OutputFailed, QStringLiteral("Cannot write %1.").arg(path));
    return r.pageCount();
}

// Lists the reports entered in the database first, then those whose definition files name the
// group. A file already listed from the table is left out of the second part, so the table's
// description wins over the file's title.
QList<ReportComponent::GroupReport> ReportComponent::groupReports(const QString &group)
{
    QList<GroupReport> list;
    try {
        // A report without a description is shown by its file name. ORDER BY 2, 1 sorts by what
        // the user reads, then by file.
        Recordset rows =
            db(connection)
                .query(QStringLiteral(
                           "SELECT FileName::text AS FileName, "
                           "COALESCE(NULLIF(Description, ''), FileName)::text AS Description "
                           "FROM tblReport WHERE ReportGroup = $1 "
                           "AND COALESCE(FileName, '') <> '' ORDER BY 2, 1"),
                       {group});
        for (; !rows.eof(); rows.MoveNext())
            list.append({rows.Fields(0).toString(), rows.Fields(1).toString()});
    } catch (const DataServerError &e) {
        throw ReportError(ReportError::DatabaseError, e.description());
    }
    // The definitions a site has or the program ships list themselves under their groups, so a
    // group shows its reports before anyone has entered them in tblReport.
    QStringList folders;
    // The same folders in the same order as in findReport: of two files with one name that both
    // belong to the group, the first is listed, and that is also the one that opens.
    for (const QString &f : {customReportsFolder, reportsFolder})
        if (!f.trimmed().isEmpty())
            folders.append(QString(f).replace(QLatin1Char('\\'), QLatin1Char('/')));
    folders += builtInFolders();
    // Names are kept in lower case and without folders, so a table entry "Stock.RPT" keeps
    // "stock.rpt" from being listed again.
    QSet<QString> listed;
    for (const GroupReport &r : std::as_const(list))
        listed.insert(QFileInfo(r.file).fileName().toLower());
    QList<GroupReport> shipped;
    for (const QString &folder : std::as_const(folders)) {
        const QFileInfoList files =
            QDir(folder).entryInfoList({QStringLiteral("*.rpt")}, QDir::Files, QDir::Name);
        for (const QFileInfo &file : files) {
            if (listed.contains(file.fileName().toLower()))
                continue;
            try {
                // The groups and the title stand inside the definition, so a file has to be loaded
                // to know whether it belongs here.
                const ReportDefinition d = ReportDefinition::load(file.filePath());
                if (!d.reportGroups.contains(group, Qt::CaseInsensitive))
                    continue;
                // Noted only once the file is taken; a definition of another group does not use up
                // the name.
                listed.insert(file.fileName().toLower());
                shipped.append({file.fileName(), d.title});
            } catch (const ReportError &) {
                // A definition that cannot be read is told when it is run, not here.
            }
        }
    }
    // Only the files' part is sorted here; the table's rows keep the order of the query and stay
    // in front.
    std::sort(shipped.begin(), shipped.end(), [](const GroupReport &a, const GroupReport &b) {
        return a.description.localeAwareCompare(b.description) < 0;
    });
    list += shipped;
    return list;
}

// Errors are passed on to the caller; the list window catches them and shows them.
void ReportComponent::previewGroupReport(const QString &file)
{
    const ReportDefinition d = ReportDefinition::load(findReport(file));
    // Each report of a group stands alone: another report's formula would not fit it.
    openPreview(d, readRows(d, QString()));
}

// Returns while the preview is still open. The window deletes itself when closed, so the component
// keeps no pointer to it.
void ReportComponent::openPreview(const ReportDefinition &d, const Recordset &rows)
{
    auto *w = new ReportPreview(d, rows, userName, messages(), previewParent);
    w->setPrintQueues(printQueues, labelQueues());
    w->setAttribute(Qt::WA_DeleteOnClose);
    // Before show, so the window does not appear in one place and jump to another.
    ui::placeOnScreen(w);
    w->show();
    m_lastPages = w->pageCount();
    m_lastOutput = QStringLiteral("preview");
}

// Opens a window listing the group's reports and returns at once; the previews are started later
// from its list. An empty group is an error rather than an empty window, so there is a first row
// to select.
void ReportComponent::showGroup()
{
    const QList<GroupReport> reports = groupReports(reportGroup);
    if (reports.isEmpty())
        throw ReportError(
            ReportError::FileNotFound,
            QStringLiteral("The report group \"%1\" has no reports.").arg(reportGroup));
    auto *w = new QWidget(previewParent, Qt::Window);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setObjectName(QStringLiteral("ReportGroup"));
    w->setWindowTitle(reportGroup + QStringLiteral(" Reports"));
    auto *list = new QListWidget(w);
    list->setObjectName(QStringLiteral("lstReports"));
    for (const GroupReport &r : reports) {
        // Given the list as parent, the item is added to it and deleted with it.
        auto *item = new QListWidgetItem(r.description, list);
        // What the user reads is the description; the file name behind it is what gets opened.
        item->setData(Qt::UserRole, r.file);
        item->setToolTip(r.file);
    }
    list->setCurrentRow(0);
    auto *preview = new QPushButton(QStringLiteral("&Preview"), w);
    preview->setDefault(true);
    auto *layout = new QVBoxLayout(w);
    layout->addWidget(list);
    layout->addWidget(preview, 0, Qt::AlignRight);
    const auto open = [this](QListWidgetItem *item) {
        // The button can be pressed while no row is current, and then there is nothing to open.
        if (!item)
            return;
        // Nothing may escape into the event loop: a missing or broken file is told and the
        // list stays open.
        try {
            previewGroupReport(item->data(Qt::UserRole).toString());
        } catch (const ReportError &e) {
            messages().inform(e.description(), reportGroup + QStringLiteral(" Reports"));
        } catch (const std::exception &e) {
            messages().inform(QString::fromUtf8(e.what()),
                              reportGroup + QStringLiteral(" Reports"));
        }
    };
    // With the window as context the connections end when it is deleted. Activating a row and
    // pressing the button take the same path.
    QObject::connect(list, &QListWidget::itemActivated, w, open);
    QObject::connect(preview, &QPushButton::clicked, w,
                     [open, list] { open(list->currentItem()); });
    // An explicit size, which placeOnScreen then uses in place of the layout's hint.
    w->resize(360, 320);
    // Over the window it opens from, and wholly on the screen however near an edge that is.
    ui::placeOnScreen(w);
    w->show();
    // Windows closed since the last call have left null pointers; dropping them keeps the list
    // from growing with every group opened.
    m_groupWindows.removeAll(nullptr);
    m_groupWindows.append(w);
    m_lastOutput = QStringLiteral("group");
}

} // namespace quiv::reports
