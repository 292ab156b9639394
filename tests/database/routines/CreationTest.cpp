#include "database/routines/RoutineScripts.h"
#include "tests/database/routines/RoutinesFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace quiv;
using quiv::test::RoutinesTest;

namespace {

QString routinesNamed(const char *name)
{
    return QStringLiteral("SELECT count(*) FROM pg_proc WHERE proname = lower('%1') "
                          "AND pronamespace = current_schema()::regnamespace")
        .arg(QLatin1String(name));
}

void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

TEST_F(RoutinesTest, EachRoutineOnceUnderItsNameAndKind)
{
    const struct
    {
        const char *name;
        char kind; // f function (SELECT), p procedure (CALL)
    } rows[] = {
        {"procUpdateAvailable", 'f'},
        {"procUpdateSumOrderDet", 'p'},
        {"Get_Weight", 'f'},
        {"Get_AvailableQty", 'f'},
        {"procUpdateSumLogDet", 'p'},
        {"Get_OrderServiceFee", 'f'},
        {"Get_OrderPurchCost", 'f'},
        {"Get_AgencyProductPeriodUsage", 'f'},
        {"Get_AgencyLimitPeriodType", 'f'},
        {"Get_AgencyLimitOrderType", 'f'},
        {"Get_AgencyLogDetLimit", 'f'},
        {"QtyAvailToOrder", 'f'},
        {"GetReCheckAvaliableQty", 'f'},
        {"Get_AgencyProductCatPeriodUsage", 'f'},
        {"Get_AgencyCatLimitPeriodType", 'f'},
        {"Get_AgencyCatLimitOrderType", 'f'},
        {"QtyCatAvailToOrder", 'f'},
        {"IncrementDate", 'f'},
        {"IsOpen", 'f'},
        {"Get_AgencyLimitSystemType", 'f'},
        {"Get_VAP", 'f'},
        {"Get_NutritionDescription", 'f'},
        {"Get_NutritionIDS", 'f'},
        {"Get_GrantIsAvail", 'f'},
        {"Alloc_Limit_Remove", 'p'},
        {"Get_Alloc_Limit", 'f'},
        {"procUpdateAllocLimit", 'p'},
        {"procAllocLimitCombine", 'p'},
        {"procUpdateAvailableSet", 'f'},
        {"procUpdateSumLogDetLines", 'f'},
        {"procUpdateSumLogDetSet", 'f'},
        {"procLockOrderStock", 'f'},
        {"Get_StockLockKey", 'f'},
        {"procConfirmOrderLogDets", 'f'},
    };
    createRoutines(); // a second run
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(value(routinesNamed(r.name)).toLong(), 1);
        EXPECT_EQ(value(QStringLiteral("SELECT prokind FROM pg_proc WHERE proname = lower('%1') "
                                       "AND pronamespace = current_schema()::regnamespace")
                            .arg(QLatin1String(r.name)))
                      .toString(),
                  QString(QLatin1Char(r.kind)));
    }
}

TEST_F(RoutinesTest, ViewsOverARoutineSurviveItsReplacement)
{
    exec(QStringLiteral("CREATE VIEW qryWeightCheck AS SELECT Get_Weight(1, 1) AS Weight"));
    createRoutines();
    EXPECT_EQ(number(QStringLiteral("SELECT Weight FROM qryWeightCheck")), 0.0);
}

TEST_F(RoutinesTest, OlderFormsOfARoutineAreReplaced)
{
    exec(QStringLiteral(
        "DROP FUNCTION Get_Weight(integer, integer) CASCADE;"
        "CREATE FUNCTION Get_Weight(integer) RETURNS integer LANGUAGE sql AS 'SELECT 7';"
        "CREATE FUNCTION Get_Weight(integer, integer) RETURNS integer LANGUAGE sql AS 'SELECT 7'"));
    createRoutines();
    EXPECT_EQ(value(routinesNamed("Get_Weight")).toLong(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT pg_typeof(Get_Weight(1, 1))::text")).toString(),
              QStringLiteral("double precision"));
}

TEST_F(RoutinesTest, ARoutineThatCannotBeReplacedIsReportedAndKept)
{
    // A view holds an older form whose result type the new text cannot take over.
    exec(QStringLiteral(
        "DROP FUNCTION Get_Weight(integer, integer) CASCADE;"
        "CREATE FUNCTION Get_Weight(integer, integer) RETURNS integer LANGUAGE sql AS 'SELECT 7';"
        "CREATE VIEW qryWeightCheck AS SELECT Get_Weight(1, 1) AS Weight"));
    const routines::CreatorResult r = routines::CreateUpdateSumProcs(conn(), {});
    ASSERT_EQ(r.failures.size(), 1);
    EXPECT_TRUE(r.failures.first().startsWith(QStringLiteral("Get_Weight: ")))
        << r.failures.first().toStdString();
    EXPECT_EQ(number(QStringLiteral("SELECT Weight FROM qryWeightCheck")), 7.0);
    EXPECT_EQ(value(routinesNamed("Get_VAP")).toLong(), 1); // the others go on
}

TEST_F(RoutinesTest, SiteScriptRunsBatchByBatchFromTheProgramFolder)
{
    const struct
    {
        const char *script;  // nullptr: no file
        const char *rows;    // tblSite after the run
        QString message;     // the site script's message, empty for none
    } cases[] = {
        // A batch right after a GO loses nothing; text after the last GO is not run.
        {"CREATE TABLE tblSite (n integer)\r\nGO\r\nSET client_min_messages = warning;\r\n"
         "INSERT INTO tblSite VALUES (1)\r\nGO\r\nINSERT INTO tblSite VALUES (2)\r\n",
         "1",
         {}},
        {"CREATE TABLE tblSite (n integer)\nGO\nINSERT INTO tblSite VALUES (1)\nGO\n"
         "INSERT INTO tblNoSuchTable VALUES (1)\nGO\nINSERT INTO tblSite VALUES (3)\nGO\n",
         "1", QStringLiteral("OWW Script Failed At:INSERT INTO tblNoSuchTable VALUES (1)\n")},
        // Only the first 100 characters of the failing batch.
        {"CREATE TABLE tblSite (n integer)\nGO\nINSERT INTO tblSite VALUES (1), (2), (3), (4), "
         "(5), (6), (7), (8), (9), (10), (11), (12), (13), (14), ('fifteen')\nGO\n",
         "",
         QStringLiteral("OWW Script Failed At:INSERT INTO tblSite VALUES (1), (2), (3), (4), (5), "
                        "(6), (7), (8), (9), (10), (11), (12), (13), (14)")},
        // "go" in lower case or inside a line separates nothing, so nothing is a batch.
        {"CREATE TABLE tblSite (n integer);\ngo\nINSERT INTO tblSite VALUES (1) -- GO\n",
         nullptr,
         {}},
        {nullptr, nullptr, QStringLiteral("OWW Script Failed At:")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script ? c.script : "no file");
        exec(QStringLiteral("DROP TABLE IF EXISTS tblSite"));
        QTemporaryDir programDir;
        if (c.script)
            writeFile(programDir.filePath(routines::kSiteScriptName), c.script);
        routines::RoutineContext ctx;
        ctx.programDir = programDir.path();
        const routines::CreatorResult r = routines::CreateUpdateSumProcs(conn(), ctx);
        EXPECT_TRUE(r.ok()) << r.failures.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(r.siteScriptFailure, c.message);
        QString rows = QStringLiteral("no table");
        if (!value(QStringLiteral("SELECT to_regclass('tblSite')")).isNull())
            rows = value(QStringLiteral("SELECT string_agg(n::text, ',' ORDER BY n) FROM tblSite"))
                       .toString();
        EXPECT_EQ(rows, c.rows ? QString::fromUtf8(c.rows) : QStringLiteral("no table"));
    }
}

TEST_F(RoutinesTest, SiteScriptInTheCurrentFolderIsNotRun)
{
    QTemporaryDir current;
    QTemporaryDir programDir; // holds no script
    writeFile(current.filePath(routines::kSiteScriptName),
              "CREATE TABLE tblSite (n integer)\nGO\n");
    const QString before = QDir::currentPath();
    QDir::setCurrent(current.path());
    for (const QString &dir : {QString(), programDir.path()}) {
        routines::RoutineContext ctx;
        ctx.programDir = dir;
        const routines::CreatorResult r = routines::CreateUpdateSumProcs(conn(), ctx);
        EXPECT_TRUE(r.ok()) << r.failures.join(QLatin1Char('\n')).toStdString();
        // Without a folder nothing is looked for; in the program's folder it is missing.
        EXPECT_EQ(r.siteScriptFailure,
                  dir.isEmpty() ? QString() : QStringLiteral("OWW Script Failed At:"));
    }
    QDir::setCurrent(before);
    EXPECT_TRUE(value(QStringLiteral("SELECT to_regclass('tblSite')")).isNull());
}

TEST(RoutineText, OneTemplateJoinsValuesAsLiteralsAndKeepsSectionsByFlag)
{
    routines::RoutineContext ctx;
    ctx.customerType = QStringLiteral("O'Brien");
    ctx.useBarCode = true;
    ctx.sysID = 12;
    ctx.upgradeDate = QDate(2024, 3, 9);
    ctx.systemSchema = QStringLiteral("quivsystem");
    routines::TemplateValues values = routines::runValues(ctx);
    values.set(QStringLiteral("VIEW"), QStringLiteral("qryX")).flag(QStringLiteral("dated"), false);
    const struct
    {
        const char *text;
        const char *rendered; // nullptr: refused
    } cases[] = {
        {"WHERE CustomerType = {{customerType}}", "WHERE CustomerType = 'O''Brien'"},
        {"{{useBarCode}}, {{sysID}}, {{upgradeDate}}", "1, 12, '2024-03-09'"},
        {"FROM {{systemSchema}}.tblUser", "FROM \"quivsystem\".tblUser"},
        {"FROM {{userTable}} WHERE d >= {{cutoff}}",
         "FROM \"quivsystem\".tblUser WHERE d >= '2022-09-09'"},
        {"CREATE VIEW {{VIEW}}", "CREATE VIEW qryX"},
        {"a{{#barCode}} b{{/barCode}}{{^barCode}} c{{/barCode}}", "a b"},
        {"a{{#standard}} {{sysID}}{{/standard}}{{^standard}} d{{/standard}}", "a 12"},
        {"{{#dated}}AND x{{/dated}}\n{{#kelm}}k{{/kelm}}{{#wlb}}w{{/wlb}}", "\n"},
        {"no values { here }", "no values { here }"},
        {"{{customertype}}", nullptr},
        {"{{password}}", nullptr},
        {"{{#nosuchflag}}x{{/nosuchflag}}", nullptr},
        {"{{#dated}}an open section", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        const QString out = routines::renderTemplate(QString::fromUtf8(c.text), values, &error);
        if (c.rendered) {
            EXPECT_EQ(out, QString::fromUtf8(c.rendered));
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        } else {
            EXPECT_TRUE(out.isEmpty());
            EXPECT_FALSE(error.isEmpty());
        }
    }
}
