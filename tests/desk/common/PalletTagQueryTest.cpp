/*
 * Checks the query that placementPalletTags builds around a condition on the placements. The
 * fixture stores three pallets, and tags() runs the query inside another that joins its rows into
 * one text. Each test value is thus compared as a single string in pallet order, whatever order
 * the query itself gives.
 */
#include "desk/common/PalletTagQuery.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/fixtures/StockRows.h"

using namespace quiv;
using namespace quiv::desk::common;
using namespace quiv::test;

namespace {

// Two receipts of two donors in one warehouse: R1's BEANS on pallets 100001 and 100002, R2's
// RICE on pallet 100003.
class PalletTagQuery : public CommonDb
{
protected:
    // Each step uses ids returned by the ones before it, so the order has to stay: warehouse,
    // products, receipts, lines, then placements.
    void SetUp() override
    {
        CommonDb::SetUp();
        const long wh = rows.warehouse();
        const long dock = rows.location(wh, QStringLiteral("DOCK"), QStringLiteral("Recv"));
        const long cat = rows.category();
        const long beans = rows.product(QStringLiteral("BEANS"), cat, 2.0);
        const long rice = rows.product(QStringLiteral("RICE"), cat, 1.0);
        const long r1 = rows.receipt(wh, QStringLiteral("R1"), QStringLiteral("Receipt"),
                                     rows.donor(QStringLiteral("D1")));
        const long r2 = rows.receipt(wh, QStringLiteral("R2"), QStringLiteral("Receipt"),
                                     rows.donor(QStringLiteral("D2")));
        rows.line({r1, beans, cat, 10, 10});
        rows.line({r2, rice, cat, 5, 5});
        // Pallets 100001 and 100002 share the line of 10 BEANS as 6 and 4; at 2.0 each that makes
        // 12.0 and 8.0. The id of the first placement is kept to pick it alone later.
        first = rows.placement({r1, beans, cat, wh, dock, 100001, 6, 12.0});
        rows.placement({r1, beans, cat, wh, dock, 100002, 4, 8.0});
        rows.placement({r2, rice, cat, wh, dock, 100003, 5, 5.0});
    }

    // Pallet:product:donor:receipt:warehouse of each row the query gives, in pallet order.
    QString tags(const QString &condition)
    {
        // string_agg over no rows gives null, which COALESCE turns into an empty text. A null in
        // one of the joined columns would make its whole row drop out of the text.
        return dataValue(QStringLiteral("SELECT COALESCE(string_agg(PalletID || ':' || ProductRef "
                                        "|| ':' || DonorRef || ':' || LogRef || ':' || "
                                        "WarehouseRef, ',' ORDER BY PalletID), '') FROM (")
                         + placementPalletTags(condition) + QStringLiteral(") t"))
            .toString();
    }

    // Built from the base class's `db`, which exists by the time this member is made.
    StockRows rows{db};
    long first = 0;
};

} // namespace

TEST_F(PalletTagQuery, GivesTheTagOfEachPlacementTheConditionPicks)
{
    EXPECT_EQ(tags(QStringLiteral("tblLogDetDet.PalletID = 100003")),
              QStringLiteral("100003:RICE:D2:R2:Main"));
    // The condition can name the placement's own id as well as its pallet.
    EXPECT_EQ(tags(QStringLiteral("LogDetDetID = ") + QString::number(first)),
              QStringLiteral("100001:BEANS:D1:R1:Main"));
    // This condition holds for all three placements, so both receipts appear, each pallet with its
    // own donor.
    EXPECT_EQ(tags(QStringLiteral("tblLogDetDet.LogID <> 0")),
              QStringLiteral("100001:BEANS:D1:R1:Main,100002:BEANS:D1:R1:Main,"
                             "100003:RICE:D2:R2:Main"));
    EXPECT_EQ(tags(QStringLiteral("tblLogDetDet.PalletID = 999999")), QString());
}
