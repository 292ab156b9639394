// A day of a food bank's accounting, through the programs' own routines: checks with discounts,
// credits on orders, grant applications and reversals, finance charges, two deposits posted and
// the AR to GL run twice. At its end every agency owes its orders less its payments, every amount
// is in the ledger once, and no row counts as posted that the ledger does not hold.
#include "dataserver/GrantReversal.h"
#include "dataserver/gl/CashPosting.h"
#include "dataserver/grants/GrantApplication.h"
#include "desk/finance/cash/CashReceiptLogic.h"
#include "desk/finance/cash/FinanceChargeLogic.h"
#include "tests/dataserver/gl/LedgerFixture.h"

using namespace quiv;
using namespace quiv::desk::finance::cash;

namespace {

class MixedDay : public test::LedgerFixture
{
protected:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        for (const char *acct : {"4050", "4200", "4300"})
            account(QString::fromLatin1(acct));
        exec("UPDATE tblWarehouse SET GLDiscAcct = '4200'; UPDATE tblAgency SET LateCharge = 1");
        kitchen = key("INSERT INTO tblAgency (AgencyRef, AgencyName, LateCharge) VALUES ('B1', "
                      "'Kitchen', 1) RETURNING AgencyID");
        charge = key("INSERT INTO tblMiscCharge (MiscChargeRef, MiscChargeName, GLAcctID) VALUES "
                     "('DEL', 'Delivery', '4100') RETURNING MiscChargeID");
        category = key("INSERT INTO tblProductCat (ProductCatRef, ProductCatName, GLPurchCost, "
                       "GLSharedMaint) VALUES ('CAN', 'Canned', '4000', '4050') RETURNING "
                       "ProductCatID");
        grant = key("INSERT INTO tblGrant (GrantRef, GLAcctID) VALUES ('G', '4300') RETURNING "
                    "GrantID");
    }

    // A picked-up order of `agencyID` with a misc charge and, when `cost` is not 0, a line of
    // that purchase cost and `fee` service fee; its sums and the agency's balance follow.
    long order(const QString &ref, long agencyID, const char *pickup, double misc, double cost = 0,
               double fee = 0)
    {
        const long o = key(QStringLiteral("INSERT INTO tblOrder (OrderRef, AgencyID, WarehouseID, "
                                          "PickedUp, PickUpDate, OrderType, SumPCost, SumSFee) "
                                          "VALUES ('%1', %2, %3, 1, '%4', 'Order', %5, %6) "
                                          "RETURNING OrderID")
                               .arg(ref)
                               .arg(agencyID)
                               .arg(warehouse)
                               .arg(QLatin1String(pickup))
                               .arg(cost)
                               .arg(fee));
        if (misc != 0)
            exec(QStringLiteral("INSERT INTO tblOrderMisc (OrderID, LineID, MiscChargeID, "
                                "Quantity, MiscRate, MiscCost, PostedMiscCost) VALUES (%1, 1, "
                                "%2, 1, %3, %3, 0)")
                     .arg(o)
                     .arg(charge)
                     .arg(misc));
        if (cost != 0 || fee != 0)
            exec(QStringLiteral("INSERT INTO tblOrderDet (OrderID, ProductCatID, SumPCost, "
                                "SumSFee) VALUES (%1, %2, %3, %4)")
                     .arg(o)
                     .arg(category)
                     .arg(cost)
                     .arg(fee));
        EXPECT_TRUE(ds.Update_Sum_OrderMisc(o));
        return o;
    }
    long lineOf(long orderID)
    {
        return key(QStringLiteral("SELECT OrderDetID FROM tblOrderDet WHERE OrderID = %1")
                       .arg(orderID));
    }
    long miscOf(long orderID)
    {
        return key(QStringLiteral("SELECT OrderMiscID FROM tblOrderMisc WHERE OrderID = %1")
                       .arg(orderID));
    }
    grants::Writer writer(const QDate &day) const
    {
        return {QStringLiteral("ann"), QDateTime(day, QTime(11, 0))};
    }
    // A credit entered on an order: its own cash and receivables accounts.
    void credit(long orderID, const char *day, double amount, double discount)
    {
        exec(QStringLiteral("INSERT INTO tblOrderPayments (OrderID, PayDate, Amount, Discount, "
                            "GLAcctID, GLARAcct, CreditRecord) VALUES (%1, '%2', %3, %4, '1000', "
                            "'1100', 1)")
                 .arg(orderID)
                 .arg(QLatin1String(day))
                 .arg(amount)
                 .arg(discount));
        EXPECT_TRUE(ds.Update_Sum_Payment(orderID));
    }
    CashServices cashServices(const QDate &today)
    {
        return {&ds, &shown, QStringLiteral("ann"), warehouse, false, today,
                [](const QString &, const QString &) { return 0L; }};
    }
    // One check of deposit `ref`, applied to invoices (reference, amount, discount), balanced
    // and closed.
    struct Applied
    {
        const char *order;
        double amount, discount;
    };
    void check(CashReceiptLogic &form, const QString &ref, const char *checkNo, const char *agencyRef,
               const QList<Applied> &applied)
    {
        ASSERT_TRUE(form.Pop_frmForm(QStringLiteral("NewCash Receipts"), {}));
        form.setDepositRef(ref);
        form.setCashAccount(QStringLiteral("1000"));
        form.setCheckNo(QString::fromLatin1(checkNo));
        Money total;
        for (const Applied &a : applied)
            total += Money::fromDouble(a.amount + a.discount);
        form.setCheckAmount(total);
        ASSERT_TRUE(form.setAgency(QString::fromLatin1(agencyRef)));
        for (const Applied &a : applied) {
            const Money amount = Money::fromDouble(a.amount);
            ASSERT_TRUE(form.applyToInvoice(QString::fromLatin1(a.order), amount))
                << a.order << shown.texts().join(QLatin1Char('|')).toStdString();
            if (a.discount != 0) {
                const long id = form.rows().last().paymentID;
                ASSERT_TRUE(form.setField(id, CashReceiptLogic::kDiscount, a.discount))
                    << shown.texts().join(QLatin1Char('|')).toStdString();
            }
        }
        // The check amount is what the rows came to: the check balances.
        Money distributed;
        for (const PaymentRow &r : form.rows())
            distributed += r.amount;
        form.setCheckAmount(distributed);
        ASSERT_TRUE(form.Check_Balance()) << shown.texts().join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(form.close());
    }
    void postDeposit(const QDate &day, const QString &ref)
    {
        const gl::Poster poster{QStringLiteral("ann"), QStringLiteral("ws-1"),
                                QDateTime(day, QTime(17, 0))};
        ASSERT_TRUE(gl::Post_CashReceiptsToGL(ds, shown, poster, {day, ref, QStringLiteral("1000")},
                                              true))
            << shown.texts().join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(gl::Post_CashReceiptsToGL(ds, shown, poster, {day, ref, QStringLiteral("1000")},
                                              false))
            << shown.texts().join(QLatin1Char('|')).toStdString();
    }

    // Debits less credits of an account in the ledger.
    double ledgerNet(const char *acct)
    {
        return number(QStringLiteral("SELECT COALESCE(SUM(d.Debit - d.Credit), 0)::float8 FROM "
                                     "%1.tblGLDailyDet d JOIN %1.tblGLAcct a ON a.AcctID = "
                                     "d.AcctID WHERE a.AcctNo = '%2'")
                          .arg(g, QLatin1String(acct)));
    }
    double sum(const char *sql) { return number(QStringLiteral("SELECT COALESCE((%1), 0)::float8")
                                                    .arg(QLatin1String(sql))); }

    // Each account of the ledger holds exactly what the rows marked posted say it does.
    void expectLedgerHoldsWhatIsMarkedPosted()
    {
        EXPECT_NEAR(ledgerNet("4100"), -sum("SELECT SUM(PostedMiscCost) FROM tblOrderMisc"), 1e-9);
        EXPECT_NEAR(ledgerNet("4000"), -sum("SELECT SUM(PostedCost) FROM tblOrderDet"), 1e-9);
        EXPECT_NEAR(ledgerNet("4050"), -sum("SELECT SUM(PostedServiceFee) FROM tblOrderDet"),
                    1e-9);
        EXPECT_NEAR(ledgerNet("4300"),
                    sum("SELECT SUM(PostedApplied) FROM tblOrderDetGrant")
                        + sum("SELECT SUM(PostedApplied) FROM tblOrderMiscGrant"),
                    1e-9);
        EXPECT_NEAR(ledgerNet("1000"), sum("SELECT SUM(PostedAmount) FROM tblOrderPayments"),
                    1e-9);
        EXPECT_NEAR(ledgerNet("4200"), sum("SELECT SUM(PostedDiscount) FROM tblOrderPayments"),
                    1e-9);
        // The receivables: what was charged less grants and payments, as posted.
        EXPECT_NEAR(ledgerNet("1100"),
                    -ledgerNet("4100") - ledgerNet("4000") - ledgerNet("4050") - ledgerNet("4300")
                        - ledgerNet("1000") - ledgerNet("4200"),
                    1e-9);
        EXPECT_NEAR(ledgerSum("Debit"), ledgerSum("Credit"), 1e-9);
    }

    // A run up to 31 March without the detail register; one `refused` at its staging asks
    // nothing about the register.
    bool runARToGL(bool refused = false)
    {
        shown.queueYes();
        shown.queueInput(QStringLiteral("03/31/2026"));
        if (!refused)
            shown.queueNo();
        gl::ARToGLContext ctx = context();
        const bool done = gl::PostARToGL(ctx);
        EXPECT_EQ(shown.pendingAnswers(), 0);
        return done;
    }

    long kitchen = 0, charge = 0, category = 0, grant = 0;
};

TEST_F(MixedDay, EveryAgencyOwesItsOrdersLessItsPaymentsAndTheLedgerHoldsEachAmountOnce)
{
    // Morning: the day's invoices, an old one of the kitchen, grants on two of them.
    order(QStringLiteral("R1"), agency, "2026-03-10", 100);
    const long r2 = order(QStringLiteral("R2"), agency, "2026-03-10", 50);
    const long r3 = order(QStringLiteral("R3"), kitchen, "2026-03-11", 0, 80, 5);
    order(QStringLiteral("R0"), kitchen, "2026-01-15", 200);
    grants::ApplyGrantToOrderMisc(db.data_db(), miscOf(r2), grant, Money::fromUnits(200000),
                                  writer({2026, 3, 12}));
    grants::ApplyGrantToOrderDet(db.data_db(), lineOf(r3), grant, grants::kPurchaseCost,
                                 Money::fromUnits(300000), writer({2026, 3, 12}));
    ASSERT_TRUE(ds.Update_Sum_OrderGrant(r2));
    ASSERT_TRUE(ds.Update_Sum_OrderGrant(r3));

    // Deposit D1: the pantry pays R1 less a discount and part of R2, the kitchen part of R3;
    // credits on R2 and, with a discount, on R3.
    {
        CashReceiptLogic form(cashServices({2026, 3, 12}));
        check(form, QStringLiteral("D1"), "101", "A1", {{"R1", 98, 2}, {"R2", 10, 0}});
    }
    {
        CashReceiptLogic form(cashServices({2026, 3, 12}));
        check(form, QStringLiteral("D1"), "102", "B1", {{"R3", 40, 0}});
    }
    credit(r2, "2026-03-14", 5, 0);
    credit(r3, "2026-03-14", 4, 1);
    postDeposit({2026, 3, 12}, QStringLiteral("D1"));
    ASSERT_TRUE(runARToGL()) << shown.texts().join(QLatin1Char('|')).toStdString();
    expectLedgerHoldsWhatIsMarkedPosted();
    EXPECT_GT(ledgerSum("Debit"), 0);

    // Afternoon: a finance charge for the kitchen's old invoice; R2's grant taken back (posted
    // already: its reversal posts), on R3 a service-fee grant applied and the line's grants
    // taken back (the service fee nets to nothing, the purchase cost's reversal posts).
    {
        FinanceChargeLogic fc({&ds, &shown, QStringLiteral("ann"), warehouse});
        ASSERT_TRUE(fc.calculate({2026, 3, 15}, QStringLiteral("0.015"), QStringLiteral("5"),
                                 QStringLiteral("30"), false, false));
        EXPECT_EQ(fc.Generate_FinanceCharges({2026, 3, 15}), 1);
    }
    EXPECT_EQ(number("SELECT Balance FROM tblOrder WHERE OrderRef LIKE '%FC'"), 5);
    reverseOrderGrants(ds, r2, 0, QStringLiteral("ann"), false, QDateTime({2026, 3, 16}, {9, 0}));
    grants::ApplyGrantToOrderDet(db.data_db(), lineOf(r3), grant, grants::kServiceFee,
                                 Money::fromUnits(40000), writer({2026, 3, 16}));
    ASSERT_TRUE(ds.Update_Sum_OrderGrant(r3));
    reverseOrderGrants(ds, r3, lineOf(r3), QStringLiteral("ann"), false,
                       QDateTime({2026, 3, 16}, {10, 0}));
    // Deposit D2: the kitchen pays its finance charge and the rest of R0.
    {
        CashReceiptLogic form(cashServices({2026, 3, 16}));
        const QString fcRef = value("SELECT OrderRef FROM tblOrder WHERE OrderRef LIKE '%FC'")
                                  .toString();
        const QByteArray fcText = fcRef.toLatin1();
        check(form, QStringLiteral("D2"), "103", "B1", {{fcText.constData(), 5, 0}, {"R0", 150, 0}});
    }
    postDeposit({2026, 3, 16}, QStringLiteral("D2"));

    // The second run stops at the finance charge's blank account, naming it; filled in, it
    // posts.
    shown.clear();
    EXPECT_FALSE(runARToGL(true));
    EXPECT_TRUE(shown.texts().join(QLatin1Char('|')).contains(
        QLatin1String("the GLAcctID account of misc charge \"FC\" (Finance Charge)")))
        << shown.texts().join(QLatin1Char('|')).toStdString();
    expectLedgerHoldsWhatIsMarkedPosted();
    exec("UPDATE tblMiscCharge SET GLAcctID = '4100' WHERE MiscChargeRef = 'FC'");
    ASSERT_TRUE(runARToGL()) << shown.texts().join(QLatin1Char('|')).toStdString();
    expectLedgerHoldsWhatIsMarkedPosted();

    // Everything of the day is posted, once.
    for (const char *unposted :
         {"tblOrderMisc WHERE PostedMiscCost <> MiscCost",
          "tblOrderDet WHERE PostedCost <> SumPCost OR PostedServiceFee <> SumSFee",
          "tblOrderDetGrant WHERE PostedApplied <> Applied",
          "tblOrderMiscGrant WHERE PostedApplied <> Applied",
          "tblOrderPayments WHERE PostedAmount <> Amount OR PostedDiscount <> Discount"})
        EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(unposted)), 0)
            << unposted;
    EXPECT_NEAR(ledgerNet("4100"), -sum("SELECT SUM(MiscCost) FROM tblOrderMisc"), 1e-9);
    EXPECT_NEAR(ledgerNet("4000"), -80, 1e-9);
    EXPECT_NEAR(ledgerNet("4050"), -5, 1e-9);
    EXPECT_NEAR(ledgerNet("4300"), 0, 1e-9); // every grant of the day was taken back
    EXPECT_NEAR(ledgerNet("1000"), sum("SELECT SUM(Amount) FROM tblOrderPayments"), 1e-9);
    EXPECT_NEAR(ledgerNet("4200"), 3, 1e-9);

    // Each agency owes its orders less its payments (grants, all taken back, count nothing),
    // and the ledger's receivables are what the agencies owe.
    for (const long a : {agency, kitchen}) {
        SCOPED_TRACE(a);
        const double charged =
            sum(QStringLiteral("SELECT SUM(COALESCE(m.MiscCost, 0)) FROM tblOrderMisc m JOIN "
                               "tblOrder o USING (OrderID) WHERE o.AgencyID = %1")
                    .arg(a)
                    .toLatin1()
                    .constData())
            + sum(QStringLiteral("SELECT SUM(d.SumPCost + d.SumSFee) FROM tblOrderDet d JOIN "
                                 "tblOrder o USING (OrderID) WHERE o.AgencyID = %1")
                      .arg(a)
                      .toLatin1()
                      .constData());
        const double paid = sum(QStringLiteral("SELECT SUM(p.Amount + p.Discount) FROM "
                                               "tblOrderPayments p JOIN tblOrder o USING "
                                               "(OrderID) WHERE o.AgencyID = %1")
                                    .arg(a)
                                    .toLatin1()
                                    .constData());
        EXPECT_NEAR(number(QStringLiteral("SELECT Balance FROM tblAgency WHERE AgencyID = %1")
                               .arg(a)),
                    std::round((charged - paid) * 100) / 100, 1e-9);
    }
    // The pantry owes 35.00 of R2; the kitchen 40.00 of R3 and 50.00 of R0.
    EXPECT_NEAR(number("SELECT SUM(Balance) FROM tblAgency"), 125, 1e-9);
    EXPECT_NEAR(ledgerNet("1100"), number("SELECT SUM(Balance) FROM tblAgency"), 1e-9);
}

} // namespace
