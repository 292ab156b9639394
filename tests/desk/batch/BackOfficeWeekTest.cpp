// A back office's week through the windows' own logic: Deliver switched on in Setup › Foodbank,
// two agencies' orders released, picked, delivered and confirmed in batches, grants applied as
// the order form's Apply Grants does, by hand in the Grant Application window and taken back
// there, finance charges generated once, a check applied and its deposit posted, the AR to GL
// run and each agency's statement. Every paper the runs print is rendered by the shipped
// definitions (kept in QUIV_DOCUMENTS_OUT when it is set); no step may show an error box or a
// message with SQL or a server's words.
#include "console/settings/FoodBankLogic.h"
#include "dataserver/gl/ARToGL.h"
#include "dataserver/gl/CashPosting.h"
#include "dataserver/grants/GrantApplication.h"
#include "desk/batch/OrderBatches.h"
#include "desk/batch/OrderRuns.h"
#include "desk/common/RecordCommands.h"
#include "desk/finance/cash/CashReceiptLogic.h"
#include "desk/finance/cash/frmFinanceCharge.h"
#include "desk/finance/grants/OrderGrantLogic.h"
#include "desk/lists/frmSearch.h"
#include "grid/GridView.h"
#include "reports/ReportComponent.h"
#include "reports/ReportError.h"
#include "tests/desk/batch/BatchFixture.h"
#include "tests/desk/common/ProgramContext.h"
#include "tests/desk/common/SetupRows.h"
#include "tests/fixtures/PdfText.h"
#include "tests/fixtures/PlainMessages.h"

#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <tuple>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::batch;
using namespace quiv::test;

namespace {

const QString kRef = QStringLiteral("Order Ref");
const QDate kSunday(2024, 6, 30);

class BackOfficeWeek : public BatchDb
{
protected:
    bool staffLogin() const override { return true; }

    void SetUp() override
    {
        BatchDb::SetUp();
        grace = shipViaAgency(QStringLiteral("G1"));
        // The set-up windows are the administration program's, under the administrators' login.
        const Servers admin = serversAs(QStringLiteral("quiv_admin"));
        // Setup › Foodbank: the food bank's name and address, orders released and picked, the
        // release report, the closed and end dates and grants posted on the pickup day; its
        // first save stores the appointment hours it shows (08:00 to 15:30).
        {
            console::FoodBankLogic setup({admin.data.get(), admin.sys.get(), &dialogs,
                                          QStringLiteral("admin"), [] { return kSunday; }});
            setup.Form_Load();
            ASSERT_TRUE(setup.Pop_frmForm()) << shown();
            const std::pair<int, const char *> texts[] = {
                {1, "Riverside Food Bank"}, {2, "1 Dock Road"}, {4, "Riverside"},
                {5, "12345"}, {47, "rptPickingList1a.rpt"}};
            for (const auto &[box, value] : texts)
                setup.txtFields_Change(box, QString::fromUtf8(value));
            setup.cmbFields1_Change(0, QStringLiteral("ST"));
            setup.cmbFields1_Change(3, QStringLiteral("PickupDate"));
            setup.chkFields_Click(28, true); // Use Release Orders Process
            setup.chkFields_Click(29, true); // Use Pick Orders Process
            setup.dtpFields_Change(0, QDateTime(QDate(2024, 1, 31), QTime(0, 0)));
            setup.dtpFields_Change(1, QDateTime(QDate(2024, 12, 31), QTime(0, 0)));
            setup.setChanged();
            ASSERT_TRUE(setup.cmdAction_Click(0)) << shown();
        }
        ASSERT_EQ(dataValue(QStringLiteral("SELECT concat_ws(',', Name, Addr1, City, State, Zip, "
                                           "UseReleaseOrders, UsePickingOrders, PrintOnRelease, "
                                           "TransCloseDate::date, TransEndDate::date, "
                                           "GrantPostDate) FROM tblFoodBank"))
                      .toString(),
                  QStringLiteral("Riverside Food Bank,1 Dock Road,Riverside,ST,12345,1,1,"
                                 "rptPickingList1a.rpt,2024-01-31,2024-12-31,PickupDate"))
            << shown();
        exec(QStringLiteral(
            "UPDATE tblAgency SET AgencyName = 'Hope Pantry', Addr1 = '4 Hill Street', "
            "City = 'Riverside', LateCharge = 1 WHERE AgencyRef = 'A1'; "
            "UPDATE tblAgency SET AgencyName = 'Grace Church Pantry', Addr1 = '12 Elm Street', "
            "City = 'Springfield', LateCharge = 0 WHERE AgencyRef = 'G1'; "
            "UPDATE tblProduct SET CoveredByGrant = 1"));
        // Setup › Warehouse-Locations and Product Categories: the ledger accounts.
        const auto text = [](const char *t) { return Variant(QString::fromUtf8(t)); };
        changeInSetup(*admin.data, dialogs, QStringLiteral("Warehouse"), QStringLiteral("WarehouseID"),
                      QString::number(wh),
                      {{QStringLiteral("GLARAcct"), text("1100")},
                       {QStringLiteral("GLCashAcct"), text("1000")},
                       {QStringLiteral("GLDiscAcct"), text("4200")}});
        changeInSetup(*admin.data, dialogs, QStringLiteral("ProdCat"), QStringLiteral("ProductCatID"),
                      QString::number(cat),
                      {{QStringLiteral("GLPurchCost"), text("4000")},
                       {QStringLiteral("GLSharedMaint"), text("4050")}});
        ASSERT_EQ(dataValue(QStringLiteral("SELECT concat_ws(',', w.GLARAcct, w.GLCashAcct, "
                                           "w.GLDiscAcct, c.GLPurchCost, c.GLSharedMaint) FROM "
                                           "tblWarehouse w, tblProductCat c WHERE w.WarehouseID "
                                           "= $1 AND c.ProductCatID = $2"),
                            {Variant(qint64(wh)), Variant(qint64(cat))})
                      .toString(),
                  QStringLiteral("1100,1000,4200,4000,4050"))
            << shown();
        // Setup › Misc Charge: the finance charge and the delivery charge.
        for (const auto &[ref, name, rate] :
             {std::tuple{"FC", "Finance Charge", 0.015}, std::tuple{"DEL", "Delivery", 0.0}})
            addInSetup(*admin.data, dialogs, QStringLiteral("MiscCharge"),
                       {{QStringLiteral("MiscChargeRef"), text(ref)},
                        {QStringLiteral("MiscChargeName"), text(name)},
                        {QStringLiteral("GLAcctID"), text("4100")},
                        {QStringLiteral("CalcMethod"), text("Fixed")},
                        {QStringLiteral("Rate"), Variant(rate)}});
        // Setup › Bar Code Printers: the dock's printer takes case labels, so releasing an order
        // prints its shipping labels from their shipped definition.
        addInSetup(*admin.data, dialogs, QStringLiteral("ServerPrinters"),
                   {{QStringLiteral("QueueName"), text("dock")},
                    {QStringLiteral("WarehouseID"), Variant(qint64(wh))},
                    {QStringLiteral("PrinterLingo"), Variant(2)}, // ZPL
                    {QStringLiteral("CaseLabels"), Variant(1)}});
        ASSERT_EQ(dataValue(QStringLiteral("SELECT string_agg(concat_ws(':', MiscChargeRef, "
                                           "GLAcctID, CalcMethod, Rate), ',' ORDER BY "
                                           "MiscChargeRef) FROM tblMiscCharge"))
                      .toString(),
                  QStringLiteral("DEL:4100:Fixed:0,FC:4100:Fixed:0.015"))
            << shown();
        dialogs.clear();
        // Grants post on their order's pickup day. The county's grant covers service fees: 40.00 left to Grace, 30.00 to Hope.
        grant = insert(QStringLiteral(
            "INSERT INTO tblGrant (GrantRef, GrantName, Active, InitialGrant, Balance, "
            "FirstPriority, GLAcctID, CoversServiceFees, Effective, Expires) VALUES ('CTY', "
            "'County Hunger Grant', 1, 1000, 1000, 1, '4300', 1, '2024-01-01', '2024-12-31') "
            "RETURNING GrantID"));
        exec(QStringLiteral("INSERT INTO tblGrantXAgency (GrantID, AgencyID, Eligible, "
                            "InitialGrant, Balance) VALUES (%1, %2, 1, 40, 40), (%1, %3, 1, 30, "
                            "30); INSERT INTO tblGrantXProdCat (GrantID, ProductCatID, "
                            "CoversCosts, CoversServiceFees) VALUES (%1, %4, 0, 1)")
                 .arg(grant)
                 .arg(grace)
                 .arg(agency)
                 .arg(cat));
    }

    void exec(const QString &sql) { db.data_db().execute(sql); }
    double money(const QString &sql, const QList<Variant> &params = {})
    {
        return dataValue(sql, params).toDouble();
    }

    // An order entered and reviewed on Monday for Friday: `units` of P-1 at 2 lb committed
    // from R-STOCK with a service fee of `fee` a pound; its sums follow its stock.
    long order(const QString &ref, long agencyID, int units, double fee)
    {
        const long o = long(insert(
            QStringLiteral("INSERT INTO tblOrder (OrderRef, AgencyID, WarehouseID, OrderType, "
                           "PickUpDate, EnteredDate, ReviewedDate, ReviewedBy, PickedUp, "
                           "EnteredBy) VALUES ($1, $2, $3, 'Order', '2024-06-28 10:00', "
                           "'2024-06-24', '2024-06-24', 'ann', 0, 'ann') RETURNING OrderID"),
            {ref, Variant(qint64(agencyID)), Variant(qint64(wh))}));
        const long line = rows.orderLine(o, product, cat, units, units * 2.0);
        const long placed = rows.placement({stockLog, product, cat, wh, dock, 0, units, 2.0, line});
        db.data_db().execute(
            QStringLiteral("UPDATE tblLogDetDet SET ServiceFee = $1 WHERE LogDetDetID = $2"),
            {Variant(fee), Variant(qint64(placed))});
        EXPECT_TRUE(data->Update_Sum_OrderDet(o));
        return o;
    }

    // The batch services whose papers are rendered by the shipped definitions.
    BatchServices printing()
    {
        BatchServices s = batchServices();
        s.printReport = [this](const QString &file, const QString &formula) {
            return render(file, formula).has_value();
        };
        return s;
    }

    // A report as its reader gets it: rendered to PDF and read back with pdftotext; nothing
    // (and the failure recorded) when the report cannot run.
    std::optional<QString> render(const QString &file, const QString &formula)
    {
        reports::ReportComponent c;
        c.connection = db.dataConnect();
        c.userName = QStringLiteral("ann");
        c.reportsFolder = QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions");
        c.outputMode = QStringLiteral("Export");
        c.reportFile = file;
        c.selectionFormula = formula;
        made << file;
        const QString keep = qEnvironmentVariable("QUIV_DOCUMENTS_OUT");
        const QDir folder(keep.isEmpty() ? papers.path() : keep);
        c.exportFile =
            folder.filePath(QStringLiteral("week-%1-%2.pdf").arg(papersMade++).arg(file));
        try {
            c.run();
        } catch (const reports::ReportError &e) {
            reportFailures << file + QStringLiteral(": ") + e.description();
            return std::nullopt;
        }
        return pdfText(c.exportFile);
    }

    // A batch list sorted by reference with exactly `refs` ticked.
    template<typename Open>
    QPointer<lists::frmSearch> batch(Open list, const QStringList &refs)
    {
        forgetBatchLists(listWindows);
        QPointer<lists::frmSearch> w = list(printing(), &host);
        if (!w)
            return w;
        w->gridSearch->waitForLoad();
        w->gridSearch->sortByColumn(w->gridSearch->columnIndex(kRef), Qt::AscendingOrder);
        EXPECT_EQ(listed(*w, kRef), refs);
        tick(*w, kRef, refs);
        return w;
    }

    // Everything shown so far was plain, and every paper printed.
    void expectNothingWentWrong(const char *step)
    {
        expectPlainMessages(dialogs, step);
        EXPECT_TRUE(reportFailures.isEmpty())
            << step << ": " << reportFailures.join('|').toStdString();
        reportFailures.clear();
    }

    // How many papers of a report were printed.
    qsizetype papersOf(const QString &file) const { return made.count(file); }

    std::string shown() const { return dialogs.texts().join(QLatin1Char('|')).toStdString(); }

    QTemporaryDir papers;
    int papersMade = 0;
    QStringList reportFailures;
    QStringList made; // the report file of every paper printed
    long grace = 0;
    qint64 grant = 0;
};

TEST_F(BackOfficeWeek,
       OrdersGrantsChargesPaymentsAndTheLedgerRunLeaveEachAgencyOwingWhatItsStatementSays)
{
    // Monday: Setup › Foodbank switches the delivery step on, in the administration program
    // under the administrators' login.
    {
        const Servers admin = serversAs(QStringLiteral("quiv_admin"));
        console::FoodBankLogic setup({admin.data.get(), admin.sys.get(), &dialogs,
                                      QStringLiteral("admin"), [] { return kSunday; }});
        setup.Form_Load();
        ASSERT_TRUE(setup.Pop_frmForm()) << shown();
        setup.chkFields_Click(30, true);
        setup.setChanged();
        EXPECT_TRUE(setup.cmdAction_Click(0)) << shown();
    }
    ASSERT_EQ(money(QStringLiteral("SELECT UseDeliverOrders FROM tblFoodBank")), 1);
    expectNothingWentWrong("setup");

    // An old invoice of Hope's, unpaid since April; this week's orders of Hope and Grace.
    const long old = long(insert(
        QStringLiteral(
            "INSERT INTO tblOrder (OrderRef, AgencyID, WarehouseID, OrderType, PickUpDate, "
            "PostToGLDate, PickedUp, PostedARTrans) VALUES ('H-0', $1, $2, 'Order', '2024-04-15', "
            "'2024-04-15', 1, 1) RETURNING OrderID"),
        {Variant(qint64(agency)), Variant(qint64(wh))}));
    exec(QStringLiteral("INSERT INTO tblOrderMisc (OrderID, LineID, MiscChargeID, Quantity, "
                        "MiscRate, MiscCost, PostedMiscCost) SELECT %1, 1, MiscChargeID, 1, 200, "
                        "200, 200 FROM tblMiscCharge WHERE MiscChargeRef = 'DEL'")
             .arg(old));
    ASSERT_TRUE(data->Update_Sum_OrderMisc(old));
    const long hope1 = order(QStringLiteral("H-1"), agency, 10, 2.5); // 20 lb: 50.00
    const long grace1 = order(QStringLiteral("G-1"), grace, 20, 2.5); // 40 lb: 100.00
    ASSERT_NEAR(money(QStringLiteral("SELECT Balance FROM tblOrder WHERE OrderID = $1"),
                      {Variant(qint64(grace1))}),
                100, 1e-9);

    // Release: each order's shipping labels and the pick list of both print from the shipped
    // definitions.
    {
        QPointer<lists::frmSearch> w = batch(List_ReleaseOrders, {"G-1", "H-1"});
        ASSERT_TRUE(w) << shown();
        dialogs.queueYes(); // "Do you want to release the order(s)?"
        EXPECT_TRUE(Run_ReleaseOrders(printing(), *w)) << shown();
        EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Done Releasing Orders!"))) << shown();
    }
    EXPECT_EQ(papersOf(QStringLiteral("rptShippingBoxLabel1.rpt")), 2) << shown();
    EXPECT_EQ(papersOf(QStringLiteral("rptPickingList1a.rpt")), 1) << shown();
    expectNothingWentWrong("release");
    EXPECT_EQ(money(QStringLiteral("SELECT count(*) FROM tblOrder WHERE ReleasedDate IS NOT NULL "
                                   "AND OrderRef IN ('G-1', 'H-1')")),
              2);

    // Grants. Grace's: the order form's Apply Grants spends her allotment of 40.00.
    EXPECT_TRUE(quiv::grants::AllocateOrderGrants(*data, grace1, grace, 0,
                                                  {QStringLiteral("ann"), nowLocal()}))
        << shown();
    // Hope's by hand: 30.00, taken back with Remove All, then 20.00.
    const long hopeLine =
        long(dataValue(QStringLiteral("SELECT OrderDetID FROM tblOrderDet WHERE OrderID = $1"),
                       {Variant(qint64(hope1))})
                 .toLong());
    const auto byHand = [&](const char *amount) {
        finance::grants::OrderGrantLogic form(services());
        ASSERT_TRUE(form.Pop_frmForm(hope1, QStringLiteral("OrderDet"))) << shown();
        form.chooseTarget(hopeLine, QStringLiteral("P-1"), QStringLiteral("Dry"), Variant(0),
                          Variant(50));
        form.chooseGrant(long(grant), QStringLiteral("County Hunger Grant"), Variant(30));
        form.setCovers(QStringLiteral("Service Fee"));
        form.setAmount(QLatin1String(amount));
        EXPECT_TRUE(form.SaveOrderGrant()) << amount << ": " << shown();
    };
    byHand("30");
    {
        finance::grants::OrderGrantLogic form(services());
        ASSERT_TRUE(form.Pop_frmForm(hope1, QStringLiteral("OrderDet"))) << shown();
        dialogs.queueYes();
        EXPECT_TRUE(form.RemoveAll()) << shown();
    }
    EXPECT_NEAR(money(QStringLiteral("SELECT Balance FROM tblGrantXAgency WHERE AgencyID = $1"),
                      {Variant(qint64(agency))}),
                30, 1e-9);
    byHand("20");
    expectNothingWentWrong("grants");
    for (const auto &[orderID, balance] : {std::pair{grace1, 60.0}, std::pair{hope1, 30.0}})
        EXPECT_NEAR(money(QStringLiteral("SELECT Balance FROM tblOrder WHERE OrderID = $1"),
                          {Variant(qint64(orderID))}),
                    balance, 1e-9)
            << orderID;

    // Pick, deliver and confirm, each a batch of both orders.
    {
        QPointer<lists::frmSearch> w = batch(List_PickOrders, {"G-1", "H-1"});
        ASSERT_TRUE(w) << shown();
        EXPECT_TRUE(Run_PickOrders(printing(), *w)) << shown();
    }
    {
        QPointer<lists::frmSearch> w = batch(List_DeliverOrders, {"G-1", "H-1"});
        ASSERT_TRUE(w) << shown();
        EXPECT_TRUE(Run_DeliverOrders(printing(), *w)) << shown();
    }
    {
        forgetBatchLists(listWindows);
        QPointer<lists::frmSearch> w = List_ConfirmOrders(printing(), &host);
        ASSERT_TRUE(w) << shown();
        w->gridSearch->waitForLoad();
        EXPECT_EQ(listed(*w, kRef), (QStringList{"G-1", "H-1"}));
        tick(*w, kRef, {"G-1", "H-1"});
        Run_ConfirmOrders(printing(), *w);
        EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Done Confirming Orders!"))) << shown();
    }
    expectNothingWentWrong("pick, deliver, confirm");
    EXPECT_EQ(money(QStringLiteral("SELECT count(*) FROM tblOrder WHERE PickedUp = 1 AND "
                                   "ConfirmedDate IS NOT NULL AND DeliveredPUDate IS NOT NULL "
                                   "AND PickedCompleteDate IS NOT NULL")),
              2);
    // The invoice of Grace's order says what she owes after the grant.
    {
        const std::optional<QString> invoice = render(
            QStringLiteral("rptAgencyInvoice.rpt"), QStringLiteral("{tblOrder.OrderRef} = 'G-1'"));
        ASSERT_TRUE(invoice);
        for (const char *line : {"From: Riverside Food Bank, 1 Dock Road, Riverside, ST 12345",
                                 "Bill to: Grace Church Pantry (G1), 12 Elm Street, Springfield",
                                 "Grant County Hunger Grant -40.00", "Balance due 60.00"})
            EXPECT_TRUE(invoice->contains(QLatin1String(line))) << line << "\n"
                                                                << invoice->toStdString();
    }

    // Sunday: finance charges, once. Hope's April invoice is old enough, this week's is not;
    // Grace is not charged late.
    {
        finance::cash::frmFinanceCharge fc(test::programContext(),
                                           {data.get(), &dialogs, QStringLiteral("ann"), wh});
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            fc.dtpFields->setDate(kSunday);
            fc.txtFields[1]->setText(QStringLiteral("5"));
            fc.cmdAction_Click(finance::cash::frmFinanceCharge::kGenerate);
            dialogs.queueYes(); // "You cannot undo this operation.  Is the data correct?"
            fc.cmdAction_Click(finance::cash::frmFinanceCharge::kPrintRegister);
            fc.cmdAction_Click(common::kNewRecord);
        }
    }
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("No finance charge was written for:\n- A1 Hope "
                                                "Pantry: already charged for 06/30/2024 (order "
                                                "1FC)")))
        << shown();
    expectNothingWentWrong("finance charges");
    EXPECT_EQ(money(QStringLiteral("SELECT count(*) FROM tblOrder WHERE OrderRef LIKE '%FC'")), 1);
    // 200.00 at 1.5 % is 3.00, below the minimum of 5.00.
    EXPECT_NEAR(money(QStringLiteral("SELECT Balance FROM tblOrder WHERE OrderRef LIKE '%FC' AND "
                                     "AgencyID = $1"),
                      {Variant(qint64(agency))}),
                5, 1e-9);

    // Grace's check of 50.00 goes to her invoice; the deposit is posted.
    {
        finance::cash::CashReceiptLogic form({data.get(), &dialogs, QStringLiteral("ann"), wh,
                                              false, kSunday,
                                              [](const QString &, const QString &) { return 0L; }});
        ASSERT_TRUE(form.Pop_frmForm(QStringLiteral("NewCash Receipts"), {})) << shown();
        form.setDepositRef(QStringLiteral("D-0630"));
        form.setCashAccount(QStringLiteral("1000"));
        form.setCheckNo(QStringLiteral("5001"));
        form.setCheckAmount(Money::fromUnits(500000));
        ASSERT_TRUE(form.setAgency(QStringLiteral("G1"))) << shown();
        ASSERT_TRUE(form.applyToInvoice(QStringLiteral("G-1"), Money::fromUnits(500000)))
            << shown();
        ASSERT_TRUE(form.Check_Balance()) << shown();
        ASSERT_TRUE(form.close()) << shown();
    }
    {
        const gl::Poster poster{QStringLiteral("ann"), QStringLiteral("ws-1"),
                                QDateTime(kSunday, QTime(17, 0))};
        const gl::Deposit deposit{kSunday, QStringLiteral("D-0630"), QStringLiteral("1000")};
        ASSERT_TRUE(gl::Post_CashReceiptsToGL(*data, dialogs, poster, deposit, true)) << shown();
        ASSERT_TRUE(render(QStringLiteral("rptARDeposit.rpt"), {}));
        ASSERT_TRUE(gl::Post_CashReceiptsToGL(*data, dialogs, poster, deposit, false)) << shown();
    }
    expectNothingWentWrong("check and deposit");
    EXPECT_EQ(money(QStringLiteral("SELECT count(*) FROM tblOrderPayments WHERE PostedAmount = 50 "
                                   "AND Amount = 50")),
              1);

    // The AR to GL run up to Sunday, without the ledger package: its register prints and the
    // week's orders count as posted.
    {
        QString mode;
        gl::ARToGLContext ctx{
            *data,
            dialogs,
            QStringLiteral("ann"),
            QStringLiteral("ws-1"),
            kSunday,
            QDateTime(kSunday, QTime(18, 0)),
            [this](const QString &file, const QString &formula, const gl::RegisterOutput &) {
                return render(file, formula).has_value();
            },
            {},
            &mode,
            {}};
        dialogs.queueYes(); // "Do you want to Post AR To GL?"
        dialogs.queueInput(QStringLiteral("06/30/2024"));
        dialogs.queueNo(); // no detail register
        EXPECT_TRUE(gl::PostARToGL(ctx)) << shown();
        EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Post AR To GL Completed Successfully!")))
            << shown();
    }
    expectNothingWentWrong("AR to GL");
    EXPECT_EQ(money(QStringLiteral("SELECT count(*) FROM tblOrder WHERE PostedARTrans = 0")), 0);
    for (const char *unposted :
         {"tblOrderMisc WHERE PostedMiscCost <> MiscCost",
          "tblOrderDet WHERE PostedCost <> SumPCost OR PostedServiceFee <> SumSFee",
          "tblOrderDetGrant WHERE PostedApplied <> Applied",
          "tblOrderPayments WHERE PostedAmount <> Amount OR PostedDiscount <> Discount"})
        EXPECT_EQ(money(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(unposted)), 0)
            << unposted;

    // Each agency's statement: Hope owes her April invoice, this week's after the grant and the
    // finance charge; Grace what her check left.
    const std::optional<QString> statement = render(QStringLiteral("rptARStatements.rpt"), {});
    ASSERT_TRUE(statement);
    const qsizetype hopeAt = statement->indexOf(QLatin1String("To: A1 Hope Pantry, 4 Hill Street"));
    const qsizetype graceAt =
        statement->indexOf(QLatin1String("To: G1 Grace Church Pantry, 12 Elm Street"));
    ASSERT_GE(hopeAt, 0) << statement->toStdString();
    ASSERT_GE(graceAt, 0) << statement->toStdString();
    const QString hopePart =
        hopeAt < graceAt ? statement->mid(hopeAt, graceAt - hopeAt) : statement->mid(hopeAt);
    const QString gracePart =
        graceAt < hopeAt ? statement->mid(graceAt, hopeAt - graceAt) : statement->mid(graceAt);
    for (const char *line :
         {"H-0 Order 04/15/2024 200.00 0.00 0.00 200.00",
          "H-1 Order 06/28/2024 50.00 -20.00 0.00 30.00",
          "1FC Order 06/30/2024 5.00 0.00 0.00 5.00", "255.00 -20.00 0.00 235.00"})
        EXPECT_TRUE(hopePart.contains(QLatin1String(line))) << line << "\n"
                                                            << statement->toStdString();
    EXPECT_TRUE(
        gracePart.contains(QLatin1String("G-1 Order 06/28/2024 100.00 -40.00 -50.00 10.00")))
        << statement->toStdString();
    EXPECT_TRUE(statement->contains(QLatin1String("From: Riverside Food Bank")));
    for (const auto &[agencyID, owes] : {std::pair{long(agency), 235.0}, std::pair{grace, 10.0}})
        EXPECT_NEAR(money(QStringLiteral("SELECT Balance FROM tblAgency WHERE AgencyID = $1"),
                          {Variant(qint64(agencyID))}),
                    owes, 1e-9)
            << agencyID;
    expectNothingWentWrong("statement");
}

} // namespace
