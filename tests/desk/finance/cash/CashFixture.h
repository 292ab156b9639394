/*
 * Seeds the small set of books the cash tests share and hands its keys to them as members. SetUp
 * fills them in order, since agency A2 needs the key of A1 as its parent; B1 stands outside that
 * family. Tests then add invoices through order(), which returns the new order's key.
 */
#pragma once

#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/DataServerTest.h"

#include <gtest/gtest.h>

namespace quiv::test {

// A business database with one warehouse (receivables 1100, cash 1000) and two agencies, the
// second a child of the first; orders are added by the tests in a line each.
class CashFixture : public DataServerTest
{
protected:
    void SetUp() override
    {
        DataServerTest::SetUp();
        // The insert runs when the table is empty, so the update has a row to change. Dates after
        // 2026-01-31 up to 2026-12-31 are open, and OrderRef 500 makes 501 the first reference
        // given out.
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
        // The whole balance sits in SumMiscCost too, so sums recomputed from their parts after a
        // payment start from the same figure: 100 less a payment of 10 gives 90.
        exec(QStringLiteral("UPDATE tblOrder SET SumPCost = 0, SumSFee = 0, SumMiscCost = %2, "
                            "SumPCostGrant = 0, SumSFeeGrant = 0, SumMiscCostGrant = 0, "
                            "SumPayments = 0, Balance = %2 WHERE OrderID = %1")
                 .arg(o)
                 .arg(balance));
        return o;
    }

    long warehouse = 0, agency = 0, child = 0, other = 0;
};

} // namespace quiv::test
