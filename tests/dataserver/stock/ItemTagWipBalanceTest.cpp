// Scanned item tags, work-in-progress stock and the receipt-line balance check.
#include "tests/dataserver/stock/StockTest.h"

using namespace quiv;

namespace {

// ---- Scanned item tags

class ItemTag : public quiv::test::StockTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the rows below use cat and wh, which this class
        // takes from it.
        StockTest::SetUp();
        beans = rows.product(QStringLiteral("BEANS10"), cat, 1);
        r1234 = rows.receipt(wh, QStringLiteral("R1234"));
        other = rows.warehouse(QStringLiteral("Other"));
        // RICE5 gets the fixed key 1503 because the IT tag names its product by key, while the
        // other readable tags name theirs by reference.
        exec(QStringLiteral("INSERT INTO tblProduct (ProductID, ProductRef, ProductCatID) "
                            "VALUES (1503, 'RICE5', %1)")
                 .arg(cat));
    }
    long beans = 0, r1234 = 0, other = 0;
};

struct TagCase
{
    // GoogleTest makes this part of the test's name, so it must be unique within the suite and
    // hold only letters, digits and underscores.
    const char *name;
    const char *text;
    bool inOtherWarehouse;
    bool result;
    const char *product; // expected text afterwards
    // -1 is the value the test starts with, so expecting -1 means the weight was left alone.
    double weight;
    int log; // 0 none, 1 R1234, -1 unchanged (still 7)
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// TagCase. Without it a failure prints the raw bytes of the struct.
void PrintTo(const TagCase &c, std::ostream *os) { *os << c.name; }

class ItemTagCases : public ItemTag, public ::testing::WithParamInterface<TagCase>
{};

// The text goes in as the scanned tag and comes back as the product reference. Weight and log
// start at -1 and 7, so a call that leaves them alone can be told from one that sets them to 0.
TEST_P(ItemTagCases, ReadsTheTag)
{
    const TagCase &tc = GetParam();
    QString text = QString::fromUtf8(tc.text);
    double weight = -1;
    long log = 7;
    EXPECT_EQ(ds.Process_ITag(tc.inOtherWarehouse ? other : wh, text, weight, log), tc.result);
    EXPECT_EQ(text, QString::fromUtf8(tc.product));
    EXPECT_DOUBLE_EQ(weight, tc.weight);
    EXPECT_EQ(log, tc.log == 1 ? r1234 : tc.log == 0 ? 0 : 7);
}

// The accepted tags have three shapes: MP, receipt reference, product reference and weight joined
// by plus signs; IT with a product key and a weight; and a fixed layout with the reference padded
// to 12 characters, an N, four characters of weight and lb. An unknown receipt still reads with
// log 0, but an unknown product gives false and leaves the text as scanned.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemTagCases,
    ::testing::Values(
        TagCase{"MixedProductTag", "MPR1234+BEANS10+12.5", false, true, "BEANS10", 12.5, 1},
        TagCase{"ReceiptOfAnotherWarehouse", "MPR1234+BEANS10+12.5", true, true, "BEANS10", 12.5,
                0},
        TagCase{"EmptyReceiptReference", "MP+BEANS10+12.5", false, true, "BEANS10", 12.5, 0},
        TagCase{"ItemTag", "IT77+1503+8", false, true, "RICE5", 8, 0},
        TagCase{"FixedLayout", "BEANS10     N12.5lb", false, true, "BEANS10", 12.5, -1},
        TagCase{"FixedLayoutIgnoresTheRest", "BEANS10     N 3.5lbXYZ", false, true, "BEANS10", 3.5,
                -1},
        TagCase{"LowerCaseIsNoMixedTag", "mpR1+BEANS10+1", false, false, "mpR1+BEANS10+1", -1, -1},
        TagCase{"NoPlusIsNoMixedTag", "MPR1234BEANS10", false, false, "MPR1234BEANS10", -1, -1},
        TagCase{"UnknownProduct", "MPR1234+NOPE+12.5", false, false, "MPR1234+NOPE+12.5", -1, -1},
        TagCase{"UnknownProductKey", "IT1+999+2", false, false, "IT1+999+2", -1, -1},
        TagCase{"UnknownFixedProduct", "NOPE        N12.5lb", false, false, "NOPE        N12.5lb",
                -1, -1}),
    [](const ::testing::TestParamInfo<TagCase> &param) { return param.param.name; });

TEST_F(ItemTag, BrokenTagsAreErrorsAndChangeNothing)
{
    // Each of these has a known shape but a bad part: too few or too many fields, a weight that is
    // no number, or a product key with a fraction. They raise, whereas an unrecognised tag just
    // returns false.
    for (const char *broken : {"MPR1234+BEANS10", "MPR1234+BEANS10+12.5+1", "MPR1+BEANS10+abc",
                               "IT1+15.3+2", "BEANS10     Nx.5 lb"}) {
        QString text = QString::fromUtf8(broken);
        double weight = -1;
        long log = 7;
        EXPECT_THROW(ds.Process_ITag(wh, text, weight, log), DataServerError) << broken;
        EXPECT_EQ(text, QString::fromUtf8(broken));
        EXPECT_EQ(weight, -1);
        EXPECT_EQ(log, 7);
    }
}

// ---- Work-in-progress stock of outbound pallets

class Wip : public quiv::test::StockTest
{
protected:
    QString rowsOf(long pallet)
    {
        // Each row reads category:quantity:weight. string_agg gives NULL over no rows, which
        // COALESCE turns into an empty text.
        return text(QStringLiteral("SELECT COALESCE(string_agg(ProductCatID || ':' || Quantity || "
                                   "':' || Weight, ',' ORDER BY ProductCatID), '') "
                                   "FROM tblWIPInventory WHERE OBPalletID = %1")
                        .arg(pallet));
    }
};

// The calls build on each other's rows for pallet 9, so their order matters.
TEST_F(Wip, AddsTakesAndKeepsRows)
{
    EXPECT_TRUE(ds.Master_WIP_Adjust(9, 1, 2, 0, 2.5)); // nothing to add to: no row
    EXPECT_EQ(rowsOf(9), QString());
    EXPECT_TRUE(ds.Master_WIP_Adjust(9, 1, 2, 10, 125.5));
    EXPECT_EQ(rowsOf(9), QStringLiteral("2:10:125.5"));
    EXPECT_TRUE(ds.Master_WIP_Adjust(9, 1, 2, 5, 60));
    EXPECT_EQ(rowsOf(9), QStringLiteral("2:15:185.5"));
    EXPECT_TRUE(ds.Master_WIP_Adjust(9, 1, 3, 4, 8)); // another category: its own row
    EXPECT_EQ(rowsOf(9), QStringLiteral("2:15:185.5,3:4:8"));
    EXPECT_TRUE(ds.Master_WIP_Adjust(9, 1, 2, -15, -185.5));
    EXPECT_EQ(rowsOf(9), QStringLiteral("2:0:0,3:4:8")); // down to 0, the row stays
    // The same weight-only change as in the first call now counts, because category 3 has a row: 8
    // + 2.5 = 10.5.
    EXPECT_TRUE(ds.Master_WIP_Adjust(9, 1, 3, 0, 2.5));
    EXPECT_EQ(rowsOf(9), QStringLiteral("2:0:0,3:4:10.5"));
    EXPECT_TRUE(ds.Master_WIP_Adjust(9, 1, 4, -3, -1)); // taking from no row changes nothing
    EXPECT_EQ(rowsOf(9), QStringLiteral("2:0:0,3:4:10.5"));
}

// ---- Receipt-line balance check

struct BalanceCase
{
    const char *name;
    int requested;
    int received;
    std::vector<int> placed;
    std::vector<std::pair<int, const char *>> journal; // quantity, reason
    bool balanced;
};

void PrintTo(const BalanceCase &c, std::ostream *os) { *os << c.name; }

class Balance : public quiv::test::StockTest, public ::testing::WithParamInterface<BalanceCase>
{};

// The cases fit one rule: the placed units equal the requested ones plus the journalled changes.
// Adjusted balances since 60 + 35 = 100 - 5; ReceivedMoreUnjournalled does not, since 60 + 50 is
// 110 against 100.
TEST_P(Balance, ComparesRowsAndJournalWithTheLine)
{
    const BalanceCase &tc = GetParam();
    const long p = rows.product(QStringLiteral("P"), cat, 1);
    quiv::test::StockRows::Line l;
    l.logID = r1;
    l.productID = p;
    l.categoryID = cat;
    l.requested = tc.requested;
    l.received = tc.received;
    rows.line(l);
    for (int q : tc.placed)
        place(r1, p, q);
    for (const auto &[q, reason] : tc.journal)
        exec(QStringLiteral("INSERT INTO tblLogAdjust (LogID, ProductID, AdjQty, AdjReasonID) "
                            "VALUES (%1, %2, %3, '%4')")
                 .arg(r1)
                 .arg(p)
                 .arg(q)
                 .arg(QLatin1String(reason)));
    // The result is false for balanced lines too, so only the notices shown tell the outcomes
    // apart.
    EXPECT_FALSE(ds.Find_Unbalanced_Records(
        QStringLiteral("frmPhyInv"),
        QStringLiteral("WHERE tblLog.LogType = 'Receipt' AND tblLog.LogID = %1 "
                       "AND tblLogDet.ProductID = %2")
            .arg(r1)
            .arg(p)));
    if (tc.balanced) {
        EXPECT_TRUE(shown.shown().isEmpty());
    } else {
        // This has to stop the test on a mismatch, because first() on an empty list is undefined.
        ASSERT_EQ(shown.shown().size(), 1);
        const auto &box = shown.shown().first();
        EXPECT_EQ(box.title, QStringLiteral("frmPhyInv"));
        EXPECT_EQ(box.icon, Dialogs::Icon::Critical);
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("DO NOT PRESS OK!\n\n")));
        EXPECT_TRUE(box.text.contains(QStringLiteral("LogID = %1 ProductID = %2").arg(r1).arg(p)));
        EXPECT_TRUE(
            box.text.contains(QStringLiteral("LogRef = R1 ProductRef = P Warehouse = Main")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Balance,
    ::testing::Values(BalanceCase{"Placed", 100, 100, {60, 40}, {}, true},
                      BalanceCase{"Adjusted", 100, 100, {60, 35}, {{-5, "00"}}, true},
                      BalanceCase{"RowsShort", 100, 100, {60, 35}, {}, false},
                      BalanceCase{"ReceivedMore", 100, 110, {60, 50}, {{10, "99"}}, true},
                      BalanceCase{"ReceivedMoreUnjournalled", 100, 110, {60, 50}, {}, false}),
    [](const ::testing::TestParamInfo<BalanceCase> &param) { return param.param.name; });

// The ItemTag fixture serves here for its second receipt and its product. Neither line has a
// placement, so both are 10 units short.
TEST_F(ItemTag, BalanceCheckShowsOnlyTheFirstLine)
{
    // Two unbalanced lines, no condition: one notice.
    line(r1, beans, 10);
    line(r1234, beans, 10);
    EXPECT_FALSE(ds.Find_Unbalanced_Records(QStringLiteral("UnAllocate"), QString()));
    ASSERT_EQ(shown.shown().size(), 1);
    // The space after R1 matters: without it the text would also match R1234, the other line's
    // receipt.
    EXPECT_TRUE(shown.shown().first().text.contains(QStringLiteral("LogRef = R1 ")));
}

} // namespace
