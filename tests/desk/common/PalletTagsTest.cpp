#include "desk/common/PalletTags.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/fixtures/FakePrintCommand.h"
#include "tests/fixtures/StockRows.h"

#include <QSet>

#include <atomic>
#include <thread>

using namespace quiv;
using namespace quiv::desk::common;
using namespace quiv::test;

namespace {

// The message names where the counter is set, after the words the support staff know.
const QString kCounterNotSet = palletCounterNotSet();

// A warehouse with a ZPL pallet printer whose print command copies each job into a log, a
// receipt R1 with 10 units of BEANS at DOCK, and the pallet counter at 200000.
class PalletTagsRun : public CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        rows.settings(false, true);
        exec(QStringLiteral("UPDATE tblFoodBank SET PalletID = 200000"));
        wh = rows.warehouse();
        dock = rows.location(wh, QStringLiteral("DOCK"), QStringLiteral("Recv"));
        printer(wh);
        cat = rows.category();
        product = rows.product(QStringLiteral("BEANS"), cat, 2.0);
        log = rows.receipt(wh, QStringLiteral("R1"), QStringLiteral("Receipt"), rows.donor());
        StockRows::Line line;
        line.logID = log;
        line.productID = product;
        line.categoryID = cat;
        line.requested = line.received = 10;
        rows.line(line);
        rows.placement({log, product, cat, wh, dock, 0, 10, 2.0});
    }

    void exec(const QString &sql) { db.data_db().execute(sql); }
    long number(const QString &sql, const QList<Variant> &params = {})
    {
        return long(dataValue(sql, params).toLong());
    }
    void printer(long warehouseID)
    {
        db.data_db().execute(QStringLiteral("INSERT INTO tblServerPrinter (QueueName, "
                                            "WarehouseID, PrinterLingo, PalletLabels, "
                                            "PalletLabel2D) VALUES ('dock', $1, 2, 1, 0)"),
                             {Variant(qint64(warehouseID))});
    }
    Services station(const QString &user = QStringLiteral("ann"))
    {
        Services s = services(user);
        s.warehouseID = wh;
        return s;
    }

    void printCommand(bool works)
    {
        fakePrinter.setWorks(works);
        fakePrinter.useCommand();
    }
    QString printout() const { return fakePrinter.printout(); }
    void clearPrintout() { fakePrinter.clear(); }
    // PalletID:Printed of the pallets a condition selects, in number order.
    QString pallets(const QString &where)
    {
        return dataValue(QStringLiteral("SELECT COALESCE(string_agg(PalletID || ':' || Printed, "
                                        "',' ORDER BY PalletID), '') FROM tblPallet WHERE ")
                         + where)
            .toString();
    }
    void pallet(long id, long logID, long productID, long warehouseID, bool printed = false)
    {
        db.data_db().execute(QStringLiteral("INSERT INTO tblPallet (PalletID, WarehouseID, LogID, "
                                            "ProductID, Printed) VALUES ($1, $2, $3, $4, $5)"),
                             {Variant(qint64(id)), Variant(qint64(warehouseID)),
                              Variant(qint64(logID)), Variant(qint64(productID)),
                              Variant(qint64(printed ? 1 : 0))});
    }

    StockRows rows{db};
    FakePrintCommand fakePrinter;
    long wh = 0, dock = 0, cat = 0, product = 0, log = 0;
};

TEST_F(PalletTagsRun, NewPalletsAreMarkedPrintedOnlyWhenTheirJobPrinted)
{
    // The printer fails: the pallets are made, stay unprinted, and the routine says so.
    printCommand(false);
    EXPECT_FALSE(Create_PalletTags(station(), 2, wh, log, product, cat));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblPallet WHERE LogID = $1 AND "
                                    "Printed = 0 AND PalletID >= 200000"),
                     {Variant(qint64(log))}),
              2);

    // No new pallets, a working printer: both tags in one job, both marked printed.
    printCommand(true);
    EXPECT_TRUE(Create_PalletTags(station(), 0, wh, log, product, cat));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblPallet WHERE Printed = 0")), 0);
    const QString out = printout();
    EXPECT_EQ(out.count(QStringLiteral("job")), 1);
    EXPECT_EQ(out.count(QStringLiteral("^XA")), 2) << out.toStdString();

    // A receipt line's tags print again whenever asked, the new one with them.
    clearPrintout();
    EXPECT_TRUE(Create_PalletTags(station(), 1, wh, log, product, cat));
    EXPECT_EQ(printout().count(QStringLiteral("^XA")), 3);
    EXPECT_EQ(pallets(QStringLiteral("LogID <> 0")), QStringLiteral("200001:1,200002:1,200003:1"));
}

TEST_F(PalletTagsRun, ACounterNotSetUpMakesNoPallet)
{
    printCommand(true);
    // Below the first pallet number, or switched off ("NoRef"); the generic kind as well.
    for (const char *counter : {"5", "-1"}) {
        for (long productID : {product, 0L}) {
            SCOPED_TRACE(std::string(counter) + (productID ? " receipt" : " generic"));
            exec(QStringLiteral("UPDATE tblFoodBank SET PalletID = ") + QLatin1String(counter));
            dialogs.clear();
            EXPECT_FALSE(Create_PalletTags(station(), 3, wh, productID ? log : 0, productID, cat));
            EXPECT_TRUE(dialogs.wasShown(kCounterNotSet));
            EXPECT_TRUE(kCounterNotSet.startsWith(
                QStringLiteral("PalletID needs to be set in tblFoodbank. Contact the ZARN "
                               "person assigned to your bar code implementation!")));
            EXPECT_TRUE(kCounterNotSet.contains(QStringLiteral("Setup > Foodbank")));
            EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblPallet")), 0);
            EXPECT_TRUE(printout().isEmpty());
        }
    }
}

TEST_F(PalletTagsRun, GenericTagsPrintEveryUnprintedPalletOfTheWarehouseAndMarkTheReceiptLess)
{
    exec(QStringLiteral("UPDATE tblFoodBank SET PalletID = 100000"));
    const long other = rows.warehouse(QStringLiteral("North"));
    printer(other);
    pallet(90001, 0, 0, wh);         // generic, left unprinted by an earlier failed run
    pallet(90002, log, product, wh); // a receipt pallet not yet printed
    pallet(90003, 0, product, wh);   // a mass-pickup pallet not yet printed
    pallet(90004, 0, 0, other);      // another warehouse's
    pallet(90005, 0, 0, wh, true);   // printed already

    // The print fails: the new pallets stay, unprinted.
    printCommand(false);
    EXPECT_FALSE(Create_PalletTags(station(), 3, wh, 0, 0, cat));
    EXPECT_EQ(pallets(QStringLiteral("PalletID > 100000")),
              QStringLiteral("100001:0,100002:0,100003:0"));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblPallet WHERE PalletID > 100000 AND "
                                    "(LogID, ProductID, ProductCatID, OriginalQty) = (0, 0, 0, 0) "
                                    "AND UserName = 'ann' AND WarehouseID = $1"),
                     {Variant(qint64(wh))}),
              3);

    // Three more with a working printer: every unprinted pallet of the warehouse, the receipt
    // and mass-pickup ones included, each as a tag without product.
    printCommand(true);
    EXPECT_TRUE(Create_PalletTags(station(), 3, wh, 0, 0, cat));
    const QString out = printout();
    EXPECT_EQ(out.count(QStringLiteral("^XA")), 9);
    for (const char *id : {"90001", "90002", "90003", "100006"})
        EXPECT_TRUE(out.contains(QLatin1String(id))) << id;
    EXPECT_FALSE(out.contains(QLatin1String("90004")) || out.contains(QLatin1String("90005")));
    EXPECT_FALSE(out.contains(QLatin1String("BEANS"))) << out.toStdString();
    // Marked printed: the receipt-less ones; the receipt pallet waits for its receipt's tag.
    EXPECT_EQ(pallets(QStringLiteral("PalletID > 100000")),
              QStringLiteral("100001:1,100002:1,100003:1,100004:1,100005:1,100006:1"));
    EXPECT_EQ(pallets(QStringLiteral("PalletID < 100000")),
              QStringLiteral("90001:1,90002:0,90003:1,90004:0,90005:1"));
}

TEST_F(PalletTagsRun, MassPickupTagsPrintTheProductsUnprintedPalletsOnly)
{
    printCommand(true);
    pallet(90001, 0, 0, wh); // generic, unprinted
    EXPECT_TRUE(Create_PalletTags(station(), 2, wh, 0, product, cat));
    const QString out = printout();
    EXPECT_EQ(out.count(QStringLiteral("^XA")), 2);
    EXPECT_TRUE(out.contains(QStringLiteral("MassPickup"))) << out.toStdString();
    EXPECT_EQ(pallets(QStringLiteral("TRUE")), QStringLiteral("90001:0,200001:1,200002:1"));
}

// Two workstations make five generic tags each at the same moment.
TEST_F(PalletTagsRun, ConcurrentRunsTakeDistinctNumbers)
{
    printCommand(true);
    constexpr int kStations = 2;
    std::vector<std::unique_ptr<clsDataServer>> servers;
    std::vector<std::unique_ptr<ScriptedDialogs>> answers;
    for (int i = 0; i < kStations; ++i) {
        servers.push_back(std::make_unique<clsDataServer>());
        answers.push_back(std::make_unique<ScriptedDialogs>());
        servers.back()->setDialogs(answers.back().get());
        servers.back()->Set_SysID(1);
        ASSERT_TRUE(servers.back()->OpenCon_Data());
    }
    std::atomic<int> ready{0};
    std::vector<int> results(kStations, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kStations; ++i)
        threads.emplace_back([&, i] {
            Services s = station(QStringLiteral("clerk%1").arg(i));
            s.data = servers[size_t(i)].get();
            s.dialogs = answers[size_t(i)].get();
            ++ready;
            while (ready < kStations)
                std::this_thread::yield();
            try {
                results[size_t(i)] = Create_PalletTags(s, 5, wh, 0, 0, 0) ? 1 : 0;
            } catch (const std::exception &) {
                results[size_t(i)] = -2;
            }
        });
    for (auto &t : threads)
        t.join();
    for (int i = 0; i < kStations; ++i)
        EXPECT_EQ(results[size_t(i)], 1) << "station " << i;

    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(DISTINCT PalletID) FROM tblPallet")), 10);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblPallet")), 10);
    EXPECT_EQ(pallets(QStringLiteral("Printed = 0")), QString());
    for (int i = 0; i < kStations; ++i)
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblPallet WHERE UserName = $1"),
                         {QStringLiteral("clerk%1").arg(i)}),
                  5);
}

} // namespace
