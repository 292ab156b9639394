#include "dataserver/ConnectionString.h"
#include "dataserver/DataServerError.h"
#include "dataserver/SharedConnections.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/settings/Settings.h"
#include "tests/fixtures/CoreTables.h"
#include "tests/fixtures/DataServerTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <functional>
#include <string_view>

using namespace quiv;
using quiv::test::TestSchemas;

namespace {

QString readLog(const TestSchemas &db)
{
    QFile f(db.stateDir() + QStringLiteral("/QUIVdebug.txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A quivconsole.ini with `text` in `folder`.
void writeConnectionFile(const QString &folder, const QString &text)
{
    QDir().mkpath(folder);
    QFile ini(folder + QStringLiteral("/quivconsole.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(text.toUtf8());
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

// The log is its owner's alone, also when an earlier one was readable by others.
TEST_F(Connections, TheConnectionLogIsTheOwnersOnly)
{
    const QString path = db.stateDir() + QStringLiteral("/QUIVdebug.txt");
    QDir().mkpath(db.stateDir());
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                    | QFile::ReadOther);
    db.setRegistry(db.sysConnect());
    clsDataServer ds;
    ASSERT_TRUE(ds.OpenCon_Data());
    EXPECT_FALSE(readLog(db).isEmpty());
    EXPECT_EQ(QFileInfo(path).permissions()
                  & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

// The log holds the latest attempt alone, also after a longer one.
TEST_F(Connections, TheConnectionLogKeepsNothingOfALongerEarlierOne)
{
    QDir().mkpath(db.stateDir());
    {
        QFile old(db.stateDir() + QStringLiteral("/QUIVdebug.txt"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(4000, '#') + "\nan earlier line\n");
    }
    db.setRegistry(db.sysConnect());
    clsDataServer ds;
    ASSERT_TRUE(ds.OpenCon_Data());
    const QString log = readLog(db);
    EXPECT_EQ(log.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(log.endsWith(QStringLiteral("'\n")));
    EXPECT_FALSE(log.contains(QLatin1Char('#')));
    EXPECT_FALSE(log.contains(QStringLiteral("an earlier line")));
}

TEST_F(Connections, FallsBackToTheFixedPathFile)
{
    db.setRegistry(QString());
    writeConnectionFile(qEnvironmentVariable("QUIV_ETC_DIR"),
                        db.sysConnect() + QStringLiteral("\nanything else\n"));

    clsDataServer ds;
    ASSERT_TRUE(ds.OpenCon_Data());
    EXPECT_TRUE(readLog(db).contains(QStringLiteral("Trying with Hard Coded Path")));
}

TEST_F(Connections, WithoutAFileBesideTheProgramTheUsersConfigFileIsItsOwn)
{
    db.setRegistry(QString());
    writeConnectionFile(db.configDir(), db.sysConnect() + QLatin1Char('\n'));

    clsDataServer ds;
    ASSERT_TRUE(ds.OpenCon_Data());
    EXPECT_TRUE(readLog(db).contains(QStringLiteral("Trying with App Path")));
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

// A system database that lacks the record is what the failure tells, not the connection file
// looked for after it; a server that cannot be reached still ends in the file's error.
TEST_F(Connections, MissingConnectionRowIsToldRatherThanTheLastFileLookedFor)
{
    const struct
    {
        const char *name;
        QString registry;
        long number;
        QString says;
    } cases[] = {
        {"record missing", db.sysConnect(), 3021,
         QStringLiteral("There is no connection record 99 in tblSystem1.")},
        {"server stopped", QStringLiteral("host=/nonexistent;dbname=none"), 53,
         QStringLiteral("File not found: ")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db.setRegistry(c.registry);
        clsDataServer ds;
        ds.Set_SysID(99);
        try {
            ds.OpenCon_Data();
            ADD_FAILURE() << "opened a connection record that does not exist";
        } catch (const DataServerError &e) {
            EXPECT_EQ(e.source(), QStringLiteral("QUIVDataServer"));
            EXPECT_EQ(e.number(), c.number);
            EXPECT_TRUE(e.description().startsWith(c.says)) << e.description().toStdString();
        }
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

namespace {

// The business and system connections of one program, whose sessions the server ends the way a
// restart ends them.
class Reconnect : public quiv::test::CoreDataServerTest
{
protected:
    void SetUp() override
    {
        CoreDataServerTest::SetUp();
        ASSERT_TRUE(sys.OpenCon_SYS());
    }
    static qint64 pidOf(PgConnection &c)
    {
        return c.query(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).toLong();
    }
    // Ends the session as a server shut-down does, and waits until it is gone.
    void endSession(PgConnection &c)
    {
        db.data_db().execute(QStringLiteral("SELECT pg_terminate_backend(%1, 5000)").arg(pidOf(c)));
    }

    clsSYSServer sys;
};

} // namespace

TEST_F(Reconnect, EveryMemberWorksAgainAfterTheServerEndedTheSession)
{
    const struct
    {
        const char *member;
        std::function<void()> call;
    } rows[] = {
        {"GetRst_Static",
         [&] {
             Recordset r;
             ds.GetRst_Static(QStringLiteral("SELECT 1"), r);
         }},
        {"Execute_SQL",
         [&] { ds.Execute_SQL(QStringLiteral("UPDATE tblFoodBank SET Name = 'x'")); }},
        {"PutRst",
         [&] {
             FieldList f;
             f.add(QStringLiteral("Name"), QStringLiteral("n"));
             ds.PutRst(QStringLiteral("SELECT * FROM tblSample WHERE SampleID = 0"), f, 1,
                       QStringLiteral("AddNew"));
         }},
        {"RecordLockAdd",
         [&] {
             QString user = QStringLiteral("me");
             ASSERT_TRUE(
                 ds.RecordLockAdd(QStringLiteral("tblLog"), user, QStringLiteral("1")).toBool());
         }},
        {"Get_NewRef",
         [&] {
             Variant ref;
             ds.Get_NewRef(QStringLiteral("DONOR"), ref);
         }},
        {"a Transaction",
         [&] {
             Transaction t(ds.connection());
             ds.Execute_SQL(QStringLiteral("SELECT 1"));
             t.commit();
         }},
        {"GetRst_SYS",
         [&] {
             Recordset r;
             sys.GetRst_SYS(QStringLiteral("SELECT 1"), r);
         }},
        {"Execute_SQL of the system server", [&] { sys.Execute_SQL(QStringLiteral("SELECT 1")); }},
        {"PutRst of the system server",
         [&] {
             FieldList f;
             f.add(QStringLiteral("ConnectionName"), QStringLiteral("Main"));
             sys.PutRst(QStringLiteral("SELECT * FROM tblSystem1 WHERE SysID = 1"), f, 1,
                        QStringLiteral("Edit"));
         }},
    };
    for (const auto &r : rows) {
        endSession(ds.connection());
        endSession(sys.connection());
        EXPECT_NO_THROW(r.call()) << r.member;
    }
}

TEST_F(Reconnect, InsideATransactionTheLostSessionFailsTheWorkOnly)
{
    PgConnection &c = ds.connection();
    try {
        Transaction tx(c);
        c.execute(QStringLiteral("INSERT INTO tblDonor (DonorRef) VALUES ('lost')"));
        endSession(c);
        c.execute(QStringLiteral("INSERT INTO tblDonor (DonorRef) VALUES ('lost too')"));
        tx.commit();
        FAIL() << "the transaction went on in a new session";
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.kind(), ErrorKind::ConnectionLost);
    }
    EXPECT_EQ(c.transactionDepth(), 0);
    Recordset r;
    ASSERT_TRUE(ds.GetRst_Static(QStringLiteral("SELECT count(*) FROM tblDonor"), r));
    EXPECT_EQ(r.Fields(0).toLong(), 0);
}

TEST_F(Reconnect, GetRstStaticRunsOnlyAReadOnlyStatementAgain)
{
    // The first try loses its session half-way; a read-only statement is run again and the
    // caller sees no error.
    ds.connection().execute(QStringLiteral("SET quiv.end_me = 'yes'"));
    Recordset r;
    ASSERT_TRUE(ds.GetRst_Static(
        QStringLiteral("SELECT 42 AS v, CASE WHEN current_setting('quiv.end_me', true) = 'yes' "
                       "THEN pg_terminate_backend(pg_backend_pid()) END AS k"),
        r));
    EXPECT_EQ(r.Fields(QStringLiteral("v")).toLong(), 42);

    // A statement that changed something before it failed is not repeated: the caller gets the
    // failure, and the change happened once.
    db.data_db().execute(QStringLiteral("CREATE SEQUENCE seqProbe"));
    ds.connection().execute(QStringLiteral("SET quiv.end_me = 'yes'"));
    try {
        ds.GetRst_Static(QStringLiteral("SELECT nextval('seqProbe'), CASE WHEN current_setting("
                                        "'quiv.end_me', true) = 'yes' THEN "
                                        "pg_terminate_backend(pg_backend_pid()) END"),
                         r);
        FAIL() << "the statement was run again";
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.kind(), ErrorKind::ConnectionLost);
    }
    EXPECT_EQ(
        db.data_db().query(QStringLiteral("SELECT last_value FROM seqProbe")).Fields(0).toLong(),
        1);
}

TEST(ConnectionStrings, MaskHidesEveryPasswordValueWhole)
{
    const struct
    {
        const char *text;
        const char *masked;
    } rows[] = {
        {"Data Source=h;Password=secret;User ID=u", "Data Source=h;Password=****;User ID=u"},
        {"pwd=\"se;cr=et\";User ID=u", "pwd=****;User ID=u"},
        {"Password='it''s;x';dbname=q", "Password=****;dbname=q"},
        {"sslpassword=keypass;sslkey=/k", "sslpassword=****;sslkey=/k"},
        {"PASSWORD = 'spaced' ;x=1", "PASSWORD =****;x=1"},
        {"Pass Word=secret;User ID=u", "Pass Word=****;User ID=u"},
        {"ssl_password=secret", "ssl_password=****"},
        {"PassWd=secret", "PassWd=****"},
        // a libpq URI keeps its user and host, never its password
        {"postgresql://ann:secret@db.example:5432/quiv",
         "postgresql://ann:****@db.example:5432/quiv"},
        {"dbname=postgres://ann:s%40cret@h/q;Application Name=x",
         "dbname=postgres://ann:****@h/q;Application Name=x"},
        {"postgresql://h/q?user=ann&password=secret&sslmode=require",
         "postgresql://h/q?user=ann&password=****&sslmode=require"},
        {"postgresql://ann@h/q", "postgresql://ann@h/q"},
        {"postgresql://h/q?user=ann&SSLPassWord=secret",
         "postgresql://h/q?user=ann&SSLPassWord=****"},
        {"Pass\tWord=secret;User ID=u", "Pass\tWord=****;User ID=u"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(ConnectionString::masked(QLatin1String(r.text)), QLatin1String(r.masked))
            << r.text;
    // The values are read the same way to connect.
    EXPECT_EQ(
        ConnectionString(QStringLiteral("pwd=\"se;cr=et\";User ID=u")).value(QStringLiteral("pwd")),
        QStringLiteral("se;cr=et"));
    EXPECT_EQ(ConnectionString(QStringLiteral("Password='it''s;x';dbname=q"))
                  .value(QStringLiteral("dbname")),
              QStringLiteral("q"));
}

TEST(ConnectionStrings, TheRecordsConnectionSignsInAsTheWorkstationsOwnLogin)
{
    const QString record = QStringLiteral(
        "host=db.lan;User ID=quiv;sslmode=verify-full;;Initial Catalog=quivdata;Provider=x");
    const struct
    {
        const char *workstation;
        const char *user; // libpq's user
    } rows[] = {
        {"host=db.lan;User ID=quiv_staff;Initial Catalog=quivsystem", "quiv_staff"},
        {"host=db.lan;UID=quiv_admin;Initial Catalog=quivsystem", "quiv_admin"},
        {"host=db.lan;user=clerk1;Initial Catalog=quivsystem", "clerk1"},
        // None named: the record's stands.
        {"host=db.lan;Initial Catalog=quivsystem", "quiv"},
    };
    for (const auto &r : rows) {
        QMap<QByteArray, QByteArray> params;
        for (const auto &[k, v] :
             ConnectionString(ConnectionString::withUserOf(record, QLatin1String(r.workstation)))
                 .libpqParams(0))
            params.insert(k, v);
        EXPECT_EQ(params.value("user"), QByteArray(r.user)) << r.workstation;
        EXPECT_EQ(params.value("sslmode"), QByteArray("verify-full")) << r.workstation;
    }
}

TEST(ConnectionStrings, AnotherServerKeepsEverySettingButTheServer)
{
    const struct
    {
        const char *text;
        const char *moved;
    } rows[] = {
        // The site's connection: TLS, CA and user stay, in their places.
        {"host=db.lan;port=5432;User ID=quiv;dbname=quiv;Initial Catalog=quivsystem;"
         "sslmode=verify-full;sslrootcert=/etc/quiv/root.crt",
         "host=local1;port=5432;User ID=quiv;dbname=quiv;Initial Catalog=quivsystem;"
         "sslmode=verify-full;sslrootcert=/etc/quiv/root.crt"},
        // The original's names for the server, a port after a comma, and an address that
        // would still lead to the old server.
        {"Data Source=db.lan,5433;sslmode=require;hostaddr=10.0.0.9;User ID=u",
         "host=local1;port=5433;sslmode=require;User ID=u"},
        {"Server = db.lan ;port=6000", "host=local1;port=6000"},
        // No server named at all: one is added at the end.
        {"sslmode=verify-ca;sslrootcert='/a b/ca.crt'",
         "sslmode=verify-ca;sslrootcert='/a b/ca.crt';host=local1"},
        // A quoted value with ";" before the server is not cut.
        {"application_name='a;b';Data Source=x;sslmode=require",
         "application_name='a;b';host=local1;sslmode=require"},
    };
    for (const auto &r : rows) {
        const QString moved =
            ConnectionString::withServer(QLatin1String(r.text), QStringLiteral("local1"));
        EXPECT_EQ(moved, QLatin1String(r.moved)) << r.text;
        // What libpq is given names the new server and keeps the TLS settings.
        QMap<QByteArray, QByteArray> params;
        for (const auto &[k, v] : ConnectionString(moved).libpqParams(0))
            params.insert(k, v);
        EXPECT_EQ(params.value("host"), QByteArray("local1")) << r.text;
        EXPECT_FALSE(params.contains("hostaddr")) << r.text;
        EXPECT_EQ(params.value("sslmode"),
                  ConnectionString(QLatin1String(r.text)).value(QStringLiteral("sslmode")).toUtf8())
            << r.text;
    }
}

TEST_F(Connections, TheSettingsFileWithTheConnectionStringIsTheOwnersOnly)
{
    db.setRegistry(db.sysConnect() + QStringLiteral(";Password=topsecret"));
    const QFileInfo file(quiv::settings::configRoot() + QStringLiteral("/QUIVDataServer.ini"));
    ASSERT_TRUE(file.exists());
    EXPECT_EQ(file.permissions()
                  & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    db.setRegistry(db.sysConnect());
    EXPECT_EQ(QFileInfo(file.filePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
              QFile::Permissions());
}

// What a worker read ahead stands for the same statement asked once outside a transaction, and
// only until the session sends anything else; a statement inside a transaction and one that
// failed ahead go to the server.
TEST_F(Connections, AStatementReadAheadIsTakenOnceUntilTheSessionSendsAnother)
{
    const QString name = QStringLiteral("SELECT Name FROM tblFoodBank");
    const QString broken = QStringLiteral("SELECT NoSuchColumn FROM tblFoodBank");
    const auto rename = [this](const char *to) {
        db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET Name = $1"),
                             {QString::fromLatin1(to)});
    };
    const struct
    {
        const char *name;
        std::function<void(PgConnection &)> between; // on the session, after the read
        const char *seen;                            // by the statement asked after
    } rows[] = {
        {"taken", [](PgConnection &) {}, "Ahead"},
        {"after another statement", [](PgConnection &c) { c.query(QStringLiteral("SELECT 1")); },
         "Later"},
        {"after a write", [](PgConnection &c) { c.execute(QStringLiteral("SELECT 1")); }, "Later"},
        {"forgotten", [](PgConnection &c) { c.forgetReadAhead(); }, "Later"},
        {"inside a transaction", [](PgConnection &) {}, "Later"},
    };
    for (const auto &r : rows) {
        rename("Ahead");
        const auto c = PgConnection::connect(db.dataConnect());
        c->readAhead({name, broken});
        rename("Later");
        r.between(*c);
        const qint64 sent = c->statementCount();
        if (std::string_view(r.name) == "inside a transaction") {
            Transaction t(*c);
            EXPECT_EQ(c->query(name).Fields(0).toString(), QLatin1String(r.seen)) << r.name;
        } else {
            EXPECT_EQ(c->query(name).Fields(0).toString(), QLatin1String(r.seen)) << r.name;
        }
        // Once only: asked again, it is the server's answer.
        EXPECT_EQ(c->query(name).Fields(0).toString(), QStringLiteral("Later")) << r.name;
        if (std::string_view(r.seen) == "Ahead") {
            EXPECT_EQ(c->statementCount() - sent, 1) << r.name;
        }
    }
    // A statement that failed ahead is not kept: asked for, it fails as it would have.
    const auto c = PgConnection::connect(db.dataConnect());
    c->readAhead({broken, name});
    EXPECT_THROW(c->query(broken), DataServerError);
}

// Start-up's first two sessions, opened on a worker, are the ones OpenCon_Data takes; one that
// would not open leaves the failure to OpenCon_Data, which reports it as it would without.
TEST_F(Connections, SessionsOpenedAheadAreTheOnesStartUpTakes)
{
    const struct
    {
        const char *name;
        bool sound;
    } rows[] = {{"the site's connection", true}, {"a schema that is not there", false}};
    for (const auto &r : rows) {
        db.setRegistry(r.sound ? db.sysConnect() : quiv::test::connectString("no_such_schema"));
        const qint64 before = PgConnection::sessionsOpened();
        const ConnectionScope startUp;
        clsDataServer::openAhead();
        clsDataServer ds;
        if (!r.sound) {
            EXPECT_THROW(ds.OpenCon_Data(), DataServerError) << r.name;
            continue;
        }
        // The first session asked for waits for the worker, which has opened the business
        // database of record 1 as well by then.
        EXPECT_TRUE(openShared(db.sysConnect())->isOpen()) << r.name;
        EXPECT_EQ(PgConnection::sessionsOpened() - before, 2) << r.name;
        ASSERT_TRUE(ds.OpenCon_Data()) << r.name;
        EXPECT_EQ(PgConnection::sessionsOpened() - before, 2) << r.name;
        EXPECT_EQ(ds.businessConnectString(), ds.connection().connectionString()) << r.name;
        Recordset foodBank;
        ASSERT_TRUE(ds.GetRst_Static(QStringLiteral("SELECT Name FROM tblFoodBank"), foodBank));
        EXPECT_EQ(foodBank.Fields(0).toString(), QStringLiteral("Test")) << r.name;
        clsSYSServer sys;
        ASSERT_TRUE(sys.OpenCon_SYS());
        EXPECT_EQ(PgConnection::sessionsOpened() - before, 2) << r.name;
    }
}
