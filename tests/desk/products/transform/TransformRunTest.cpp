#include "desk/common/SaveSettings.h"
#include "desk/products/transform/TransformQueries.h"
#include "tests/desk/common/PublishedTables.h"
#include "tests/desk/products/transform/TransformFixture.h"

#include <array>
#include <thread>

namespace quiv::test {
namespace {

// Receipts R2 and R3 beside R1, for stock of one product on several receipts.
class TransformRun : public TransformDb
{
protected:
    void SetUp() override
    {
        TransformDb::SetUp();
        r2 = rows.receipt(wh, QStringLiteral("R2"), QStringLiteral("Receipt"),
                          rows.donor(QStringLiteral("D2")));
        r3 = rows.receipt(wh, QStringLiteral("R3"), QStringLiteral("Receipt"),
                          rows.donor(QStringLiteral("D3")));
    }
    std::unique_ptr<TransformLogic> entered(const QString &from, const QString &to,
                                            bool useBarcode = false)
    {
        TransformLogic::Services s = transformServices();
        s.useBarcode = useBarcode;
        return TransformDb::entered(from, to, std::move(s));
    }
    // AdjReasonID:AdjQty of the journal, in the order written.
    QString journal()
    {
        return dataValue(QStringLiteral("SELECT COALESCE(string_agg(AdjReasonID || ':' || AdjQty, "
                                        "',' ORDER BY LogAdjustID), '') FROM tblLogAdjust"))
            .toString();
    }
    // LogRef:Quantity of a product's placement rows.
    QString placed(long productID)
    {
        return dataValue(QStringLiteral("SELECT COALESCE(string_agg(l.LogRef || ':' || d.Quantity, "
                                        "',' ORDER BY l.LogRef, d.Quantity), '') FROM "
                                        "tblLogDetDet d JOIN tblLog l ON l.LogID = d.LogID "
                                        "WHERE d.ProductID = $1"),
                         {qint64(productID)})
            .toString();
    }

    long units(long productID)
    {
        return long(dataValue(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM "
                                             "tblLogDetDet WHERE ProductID = $1"),
                              {qint64(productID)})
                        .toLong());
    }

    long r2 = 0, r3 = 0;
};

TEST_F(TransformRun, AMoveGoesOutAndInRowByRow)
{
    const long cans = rows.product(QStringLiteral("CANS"), cat, 10);
    stock(r2, cans, bulk, 30);
    stock(r3, cans, bulk, 40);
    auto f = entered(QStringLiteral("CANS"), QStringLiteral("CANS"));
    f->setChecked(kUseThis, true);
    f->bindCombo(kFromSource, Variant(qint64(bulk)));
    type(*f, kFromQuantity, QStringLiteral("50"));
    ASSERT_EQ(f->draft().txtFields[kToQuantity].text, QStringLiteral("50"));
    PublishedTables told;
    f->cmdAction_Click(0);
    // The open lists of stock and of its journal read their rows again.
    EXPECT_EQ(told.take(),
              (QSet<QString>{QStringLiteral("tbllogdetdet"), QStringLiteral("tbllogdet"),
                             QStringLiteral("tbllogadjust")}));
    // The form clears for the next entry once it has said what it did.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Moved 50 of CANS from BULK to DOCK.")});
    EXPECT_EQ(journal(), QStringLiteral("**Move**:-30,**Move**:30,**Move**:-20,**Move**:20"));
    EXPECT_EQ(dataValue(QStringLiteral("SELECT SUM(Quantity) FROM tblLogDetDet WHERE ProductID = "
                                       "$1 AND LocationID = $2"),
                        {qint64(cans), qint64(dock)})
                  .toLong(),
              50);
    EXPECT_EQ(dataValue(QStringLiteral("SELECT min(Comments) FROM tblLogAdjust")).toString(),
              QStringLiteral("Move from BULK to DOCK"));
    // A product that is not mixed clears the window for the next entry.
    EXPECT_TRUE(f->draft().cmbFields2[2].text.isEmpty());
    EXPECT_TRUE(f->draft().cmdEnabled[0]);
}

// The window is laid out by bar coding (the TO pallet box): switched on while it stands open,
// the run is refused before anything moves.
TEST_F(TransformRun, BarCodingSwitchedWhileTheWindowIsOpenRefusesTheRun)
{
    const long cans = rows.product(QStringLiteral("CANS"), cat, 10);
    stock(r2, cans, bulk, 30);
    auto f = entered(QStringLiteral("CANS"), QStringLiteral("CANS"));
    f->setChecked(kUseThis, true);
    f->bindCombo(kFromSource, Variant(qint64(bulk)));
    type(*f, kFromQuantity, QStringLiteral("20"));
    exec(QStringLiteral("UPDATE tblFoodBank SET UseBarCode = 1"));
    dialogs.clear();
    f->cmdAction_Click(0);
    EXPECT_EQ(dialogs.texts(), QStringList{desk::common::kSettingsChangedSinceOpening});
    EXPECT_EQ(journal(), QString());
    EXPECT_EQ(placed(cans), QStringLiteral("R2:30"));
}

TEST_F(TransformRun, ATransformSharesTheToQuantityOverTheRows)
{
    const long flour = rows.product(QStringLiteral("FLOUR"), cat, 1);
    const long bags = rows.product(QStringLiteral("BAGS"), cat, 2.5);
    stock(r2, flour, dock, 60);
    stock(r3, flour, dock, 70);
    auto f = entered(QStringLiteral("FLOUR"), QStringLiteral("BAGS"));
    f->setText(kFromQuantity, QStringLiteral("100"));
    f->setText(kToQuantity, QStringLiteral("40"));
    f->cmdAction_Click(0);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Transformed 100 of FLOUR into 40 of BAGS at DOCK.")});
    EXPECT_EQ(placed(bags), QStringLiteral("R2:24,R3:16"));
    EXPECT_EQ(placed(flour), QStringLiteral("R3:30"));

    // More than there is: all of it, and the clerk is told.
    const long salt = rows.product(QStringLiteral("SALT"), cat, 1);
    stock(r2, salt, dock, 70);
    exec(QStringLiteral("UPDATE tblProductXWH2 SET QtyAvailable = 200 WHERE ProductID = $1"),
         {qint64(salt)});
    auto g = entered(QStringLiteral("SALT"), QStringLiteral("BAGS"));
    g->setText(kFromQuantity, QStringLiteral("80"));
    g->setText(kToQuantity, QStringLiteral("32"));
    g->cmdAction_Click(0);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("There was only 70 available in this "
                                                          "location so that is all that was "
                                                          "moved!")});
    EXPECT_EQ(placed(salt), QString());
}

// The FROM location typed by its reference (the list shows names) is the one the stock comes
// from; the new stock's row and its journal row name the same pallet (without pallet
// identifiers, the pallet of the stock it came from); a window that keeps the FROM product shows
// what is left of it.
TEST_F(TransformRun, ATypedLocationIsTakenAndTheWindowShowsWhatIsLeft)
{
    const long shelf = long(dataValue(QStringLiteral(
        "INSERT INTO tblLocation (WarehouseID, LocationRef, LocationName, LocationType) VALUES "
        "($1, 'B-07', 'Back shelf 7', 'BULK') RETURNING LocationID"), {qint64(wh)}).toLong());
    const long flour = rows.product(QStringLiteral("FLOUR"), cat, 1);
    const long bags = rows.product(QStringLiteral("BAGS"), cat, 2);
    // The shelf's row comes first: the new stock takes its place and pallet from it.
    stock(r2, flour, shelf, 20);
    exec(QStringLiteral("UPDATE tblLogDetDet SET PalletID = 100001 WHERE ProductID = $1"),
         {qint64(flour)});
    stock(r2, flour, dock, 10);
    auto f = entered(QStringLiteral("FLOUR"), QStringLiteral("BAGS"));
    EXPECT_EQ(f->draft().txtFields[kFromAvailableWeight].text, QStringLiteral("30"));
    f->Option1_Click(kByLocation);
    for (const QString &typed : {QStringLiteral("b-07"), QStringLiteral("B-07")}) {
        f->typeCombo(kFromSource, typed);
        EXPECT_EQ(f->draft().cmbFields[kFromSource].bound.toLong(), shelf) << typed.toStdString();
    }
    f->setChecked(kLockFrom, true);
    f->chkFields_Click(kLockFrom);
    ASSERT_TRUE(f->draft().chkFields[kLockFrom].checked) << dialogs.texts().join('|').toStdString();
    f->setText(kFromQuantity, QStringLiteral("8"));
    f->setText(kToQuantity, QStringLiteral("4"));
    f->cmdAction_Click(0);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Transformed 8 of FLOUR into 4 of BAGS at DOCK.")});
    EXPECT_EQ(dataValue(QStringLiteral("SELECT Quantity FROM tblLogDetDet WHERE ProductID = $1 "
                                       "AND LocationID = $2"),
                        {qint64(flour), qint64(shelf)})
                  .toLong(),
              12);
    EXPECT_EQ(dataValue(QStringLiteral("SELECT string_agg(d.PalletID || '=' || a.PalletID, ',') "
                                       "FROM tblLogAdjust a JOIN tblLogDetDet d "
                                       "ON d.LogDetDetID = a.LogDetDetID "
                                       "WHERE a.AdjReasonID = '**TIn**' AND d.ProductID = $1"),
                        {qint64(bags)})
                  .toString(),
              QStringLiteral("100001=100001"));
    // The FROM side stays (locked): its available quantity and weight are what is left now, and
    // the location list counts what is left there.
    EXPECT_EQ(f->draft().cmbFields2[2].text, QStringLiteral("FLOUR"));
    EXPECT_EQ(f->draft().txtFields[kFromAvailableWeight].text, QStringLiteral("22"));
    const Recordset &sources = f->draft().cmbFields[kFromSource].list;
    bool seen = false;
    for (int r = 0; r < sources.RecordCount(); ++r)
        if (sources.value(r, sources.fieldIndex(QStringLiteral("ReturnID"))).toLong() == shelf) {
            seen = true;
            EXPECT_EQ(sources.value(r, sources.fieldIndex(QStringLiteral("Quantity"))).toLong(), 12);
        }
    EXPECT_TRUE(seen);
}

// With a scale the mixed-product labels print without a question; where no printer takes
// them, the run says nothing about labels the clerk never asked for.
TEST_F(TransformRun, AScaleRunWithoutALabelPrinterSaysNothingOfLabels)
{
    const long mix = rows.product(QStringLiteral("MIXT"), cat, 0, true);
    auto f = entered(QStringLiteral("BEANS"), QStringLiteral("MIXT"));
    f->bindCombo(kScaleType, Variant(QStringLiteral("TEST")));
    f->setText(kFromQuantity, QStringLiteral("10"));
    f->setText(kToQuantity, QStringLiteral("1"));
    f->setText(kToUnitWeight, QStringLiteral("20"));
    f->setText(kToWeight, QStringLiteral("20"));
    f->cmdAction_Click(0);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Transformed 10 of BEANS into 1 of MIXT at DOCK.")});
    EXPECT_EQ(placed(mix), QStringLiteral("R1:1"));
}

TEST_F(TransformRun, ALeftoverWeightIsWrittenOff)
{
    const long mixed = rows.product(QStringLiteral("MIXF"), cat, 0, true);
    const long bags = rows.product(QStringLiteral("BAGS"), cat, 2.5);
    stock(r2, mixed, dock, 8, 0, 1.92);
    auto f = entered(QStringLiteral("MIXF"), QStringLiteral("BAGS"));
    f->setText(kFromQuantity, QStringLiteral("5"));
    f->setText(kFromUnitWeight, QStringLiteral("2"));
    f->setText(kToQuantity, QStringLiteral("4"));
    f->cmdAction_Click(0);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Transformed 5 of MIXF into 4 of BAGS at DOCK.")});
    EXPECT_EQ(placed(bags), QStringLiteral("R2:4"));
    const Recordset out = db.data_db().query(QStringLiteral(
        "SELECT AdjQty, AdjWeight FROM tblLogAdjust WHERE AdjReasonID = '**TOut**' "
        "AND AdjQty = 0"));
    ASSERT_EQ(out.RecordCount(), 1);
    EXPECT_NEAR(out.Fields(QStringLiteral("AdjWeight")).toDouble(), -0.4, 1e-6);
}

TEST_F(TransformRun, AFailingRowLeavesNothing)
{
    rows.settings(false, true);
    exec(QStringLiteral("UPDATE tblFoodBank SET PalletID = 200000"));
    const long flour = rows.product(QStringLiteral("FLOUR"), cat, 1);
    const long bags = rows.product(QStringLiteral("BAGS"), cat, 2.5);
    stock(r2, flour, dock, 60);
    stock(r3, flour, dock, 70);
    exec(QStringLiteral("CREATE FUNCTION refuse_row() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$BEGIN RAISE EXCEPTION 'refused'; END$$"));
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON tblLogDetDet FOR EACH ROW "
                        "WHEN (NEW.ProductID = %1 AND NEW.Quantity = 16) "
                        "EXECUTE FUNCTION refuse_row()")
             .arg(bags));
    const QString before = placed(flour);
    auto f = entered(QStringLiteral("FLOUR"), QStringLiteral("BAGS"), true);
    f->setText(kFromQuantity, QStringLiteral("100"));
    f->setText(kToQuantity, QStringLiteral("40"));
    PublishedTables told;
    f->cmdAction_Click(0);
    EXPECT_TRUE(told.take().isEmpty());
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.shown()[0].text.contains(QLatin1String("refused")));
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Product Transform - cmdAction_Click"));
    EXPECT_EQ(placed(bags), QString());
    EXPECT_EQ(placed(flour), before);
    EXPECT_EQ(journal(), QString());
    EXPECT_EQ(dataValue(QStringLiteral("SELECT count(*) FROM tblPallet")).toLong(), 0);

    // A typed pallet that is no number stops it before anything is read or written.
    dialogs.clear();
    f->setText(kToPallet, QStringLiteral("A12"));
    f->cmdAction_Click(0);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Pallet ID must be a number!")});
    EXPECT_EQ(dataValue(QStringLiteral("SELECT count(*) FROM tblPallet")).toLong(), 0);
}

} // namespace
} // namespace quiv::test

namespace quiv::test {
namespace {

// Two clerks transform the same 60 units at once, 40 each: the stock goes once.
TEST_F(TransformRun, TwoClerksAtOnceTakeTheStockOnce)
{
    const long flour = rows.product(QStringLiteral("FLOUR"), cat, 1);
    const long bags = rows.product(QStringLiteral("BAGS"), cat, 2.5);
    stock(r2, flour, dock, 60);
    struct Clerk
    {
        ScriptedDialogs dialogs;
        std::unique_ptr<clsDataServer> data;
        std::unique_ptr<TransformLogic> form;
    };
    std::array<Clerk, 2> clerks;
    for (Clerk &k : clerks) {
        k.data = std::make_unique<clsDataServer>();
        k.data->setDialogs(&k.dialogs);
        k.data->Set_SysID(1);
        k.data->OpenCon_Data();
        TransformLogic::Services s = transformServices();
        s.common.data = k.data.get();
        s.common.dialogs = &k.dialogs;
        s.common.pointer = {};
        k.form = opened(s);
        typeFrom(*k.form, QStringLiteral("FLOUR"));
        typeTo(*k.form, QStringLiteral("BAGS"));
        k.form->setChecked(kUseThis, false);
        k.form->setText(kFromQuantity, QStringLiteral("40"));
        k.form->setText(kToQuantity, QStringLiteral("16"));
        k.dialogs.clear();
    }
    std::array<std::thread, 2> runs;
    for (size_t i = 0; i < runs.size(); ++i)
        runs[i] = std::thread([&clerks, i] { clerks[i].form->cmdAction_Click(0); });
    for (std::thread &t : runs)
        t.join();
    // One took 40; the other took the 20 left and said so, or found its rows gone and undid
    // all it had begun. Either way every pound is accounted for once.
    EXPECT_EQ(double(units(flour)) + 2.5 * double(units(bags)), 60.0);
    // The one that took all it asked for says only what it did.
    int whole = 0;
    for (Clerk &k : clerks)
        whole += k.dialogs.texts()
                         == QStringList{QStringLiteral(
                             "Transformed 40 of FLOUR into 16 of BAGS at DOCK.")}
                     ? 1
                     : 0;
    EXPECT_GE(whole, 1);
    if (units(flour) == 0) {
        EXPECT_EQ(units(bags), 24);
    } else {
        EXPECT_EQ(units(flour), 20);
        EXPECT_EQ(units(bags), 16);
    }
    EXPECT_EQ(dataValue(QStringLiteral("SELECT count(*) FROM tblLogDetDet WHERE Quantity < 0"))
                  .toLong(),
              0);
}

// The stock a run takes from goes by expiry, a receipt line without a date after every dated
// one however late its date, in each of the ways the rows are chosen.
TEST_F(TransformRun, UndatedStockComesAfterEveryDatedLine)
{
    const long cans = rows.product(QStringLiteral("CANS"), cat, 1.0);
    const long r4 = rows.receipt(wh, QStringLiteral("R4"), QStringLiteral("Receipt"),
                                 rows.donor(QStringLiteral("D4")));
    const struct
    {
        long logID;
        const char *expires;
    } lines[] = {{r1, "2024-01-02"}, {r2, nullptr}, {r3, "2023-12-31"}, {r4, "2100-01-01"}};
    for (const auto &l : lines) {
        stock(l.logID, cans, dock, 5);
        exec(QStringLiteral("UPDATE tblLogDet SET ExpireDate = $3::timestamp WHERE LogID = $1 "
                            "AND ProductID = $2"),
             {qint64(l.logID), qint64(cans),
              l.expires ? Variant(QString::fromLatin1(l.expires)) : Variant::null()});
    }
    const struct
    {
        const char *name;
        bool useSource, useBarcode, usePickLocations;
    } ways[] = {{"every free row, grouped", false, false, false},
                {"grouped, by kind of location first", false, false, true},
                {"one location, by bar code", true, true, false}};
    const QList<long> expected{r3, r1, r4, r2};
    for (const auto &w : ways) {
        SCOPED_TRACE(w.name);
        desk::products::transform::queries::StockChoice choice;
        choice.productID = cans;
        choice.categoryID = cat;
        choice.warehouseID = wh;
        choice.useSource = w.useSource;
        choice.source = dock;
        choice.useBarcode = w.useBarcode;
        choice.usePickLocations = w.usePickLocations;
        Recordset taken = desk::products::transform::queries::fromStock(db.data_db(), choice);
        QList<long> order;
        for (; !taken.eof(); taken.MoveNext())
            order << long(taken.Fields(QStringLiteral("LogID")).toLong());
        EXPECT_EQ(order, expected);
    }
}

} // namespace
} // namespace quiv::test
