#include "dataserver/DataServerError.h"
#include "dataserver/GrantReversal.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/grants/GrantApplication.h"
#include "dataserver/stock/StockSql.h"
#include "desk/orders/line/OrderDetLogic.h"
#include "tests/desk/orders/workflow/WorkflowFixture.h"
#include "tests/fixtures/GrantTotals.h"

#include <functional>
#include <memory>
#include <thread>

using namespace quiv;
using namespace quiv::desk::orders;
using namespace quiv::test;

namespace {

qint64 backend(PgConnection &c)
{
    return c.query(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).toLong();
}

// Clerk ann saves order lines with grants applied at every save; BEANS cost 2.50 a unit, and
// the grant G (1000, of which 100 allotted to each of the agencies A1 and A2) pays for them.
class LineGrantRace : public WorkflowDb
{
protected:
    void SetUp() override
    {
        WorkflowDb::SetUp();
        addUser(QStringLiteral("ann"), QStringLiteral("CLERKS"));
        db.sys_db().execute(QStringLiteral(
            "INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) SELECT 'CLERKS', MenuID, 1 FROM "
            "tblMenu WHERE MenuName IN ('mnuMaintOrdersDet', 'mnuMaintLimits')"));
        other = rows.agency(QStringLiteral("A2"));
        exec(QStringLiteral("INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID) VALUES "
                            "($1, $3), ($2, $3)"),
             {Variant(agency), Variant(other), Variant(category)});
        exec(QStringLiteral("UPDATE tblFoodBank SET UsePickingOrders = 0, MaxServiceFee = 10, "
                            "MaxPrice = 500, AutoApplyGrants = 1"));
        beans = product(QStringLiteral("BEANS"));
        exec(QStringLiteral("UPDATE tblProduct SET CoveredByGrant = 1 WHERE ProductID = $1"),
             {Variant(beans)});
        exec(QStringLiteral("UPDATE tblLogDet SET UnitCost = 2.5 WHERE ProductID = $1"),
             {Variant(beans)});
        exec(QStringLiteral("UPDATE tblProductCat SET ChargePurchaseCost = 1"));
        rice = product(QStringLiteral("RICE"));
        commit(0, beans, 200); // free stock
        data->Update_Sum_LogDet(receipt, beans, category);
        grant = insert(QStringLiteral("INSERT INTO tblGrant (GrantRef, Active, InitialGrant, "
                                      "FirstPriority) VALUES ('G', 1, 1000, 1) RETURNING "
                                      "GrantID"));
        exec(QStringLiteral("INSERT INTO tblGrantXAgency (GrantID, AgencyID, Eligible, "
                            "InitialGrant) VALUES ($1, $2, 1, 100), ($1, $3, 1, 100)"),
             {Variant(grant), Variant(agency), Variant(other)});
        exec(QStringLiteral("INSERT INTO tblGrantXProdCat (GrantID, ProductCatID, CoversCosts, "
                            "CoversServiceFees) VALUES ($1, $2, 1, 0)"),
             {Variant(grant), Variant(category)});
    }

    // A new line of 3 BEANS typed on the order, to be saved.
    std::unique_ptr<line::OrderDetLogic> typedLine(long orderID)
    {
        line::OrderDetLogic::Services s;
        s.common = services();
        s.common.pointer = nullptr;
        s.reapplyLineGrants = [this](long o, long a, long l, bool glOnPickupDate) {
            grants::reapplyLineGrants(*data, o, a, l, glOnPickupDate,
                                      {QStringLiteral("ann"), QDateTime::currentDateTime()});
        };
        auto form = std::make_unique<line::OrderDetLogic>(s);
        form->setPass(Variant(QStringLiteral("NewOrderDet")), Variant(qint64(orderID)),
                      Variant(QString::number(warehouse)));
        EXPECT_TRUE(form->Pop_frmForm()) << dialogs.texts().join('|').toStdString();
        EXPECT_TRUE(form->enterProduct(QStringLiteral("BEANS")));
        form->setText(line::kQuantity, QStringLiteral("3"));
        form->changed();
        return form;
    }

    long other = 0, beans = 0, rice = 0;
    qint64 grant = 0;
};

// A line save that applies the grants of its line and, on another workstation, a confirmation,
// a void or a move to another agency of the same order, either one first: the other arrives
// while the first waits on a row a third workstation holds (the grant, or the product's stock),
// and waits on the first in turn. Neither meets a deadlock (the other workstation's work runs as
// one step without a retry, and it is the one that would detect it); the second to come finds
// the order as the first left it, and every grant total is its rows'.
TEST_F(LineGrantRace, ALineSaveWithGrantsAndAnOrderWriterNeverDeadlock)
{
    data->connection().execute(QStringLiteral("SET deadlock_timeout = '10min'"));
    const qint64 saverPid = backend(data->connection());
    PgConnection &blocker = db.data_db();
    const qint64 blockerPid = backend(blocker);
    ScriptedDialogs writerDialogs;
    clsDataServer writer;
    writer.setDialogs(&writerDialogs);
    writer.Set_SysID(1);
    ASSERT_TRUE(writer.OpenCon_Data());
    const qint64 writerPid = backend(writer.connection());

    enum Writer { Confirm, Void, Move };
    const struct
    {
        Writer writer;
        bool saveFirst;
        // The line save's refusal when the writer came first.
        const char *refused;
    } cases[] = {
        {Confirm, true, ""},
        {Confirm, false,
         "This order was confirmed on another workstation; the line was not saved. Close the "
         "order and open it again to change it."},
        {Void, true, ""},
        {Void, false, "This order was voided on another workstation; the line was not saved."},
        {Move, true, ""},
        {Move, false,
         "This order was moved to another agency on another workstation; the line was not "
         "saved. Close the order and open it again."},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "writer " << int(c.writer)
                                        << (c.saveFirst ? ", line save first" : ", writer first"));
        // The order holds a line of RICE already, with its stock and a grant row of G.
        const long o = order(QStringLiteral("O-%1").arg(++n));
        const long held = line(o, rice, 2);
        commit(held, rice, 2);
        exec(QStringLiteral("INSERT INTO tblOrderDetGrant (OrderDetID, OrderID, GrantID, "
                            "CostType, Applied) VALUES ($1, $2, $3, 'Purchase Cost', 1)"),
             {Variant(held), Variant(o), Variant(grant)});
        ASSERT_TRUE(data->recomputeGrantTotals(0));
        auto form = typedLine(o);
        dialogs.clear();
        writerDialogs.clear();

        bool saved = false, written = false;
        std::string saveFailure;
        QString writerFailure;
        const std::function<bool()> work = [&] {
            OrderWorkflow::Services s = wfServices();
            s.common.data = &writer;
            s.common.dialogs = &writerDialogs;
            s.common.pointer = nullptr;
            if (c.writer == Confirm)
                return OrderWorkflow(s).ConfirmAnOrder(agency, o, QDate::currentDate());
            if (c.writer == Void) {
                writerDialogs.queueYes();
                return OrderWorkflow(s).VoidOrder(o) == OrderWorkflow::VoidResult::Voided;
            }
            // As the order's save moves it: its grant money out of the allotments it leaves,
            // the order, then the money into those of the agency it joins.
            moveOrderGrantTotals(writer.connection(), o, -1);
            writer.connection().execute(
                QStringLiteral("UPDATE tblOrder SET AgencyID = $2 WHERE OrderID = $1"),
                {Variant(o), Variant(other)});
            moveOrderGrantTotals(writer.connection(), o, 1);
            return true;
        };
        const auto runWriter = [&] {
            // One step of a transaction of the test's: a deadlock reaches it, not a retry.
            Transaction tx(writer.connection());
            try {
                written = work();
                if (written)
                    tx.commit();
            } catch (const DataServerError &e) {
                writerFailure = e.sqlState() + QLatin1Char(' ') + e.description();
            }
        };
        const auto runSave = [&] {
            try {
                saved = form->SaveOrderDet();
            } catch (const std::exception &e) {
                saveFailure = e.what();
            }
        };

        {
            Transaction hold(blocker);
            if (!c.saveFirst && c.writer == Confirm)
                blocker.query(stock::lockStock(warehouse, rice));
            else
                blocker.query(QStringLiteral("SELECT 1 FROM tblGrant WHERE GrantID = $1 FOR "
                                             "UPDATE"),
                              {Variant(grant)});
            const auto blockedBy = [&](qint64 waiting, qint64 holder) {
                db.awaitBlockedBy(waiting, holder);
                return blocker
                    .query(QStringLiteral("SELECT $2::integer = ANY (pg_blocking_pids($1))"),
                           {Variant(waiting), Variant(holder)})
                    .Fields(0)
                    .toBool();
            };
            const qint64 firstPid = c.saveFirst ? saverPid : writerPid;
            const qint64 secondPid = c.saveFirst ? writerPid : saverPid;
            std::thread first(c.saveFirst ? std::function<void()>(runSave)
                                          : std::function<void()>(runWriter));
            EXPECT_TRUE(blockedBy(firstPid, blockerPid));
            std::thread second(c.saveFirst ? std::function<void()>(runWriter)
                                           : std::function<void()>(runSave));
            EXPECT_TRUE(blockedBy(secondPid, firstPid));
            hold.commit();
            first.join();
            second.join();
        }
        EXPECT_EQ(writerFailure, QString());
        EXPECT_TRUE(written) << writerDialogs.texts().join('|').toStdString();
        EXPECT_EQ(saveFailure, "");
        EXPECT_EQ(saved, c.saveFirst);
        EXPECT_EQ(dialogs.texts().join(QLatin1Char('|')), QString::fromUtf8(c.refused));
        EXPECT_EQ(value(kGrantTotalsOffRows).toString(), QString());
        if (c.saveFirst && c.writer != Void) {
            EXPECT_EQ(value(QStringLiteral("SELECT SumPCostGrant::numeric(19,2)::text FROM "
                                           "tblOrder WHERE OrderID = $1"),
                            {Variant(o)})
                          .toString(),
                      QStringLiteral("8.50"));
        }
    }
}

} // namespace
