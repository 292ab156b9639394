#include "dataserver/SqlLiteral.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "reports/ReportComponent.h"
#include "reports/ReportError.h"
#include "reports/ReportPreview.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/TestDatabase.h"
#include "tests/fixtures/XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::reports;
using namespace quiv::test;

namespace {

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

class ReportRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.data_db().execute(QStringLiteral(R"(
CREATE TABLE tblProduct (ProductID integer PRIMARY KEY, ProductRef citext);
CREATE TABLE tblLog (LogID integer PRIMARY KEY, LogRef citext, PrintFlag smallint NOT NULL DEFAULT 0,
  LogDate timestamp(3), ProductID integer, Pounds numeric(19,4));
INSERT INTO tblProduct VALUES (1, 'O''B'), (2, 'OB'), (3, 'PLAIN');
INSERT INTO tblLog VALUES (11, 'R-11', 0, '2024-03-04', 1, 10.5), (12, 'R-12', 0, '2024-03-05', 1, 20),
  (13, 'R-13', 1, '2024-03-05', 2, 30), (14, 'R-14', 0, '2024-03-06', 3, 40);
)"));
        QFile f(dir.path() + QStringLiteral("/rptReceipts.rpt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kReceipts);
        f.close();
        c.connection = db.dataConnect();
        c.userName = QStringLiteral("ann");
        c.reportsFolder = dir.path();
        c.reportFile = QStringLiteral("rptReceipts.rpt");
        c.exportFolder = dir.path();
    }

    QStringList csvRows(const QString &formula)
    {
        c.outputMode = QStringLiteral("Export");
        c.selectionFormula = formula;
        c.exportFile = QStringLiteral("out.csv");
        c.run();
        QFile f(dir.path() + QStringLiteral("/out.csv"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList lines =
            QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        EXPECT_EQ(lines.value(0), QStringLiteral("Receipt,Date,Weight"));
        lines.removeFirst();
        return lines;
    }

    TestSchemas db;
    QTemporaryDir dir;
    ReportComponent c;
};

TEST_F(ReportRun, SelectionFormulaPicksTheRows)
{
    EXPECT_EQ(csvRows(QStringLiteral("{tblLog.LogID} = 12 AND {tblLog.PrintFlag} = False")),
              QStringList{QStringLiteral("R-12,03/05/2024,20.0")});
    EXPECT_EQ(csvRows(QStringLiteral("{tblLog.LogID} = 13 AND {tblLog.PrintFlag} = False")),
              QStringList());
    EXPECT_EQ(csvRows(QStringLiteral("{tblProduct.ProductRef} = 'O''B'")),
              (QStringList{QStringLiteral("R-11,03/04/2024,10.5"),
                           QStringLiteral("R-12,03/05/2024,20.0")}));
    EXPECT_EQ(csvRows(QStringLiteral("{tblLog.LogDate} = #2024-03-05# AND NOT {tblLog.PrintFlag}")),
              QStringList{QStringLiteral("R-12,03/05/2024,20.0")});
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
    EXPECT_EQ(db.data_db().query(QStringLiteral("SELECT count(*) FROM tblLog")).Fields(0).toLong(),
              4);
}

TEST_F(ReportRun, OutputsAndRefusals)
{
    c.outputMode = QStringLiteral("Export");
    c.selectionFormula.clear();
    c.exportFile = dir.path() + QStringLiteral("/Receipts.PDF");
    c.run();
    QFile pdf(c.exportFile);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_EQ(c.lastPageCount(), 1);

    c.exportFile = QStringLiteral("sub/Receipts.xlsx");
    c.run();
    const XlsxSheet sheet = readXlsx(dir.path() + QStringLiteral("/sub/Receipts.xlsx"));
    ASSERT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();
    ASSERT_EQ(sheet.rows.size(), 5);
    EXPECT_EQ(sheet.rows[0], (QStringList{"Receipt", "Date", "Weight"}));
    EXPECT_EQ(sheet.rows[4].value(0), QStringLiteral("R-14"));
    EXPECT_EQ(sheet.rows[4].value(2), QStringLiteral("40"));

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
    QFile::copy(dir.path() + QStringLiteral("/rptReceipts.rpt"),
                dir.path() + QStringLiteral("/custom/rptReceipts.rpt"));
    c.customReportsFolder = dir.path() + QStringLiteral("/custom");
    EXPECT_EQ(c.findReport(QStringLiteral("rptReceipts.rpt")),
              dir.path() + QStringLiteral("/custom/rptReceipts.rpt"));
}

TEST_F(ReportRun, PreviewShowsThePages)
{
    c.outputMode = QStringLiteral("Preview");
    c.run();
    EXPECT_EQ(c.lastOutput(), QStringLiteral("preview"));
    EXPECT_EQ(c.lastPageCount(), 1);
    ReportDefinition d = ReportDefinition::parse(kReceipts, QStringLiteral("rptReceipts.rpt"));
    QList<QList<Variant>> many;
    for (int i = 0; i < 200; ++i)
        many.append({Variant(QStringLiteral("R-%1").arg(i)), Variant(QDate(2024, 3, 5)),
                     Variant(double(i)), Variant(QStringLiteral("P%1").arg(i / 50))});
    const Recordset rows = Recordset::fromRows({"LogRef", "LogDate", "Pounds", "ProductRef"}, many);
    ScriptedDialogs dialogs;
    ReportPreview preview(d, rows, QStringLiteral("ann"), dialogs);
    EXPECT_GT(preview.pageCount(), 3);
    const QString out = dir.path() + QStringLiteral("/p.csv");
    EXPECT_TRUE(preview.exportTo(out));
    EXPECT_TRUE(QFile::exists(out));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // An export that cannot be written is told through the dialogs, under the preview's title.
    EXPECT_FALSE(preview.exportTo(dir.path() + QStringLiteral("/missing/p.csv")));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().first().title, preview.windowTitle());
}

TEST(ShippedReports, EveryDefinitionRunsOnTheBusinessSchema)
{
    TestSchemas db;
    createBusinessSchema(db);
    QDir folder(QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions"));
    const QStringList files = folder.entryList({QStringLiteral("*.rpt")}, QDir::Files);
    EXPECT_EQ(files.size(), 40);
    QTemporaryDir out;
    ReportComponent c;
    c.connection = db.dataConnect();
    c.reportsFolder = folder.path();
    c.outputMode = QStringLiteral("Export");
    for (const QString &file : files) {
        c.reportFile = file;
        c.exportFile = out.path() + QLatin1Char('/') + file + QStringLiteral(".pdf");
        try {
            c.run();
            EXPECT_EQ(c.lastPageCount(), 1) << file.toStdString();
        } catch (const ReportError &e) {
            ADD_FAILURE() << file.toStdString() << ": " << e.description().toStdString();
        }
    }
}

} // namespace
