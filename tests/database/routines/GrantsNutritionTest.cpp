#include "tests/database/routines/RoutinesFixture.h"

using namespace quiv;

namespace {

class GrantsNutrition : public quiv::test::RoutinesTest
{
protected:
    void SetUp() override
    {
        RoutinesTest::SetUp();
        // Grant 1 covers category 1 for agency 1 since 2000; product 1 is covered by grants.
        exec(QStringLiteral(
            "INSERT INTO tblProductCat (ProductCatID, ProductCatName) VALUES (1, 'Dry'), (2, "
            "'Frozen');"
            "INSERT INTO tblProduct (ProductID, ProductCatID, CoveredByGrant, ClassID, "
            " SecHarvType, NutritionID) VALUES (1, 1, 1, 'C1', 'T1', 5), (2, 1, 0, NULL, NULL, 0);"
            "INSERT INTO tblGrant (GrantID, Active) VALUES (1, 1);"
            "INSERT INTO tblGrantXAgency (GrantID, AgencyID, Eligible, Balance, Effective) "
            " VALUES (1, 1, 1, 100, '2000-01-01');"
            "INSERT INTO tblGrantXProdCat (GrantID, ProductCatID) VALUES (1, 1);"
            "INSERT INTO tblNutrition (NutritionID, NutritionDescription) VALUES "
            " (5, 'Fruit'), (6, 'Vegetable'), (7, 'FRUIT');"
            "INSERT INTO tblLog (LogID, LogType, WarehouseID) VALUES (1, 'Receipt', 1), "
            " (2, 'Receipt', 1), (3, 'PreReceipt', 1);"
            "INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, SumAvailable, ExpireDate, "
            " NutritionID) VALUES (1, 1, 1, 5, NULL, 5), (2, 1, 1, 5, '2031-01-01', 6),"
            " (3, 1, 1, 5, '2030-01-01', 7)"));
    }
};

} // namespace

TEST_F(GrantsNutrition, GrantCoversTheProductForTheAgency)
{
    const struct
    {
        const char *setup;
        int agency;
        int available;
    } cases[] = {
        {"", 1, 1},
        {"", 2, 0},
        {"UPDATE tblProduct SET CoveredByGrant = 0", 1, 0},
        {"UPDATE tblGrantXAgency SET Balance = 0", 1, 0},
        {"UPDATE tblGrantXAgency SET Eligible = 0", 1, 0},
        {"UPDATE tblGrant SET Active = 0", 1, 0},
        {"UPDATE tblGrantXProdCat SET ProductCatID = 2", 1, 0},
        // In force from its first to its last day; a missing date leaves that end open.
        {"UPDATE tblGrantXAgency SET Expires = CURRENT_DATE", 1, 1},
        {"UPDATE tblGrantXAgency SET Expires = CURRENT_DATE - 1", 1, 0},
        {"UPDATE tblGrantXAgency SET Effective = CURRENT_DATE + 1", 1, 0},
        {"UPDATE tblGrantXAgency SET Effective = NULL", 1, 1},
        {"INSERT INTO tblGrantExclude (GrantID, CodeTypeID, CodeID) VALUES (1, 'PrCls', 'c1')", 1,
         0},
        {"INSERT INTO tblGrantExclude (GrantID, CodeTypeID, CodeID) VALUES (1, 'PrCls', 'C2')", 1,
         1},
        {"INSERT INTO tblGrantExclude (GrantID, CodeTypeID, CodeID) VALUES (1, 'PrCls', 'C2');"
         "UPDATE tblProduct SET ClassID = NULL",
         1, 0},
        {"INSERT INTO tblGrantExclude (GrantID, CodeTypeID, CodeID) VALUES (1, 'PrSecHar', 'T1')",
         1, 0},
        {"INSERT INTO tblGrantExclude (GrantID, CodeTypeID, CodeID) "
         " VALUES (1, 'UserDefProduct', 'U1'); INSERT INTO tblProductXUser VALUES (1, 'U1', '')",
         1, 0},
        {"INSERT INTO tblGrantExclude (GrantID, CodeTypeID, CodeID) "
         " VALUES (1, 'UserDefProduct', 'U1'); INSERT INTO tblProductXUser VALUES (1, 'U2', '')",
         1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setup);
        Transaction tx(conn());
        if (*c.setup)
            exec(QString::fromUtf8(c.setup));
        EXPECT_EQ(value(QStringLiteral("SELECT Get_GrantIsAvail(%1, 1)").arg(c.agency)).toLong(),
                  c.available);
    }
}

TEST_F(GrantsNutrition, NutritionClassOfAProduct)
{
    const QString call = QStringLiteral("SELECT Get_NutritionDescription(%1, %2, %3)");
    EXPECT_EQ(value(call.arg(1).arg(1).arg(1)).toString(), QStringLiteral("Fruit"));
    EXPECT_EQ(value(call.arg(2).arg(1).arg(1)).toString(), QString());
    EXPECT_FALSE(value(call.arg(2).arg(1).arg(1)).isNull());
    // From the available receipt stock that expires first; the undated line (Fruit) comes after
    // every dated one (Vegetable), however late its date.
    const struct
    {
        const char *setup; // on the dated line
        const char *description;
    } byExpiry[] = {{"ExpireDate = '2100-01-01'", "Vegetable"},
                    {"ExpireDate = '2024-01-02'", "Vegetable"},
                    {"ExpireDate = '2023-12-31'", "Vegetable"},
                    {"SumAvailable = 0", "Fruit"}};
    for (const auto &c : byExpiry) {
        SCOPED_TRACE(c.setup);
        Transaction tx(conn());
        exec(QStringLiteral("UPDATE tblLogDet SET %1 WHERE LogID = 2").arg(QLatin1String(c.setup)));
        EXPECT_EQ(value(call.arg(1).arg(1).arg(0)).toString(), QLatin1String(c.description));
    }
    EXPECT_TRUE(value(call.arg(2).arg(1).arg(0)).isNull());
    EXPECT_EQ(value(QStringLiteral("SELECT Get_NutritionIDS('fruit')")).toLong(), 5);
    EXPECT_EQ(value(QStringLiteral("SELECT Get_NutritionIDS('Grain')")).toLong(), 0);
}
