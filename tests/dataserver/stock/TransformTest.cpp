/*
 * Runs Transform_Product against a database: a test lays out receipt lines and stock rows, makes
 * one or more calls and reads the tables back as compact text. A call takes units from FROM rows,
 * puts the TO units into a merged or new row, makes the TO line if it is missing, and journals
 * what it moved. The fixture's toPallet, labelMode and feeMode are in/out arguments, so a drawn
 * pallet or a given answer carries into the next call until the test resets it. Answers must be
 * queued on the scripted dialogs before the call that asks. The last test runs four servers in
 * parallel threads on the same stock.
 */
#include "tests/dataserver/stock/StockTest.h"
#include "tests/fixtures/FakePrintCommand.h"

#include <atomic>
#include <optional>
#include <thread>

using namespace quiv;
using quiv::test::FakePrintCommand;
using quiv::test::StockRows;

namespace {

const QString kFeeQuestion = QStringLiteral("Do you want to copy the service fees?");
// The trailing blank is part of the text; the tests compare the whole message, so trimming it here
// makes them fail.
const QString kLabelQuestion = QStringLiteral("Do you want to print mixed product labels? ");

// Receipt R1 holds FROM product F (unit weight 5) and TO product T (unit weight 4); B2 is a
// second location.
class Transform : public quiv::test::StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        // The base SetUp has to run first, since it provides the warehouse, category and receipt
        // keys used here and in the helpers.
        b2 = rows.location(wh, QStringLiteral("B2"));
        f = rows.product(QStringLiteral("F"), cat, 5);
        t = rows.product(QStringLiteral("T"), cat, 4);
    }

    // One call with the in/out values of this fixture; everything else as the transform window
    // passes it. `server` is another workstation's data server.
    long transform(double fromQty, double toQty, double toWeight, long from = 0, long to = 0,
                   long toLocation = 0, long fboDetID = 0, clsDataServer *server = nullptr,
                   double vap = 0)
    {
        // A key of 0 stands for the fixture's own product, so most calls name neither. Passing f
        // for both gives a move within one line instead of a transform.
        from = from ? from : f;
        to = to ? to : t;
        return (server ? *server : ds)
            .Transform_Product(r1, from, cat, fromQty, refOf(from), 0, to, cat, toQty, toWeight,
                               refOf(to), toLocation, when, 0, fboDetID, 7.5, mark,
                               QStringLiteral("12/1"), toPallet, 5, labelMode, feeMode, 2.5, vap,
                               QStringLiteral("ann"));
    }
    // A service fee of the FROM product on R1.
    void fee(long serviceFeeID, double amount)
    {
        exec(QStringLiteral("INSERT INTO tblLogSFee (LogID, ProductID, WarehouseID, ServiceFeeID, "
                            "Amount) VALUES (%1, %2, %3, %4, %5)")
                 .arg(r1)
                 .arg(f)
                 .arg(wh)
                 .arg(serviceFeeID)
                 .arg(amount));
    }
    QString refOf(long product)
    {
        // The reference is read from the table, so the text passed to the call matches the product
        // key beside it.
        return text(
            QStringLiteral("SELECT ProductRef FROM tblProduct WHERE ProductID = %1").arg(product));
    }
    long count(const QString &table, const QString &where = QStringLiteral("TRUE"))
    {
        return number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where));
    }
    // "qty@weight" of the free rows of a product, by key.
    QString free(long product)
    {
        // Rows come out in key order, so an older row stands first: "12@5,5@5" is 12 units of
        // weight 5, then 5 of weight 5. No rows gives an empty string. A row whose quantity or
        // weight is NULL would drop out of the text, because || yields NULL and string_agg skips
        // it.
        return text(QStringLiteral("SELECT COALESCE(string_agg(Quantity || '@' || Weight, ',' "
                                   "ORDER BY LogDetDetID), '') FROM tblLogDetDet WHERE "
                                   "ProductID = %1")
                        .arg(product));
    }
    // "reason:row:orig:adj" of every journal row, in order.
    QString journal()
    {
        // concat_ws leaves out a NULL column together with its colon, so an entry with fewer than
        // four parts points to a NULL in the journal row.
        return text(QStringLiteral(
            "SELECT COALESCE(string_agg(concat_ws(':', AdjReasonID, LogDetDetID, OrigQty, AdjQty), "
            "',' ORDER BY LogAdjustID), '') FROM tblLogAdjust"));
    }
    // Every row a transform may write.
    QString everything()
    {
        // Comparing this text before and after a refused call shows that nothing was kept: the
        // stock state, the number of receipt lines and fees, and the pallet counter. New content
        // has to be added here if a transform starts to write another table.
        return stockState() + QLatin1Char('|')
               + text(QStringLiteral("SELECT (SELECT COUNT(*) FROM tblLogDet) || ':' || "
                                     "(SELECT COUNT(*) FROM tblLogSFee) || ':' || "
                                     "(SELECT PalletID FROM tblFoodBank)"));
    }
    void printCommand(bool works)
    {
        // The fake is built on the first call and only switched afterwards, so a test can turn a
        // working printer into a failing one without replacing the object.
        if (!printer)
            printer.emplace(works);
        printer->setWorks(works);
    }
    QString printout() const { return printer ? printer->printout() : QString(); }

    long b2 = 0, f = 0, t = 0;
    long toPallet = 0;
    // Each mode holds 1 for "ask"; a Yes turns it into 2 and a No into 3, and the next call reads
    // the kept value instead of asking.
    short labelMode = 1, feeMode = 1;
    QString mark;
    QDateTime when = naiveDateTime(QDate(2024, 6, 1), QTime(8, 30));
    std::optional<FakePrintCommand> printer;
};

TEST_F(Transform, MergesIntoTheToRowAfterTakingTheFromStock)
{
    line(r1, f, 10);
    line(r1, t, 30);
    const long from = place(r1, f, 10, 5);
    const long into = place(r1, t, 30, 4);

    // Takes 10 units of weight 5 and adds 10 units at weight 5 to the TO row.
    EXPECT_EQ(transform(10, 10, 5), 0);
    EXPECT_EQ(free(f), QString());
    // The merged weight is the average by units: (30 * 4 + 10 * 5) / 40 = 170 / 40 = 4.25.
    EXPECT_EQ(free(t), QStringLiteral("40@4.25"));
    // The FROM side is journaled before the TO side. The TO entry gives 0 as the original quantity
    // although the row held 30, so it records the 10 units added and not the row's total.
    EXPECT_EQ(journal(), QStringLiteral("**TOut**:%1:10:-10,**TIn**:%2:0:10").arg(from).arg(into));
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(Comments || '/' || OrigLocation || '/' || "
                                  "NewLocation, ',' ORDER BY LogAdjustID) FROM tblLogAdjust")),
              QStringLiteral("Transform To T//,Transform From F//"));
    EXPECT_EQ(number(QStringLiteral("SELECT SumOnHand FROM tblLogDet WHERE ProductID = %1").arg(t)),
              40);
    EXPECT_TRUE(shown.shown().isEmpty());
    EXPECT_TRUE(balanced());

    // A TO quantity of 0 writes no TO side and still takes the FROM stock.
    place(r1, f, 6, 5);
    const QString toSide = free(t);
    const long journalRows = count(QStringLiteral("tblLogAdjust"));
    EXPECT_EQ(transform(6, 0, 5), 0);
    EXPECT_EQ(free(f), QString());
    EXPECT_EQ(free(t), toSide);
    // One row more, for the FROM side alone; the TO entry counted next is still the one of the
    // first call.
    EXPECT_EQ(count(QStringLiteral("tblLogAdjust")), journalRows + 1);
    EXPECT_EQ(count(QStringLiteral("tblLogAdjust"), QStringLiteral("AdjReasonID = '**TIn**'")), 1);
}

TEST_F(Transform, ANewToLineIsMadeFromTheFromLineAndTheFeesCopiedWhenWanted)
{
    line(r1, f, 20);
    // The update has no WHERE because the FROM line is the only line so far. It gives the copied
    // columns recognisable values, and gives QuantityRequested and Pallets values that must not be
    // copied.
    exec(QStringLiteral(
        "UPDATE tblLogDet SET Weight = 2, DonorValue = 10, SpecialCode = 'SC', ProductCondition "
        "= 'Good', AgencyLimit = 3, OverrideSellPrice = 1.5, OnHold = 0, AvailableToOrder = 1, "
        "PrintPalletTag = 1, UseOverrideSell = 1, ExpireDate = '2025-01-31', LastShipDate = "
        "'2025-01-15', OriginatedID = 'O1', PublishFlag = 1, A2HProdCatID = 4, DVPerPound = 5, "
        "NutritionID = 6, MeetsNutritionPolicy = 'Y', Pallets = 9, QuantityRequested = 20"));
    fee(1, 0.25);
    fee(2, 0.5);
    // This row is placed first, so it has the smaller key: it lies in B2 on pallet 77, while the
    // next one has no pallet. The checks further down depend on that order.
    place(r1, f, 12, 5, b2, 77);
    place(r1, f, 8, 5);
    // The mark starts with a blank since it is appended directly to the journal comment, as in
    // "Transform To T OR".
    mark = QStringLiteral(" OR");

    shown.queueYes();
    EXPECT_EQ(transform(3, 2, 3, 0, 0, 0, 0, nullptr, 0.5), 0);
    EXPECT_EQ(shown.texts(), QStringList{kFeeQuestion});
    EXPECT_EQ(feeMode, 2);
    EXPECT_EQ(labelMode, 1); // a plain TO product: no label question

    Recordset l =
        c().query(QStringLiteral("SELECT * FROM tblLogDet WHERE LogID = %1 AND ProductID = %2")
                      .arg(r1)
                      .arg(t));
    ASSERT_EQ(l.RecordCount(), 1);
    const auto col = [&](const char *name) { return l.Fields(QLatin1String(name)).toString(); };
    EXPECT_EQ(col("LogDetRef"), QStringLiteral("Transform From %1").arg(f));
    EXPECT_EQ(col("ProductCatID"), QString::number(cat));
    // The donor value is scaled by weight and the vap is added: 10 for a weight of 2 is 5 per unit
    // of weight, times the new weight 3 is 15, plus 0.5 gives 15.5.
    EXPECT_DOUBLE_EQ(l.Fields(QStringLiteral("DonorValue")).toDouble(), 10.0 / 2 * 3 + 0.5);
    EXPECT_DOUBLE_EQ(l.Fields(QStringLiteral("UnitCost")).toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(l.Fields(QStringLiteral("VAP")).toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(l.Fields(QStringLiteral("Weight")).toDouble(), 3);
    // A new line starts without quantities, though the FROM line has 20 requested and 9 pallets.
    for (const char *zero : {"QuantityRequested", "QuantityReceived", "Pallets"})
        EXPECT_EQ(col(zero), QStringLiteral("0")) << zero;
    const QStringList copied{"SpecialCode:SC",         "ProductCondition:Good", "AgencyLimit:3",
                             "OverrideSellPrice:1.5",  "AvailableToOrder:1",    "PrintPalletTag:1",
                             "UseOverrideSell:1",      "OriginatedID:O1",       "PublishFlag:1",
                             "A2HProdCatID:4",         "DVPerPound:5",          "NutritionID:6",
                             "MeetsNutritionPolicy:Y", "DonorValueSource: OR"};
    // Each entry is "column:value", cut at the first colon, so the leading blank of " OR"
    // survives. That last entry is the mark of this call, not a value of the FROM line.
    for (const QString &pair : copied) {
        const QString name = pair.section(QLatin1Char(':'), 0, 0);
        EXPECT_EQ(l.Fields(name).toString(), pair.section(QLatin1Char(':'), 1))
            << name.toStdString();
    }
    EXPECT_EQ(l.Fields(QStringLiteral("ExpireDate")).toDate().date(), QDate(2025, 1, 31));
    EXPECT_EQ(l.Fields(QStringLiteral("ReceivedDate")).toDate().date(), QDate(2024, 1, 1));
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(ServiceFeeID || ':' || Amount::float8, ',' "
                                  "ORDER BY ServiceFeeID) FROM tblLogSFee WHERE ProductID = %1")
                       .arg(t)),
              QStringLiteral("1:0.25,2:0.5"));

    // The TO row takes its place and pallet from the FROM product's first row, though the
    // stock came from the row without pallet.
    EXPECT_EQ(free(f), QStringLiteral("12@5,5@5"));
    Recordset row =
        c().query(QStringLiteral("SELECT * FROM tblLogDetDet WHERE ProductID = %1").arg(t));
    ASSERT_EQ(row.RecordCount(), 1);
    EXPECT_EQ(row.Fields(QStringLiteral("LocationID")).toLong(), b2);
    EXPECT_EQ(row.Fields(QStringLiteral("PalletID")).toLong(), 77);
    EXPECT_EQ(row.Fields(QStringLiteral("Quantity")).toLong(), 2);
    EXPECT_EQ(row.Fields(QStringLiteral("TransDate")).toDate(), when);
    EXPECT_EQ(row.Fields(QStringLiteral("EnteredBy")).toString(), QStringLiteral("ann"));
    EXPECT_EQ(row.Fields(QStringLiteral("Packing")).toString(), QStringLiteral("12/1"));
    EXPECT_EQ(row.Fields(QStringLiteral("DonorValueSource")).toString(), QStringLiteral(" OR"));
    EXPECT_DOUBLE_EQ(row.Fields(QStringLiteral("DonorValue")).toDouble(), 7.5);
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(AdjReasonID || '/' || Comments, ',' ORDER BY "
                                  "LogAdjustID) FROM tblLogAdjust")),
              QStringLiteral("**TOut**/Transform To T OR,**TIn**/Transform From F OR"));

    // The next call of the same transform asks nothing: the line is there, the answer kept.
    shown.clear();
    // feeMode is still 2 from the first call and the TO line exists, so no answer is queued here;
    // a question would show up in the next check.
    EXPECT_EQ(transform(3, 2, 3), 0);
    EXPECT_TRUE(shown.shown().isEmpty());
    EXPECT_EQ(count(QStringLiteral("tblLogSFee"), QStringLiteral("ProductID = %1").arg(t)), 2);
    EXPECT_TRUE(balanced());
}

TEST_F(Transform, NoToTheFeesCopiesNoneAndAFromLineWithoutWeightGivesNoDonorValue)
{
    line(r1, f, 10);
    // With a weight of 0 there is no value per unit of weight to scale by, so the new line must
    // get 0 and not an error from the division.
    exec(QStringLiteral("UPDATE tblLogDet SET Weight = 0, DonorValue = 10"));
    fee(1, 0.25);
    place(r1, f, 10, 5);
    shown.queueNo();
    EXPECT_EQ(transform(4, 4, 5), 0);
    EXPECT_EQ(feeMode, 3);
    EXPECT_EQ(count(QStringLiteral("tblLogSFee"), QStringLiteral("ProductID = %1").arg(t)), 0);
    EXPECT_EQ(real(QStringLiteral("SELECT DonorValue FROM tblLogDet WHERE ProductID = %1").arg(t)),
              0);
    EXPECT_EQ(free(t), QStringLiteral("4@5"));
}

TEST_F(Transform, AMoveWithinALineMakesNoLineAndAsksNothing)
{
    line(r1, f, 10);
    fee(1, 0.25);
    const long from = place(r1, f, 10, 5);
    const long lines = count(QStringLiteral("tblLogDet"));

    // FROM and TO are both F and only the location differs. The line has a fee, yet feeMode stays
    // 1 below because no new line needs fees copied.
    EXPECT_EQ(transform(4, 4, 5, f, f, b2), 0);
    EXPECT_TRUE(shown.shown().isEmpty());
    EXPECT_EQ(feeMode, 1);
    EXPECT_EQ(count(QStringLiteral("tblLogDet")), lines);
    EXPECT_EQ(free(f), QStringLiteral("6@5,4@5"));
    const long to = number(QStringLiteral("SELECT LogDetDetID FROM tblLogDetDet WHERE "
                                          "LocationID = %1")
                               .arg(b2));
    // A move keeps **TOut** for the stock taken and uses **MOVE** in place of **TIn** for the
    // stock put down.
    EXPECT_EQ(journal(), QStringLiteral("**TOut**:%1:10:-4,**MOVE**:%2:0:4").arg(from).arg(to));
    // The origin's name is empty here, which leaves two blanks between "from" and "to" in the
    // comment.
    EXPECT_EQ(text(QStringLiteral("SELECT Comments || '|' || OrigLocation || '|' || NewLocation "
                                  "FROM tblLogAdjust WHERE AdjReasonID = '**MOVE**'")),
              QStringLiteral("Move 4 from  to B2||B2"));
    EXPECT_EQ(ds.Get_LocationName(Variant(b2)), QStringLiteral("B2"));
    // Zero, an unknown key, NULL and text that is no number give an empty name.
    for (const Variant &none : {Variant(0), Variant(99999), Variant::null(), Variant("x")})
        EXPECT_EQ(ds.Get_LocationName(none), QString());
    EXPECT_TRUE(balanced());
}

TEST_F(Transform, TheFoodBoxRunTakesOnlyItsLinesRowsInKeyOrder)
{
    line(r1, f, 20);
    exec(QStringLiteral("UPDATE tblProduct SET UseBoxInventory = 1 WHERE ProductID = %1").arg(t));
    StockRows::Placement p{r1, f, cat, wh, bulk, 0, 5, 5};
    p.fboDetID = 31;
    const long five = rows.placement(p);
    p.quantity = 4;
    const long four = rows.placement(p);
    p.quantity = 3;
    p.fboDetID = 32;
    const long other = rows.placement(p);
    place(r1, f, 8, 5); // free stock stays too

    feeMode = 0;
    labelMode = 0;
    const long made = transform(7, 1, 30, 0, 0, 0, 31);
    EXPECT_EQ(count(QStringLiteral("tblLogDetDet"), QStringLiteral("LogDetDetID = %1").arg(five)),
              0);
    EXPECT_EQ(number(row(four, "Quantity")), 2);
    EXPECT_EQ(number(row(other, "Quantity")), 3);
    EXPECT_EQ(rows.units(QStringLiteral("FBODetID = 0 AND ProductID = %1").arg(f)), 8);
    EXPECT_EQ(
        number(QStringLiteral("SELECT LogDetDetID FROM tblLogDetDet WHERE ProductID = %1").arg(t)),
        made);
    EXPECT_NE(made, 0);
    EXPECT_EQ(journal(), QStringLiteral("**TOut**:%1:5:-5,**TOut**:%2:4:-2,**TIn**:%3:0:1")
                             .arg(five)
                             .arg(four)
                             .arg(made));
    EXPECT_EQ(
        number(QStringLiteral("SELECT SumCommitted FROM tblLogDet WHERE ProductID = %1").arg(f)),
        5);

    // Without box inventory the run gives 0.
    exec(QStringLiteral("UPDATE tblProduct SET UseBoxInventory = 0"));
    EXPECT_EQ(transform(1, 1, 30, 0, 0, 0, 32), 0);
    EXPECT_EQ(number(row(other, "Quantity")), 2);
}

TEST_F(Transform, MissingFromStockLeavesNothingWritten)
{
    line(r1, f, 10);
    fee(1, 0.25);
    place(r1, f, 3, 5);
    const QString before = everything();

    shown.queueYes();
    // 3 units are there and 5 are wanted. The result 0 is also what a successful plain transform
    // returns, so only the message and the unchanged tables tell the two apart.
    EXPECT_EQ(transform(5, 5, 5), 0);
    ASSERT_EQ(shown.shown().size(), 2);
    EXPECT_EQ(shown.shown().at(0).text, kFeeQuestion); // asked before the operation began
    EXPECT_TRUE(shown.shown().at(1).text.startsWith(
        QStringLiteral("There is no inventory available for Product F with PalletID")))
        << shown.shown().at(1).text.toStdString();
    EXPECT_EQ(shown.shown().at(1).icon, Dialogs::Icon::None);
    // The TO line and its fees would be new here, so the equal counts show that they went with the
    // failed stock movement.
    EXPECT_EQ(everything(), before);
    // No transaction is left open on the connection after the refusal, so the next operation
    // starts its own.
    EXPECT_EQ(c().transactionDepth(), 0);
}

TEST_F(Transform, WithBarCodesTheFirstCallDrawsAPalletAndTheNextMergesIntoIt)
{
    rows.settings(false, true);
    exec(QStringLiteral("UPDATE tblFoodBank SET PalletID = 100000"));
    line(r1, f, 10);
    line(r1, t, 0);
    place(r1, f, 10, 5);
    place(r1, t, 5, 4); // free stock without pallet is no TO pallet

    EXPECT_EQ(transform(4, 4, 4), 0);
    // The counter stood at 100000; the call raises it by one and hands the new number back through
    // toPallet.
    EXPECT_EQ(toPallet, 100001);
    EXPECT_EQ(transform(4, 4, 4), 0);
    EXPECT_EQ(toPallet, 100001);
    // The second call came with pallet 100001 and added its 4 units to that row, 4 + 4 = 8, while
    // the row without a pallet keeps its 5.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(PalletID || ':' || Quantity, ',' ORDER BY "
                                  "LogDetDetID) FROM tblLogDetDet WHERE ProductID = %1")
                       .arg(t)),
              QStringLiteral("0:5,100001:8"));
    EXPECT_EQ(number(QStringLiteral("SELECT PalletID FROM tblFoodBank")), 100001);

    // A counter that is not set up refuses before anything is written.
    for (const char *counter : {"5", "-1"}) {
        SCOPED_TRACE(counter);
        exec(QStringLiteral("UPDATE tblFoodBank SET PalletID = ") + QLatin1String(counter));
        // Without this reset the call would come with the pallet drawn before and would have no
        // need of the counter. F still has 2 units, so the refusal is not for lack of stock.
        toPallet = 0;
        shown.clear();
        const QString before = everything();
        EXPECT_EQ(transform(1, 1, 4), 0);
        EXPECT_EQ(shown.texts(),
                  QStringList{QStringLiteral(
                      "PalletID needs to be set in tblFoodbank. Contact the ZARN person assigned "
                      "to your bar code implementation!")});
        EXPECT_EQ(everything(), before);
        EXPECT_EQ(toPallet, 0);
    }
}

TEST_F(Transform, MixedProductLabelsAreAskedOnceWhenAPrinterTakesThem)
{
    exec(QStringLiteral("UPDATE tblProduct SET MixedProduct = 1 WHERE ProductID = %1").arg(t));
    line(r1, f, 30);
    line(r1, t, 0);
    place(r1, f, 30, 5);

    // No printer for mixed-product labels: no question, the mode stays "ask".
    EXPECT_EQ(transform(2, 2, 4), 0);
    EXPECT_TRUE(shown.shown().isEmpty());
    EXPECT_EQ(labelMode, 1);

    printCommand(true);
    exec(QStringLiteral("INSERT INTO tblServerPrinter (QueueName, WarehouseID, PrinterLingo, "
                        "MixedProductLabels) VALUES ('mixed', %1, 2, 1)")
             .arg(wh));
    shown.queueYes();
    EXPECT_EQ(transform(2, 2, 4), 0);
    EXPECT_EQ(shown.texts(), QStringList{kLabelQuestion});
    EXPECT_EQ(labelMode, 2);
    // ^XA opens a label in the printer language ZPL, so its count is the number of labels sent.
    EXPECT_EQ(printout().count(QStringLiteral("^XA")), 2) << printout().toStdString();

    // The next call prints without asking; a label job that fails leaves the stock written.
    printCommand(false);
    shown.clear();
    const long before = rows.units(QStringLiteral("ProductID = %1").arg(t));
    EXPECT_EQ(transform(2, 2, 4), 0);
    // Only the question is ruled out; any other message about the failed job is left open.
    EXPECT_FALSE(shown.texts().contains(kLabelQuestion));
    EXPECT_EQ(rows.units(QStringLiteral("ProductID = %1").arg(t)), before + 2);
    EXPECT_TRUE(balanced());

    // "No" is kept as well.
    labelMode = 1;
    shown.clear();
    shown.queueNo();
    EXPECT_EQ(transform(2, 2, 4), 0);
    EXPECT_EQ(labelMode, 3);
    shown.clear();
    EXPECT_EQ(transform(2, 2, 4), 0);
    EXPECT_TRUE(shown.shown().isEmpty());
}

// Four workstations transform 4 units each out of the same 10 at once, into one TO row.
TEST_F(Transform, ConcurrentTransformsTakeEachUnitOnce)
{
    line(r1, f, 10);
    line(r1, t, 1);
    place(r1, f, 6, 5);
    place(r1, f, 4, 5);
    place(r1, t, 1, 4);

    constexpr int kStations = 4;
    // Each station has its own server, connection and dialogs. The dialogs are handed over as a
    // raw pointer, so the vector of answers must keep them alive while the threads run.
    std::vector<std::unique_ptr<clsDataServer>> servers;
    std::vector<std::unique_ptr<ScriptedDialogs>> answers;
    for (int i = 0; i < kStations; ++i) {
        servers.push_back(std::make_unique<clsDataServer>());
        answers.push_back(std::make_unique<ScriptedDialogs>());
        ASSERT_TRUE(servers.back()->OpenCon_Data());
        servers.back()->setDialogs(answers.back().get());
    }
    // A starting gate: each thread counts itself in and spins until the four are there, so that
    // the calls overlap as far as possible.
    std::atomic<int> ready{0};
    std::vector<std::string> failures(kStations);
    std::vector<std::thread> threads;
    for (int i = 0; i < kStations; ++i)
        threads.emplace_back([&, i] {
            // The in/out values are local to the thread; sharing the fixture's members would be a
            // data race.
            long pallet = 0;
            short labels = 1, fees = 1;
            ++ready;
            while (ready < kStations)
                std::this_thread::yield();
            // An exception that leaves a thread's function ends the whole program, so its text is
            // kept in the slot of this station and checked after the join. The slots exist
            // beforehand, so no thread resizes the vector.
            try {
                servers[size_t(i)]->Transform_Product(
                    r1, f, cat, 4, QStringLiteral("F"), 0, t, cat, 4, 4, QStringLiteral("T"), 0,
                    when, 0, 0, 0, {}, {}, pallet, 5, labels, fees, 0, 0, QStringLiteral("ann"));
            } catch (const std::exception &e) {
                failures[size_t(i)] = e.what();
            }
        });
    for (auto &th : threads)
        th.join();
    int refused = 0;
    for (int i = 0; i < kStations; ++i) {
        EXPECT_EQ(failures[size_t(i)], std::string()) << "station " << i;
        // No question can come up here, as the TO line exists and T is a plain product, so a
        // message means a refusal.
        refused += int(answers[size_t(i)]->shown().size());
    }
    // Two found their 4 units; the others were refused and wrote nothing.
    EXPECT_EQ(refused, 2);
    // 10 units serve two calls of 4 and leave 2, too few for a third.
    EXPECT_EQ(rows.units(QStringLiteral("ProductID = %1").arg(f)), 2);
    // 1 unit to begin with plus twice 4; the added units weigh 4 as well, so the average stays 4.
    EXPECT_EQ(free(t), QStringLiteral("9@4"));
    EXPECT_EQ(count(QStringLiteral("tblLogAdjust"), QStringLiteral("AdjReasonID = '**TIn**'")), 2);
    EXPECT_TRUE(balanced());
}

} // namespace
