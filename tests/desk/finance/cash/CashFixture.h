#pragma once

#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/CoreTables.h"

#include <gtest/gtest.h>

namespace quiv::test {

// A business database with one warehouse (receivables 1100, cash 1000) and two agencies, the
// second a child of the first; orders are added by the tests in a line each.
class CashFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        createBusinessSchema(db);
        createConnectionRecord(db);
        db.setRegistry(db.sysConnect());
        ASSERT_TRUE(ds.OpenCon_Data());
        ds.setDialogs(&shown);
        exec("INSERT INTO tblFoodbank (TransCloseDate) SELECT NULL WHERE NOT EXISTS "
             "(SELECT 1 FROM tblFoodbank); UPDATE tblFoodbank SET TransCloseDate = '2026-01-31', "
             "TransEndDate = '2026-12-31', OrderRef = 500, OrderRefBegin = 0");
        warehouse = key("INSERT INTO tblWarehouse (WarehouseName, GLARAcct, GLCashAcct) VALUES "
                        "('Main', '1100', '1000') RETURNING WarehouseID");
        agency = key("INSERT INTO tblAgency (AgencyRef, AgencyName, LateCharge) VALUES ('A1', "
                     "'Pantry', 1) RETURNING AgencyID");
        child = key(QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName, "
                                   "ParentAgencyID) VALUES ('A2', 'Shelter', %1) RETURNING "
                                   "AgencyID")
                        .arg(agency));
        other = key("INSERT INTO tblAgency (AgencyRef, AgencyName) VALUES ('B1', 'Kitchen') "
                    "RETURNING AgencyID");
    }

    void exec(const QString &sql) { db.data_db().execute(sql); }
    void exec(const char *sql) { exec(QString::fromUtf8(sql)); }
    Variant value(const QString &sql) { return db.data_db().query(sql).Fields(0); }
    Variant value(const char *sql) { return value(QString::fromUtf8(sql)); }
    long key(const QString &sql) { return long(value(sql).toLong()); }
    long key(const char *sql) { return key(QString::fromUtf8(sql)); }
    double number(const QString &sql) { return value(sql).toDouble(); }
    double number(const char *sql) { return number(QString::fromUtf8(sql)); }

    // An order of `agencyID` owing `balance` (its misc charges), picked up on `pickup`.
    long order(const QString &ref, double balance, const QString &pickup, long agencyID = 0,
               bool pickedUp = true)
    {
        const long o = key(QStringLiteral("INSERT INTO tblOrder (OrderRef, AgencyID, "
                                          "WarehouseID, PickedUp, PickUpDate, OrderType) VALUES "
                                          "('%1', %2, %3, %4, '%5', 'Order') RETURNING OrderID")
                               .arg(ref)
                               .arg(agencyID ? agencyID : agency)
                               .arg(warehouse)
                               .arg(pickedUp ? 1 : 0)
                               .arg(pickup));
        exec(QStringLiteral("UPDATE tblOrder SET SumPCost = 0, SumSFee = 0, SumMiscCost = %2, "
                            "SumPCostGrant = 0, SumSFeeGrant = 0, SumMiscCostGrant = 0, "
                            "SumPayments = 0, Balance = %2 WHERE OrderID = %1")
                 .arg(o)
                 .arg(balance));
        return o;
    }

    TestSchemas db;
    clsDataServer ds;
    ScriptedDialogs shown;
    long warehouse = 0, agency = 0, child = 0, other = 0;
};

} // namespace quiv::test
