#include "dataserver/PostingLock.h"
#include "dataserver/gl/ARToGLStaging.h"
#include "dataserver/gl/GLStaging.h"
#include "tests/dataserver/gl/LedgerFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

using namespace quiv;

namespace {

class ARToGL : public test::LedgerFixture
{
protected:
    int staged() { return int(value("SELECT count(*) FROM tblGLInterface").toLong()); }
    // A warehouse orders are picked up at, with the accounts given (empty: none).
    long pickupWarehouse(const QString &ar, const QString &disc)
    {
        auto text = [](const QString &v) {
            return v.isNull() ? QStringLiteral("NULL") : QLatin1Char('\'') + v + QLatin1Char('\'');
        };
        return key(QStringLiteral("INSERT INTO tblWarehouse (WarehouseName, GLARAcct, "
                                  "GLCashAcct, GLDiscAcct) VALUES ('Pickup', %1, '1000', %2) "
                                  "RETURNING WarehouseID")
                       .arg(text(ar), text(disc)));
    }
    // "account:debit:credit" of the ledger lines of a reference and comment.
    QStringList ledgerLinesOf(const QString &ref, const QString &comment)
    {
        QStringList out;
        for (Recordset r = db.data_db().query(
                 QStringLiteral("SELECT a.AcctNo || ':' || d.Debit::numeric(19,2) || ':' || "
                                "d.Credit::numeric(19,2) FROM %1.tblGLDailyDet d JOIN "
                                "%1.tblGLDaily h USING (EntryID) JOIN %1.tblGLAcct a ON "
                                "a.AcctID = d.AcctID WHERE h.RefNo = $1 AND h.Comment = $2 "
                                "ORDER BY d.ItemID")
                     .arg(g),
                 {ref, comment});
             !r.eof(); r.MoveNext())
            out << r.Fields(0).toString();
        return out;
    }
    // Nothing of a refused run is left: no ledger line, no staged line, the flag free.
    void expectNothingPosted()
    {
        EXPECT_EQ(ledgerSum("Debit"), 0);
        EXPECT_EQ(ledgerSum("Credit"), 0);
        EXPECT_EQ(staged(), 0);
        EXPECT_EQ(number("SELECT count(*) FROM tblGLInterfaceSrc"), 0);
        EXPECT_EQ(number("SELECT ARToGLInProcess FROM tblFoodBank"), 0);
        EXPECT_EQ(number("SELECT count(*) FROM tblOrder WHERE PostedARTrans <> 0"), 0);
    }
    QString lastShown() const { return shown.texts().isEmpty() ? QString() : shown.texts().last(); }
};

TEST_F(ARToGL, AChangedMiscChargePostsOnlyItsDifference)
{
    const long o = orderWithMisc(QStringLiteral("R100"), 10);
    ASSERT_TRUE(run());
    EXPECT_EQ(ledgerLines(QStringLiteral("R100")),
              (QStringList{"4100:0.00:10.00", "1100:10.00:0.00"}));
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Post AR To GL Completed Successfully!")));
    EXPECT_EQ(number(QStringLiteral("SELECT PostedARTrans FROM tblOrder WHERE OrderID = %1")
                         .arg(o)),
              1);

    // Raised to 12.50: the next run stages 2.50 on both sides, and a run after it nothing.
    exec(QStringLiteral("UPDATE tblOrderMisc SET MiscCost = 12.5 WHERE OrderID = %1").arg(o));
    ASSERT_TRUE(run());
    EXPECT_EQ(ledgerLines(QStringLiteral("R100")),
              (QStringList{"4100:0.00:10.00", "1100:10.00:0.00", "4100:0.00:2.50",
                           "1100:2.50:0.00"}));
    shown.clear();
    ASSERT_TRUE(run());
    EXPECT_TRUE(shown.wasShown(QStringLiteral("No records to transfer to GL")));
    EXPECT_EQ(ledgerLines(QStringLiteral("R100")).size(), 4);
    EXPECT_EQ(number("SELECT ARToGLInProcess FROM tblFoodBank"), 0);
    EXPECT_EQ(staged(), 0);
}

TEST_F(ARToGL, AFailedEntryLeavesTheEarlierOnesPostedAndARerunPostsTheRestOnce)
{
    const QStringList refs{"R1", "R2", "R3", "R4", "R5"};
    for (const QString &ref : refs)
        orderWithMisc(ref, 10, ref == QLatin1String("R3") ? QStringLiteral("4999")
                                                          : QStringLiteral("4100"));
    EXPECT_FALSE(run());
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Post AR to GL Failed because Account not found "
                                              "4999\r\nNO RECORDS WERE PROCESSED!")));
    EXPECT_EQ(ledgerLines(QStringLiteral("R1")).size(), 2);
    EXPECT_EQ(ledgerLines(QStringLiteral("R2")).size(), 2);
    EXPECT_EQ(ledgerLines(QStringLiteral("R3")).size(), 0);
    EXPECT_EQ(number("SELECT count(*) FROM tblOrderMisc WHERE PostedMiscCost = MiscCost"), 2);
    EXPECT_EQ(number("SELECT count(*) FROM tblOrder WHERE PostedARTrans <> 0"), 0);
    EXPECT_EQ(number("SELECT ARToGLInProcess FROM tblFoodBank"), 0);
    EXPECT_EQ(staged(), 0);

    account(QStringLiteral("4999"));
    ASSERT_TRUE(run());
    for (const QString &ref : refs)
        EXPECT_EQ(ledgerLines(ref).size(), 2) << ref.toStdString();
    EXPECT_EQ(ledgerSum("Debit"), 50);
    EXPECT_EQ(ledgerSum("Credit"), 50);
    EXPECT_EQ(number("SELECT count(*) FROM tblOrder WHERE PostedARTrans <> 0"), 5);
}

// A run of more entries than one transaction posts: each order's lines (purchase cost and service
// fee, some partly posted before) and misc charge post exactly what is still open, whichever
// batch they fall in; an entry refused in a later batch leaves every entry before it posted,
// and the rerun posts the rest once.
TEST_F(ARToGL, ManyEntriesPostTheirOpenAmountsToTheCentAcrossBatches)
{
    account(QStringLiteral("4050"));
    exec("INSERT INTO tblProductCat (ProductCatRef, ProductCatName, GLPurchCost, GLSharedMaint) "
         "VALUES ('CAN', 'Canned', '4000', '4050')");
    exec("INSERT INTO tblMiscCharge (MiscChargeRef, GLAcctID) VALUES ('FC', '4100'), "
         "('BAD', '4999')");
    constexpr int kOrders = 230;
    constexpr int kRefused = 215; // its misc charge's account is not in the ledger
    exec(QStringLiteral(
             "INSERT INTO tblOrder (OrderRef, AgencyID, WarehouseID, PickedUp, PickUpDate, "
             "PostToGLDate, OrderType) SELECT 'R' || lpad(g::text, 3, '0'), %1, %2, 1, "
             "'2026-03-10', '2026-03-10', 'Order' FROM generate_series(1, %3) g ORDER BY g;"
             // Every third line had 1.10 of its cost and 0.05 of its fee posted already.
             "INSERT INTO tblOrderDet (OrderID, ProductCatID, SumPCost, SumSFee, PostedCost, "
             "PostedServiceFee) SELECT o.OrderID, c.ProductCatID, 2 + n * 0.01, n % 7 * 0.13, "
             "CASE WHEN n % 3 = 0 THEN 1.10 ELSE 0 END, CASE WHEN n % 3 = 0 THEN 0.05 ELSE 0 "
             "END FROM (SELECT *, substr(OrderRef, 2)::int AS n FROM tblOrder) o, "
             "tblProductCat c;"
             "INSERT INTO tblOrderMisc (OrderID, MiscChargeID, MiscCost, PostedMiscCost) SELECT "
             "o.OrderID, m.MiscChargeID, 0.37 * substr(o.OrderRef, 2)::int, 0 FROM tblOrder o JOIN "
             "tblMiscCharge m "
             "ON m.MiscChargeRef = CASE WHEN o.OrderRef = 'R%4' THEN 'BAD' ELSE 'FC' END")
             .arg(agency)
             .arg(warehouse)
             .arg(kOrders)
             .arg(kRefused));
    const double owed = number("SELECT SUM(SumPCost - PostedCost + SumSFee - PostedServiceFee) "
                               "FROM tblOrderDet") + number("SELECT SUM(MiscCost) FROM tblOrderMisc");
    auto open = [&](const char *refs) {
        return number(QStringLiteral(
                          "SELECT count(*) FROM tblOrder o WHERE %1 AND (EXISTS (SELECT 1 FROM "
                          "tblOrderDet d WHERE d.OrderID = o.OrderID AND (d.PostedCost <> "
                          "d.SumPCost OR d.PostedServiceFee <> d.SumSFee)) OR EXISTS (SELECT 1 "
                          "FROM tblOrderMisc m WHERE m.OrderID = o.OrderID AND m.PostedMiscCost "
                          "<> m.MiscCost))")
                          .arg(QLatin1String(refs)));
    };

    EXPECT_FALSE(run());
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Post AR to GL Failed because Account not found "
                                              "4999\r\nNO RECORDS WERE PROCESSED!")));
    // Each order stages its purchase cost, its service fee and its misc charge, in that order of
    // kinds: every cost and fee entry comes before the first misc charge entry.
    EXPECT_EQ(open("o.OrderRef < 'R215'"), 0);
    EXPECT_EQ(open("o.OrderRef >= 'R215'"), kOrders - kRefused + 1);
    EXPECT_EQ(number("SELECT count(*) FROM tblOrderDet WHERE PostedCost <> SumPCost OR "
                     "PostedServiceFee <> SumSFee"),
              0);
    EXPECT_EQ(ledgerLines(QStringLiteral("R214")),
              (QStringList{"4000:0.00:4.14", "1100:4.14:0.00", "4050:0.00:0.52", "1100:0.52:0.00",
                           "4100:0.00:79.18", "1100:79.18:0.00"}));
    EXPECT_NEAR(ledgerSum("Debit"), ledgerSum("Credit"), 1e-9);
    EXPECT_EQ(staged(), 0);
    EXPECT_EQ(number("SELECT count(*) FROM tblGLInterfaceSrc"), 0);

    account(QStringLiteral("4999"));
    ASSERT_TRUE(run()) << shown.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(open("true"), 0);
    EXPECT_NEAR(ledgerSum("Debit"), owed, 1e-6);
    EXPECT_NEAR(ledgerSum("Credit"), owed, 1e-6);
    EXPECT_EQ(ledgerLines(QStringLiteral("R215")),
              (QStringList{"4000:0.00:4.15", "1100:4.15:0.00", "4050:0.00:0.65", "1100:0.65:0.00",
                           "4999:0.00:79.55", "1100:79.55:0.00"}));
}

// Each order line as the run finds it: what the run dates the order for the ledger, whether it
// ends posted, what its line has posted after and what reaches the ledger under its reference.
// An order already as it should be, or with nothing open, is left as it is; references that
// differ only in case are one journal entry, as the staging tables compare them.
TEST_F(ARToGL, EachOrderIsDatedMarkedAndPostedFromWhatItHoldsBeforeTheRun)
{
    account(QStringLiteral("4050"));
    const long cat = key("INSERT INTO tblProductCat (ProductCatRef, ProductCatName, GLPurchCost, "
                         "GLSharedMaint) VALUES ('CAN', 'Canned', '4000', '4050') RETURNING "
                         "ProductCatID");
    struct Case
    {
        const char *ref, *pickup, *postToGL; // postToGL: "NULL" or a date literal
        int postedAR;
        const char *cost, *postedCost, *fee, *postedFee; // postedFee may be "NULL"
        const char *datedAfter;                           // "" for Null
        int postedARAfter;
        const char *postedFeeAfter;
        QStringList ledger; // of the reference, in writing order
    };
    const Case cases[] = {
        {"FRESH", "2026-03-10", "NULL", 0, "5", "0", "0", "0", "2026-03-10", 1, "0.0000",
         {"4000:0.00:5.00", "1100:5.00:0.00"}},
        {"DATED", "2026-03-10", "'2026-03-10'", 0, "3", "0", "0.40", "0", "2026-03-10", 1,
         "0.4000", {"4000:0.00:3.00", "1100:3.00:0.00", "4050:0.00:0.40", "1100:0.40:0.00"}},
        // Changed since it was posted, and dated for another day then.
        {"REOPENED", "2026-03-10", "'2026-02-01'", 1, "6", "2", "0", "0", "2026-03-10", 1,
         "0.0000", {"4000:0.00:4.00", "1100:4.00:0.00"}},
        // A fee of nothing never posted: its pair of nothing is marked, to 0.
        {"NULLFEE", "2026-03-10", "NULL", 0, "1.25", "0", "0", "NULL", "2026-03-10", 1, "0.0000",
         {"4000:0.00:1.25", "1100:1.25:0.00"}},
        {"DONE", "2026-03-10", "NULL", 1, "2", "2", "0", "0", "", 1, "0.0000", {}},
        // Picked up after the cut-off: dated, not posted.
        {"LATE", "2026-04-02", "NULL", 0, "7", "0", "0", "0", "2026-04-02", 0, "0.0000", {}},
        {"mixed", "2026-03-10", "NULL", 0, "1", "0", "0", "0", "2026-03-10", 1, "0.0000",
         {"4000:0.00:3.00", "1100:3.00:0.00"}},
        {"MIXED", "2026-03-10", "NULL", 0, "2", "0", "0", "0", "2026-03-10", 1, "0.0000",
         {"4000:0.00:3.00", "1100:3.00:0.00"}},
    };
    for (const Case &c : cases) {
        const long o = key(QStringLiteral("INSERT INTO tblOrder (OrderRef, AgencyID, WarehouseID, "
                                          "PickedUp, PickUpDate, PostToGLDate, PostedARTrans, "
                                          "OrderType) VALUES ('%1', %2, %3, 1, '%4', %5, %6, "
                                          "'Order') RETURNING OrderID")
                               .arg(QLatin1String(c.ref))
                               .arg(agency)
                               .arg(warehouse)
                               .arg(QLatin1String(c.pickup), QLatin1String(c.postToGL))
                               .arg(c.postedAR));
        exec(QStringLiteral("INSERT INTO tblOrderDet (OrderID, ProductCatID, SumPCost, "
                            "PostedCost, SumSFee, PostedServiceFee) VALUES (%1, %2, %3, %4, %5, "
                            "%6)")
                 .arg(o)
                 .arg(cat)
                 .arg(QLatin1String(c.cost), QLatin1String(c.postedCost), QLatin1String(c.fee),
                      QLatin1String(c.postedFee)));
    }
    ASSERT_TRUE(run()) << shown.texts().join(QLatin1Char('|')).toStdString();
    // Each order after the run as "dated|posted|line posted|fee posted".
    QHash<QString, QString> after;
    for (Recordset r = db.data_db().query(QStringLiteral(
             "SELECT o.OrderRef::text, concat_ws('|', COALESCE(to_char(o.PostToGLDate, "
             "'YYYY-MM-DD'), ''), o.PostedARTrans, d.PostedCost = d.SumPCost, "
             "d.PostedServiceFee) FROM tblOrder o JOIN tblOrderDet d USING (OrderID)"));
         !r.eof(); r.MoveNext())
        after.insert(r.Fields(0).toString(), r.Fields(1).toString());
    for (const Case &c : cases) {
        const QString ref = QString::fromLatin1(c.ref);
        EXPECT_EQ(after.value(ref), QStringLiteral("%1|%2|%3|%4")
                                        .arg(QLatin1String(c.datedAfter))
                                        .arg(c.postedARAfter)
                                        .arg(c.postedARAfter == 1 ? "t" : "f")
                                        .arg(QLatin1String(c.postedFeeAfter)))
            << c.ref;
        EXPECT_EQ(ledgerLines(ref), c.ledger) << c.ref;
    }
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM %1.tblGLDaily WHERE RefNo = 'Mixed'")
                         .arg(g)),
              1);
    EXPECT_NEAR(ledgerSum("Debit"), ledgerSum("Credit"), 1e-9);
    EXPECT_EQ(staged(), 0);
}

// An order's pairs reach the ledger in the order of their first lines, a line with no cost to
// post included: the canned cost pair, whose first line has only a fee to post, comes before the
// dry one; the dry fee pair of nothing posts no line.
TEST_F(ARToGL, ALineWithNothingToPostKeepsItsPairsPlace)
{
    account(QStringLiteral("4050"));
    const long canned = key("INSERT INTO tblProductCat (ProductCatRef, GLPurchCost, "
                            "GLSharedMaint) VALUES ('CAN', '4000', '4050') RETURNING ProductCatID");
    const long dry = key("INSERT INTO tblProductCat (ProductCatRef, GLPurchCost) VALUES ('DRY', "
                         "'4050') RETURNING ProductCatID");
    const long o = key(QStringLiteral("INSERT INTO tblOrder (OrderRef, AgencyID, WarehouseID, "
                                      "PickedUp, PickUpDate, OrderType) VALUES ('PLACE', %1, %2, "
                                      "1, '2026-03-10', 'Order') RETURNING OrderID")
                           .arg(agency)
                           .arg(warehouse));
    exec(QStringLiteral("INSERT INTO tblOrderDet (OrderID, LineID, ProductCatID, SumPCost, "
                        "PostedCost, SumSFee, PostedServiceFee) VALUES (%1, 1, %2, 0, 0, 1, 0), "
                        "(%1, 2, %3, 2, 0, 0, 0), (%1, 3, %2, 3, 0, 0, 0)")
             .arg(o)
             .arg(canned)
             .arg(dry));
    ASSERT_TRUE(run()) << shown.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ledgerLines(QStringLiteral("PLACE")),
              (QStringList{"4000:0.00:3.00", "1100:3.00:0.00", "4050:0.00:2.00", "1100:2.00:0.00",
                           "4050:0.00:1.00", "1100:1.00:0.00"}));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblOrderDet WHERE OrderID = %1 AND "
                                    "PostedCost = SumPCost AND PostedServiceFee = SumSFee")
                         .arg(o)),
              3);
    EXPECT_EQ(staged(), 0);
}

TEST_F(ARToGL, ASecondWorkstationIsRefusedWhileARunHoldsTheFlag)
{
    orderWithMisc(QStringLiteral("R1"), 10);
    clsDataServer other;
    ASSERT_TRUE(other.OpenCon_Data());
    ASSERT_TRUE(gl::takePostingFlag(other.connection(), QStringLiteral("bob on ws-2")));

    shown.queueYes();
    EXPECT_FALSE(run());
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Someone is already running Post AR To GL!")));
    EXPECT_EQ(ledgerSum("Debit"), 0);
    EXPECT_EQ(gl::postingFlagHolder(db.data_db()).left(16), QStringLiteral("bob on ws-2 sinc"));

    // A flag whose run is still going cannot be taken even when the row was reset under it.
    exec("UPDATE tblFoodBank SET ARToGLInProcess = 0");
    EXPECT_FALSE(gl::takePostingFlag(db.data_db(), QStringLiteral("ann on ws-1")));
    gl::Clear_GLInterface(other.connection());
    EXPECT_TRUE(gl::takePostingFlag(db.data_db(), QStringLiteral("ann on ws-1")));
    gl::Clear_GLInterface(db.data_db());

    // The holder is stored as given, apostrophe and all.
    ASSERT_TRUE(gl::takePostingFlag(other.connection(), QStringLiteral("o'neil on ws-3")));
    EXPECT_EQ(gl::postingFlagHolder(db.data_db()).left(20),
              QStringLiteral("o'neil on ws-3 since"));
    gl::Clear_GLInterface(other.connection());
}

// A run whose workstation died (its session ended) left the flag and its staged lines: the
// next run clears them, says whose run it was and posts.
TEST_F(ARToGL, ARunWhoseSessionIsGoneIsTakenOverByTheNextRun)
{
    orderWithMisc(QStringLiteral("R1"), 10);
    {
        clsDataServer killed;
        ASSERT_TRUE(killed.OpenCon_Data());
        ASSERT_TRUE(gl::takePostingFlag(killed.connection(), QStringLiteral("bob on ws-2")));
        killed.connection().execute(QStringLiteral(
            "INSERT INTO tblGLInterface (CompRef, RefNo, TranCode, AcctNo, Debit, Credit) "
            "VALUES ('001', 'LEFT', 'AR', '1100', 99, 0)"));
        const qint64 pid = killed.connection()
                               .query(QStringLiteral("SELECT pg_backend_pid()"))
                               .Fields(0)
                               .toLong();
        exec(QStringLiteral("SELECT pg_terminate_backend(%1, 5000)").arg(pid));
    }
    ASSERT_TRUE(run()) << shown.texts().join('\n').toStdString();
    const QString said = shown.texts().value(0);
    EXPECT_TRUE(said.startsWith(QStringLiteral("The AR to GL run of bob on ws-2 since ")))
        << said.toStdString();
    EXPECT_TRUE(said.endsWith(QStringLiteral(" was cleared: that workstation is no longer "
                                             "connected.")))
        << said.toStdString();
    EXPECT_EQ(ledgerLines(QStringLiteral("R1")).size(), 2);
    EXPECT_TRUE(ledgerLines(QStringLiteral("LEFT")).isEmpty());
    EXPECT_EQ(number("SELECT ARToGLInProcess FROM tblFoodBank"), 0);
    EXPECT_EQ(staged(), 0);
}

// A run's session lost and opened again: the run keeps the posting while the flag still names
// it, and stops, touching nothing, once another workstation has taken the posting over.
TEST_F(ARToGL, ARunWhoseSessionWasRenewedKeepsThePostingUnlessTakenOver)
{
    for (const bool takenOver : {false, true}) {
        clsDataServer run;
        ASSERT_TRUE(run.OpenCon_Data());
        PgConnection &c = run.connection();
        const QString holder = QStringLiteral("bob on ws-2");
        ASSERT_TRUE(gl::takePostingFlag(c, holder));
        EXPECT_TRUE(postingStillHeld(c, holder));
        const qint64 pid = c.query(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).toLong();
        exec(QStringLiteral("SELECT pg_terminate_backend(%1, 5000)").arg(pid));
        if (takenOver) {
            EXPECT_EQ(postingGate(db.data_db()).cleared.left(11), holder);
        }
        // The first statement after the loss opens a new session.
        EXPECT_EQ(postingStillHeld(c, holder), !takenOver);
        EXPECT_EQ(postingStillHeld(c, holder), !takenOver);
        // Held again: nobody else can take it.
        EXPECT_EQ(postingGate(db.data_db()).cleared, QString());
        EXPECT_EQ(gl::takePostingFlag(db.data_db(), QStringLiteral("ann on ws-1")), takenOver);
        gl::Clear_GLInterface(takenOver ? db.data_db() : c);
    }
}

// A run still in progress keeps the posting whoever asks, its own session included: the flag
// and what it staged stay.
TEST_F(ARToGL, ARunInProgressIsBusyToItsOwnSessionAndToAnother)
{
    clsDataServer running;
    ASSERT_TRUE(running.OpenCon_Data());
    PgConnection &c = running.connection();
    ASSERT_TRUE(gl::takePostingFlag(c, QStringLiteral("bob on ws-2")));
    c.execute(QStringLiteral(
        "INSERT INTO tblGLInterface (CompRef, RefNo, TranCode, AcctNo, Debit, Credit) "
        "VALUES ('001', 'RUN', 'AR', '1100', 5, 0)"));
    for (PgConnection *asking : {&c, &db.data_db()}) {
        const PostingGate gate = postingGate(*asking);
        EXPECT_TRUE(gate.busy);
        EXPECT_EQ(gate.cleared, QString());
        EXPECT_EQ(postingGate(*asking).cleared, QString());
    }
    EXPECT_EQ(number("SELECT ARToGLInProcess FROM tblFoodBank"), 1);
    EXPECT_EQ(gl::postingFlagHolder(db.data_db()).left(16), QStringLiteral("bob on ws-2 sinc"));
    EXPECT_EQ(staged(), 1);
    gl::Clear_GLInterface(c);
    EXPECT_FALSE(postingGate(db.data_db()).busy);
}

// A run whose last step, giving the flag back, failed and failed again on the way out leaves
// the flag set: the next run of the same workstation clears it, says so and posts, instead of
// every workstation being refused until that program ends.
TEST_F(ARToGL, AFlagLeftByARunWhoseClearFailedIsClearedByTheNextRunOfTheSameSession)
{
    orderWithMisc(QStringLiteral("R1"), 10);
    exec("CREATE FUNCTION refuse_flag_back() RETURNS trigger LANGUAGE plpgsql AS $$ "
         "BEGIN RAISE EXCEPTION 'the flag could not be given back'; END $$");
    exec("CREATE TRIGGER refuse_flag_back BEFORE UPDATE ON tblFoodBank FOR EACH ROW "
         "WHEN (COALESCE(OLD.ARToGLInProcess, 0) <> 0 AND COALESCE(NEW.ARToGLInProcess, 0) = 0) "
         "EXECUTE FUNCTION refuse_flag_back()");
    EXPECT_FALSE(run());
    EXPECT_TRUE(lastShown().contains(QStringLiteral("the flag could not be given back")))
        << shown.texts().join('\n').toStdString();
    EXPECT_EQ(number("SELECT ARToGLInProcess FROM tblFoodBank"), 1);
    exec("DROP TRIGGER refuse_flag_back ON tblFoodBank; DROP FUNCTION refuse_flag_back()");

    shown.clear();
    ASSERT_TRUE(run()) << shown.texts().join('\n').toStdString();
    const QString said = shown.texts().value(0);
    EXPECT_TRUE(said.startsWith(QStringLiteral("The AR to GL run of ann on ws-1 since ")))
        << said.toStdString();
    EXPECT_EQ(number("SELECT ARToGLInProcess FROM tblFoodBank"), 0);
    EXPECT_EQ(staged(), 0);
    EXPECT_EQ(ledgerLines(QStringLiteral("R1")).size(), 2);
    EXPECT_NEAR(ledgerSum("Debit"), ledgerSum("Credit"), 1e-9);
    EXPECT_FALSE(postingGate(db.data_db()).busy);
}

TEST_F(ARToGL, OfManyWorkstationsTakingTheFlagAtOnceExactlyOneWins)
{
    constexpr int kClerks = 6;
    std::atomic<int> winners{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> clerks;
    std::vector<std::unique_ptr<PgConnection>> conns;
    for (int i = 0; i < kClerks; ++i) {
        conns.push_back(std::make_unique<PgConnection>());
        conns.back()->open(db.dataConnect());
    }
    for (int i = 0; i < kClerks; ++i)
        clerks.emplace_back([&, i] {
            while (!go)
                std::this_thread::yield();
            if (gl::takePostingFlag(*conns[i], QStringLiteral("clerk %1").arg(i)))
                ++winners;
        });
    go = true;
    for (std::thread &t : clerks)
        t.join();
    EXPECT_EQ(winners.load(), 1);
}

TEST_F(ARToGL, GrantsAndCreditsTakeTheirOwnAccountsAndTheWholeCutOffDayCounts)
{
    const long o = orderWithMisc(QStringLiteral("R7"), 20);
    exec(QStringLiteral("INSERT INTO tblGrant (GrantRef, GLAcctID) VALUES ('G', '4000');"
                        "INSERT INTO tblOrderMiscGrant (OrderMiscID, GrantID, Applied, "
                        "PostedApplied, GLDate) SELECT OrderMiscID, currval(pg_get_serial_sequence("
                        "'tblGrant', 'grantid')), 4, 0, '2026-03-15' FROM tblOrderMisc;"
                        "UPDATE tblWarehouse SET GLDiscAcct = '4000';"
                        "INSERT INTO tblOrderPayments (OrderID, PayDate, Amount, Discount, "
                        "GLAcctID, GLARAcct, CreditRecord) VALUES (%1, '2026-03-31 18:00', 5, 1, "
                        "'1000', '1100', 1), (%1, '2026-04-01', 3, 0, '1000', '1100', 1)")
             .arg(o));
    ASSERT_TRUE(run());
    // The credit of the cut-off day counts, the one of the day after waits. The misc charge
    // and the grant are entries of their own (dates and comments differ), yet one reference.
    EXPECT_EQ(ledgerLines(QStringLiteral("R7")),
              (QStringList{"4100:0.00:20.00", "1100:20.00:0.00", "1100:0.00:4.00",
                           "4000:4.00:0.00", "1100:0.00:5.00",
                           "1000:5.00:0.00", "1100:0.00:1.00", "4000:1.00:0.00"}));
    EXPECT_EQ(number("SELECT count(*) FROM tblOrderPayments WHERE PostedAmount = Amount AND "
                     "PostedDiscount = Discount"),
              1);
}

// The order is dated for the ledger all the same; its empty credit, which a run that goes on
// removes, stays.
TEST_F(ARToGL, ACreditAccountUnknownToTheLedgerStopsTheRunOnItsOrder)
{
    const long o = orderWithMisc(QStringLiteral("R9"), 20);
    exec(QStringLiteral("INSERT INTO tblOrderPayments (OrderID, PayDate, Amount, GLAcctID, "
                        "GLARAcct, CreditRecord) VALUES (%1, '2026-03-05', 5, '8888', '1100', 1), "
                        "(%1, '2026-03-05', 0, '1000', NULL, 1)")
             .arg(o));
    long opened = 0;
    shown.queueYes();
    shown.queueInput(QStringLiteral("03/31/2026"));
    gl::ARToGLContext ctx = context();
    ctx.openCreditTab = [&](long id) { opened = id; };
    EXPECT_FALSE(gl::PostARToGL(ctx));
    EXPECT_EQ(opened, o);
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Please enter valid account numbers on the Credit "
                                              "tab of Order R9 and then restart the AR to GL "
                                              "Process.")));
    EXPECT_EQ(ledgerSum("Debit"), 0);
    EXPECT_EQ(number("SELECT ARToGLInProcess FROM tblFoodBank"), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT to_char(PostToGLDate, 'YYYY-MM-DD') FROM tblOrder "
                                   "WHERE OrderID = %1")
                        .arg(o))
                  .toString(),
              QStringLiteral("2026-03-10"));
    EXPECT_EQ(
        number(QStringLiteral("SELECT count(*) FROM tblOrderPayments WHERE OrderID = %1").arg(o)),
        2);
}

// The clerk's name goes into every staged line's remark and the site's company names the ledger
// company the credits' accounts are looked for in: a quote, a percent sign or a backslash in
// them comes through as it stands (the ledger keeps remarks without apostrophes).
TEST_F(ARToGL, TheClerksNameAndTheCompanyComeThroughAsTheyStand)
{
    // The clerk, the company, the order's reference and the remark its ledger lines take.
    const char *const cases[][4] = {{"o'neil", "0'1", "Q1", "oneil:Q1"},
                                    {"ann 100%1", "%1 co", "Q2", "ann 100%1:Q2"},
                                    {"c:\\ann\\%2", "co\\01%", "Q3", "c:\\ann\\%2:Q3"}};
    for (const auto &[user, company, ref, remark] : cases) {
        SCOPED_TRACE(ref);
        db.data_db().execute(QStringLiteral("UPDATE tblFoodbank SET ZARNGLCoRef = $1"),
                             {QString::fromUtf8(company)});
        db.data_db().execute(
            gl::inLedger(db.data_db(), QStringLiteral("UPDATE %1.tblGLComp SET CoRef = $1 "
                                                      "WHERE CoID = 1")),
            {QString::fromUtf8(company)});
        const long o = orderWithMisc(QString::fromLatin1(ref), 20);
        // Paid to another account than the warehouse's cash account: looked up in the company.
        exec(QStringLiteral("INSERT INTO tblOrderPayments (OrderID, PayDate, Amount, GLAcctID, "
                            "GLARAcct, CreditRecord) VALUES (%1, '2026-03-05', 5, '4000', "
                            "'1100', 1)")
                 .arg(o));
        shown.queueYes();
        shown.queueInput(QStringLiteral("03/31/2026"));
        gl::ARToGLContext ctx =
            contextOf(ds, shown, QString::fromUtf8(user), QStringLiteral("ws-1"), &reportMode);
        ASSERT_TRUE(gl::PostARToGL(ctx)) << lastShown().toStdString();
        EXPECT_EQ(ledgerLines(QString::fromLatin1(ref)),
                  (QStringList{"4100:0.00:20.00", "1100:20.00:0.00", "1100:0.00:5.00",
                               "4000:5.00:0.00"}));
        const Recordset remarks = db.data_db().query(
            gl::inLedger(db.data_db(),
                         QStringLiteral("SELECT DISTINCT d.Remark::text FROM %1.tblGLDailyDet "
                                        "d JOIN %1.tblGLDaily h USING (EntryID) "
                                        "WHERE h.RefNo = $1")),
            {QString::fromLatin1(ref)});
        ASSERT_EQ(remarks.RecordCount(), 1);
        EXPECT_EQ(remarks.Fields(0).toString(), QString::fromUtf8(remark));
    }
}

// A credit of 5.00 on an order picked up at a second warehouse: its discount pair needs that
// warehouse's discount account only when there is a discount to post.
TEST_F(ARToGL, ACreditsDiscountPairNeedsTheDiscountAccountOnlyWhenThereIsADiscount)
{
    struct Case
    {
        const char *name;
        double discount;
        const char *pickupDiscountAccount; // nullptr: none
        QStringList creditLines, discountLines;
        const char *refused; // part of the message when the run is refused
    };
    const Case cases[] = {
        {"no discount, no discount account", 0, nullptr,
         {"1100:0.00:5.00", "1000:5.00:0.00"}, {}, nullptr},
        {"a discount and its account", 1, "4000", {"1100:0.00:5.00", "1000:5.00:0.00"},
         {"1100:0.00:1.00", "4000:1.00:0.00"}, nullptr},
        {"a discount without its account", 1, nullptr, {}, {},
         "the GLDiscAcct account of warehouse \"Pickup\" (Warehouses), needed by C1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM tblOrderPayments; DELETE FROM tblOrder; DELETE FROM tblWarehouse "
             "WHERE WarehouseName = 'Pickup'");
        exec(QStringLiteral("DELETE FROM %1.tblGLDailyDet; DELETE FROM %1.tblGLDaily").arg(g));
        shown.clear();
        const long pickup = pickupWarehouse(QStringLiteral("1100"),
                                            c.pickupDiscountAccount
                                                ? QString::fromLatin1(c.pickupDiscountAccount)
                                                : QString());
        const long o = key(QStringLiteral("INSERT INTO tblOrder (OrderRef, AgencyID, "
                                          "WarehouseID, PUWarehouseID, PickedUp, PickUpDate, "
                                          "PostToGLDate, OrderType) VALUES ('C1', %1, %2, %3, 1, "
                                          "'2026-03-10', '2026-03-10', 'Order') RETURNING OrderID")
                               .arg(agency)
                               .arg(warehouse)
                               .arg(pickup));
        exec(QStringLiteral("INSERT INTO tblOrderPayments (OrderID, PayDate, Amount, Discount, "
                            "GLAcctID, GLARAcct, CreditRecord) VALUES (%1, '2026-03-12', 5, %2, "
                            "'1000', '1100', 1)")
                 .arg(o)
                 .arg(c.discount));
        if (c.refused) {
            EXPECT_FALSE(run());
            EXPECT_TRUE(lastShown().contains(QLatin1String(c.refused)))
                << lastShown().toStdString();
            expectNothingPosted();
            EXPECT_EQ(number("SELECT PostedAmount FROM tblOrderPayments"), 0);
            continue;
        }
        ASSERT_TRUE(run()) << shown.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(shown.wasShown(QStringLiteral("Post AR To GL Completed Successfully!")));
        EXPECT_EQ(ledgerLinesOf(QStringLiteral("C1"),
                                QStringLiteral("Post AR To GL - Credits to Orders")),
                  c.creditLines);
        EXPECT_EQ(ledgerLinesOf(QStringLiteral("C1"),
                                QStringLiteral("Post AR To GL - Credits to Orders Discount")),
                  c.discountLines);
        EXPECT_EQ(number("SELECT count(*) FROM tblOrderPayments WHERE PostedAmount = Amount AND "
                         "PostedDiscount = Discount"),
                  1);
    }
}

// Grant rows of one order line and grant: a cost type whose unposted rows net to zero is marked
// posted with no line, and only its rows; what another cost type still has to post reaches the
// ledger, and so does a posted amount taken back to nothing.
TEST_F(ARToGL, OnlyTheGrantRowsThatNetToZeroAreMarkedWithoutALine)
{
    struct Row
    {
        const char *costType;
        double applied, posted;
    };
    struct Case
    {
        const char *name;
        QList<Row> rows;
        QStringList grantLines;
    };
    const Case cases[] = {
        {"one cost type nets to zero, the other has 4.00 to post",
         {{"PCost", 10, 0}, {"PCost", -10, 0}, {"SFee", 4, 0}},
         {"1100:0.00:4.00", "4000:4.00:0.00"}},
        {"both cost types net to zero", {{"PCost", 10, 0}, {"PCost", -10, 0}, {"SFee", 3, 0},
                                          {"SFee", -3, 0}}, {}},
        {"10.00 posted, then taken back to 0",
         {{"PCost", 0, 10}},
         {"1100:0.00:-10.00", "4000:-10.00:0.00"}},
    };
    exec("INSERT INTO tblGrant (GrantRef, GLAcctID) VALUES ('G', '4000')");
    const long grant = key("SELECT GrantID FROM tblGrant WHERE GrantRef = 'G'");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM tblOrderDetGrant; DELETE FROM tblOrderDet; DELETE FROM tblOrderMisc; "
             "DELETE FROM tblOrder");
        exec(QStringLiteral("DELETE FROM %1.tblGLDailyDet; DELETE FROM %1.tblGLDaily").arg(g));
        const long o = key(QStringLiteral("INSERT INTO tblOrder (OrderRef, AgencyID, "
                                          "WarehouseID, PickedUp, PickUpDate, PostToGLDate, "
                                          "OrderType) VALUES ('G1', %1, %2, 1, '2026-03-10', "
                                          "'2026-03-10', 'Order') RETURNING OrderID")
                               .arg(agency)
                               .arg(warehouse));
        const long line = key(QStringLiteral("INSERT INTO tblOrderDet (OrderID) VALUES (%1) "
                                             "RETURNING OrderDetID")
                                  .arg(o));
        for (const Row &r : c.rows)
            exec(QStringLiteral("INSERT INTO tblOrderDetGrant (OrderDetID, OrderID, GrantID, "
                                "CostType, Applied, PostedApplied, GLDate) VALUES (%1, %2, %3, "
                                "'%4', %5, %6, '2026-03-15')")
                     .arg(line)
                     .arg(o)
                     .arg(grant)
                     .arg(QLatin1String(r.costType))
                     .arg(r.applied)
                     .arg(r.posted));
        ASSERT_TRUE(run()) << shown.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(ledgerLinesOf(QStringLiteral("G1"),
                                QStringLiteral("Post AR To GL - Grants to Orders")),
                  c.grantLines);
        EXPECT_EQ(number("SELECT count(*) FROM tblOrderDetGrant WHERE PostedApplied <> Applied"),
                  0);
        EXPECT_EQ(staged(), 0);
    }
}

// The staged rows of purchase cost and service fee whose group (reference, dates, code, comment
// and both accounts) comes to nothing are marked posted and removed; every other row stays, its
// line's posted cost as it was. Each row is of a line of its own, posted 1.00 before.
TEST_F(ARToGL, TheStagedGroupsThatComeToNothingAreFoundByTheirWholeKey)
{
    struct Row
    {
        const char *ref, *day, *debit, *credit; // nullptr: Null
        int kind;
        double amount;
        int always;
    };
    struct Case
    {
        const char *name;
        QList<Row> rows;
        const char *gone; // the rows removed, by their place in `rows`
    };
    const Case cases[] = {
        {"a line and its return",
         {{"R1", "03-10", "1100", "4000", 1, 5, 0}, {"R1", "03-10", "1100", "4000", 1, -5, 0}},
         "0 1"},
        {"three rows of two kinds",
         {{"R1", "03-10", "1100", "4000", 1, 5, 0},
          {"R1", "03-10", "1100", "4000", 2, -3, 0},
          {"R1", "03-10", "1100", "4000", 1, -2, 0}},
         "0 1 2"},
        {"a row of nothing alone",
         {{"R1", "03-10", "1100", "4000", 1, 0, 0}, {"R1", "03-10", "1100", "4100", 1, 2.5, 0}},
         "0"},
        {"two credit accounts",
         {{"R1", "03-10", "1100", "4000", 1, 5, 0}, {"R1", "03-10", "1100", "4100", 1, -5, 0}},
         ""},
        {"a missing account and a blank one",
         {{"R1", "03-10", nullptr, "4000", 1, 5, 0}, {"R1", "03-10", "", "4000", 1, -5, 0}},
         "0 1"},
        {"a reference in either case",
         {{"r1", "03-10", "1100", "4000", 1, 5, 0}, {"R1", "03-10", "1100", "4000", 1, -5, 0}},
         "0 1"},
        {"two days",
         {{"R1", "03-10", "1100", "4000", 1, 5, 0}, {"R1", "03-11", "1100", "4000", 1, -5, 0}},
         ""},
        {"two references",
         {{"R1", "03-10", "1100", "4000", 1, 5, 0}, {"R2", "03-10", "1100", "4000", 1, -5, 0}},
         ""},
        {"a row staged whatever it comes to",
         {{"R1", "03-10", "1100", "4000", 1, 5, 1}, {"R1", "03-10", "1100", "4000", 1, -5, 0}},
         ""},
        {"a kind always staged", {{"R1", "03-10", "1100", "4100", 3, 0, 0}}, ""},
        {"no reference", {{nullptr, "03-10", "1100", "4000", 1, 0, 0}}, ""},
    };
    const long o = key(QStringLiteral("INSERT INTO tblOrder (OrderRef, AgencyID, WarehouseID, "
                                      "OrderType) VALUES ('R1', %1, %2, 'Order') RETURNING "
                                      "OrderID")
                           .arg(agency)
                           .arg(warehouse));
    QList<long> lines;
    for (int i = 0; i < 3; ++i)
        lines << key(QStringLiteral("INSERT INTO tblOrderDet (OrderID, PostedCost, "
                                    "PostedServiceFee) VALUES (%1, 1, 1) RETURNING OrderDetID")
                         .arg(o));
    auto text = [](const char *v) {
        return v ? QLatin1Char('\'') + QString::fromLatin1(v) + QLatin1Char('\'')
                 : QStringLiteral("NULL");
    };
    PgConnection &c = db.data_db();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        exec("DELETE FROM tblGLInterfaceSrc; UPDATE tblOrderDet SET PostedCost = 1, "
             "PostedServiceFee = 1");
        for (qsizetype i = 0; i < k.rows.size(); ++i) {
            const Row &r = k.rows.at(i);
            exec(QStringLiteral("INSERT INTO tblGLInterfaceSrc (CompRef, RefNo, TranDate, GLDate, "
                                "TranCode, Comment, DebitAcct, CreditAcct, SrcKind, SrcID, "
                                "Amount, StageAlways, Remark) VALUES ('001', %1, '2026-%2', "
                                "'2026-%2', 'AR', 'Post AR To GL', %3, %4, %5, %6, %7, %8, '%9')")
                     .arg(text(r.ref), QLatin1String(r.day), text(r.debit), text(r.credit))
                     .arg(r.kind)
                     .arg(lines.at(i))
                     .arg(r.amount)
                     .arg(r.always)
                     .arg(i));
        }
        perform(c, [&] {
            gl::markSourcesWhere(
                c,
                gl::zeroSumGroups(QStringLiteral("RefNo, TranDate, GLDate, TranCode, Comment"),
                                  QStringLiteral("SrcKind IN (1, 2)")),
                {});
        });
        QStringList gone, twins;
        for (qsizetype i = 0; i < k.rows.size(); ++i) {
            const Row &r = k.rows.at(i);
            const bool left = number(QStringLiteral("SELECT count(*) FROM tblGLInterfaceSrc "
                                                    "WHERE Remark = '%1'")
                                         .arg(i))
                              > 0;
            if (!left)
                gone << QString::number(i);
            // A removed row's amount is added to its twin; a row left has its twin as it was.
            const QString column =
                r.kind == 2 ? QStringLiteral("PostedServiceFee") : QStringLiteral("PostedCost");
            const double expected = left || r.kind == 3 ? 1 : 1 + r.amount;
            EXPECT_EQ(number(QStringLiteral("SELECT %1 FROM tblOrderDet WHERE OrderDetID = %2")
                                 .arg(column)
                                 .arg(lines.at(i))),
                      expected)
                << "row " << i;
        }
        EXPECT_EQ(gone.join(QLatin1Char(' ')), QLatin1String(k.gone));
    }
}

// The pass over what comes to nothing, planned while the staging held one row (as a session
// keeps the plan of its first run) and run on a thousand: each group is summed once, not once
// for every staged row.
TEST_F(ARToGL, TheGroupsThatComeToNothingAreSummedOnceHoweverManyRowsCameSinceThePlan)
{
    const QString pass = gl::markSourcesText(
        gl::zeroSumGroups(QStringLiteral("RefNo, TranDate, GLDate, TranCode, Comment"),
                          QStringLiteral("SrcKind IN (1, 2)")),
        (1u << 1) | (1u << 2));
    const QString fill = QStringLiteral(
        "INSERT INTO tblGLInterfaceSrc (RefNo, TranDate, GLDate, TranCode, Comment, DebitAcct, "
        "CreditAcct, SrcKind, SrcID, Amount) SELECT g::text, '2026-03-10', '2026-03-10', 'AR', "
        "'Post AR To GL', '1100', '4000', k, g, CASE WHEN g % 100 = 0 THEN 0 ELSE 5 END FROM "
        "generate_series(1, %1) g, generate_series(1, %2) k");
    exec(fill.arg(1).arg(1));
    exec("ANALYZE tblGLInterfaceSrc");
    exec(QStringLiteral("PREPARE zero_sum AS ") + pass);
    exec("EXECUTE zero_sum; DELETE FROM tblGLInterfaceSrc");
    exec(fill.arg(500).arg(2));
    const QString plan = value("EXPLAIN (ANALYZE, FORMAT JSON) EXECUTE zero_sum").toString();
    exec("DEALLOCATE zero_sum");
    // Every window over the staged rows ran once.
    const QJsonDocument json = QJsonDocument::fromJson(plan.toUtf8());
    ASSERT_TRUE(json.isArray()) << plan.toStdString();
    int windows = 0;
    std::function<void(const QJsonObject &)> walk = [&](const QJsonObject &node) {
        if (node.value(QStringLiteral("Node Type")).toString() == QLatin1String("WindowAgg")) {
            ++windows;
            EXPECT_EQ(node.value(QStringLiteral("Actual Loops")).toInt(), 1);
        }
        for (const QJsonValue &child : node.value(QStringLiteral("Plans")).toArray())
            walk(child.toObject());
    };
    walk(json.array().first().toObject().value(QStringLiteral("Plan")).toObject());
    EXPECT_EQ(windows, 1);
    // The rows of nothing (one line of a hundred, both kinds) are gone; the rest stay.
    EXPECT_EQ(number("SELECT count(*) FROM tblGLInterfaceSrc"), 1000 - 10);
}

// Runs of every size write the same ledger lines and mark the same rows, order for order: each
// order of a run has a line (its cost, a fee on two orders of three), a misc charge and, on
// every fifth, a line and its return that net to nothing; with grants and credits, a grant on
// the line and one on the misc charge, a grant and its reversal of another cost type, and a
// credit (with a discount on even orders). A run with nothing left says so and posts nothing.
// The last case's run has a second workstation starting the run beside it: each amount reaches
// the ledger once.
TEST_F(ARToGL, EveryRunSizePostsTheSameLinesAndMarksTheSameRows)
{
    account(QStringLiteral("4050"));
    const long cat = key("INSERT INTO tblProductCat (ProductCatRef, ProductCatName, GLPurchCost, "
                         "GLSharedMaint) VALUES ('CAN', 'Canned', '4000', '4050') RETURNING "
                         "ProductCatID");
    const long charge = key("INSERT INTO tblMiscCharge (MiscChargeRef, GLAcctID) VALUES ('M', "
                            "'4100') RETURNING MiscChargeID");
    const long grant = key("INSERT INTO tblGrant (GrantRef, GLAcctID) VALUES ('G', '4000') "
                           "RETURNING GrantID");
    exec("UPDATE tblWarehouse SET GLDiscAcct = '4000'");
    struct Case
    {
        const char *prefix;
        int orders;
        bool grantsAndCredits;
        bool secondWorkstation;
    };
    const Case cases[] = {
        {"A", 1, false, false}, {"B", 12, false, false}, {"C", 0, false, false},
        {"D", 1, true, false},  {"E", 12, true, false},  {"F", 230, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.prefix);
        const QString prefix = QString::fromLatin1(c.prefix);
        exec(QStringLiteral(
                 "INSERT INTO tblOrder (OrderRef, AgencyID, WarehouseID, PickedUp, PickUpDate, "
                 "OrderType) SELECT '%1' || g, %2, %3, 1, '2026-03-10 14:00', 'Order' FROM "
                 "generate_series(1, %4) g ORDER BY g;"
                 "INSERT INTO tblOrderDet (OrderID, ProductCatID, SumPCost, PostedCost, SumSFee, "
                 "PostedServiceFee) SELECT o.OrderID, %5, 2 + n * 0.01, 0, n % 3 * 0.25, 0 FROM "
                 "(SELECT OrderID, substr(OrderRef, 2)::int AS n FROM tblOrder WHERE OrderRef "
                 "LIKE '%1%') o ORDER BY n;"
                 "INSERT INTO tblOrderDet (OrderID, ProductCatID, SumPCost, PostedCost) SELECT "
                 "o.OrderID, %5, s.v, 0 FROM (SELECT OrderID, substr(OrderRef, 2)::int AS n FROM "
                 "tblOrder WHERE OrderRef LIKE '%1%') o CROSS JOIN (VALUES (1.5), (-1.5)) s(v) "
                 "WHERE o.n % 5 = 0 ORDER BY o.n;"
                 "INSERT INTO tblOrderMisc (OrderID, MiscChargeID, MiscCost, PostedMiscCost) "
                 "SELECT OrderID, %6, 1.25, 0 FROM tblOrder WHERE OrderRef LIKE '%1%' ORDER BY "
                 "OrderID")
                 .arg(prefix)
                 .arg(agency)
                 .arg(warehouse)
                 .arg(c.orders)
                 .arg(cat)
                 .arg(charge));
        if (c.grantsAndCredits)
            exec(QStringLiteral(
                     "INSERT INTO tblOrderDetGrant (OrderDetID, OrderID, GrantID, CostType, "
                     "Applied, PostedApplied, GLDate) SELECT d.OrderDetID, d.OrderID, %2, "
                     "t.CostType, t.Applied, 0, '2026-03-12' FROM tblOrderDet d JOIN tblOrder o "
                     "USING (OrderID) CROSS JOIN (VALUES ('PCost', 0.40), ('SFee', 0.20), "
                     "('SFee', -0.20)) t(CostType, Applied) WHERE o.OrderRef LIKE '%1%' AND "
                     "d.SumPCost > 1.5 ORDER BY d.OrderDetID;"
                     "INSERT INTO tblOrderMiscGrant (OrderMiscID, GrantID, Applied, "
                     "PostedApplied, GLDate) SELECT m.OrderMiscID, %2, 0.30, 0, '2026-03-12' FROM "
                     "tblOrderMisc m JOIN tblOrder o USING (OrderID) WHERE o.OrderRef LIKE '%1%' "
                     "ORDER BY m.OrderMiscID;"
                     "INSERT INTO tblOrderPayments (OrderID, PayDate, Amount, Discount, GLAcctID, "
                     "GLARAcct, CreditRecord) SELECT OrderID, '2026-03-15', 3, CASE WHEN "
                     "substr(OrderRef, 2)::int % 2 = 0 THEN 0.10 ELSE 0 END, '1000', '1100', 1 "
                     "FROM tblOrder WHERE OrderRef LIKE '%1%' ORDER BY OrderID")
                     .arg(prefix)
                     .arg(grant));

        std::optional<std::thread> beside;
        QStringList besideSaid;
        if (c.secondWorkstation)
            beside.emplace([&] {
                clsDataServer other;
                ScriptedDialogs said;
                if (other.OpenCon_Data()) {
                    other.setDialogs(&said);
                    said.queueYes();
                    said.queueInput(QStringLiteral("03/31/2026"));
                    gl::ARToGLContext ctx = contextOf(other, said, QStringLiteral("bob"),
                                                      QStringLiteral("ws-2"), nullptr);
                    gl::PostARToGL(ctx);
                }
                besideSaid = said.texts();
            });
        shown.clear();
        const bool ran = run();
        if (beside)
            beside->join();
        const QString busy = QStringLiteral("Someone is already running Post AR To GL!");
        const QString nothing = QStringLiteral("No records to transfer to GL");
        if (c.secondWorkstation) {
            // One of the two posted; the other was refused or came after and found nothing.
            const bool refused = shown.wasShown(busy);
            EXPECT_EQ(ran, !refused);
            EXPECT_TRUE(refused || besideSaid.contains(busy) || shown.wasShown(nothing)
                        || besideSaid.contains(nothing))
                << besideSaid.join(QLatin1Char('|')).toStdString();
        } else {
            ASSERT_TRUE(ran) << shown.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(shown.wasShown(nothing), c.orders == 0);
        }

        for (const int n : {1, 2, 3, 5, 10, c.orders}) {
            if (n < 1 || n > c.orders)
                continue;
            const QString ref = prefix + QString::number(n);
            QStringList lines;
            const QString cost = QString::number(2 + n * 0.01, 'f', 2);
            lines << QStringLiteral("4000:0.00:%1").arg(cost)
                  << QStringLiteral("1100:%1:0.00").arg(cost);
            if (n % 3 != 0) {
                const QString fee = QString::number(n % 3 * 0.25, 'f', 2);
                lines << QStringLiteral("4050:0.00:%1").arg(fee)
                      << QStringLiteral("1100:%1:0.00").arg(fee);
            }
            lines << QStringLiteral("4100:0.00:1.25") << QStringLiteral("1100:1.25:0.00");
            if (c.grantsAndCredits) {
                lines << QStringLiteral("1100:0.00:0.40") << QStringLiteral("4000:0.40:0.00")
                      << QStringLiteral("1100:0.00:0.30") << QStringLiteral("4000:0.30:0.00")
                      << QStringLiteral("1100:0.00:3.00") << QStringLiteral("1000:3.00:0.00");
                if (n % 2 == 0)
                    lines << QStringLiteral("1100:0.00:0.10") << QStringLiteral("4000:0.10:0.00");
            }
            EXPECT_EQ(ledgerLines(ref), lines) << ref.toStdString();
        }
        // The headers and lines of the run: one workstation wrote them all, when, each line's
        // remark.
        const Recordset entries = db.data_db().query(
            QStringLiteral("SELECT count(DISTINCT h.EntryID), count(*), COALESCE(bool_and("
                           "h.EnterBy IN ('ann;ws-1', 'bob;ws-2') AND h.SysDate = '2026-03-20 "
                           "09:00' AND (h.TranCode <> 'AR' OR h.TranDate = '2026-03-10' AND "
                           "h.GLDate = h.TranDate)), true), COALESCE(bool_and(d.Remark = "
                           "split_part(h.EnterBy, ';', 1) || ':' || h.RefNo), true) AND "
                           "count(DISTINCT h.EnterBy) <= 1 FROM %1.tblGLDaily h JOIN "
                           "%1.tblGLDailyDet d USING (EntryID) WHERE h.RefNo LIKE $1")
                .arg(g),
            {prefix + QLatin1Char('%')});
        const int feeOrders = c.orders - c.orders / 3;
        const int entryCount =
            c.orders * 2 + feeOrders + (c.grantsAndCredits ? c.orders * 3 + c.orders / 2 : 0);
        EXPECT_EQ(entries.Fields(0).toLong(), entryCount);
        EXPECT_EQ(entries.Fields(1).toLong(), entryCount * 2);
        EXPECT_TRUE(entries.Fields(2).toBool());
        EXPECT_TRUE(entries.Fields(3).toBool());
        // Everything of the run is marked posted, to the cent, and nothing is left staged.
        EXPECT_EQ(
            number(QStringLiteral(
                       "SELECT count(*) FROM tblOrder o WHERE o.OrderRef LIKE '%1%' AND "
                       "(o.PostedARTrans <> 1 OR o.PostToGLDate IS DISTINCT FROM o.PickUpDate "
                       "OR EXISTS (SELECT 1 FROM tblOrderDet d WHERE d.OrderID = o.OrderID AND "
                       "(d.PostedCost <> d.SumPCost OR COALESCE(d.PostedServiceFee, 0) <> "
                       "COALESCE(d.SumSFee, 0))) OR EXISTS (SELECT 1 FROM tblOrderMisc m WHERE "
                       "m.OrderID = o.OrderID AND m.PostedMiscCost <> m.MiscCost) OR EXISTS "
                       "(SELECT 1 FROM tblOrderDetGrant x WHERE x.OrderID = o.OrderID AND "
                       "x.PostedApplied <> x.Applied) OR EXISTS (SELECT 1 FROM tblOrderPayments "
                       "p WHERE p.OrderID = o.OrderID AND (p.PostedAmount <> p.Amount OR "
                       "COALESCE(p.PostedDiscount, 0) <> p.Discount)))")
                       .arg(prefix)),
            0);
        EXPECT_EQ(number("SELECT count(*) FROM tblOrderMiscGrant WHERE PostedApplied <> Applied"),
                  0);
        EXPECT_NEAR(ledgerSum("Debit"), ledgerSum("Credit"), 1e-9);
        EXPECT_EQ(staged(), 0);
        EXPECT_EQ(number("SELECT count(*) FROM tblGLInterfaceSrc"), 0);
        EXPECT_EQ(number("SELECT ARToGLInProcess FROM tblFoodBank"), 0);
    }
}

// An account that is not there (none, or a blank) is refused before anything is staged, with
// the setting to fill; one the staging does not need is not asked for.
TEST_F(ARToGL, AMissingOrBlankAccountIsRefusedNamingTheSettingToFill)
{
    struct Case
    {
        const char *name;
        const char *setUp;
        const char *refused; // nullptr: the run posts
        QStringList lines;   // of the reference R1, when it posts
    };
    const Case cases[] = {
        {"service fee on a category without a service-fee account",
         "UPDATE tblOrderDet SET SumSFee = 2.5",
         "the GLSharedMaint account of product category \"Canned\" (Product Categories), needed "
         "by R1",
         {}},
        {"the same category without a service fee", "", nullptr,
         {"4000:0.00:7.00", "1100:7.00:0.00"}},
        {"a misc charge whose account is a blank",
         "INSERT INTO tblMiscCharge (MiscChargeRef, MiscChargeName, GLAcctID) VALUES ('FC', "
         "'Finance Charge', ' '); INSERT INTO tblOrderMisc (OrderID, MiscChargeID, MiscCost, "
         "PostedMiscCost) SELECT OrderID, currval(pg_get_serial_sequence('tblMiscCharge', "
         "'miscchargeid')), 12.35, 0 FROM tblOrder",
         "the GLAcctID account of misc charge \"FC\" (Finance Charge) (Misc Charges), needed by "
         "R1",
         {}},
        {"the order's warehouse without a receivables account",
         "UPDATE tblWarehouse SET GLARAcct = NULL",
         "the GLARAcct account of warehouse \"Main\" (Warehouses), needed by R1", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM tblOrderMisc; DELETE FROM tblMiscCharge; DELETE FROM tblOrderDet; "
             "DELETE FROM tblOrder; DELETE FROM tblProductCat; UPDATE tblWarehouse SET GLARAcct "
             "= '1100'");
        exec(QStringLiteral("DELETE FROM %1.tblGLDailyDet; DELETE FROM %1.tblGLDaily").arg(g));
        shown.clear();
        const long cat = key("INSERT INTO tblProductCat (ProductCatRef, ProductCatName, "
                             "GLPurchCost) VALUES ('CAN', 'Canned', '4000') RETURNING "
                             "ProductCatID");
        const long o = key(QStringLiteral("INSERT INTO tblOrder (OrderRef, AgencyID, "
                                          "WarehouseID, PickedUp, PickUpDate, PostToGLDate, "
                                          "OrderType) VALUES ('R1', %1, %2, 1, '2026-03-10', "
                                          "'2026-03-10', 'Order') RETURNING OrderID")
                               .arg(agency)
                               .arg(warehouse));
        exec(QStringLiteral("INSERT INTO tblOrderDet (OrderID, ProductCatID, SumPCost) VALUES "
                            "(%1, %2, 7)")
                 .arg(o)
                 .arg(cat));
        if (*c.setUp)
            exec(c.setUp);
        if (c.refused) {
            EXPECT_FALSE(run());
            EXPECT_TRUE(lastShown().contains(QLatin1String(c.refused)))
                << lastShown().toStdString();
            EXPECT_TRUE(lastShown().contains(QLatin1String("Nothing was staged or posted")));
            expectNothingPosted();
            EXPECT_EQ(number("SELECT count(*) FROM tblOrderDet WHERE PostedCost <> 0"), 0);
            continue;
        }
        ASSERT_TRUE(run()) << shown.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(ledgerLines(QStringLiteral("R1")), c.lines);
        EXPECT_EQ(number("SELECT count(*) FROM tblOrderDet WHERE PostedCost = SumPCost AND "
                         "PostedServiceFee = SumSFee"),
                  1);
    }
}

// A staging statement the server fails (here an amount too large for a staged line) stops the
// run under the staging's step: nothing is staged or posted, but the orders stay prepared, and
// once the amount is mended the next run posts them all.
TEST_F(ARToGL, AFailedStagingPostsNothingAndLeavesTheOrdersPrepared)
{
    const long plain = orderWithMisc(QStringLiteral("R1"), 10);
    const long huge = orderWithMisc(QStringLiteral("R2"), 10);
    exec(QStringLiteral("UPDATE tblOrderMisc SET MiscCost = 900000000000000, PostedMiscCost = "
                        "-900000000000000 WHERE OrderID = %1")
             .arg(huge));
    EXPECT_FALSE(run());
    ASSERT_FALSE(shown.shown().isEmpty());
    EXPECT_EQ(shown.shown().last().title, QStringLiteral("Load PCost & SFee"))
        << shown.texts().join(QLatin1Char('|')).toStdString();
    expectNothingPosted();
    EXPECT_EQ(number("SELECT count(*) FROM tblGLInterfaceDet"), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblOrder WHERE OrderID IN (%1, %2) AND "
                                    "PostToGLDate = PickUpDate")
                         .arg(plain)
                         .arg(huge)),
              2);

    exec(QStringLiteral("UPDATE tblOrderMisc SET MiscCost = 5, PostedMiscCost = 0 WHERE OrderID "
                        "= %1")
             .arg(huge));
    shown.clear();
    ASSERT_TRUE(run()) << shown.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ledgerLines(QStringLiteral("R1")),
              (QStringList{"4100:0.00:10.00", "1100:10.00:0.00"}));
    EXPECT_EQ(ledgerLines(QStringLiteral("R2")), (QStringList{"4100:0.00:5.00", "1100:5.00:0.00"}));
    EXPECT_EQ(number("SELECT count(*) FROM tblOrder WHERE PostedARTrans <> 0"), 2);
}

// An order whose stored sums disagree with the stock committed to it is summed again before
// anything is staged: its line posts what its stock comes to, beside an order that needed no
// summing.
TEST_F(ARToGL, AnOrderWhoseSumsDisagreeWithItsStockPostsWhatItsStockComesTo)
{
    orderWithMisc(QStringLiteral("R1"), 10);
    const long cat = key("INSERT INTO tblProductCat (ProductCatRef, GLPurchCost) VALUES ('DRY', "
                         "'4000') RETURNING ProductCatID");
    const long product = key(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductCatID) "
                                            "VALUES ('P-1', %1) RETURNING ProductID")
                                 .arg(cat));
    const long o = key(QStringLiteral("INSERT INTO tblOrder (OrderRef, AgencyID, WarehouseID, "
                                      "PickedUp, PickUpDate, OrderType) VALUES ('R2', %1, %2, 1, "
                                      "'2026-03-10', 'Order') RETURNING OrderID")
                           .arg(agency)
                           .arg(warehouse));
    const long line = key(QStringLiteral("INSERT INTO tblOrderDet (OrderID, LineID, ProductID, "
                                         "ProductCatID, Quantity, SumPCost, PostedCost) VALUES "
                                         "(%1, 1, %2, %3, 2, 1, 0) RETURNING OrderDetID")
                              .arg(o)
                              .arg(product)
                              .arg(cat));
    const long log = key(QStringLiteral("INSERT INTO tblLog (LogType, WarehouseID, LogDate) VALUES "
                                        "('Receipt', %1, '2026-03-01') RETURNING LogID")
                             .arg(warehouse));
    exec(QStringLiteral("INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, "
                        "QuantityReceived) VALUES (%1, %2, %3, 2); INSERT INTO tblLogDetDet "
                        "(LogID, ProductID, ProductCatID, WarehouseID, Quantity, Weight, "
                        "PurchCost, ServiceFee, OrderDetID) VALUES (%1, %2, %3, %4, 2, 1, 3.5, 0, "
                        "%5)")
             .arg(log)
             .arg(product)
             .arg(cat)
             .arg(warehouse)
             .arg(line));
    ASSERT_TRUE(run()) << shown.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ledgerLines(QStringLiteral("R1")),
              (QStringList{"4100:0.00:10.00", "1100:10.00:0.00"}));
    EXPECT_EQ(ledgerLines(QStringLiteral("R2")), (QStringList{"4000:0.00:7.00", "1100:7.00:0.00"}));
    EXPECT_EQ(number(QStringLiteral("SELECT PostedCost FROM tblOrderDet WHERE OrderDetID = %1")
                         .arg(line)),
              7);
    EXPECT_EQ(number("SELECT count(*) FROM tblOrder WHERE PostedARTrans <> 0"), 2);
    EXPECT_EQ(staged(), 0);
}

TEST(ARToGLDates, ATypedCutOffIsADateOfTheCalendarOrSaysWhyNot)
{
    struct Case
    {
        const char *typed;
        QDate date;
        const char *why;
    };
    const Case cases[] = {
        {"03/31/2026", QDate(2026, 3, 31), ""},
        {"3/1/2026", QDate(2026, 3, 1), ""},
        {"2028-02-29", QDate(2028, 2, 29), ""},
        {"02/31/2026", {}, "\"02/31/2026\" is not a date: February 2026 has 28 days."},
        {"2/29/2027", {}, "\"2/29/2027\" is not a date: February 2027 has 28 days."},
        {"04/31/2026", {}, "\"04/31/2026\" is not a date: April 2026 has 30 days."},
        {"13/01/2026", {}, "\"13/01/2026\" is not a date: there is no month 13."},
        {"tomorrow", {}, "\"tomorrow\" is not a date. Type the cut-off date as mm/dd/yyyy."},
    };
    for (const Case &c : cases) {
        QString why;
        EXPECT_EQ(gl::typedCutOff(QString::fromLatin1(c.typed), why), c.date) << c.typed;
        EXPECT_EQ(why, QString::fromLatin1(c.why)) << c.typed;
    }
}

TEST_F(ARToGL, AnInvalidDateAtThePromptIsRefusedWithWhyAndAskedAgain)
{
    orderWithMisc(QStringLiteral("R1"), 10);
    shown.queueYes();
    shown.queueInput(QStringLiteral("02/31/2026"));
    shown.queueInput(QStringLiteral("03/31/2026"));
    gl::ARToGLContext ctx = context();
    ASSERT_TRUE(gl::PostARToGL(ctx));
    const QStringList texts = shown.texts();
    const qsizetype refused =
        texts.indexOf(QStringLiteral("\"02/31/2026\" is not a date: February 2026 has 28 days."));
    ASSERT_GE(refused, 0) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texts.at(refused + 1), QStringLiteral("Post AR to GL up to date"));
    EXPECT_EQ(ledgerLines(QStringLiteral("R1")).size(), 2);
}

// The registers go where the clerk says: the detail register to the output chosen, the
// transfer register of a site without the ledger package where the detail one went (a PDF
// file named again); a cancelled choice posts nothing.
TEST_F(ARToGL, TheRegistersGoWhereTheClerkSaysAndACancelPostsNothing)
{
    struct Call
    {
        QString file, mode, exportFile;
        bool operator==(const Call &) const = default;
    };
    struct Case
    {
        const char *name;
        bool withPackage;
        QList<std::optional<gl::RegisterOutput>> choices; // one per question asked
        QList<Call> reports;
        bool posted;
    };
    const QString detail = QStringLiteral("rptARtoGLDet.rpt");
    const QString transfer = QStringLiteral("rptARToGL.rpt");
    const gl::RegisterOutput pdf1{QStringLiteral("Export"), QStringLiteral("/tmp/d.pdf")};
    const gl::RegisterOutput pdf2{QStringLiteral("Export"), QStringLiteral("/tmp/t.pdf")};
    const gl::RegisterOutput preview{QStringLiteral("Preview"), {}};
    const Case cases[] = {
        {"detail register as a PDF, ledger package", true, {pdf1},
         {{detail, pdf1.mode, pdf1.exportFile}}, true},
        {"both registers as PDFs, no package", false, {pdf1, pdf2},
         {{detail, pdf1.mode, pdf1.exportFile}, {transfer, pdf2.mode, pdf2.exportFile}}, true},
        {"previewed, no package: the transfer register is previewed too", false, {preview},
         {{detail, preview.mode, {}}, {transfer, preview.mode, {}}}, true},
        {"the choice cancelled", true, {std::nullopt}, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM tblOrderMisc; DELETE FROM tblMiscCharge; DELETE FROM tblOrder");
        exec(QStringLiteral("DELETE FROM %1.tblGLDailyDet; DELETE FROM %1.tblGLDaily").arg(g));
        exec(QStringLiteral("UPDATE tblFoodBank SET ZARNGLInUse = %1").arg(c.withPackage ? 1 : 0));
        reportMode.clear();
        shown.clear();
        orderWithMisc(QStringLiteral("R1"), 10);
        QList<std::optional<gl::RegisterOutput>> choices = c.choices;
        QList<Call> reports;
        QStringList keptModes;
        shown.queueYes();                          // post?
        shown.queueInput(QStringLiteral("03/31/2026"));
        shown.queueYes();                          // the detail register?
        shown.queueYes();                          // printed correctly?
        gl::ARToGLContext ctx = context();
        ctx.chooseOutput = [&](const QString &, const QString &kept) {
            keptModes << kept;
            return choices.isEmpty() ? std::nullopt : choices.takeFirst();
        };
        ctx.runReport = [&](const QString &file, const QString &, const gl::RegisterOutput &out) {
            reports << Call{file, out.mode, out.exportFile};
            return true;
        };
        EXPECT_EQ(gl::PostARToGL(ctx), c.posted);
        EXPECT_EQ(reports, c.reports);
        EXPECT_TRUE(choices.isEmpty());
        // The detail register is always asked for in full; a file is named again.
        ASSERT_FALSE(keptModes.isEmpty());
        EXPECT_EQ(keptModes.first(), QString());
        if (keptModes.size() > 1) {
            EXPECT_EQ(keptModes.at(1), QStringLiteral("Export"));
        }
        EXPECT_EQ(ledgerSum("Debit") > 0 || number("SELECT PostedMiscCost FROM tblOrderMisc") > 0,
                  c.posted);
        if (!c.posted) {
            EXPECT_TRUE(shown.wasShown(QStringLiteral("Aborting the post process!")));
            expectNothingPosted();
        }
    }
}

TEST(ARToGLDates, TheProposedCutOffIsTheLastDayOfTheMonth)
{
    EXPECT_EQ(gl::proposedCutOff(QDate(2026, 12, 5)), QDate(2026, 12, 31));
    EXPECT_EQ(gl::proposedCutOff(QDate(2028, 2, 1)), QDate(2028, 2, 29));
    EXPECT_EQ(gl::proposedCutOff(QDate(2027, 2, 28)), QDate(2027, 2, 28));
}

} // namespace
