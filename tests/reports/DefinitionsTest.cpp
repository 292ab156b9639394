// The report definitions the repository ships, against the business schema as the upgrades make
// it: every table a definition lets a formula name is one of its query's tables, and every
// selection formula the programs hand a report reads and runs.
#include "reports/ReportComponent.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportError.h"
#include "reports/ReportRenderer.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/TestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <exception>

using namespace quiv;
using namespace quiv::reports;
using namespace quiv::test;

namespace {

const QString kFolder = QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions");

QStringList shipped() { return QDir(kFolder).entryList({QStringLiteral("*.rpt")}, QDir::Files); }

TEST(ShippedDefinitions, EveryTableAFormulaMayNameIsInTheQuery)
{
    for (const QString &file : shipped()) {
        SCOPED_TRACE(file.toStdString());
        const ReportDefinition d = ReportDefinition::load(kFolder + QLatin1Char('/') + file);
        for (const QString &table : d.tables) {
            // A table, or a name given to a part of the query, that the WHERE clause can use.
            const QRegularExpression named(QStringLiteral("(?<![A-Za-z0-9_.])%1(?![A-Za-z0-9_])")
                                               .arg(QRegularExpression::escape(table)),
                                           QRegularExpression::CaseInsensitiveOption);
            EXPECT_TRUE(named.match(d.from).hasMatch())
                << table.toStdString() << " is not in the query's tables";
        }
    }
}

// The formulas as the programs build them, with keys and references of no row.
struct FormulaRun
{
    const char *report;
    const char *formula;
};
const FormulaRun kRuns[] = {
    // Order workflow: pick list, invoice, credit memo, packing slip, case labels.
    {"rptPickingList1a.rpt", "{tblOrderDet.PrintPickList} = False AND {tblOrder.OrderRef} = 'A'"},
    {"rptPickingList1a.rpt", "{tblOrderDet.PrintPickList} = False AND {tblOrder.OrderID} = 7"},
    {"rptPickingList1a.rpt",
     "{tblOrderDet.PrintPickList} = False AND ({tblOrder.OrderID} = 7 OR {tblOrder.OrderID} = 8)"},
    {"rptPickingList1a.rpt",
     "{tblOrderDet.PrintPickList} = False AND ({tblOrder.OrderRef} = 'A' OR "
     "{tblOrder.OrderRef} = 'O''B')"},
    {"rptAgencyInvoice.rpt", "{tblOrder.OrderRef} = 'A'"},
    {"rptCreditMemo.rpt", "{tblOrder.OrderRef} = 'A'"},
    {"rptPackingSlip.rpt", "{tblOrder.OrderRef} = 'A'"},
    {"rptPackingSlip.rpt", "{tblOrder.OrderID} = 7"},
    {"rptPackingSlip.rpt", "{tblOrder.OrderRef} = 'A' OR {tblOrder.OrderRef} = 'B'"},
    {"rptShippingBoxLabel1.rpt",
     "{tblOrder.OrderID} = 7 AND {tblOrderDetShip.LabelPrinted} = False"},
    {"rptShippingBoxLabel1.rpt", "{tblLogDetDet.LogDetDetID} = 7"},
    {"rptOrderHardCopy.rpt", "{tblOrder.OrderRef} = 'A'"},
    // Receipts and their print runs.
    {"rptDonorReceipt.rpt", "{tblLog.PrintedReceipt} = False"},
    {"rptDonorReceipt.rpt", "{tblLog.LogRef} = 'A'"},
    {"rptDonorReceiptNotice.rpt", "{tblLog.PrintedNotice} = False"},
    {"rptDonorReceiptNotice.rpt", "{tblLog.LogRef} = 'A'"},
    {"rptSHBlueReceipt.rpt", "{tblLog.PrintedSHBlue} = False"},
    {"rptPreReceipt.rpt", "{tblLog.LogRef} = 'A'"},
    {"rptPOForm.rpt", "{tblLog.LogRef} = 'A'"},
    {"rptDebitMemo.rpt", "{tblLog.LogRef} = 'A'"},
    {"rptPalletTagsVer1.rpt", "{tblLogDet.PrintPalletTag} AND ({tblLog.LogID} = 12 OR "
                              "{tblLog.LogID} = 15)"},
    {"rptPalletTagsVer2.rpt", "{tblLogDet.PrintPalletTag} AND ({tblLog.LogID} = 12)"},
    {"rptPalletTagsVer2.rpt", "{tblLog.LogID} = 12 AND {tblLogDet.PrintPalletTag} = True"},
    // Food boxes and recurring orders.
    {"rptBOM.rpt", "{tblProduct_Parent.ProductRef} = 'A'"},
    {"rptFBOAnalyze.rpt", "{tblFBO.FBOrderRef} = 'A'"},
    {"rptFBOPickList.rpt", "{tblFBO.FBOrderRef} = 'A'"},
    {"rptROAgencyProd-XRef.rpt", "{tblRO.RORef} = 'A'"},
    {"rptFoodDrive.rpt", "{tblFoodDrive.FoodDriveRef} = 'A'"},
    // Hard copies of the master records.
    {"rptAgencyHardCopy.rpt", "{tblAgency.AgencyRef} = 'A'"},
    {"rptDonorHardCopy.rpt", "{tblDonor.DonorRef} = 'A'"},
    {"rptItemHardCopy.rpt", "{tblProduct.ProductRef} = 'A'"},
    {"rptGrantHardCopy.rpt", "{tblGrant.GrantRef} = 'A'"},
};

// A pallet or line number names something: every paper prints it as it is scanned and typed,
// never with a thousands separator (100,001 is no pallet anyone can find).
TEST(ShippedDefinitions, KeysPrintWithoutSeparators)
{
    const QRegularExpression key(QStringLiteral("^(PalletID|LineID|Pallet)$"),
                                 QRegularExpression::CaseInsensitiveOption);
    int keys = 0;
    for (const QString &file : shipped()) {
        const ReportDefinition d = ReportDefinition::load(kFolder + QLatin1Char('/') + file);
        for (const ReportColumn &c : d.columns) {
            if (!key.match(c.field).hasMatch())
                continue;
            ++keys;
            EXPECT_EQ(formatCell(Variant(qint64(100001)), c), QStringLiteral("100001"))
                << file.toStdString() << " " << c.field.toStdString();
            EXPECT_FALSE(d.totals.contains(c.field, Qt::CaseInsensitive)) << file.toStdString();
        }
    }
    EXPECT_GE(keys, 12);

    // The pick list as its reader sees it: pdftotext, nothing folded.
    const ReportDefinition pick =
        ReportDefinition::load(kFolder + QStringLiteral("/rptPickingList1a.rpt"));
    const Recordset rows = Recordset::fromRows(
        {"OrderRef", "Heading", "LocationRef", "PalletID", "ProductRef", "ProductName", "Unit",
         "Quantity", "Weight", "ExpireDate"},
        {{Variant(QStringLiteral("5001")), Variant(QStringLiteral("Order 5001")),
          Variant(QStringLiteral("A-01")), Variant(qint64(100001)), Variant(QStringLiteral("P1")),
          Variant(QStringLiteral("Beans")), Variant(QStringLiteral("CS")), Variant(qint64(1200)),
          Variant(2400.0), Variant::null()}});
    QTemporaryDir out;
    const QString pdf = out.path() + QStringLiteral("/pick.pdf");
    writeReportPdf(pdf, pick, rows, QStringLiteral("ann"));
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(reader.waitForFinished(30000));
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QLatin1String("100001"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("100,001"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("1,200"))) << "quantities keep their separators";
}

TEST(ShippedDefinitions, TheProgramsFormulasReadAndRun)
{
    TestSchemas db;
    createBusinessSchema(db);
    QTemporaryDir out;
    ReportComponent c;
    c.connection = db.dataConnect();
    c.reportsFolder = kFolder;
    c.outputMode = QStringLiteral("Export");
    const QStringList files = shipped();
    for (const FormulaRun &r : kRuns) {
        const QString file = QString::fromLatin1(r.report);
        SCOPED_TRACE(file.toStdString() + ": " + r.formula);
        EXPECT_TRUE(files.contains(file));
        c.reportFile = file;
        c.selectionFormula = QString::fromLatin1(r.formula);
        c.exportFile = out.path() + QStringLiteral("/out.pdf");
        try {
            c.run();
            EXPECT_EQ(c.lastPageCount(), 1);
        } catch (const ReportError &e) {
            ADD_FAILURE() << e.description().toStdString();
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    }
}

} // namespace
