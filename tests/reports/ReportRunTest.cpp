/*
 * Takes reports from a definition and rows to their outputs and checks what comes out: the rows a
 * formula picks, CSV, XLSX and PDF files, printing, preview windows and page layout. Tests on the
 * ReportRun fixture set the public fields of a ReportComponent and then call run(), which tells of
 * a failure by throwing ReportError. The layout and export tests bypass the component and hand a
 * ReportDefinition and a Recordset straight to the renderer or the file writers. Results are read
 * back from the files, in some tests through pdftotext or LibreOffice, and those tests skip where
 * the program is not installed.
 */
#include "dataserver/SqlLiteral.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "reports/PagePrinter.h"
#include "reports/ReportComponent.h"
#include "reports/ReportError.h"
#include "reports/ReportPreview.h"
#include "reports/ReportRenderer.h"
#include "reports/Spreadsheet.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/PdfText.h"
#include "tests/fixtures/TestDatabase.h"
#include "tests/fixtures/XlsxReader.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QPrintPreviewWidget>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::reports;
using namespace quiv::test;

namespace {

// ProductRef is selected and grouped on but is not among the columns; in a CSV or XLSX file the
// group still becomes the first column, under its caption "Product". The preview tests parse these
// same bytes and supply rows of their own, so the field names here must match the ones they use.
const QByteArray kReceipts = R"({
  "title": "Receipts",
  "tables": ["tblLog", "tblProduct"],
  "select": "tblLog.LogID, tblLog.LogRef, tblLog.PrintFlag, tblLog.LogDate, tblProduct.ProductRef, tblLog.Pounds",
  "from": "tblLog JOIN tblProduct ON tblProduct.ProductID = tblLog.ProductID",
  "orderBy": "tblLog.LogID",
  "groups": [{"field": "ProductRef", "caption": "Product"}],
  "columns": [
    {"field": "LogRef", "caption": "Receipt", "width": 10},
    {"field": "LogDate", "caption": "Date", "width": 10, "format": "date"},
    {"field": "Pounds", "caption": "Weight", "width": 8, "format": "number:1"}
  ],
  "totals": ["Pounds"]
})";

// A ReportComponent ready to run rptReceipts.rpt over four receipts. GoogleTest builds a new
// fixture object for each test, so fields set in one test do not reach the next, but within a test
// they carry over from one run() to the following one.
class ReportRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The rows are chosen so that a wrong condition shows. 'O''B' and 'OB' differ by the quote
        // alone, so losing it would pick R-13 instead of R-11 and R-12. Two receipts share
        // 2024-03-05, and of those two just R-13 has its PrintFlag set.
        db.data_db().execute(QStringLiteral(R"(
CREATE TABLE tblProduct (ProductID integer PRIMARY KEY, ProductRef citext);
CREATE TABLE tblLog (LogID integer PRIMARY KEY, LogRef citext, PrintFlag smallint NOT NULL DEFAULT 0,
  LogDate timestamp(3), ProductID integer, Pounds numeric(19,4));
INSERT INTO tblProduct VALUES (1, 'O''B'), (2, 'OB'), (3, 'PLAIN');
INSERT INTO tblLog VALUES (11, 'R-11', 0, '2024-03-04', 1, 10.5), (12, 'R-12', 0, '2024-03-05', 1, 20),
  (13, 'R-13', 1, '2024-03-05', 2, 30), (14, 'R-14', 0, '2024-03-06', 3, 40);
)"));
        QFile f(dir.path() + QStringLiteral("/rptReceipts.rpt"));
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its definition file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kReceipts);
        // Closing flushes the definition to disk before a run opens the file by name.
        f.close();
        c.connection = db.dataConnect();
        c.userName = QStringLiteral("ann");
        c.reportsFolder = dir.path();
        c.reportFile = QStringLiteral("rptReceipts.rpt");
        c.exportFolder = dir.path();
    }

    // Exports with the given formula and returns the data rows without the header. Each call
    // writes the same out.csv, and the mode, formula and file name stay set on the component
    // afterwards; the refusal checks in the next test rely on that.
    QStringList csvRows(const QString &formula)
    {
        c.outputMode = QStringLiteral("Export");
        c.selectionFormula = formula;
        c.exportFile = QStringLiteral("out.csv");
        c.run();
        QFile f(dir.path() + QStringLiteral("/out.csv"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // The piece after the final line end is empty and is dropped. An export that matched no
        // receipt therefore leaves the header alone, and the caller gets an empty list.
        QStringList lines =
            QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        EXPECT_EQ(lines.value(0), QStringLiteral("Product,Receipt,Date,Weight"));
        lines.removeFirst();
        return lines;
    }

    // Members are destroyed in reverse order, so the component goes before the folder and the
    // database it works with.
    TestSchemas db;
    QTemporaryDir dir;
    ReportComponent c;
};

TEST_F(ReportRun, SelectionFormulaPicksTheRows)
{
    // The expected line also fixes the formats: the date is written month first, and "number:1"
    // turns the stored weight of 20 into "20.0".
    EXPECT_EQ(csvRows(QStringLiteral("{tblLog.LogID} = 12 AND {tblLog.PrintFlag} = False")),
              QStringList{QStringLiteral("O'B,R-12,03/05/2024,20.0")});
    // Receipt 13 exists but has PrintFlag 1, so the second condition drops it. No match gives a
    // file with just a header, not an error.
    EXPECT_EQ(csvRows(QStringLiteral("{tblLog.LogID} = 13 AND {tblLog.PrintFlag} = False")),
              QStringList());
    EXPECT_EQ(csvRows(QStringLiteral("{tblProduct.ProductRef} = 'O''B'")),
              (QStringList{QStringLiteral("O'B,R-11,03/04/2024,10.5"),
                           QStringLiteral("O'B,R-12,03/05/2024,20.0")}));
    EXPECT_EQ(csvRows(QStringLiteral("{tblLog.LogDate} = #2024-03-05# AND NOT {tblLog.PrintFlag}")),
              QStringList{QStringLiteral("O'B,R-12,03/05/2024,20.0")});
    // An empty formula adds no condition, so all four receipts come out.
    EXPECT_EQ(csvRows(QString()).size(), 4);

    // Refused before anything reaches the database; the table is still there.
    for (const char *bad : {"{tblLog.LogID} = 1; DELETE FROM tblLog", "{tblLog.LogID} = '1"}) {
        c.selectionFormula = QString::fromUtf8(bad);
        try {
            c.run();
            ADD_FAILURE() << bad;
        } catch (const ReportError &e) {
            EXPECT_EQ(e.number(), ReportError::BadFormula);
        }
    }
    // Counted through the data connection rather than a report, so the result does not depend on
    // the formula code under test.
    EXPECT_EQ(db.data_db().query(QStringLiteral("SELECT count(*) FROM tblLog")).Fields(0).toLong(),
              4);
}

TEST_F(ReportRun, OutputsAndRefusals)
{
    c.outputMode = QStringLiteral("Export");
    c.selectionFormula.clear();
    // The path is absolute and its ending is in capitals: the PDF format must still be recognised,
    // and the file must lie at exactly this path rather than under a changed name.
    c.exportFile = dir.path() + QStringLiteral("/Receipts.PDF");
    c.run();
    QFile pdf(c.exportFile);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF file begins with these five bytes, so the format can be told without parsing the file.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_EQ(c.lastPageCount(), 1);

    // A relative name is taken from exportFolder. Nothing in the test makes "sub", so the run has
    // to create it.
    c.exportFile = QStringLiteral("sub/Receipts.xlsx");
    c.run();
    const XlsxSheet sheet = readXlsx(dir.path() + QStringLiteral("/sub/Receipts.xlsx"));
    ASSERT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();
    // The header and four receipts. This is an ASSERT because the lines below index up to row 4,
    // which would be out of range in a shorter sheet.
    ASSERT_EQ(sheet.rows.size(), 5);
    EXPECT_EQ(sheet.rows[0], (QStringList{"Product", "Receipt", "Date", "Weight"}));
    EXPECT_EQ(sheet.rows[4].value(0), QStringLiteral("PLAIN"));
    EXPECT_EQ(sheet.rows[4].value(1), QStringLiteral("R-14"));
    // The workbook cell holds the number itself, read back as "40"; the CSV of the same report
    // holds formatted text and would say "40.0".
    EXPECT_EQ(sheet.rows[4].value(3), QStringLiteral("40"));

    // An unknown file ending is refused, then an unknown output mode, then a report file that is
    // in no folder. The last one must carry its own number, so that a caller can tell a missing
    // report from other failures.
    c.exportFile = QStringLiteral("out.doc");
    EXPECT_THROW(c.run(), ReportError);
    c.outputMode = QStringLiteral("Teleport");
    EXPECT_THROW(c.run(), ReportError);
    c.outputMode = QStringLiteral("Initial Load");
    c.reportFile = QStringLiteral("rptMissing.rpt");
    try {
        c.run();
        ADD_FAILURE();
    } catch (const ReportError &e) {
        EXPECT_EQ(e.number(), ReportError::FileNotFound);
    }
    // A custom folder's copy comes before the shipped one.
    QDir().mkpath(dir.path() + QStringLiteral("/custom"));
    // Both folders now hold a file of the same name, so the result of findReport depends on the
    // search order alone.
    QFile::copy(dir.path() + QStringLiteral("/rptReceipts.rpt"),
                dir.path() + QStringLiteral("/custom/rptReceipts.rpt"));
    c.customReportsFolder = dir.path() + QStringLiteral("/custom");
    EXPECT_EQ(c.findReport(QStringLiteral("rptReceipts.rpt")),
              dir.path() + QStringLiteral("/custom/rptReceipts.rpt"));
}

// A print dialog the clerk cancels prints nothing, and the run says so: callers mark papers printed
// (pick lists, pallet tags, receipts) only after a run that went well.
TEST_F(ReportRun, ACancelledPrintDialogIsNoPrint)
{
    c.outputMode = QStringLiteral("Print with Dialog");
    c.selectionFormula.clear();
    // The component is given the address of this local object, so no run may follow once the test
    // body has ended.
    ScriptedDialogs dialogs;
    c.dialogs = &dialogs;
    // Replacing the queue list keeps the test independent of the printers of the machine it runs
    // on. The one queue is a page printer and the default, so there is no reason for a "no page
    // printer" message.
    c.printQueues = [] {
        return QList<PrintQueue>{{QStringLiteral("office"), QStringLiteral("HP LaserJet"), true}};
    };
    bool seen = false;
    // The timer has to be set before run(), because the dialog is modal and run() does not return
    // until it is closed. The callback fires from the event loop that is running while the dialog
    // is open, finds it as the active modal widget and cancels it.
    QTimer::singleShot(0, [&seen] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            seen = true;
            dialog->reject();
        }
    });
    try {
        c.run();
        ADD_FAILURE() << "a cancelled print dialog ended as a run that went well";
    } catch (const ReportError &e) {
        EXPECT_EQ(e.number(), ReportError::Cancelled);
    }
    // Shows that the Cancelled error came from a dialog that really opened and was rejected, not
    // from a run that gave up earlier.
    EXPECT_TRUE(seen);
    EXPECT_EQ(c.lastOutput(), QStringLiteral("cancelled"));
    // Cancelling was the user's own choice, so no message may be shown about it.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
}

// A page report is offered a page printer: never by default a label queue (a raw queue, or one
// the label printer setup names), even when it is the workstation's default or only queue.
TEST(PagePrinter, NeverOffersALabelQueue)
{
    // The values of a queue are its name, a descriptive text and whether it is the default.
    const PrintQueue office{QStringLiteral("office"), QStringLiteral("HP LaserJet 4"), false};
    const PrintQueue zebra{QStringLiteral("zebra"), QStringLiteral("Local Raw Printer"), true};
    const PrintQueue rawQueue{QStringLiteral("dock"), QStringLiteral("Raw Queue"), false};
    // Nothing in this descriptive text says "Raw", so the queue counts as a label queue only
    // through its name in the setup. The setup spells that name in small letters, so the names
    // must be compared without regard to case.
    const PrintQueue driven{QStringLiteral("ZEBRA-ZPL"), QStringLiteral("Zebra ZPL Label"), true};
    // "Rawlings" begins with "Raw", so a plain search for those letters would wrongly rule this
    // page printer out.
    const PrintQueue drawer{QStringLiteral("drawer"), QStringLiteral("Rawlings 200"), true};
    const QStringList setup{QStringLiteral("zebra-zpl")};
    struct Row
    {
        QList<PrintQueue> queues;
        const char *offered;
    };
    // An empty name means that no queue is suitable. In the second row the default flag is on
    // zebra, yet office is offered: a default that takes labels is passed over for a page printer
    // that is not the default.
    const Row rows[] = {
        {{zebra}, ""},                    // the only queue takes labels
        {{zebra, office}, "office"},      // the default takes labels: the page printer
        {{rawQueue, zebra}, ""},          // two label queues
        {{driven, office}, "office"},     // a label queue with a driver, named by the setup
        {{office, drawer}, "drawer"},     // "Rawlings" is no raw queue: the default stands
        {{}, ""},                         // no queue at all
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.offered);
        EXPECT_EQ(pagePrinter(r.queues, setup), QString::fromLatin1(r.offered));
    }
    // The message names the label queues by queue name, in the order given, so the user can see
    // which printers were found and why they do not serve.
    EXPECT_EQ(noPagePrinterText({zebra, rawQueue}, setup),
              QStringLiteral("No page printer is set up on this computer (zebra, dock are for "
                             "labels only). To print on paper, add a page printer in this "
                             "computer's printer settings (for CUPS: http://localhost:631) and "
                             "print again; until then a report can be kept as a PDF file."));
}

// Where every queue takes labels, the print dialog says so and opens on a PDF file, and a print
// without the dialog is refused with the same words instead of spending labels.
TEST_F(ReportRun, APageReportIsNotOfferedTheLabelPrinter)
{
    // The label queues come from two tables, and both must be read: "labels" stands in one and
    // "labels2" in the other. The empty name in the second must add nothing to the message, since
    // the expected text below is built from the two real names.
    db.data_db().execute(QStringLiteral(
        "CREATE TABLE tblServerPrinter (QueueName citext); "
        "CREATE TABLE tblUserXBCPrinter (QueueName citext); "
        "INSERT INTO tblServerPrinter VALUES ('labels'); "
        "INSERT INTO tblUserXBCPrinter VALUES ('labels2'), ('')"));
    ScriptedDialogs dialogs;
    c.dialogs = &dialogs;
    c.selectionFormula.clear();
    // Neither descriptive text says "Raw", so only the two tables can mark these as label queues.
    c.printQueues = [] {
        return QList<PrintQueue>{{QStringLiteral("labels"), QStringLiteral("Zebra ZPL"), true},
                                 {QStringLiteral("labels2"), QStringLiteral("Zebra ZPL"), false}};
    };
    // The expected words come from the same function the component uses. The check on the next
    // statement makes sure that they name both queues, so the later comparisons cannot agree on a
    // text that leaves one out.
    const QString text =
        noPagePrinterText(c.printQueues(), {QStringLiteral("labels"), QStringLiteral("labels2")});
    ASSERT_TRUE(text.contains(QLatin1String("(labels, labels2 are for labels only)")));

    // Without a dialog there is nobody to choose another target, so the run must fail. The words
    // come in the exception, and nothing is shown through the dialogs.
    c.outputMode = QStringLiteral("Printer No Dialog");
    try {
        c.run();
        ADD_FAILURE() << "a page report went to a label queue";
    } catch (const ReportError &e) {
        EXPECT_EQ(e.number(), ReportError::OutputFailed);
        EXPECT_EQ(e.description(), text);
    }

    c.outputMode = QStringLiteral("Print with Dialog");
    QString offered;
    bool toFile = false;
    bool onFileEntry = false;
    // The callback runs inside run(), where it reads the dialog's state into locals captured by
    // reference and then closes it. The expectations come afterwards, when run() has returned.
    QTimer::singleShot(0, [&] {
        if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
            offered = dialog->printer()->outputFileName();
            toFile = dialog->printer()->outputFormat() == QPrinter::PdfFormat;
            // The list of queues the dialog shows stands on its file entry, its last.
            if (auto *queues = dialog->findChild<QComboBox *>(QStringLiteral("printers")))
                onFileEntry = queues->currentIndex() == queues->count() - 1
                              && queues->currentText().contains(QLatin1String("PDF"));
            // Rejecting ends the run with a ReportError, which the next statement expects. No file
            // is written, because only the settings the dialog opened with matter here.
            dialog->reject();
        }
    });
    EXPECT_THROW(c.run(), ReportError);
    // One message in all. The earlier run without a dialog used the same ScriptedDialogs, so this
    // also shows that it put nothing on the screen.
    EXPECT_EQ(dialogs.texts(), QStringList{text});
    EXPECT_TRUE(toFile);
    EXPECT_TRUE(onFileEntry);
    // The proposed file is named after the report's title, "Receipts". The slash in the comparison
    // matters: without it, "rptReceipts.pdf" would pass as well.
    EXPECT_TRUE(offered.endsWith(QLatin1String("/Receipts.pdf"))) << offered.toStdString();
}

TEST_F(ReportRun, PreviewShowsThePages)
{
    c.outputMode = QStringLiteral("Preview");
    // In preview mode run() returns while the window is still open, so no timer is needed to close
    // it. The formula was not set, so the preview has all four receipts on one page.
    c.run();
    EXPECT_EQ(c.lastOutput(), QStringLiteral("preview"));
    EXPECT_EQ(c.lastPageCount(), 1);
    ReportDefinition d = ReportDefinition::parse(kReceipts, QStringLiteral("rptReceipts.rpt"));
    QList<QList<Variant>> many;
    // 200 rows in four groups of 50: i / 50 is an integer division, so rows 0 to 49 get "P0" and
    // rows 150 to 199 get "P3". That is enough to fill more than three pages.
    for (int i = 0; i < 200; ++i)
        many.append({Variant(QStringLiteral("R-%1").arg(i)), Variant(QDate(2024, 3, 5)),
                     Variant(double(i)), Variant(QStringLiteral("P%1").arg(i / 50))});
    // The field names give the order of the values in each row. It differs from the order in the
    // definition, where ProductRef is the group, because the values are found by name.
    const Recordset rows = Recordset::fromRows({"LogRef", "LogDate", "Pounds", "ProductRef"}, many);
    // Declared before the preview so that it is destroyed after it.
    ScriptedDialogs dialogs;
    ReportPreview preview(d, rows, QStringLiteral("ann"), dialogs);
    EXPECT_GT(preview.pageCount(), 3);
    const QString out = dir.path() + QStringLiteral("/p.csv");
    EXPECT_TRUE(preview.exportTo(out));
    EXPECT_TRUE(QFile::exists(out));
    // An export that succeeds is silent: no file dialog, since the path was given, and no message.
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // A name without .csv, .xlsx or .pdf is written as a PDF.
    QFile plain(dir.path() + QStringLiteral("/p"));
    // The name is used as it stands: the PDF is found at "p" with no ending added. The Export
    // action, tested below, does add one.
    EXPECT_TRUE(preview.exportTo(plain.fileName()));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    EXPECT_TRUE(plain.read(5) == "%PDF-");
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // An export that cannot be written is told through the dialogs, under the preview's title.
    EXPECT_FALSE(preview.exportTo(dir.path() + QStringLiteral("/missing/p.csv")));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().first().title, preview.windowTitle());
}

TEST_F(ReportRun, ExportStartsInTheUsersDocumentsFolder)
{
    // A home of the test's own, with no folder list of the desktop's: the documents folder is
    // the home's "Documents" while there is one, else the home itself.
    QTemporaryDir home;
    // The variables belong to the whole process, so later tests would see the temporary home if
    // they were not put back.
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    // The guard also runs when an ASSERT leaves the test early. A null value means that the
    // variable was not set at all, which is different from set but empty, so it is removed instead
    // of being set to an empty text. The guard is declared after the temporary home and so runs
    // before that folder is deleted.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        oldConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());

    // The name given to parse() is the source of the proposed file name: "rptReceipts.rpt" leads
    // to "rptReceipts", where the print dialog uses the title instead.
    const ReportDefinition d = ReportDefinition::parse(kReceipts, QStringLiteral("rptReceipts.rpt"));
    const Recordset rows = Recordset::fromRows({"LogRef", "LogDate", "Pounds", "ProductRef"},
                                               {{Variant(QStringLiteral("R-1")),
                                                 Variant(QDate(2024, 3, 5)), Variant(1.0),
                                                 Variant(QStringLiteral("P"))}});
    ScriptedDialogs dialogs;
    ReportPreview preview(d, rows, QStringLiteral("ann"), dialogs);
    QAction *exportAct = nullptr;
    // The action is found by its exact menu text, ampersand and dots included, so a change of that
    // text in the preview must be made here too.
    for (QAction *a : preview.findChildren<QAction *>())
        if (a->text() == QLatin1String("&Export..."))
            exportAct = a;
    ASSERT_NE(exportAct, nullptr);
    const QString documents = home.path() + QStringLiteral("/Documents");
    struct Case
    {
        const char *what;
        bool documentsFolder;
        QString proposed;
    };
    // The order matters: the second case creates the Documents folder and it stays, so the case
    // without one has to come first. The preview is the same for both, which shows that the folder
    // is looked up at each export and not once when the window opens.
    const Case cases[] = {
        {"no documents folder", false, home.path() + QStringLiteral("/rptReceipts")},
        {"a documents folder", true, documents + QStringLiteral("/rptReceipts")},
    };
    for (const Case &k : cases) {
        if (k.documentsFolder) {
            ASSERT_TRUE(QDir().mkpath(documents));
        }
        // Forgets the dialogs of the case before, so that first() below is the one this export
        // opened.
        dialogs.clear();
        exportAct->trigger(); // cancelled: nothing queued
        ASSERT_EQ(dialogs.shown().size(), 1) << k.what;
        EXPECT_EQ(dialogs.shown().first().kind, ScriptedDialogs::Shown::SaveFile) << k.what;
        EXPECT_EQ(dialogs.shown().first().text, k.proposed) << k.what;
    }
    // Both cancelled exports must have left no file behind.
    EXPECT_TRUE(QDir(documents).isEmpty());
    // The name it proposes, taken as it is, is written there as a PDF.
    dialogs.queueSaveFile();
    exportAct->trigger();
    QFile pdf(documents + QStringLiteral("/rptReceipts.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

TEST_F(ReportRun, ItsWindowsOpenWhollyOnTheScreen)
{
    // The list of a report group is filled from tblReport, so the group "Inventory" needs a report
    // registered in it.
    db.data_db().execute(QStringLiteral(
        "CREATE TABLE tblReport (FileName citext, ReportGroup citext, Description citext);"
        "INSERT INTO tblReport VALUES ('rptReceipts.rpt', 'Inventory', 'Receipts');"));
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // The available area leaves out what the desktop reserves, such as a task bar, so a window
    // partly behind one would also fail.
    const QRect room = screen->availableGeometry();
    // A main window smaller than what it opens, in the screen's bottom right corner.
    QWidget main;
    main.resize(200, 150);
    main.move(room.right() - 200, room.bottom() - 150);
    main.show();
    // The windows take their place from this parent. In the corner, a larger window that starts at
    // the parent or is centred on it would reach past the right and bottom edges unless it is
    // moved back.
    c.previewParent = &main;
    c.outputMode = QStringLiteral("Preview");
    // Finds a visible top-level window by object name or, when no name is given, by being a
    // ReportPreview. It returns the first match, so a window left open from an earlier case could
    // be taken for the new one; the loop below deletes each window before going on.
    const auto opened = [](const char *name) -> QWidget * {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && (name ? w->objectName() == QLatin1String(name)
                                        : qobject_cast<ReportPreview *>(w) != nullptr))
                return w;
        return nullptr;
    };
    struct Case
    {
        const char *what;
        QString reportFile;
        const char *objectName;
    };
    // With a group but no report file, run() opens the list of the group. With a report file it
    // opens that report's preview, although the group is still set.
    const Case cases[] = {
        {"a report group's list", QString(), "ReportGroup"},
        {"a report's preview", QStringLiteral("rptReceipts.rpt"), nullptr},
    };
    for (const Case &k : cases) {
        c.reportGroup = QStringLiteral("Inventory");
        c.reportFile = k.reportFile;
        c.run();
        QWidget *w = opened(k.objectName);
        ASSERT_NE(w, nullptr) << k.what;
        const QRect placed(w->pos(), w->size());
        EXPECT_TRUE(room.contains(placed))
            << k.what << ": " << placed.x() << "," << placed.y() << " " << placed.width() << "x"
            << placed.height() << " on " << room.width() << "x" << room.height();
        delete w;
    }
}

// Each shipped definition is run against the full schema through to a PDF, so a column renamed in
// the schema or a mistake in a definition's SQL fails here under the name of the file.
TEST(ShippedReports, EveryDefinitionRunsOnTheBusinessSchema)
{
    TestSchemas db;
    createBusinessSchema(db);
    QDir folder(QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions"));
    const QStringList files = folder.entryList({QStringLiteral("*.rpt")}, QDir::Files);
    // The number must be changed when a definition is added or removed. It also catches a wrong
    // folder: with no files the loop below would run nothing and still pass.
    EXPECT_EQ(files.size(), 40);
    QTemporaryDir out;
    ReportComponent c;
    c.connection = db.dataConnect();
    c.reportsFolder = folder.path();
    c.outputMode = QStringLiteral("Export");
    for (const QString &file : files) {
        c.reportFile = file;
        c.exportFile = out.path() + QLatin1Char('/') + file + QStringLiteral(".pdf");
        // The catch is inside the loop so that one failing report is named and the others still
        // run.
        try {
            c.run();
            EXPECT_EQ(c.lastPageCount(), 1) << file.toStdString();
        } catch (const ReportError &e) {
            ADD_FAILURE() << file.toStdString() << ": " << e.description().toStdString();
        }
    }
}

// Every text of a laid-out report fits its place: nothing is cut.
void expectEverythingFits(ReportRenderer &r, QPdfWriter &device,
                          const QList<ReportRenderer::Page> &pages)
{
    // Checks the pieces the renderer has placed, before anything is drawn, with the fonts and the
    // device that the layout was made for.
    for (const ReportRenderer::Page &page : pages)
        for (const ReportRenderer::Piece &piece : page.texts) {
            // The width is measured on the same device as the layout, because the same font
            // measures differently at another resolution. The half unit allows for rounding.
            EXPECT_LE(QFontMetricsF(r.font(piece.font), &device).horizontalAdvance(piece.text),
                      piece.rect.width() + 0.5)
                << piece.text.toStdString();
            // U+2026 is the "…" of a shortened text. A text cut that way fits its place, so the
            // width check alone would let it pass.
            EXPECT_FALSE(piece.text.contains(QChar(0x2026))) << piece.text.toStdString();
            // A piece may be wide enough for its text and still run off the right side of the
            // page.
            EXPECT_LE(piece.rect.right(), device.width() + 0.5) << piece.text.toStdString();
        }
}

QStringList textsOf(const QList<ReportRenderer::Page> &pages)
{
    // Each piece keeps its own entry, in page order, with repeats. A wrapped text therefore
    // appears as several entries, and a search for a whole text in this list finds it only where
    // it was not broken.
    QStringList all;
    for (const ReportRenderer::Page &page : pages)
        for (const ReportRenderer::Piece &piece : page.texts)
            all << piece.text;
    return all;
}

// Totals and figures wider than their columns: the columns grow and text wraps instead; when
// the figures alone are wider than the page, the type gets smaller.
TEST(ReportLayout, FiguresAndTotalsAreShownWhole)
{
    // Reads the definition from the source tree, so these cases follow changes to the columns of
    // the shipped reports.
    const auto shipped = [](const char *name) {
        return ReportDefinition::load(QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions/")
                                      + QLatin1String(name));
    };
    const QString longName = QStringLiteral(
        "Saint Mary's Community Food Pantry and Soup Kitchen of the North Side Neighborhoods");
    struct Case
    {
        const char *name;
        ReportDefinition definition;
        Recordset rows;
        QStringList shown; // texts that must stand whole
    };
    QList<Case> cases;
    // The totals are wider than the figures they add: 12,000.25 + 345.25 gives 12,345.50 pounds,
    // and 120,000 + 1 barrels gives 120,001. Columns measured by their rows alone would be too
    // narrow for the sums.
    cases.append({"food drive of 12,345.50 lb", shipped("rptFoodDrive.rpt"),
                  Recordset::fromRows(
                      {"FoodDriveRef", "DriveName", "BeginDate", "EndDate", "LogRef", "DonorRef",
                       "DonorName", "City", "Barrels", "Cans", "Boxes", "Totes", "Bags",
                       "MoneyBox", "TotalPounds"},
                      {{Variant("FD-1"), Variant("Spring"), Variant(QDate(2025, 3, 1)),
                        Variant(QDate(2025, 3, 31)), Variant("R-1"), Variant("D-1"),
                        Variant(longName), Variant("Springfield"), Variant(120000), Variant(3),
                        Variant(4), Variant(5), Variant(6), Variant(7), Variant(12000.25)},
                       {Variant("FD-1"), Variant("Spring"), Variant(QDate(2025, 3, 1)),
                        Variant(QDate(2025, 3, 31)), Variant("R-2"), Variant("D-2"),
                        Variant("Acme"), Variant("Town"), Variant(1), Variant(2), Variant(3),
                        Variant(4), Variant(5), Variant(6), Variant(345.25)}}),
                  {"12,345.50", "12,000.25", "120,001", "Total FD-1"}});
    // A single line with a long name in two places and large figures in each number column:
    // 100,000.00 cost and 23,456.78 fee make the amount of 123,456.78. The long name has to give
    // way to the figures, not the other way round.
    cases.append({"invoice of 123,456.78", shipped("rptAgencyInvoice.rpt"),
                  Recordset::fromRows(
                      {"OrderRef", "Heading", "BillTo", "FoodBank", "Kind", "LineID", "Ref",
                       "Description", "Quantity", "Weight", "Cost", "Fee", "Amount"},
                      {{Variant("O-9"), Variant("Invoice O-9"), Variant(longName),
                        Variant("Food Bank"), Variant(1), Variant(1), Variant("P-7"),
                        Variant(longName), Variant(1000), Variant(98765.43),
                        Variant::currency(100000.00), Variant::currency(23456.78),
                        Variant::currency(123456.78)}}),
                  {"123,456.78", "100,000.00", "23,456.78", "98,765.43", "1,000"}});
    // Ten figure columns of a billion each do not fit a portrait page at the usual size.
    ReportDefinition wide;
    wide.title = QStringLiteral("Wide");
    QStringList fields;
    QList<Variant> values;
    for (int i = 0; i < 10; ++i) {
        const QString f = QStringLiteral("F%1").arg(i);
        fields << f;
        values << Variant::currency(1234567890.12);
        // Each column asks for a width of 5, far less than its figures need, and has a total as
        // well.
        wide.columns.append({f, f, 5, ColumnFormat::Money, 2, Qt::AlignRight});
        wide.totals << f;
    }
    // The same row twice, so each of the ten totals is 2 x 1,234,567,890.12 = 2,469,135,780.24.
    // The fields are plain and there is no group, so the smaller type is the only thing left that
    // can make it fit.
    cases.append({"figures wider than the page", wide,
                  Recordset::fromRows(fields, {values, values}),
                  {"1,234,567,890.12", "2,469,135,780.24"}});

    QTemporaryDir dir;
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes to the same file, which is harmless because the checks read the
        // laid-out pages and not the PDF. Resolution, page size and margins must be set before
        // layOut, which takes its measurements from the device.
        QPdfWriter pdf(dir.filePath(QStringLiteral("layout.pdf")));
        pdf.setResolution(300);
        pdf.setPageSize(QPageSize(QPageSize::Letter));
        pdf.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        ReportRenderer r(c.definition, c.rows, QStringLiteral("ann"));
        const QList<ReportRenderer::Page> pages = r.layOut(&pdf);
        // A copy to look at, for whoever asks for one.
        if (const QString keep = qEnvironmentVariable("QUIV_TEST_ARTIFACTS"); !keep.isEmpty())
            writeReportPdf(QDir(keep).filePath(QString::fromUtf8(c.name).replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".pdf")),
                           c.definition, c.rows, QStringLiteral("ann"));
        // The wrapped lines make rows taller, but these few rows must still end on the first page.
        ASSERT_EQ(pages.size(), 1);
        expectEverythingFits(r, pdf, pages);
        const QStringList texts = textsOf(pages);
        for (const QString &whole : c.shown)
            EXPECT_TRUE(texts.contains(whole)) << whole.toStdString();
        // The long name is all there, on lines of its own.
        if (c.definition.columns.size() < 10) {
            EXPECT_TRUE(texts.join(QString()).remove(QLatin1Char(' ')).contains(
                QString(longName).remove(QLatin1Char(' '))));
        }
    }
}

// A group that starts a page for each value lays each value's rows and total on pages of their
// own; without the report's total no page shows the sum of all groups.
TEST(ReportLayout, AGroupMayStartAPageOfItsOwnAndTheReportTotalMayBeLeftOut)
{
    // Hope has 10 and 5, so its group total is 15.00. Grace has a single row of 30, and the report
    // total is 45.00. That sum is no row's value and no group's total, so finding it means that
    // the report total was shown.
    ReportDefinition d;
    d.title = QStringLiteral("Statement");
    d.groups.append({QStringLiteral("Agency"), QStringLiteral("To")});
    d.columns.append({QStringLiteral("Ref"), QStringLiteral("Invoice"), 5, ColumnFormat::Text,
                      2, Qt::AlignLeft});
    d.columns.append({QStringLiteral("Balance"), QStringLiteral("Balance"), 5,
                      ColumnFormat::Money, 2, Qt::AlignRight});
    d.totals << QStringLiteral("Balance");
    const Recordset rows = Recordset::fromRows(
        {"Agency", "Ref", "Balance"},
        {{Variant("Hope"), Variant("H-1"), Variant::currency(10)},
         {Variant("Hope"), Variant("H-2"), Variant::currency(5)},
         {Variant("Grace"), Variant("G-1"), Variant::currency(30)}});
    // With newPage each of the two agencies takes a page; without it all three rows share one.
    // Leaving out the report total must not change the number of pages.
    const struct
    {
        bool newPage, reportTotal;
        int pages;
    } cases[] = {{false, true, 1}, {true, true, 2}, {true, false, 2}};
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.newPage);
        SCOPED_TRACE(c.reportTotal);
        // The definition is shared by the cases, so both settings are written each time. The
        // renderer is built after that, from the changed definition.
        d.groups[0].newPage = c.newPage;
        d.reportTotal = c.reportTotal;
        QPdfWriter pdf(dir.filePath(QStringLiteral("groups.pdf")));
        pdf.setPageSize(QPageSize(QPageSize::Letter));
        ReportRenderer r(d, rows, QStringLiteral("ann"));
        const QList<ReportRenderer::Page> pages = r.layOut(&pdf);
        ASSERT_EQ(pages.size(), c.pages);
        const QStringList all = textsOf(pages);
        EXPECT_EQ(all.contains(QStringLiteral("Report Total")), c.reportTotal);
        EXPECT_EQ(all.contains(QStringLiteral("45.00")), c.reportTotal);
        if (c.newPage) {
            // The first page must hold Hope with its own total of 15.00 and nothing of Grace; the
            // second starts over with the heading "To: Grace" and must show no row of Hope.
            const QStringList first = textsOf({pages[0]}), second = textsOf({pages[1]});
            EXPECT_TRUE(first.contains(QStringLiteral("15.00")));
            EXPECT_FALSE(first.contains(QStringLiteral("G-1")));
            EXPECT_TRUE(second.contains(QStringLiteral("To: Grace")));
            EXPECT_FALSE(second.contains(QStringLiteral("H-1")));
        }
    }
}

// Where the captions go: at each page's top, over the groups, for a list; under the group
// headings for a paper whose groups are its head, and a page that goes on with a paper shows
// its head again before the captions.
TEST(ReportLayout, APapersHeadComesBeforeTheCaptionsOfItsLines)
{
    ReportDefinition d;
    d.title = QStringLiteral("Invoice");
    // This group has no caption, so its heading is the bare value, "Invoice 1". The one below has
    // a caption and reads "Bill to: Hope".
    d.groups.append({QStringLiteral("Heading"), QString()});
    d.groups.append({QStringLiteral("BillTo"), QStringLiteral("Bill to")});
    d.columns.append({QStringLiteral("Ref"), QStringLiteral("Product"), 5, ColumnFormat::Text,
                      2, Qt::AlignLeft});
    d.columns.append({QStringLiteral("Amount"), QStringLiteral("Amount"), 5,
                      ColumnFormat::Money, 2, Qt::AlignRight});
    // Invoice 1 runs over more than a page; invoice 2 has one line.
    QList<QList<Variant>> lines;
    // Ninety lines do not fit one Letter page, so invoice 1 must break across pages. P-90, its
    // last line, is used below to find the page it ends on.
    for (int i = 1; i <= 90; ++i)
        lines.append({Variant("Invoice 1"), Variant("Hope"),
                      Variant(QStringLiteral("P-%1").arg(i)), Variant::currency(i)});
    lines.append({Variant("Invoice 2"), Variant("Grace"), Variant("G-1"), Variant::currency(5)});
    const Recordset rows = Recordset::fromRows({"Heading", "BillTo", "Ref", "Amount"}, lines);

    // Where on the page a text is, each time it is there, from the top.
    auto topsOf = [](const ReportRenderer::Page &page, const QString &text) {
        // Matches whole pieces only, so "P-1" does not also find "P-10". The tops are sorted
        // because the pieces need not be stored from top to bottom. A text that is not on the page
        // gives an empty list.
        QList<double> tops;
        for (const ReportRenderer::Piece &p : page.texts)
            if (p.text == text)
                tops.append(p.rect.top());
        std::sort(tops.begin(), tops.end());
        return tops;
    };
    // The page that holds a text.
    auto pageOf = [](const QList<ReportRenderer::Page> &pages, const QString &text) {
        // Returns the first page with the text, or -1 when no page has it.
        for (qsizetype i = 0; i < pages.size(); ++i)
            if (textsOf({pages[i]}).contains(text))
                return int(i);
        return -1;
    };
    // On the page: each text below the one before it, the first time for each.
    auto inOrder = [&](const ReportRenderer::Page &page, const QStringList &texts) {
        // Starts above the page, so a text at the very top counts as well.
        double last = -1;
        for (const QString &t : texts) {
            const QList<double> tops = topsOf(page, t);
            // Takes the first place strictly below the text before it. If a caption stands at 40
            // and 300 and the last text was at 250, the one at 300 is used, so captions repeated
            // further up do not break the order.
            const auto below = std::find_if(tops.begin(), tops.end(),
                                            [&](double top) { return top > last; });
            if (below == tops.end())
                return false;
            last = *below;
        }
        return true;
    };
    const QString caption = QStringLiteral("Product");
    QTemporaryDir dir;
    // The same rows are laid out both ways, as a list and then as a paper, so that the position of
    // the captions is the only difference between the rounds.
    for (const bool under : {false, true}) {
        SCOPED_TRACE(under);
        d.columnsUnderGroups = under;
        QPdfWriter pdf(dir.filePath(QStringLiteral("paper.pdf")));
        pdf.setPageSize(QPageSize(QPageSize::Letter));
        ReportRenderer r(d, rows, QStringLiteral("ann"));
        const QList<ReportRenderer::Page> pages = r.layOut(&pdf);
        const int goesOn = pageOf(pages, QStringLiteral("P-90"));
        // Fails both when P-90 is missing (-1) and when all of invoice 1 fitted on the first page
        // (0). In either case there would be no continued page to check.
        ASSERT_GT(goesOn, 0) << "invoice 1 goes on to a second page";
        const ReportRenderer::Page &first = pages[0], &next = pages[goesOn];
        // This can be the same page as the one before: invoice 2 does not ask for a page of its
        // own and may follow right after P-90.
        const ReportRenderer::Page &last = pages[pageOf(pages, QStringLiteral("G-1"))];
        const QString text = textsOf(pages).join(u'|');
        if (!under) {
            // A list: the captions at each page's top, the group headings among the lines.
            EXPECT_TRUE(inOrder(first, {caption, QStringLiteral("Invoice 1"),
                                        QStringLiteral("Bill to: Hope"), QStringLiteral("P-1")}))
                << text.toStdString();
            // A list does not repeat a group's heading on the next page; only the captions are
            // printed again.
            EXPECT_TRUE(topsOf(next, QStringLiteral("Invoice 1")).isEmpty());
            EXPECT_TRUE(inOrder(last, {caption, QStringLiteral("Invoice 2"), QStringLiteral("G-1")}));
            continue;
        }
        EXPECT_TRUE(inOrder(first, {QStringLiteral("Invoice 1"), QStringLiteral("Bill to: Hope"),
                                    caption, QStringLiteral("P-1")}))
            << text.toStdString();
        // inOrder would accept a page with captions at the top and again under the heading, since
        // it skips to the lower ones. Comparing the topmost place of each rules out such an extra
        // line of captions above the head.
        EXPECT_LT(topsOf(first, QStringLiteral("Invoice 1")).value(0),
                  topsOf(first, caption).value(0));
        // A page that goes on with invoice 1 shows its head again, then the captions.
        EXPECT_TRUE(inOrder(next, {QStringLiteral("Invoice 1"), QStringLiteral("Bill to: Hope"),
                                   caption, QStringLiteral("P-90")}))
            << text.toStdString();
        EXPECT_LT(topsOf(next, QStringLiteral("Invoice 1")).value(0),
                  topsOf(next, caption).value(0));
        // Invoice 2's head, then its own captions and its line.
        EXPECT_TRUE(inOrder(last, {QStringLiteral("Invoice 2"), QStringLiteral("Bill to: Grace"),
                                   caption, QStringLiteral("G-1")}))
            << text.toStdString();
    }
}

// The exported PDF as a reader sees it: the whole total is there.
TEST(ReportLayout, PdfTextHasTheWholeTotal)
{
    // Reading the file with a separate program shows what is really in the PDF, where the tests
    // above look at the layout before it is drawn.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const ReportDefinition d = ReportDefinition::load(
        QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions/rptFoodDrive.rpt"));
    // Only four of the report's fields are supplied; the report must be written even though its
    // other columns have no data.
    const Recordset rows = Recordset::fromRows(
        {"FoodDriveRef", "LogRef", "DonorName", "TotalPounds"},
        {{Variant("FD-1"), Variant("R-1"), Variant("Acme"), Variant(12345.5)}});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drive.pdf"));
    writeReportPdf(path, d, rows, QStringLiteral("ann"));
    QProcess p;
    // "-layout" keeps the texts in their places on the page, and the "-" at the end sends the
    // result to standard output, where it is read below.
    p.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // One row makes the row, its group total and the report total the same figure, so each must
    // appear in full to reach three.
    EXPECT_EQ(text.count(QStringLiteral("12,345.50")), 3) << text.toStdString(); // row, group, report
}

// A reader searching or copying the PDF's text gets the letters as they were written: no "fi" or
// "fl" joined into one sign, in the body, in bold or in the title.
TEST(ReportLayout, PdfTextHasNoLigatures)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    ReportDefinition d = ReportDefinition::load(
        QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions/rptFoodDrive.rpt"));
    // Replaces the shipped title with words that contain "fi" and "ffi", so that the title's font
    // is tested too.
    d.title = QStringLiteral("Springfield office drives");
    // "Springfield" is the group value and part of the donor's name as well as of the title, which
    // accounts for the three places counted below. "Flour" brings in "fl".
    const Recordset rows =
        Recordset::fromRows({"FoodDriveRef", "LogRef", "DonorName", "TotalPounds"},
                            {{Variant("Springfield"), Variant("R-1"),
                              Variant("Flour Office of Springfield"), Variant(10.0)}});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drive.pdf"));
    writeReportPdf(path, d, rows, QStringLiteral("ann"));
    const QString text = pdfText(path);
    EXPECT_GE(text.count(QStringLiteral("Springfield")), 3) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Springfield office drives"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Flour Office"))) << text.toStdString();
    // The five signs stand for "ff", "fi", "fl", "ffi" and "ffl", each as a single character. A
    // search for "office" would miss a word written with one of them.
    for (char32_t ligature : {U'\uFB00', U'\uFB01', U'\uFB02', U'\uFB03', U'\uFB04'})
        EXPECT_FALSE(text.contains(QString::fromUcs4(&ligature, 1))) << text.toStdString();
}

// Stored text that a spreadsheet would run as a formula is written as text; figures keep their
// sign. LibreOffice, reading the file, takes every such cell as text.
TEST(ReportExport, CsvTextNeverBecomesAFormula)
{
    ReportDefinition d;
    d.title = QStringLiteral("Notes");
    d.columns = {{QStringLiteral("Note"), QStringLiteral("Note"), 20, ColumnFormat::Text, 2,
                  Qt::AlignLeft},
                 {QStringLiteral("Amount"), QStringLiteral("Amount"), 8, ColumnFormat::Number, 2,
                  Qt::AlignRight}};
    // A leading "=", "+", "-", "@" or tab gets an apostrophe in front. An "=" further inside does
    // not, and an empty text stays empty. In the HYPERLINK row the apostrophe comes first and the
    // CSV quoting after it: the cell holds commas and quotes, so it is put in quotes and its own
    // quotes are doubled.
    const struct
    {
        const char *stored;
        const char *written;
    } cells[] = {
        {"=1+1", "'=1+1"},
        {"+SUM(A1:A2)", "'+SUM(A1:A2)"},
        {"-2+3", "'-2+3"},
        {"@cmd", "'@cmd"},
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"\tTab", "'\tTab"},
        {"plain = text", "plain = text"},
        {"", ""},
    };
    QList<QList<Variant>> values;
    QStringList expected{QStringLiteral("Note,Amount")};
    for (const auto &c : cells) {
        // The amount begins with a minus too, but it is a number and not stored text, so it must
        // come out as -12.50 without an apostrophe.
        values.append({Variant(QString::fromUtf8(c.stored)), Variant(-12.5)});
        expected << QString::fromUtf8(c.written) + QStringLiteral(",-12.50");
    }
    const Recordset rows = Recordset::fromRows({"Note", "Amount"}, values);
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("notes.csv"));
    writeReportCsv(csv, d, rows);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is compared as written before LibreOffice is looked for, so this part is checked on
    // machines without it as well.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
              expected);

    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // A profile inside the temporary folder keeps the conversion apart from the user's own
    // settings and from a LibreOffice that is already running.
    p.start(office, {QStringLiteral("-env:UserInstallation=file://") + dir.path()
                         + QStringLiteral("/profile"),
                     QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                     QStringLiteral("xlsx"), QStringLiteral("--outdir"), dir.path(), csv});
    ASSERT_TRUE(p.waitForFinished(180000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    const XlsxSheet sheet = readXlsx(dir.filePath(QStringLiteral("notes.xlsx")));
    ASSERT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();
    // A cell read as a formula would be listed here even if its result looked like the stored
    // text.
    EXPECT_TRUE(sheet.formulas.isEmpty()) << sheet.formulas.join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(sheet.rows.size(), int(std::size(cells)) + 1);
    for (int i = 0; i < int(std::size(cells)); ++i) {
        // Whatever LibreOffice does with the apostrophe, the cell holds the stored text.
        QString shown = sheet.rows[i + 1].value(0);
        if (shown.startsWith(QLatin1Char('\'')))
            shown.remove(0, 1);
        EXPECT_EQ(shown, QString::fromUtf8(cells[i].stored)) << i;
        EXPECT_EQ(sheet.rows[i + 1].value(1), QStringLiteral("-12.5"));
    }
}

// A text longer than a cell holds is cut to the limit, ends in "…", and the writer says so.
TEST(ReportExport, XlsxSaysWhenItCutsAText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.xlsx"));
    const QString longText = QString(40000, QLatin1Char('x'));
    // A character outside the basic plane counts once, though it takes two code units.
    const QString wide = QString(kCellTextLimit - 1, QLatin1Char('y')) + QString::fromUcs4(U"\U0001F600");
    // Two cells hold the text of 40,000 letters. The notice counts both and names the place of the
    // first as a spreadsheet shows it, with the header as row 1, hence row 2.
    const QString notice = writeXlsx(path, QStringLiteral("Sheet"),
                                     {{QStringLiteral("Comment")}, {QStringLiteral("Other")}},
                                     {{Variant(QStringLiteral("short")), Variant(longText)},
                                      {Variant(wide), Variant(longText)}});
    EXPECT_EQ(notice,
              QStringLiteral("2 texts are longer than the 32,767 characters a spreadsheet cell "
                             "holds (the first in row 2, column \"Other\"); they were cut to that "
                             "length in %1.")
                  .arg(path));
    const XlsxSheet sheet = readXlsx(path);
    ASSERT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();
    ASSERT_EQ(sheet.rows.size(), 3);
    // The ellipsis is counted within the limit: 32,766 letters and "…" make 32,767. The text in
    // the next row is untouched.
    EXPECT_EQ(sheet.rows[1].value(1), QString(kCellTextLimit - 1, QLatin1Char('x')) + QChar(0x2026));
    EXPECT_EQ(sheet.rows[2].value(0), wide);
    // A text of exactly the limit is not cut, so there is nothing to report and the notice is
    // empty.
    EXPECT_EQ(writeXlsx(path, QStringLiteral("Sheet"), {{QStringLiteral("A")}},
                        {{Variant(QString(kCellTextLimit, QLatin1Char('z')))}}),
              QString());
}

// LibreOffice, set to a German locale (a decimal comma, a '.' grouping digits), converts `file`
// in `dir` to `to`; `csvLanguage` is the language a CSV is read in (empty: the locale's own).
// Returns the converted file, or an empty text when LibreOffice is missing or fails.
QString convertInGermanOffice(const QTemporaryDir &dir, const QString &file, const QString &to,
                              const QString &csvLanguage = {})
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        return {};
    // The profile lives in the caller's folder and is shared by the calls made with it. The
    // settings file is written once, before LibreOffice first starts, so that it comes up in the
    // German locale.
    const QString profile = dir.filePath(QStringLiteral("de-profile"));
    QDir().mkpath(profile + QStringLiteral("/user"));
    QFile xcu(profile + QStringLiteral("/user/registrymodifications.xcu"));
    if (!xcu.exists() && xcu.open(QIODevice::WriteOnly))
        xcu.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooSetupSystemLocale" oor:op="fuse"><value>de-DE</value></prop></item>
</oor:items>
)");
    xcu.close();
    const QString out = dir.filePath(QStringLiteral("office"));
    QStringList args{QStringLiteral("-env:UserInstallation=file://") + profile,
                     QStringLiteral("--headless")};
    // 44 and 34 are the character codes of the comma and the double quote, which separate and
    // enclose the fields. The language comes last; without this option LibreOffice reads the
    // figures by its own locale.
    if (!csvLanguage.isEmpty())
        args << QStringLiteral("--infilter=CSV:44,34,76,1,,") + csvLanguage;
    args << QStringLiteral("--convert-to") << to << QStringLiteral("--outdir") << out << file;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(office, args);
    if (!p.waitForFinished(180000) || p.exitCode() != 0)
        return {};
    // LibreOffice names the result after the input with the new ending. The target may carry a
    // filter after a colon, which is not part of the ending: "csv:Text ..." gives "csv", so
    // invoice.xlsx becomes office/invoice.csv.
    const QString made = QDir(out).filePath(QFileInfo(file).completeBaseName() + QLatin1Char('.')
                                            + to.section(QLatin1Char(':'), 0, 0));
    // The file itself is looked for, so that a conversion that ended without an error but wrote
    // nothing also counts as failed.
    return QFileInfo::exists(made) ? made : QString();
}

// The invoice as files: its lines with plain figures that a spreadsheet in any locale reads as
// they are (or, not told the file's language, as text, never as another number), the weights
// and money formatted in the workbook, and the invoice's total and balance due left out so that
// a sum of Amount counts each figure once.
TEST(ReportExport, FilesHoldPlainFiguresAndNoSummaryRows)
{
    const ReportDefinition d = ReportDefinition::load(
        QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions/rptAgencyInvoice.rpt"));
    // Builds one row in the order of the field names below. Heading and BillTo are the same on
    // each row, and cost and fee are null so that the files have empty cells to show.
    const auto line = [](int kind, Variant lineID, const char *ref, const char *description,
                         Variant quantity, Variant weight, Variant amount) {
        return QList<Variant>{Variant("Invoice 1001"),
                              Variant("Hope Pantry"),
                              Variant(kind),
                              lineID,
                              Variant(ref),
                              Variant(description),
                              quantity,
                              weight,
                              Variant::null(),
                              Variant::null(),
                              amount};
    };
    // Kinds 3 and 6 are the summary rows: 1,234.50 + 10.00 = 1,244.50, and less the 44.50 it is
    // 1,200.00. The files keep the other three rows, whose Amount adds up to 1,200.00, the balance
    // due. With the summary rows included the sum would count the same money again.
    const Recordset rows = Recordset::fromRows(
        {"Heading", "BillTo", "Kind", "LineID", "Ref", "Description", "Quantity", "Weight", "Cost",
         "Fee", "Amount"},
        {line(1, Variant(1), "P-1", "Flour", Variant(1200), Variant(120000.5), Variant(1234.5)),
         line(2, Variant(2), "DEL", "Delivery", Variant::null(), Variant::null(), Variant(10.0)),
         line(3, Variant::null(), "", "Invoice total", Variant::null(), Variant(120000.5),
              Variant(1244.5)),
         line(4, Variant::null(), "G-1", "Grant County", Variant::null(), Variant::null(),
              Variant(-44.5)),
         line(6, Variant::null(), "", "Balance due", Variant::null(), Variant::null(),
              Variant(1200.0))});
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("invoice.csv"));
    writeReportCsv(csv, d, rows);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Figures have a point and no grouping, whole quantities have no decimals, and a null is an
    // empty field, not a zero. The group fields are repeated on each line so that a line still
    // makes sense after sorting.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
              (QStringList{
                  QStringLiteral("Heading,Bill to,Line,Product,Description,Quantity,Weight,Cost,"
                                 "Service Fee,Amount"),
                  QStringLiteral("Invoice 1001,Hope Pantry,1,P-1,Flour,1200,120000.50,,,1234.50"),
                  QStringLiteral("Invoice 1001,Hope Pantry,2,DEL,Delivery,,,,,10.00"),
                  QStringLiteral("Invoice 1001,Hope Pantry,,G-1,Grant County,,,,,-44.50")}));

    const QString xlsx = dir.filePath(QStringLiteral("invoice.xlsx"));
    // An empty notice means that no text had to be cut.
    EXPECT_EQ(writeReportXlsx(xlsx, d, rows), QString());
    const XlsxSheet sheet = readXlsx(xlsx);
    ASSERT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();
    ASSERT_EQ(sheet.rows.size(), 4);
    // From column 5 on the cells are quantity, weight, cost, fee and amount. They hold bare
    // numbers, 120000.5 and not 120000.50; the two decimals belong to the cell's format, which is
    // checked at the end.
    EXPECT_EQ(sheet.rows[1].mid(5), (QStringList{QStringLiteral("1200"), QStringLiteral("120000.5"),
                                                 QString(), QString(), QStringLiteral("1234.5")}));

    const QString read =
        convertInGermanOffice(dir, csv, QStringLiteral("xlsx"), QStringLiteral("1033"));
    // The function gives the same empty result for a missing LibreOffice and for a failed
    // conversion, so both skip the rest. The files themselves have been checked by then.
    if (read.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed or failed";
    // Read as the file's language, the figures are the numbers written.
    const XlsxSheet taken = readXlsx(read);
    ASSERT_TRUE(taken.error.isEmpty()) << taken.error.toStdString();
    ASSERT_EQ(taken.rows.size(), 4);
    EXPECT_EQ(taken.rows[1].mid(5), (QStringList{QStringLiteral("1200"), QStringLiteral("120000.5"),
                                                 QString(), QString(), QStringLiteral("1234.5")}));
    // Read as German, a figure is never another number (120,000 would become 120).
    QFile::remove(read);
    const XlsxSheet german = readXlsx(convertInGermanOffice(dir, csv, QStringLiteral("xlsx")));
    ASSERT_TRUE(german.error.isEmpty()) << german.error.toStdString();
    // Either outcome is accepted for each figure: the right number, as 1234.5, or the text left as
    // written, as 1234.50. Anything else means that German reading rules turned it into a
    // different number.
    for (const QString &cell : german.rows.value(1).mid(5))
        EXPECT_TRUE(QStringList({QStringLiteral("1200"), QStringLiteral("120000.5"),
                                 QStringLiteral("120000.50"), QStringLiteral("1234.5"),
                                 QStringLiteral("1234.50"), QString()})
                        .contains(cell))
            << cell.toStdString();

    // The workbook shows its weights and money with two decimals, its quantities whole, each
    // grouped as the reader's locale groups them.
    const QString shown = convertInGermanOffice(
        dir, xlsx, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"));
    // LibreOffice has already converted a file in this test, so an empty result here is a failure
    // and not a reason to skip.
    ASSERT_FALSE(shown.isEmpty());
    QFile s(shown);
    ASSERT_TRUE(s.open(QIODevice::ReadOnly));
    // Trimming below also takes off a carriage return that splitting at the line feed may leave.
    const QStringList lines = QString::fromUtf8(s.readAll()).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2);
    // Exporting to CSV writes the cells as they are displayed, which makes the number formats
    // visible: 1200 shows as 1.200 and 120000.5 as 120.000,50. Figures with a decimal comma are in
    // quotes because the comma is also the separator.
    EXPECT_EQ(lines[1].trimmed().toStdString(),
              "\"Invoice 1001\",\"Hope Pantry\",1,\"P-1\",\"Flour\",1.200,\"120.000,50\",,,"
              "\"1.234,50\"");
}

} // namespace
