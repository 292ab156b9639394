/*
 * Builds the business schema on the test's connection, creates the database routines in it and
 * reports creation failures before the test body runs. Fixtures derived from it call its SetUp()
 * first and then insert their own rows, since those need the tables. The helpers all go through
 * conn(), so setup, calls and checks share one connection.
 */
#pragma once

#include "database/routines/Creators.h"
#include "database/routines/RoutineScripts.h"
#include "dataserver/PgConnection.h"
#include "tests/fixtures/BusinessSchema.h"

#include <gtest/gtest.h>

namespace quiv::test {

// A business schema with the summary and allocation-limit routines in it.
class RoutinesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        createBusinessSchema(db);
        createRoutines();
    }

    // As the upgrade does it, with the inventory views between (the order creator's views read
    // them); the schema fixture may have made them all already, and making them again must be
    // harmless. Only failures of the routines tested here count.
    void createRoutines(const routines::RoutineContext &ctx = {})
    {
        // The results are merged so that one pass at the end sees the failures of all three
        // creators.
        routines::CreatorResult r = routines::CreateUpdateSumProcs(conn(), ctx);
        r.merge(routines::CreateInventoryViews(conn(), ctx));
        r.merge(routines::CreateOrderProcs(conn(), ctx));
        // Names are compared exactly, including case; a routine newly put under test needs its
        // name here for its creation failure to show.
        static const QStringList ours = {
            QStringLiteral("procUpdateAvailable"),
            QStringLiteral("procUpdateAvailableSet"),
            QStringLiteral("procUpdateSumOrderDet"),
            QStringLiteral("Get_Weight"),
            QStringLiteral("Get_AvailableQty"),
            QStringLiteral("procUpdateSumLogDet"),
            QStringLiteral("Get_OrderServiceFee"),
            QStringLiteral("Get_OrderPurchCost"),
            QStringLiteral("Get_AgencyProductPeriodUsage"),
            QStringLiteral("Get_AgencyLimitPeriodType"),
            QStringLiteral("Get_AgencyLimitOrderType"),
            QStringLiteral("Get_AgencyLogDetLimit"),
            QStringLiteral("QtyAvailToOrder"),
            QStringLiteral("GetReCheckAvaliableQty"),
            QStringLiteral("Get_AgencyProductCatPeriodUsage"),
            QStringLiteral("Get_AgencyCatLimitPeriodType"),
            QStringLiteral("Get_AgencyCatLimitOrderType"),
            QStringLiteral("QtyCatAvailToOrder"),
            QStringLiteral("IncrementDate"),
            QStringLiteral("IsOpen"),
            QStringLiteral("Get_AgencyLimitSystemType"),
            QStringLiteral("Get_VAP"),
            QStringLiteral("Get_NutritionDescription"),
            QStringLiteral("Get_NutritionIDS"),
            QStringLiteral("Get_GrantIsAvail"),
            QStringLiteral("Alloc_Limit_Remove"),
            QStringLiteral("Get_Alloc_Limit"),
            QStringLiteral("procUpdateAllocLimit"),
            QStringLiteral("procAllocLimitCombine"),
            routines::kSiteScriptName,
        };
        // The text before the first colon is taken as the routine's name. EXPECT rather than
        // ASSERT lets the loop go on, so one run lists every failure that counts.
        for (const QString &failure : r.failures)
            EXPECT_FALSE(ours.contains(failure.section(QLatin1Char(':'), 0, 0)))
                << failure.toStdString();
    }

    PgConnection &conn() { return db.data_db(); }
    void exec(const QString &sql) { conn().execute(sql); }
    // First column of the result. Use this rather than number() where NULL must be told from 0, as
    // a double cannot carry it.
    Variant value(const QString &sql) { return conn().query(sql).Fields(0); }
    double number(const QString &sql) { return value(sql).toDouble(); }

    // GoogleTest constructs a new fixture object for each test, so this member is not shared
    // between tests.
    TestSchemas db;
};

} // namespace quiv::test
