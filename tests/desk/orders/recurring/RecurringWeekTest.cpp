// The recurring part of a back office's week, through the windows' logic: a batch with a food
// box makes its food-box order, the order is committed, picked, transformed and completed in the
// food-box window, and the batch then makes the agency's order with its grants applied
// automatically. No step shows an error box or a message with SQL or a server's words.
#include "desk/orders/foodbox/FBOFields.h"
#include "desk/orders/foodbox/FBOLogic.h"
#include "desk/orders/foodbox/Registration.h"
#include "desk/orders/recurring/ROFields.h"
#include "tests/desk/common/ProgramContext.h"
#include "tests/desk/orders/recurring/RecurringFixture.h"
#include "tests/fixtures/PlainMessages.h"

namespace quiv::test {
namespace {

using namespace desk::orders::recurring;
using namespace desk::orders::foodbox;

class RecurringWeek : public RecurringDb
{
protected:
    void SetUp() override
    {
        RecurringDb::SetUp();
        db.sys_db().execute(QStringLiteral("INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) "
                                           "SELECT 'CLERKS', MenuID, 1 FROM tblMenu "
                                           "WHERE MenuName = 'mnuMaintFBOrders'"));
        registerFoodBoxStock(test::programContext());
        exec(QStringLiteral(
            "INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES ('Storage', 'DRY', "
            "'Dry'); "
            "UPDATE tblProduct SET StorageID = 'DRY', UseOverrideUnitCost = 1, "
            "OverrideUnitCost = 2.5, CoveredByGrant = 1; "
            "UPDATE tblProduct SET OverrideUnitCost = 9, UnitWeight = 2 WHERE ProductRef = 'BOX'; "
            "UPDATE tblAgency SET DefShipViaID = 'PU'; "
            "UPDATE tblProductCat SET ChargePurchaseCost = 1; "
            "INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID) SELECT AgencyID, "
            "ProductCatID FROM tblAgency, tblProductCat; "
            "UPDATE tblFoodBank SET AutoApplyGrants = 1, OrderRef = 40"));
        // A box holds two of P2.
        const long beans = long(insert(
            QStringLiteral(
                "INSERT INTO tblBOMDet (ParentProductID, Description, QuantityPer) VALUES ($1, "
                "'Beans', 2) RETURNING BOMDetID"),
            {box}));
        exec(QStringLiteral("INSERT INTO tblBOMDetDet (BOMDetID, ProductID, ProductCatID, "
                            "Priority) VALUES ($1, $2, $3, 1)"),
             {beans, p2, dryCat});
        // The agency's grant pays costs up to 20.00.
        const long grant = long(count(QStringLiteral(
            "INSERT INTO tblGrant (GrantRef, GrantName, Active, InitialGrant, Balance, "
            "CoversCosts) VALUES ('G1', 'Harvest', 1, 100, 100, 1) RETURNING GrantID")));
        exec(QStringLiteral("INSERT INTO tblGrantXProdCat (GrantID, ProductCatID, CoversCosts, "
                            "CoversServiceFees) SELECT $1, ProductCatID, 1, 0 FROM "
                            "tblProductCat; INSERT INTO tblGrantXAgency (GrantID, AgencyID, "
                            "Eligible, InitialGrant, Balance) VALUES ($1, $2, 1, 20, 20)")
                 .replace(QLatin1String("$1"), QString::number(grant))
                 .replace(QLatin1String("$2"), QString::number(a1)));
        stock(p1, 10, 1); // 1 lb a unit
        stock(p2, 20, 1);
    }

    QString text(const QString &sql, const QList<Variant> &params = {})
    {
        return dataValue(sql, params).toString();
    }

    std::string shown() const { return dialogs.texts().join(QLatin1Char('|')).toStdString(); }
};

TEST_F(RecurringWeek, ABatchWithAFoodBoxMakesItsBoxesAndThenTheAgencysOrderWithItsGrants)
{
    const long id = batch(QStringLiteral("12"));
    line(id, a1, box, 3);
    line(id, a1, p1, 2);

    // The batch's food-box step: one order of 3 boxes, 6 of P2.
    {
        auto f = opened(Variant(id));
        dialogs.queueYes(); // "Do you want to create the necessary food box orders?"
        f->chkFields_Click(kFBOsBox, true);
        EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Food Box Orders created!"))) << shown();
        EXPECT_TRUE(f->Form_Unload());
    }
    const long fbo = long(count(QStringLiteral("SELECT FBOID FROM tblFBO WHERE FBOrderRef = "
                                               "'RO12-01'")));
    ASSERT_NE(fbo, 0) << shown();

    // The food-box window takes it from built to completed; the boxes weigh what their bill
    // holds, so nothing is warned.
    {
        FBOLogic::Services s;
        s.common = services();
        s.common.warehouseID = warehouse;
        s.runReport = [this](const QString &file, const QString &formula) {
            printed.append(file + QLatin1Char('|') + formula);
            return true;
        };
        FBOLogic f(s);
        f.Form_Load();
        ASSERT_TRUE(f.open(Variant(qint64(fbo)))) << shown();
        for (const auto &[step, status] :
             {std::pair{kCommit, "3-Committed"}, std::pair{kPickList, "4-Printed"},
              std::pair{kTransform, "5-Transformed"}, std::pair{kComplete, "6-Completed"}}) {
            SCOPED_TRACE(status);
            f.cmdAction_Click(step);
            EXPECT_EQ(text(QStringLiteral("SELECT Status FROM tblFBO WHERE FBOID = $1"), {fbo}),
                      QLatin1String(status))
                << shown();
        }
        EXPECT_EQ(f.header().txtFields[kAvailable], QStringLiteral("3")) << shown();
        ASSERT_FALSE(printed.isEmpty());
        EXPECT_TRUE(printed.first().startsWith(QLatin1String("rptFBOPickList.rpt|")))
            << printed.join('|').toStdString();
    }
    expectPlainMessages(dialogs, "food box");
    EXPECT_FALSE(dialogs.texts().join('|').contains(QLatin1String("Each box of"))) << shown();
    EXPECT_EQ(
        count(QStringLiteral("SELECT SUM(Quantity) FROM tblFoodBoxInv WHERE FBOID = $1"), {fbo}),
        3);

    // The agency step: one order of the boxes and P1, its cost paid by the grant up to 20.00.
    {
        auto f = opened(Variant(id));
        dialogs.queueYes();
        f->chkFields_Click(kOrdersBox, true);
        EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Agency Orders/Invoices have been created!")))
            << shown();
        EXPECT_TRUE(f->Form_Unload());
    }
    expectPlainMessages(dialogs, "agency orders");
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(concat_ws('|', p.ProductRef, d.Quantity, "
                                  "d.SumPCost::float8), ';' ORDER BY p.ProductRef) FROM "
                                  "tblOrderDet d JOIN tblProduct p ON p.ProductID = d.ProductID "
                                  "JOIN tblOrder o ON o.OrderID = d.OrderID WHERE o.OrderRef = "
                                  "'RO41'")),
              QStringLiteral("BOX|3|27;P1|2|5"));
    EXPECT_EQ(text(QStringLiteral("SELECT SumPCostGrant::float8 || '|' || Balance::float8 FROM "
                                  "tblOrder WHERE OrderRef = 'RO41'")),
              QStringLiteral("20|12"));
    EXPECT_EQ(text(QStringLiteral("SELECT Balance::float8 FROM tblGrantXAgency")),
              QStringLiteral("0"));
}

} // namespace
} // namespace quiv::test
