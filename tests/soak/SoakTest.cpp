#include "tests/desk/common/CommonFixture.h"
#include "tests/fixtures/StockRows.h"
#include "tests/soak/Clerk.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace quiv;
using namespace quiv::test;

namespace {

constexpr int kClerks = 16;

int soakSeconds()
{
    const int s = qEnvironmentVariableIntValue("QUIV_SOAK_SECONDS");
    return s > 0 ? s : 60;
}

// Three products with little stock on three receipts each in warehouse "Main" (locations B1 and
// B2), a second warehouse "North" to transfer to, four agencies (one the parent of another) with
// twelve reviewed and released orders each, picked up today; every other order starts with an
// empty line. The orders of A4 are only combined, the others take the rest.
class Soak : public CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        addUser(QStringLiteral("ann"), QStringLiteral("CLERKS"));
        db.sys_db().execute(QStringLiteral(
            "INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) SELECT 'CLERKS', MenuID, 1 FROM "
            "tblMenu WHERE MenuName IN ('mnuMaintOrdersDet', 'mnuMaintLimits', "
            "'mnuMaintReceiptDet', 'tabReceiptDetLocations')"));
        const long warehouse = rows.warehouse(QStringLiteral("Main"));
        const long location = rows.location(warehouse, QStringLiteral("B1"));
        rows.location(warehouse, QStringLiteral("B2"));
        rows.defaultLocation(warehouse, location);
        const long north = rows.warehouse(QStringLiteral("North"));
        rows.defaultLocation(north, rows.location(north, QStringLiteral("N1")));
        const long category = rows.category(QStringLiteral("Dry"));
        exec(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES "
                            "('AdjReason', '**MOVE**', 'Move'), ('AdjReason', '99', 'Received') "
                            "ON CONFLICT DO NOTHING"));
        const qint64 receiptType = dataValue(QStringLiteral(
            "INSERT INTO tblReceiptType (ReceiptTypeName, QPRGroup) VALUES ('Donated', 'G1') "
            "RETURNING ReceiptTypeID")).toLong();
        const qint64 faCategory = dataValue(QStringLiteral(
            "INSERT INTO tblA2HProdCat (A2HProdCatName, QPRGroup) VALUES ('Grocery', 'G1') "
            "RETURNING A2HProdCatID")).toLong();
        exec(QStringLiteral("UPDATE tblFoodBank SET UsePickLocations = 0, UsePickingOrders = 0, "
                            "MaxServiceFee = 10, MaxPrice = 500, AutoApplyGrants = 0"));
        QList<long> agencies;
        for (int a = 1; a <= 4; ++a) {
            agencies << rows.agency(QStringLiteral("A%1").arg(a));
            exec(QStringLiteral("INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID) "
                                "VALUES ($1, $2)"),
                 {qint64(agencies.last()), qint64(category)});
        }
        exec(QStringLiteral("UPDATE tblAgency SET ParentAgencyID = $1 WHERE AgencyID = $2"),
             {qint64(agencies[1]), qint64(agencies[2])});
        QList<long> orders;
        for (const long agency : agencies)
            for (int o = 0; o < 12; ++o)
                orders << rows.order(agency, warehouse, false,
                                     QDate::currentDate().toString(Qt::ISODate));
        exec(QStringLiteral("UPDATE tblOrder SET ReviewedDate = LOCALTIMESTAMP, ReleasedDate = "
                            "LOCALTIMESTAMP, EntryComplete = 1"));
        int receipt = 0;
        for (int p = 1; p <= 3; ++p) {
            const long product = rows.product(QStringLiteral("P%1").arg(p), category, 1.5);
            for (int r = 0; r < 3; ++r) {
                ++receipt;
                const long log = rows.receipt(warehouse, QStringLiteral("R%1").arg(receipt),
                                              QStringLiteral("Receipt"),
                                              rows.donor(QStringLiteral("D%1").arg(receipt)));
                rows.line({log, product, category, 20, 20});
                for (int q : {8, 7, 5}) {
                    StockRows::Placement pl;
                    pl.logID = log;
                    pl.productID = product;
                    pl.categoryID = category;
                    pl.warehouseID = warehouse;
                    pl.locationID = location;
                    pl.quantity = q;
                    pl.weight = 1.5;
                    rows.placement(pl);
                }
                data->Update_Sum_LogDet(log, product, category);
            }
            for (int o = p - 1; o < orders.size(); o += 6)
                rows.orderLine(orders[o], product, category, 0);
        }
        exec(QStringLiteral("UPDATE tblLog SET ReceiptTypeID = $1"), {receiptType});
        exec(QStringLiteral("UPDATE tblLogDet SET A2HProdCatID = $1, Weight = 1.5, "
                            "ReceivedWeight = 1.5 * QuantityReceived"),
             {faCategory});
        const qint64 unit = dataValue(QStringLiteral(
            "INSERT INTO tblUnitMeasure (UnitMeasureName) VALUES ('Case') RETURNING "
            "UnitMeasureID")).toLong();
        exec(QStringLiteral("UPDATE tblProduct SET A2HProdCatID = $1, UnitMeasureID = $2, "
                            "QtyPerPallet = 10"),
             {faCategory, unit});
    }

    void exec(const QString &sql, const QList<Variant> &params = {})
    {
        db.data_db().execute(sql, params);
    }
    qint64 count(const QString &sql) { return dataValue(sql).toLong(); }
    // The rows of a query, one line each, for a failure's message.
    std::string dump(const QString &sql)
    {
        Recordset r = db.data_db().query(sql);
        QStringList lines;
        for (; !r.eof(); r.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < r.FieldCount(); ++i)
                cells << r.Fields(i).toString();
            lines << cells.join(QLatin1Char('|'));
        }
        return lines.join(QLatin1Char('\n')).toStdString();
    }

    StockRows rows{db};
};

// Sixteen clerk processes line-save, delete, confirm, void and combine orders, save receipt lines,
// move stock between locations, transfer it between warehouses and adjust it, on three products;
// every session is cut a third of the way in (as a server restart cuts them) and one clerk is
// killed half-way. Afterwards every stored sum equals its detail rows, and fewer than 1 % of the
// operations failed, each with a plain message.
TEST_F(Soak, ClerksOnFewProductsKeepEverySum)
{
    const int seconds = soakSeconds();
    const qint64 deadlocksBefore =
        count(QStringLiteral("SELECT deadlocks FROM pg_stat_database WHERE datname = "
                             "current_database()"));
    std::vector<std::unique_ptr<QProcess>> clerks;
    for (int i = 0; i < kClerks; ++i) {
        soak::ClerkRun run;
        run.clerk = i;
        run.seconds = seconds;
        run.configDir = db.configDir();
        run.seed = quint32(1000 + i);
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), soak::clerkArguments(run));
        ASSERT_TRUE(p->waitForStarted()) << i;
        clerks.push_back(std::move(p));
    }
    QThread::msleep(ulong(seconds) * 1000 / 3);
    // What a server restart does to the clerks: every session of the site is gone at once.
    db.admin_db().query(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                       "WHERE datname = $1 AND pid <> pg_backend_pid()"),
                        {db.database()});
    QThread::msleep(ulong(seconds) * 1000 / 6);
    clerks[0]->kill();

    int ops = 0, failed = 0, refused = 0, inTransaction = 0;
    QStringList failures;
    for (int i = 0; i < kClerks; ++i) {
        QProcess &p = *clerks[size_t(i)];
        ASSERT_TRUE(p.waitForFinished((seconds + 120) * 1000)) << "clerk " << i;
        const QStringList lines =
            QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1String("FAIL ")))
                failures << QStringLiteral("clerk %1: ").arg(i) + line.mid(5);
            if (!line.startsWith(QLatin1String("RESULT ")))
                continue;
            for (const QString &part : line.mid(7).split(QLatin1Char(' '))) {
                const int v = part.section(QLatin1Char('='), 1).toInt();
                if (part.startsWith(QLatin1String("ops=")))
                    ops += v;
                else if (part.startsWith(QLatin1String("failed=")))
                    failed += v;
                else if (part.startsWith(QLatin1String("refused=")))
                    refused += v;
                else if (part.startsWith(QLatin1String("intx=")))
                    inTransaction += v;
            }
        }
        if (i != 0) {
            EXPECT_EQ(p.exitCode(), 0) << "clerk " << i;
        }
    }
    const qint64 deadlocks =
        count(QStringLiteral("SELECT deadlocks FROM pg_stat_database WHERE datname = "
                             "current_database()"))
        - deadlocksBefore;
    std::printf("soak: %d s, %d operations, %d refused, %d failed, %lld deadlocks (retried)\n",
                seconds, ops, refused, failed, static_cast<long long>(deadlocks));
    for (const QString &f : failures)
        std::printf("  %s\n", f.toUtf8().constData());

    EXPECT_GT(ops, kClerks * seconds / 10) << "the clerks hardly worked";
    // Every kind of write got through now and then.
    const qint64 moves = count(QStringLiteral("SELECT count(*) FROM tblLogAdjust WHERE "
                                              "AdjReasonID = '**MOVE**'"));
    const qint64 transfers = count(QStringLiteral("SELECT count(*) FROM tblLogTransferDet"));
    const qint64 receiptLines = count(QStringLiteral("SELECT count(*) FROM tblLogDetAudit"));
    const qint64 combines = count(QStringLiteral("SELECT count(*) FROM tblOrderAudit WHERE "
                                                 "UComments LIKE 'Combined to Order%'"));
    std::printf("soak: %lld moves, %lld transfers, %lld receipt line saves, %lld combines\n",
                static_cast<long long>(moves), static_cast<long long>(transfers),
                static_cast<long long>(receiptLines), static_cast<long long>(combines));
    EXPECT_GT(moves, 0);
    EXPECT_GT(transfers, 0);
    EXPECT_GT(receiptLines, 0);
    EXPECT_GT(combines, 0);
    EXPECT_LT(failed * 100, ops) << failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(inTransaction, 0) << "messages shown while a transaction held its locks";
    for (const QString &f : failures) {
        EXPECT_FALSE(f.contains(QLatin1String("deadlock detected"))) << f.toStdString();
        EXPECT_FALSE(f.contains(QLatin1String("could not serialize"))) << f.toStdString();
        EXPECT_FALSE(f.contains(QLatin1String("DETAIL"))) << f.toStdString();
    }

    // Stock: nothing negative, nothing committed twice, shipped stock off hand.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLogDetDet WHERE Quantity < 0")), 0);
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT count(*) FROM tblLogDetDet dd JOIN tblOrderDet od ON od.OrderDetID = "
                  "dd.OrderDetID JOIN tblOrder o ON o.OrderID = od.OrderID WHERE o.PickedUp <> 0 "
                  "AND dd.PickedUp IS NULL")),
              0)
        << "stock of a confirmed order still on hand";
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLogDetDet dd WHERE dd.OrderDetID <> 0 "
                                   "AND NOT EXISTS (SELECT 1 FROM tblOrderDet od WHERE "
                                   "od.OrderDetID = dd.OrderDetID)")),
              0)
        << "stock committed to a line that is gone";
    // Lines: each holds the stock it orders; its sums are its stock's.
    EXPECT_EQ(
        count(QStringLiteral(
            "SELECT count(*) FROM tblOrderDet od WHERE od.Quantity <> COALESCE((SELECT "
            "SUM(dd.Quantity) FROM tblLogDetDet dd WHERE dd.OrderDetID = od.OrderDetID), 0)")),
        0)
        << "a line whose quantity is not its committed stock:\n"
        << dump(QStringLiteral(
               "SELECT od.OrderDetID, od.OrderID, od.Quantity, (SELECT SUM(dd.Quantity) FROM "
               "tblLogDetDet dd WHERE dd.OrderDetID = od.OrderDetID), o.PickedUp, o.Void, "
               "(SELECT string_agg(a.QuantityBefore || '>' || a.QuantityAfter || ' ' || "
               "a.ReasonComment, '; ') FROM tblOrderDetAudit a WHERE a.OrderDetID = "
               "od.OrderDetID) FROM tblOrderDet od JOIN tblOrder o ON o.OrderID = od.OrderID "
               "WHERE od.Quantity <> COALESCE((SELECT SUM(dd.Quantity) FROM tblLogDetDet dd "
               "WHERE dd.OrderDetID = od.OrderDetID), 0)"));
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT count(*) FROM tblOrderDet od WHERE abs(od.SumWeight - COALESCE((SELECT "
                  "SUM(dd.Quantity * dd.Weight) FROM tblLogDetDet dd WHERE dd.OrderDetID = "
                  "od.OrderDetID), 0)) > 0.001")),
              0)
        << "a line's weight is not its stock's";
    // Orders (voided ones keep the sums they had): their sums are their lines'.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT count(*) FROM tblOrder o WHERE o.Void = 0 AND (abs(o.SumWeight - "
                  "COALESCE((SELECT SUM(SumWeight) FROM tblOrderDet d WHERE d.OrderID = "
                  "o.OrderID), 0)) > 0.001 OR abs(o.SumPCost - COALESCE((SELECT SUM(SumPCost) "
                  "FROM tblOrderDet d WHERE d.OrderID = o.OrderID), 0)) > 0.001 OR "
                  "abs(o.SumSFee - COALESCE((SELECT SUM(SumSFee) FROM tblOrderDet d WHERE "
                  "d.OrderID = o.OrderID), 0)) > 0.001)")),
              0)
        << "an order whose sums are not its lines'";
    // Agencies without children: the balance is their confirmed orders'.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT count(*) FROM tblAgency a WHERE NOT EXISTS (SELECT 1 FROM tblAgency c "
                  "WHERE c.ParentAgencyID = a.AgencyID) AND abs(COALESCE(a.Balance, 0) - "
                  "COALESCE((SELECT SUM(o.Balance) FROM tblOrder o WHERE o.AgencyID = "
                  "a.AgencyID AND o.PickedUp <> 0), 0)) > 0.001")),
              0)
        << "an agency whose balance is not its orders'";
    // Receipt lines: their sums are their placements'.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT count(*) FROM tblLogDet ld WHERE ld.SumOnHand <> COALESCE((SELECT "
                  "SUM(dd.Quantity) FROM tblLogDetDet dd WHERE dd.LogID = ld.LogID AND "
                  "dd.ProductID = ld.ProductID AND dd.ProductCatID = ld.ProductCatID AND "
                  "dd.PickedUp IS NULL), 0) OR ld.SumCommitted <> COALESCE((SELECT "
                  "SUM(dd.Quantity) FROM tblLogDetDet dd WHERE dd.LogID = ld.LogID AND "
                  "dd.ProductID = ld.ProductID AND dd.ProductCatID = ld.ProductCatID AND "
                  "dd.PickedUp IS NULL AND dd.OrderDetID <> 0), 0)")),
              0)
        << "a receipt line whose sums are not its placements'";
    // The product figures: on hand and committed as the placements hold them, committed <= on
    // hand.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT count(*) FROM tblProductXWH2 x WHERE x.Committed > x.OnHand OR "
                  "x.OnHand <> COALESCE((SELECT SUM(dd.Quantity) FROM tblLogDetDet dd WHERE "
                  "dd.ProductID = x.ProductID AND dd.WarehouseID = x.WarehouseID AND "
                  "dd.PickedUp IS NULL), 0) OR x.Committed <> COALESCE((SELECT SUM(dd.Quantity) "
                  "FROM tblLogDetDet dd WHERE dd.ProductID = x.ProductID AND dd.WarehouseID = "
                  "x.WarehouseID AND dd.PickedUp IS NULL AND dd.OrderDetID <> 0), 0)")),
              0)
        << "a product's stock figures are not its placements'";
}

} // namespace

// A clerk process when started with --clerk, else the test program.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    soak::ClerkRun run;
    if (soak::parseClerkArguments(QCoreApplication::arguments(), run))
        return soak::runClerk(run);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
