#pragma once

#include "dataserver/DataServerError.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/DataServerTest.h"
#include "tests/fixtures/StockRows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quiv::test {

// A business schema with a data server on it, a warehouse "Main" with a "BULK" location that is
// its default, a category, a donor, an agency and a receipt R1.
class StockTest : public DataServerTest
{
protected:
    void SetUp() override
    {
        DataServerTest::SetUp();
        wh = rows.warehouse();
        bulk = rows.location(wh, QStringLiteral("B1"));
        rows.defaultLocation(wh, bulk);
        cat = rows.category();
        donor = rows.donor();
        agency = rows.agency();
        r1 = rows.receipt(wh, QStringLiteral("R1"), QStringLiteral("Receipt"), donor);
    }

    PgConnection &c() { return db.data_db(); }
    long number(const QString &sql) { return long(value(sql).toLong()); }
    double real(const QString &sql) { return value(sql).toDouble(); }
    QString text(const QString &sql) { return value(sql).toString(); }

    // A receipt line of product p on receipt log, with the given requested/received quantity.
    void line(long log, long p, int qty, const QString &expires = {},
              const QString &receivedOn = QStringLiteral("2024-01-01"))
    {
        StockRows::Line l;
        l.logID = log;
        l.productID = p;
        l.categoryID = cat;
        l.requested = qty;
        l.received = qty;
        l.expires = expires;
        l.receivedOn = receivedOn;
        rows.line(l);
    }
    long place(long log, long p, int qty, double weight = 1, long location = 0, long pallet = 0)
    {
        StockRows::Placement pl;
        pl.logID = log;
        pl.productID = p;
        pl.categoryID = cat;
        pl.warehouseID = wh;
        pl.locationID = location ? location : bulk;
        pl.palletID = pallet;
        pl.quantity = qty;
        pl.weight = weight;
        return rows.placement(pl);
    }
    // Every receipt line's sums and every product's availability as the placement rows give
    // them: the stock as receiving leaves it, which a commitment moves from.
    void sumAll()
    {
        exec(QStringLiteral(
            "SELECT procUpdateSumLogDetSet(array_agg(LogID), array_agg(ProductID)) "
            "FROM tblLogDet; SELECT procUpdateAvailableSet(array_agg(x.WarehouseID), "
            "array_agg(x.ProductID), 0) FROM (SELECT DISTINCT WarehouseID, "
            "ProductID FROM tblLogDetDet) x"));
    }
    // Runs work(station, i) for `count` workstations at once, each with a data server and a
    // connection of its own, started together; what each failed with (empty when it did not).
    std::vector<std::string> atOnce(int count,
                                    const std::function<void(clsDataServer &, int)> &work)
    {
        std::vector<std::unique_ptr<clsDataServer>> servers;
        std::vector<std::unique_ptr<ScriptedDialogs>> answers;
        std::vector<std::string> failures(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            servers.push_back(std::make_unique<clsDataServer>());
            answers.push_back(std::make_unique<ScriptedDialogs>());
            if (!servers.back()->OpenCon_Data())
                failures[size_t(i)] = "no connection";
            servers.back()->setDialogs(answers.back().get());
        }
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i)
            threads.emplace_back([&, i] {
                ++ready;
                while (ready < count)
                    std::this_thread::yield();
                if (!failures[size_t(i)].empty())
                    return;
                try {
                    work(*servers[size_t(i)], i);
                } catch (const std::exception &e) {
                    failures[size_t(i)] = e.what();
                }
            });
        for (auto &t : threads)
            t.join();
        return failures;
    }
    QString row(long id, const char *column)
    {
        return QStringLiteral("SELECT %1 FROM tblLogDetDet WHERE LogDetDetID = %2")
            .arg(QLatin1String(column))
            .arg(id);
    }
    // The balance check over every receipt line: true when it warned about none.
    bool balanced()
    {
        shown.clear();
        ds.Find_Unbalanced_Records(QStringLiteral("Check"), QString());
        return shown.shown().isEmpty();
    }

    // Makes every statement of the given kind (INSERT, UPDATE, DELETE, or several joined by OR)
    // on a table fail, as a connection killed at that point would: the member must leave the
    // stock as it found it.
    void failOn(const QString &table, const QString &ops)
    {
        exec(QStringLiteral("CREATE OR REPLACE FUNCTION quiv_test_fail() RETURNS trigger "
                            "LANGUAGE plpgsql AS $f$ BEGIN RAISE EXCEPTION 'killed'; END $f$; "
                            "CREATE TRIGGER quiv_test_fail_%1 BEFORE %2 ON %1 FOR EACH ROW "
                            "EXECUTE FUNCTION quiv_test_fail()")
                 .arg(table, ops));
    }
    void stopFailing(const QString &table)
    {
        exec(QStringLiteral("DROP TRIGGER quiv_test_fail_%1 ON %1").arg(table));
    }
    // Every placement, journal, pallet and picking value a stock member may change.
    QString stockState()
    {
        return text(QStringLiteral(
            "SELECT (SELECT COALESCE(string_agg(concat_ws(':', LogDetDetID, Quantity, Weight, "
            "PalletID, OrderDetID, FBODetID, PickedQty, PickedDate, LocationID), ',' ORDER BY "
            "LogDetDetID), '') FROM tblLogDetDet) || '|' || (SELECT COUNT(*) FROM tblLogAdjust) "
            "|| '|' || (SELECT COALESCE(string_agg(concat_ws(':', PalletID, OriginalQty, "
            "Printed), ',' ORDER BY PalletID), '') FROM tblPallet) || '|' || (SELECT "
            "COALESCE(string_agg(concat_ws(':', OrderDetID, PickedQty, PickedCompleteDate), ',' "
            "ORDER BY OrderDetID), '') FROM tblOrderDet) || '|' || (SELECT COALESCE(string_agg("
            "concat_ws(':', LogID, ProductID, QuantityReceived, LastShipDate), ',' ORDER BY "
            "LogID, ProductID), '') FROM tblLogDet)"));
    }

    StockRows rows{db};
    long wh = 0, bulk = 0, cat = 0, donor = 0, agency = 0, r1 = 0;
};

} // namespace quiv::test
