// What the upgrade brings to the order tables of a site: the indexes an order's save and its
// grants read by.
#include "tests/database/schema/SchemaTestSupport.h"

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::test;

namespace {

class StockUpgrade : public BusinessUpgradeTest
{};

} // namespace

// A site upgraded before the order reference and the agency's allotments had their indexes gets
// them from the next upgrade.
TEST_F(StockUpgrade, TheOrderReferenceAndAnAgencysAllotmentsGetTheirIndexes)
{
    expectCompleted(upgrade());
    const QString indexes = QStringLiteral(
        "SELECT string_agg(indexname || ':' || regexp_replace(indexdef, '^.* USING ', ''), ',' "
        "ORDER BY indexname) FROM pg_indexes WHERE schemaname = current_schema() AND indexname "
        "IN ('ix_tblorder_orderref', 'ix_tblgrantxagency_agencyid')");
    const QString both = QStringLiteral("ix_tblgrantxagency_agencyid:btree (agencyid),"
                                        "ix_tblorder_orderref:btree (orderref)");
    EXPECT_EQ(get(indexes).toString(), both);
    conn().execute(QStringLiteral("DROP INDEX ix_tblorder_orderref; DROP INDEX "
                                  "ix_tblgrantxagency_agencyid; INSERT INTO tblOrder (OrderRef) "
                                  "VALUES ('5001'), ('5001')"));
    expectCompleted(upgrade());
    EXPECT_EQ(get(indexes).toString(), both);
    EXPECT_EQ(get(QStringLiteral("SELECT count(*) FROM tblOrder WHERE OrderRef = '5001'")).toLong(),
              2)
        << "the index does not make references unique";
}
