/*
 * Seeds the rows that the grant tests share and gives them one-call builders for grants, orders,
 * order lines and misc charges. SetUp has to run before the builders, because grant, order and
 * line put the ids it stored into their SQL. A builder inserts its rows and returns the new key
 * without applying a grant, so the test makes that call itself and reads a line's outcome back
 * through rows. Amounts are passed as plain currency doubles, while Money::fromUnits in the tests
 * counts ten-thousandths.
 */
#pragma once

#include "dataserver/facade/clsDataServer.h"
#include "dataserver/grants/GrantApplication.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/DataServerTest.h"

#include <gtest/gtest.h>

namespace quiv::test {

// A business database with one agency, one product category and a covered product; grants,
// orders and lines are added by the tests in a line each.
class GrantFixture : public DataServerTest
{
protected:
    void SetUp() override
    {
        DataServerTest::SetUp();
        // The insert adds a row only when the table is empty, so the update has a row to work on
        // and both dates end up null whatever was there before.
        exec("INSERT INTO tblFoodbank (TransCloseDate) SELECT NULL WHERE NOT EXISTS "
             "(SELECT 1 FROM tblFoodbank); UPDATE tblFoodbank SET TransCloseDate = NULL, "
             "GrantPostDate = NULL");
        agency = key("INSERT INTO tblAgency (AgencyRef) VALUES ('A') RETURNING AgencyID");
        cat = key("INSERT INTO tblProductCat (ProductCatName) VALUES ('Dry') "
                  "RETURNING ProductCatID");
        product = key(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductCatID, "
                                     "CoveredByGrant, ClassID) VALUES ('P', %1, 1, 'CAN') "
                                     "RETURNING ProductID")
                          .arg(cat));
    }

    // A grant covering the category (costs and fees) and misc charges, with an allotment of
    // the agency; `amount` on the grant (pooled) or on the allotment (per agency, the grant
    // itself holding `grantAmount`).
    long grant(const QString &ref, double amount, bool pooled, int firstPriority = 1,
               double grantAmount = 100000, const QString &expires = QStringLiteral("NULL"))
    {
        // A pooled grant of 1000 stores 1000 here and 0 on the allotment; a per-agency one of 20
        // with grantAmount 100 stores 100 here and 20 on the allotment.
        const long g = key(QStringLiteral("INSERT INTO tblGrant (GrantRef, Active, AgencyPooled, "
                                          "InitialGrant, FirstPriority, Priority, "
                                          "CoversMiscCharges) VALUES ('%1', 1, %2, %3, %4, 1, 1) "
                                          "RETURNING GrantID")
                               .arg(ref)
                               .arg(pooled ? 1 : 0)
                               .arg(pooled ? amount : grantAmount)
                               .arg(firstPriority));
        // `expires` goes into the SQL as it stands, so a date has to arrive with its own quotes;
        // the default is the bare word NULL.
        exec(QStringLiteral("INSERT INTO tblGrantXAgency (GrantID, AgencyID, Eligible, "
                            "InitialGrant, Expires) VALUES (%1, %2, 1, %3, %4); "
                            "INSERT INTO tblGrantXProdCat (GrantID, ProductCatID, CoversCosts, "
                            "CoversServiceFees) VALUES (%1, %5, 1, 1)")
                 .arg(g)
                 .arg(agency)
                 .arg(pooled ? 0 : amount)
                 .arg(expires)
                 .arg(cat));
        return g;
    }
    long order(const QString &pickup = QStringLiteral("2026-03-02 10:00"), long agencyID = 0)
    {
        // An agencyID of 0 stands for the fixture's own agency.
        return key(QStringLiteral("INSERT INTO tblOrder (AgencyID, PickUpDate) VALUES (%1, "
                                  "'%2') RETURNING OrderID")
                       .arg(agencyID ? agencyID : agency)
                       .arg(pickup));
    }
    long line(long orderID, double cost, double fee)
    {
        return key(QStringLiteral("INSERT INTO tblOrderDet (OrderID, ProductID, ProductCatID, "
                                  "SumPCost, SumSFee) VALUES (%1, %2, %3, %4, %5) "
                                  "RETURNING OrderDetID")
                       .arg(orderID)
                       .arg(product)
                       .arg(cat)
                       .arg(cost)
                       .arg(fee));
    }
    long misc(long orderID, double cost)
    {
        return key(QStringLiteral("INSERT INTO tblOrderMisc (OrderID, MiscCost) VALUES (%1, %2) "
                                  "RETURNING OrderMiscID")
                       .arg(orderID)
                       .arg(cost));
    }
    // The rows of a line: "GrantRef:CostType:Applied" in the order written.
    QStringList rows(long orderDetID)
    {
        // Ordering by OrderDetGrantID makes the list show which grant was spent first, and the
        // fixed two decimals let a test compare plain text such as "POOL:Purchase Cost:10.00".
        QStringList out;
        for (Recordset r = db.data_db().query(
                 QStringLiteral("SELECT g.GrantRef || ':' || a.CostType || ':' || "
                                "to_char(a.Applied, 'FM999990.00') FROM tblOrderDetGrant a "
                                "JOIN tblGrant g ON g.GrantID = a.GrantID WHERE a.OrderDetID = "
                                "%1 ORDER BY a.OrderDetGrantID")
                     .arg(orderDetID));
             !r.eof(); r.MoveNext())
            out << r.Fields(0).toString();
        return out;
    }

    grants::Writer writer() const
    {
        // A fixed user and time keep what is written independent of the clock.
        return {QStringLiteral("ann"), QDateTime(QDate(2026, 3, 1), QTime(9, 30))};
    }

    long agency = 0, cat = 0, product = 0;
};

} // namespace quiv::test
