// The documents that leave the food bank, as their readers get them: rendered to PDF by the
// shipped definitions and read back with pdftotext. Each names who sends it, whom it is for and
// its date; the invoice shows its grants and what is left to pay; the pick list names each
// order's own agency and picks boxes as boxes.
// With QUIV_DOCUMENTS_OUT set, the PDFs are left in that folder (for pictures of them).
#include "reports/ReportComponent.h"
#include "reports/ReportError.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/PdfText.h"
#include "tests/fixtures/TestDatabase.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <initializer_list>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::reports;
using namespace quiv::test;

namespace {

// A food bank with two agencies and a donor. Grace's order 0007 holds 20 cases of beans from a
// pallet and 10 assembled boxes (whose components are committed to the line as well); it costs
// 100.00 and a grant pays 50.00 of it. Hope's order 0006 is picked from the same warehouse.
const char *kWeek = R"(
UPDATE tblFoodBank SET Name = 'Riverside Food Bank', Addr1 = '1 Dock Road', City = 'Riverside',
  State = 'ST', Zip = '12345', Phone = '555-0100';
INSERT INTO tblWarehouse (WarehouseID, WarehouseRef, WarehouseName) VALUES (1, 'MAIN', 'Main Warehouse');
INSERT INTO tblLocation (LocationID, WarehouseID, LocationRef, LocationName, LocationType)
  VALUES (1, 1, 'A-01', 'A-01', 'BULK'), (2, 1, 'B-02', 'B-02', 'BULK');
INSERT INTO tblUnitMeasure (UnitMeasureID, UnitMeasureRef, UnitMeasureName)
  VALUES (1, 'CS', 'Case'), (2, 'BX', 'Box');
INSERT INTO tblProductCat (ProductCatID, ProductCatRef, ProductCatName)
  VALUES (1, 'DRY', 'Dry'), (2, 'FB', 'Food Box');
INSERT INTO tblProduct (ProductID, ProductRef, ProductName, ProductCatID, UnitWeight, UnitMeasureID,
  Inactive) VALUES (1, 'BEANS', 'Green Beans, canned', 1, 2.5, 1, 0),
  (2, 'RICE', 'Rice', 1, 10, 1, 0), (3, 'FAMBOX', 'Family Box', 2, 14, 2, 0);
INSERT INTO tblAgency (AgencyID, AgencyRef, AgencyName, Addr1, City, State, Zip)
  VALUES (1, 'A001', 'Hope Pantry', '4 Hill Street', 'Riverside', 'ST', '12345'),
  (2, 'A002', 'Grace Church Pantry', '12 Elm Street', 'Springfield', 'ST', '12346');
INSERT INTO tblDonor (DonorID, DonorRef, DonorName, Addr1, City, State, Zip)
  VALUES (1, 'D001', 'Valley Grocers', '5 Market Street', 'Riverside', 'ST', '12345');
INSERT INTO tblLog (LogID, LogRef, LogType, WarehouseID, DonorID, LogDate, PrintedReceipt)
  VALUES (1, 'R-11', 'Receipt', 1, 1, '2026-06-01', 0);
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, QuantityReceived, ReceivedWeight, DonorValue,
  Pallets, PrintPalletTag) VALUES (1, 1, 1, 60, 150, 1.25, 1, 1), (1, 2, 1, 30, 300, 1.5, 1, 1);
INSERT INTO tblOrder (OrderID, OrderRef, OrderType, AgencyID, WarehouseID, PickUpDate, PostToGLDate,
  EnteredDate, SumWeight, SumPCost, SumSFee, SumMiscCost, SumPCostGrant, SumSFeeGrant, Balance)
  VALUES (6, '0006', 'Order', 1, 1, '2026-06-03 10:00', '2026-06-03', '2026-06-01', 100, 0, 10, 0,
    0, 0, 10),
  (7, '0007', 'Order', 2, 1, '2026-06-03 13:30', '2026-06-03', '2026-06-01', 190, 0, 100, 0, 0,
    50, 50);
INSERT INTO tblOrderDet (OrderDetID, OrderID, LineID, ProductID, ProductCatID, Quantity, SumWeight,
  SumPCost, SumSFee, PrintPickList) VALUES (61, 6, 1, 2, 1, 10, 100, 0, 10, 0),
  (71, 7, 1, 1, 1, 20, 50, 0, 76, 0), (72, 7, 2, 3, 2, 10, 140, 0, 24, 0);
INSERT INTO tblFBO (FBOID, FBOrderRef, ParentProductID, WarehouseID, OrderQuantity, ShippedQuantity,
  Status) VALUES (1, '90000', 3, 1, 10, 10, '6-Completed');
INSERT INTO tblFBODet (FBODetID, FBOID, RequiredQuantity) VALUES (11, 1, 40);
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, LocationID, PalletID, Quantity,
  Weight, OrderDetID, FBODetID) VALUES (1, 2, 1, 1, 2, 501, 10, 10, 61, 0),
  (1, 1, 1, 1, 1, 500, 20, 2.5, 71, 0), (1, 1, 1, 1, 1, 502, 40, 2.5, 72, 11),
  (1, 1, 1, 1, 1, 500, 0, 2.5, 0, 0);
INSERT INTO tblFoodBoxInv (FBOID, PalletID, Quantity, LocationID, OrderDetID)
  VALUES (1, 503, 10, 2, 72);
INSERT INTO tblGrant (GrantID, GrantRef, GrantName) VALUES (1, 'G1', 'County Hunger Grant');
INSERT INTO tblOrderDetGrant (OrderDetID, GrantID, CostType, Applied, OrderID)
  VALUES (71, 1, 'Service Fee', 40, 7), (72, 1, 'Service Fee', 10, 7),
  (72, 1, 'Service Fee', 5, 7), (72, 1, 'Service Fee', -5, 7);
)";

// The other kinds of receipt document, from the same donor: a purchase order, a debit memo and
// a pre-receipt, each with a line of rice.
const char *kOtherDocuments = R"(
INSERT INTO tblLog (LogID, LogRef, LogType, WarehouseID, DonorID, LogDate, PrintedReceipt,
  PrintedNotice) VALUES (2, 'P-12', 'PO', 1, 1, '2026-06-02', 0, 0),
  (3, 'DM-13', 'DebitMemo', 1, 1, '2026-06-02', 0, 0),
  (4, 'PR-14', 'PreReceipt', 1, 1, '2026-06-02', 0, 0);
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, QuantityRequested, QuantityReceived,
  ReceivedWeight, DonorValue, UnitCost) VALUES (2, 2, 1, 5, 5, 50, 1.5, 2),
  (3, 2, 1, 0, 7, 70, 1.5, 2), (4, 2, 1, 9, 9, 90, 1.5, 2);
)";

// A credit memo of Grace's order 0007: ten cases of beans back.
const char *kCreditMemo = R"(
INSERT INTO tblOrder (OrderID, OrderRef, OrderType, InternalOrderRef, AgencyID, WarehouseID,
  PickUpDate, SumWeight, SumPCost, SumSFee, Balance)
  VALUES (8, 'CM8', 'CreditMemo', '0007', 2, 1, '2026-06-05', -25, 0, -38, -38);
INSERT INTO tblOrderDet (OrderDetID, OrderID, LineID, ProductID, ProductCatID, Quantity, SumWeight,
  SumPCost, SumSFee) VALUES (81, 8, 1, 1, 1, -10, -25, 0, -38);
)";

class Documents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        createBusinessSchema(db);
        db.data_db().execute(QString::fromLatin1(kWeek));
        c.connection = db.dataConnect();
        c.userName = QStringLiteral("ann");
        c.reportsFolder = QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions");
        c.outputMode = QStringLiteral("Export");
    }

    // The document as pdftotext reads it, its lines with runs of blanks made one.
    QString print(const QString &report, const QString &formula, const QString &name)
    {
        const QString keep = qEnvironmentVariable("QUIV_DOCUMENTS_OUT");
        const QString folder = keep.isEmpty() ? out.path() : keep;
        QDir().mkpath(folder);
        c.reportFile = report;
        c.selectionFormula = formula;
        c.exportFile = folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
        try {
            c.run();
        } catch (const ReportError &e) {
            ADD_FAILURE() << report.toStdString() << ": " << e.description().toStdString();
            return {};
        }
        return pdfText(c.exportFile);
    }

    // Every line is in the document.
    static void expectAll(const QString &text, std::initializer_list<const char *> lines)
    {
        for (const char *expected : lines)
            EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n"
                                                                << text.toStdString();
    }

    TestSchemas db;
    QTemporaryDir out;
    ReportComponent c;
};

TEST_F(Documents, TheInvoiceShowsItsGrantsAndWhatIsLeftToPay)
{
    const QString text =
        print(QStringLiteral("rptAgencyInvoice.rpt"),
              QStringLiteral("{tblOrder.OrderRef} = '0007'"), QStringLiteral("invoice"));
    expectAll(text, {"From: Riverside Food Bank, 1 Dock Road, Riverside, ST 12345, phone 555-0100",
                     "Invoice 0007 Date: 06/03/2026 Pick-up: 06/03/2026 01:30 PM",
                     "Bill to: Grace Church Pantry (A002), 12 Elm Street, Springfield, ST 12346",
                     "Invoice total 190.00 0.00 100.00 100.00", "Grant County Hunger Grant -50.00",
                     "Balance due 50.00"});
    EXPECT_FALSE(text.contains(QStringLiteral("Hope Pantry"))) << text.toStdString();

    // A payment on it, and a parent billed for it.
    db.data_db().execute(QStringLiteral(
        "INSERT INTO tblAgency (AgencyID, AgencyRef, AgencyName, Addr1, City) VALUES "
        "(3, 'P1', 'Church Council', '1 Main Street', 'Springfield'); "
        "UPDATE tblOrder SET BillToAgencyID = 3, SumPayments = 20, Balance = 30 WHERE OrderID = 7; "
        "INSERT INTO tblOrderPayments (OrderID, PayDate, CheckNo, Amount) "
        "VALUES (7, '2026-06-10', '1001', 20)"));
    const QString paid =
        print(QStringLiteral("rptAgencyInvoice.rpt"),
              QStringLiteral("{tblOrder.OrderRef} = '0007'"), QStringLiteral("invoice-paid"));
    expectAll(
        paid,
        {"Bill to: Church Council (P1), 1 Main Street, Springfield, for Grace Church Pantry (A002)",
         "1001 Payment of 06/10/2026 -20.00", "Balance due 30.00"});
}

// Run from the Reports menu with no selection, the invoices are the orders and the credit memos
// are the credit memos.
TEST_F(Documents, InvoicesAreOrdersAndCreditMemosAreCreditMemos)
{
    db.data_db().execute(QString::fromLatin1(kCreditMemo));
    const QString invoices =
        print(QStringLiteral("rptAgencyInvoice.rpt"), {}, QStringLiteral("invoices"));
    expectAll(invoices, {"Invoice 0006 ", "Invoice 0007 "});
    EXPECT_FALSE(invoices.contains(QLatin1String("CM8"))) << invoices.toStdString();
    const QString credits =
        print(QStringLiteral("rptCreditMemo.rpt"), {}, QStringLiteral("credit-memos"));
    expectAll(credits, {"Credit Memo CM8 "});
    EXPECT_FALSE(credits.contains(QLatin1String("Credit Memo 0006"))) << credits.toStdString();
    EXPECT_FALSE(credits.contains(QLatin1String("Credit Memo 0007"))) << credits.toStdString();
}

TEST_F(Documents, ThePickListNamesEachOrdersAgencyAndPicksBoxesAsBoxes)
{
    const QString text =
        print(QStringLiteral("rptPickingList1a.rpt"),
              QStringLiteral("{tblOrderDet.PrintPickList} = False AND ({tblOrder.OrderID} = 6 OR "
                             "{tblOrder.OrderID} = 7)"),
              QStringLiteral("picklist"));
    expectAll(text, {"Order 0006 Pick-up: 06/03/2026 10:00 AM Hope Pantry (A001)\n",
                     "B-02 501 RICE Rice Case 10 100.00",
                     "Total Order 0006 Pick-up: 06/03/2026 10:00 AM Hope Pantry (A001) 100.00",
                     "Order 0007 Pick-up: 06/03/2026 01:30 PM Grace Church Pantry (A002)\n",
                     "A-01 500 BEANS Green Beans, canned Case 20 50.00",
                     "B-02 503 FAMBOX Family Box Box 10 140.00", "Report Total 290.00"});
    // The box's components are in the box, not on the list; quantities of cases and boxes are
    // not added up.
    EXPECT_FALSE(text.contains(QStringLiteral(" 502 "))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral(" 40 "))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral(" 30 "))) << text.toStdString();
}

TEST_F(Documents, TheDonorReceiptSaysWhoReceivedWhatFromWhomAndWhen)
{
    const QString text =
        print(QStringLiteral("rptDonorReceipt.rpt"),
              QStringLiteral("{tblLog.PrintedReceipt} = False"), QStringLiteral("donor-receipt"));
    expectAll(text, {"Received by: Riverside Food Bank, 1 Dock Road, Riverside, ST 12345",
                     "Receipt R-11 Date: 06/01/2026 Warehouse: Main Warehouse",
                     "Donor: Valley Grocers (D001), 5 Market Street, Riverside, ST 12345",
                     "BEANS Green Beans, canned Case 60 150.00 75.00",
                     "RICE Rice Case 30 300.00 45.00", "Total 450.00 120.00"});

    // A category valued by the pound: the line's weight times its value per pound, to the cent.
    db.data_db().execute(QStringLiteral(
        "INSERT INTO tblProductCat (ProductCatID, ProductCatRef, ProductCatName, UseDVPerPound) "
        "VALUES (3, 'PRO', 'Produce', 1); "
        "INSERT INTO tblProduct (ProductID, ProductRef, ProductName, ProductCatID, UnitMeasureID) "
        "VALUES (4, 'APPLES', 'Apples', 3, 1); "
        "INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, QuantityReceived, ReceivedWeight, "
        "DonorValue, DVPerPound) VALUES (1, 4, 3, 3, 121.5, 9, 1.333)"));
    const QString byPound =
        print(QStringLiteral("rptDonorReceipt.rpt"), QStringLiteral("{tblLog.LogRef} = 'R-11'"),
              QStringLiteral("donor-receipt-pounds"));
    expectAll(byPound, {"APPLES Apples Case 3 121.50 161.96", "Total 571.50 281.96"});
}

// Each paper of a receipt document is of its own kind of document, also when it is run for every
// unprinted one or from the Reports menu with no selection at all.
TEST_F(Documents, EachReceiptPaperHoldsOnlyItsOwnKindOfDocument)
{
    db.data_db().execute(QString::fromLatin1(kOtherDocuments));
    struct Case
    {
        const char *report, *formula;
        const char *shown;
    };
    const Case cases[] = {
        {"rptDonorReceipt.rpt", "", "Receipt R-11 "},
        {"rptDonorReceipt.rpt", "{tblLog.PrintedReceipt} = False", "Receipt R-11 "},
        {"rptDonorReceiptNotice.rpt", "{tblLog.PrintedNotice} = False", "Receipt R-11 "},
        {"rptDebitMemo.rpt", "", "Debit Memo DM-13 "},
        {"rptPOForm.rpt", "", "Purchase Order P-12 "},
    };
    const QStringList refs = {QStringLiteral("R-11"), QStringLiteral("P-12"),
                              QStringLiteral("DM-13"), QStringLiteral("PR-14")};
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.report) + ": " + k.formula);
        const QString text =
            print(QLatin1String(k.report), QLatin1String(k.formula), QStringLiteral("kind"));
        EXPECT_TRUE(text.contains(QLatin1String(k.shown))) << text.toStdString();
        for (const QString &ref : refs) {
            if (QLatin1String(k.shown).contains(ref))
                continue;
            EXPECT_FALSE(text.contains(ref + QLatin1Char(' '))) << ref.toStdString() << "\n"
                                                                << text.toStdString();
        }
    }
}

TEST_F(Documents, APalletTagShowsWhatIsOnThePallet)
{
    const QString formula = QStringLiteral("{tblLogDet.PrintPalletTag} AND ({tblLog.LogID} = 1)");
    // A line received on a day of its own shows that day; the others the receipt's.
    db.data_db().execute(
        QStringLiteral("UPDATE tblLogDet SET ReceivedDate = '2026-06-02' WHERE ProductID = 2"));
    const QString text =
        print(QStringLiteral("rptPalletTagsVer1.rpt"), formula, QStringLiteral("pallet-tag"));
    expectAll(text, {"Pallet 500 Main Warehouse Location A-01",
                     "R-11 Valley Grocers BEANS Green Beans, canned 20 50.00 06/01/2026",
                     "Pallet 501 Main Warehouse Location B-02",
                     "R-11 Valley Grocers RICE Rice 10 100.00 06/02/2026"});

    // A site without bar codes numbers no pallet: each line's stock at its place is a tag.
    db.data_db().execute(QStringLiteral("UPDATE tblLogDetDet SET PalletID = 0"));
    const QString numberless = print(QStringLiteral("rptPalletTagsVer2.rpt"), formula,
                                     QStringLiteral("pallet-tag-numberless"));
    expectAll(numberless, {"Receipt R-11, BEANS, 1 pallet(s) Main Warehouse Location A-01",
                           "R-11 Valley Grocers BEANS Green Beans, canned 60 150.00",
                           "Receipt R-11, RICE, 1 pallet(s) Main Warehouse Location B-02"});
}

TEST_F(Documents, ShippingLabelsAreTheOrdersCases)
{
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblOrderDetShip (OrderDetID, OrderDetShipID, LabelPrinted) "
                       "VALUES (71, 1, 0), (71, 2, 0), (71, 3, 1)"));
    const QString text =
        print(QStringLiteral("rptShippingBoxLabel1.rpt"),
              QStringLiteral("{tblOrder.OrderID} = 7 AND {tblOrderDetShip.LabelPrinted} = False"),
              QStringLiteral("case-labels"));
    expectAll(text, {"Order 0007 for Grace Church Pantry (A002)",
                     "1 of 3 BEANS Green Beans, canned 20", "2 of 3 BEANS"});
    EXPECT_FALSE(text.contains(QStringLiteral("3 of 3"))) << text.toStdString();
    // The order line's label of one committed piece.
    const QString piece =
        print(QStringLiteral("rptShippingBoxLabel1.rpt"),
              QStringLiteral("{tblLogDetDet.LogDetDetID} = ")
                  + db.data_db()
                        .query(QStringLiteral("SELECT LogDetDetID FROM tblLogDetDet "
                                              "WHERE PalletID = 500 AND "
                                              "OrderDetID = 71"))
                        .Fields(0)
                        .toString(),
              QStringLiteral("piece-label"));
    EXPECT_TRUE(piece.contains(QStringLiteral("Pallet 500 BEANS Green Beans, canned 20")))
        << piece.toStdString();
    EXPECT_FALSE(piece.contains(QStringLiteral(" of 3"))) << piece.toStdString();
}

// A narrow column of figures or ticks is widened to its heading rather than breaking a word of
// it over two lines.
TEST_F(Documents, AColumnHeadingKeepsItsWordsWhole)
{
    const QString text =
        print(QStringLiteral("rptItemHardCopy.rpt"),
              QStringLiteral("{tblProduct.ProductRef} = 'BEANS'"), QStringLiteral("product"));
    expectAll(text, {"Inactive", "BEANS Green Beans, canned Dry"});
}

// Each agency's statement: who sends it, its date, the agency with its address, and per invoice
// what was charged, what grants and payments took off and what is left.
TEST_F(Documents, TheStatementSaysWhatEachAgencyOwesAfterGrantsAndPayments)
{
    db.data_db().execute(
        QStringLiteral("UPDATE tblOrder SET PickedUp = 1; "
                       "UPDATE tblOrder SET SumPayments = 20, Balance = 30 WHERE OrderID = 7"));
    const QString text =
        print(QStringLiteral("rptARStatements.rpt"), {}, QStringLiteral("statement"));
    expectAll(text, {"From: Riverside Food Bank, 1 Dock Road, Riverside, ST 12345, phone 555-0100",
                     "To: A001 Hope Pantry, 4 Hill Street, Riverside, ST 12345",
                     "To: A002 Grace Church Pantry, 12 Elm Street, Springfield, ST 12346",
                     "0006 Order 06/03/2026 10.00 0.00 0.00 10.00",
                     "0007 Order 06/03/2026 100.00 -50.00 -20.00 30.00"});
    const QString today = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
    EXPECT_TRUE(text.contains(QStringLiteral("Statement date: ") + today)) << text.toStdString();
    // A page for each agency, which names that agency's invoices and sums only.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2) << text.toStdString();
    EXPECT_TRUE(pages[0].contains(QLatin1String("To: A001 Hope Pantry")));
    EXPECT_FALSE(pages[0].contains(QLatin1String("0007"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(QLatin1String("To: A002 Grace Church Pantry")));
    EXPECT_FALSE(pages[1].contains(QLatin1String("0006"))) << pages[1].toStdString();
    for (const QString &page : pages.mid(0, 2))
        EXPECT_TRUE(page.contains(QLatin1String("From: Riverside Food Bank")));
    EXPECT_FALSE(text.contains(QLatin1String("Report Total"))) << text.toStdString();
}

// Statements saved as a spreadsheet file: every row names the agency it is for, as the pages'
// headings do, read back by Python's csv module.
TEST_F(Documents, AStatementFileSaysWhoseEachInvoiceIs)
{
    db.data_db().execute(QStringLiteral("UPDATE tblOrder SET PickedUp = 1"));
    c.reportFile = QStringLiteral("rptARStatements.rpt");
    c.selectionFormula.clear();
    c.exportFile = out.filePath(QStringLiteral("statements.csv"));
    c.run();
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, sys\n"
                                 "for row in csv.reader(open(sys.argv[1], newline='', "
                                 "encoding='utf-8')):\n"
                                 "    print('|'.join(row))"),
                  c.exportFile});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList rows = QString::fromUtf8(python.readAllStandardOutput())
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 3) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rows[0].startsWith(QLatin1String("To|Invoice|"))) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith(
        QLatin1String("A001 Hope Pantry, 4 Hill Street, Riverside, ST 12345|0006|")))
        << rows[1].toStdString();
    EXPECT_TRUE(rows[2].startsWith(
        QLatin1String("A002 Grace Church Pantry, 12 Elm Street, Springfield, ST 12346|0007|")))
        << rows[2].toStdString();
}

// A paper's head (its number and date, whom it is for) comes before the captions of its lines,
// on each of its pages.
TEST_F(Documents, EachPaperShowsItsHeadAboveTheCaptionsOfItsLines)
{
    db.data_db().execute(QString::fromLatin1(kCreditMemo)
                         + QStringLiteral("UPDATE tblOrder SET PickedUp = 1;"));
    const struct
    {
        const char *report, *formula, *name;
        std::initializer_list<const char *> head;
        const char *captions;
    } papers[] = {
        {"rptAgencyInvoice.rpt", "{tblOrder.OrderRef} = '0007'", "invoice-head",
         {"Invoice 0007 Date:", "Bill to: Grace Church Pantry"}, "Line Product Description"},
        {"rptCreditMemo.rpt", "{tblOrder.OrderRef} = 'CM8'", "credit-memo-head",
         {"Credit Memo CM8 Date:", "Bill to: Grace Church Pantry"}, "Line Product Description"},
        {"rptPickingList1a.rpt", "{tblOrder.OrderID} = 7", "picklist-head",
         {"Order 0007 Pick-up:"}, "Location Pallet Product"},
        {"rptARStatements.rpt", "", "statement-head", {"To: A00"}, "Invoice Type Date"},
        {"rptDonorReceipt.rpt", "{tblLog.LogRef} = 'R-11'", "receipt-head",
         {"Receipt R-11 Date:", "Donor: Valley Grocers"}, "Product Description Unit"},
        {"rptPackingSlip.rpt", "{tblOrder.OrderID} = 7", "packing-slip-head",
         {"Packing Slip 0007", "For: Grace Church Pantry"}, "Line Product Description"},
    };
    for (const auto &p : papers) {
        SCOPED_TRACE(p.report);
        const QString text =
            print(QLatin1String(p.report), QLatin1String(p.formula), QLatin1String(p.name));
        const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        ASSERT_FALSE(pages.isEmpty());
        for (const QString &page : pages) {
            const qsizetype captions = page.indexOf(QLatin1String(p.captions));
            ASSERT_GE(captions, 0) << page.toStdString();
            qsizetype previous = -1;
            for (const char *line : p.head) {
                const qsizetype at = page.indexOf(QLatin1String(line));
                EXPECT_GT(at, previous) << line << "\n" << page.toStdString();
                EXPECT_LT(at, captions) << line << "\n" << page.toStdString();
                previous = at;
            }
        }
    }
}

TEST_F(Documents, EveryOtherPaperNamesWhoSendsItWhomItIsForAndItsDate)
{
    struct Paper
    {
        const char *report, *formula, *name;
        std::initializer_list<const char *> lines;
    };
    const Paper papers[] = {
        {"rptPackingSlip.rpt",
         "{tblOrder.OrderID} = 7",
         "packing-slip",
         {"From: Riverside Food Bank, 1 Dock Road",
          "Packing Slip 0007 Pick-up: 06/03/2026 01:30 PM",
          "For: Grace Church Pantry (A002), 12 Elm Street, Springfield, ST 12346",
          "2 FAMBOX Family Box Box 10 140.00", "Total weight 190.00"}},
        {"rptOrderHardCopy.rpt",
         "{tblOrder.OrderRef} = '0007'",
         "order-copy",
         {"From: Riverside Food Bank", "Order 0007 Entered: 06/01/2026",
          "Bill to: Grace Church Pantry (A002), 12 Elm Street", "Balance due 50.00"}},
        {"rptDonorReceiptNotice.rpt",
         "{tblLog.LogRef} = 'R-11'",
         "receipt-notice",
         {"Received by: Riverside Food Bank", "Receipt R-11 Date: 06/01/2026",
          "Donor: Valley Grocers (D001), 5 Market Street", "Total 450.00"}},
        {"rptPOForm.rpt",
         "{tblLog.LogRef} = 'P-12'",
         "purchase-order",
         {"Ordered by: Riverside Food Bank", "Purchase Order P-12 Date: 06/02/2026",
          "Vendor: Valley Grocers (D001)"}},
    };
    db.data_db().execute(QString::fromLatin1(kOtherDocuments));
    for (const Paper &p : papers) {
        SCOPED_TRACE(p.report);
        expectAll(print(QLatin1String(p.report), QLatin1String(p.formula), QLatin1String(p.name)),
                  p.lines);
    }

    // A credit memo of the order: what is credited, and the balance left to the agency.
    db.data_db().execute(QString::fromLatin1(kCreditMemo));
    expectAll(print(QStringLiteral("rptCreditMemo.rpt"),
                    QStringLiteral("{tblOrder.OrderRef} = 'CM8'"), QStringLiteral("credit-memo")),
              {"Credit Memo CM8 Date: 06/05/2026 For order: 0007",
               "Bill to: Grace Church Pantry (A002)", "Credit total -25.00 0.00 -38.00 -38.00",
               "Balance -38.00"});
}

} // namespace
