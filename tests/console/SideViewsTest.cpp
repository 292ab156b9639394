/*
 * Checks against a real PostgreSQL server that a business schema gets linking views for its side
 * schemas. The fixture builds three schemas under one prefix; CreateSideViews then derives the
 * side names by replacing "quivdata" in the business connection string, and the tests read the
 * resulting view names back. The switches sit in tblFoodBank and are changed between runs. The
 * connection conn works inside the business schema, while db.data_db() creates and alters the side
 * schemas from outside.
 */
#include "console/upgrade/modSideViews.h"
#include "dataserver/SqlLiteral.h"
#include "tests/fixtures/TestDatabase.h"

#include <gtest/gtest.h>

namespace quiv::test {
namespace {

// A business schema whose name holds "quivdata" and two side schemas beside it, so that the
// side connection strings are made the way the upgrade makes them.
class SideViewsTest : public ::testing::Test
{
protected:
    SideViewsTest()
    {
        // The three names differ only after the common prefix, so exchanging quivdata for rivari
        // or rozorivu inside the business connection string gives the name of a side schema.
        prefix = db.data() + QStringLiteral("_");
        business = prefix + QStringLiteral("quivdata");
        gl = prefix + QStringLiteral("rivari");
        cash = prefix + QStringLiteral("rozorivu");
        db.data_db().execute(
            QStringLiteral("CREATE SCHEMA %1; CREATE SCHEMA %2; CREATE SCHEMA %3")
                .arg(sql::identifier(business), sql::identifier(gl), sql::identifier(cash)));
        conn.open(connectString(business));
        // These names carry no schema, so they land in the one the connection string selects. The
        // GL switch is on; the cash schema has no switch in this row and is still expected to be
        // linked.
        conn.execute(QStringLiteral("CREATE TABLE tblFoodBank (Name citext, ZARNGLInUse "
                                    "smallint, ZARNAPInuse smallint);"
                                    "INSERT INTO tblFoodBank VALUES ('Harbor', 1, 0)"));
        // Two of these must get no link: the long name has 3 + 60 = 63 characters, PostgreSQL's
        // limit for an identifier, and would reach 69 with zqrygl before it; ledger starts with
        // none of tbl, qry or vw. The views check that links are not limited to tables.
        db.data_db().execute(
            QStringLiteral("CREATE TABLE %1.tblGLAcct (AcctNo citext); "
                           "INSERT INTO %1.tblGLAcct VALUES ('4000');"
                           "CREATE VIEW %1.qryAccounts AS SELECT AcctNo FROM %1.tblGLAcct;"
                           "CREATE VIEW %1.vwOpen AS SELECT 1 AS one;"
                           "CREATE TABLE %1.%2 (x integer);"
                           "CREATE TABLE %1.ledger (x integer);"
                           "CREATE TABLE %1.tblZLast (x integer);"
                           "CREATE TABLE %3.tblCash (x integer)")
                .arg(sql::identifier(gl),
                     sql::identifier(QStringLiteral("tbl") + QString(60, QLatin1Char('x'))),
                     sql::identifier(cash)));
    }

    ~SideViewsTest() override
    {
        conn.close();
        // The schemas are not empty, so a drop without CASCADE would be refused.
        db.data_db().execute(
            QStringLiteral("DROP SCHEMA %1 CASCADE; DROP SCHEMA %2 CASCADE; "
                           "DROP SCHEMA %3 CASCADE")
                .arg(sql::identifier(business), sql::identifier(gl), sql::identifier(cash)));
    }

    QStringList views()
    {
        const Recordset r = conn.query(
            QStringLiteral("SELECT table_name FROM information_schema.views WHERE table_schema = "
                           "current_schema() ORDER BY 1"));
        QStringList out;
        for (int i = 0; i < r.RecordCount(); ++i)
            out.append(r.value(i, 0).toString());
        return out;
    }

    // Declared before conn, so it is destroyed after it.
    TestSchemas db;
    QString prefix, business, gl, cash;
    PgConnection conn;
};

TEST(SideConnectTest, EveryQuivDataInAnyLetterCaseIsReplaced)
{
    // The new name goes in with its own letter case, and also where the text is not the catalog's
    // value.
    EXPECT_EQ(console::sideConnectString(QStringLiteral("Data Source=h;Initial Catalog=QuivDATA;"
                                                        "x=quivdata"),
                                         QStringLiteral("RIVari")),
              QStringLiteral("Data Source=h;Initial Catalog=RIVari;x=RIVari"));
}

TEST_F(SideViewsTest, LinksTablesAndViewsOfEverySideDatabaseThatIsOn)
{
    console::CreateSideViews(conn, connectString(business));
    EXPECT_EQ(views(),
              (QStringList{QStringLiteral("zqrydvtblcash"), QStringLiteral("zqryglqryaccounts"),
                           QStringLiteral("zqrygltblglacct"), QStringLiteral("zqrygltblzlast"),
                           QStringLiteral("zqryglvwopen")}));
    // Unquoted, the name is folded to lower case and so finds zqrygltblglacct. The row proves that
    // the view reads the side table.
    EXPECT_EQ(conn.query(QStringLiteral("SELECT AcctNo FROM ZqryGLtblGLAcct")).Fields(0).toString(),
              QStringLiteral("4000"));
}

TEST_F(SideViewsTest, SwitchedOffSideDatabaseKeepsItsOldViews)
{
    // The first run, with GL still on, creates the links that the second run must leave as they
    // are.
    console::CreateSideViews(conn, connectString(business));
    conn.execute(QStringLiteral("UPDATE tblFoodBank SET ZARNGLInUse = 0"));
    // Unlike the original's server, PostgreSQL ties a view to its table: the side package drops
    // a linked table together with its view.
    db.data_db().execute(QStringLiteral("DROP TABLE %1.tblZLast CASCADE; "
                                        "CREATE TABLE %1.tblZLast (y integer)")
                             .arg(sql::identifier(gl)));
    // A link whose side table does not exist: a refresh would remove it, so its survival shows
    // that the switched-off side was passed over.
    conn.execute(QStringLiteral("CREATE VIEW zqrygltblold AS SELECT 1 AS one"));
    console::CreateSideViews(conn, connectString(business));
    EXPECT_TRUE(views().contains(QStringLiteral("zqrygltblold")));
    EXPECT_FALSE(views().contains(QStringLiteral("zqrygltblzlast")));

    // Switched on again, the views follow the side database.
    conn.execute(QStringLiteral("UPDATE tblFoodBank SET ZARNGLInUse = 1"));
    // PostgreSQL refuses a plain DROP of a view that another view reads. The refresh therefore
    // meets a link with a dependent, and must still leave that link in place and bring the others
    // up to date.
    conn.execute(QStringLiteral("CREATE VIEW qryReadsLinked AS SELECT * FROM ZqryGLtblGLAcct"));
    console::CreateSideViews(conn, connectString(business));
    EXPECT_FALSE(views().contains(QStringLiteral("zqrygltblold")));
    EXPECT_TRUE(views().contains(QStringLiteral("zqrygltblzlast")));
    EXPECT_TRUE(views().contains(QStringLiteral("zqrygltblglacct")));
}

TEST_F(SideViewsTest, WithoutQuivDataInTheStringThereIsNoSideDatabase)
{
    PgConnection other;
    other.open(db.dataConnect());
    console::CreateSideViews(other, db.dataConnect());
    EXPECT_TRUE(other
                    .query(QStringLiteral("SELECT 1 FROM information_schema.views WHERE "
                                          "table_schema = current_schema()"))
                    .eof());
}

} // namespace
} // namespace quiv::test
