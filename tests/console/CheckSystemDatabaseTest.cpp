/*
 * Checks what CheckSystemDatabase makes of system tables in different states: an older layout
 * without connection keys, connections lacking users or rights, unset package keys and unreadable
 * business data. Each test shapes the tables by SQL or the fixture's helpers, runs the check once
 * or twice, and compares whole result sets as lists of text. The expected lists depend on row
 * order, so the queries that can return several rows sort them.
 */
#include "tests/console/ConsoleFixture.h"

#include "console/upgrade/SystemDatabase.h"

namespace quiv::test {
namespace {

using CheckSystemDatabaseTest = ConsoleTest;

// Turns a result into one string per row with the cells joined by a slash. Since paths hold
// slashes too, "2/Harbor Food Bank//srv/reports/Custom//0/0" reads as 2, Harbor Food Bank,
// /srv/reports/Custom/, 0 and 0.
QStringList rows(PgConnection &c, const QString &sql)
{
    const Recordset r = c.query(sql);
    QStringList out;
    for (int i = 0; i < r.RecordCount(); ++i) {
        QStringList cells;
        for (int j = 0; j < r.FieldCount(); ++j)
            cells.append(r.value(i, j).toString());
        out.append(cells.join(QLatin1Char('/')));
    }
    return out;
}

// Rebuilds the tables without SysID columns and with two connections, then checks that the
// conversion assigns old rows to one connection, fills the other from it, and does not repeat
// itself on the next start.
TEST_F(CheckSystemDatabaseTest, OldFormatEndsOnTheLowestConnectionKeyAndConvertsOnce)
{
    PgConnection &sys = db.sys_db();
    // The existing record moves to key 4 and its copy gets key 2, so the lowest key is not the
    // record that was there first. Picking by insertion order instead of by key would fail the
    // test.
    sys.execute(QStringLiteral(R"(
DROP TABLE tblUser; DROP TABLE tblMenuGroup;
CREATE TABLE tblUser (UserName citext NOT NULL, Password citext, GroupID citext,
  HashPassword citext NOT NULL DEFAULT '', CONSTRAINT PK_tblUser PRIMARY KEY (UserName));
CREATE TABLE tblMenuGroup (GroupID citext NOT NULL, MenuID citext NOT NULL,
  CONSTRAINT tblmenugroup_old_key PRIMARY KEY (GroupID, MenuID));
ALTER TABLE tblSystem1 DROP COLUMN ConnectionName, DROP COLUMN CustomReportsPath,
  DROP COLUMN GLSysID, DROP COLUMN APSysID, DROP COLUMN DVSysID, DROP COLUMN Inactive;
UPDATE tblSystem1 SET SysID = 4;
INSERT INTO tblSystem1 (SysID, FileDSNPath, DBPath, Provider, ClientFileDSNPath, ClientDBPath,
  ReportsPath, EXEPath, CurrentVersion)
  SELECT 2, FileDSNPath, DBPath, Provider, ClientFileDSNPath, ClientDBPath, ReportsPath, EXEPath,
         CurrentVersion FROM tblSystem1;
INSERT INTO tblUser (UserName, Password, GroupID, HashPassword) VALUES
  ('admin', '', 'ADMINISTRATOR', '0xAB'), ('clerk', '', 'CLERK', '0xCD');
INSERT INTO tblMenuGroup VALUES ('ADMINISTRATOR', 'mnuA'), ('CLERK', 'mnuB');
)"));

    ASSERT_TRUE(console::CheckSystemDatabase(db.sysConnect()));

    // Both old users land on key 2 with their hashes. Connection 4 receives just the
    // administrator, with an empty hash, while the menu rights below are copied for both groups.
    EXPECT_EQ(rows(sys, QStringLiteral("SELECT UserName, SysID, HashPassword FROM tblUser "
                                       "ORDER BY SysID, UserName")),
              (QStringList{QStringLiteral("admin/2/0xAB"), QStringLiteral("clerk/2/0xCD"),
                           QStringLiteral("admin/4/")}));
    EXPECT_EQ(
        rows(sys, QStringLiteral("SELECT GroupID, MenuID, SysID FROM tblMenuGroup "
                                 "ORDER BY SysID, GroupID")),
        (QStringList{QStringLiteral("ADMINISTRATOR/mnuA/2"), QStringLiteral("CLERK/mnuB/2"),
                     QStringLiteral("ADMINISTRATOR/mnuA/4"), QStringLiteral("CLERK/mnuB/4")}));
    // The key constraint was created under another name, so finding pk_tblmenugroup shows that it
    // was replaced. PostgreSQL folds unquoted names to lower case.
    EXPECT_EQ(rows(sys, QStringLiteral(
                            "SELECT conname FROM pg_constraint WHERE contype = 'p' AND conrelid "
                            "IN ('tbluser'::regclass, 'tblmenugroup'::regclass) ORDER BY 1")),
              (QStringList{QStringLiteral("pk_tblmenugroup"), QStringLiteral("pk_tbluser")}));
    EXPECT_EQ(rows(sys, QStringLiteral("SELECT SysID, ConnectionName, CustomReportsPath, GLSysID, "
                                       "Inactive FROM tblSystem1 ORDER BY SysID")),
              (QStringList{QStringLiteral("2/Harbor Food Bank//srv/reports/Custom//0/0"),
                           QStringLiteral("4/Harbor Food Bank//srv/reports/Custom//0/0")}));

    // A second start converts nothing: a user left on key 0 stays there.
    sys.execute(QStringLiteral("INSERT INTO tblUser (UserName, GroupID) VALUES ('late', 'CLERK')"));
    // The late user has no SysID and so gets 0. A repeated conversion would move that row or add
    // copies; the count of 4 is the three users from before plus this one.
    ASSERT_TRUE(console::CheckSystemDatabase(db.sysConnect()));
    EXPECT_EQ(rows(sys, QStringLiteral("SELECT SysID FROM tblUser WHERE UserName = 'late'")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(rows(sys, QStringLiteral("SELECT count(*) FROM tblUser")),
              QStringList{QStringLiteral("4")});
}

// Second has no users and receives boss without a password, but not clerk. Third already has a
// user of its own, so no administrator is added there, though it still gets the menu rights.
TEST_F(CheckSystemDatabaseTest, NewConnectionGetsTheTemplatesRightsAndAdministratorsOnly)
{
    addUser(QStringLiteral("boss"), QStringLiteral("ADMINISTRATOR"), QStringLiteral("pw"));
    addUser(QStringLiteral("clerk"), QStringLiteral("CLERK"), QStringLiteral("pw"));
    db.sys_db().execute(QStringLiteral("INSERT INTO tblMenuGroup VALUES ('CLERK', 'mnuB', 1)"));
    const long second = addConnection(QStringLiteral("Second"));
    const long third = addConnection(QStringLiteral("Third"));
    addUser(QStringLiteral("own"), QStringLiteral("CLERK"), {}, third);

    ASSERT_TRUE(console::CheckSystemDatabase(db.sysConnect()));

    EXPECT_EQ(rows(db.sys_db(), QStringLiteral("SELECT UserName, SysID, HashPassword FROM tblUser "
                                               "WHERE SysID <> 1 ORDER BY SysID")),
              (QStringList{QStringLiteral("boss/%1/").arg(second),
                           QStringLiteral("own/%1/").arg(third)}));
    // A single right on connection 1 must end up exactly once on each of the three connections.
    EXPECT_EQ(rows(db.sys_db(), QStringLiteral("SELECT SysID FROM tblMenuGroup ORDER BY SysID")),
              (QStringList{QStringLiteral("1"), QString::number(second), QString::number(third)}));
}

// With both packages marked as in use, a key still at zero becomes the connection's own SysID, and
// the 9 set beforehand survives. The second connection therefore ends as 9 and its own key.
TEST_F(CheckSystemDatabaseTest, PackageKeysAreSetOnlyWhileZero)
{
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET ZARNGLInUse = 1, ZARNAPInuse = 1"));
    const long second = addConnection(QStringLiteral("Second"));
    db.sys_db().execute(QStringLiteral("UPDATE tblSystem1 SET GLSysID = 9 WHERE SysID = $1"),
                        {qint64(second)});
    ASSERT_TRUE(console::CheckSystemDatabase(db.sysConnect()));
    EXPECT_EQ(rows(db.sys_db(), QStringLiteral("SELECT GLSysID, APSysID FROM tblSystem1 "
                                               "ORDER BY SysID")),
              (QStringList{QStringLiteral("1/1"), QStringLiteral("9/%1").arg(second)}));
}

// The name is kept when the settings table has two rows or cannot be reached, and neither case
// makes the check fail. The custom reports path does not depend on that table and is present for
// both.
TEST_F(CheckSystemDatabaseTest, TwoSettingsRowsOrAnUnreachableDatabaseKeepTheName)
{
    db.data_db().execute(QStringLiteral("INSERT INTO tblFoodBank (Name) VALUES ('Second row')"));
    const long unreachable = addConnection(QStringLiteral("Far away"));
    // Pointing the client path at a schema that does not exist makes the business data of this one
    // record unreadable.
    db.sys_db().execute(QStringLiteral("UPDATE tblSystem1 SET ClientDBPath = "
                                       "'Initial Catalog=no_such_schema' WHERE SysID = $1"),
                        {qint64(unreachable)});
    ASSERT_TRUE(console::CheckSystemDatabase(db.sysConnect()));
    EXPECT_EQ(
        rows(db.sys_db(), QStringLiteral("SELECT ConnectionName, CustomReportsPath FROM tblSystem1 "
                                         "ORDER BY SysID")),
        (QStringList{QStringLiteral("Main//srv/reports/Custom/"),
                     QStringLiteral("Far away//srv/reports/Custom/")}));
}

} // namespace
} // namespace quiv::test
