#include "dataserver/DataServerError.h"
#include "dataserver/clsDataServer.h"
#include "dataserver/clsSYSServer.h"
#include "tests/fixtures/CoreTables.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace quiv;
using quiv::test::TestSchemas;

namespace {

QString readLog(const TestSchemas &db)
{
    QFile f(db.stateDir() + QStringLiteral("/QUIVdebug.txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class Connections : public ::testing::Test
{
protected:
    void SetUp() override { quiv::test::createCoreTables(db); }
    TestSchemas db;
};

} // namespace

TEST(SysID, ZeroAndMissingMeanOne)
{
    clsDataServer ds;
    EXPECT_EQ(ds.sysID(), 0);
    ds.Check_SysID();
    EXPECT_EQ(ds.sysID(), 1);
    ds.Set_SysID(0);
    EXPECT_EQ(ds.sysID(), 1);
    ds.Set_SysID(7);
    ds.Check_SysID();
    EXPECT_EQ(ds.sysID(), 7);
    ds.Set_SysID();
    EXPECT_EQ(ds.sysID(), 1);
}

TEST_F(Connections, RegistryEntryOpensRowOneAndLogsMaskedPassword)
{
    db.setRegistry(db.sysConnect() + QStringLiteral(";Password=topsecret"));
    clsDataServer ds;
    EXPECT_EQ(ds.Connect_String(), QString());
    ds.Set_SysID(0);
    ASSERT_TRUE(ds.OpenCon_Data());
    EXPECT_EQ(ds.StoredRev(), QStringLiteral("1.00.0000"));
    EXPECT_EQ(ds.StoredPath(), QStringLiteral("/srv/quiv"));
    EXPECT_TRUE(ds.Connect_String().endsWith(QStringLiteral(";Provider=SQLOLEDB.1")));
    Recordset r;
    ASSERT_TRUE(ds.GetRst_Static(QStringLiteral("SELECT Name FROM tblFoodBank"), r));
    EXPECT_EQ(r.Fields(QStringLiteral("NAME")).toString(), QStringLiteral("Test"));

    const QString log = readLog(db);
    EXPECT_EQ(log.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(log.contains(QStringLiteral(" Trying with Registry Entry and DBPath='")));
    EXPECT_FALSE(log.contains(QStringLiteral("topsecret")));
    EXPECT_TRUE(log.contains(QStringLiteral("Password=****")));
}

TEST_F(Connections, FallsBackToTheFixedPathFile)
{
    db.setRegistry(QString());
    const QString etc = qEnvironmentVariable("QUIV_ETC_DIR");
    QDir().mkpath(etc);
    QFile ini(etc + QStringLiteral("/quivconsole.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write((db.sysConnect() + QStringLiteral("\nanything else\n")).toUtf8());
    ini.close();

    clsDataServer ds;
    ASSERT_TRUE(ds.OpenCon_Data());
    EXPECT_TRUE(readLog(db).contains(QStringLiteral("Trying with Hard Coded Path")));
}

TEST_F(Connections, NoSourceFailsWithTheFileErrorAndLeavesTheRegistryLine)
{
    db.setRegistry(QString());
    clsDataServer ds;
    try {
        ds.OpenCon_Data();
        FAIL() << "opened without a connection string";
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.source(), QStringLiteral("QUIVDataServer"));
    }
    EXPECT_TRUE(readLog(db).contains(QStringLiteral("Trying with Registry Entry and DBPath=''")));
}

TEST_F(Connections, MissingConnectionRowFailsWithTheDataServerSource)
{
    db.setRegistry(db.sysConnect());
    clsDataServer ds;
    ds.Set_SysID(99);
    try {
        ds.OpenCon_Data();
        FAIL() << "opened a connection record that does not exist";
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.source(), QStringLiteral("QUIVDataServer"));
    }
}

TEST_F(Connections, SecondOpeningSwitchesToTheNewRecord)
{
    db.setRegistry(db.sysConnect());
    db.sys_db().execute(QStringLiteral(
        "INSERT INTO tblSystem1 (SysID, FileDSNPath, DBPath, Provider, EXEPath, CurrentVersion, "
        "ReportsDSN, ReportsPath) SELECT 2, FileDSNPath, DBPath, '', '/other', '2.00.0000', "
        "'', '' FROM tblSystem1 WHERE SysID = 1"));
    clsDataServer ds;
    ASSERT_TRUE(ds.OpenCon_Data());
    ds.Set_SysID(2);
    ASSERT_TRUE(ds.OpenCon_Data());
    EXPECT_EQ(ds.StoredRev(), QStringLiteral("2.00.0000"));
    EXPECT_EQ(ds.StoredPath(), QStringLiteral("/other"));
    EXPECT_TRUE(ds.Connect_String().endsWith(QLatin1Char(';'))); // empty provider
}

TEST_F(Connections, MembersBeforeOpeningFailWithTheirClassSource)
{
    clsDataServer ds;
    try {
        ds.Execute_SQL(QStringLiteral("SELECT 1"));
        FAIL();
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.source(), QStringLiteral("QUIVDataServer"));
    }
}

TEST_F(Connections, SystemAndReportServersUseOnlyTheRegistry)
{
    db.setRegistry(QString());
    clsSYSServer sys;
    clsReportServer rpt;
    try {
        sys.OpenCon_SYS();
        FAIL();
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.source(), QStringLiteral("VAZUZORIdivud"));
    }
    try {
        rpt.OpenCon_Rpt();
        FAIL();
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.source(), QStringLiteral("ROZORAZAvuvav"));
    }

    db.setRegistry(db.sysConnect());
    ASSERT_TRUE(sys.OpenCon_SYS());
    EXPECT_EQ(sys.Connect_String(), db.sysConnect());
    Recordset r;
    ASSERT_TRUE(sys.GetRst_SYS(QStringLiteral("SELECT ConnectionName FROM tblSystem1"), r));
    EXPECT_EQ(r.Fields(0).toString(), QStringLiteral("Main"));
    try {
        sys.GetRst_SYS(QStringLiteral("SELECT * FROM tblNoSuchTable"), r);
        FAIL();
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.source(), QStringLiteral("VAZUZORIdivud"));
    }

    ASSERT_TRUE(rpt.OpenCon_Rpt());
    EXPECT_EQ(rpt.Connect_Reports(), QStringLiteral("DSN=Reports"));
    EXPECT_EQ(rpt.Reports_Path(), QStringLiteral("/srv/reports"));
    EXPECT_EQ(rpt.Custom_Reports_Path(), QString());
}
