/*
 * Exercises clsRIVariServer on a test database: opening the business connection, running queries,
 * locking records and writing rows with PutRst. The fixture first points the program-wide
 * connection values somewhere else, so a test can tell that the object goes by system record 1 and
 * not by them. Most steps need OpenCon_Data to have succeeded, and the results are checked over
 * the fixture's own connection.
 */
#include "console/core/Globals.h"
#include "dataserver/DataServerError.h"
#include "dataserver/clsRIVariServer.h"
#include "tests/fixtures/CoreTables.h"
#include "tests/fixtures/TestDatabase.h"

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::console;
using namespace quiv::test;

namespace {

class RIVariServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        createCoreTables(db);
        // The administrator works on connection 3, whose business database is elsewhere.
        db.sys_db().execute(QStringLiteral(
            "INSERT INTO tblSystem1 (SysID, ConnectionName, ClientFileDSNPath, ClientDBPath, "
            "Provider, EXEPath, CurrentVersion) VALUES (3, 'Other', '', 'Initial Catalog=other', "
            "'', '/elsewhere', '9.99.9999')"));
        // The globals outlive a single test, so they are saved before being overwritten and put
        // back in TearDown.
        m_savedData = g().gConnectData;
        m_savedSys = g().gSysID;
        g().gConnectData = QStringLiteral("the program's business connection");
        // Record 3 carries a different path and version, so reading it by mistake would give
        // "/elsewhere" and "9.99.9999" instead of the values of record 1.
        g().gSysID = 3;
    }

    void TearDown() override
    {
        g().gConnectData = m_savedData;
        g().gSysID = m_savedSys;
    }

    TestSchemas db;

private:
    QString m_savedData;
    long m_savedSys = 1;
};

TEST_F(RIVariServer, OpensRecordOneAndLeavesTheProgramsConnectionAlone)
{
    clsRIVariServer gl(db.sysConnect());
    EXPECT_TRUE(gl.StoredRev().isEmpty());
    EXPECT_TRUE(gl.StoredPath().isEmpty());
    ASSERT_TRUE(gl.OpenCon_Data());
    EXPECT_EQ(g().gConnectData, QStringLiteral("the program's business connection"));
    const QString host = qEnvironmentVariable("PGHOST");
    // The expected string has three parts joined by semicolons. With PGHOST set to dbhost it
    // begins "Data Source=dbhost;"; without a host the first part is empty and the string begins
    // with the semicolon.
    const QString fileDsn = host.isEmpty() ? QString() : QStringLiteral("Data Source=") + host;
    EXPECT_EQ(gl.Connect_String(), fileDsn + QLatin1Char(';') + db.businessDBPath()
                                       + QStringLiteral(";Provider=SQLOLEDB.1"));
    EXPECT_EQ(gl.Connect_String().count(QStringLiteral("Provider=")), 1);
    EXPECT_EQ(gl.StoredRev(), QStringLiteral("1.00.0000"));
    EXPECT_EQ(gl.StoredPath(), QStringLiteral("/srv/quiv"));

    Recordset r;
    ASSERT_TRUE(gl.GetRst_Static(QStringLiteral("SELECT Name FROM tblFoodBank"), r));
    EXPECT_EQ(r.Fields(0).toString(), QStringLiteral("Test"));
    // A failing query returns false and leaves the recordset closed, even though r was still open
    // from the query before.
    EXPECT_FALSE(gl.GetRst_Static(QStringLiteral("SELECT * FROM tblNowhere"), r));
    EXPECT_FALSE(r.isOpen());
    EXPECT_TRUE(gl.Execute_SQL(QStringLiteral("UPDATE tblFoodBank SET Name = 'Renamed'")));
    EXPECT_FALSE(gl.Execute_SQL(QStringLiteral("UPDATE tblNowhere SET x = 1")));
}

TEST_F(RIVariServer, OpeningFailuresAreRaised)
{
    // Without record 1 there is nothing to connect to, and this failure arrives as an exception,
    // not as a false result.
    db.sys_db().execute(QStringLiteral("DELETE FROM tblSystem1 WHERE SysID = 1"));
    clsRIVariServer gl(db.sysConnect());
    EXPECT_THROW(gl.OpenCon_Data(), DataServerError);
}

TEST_F(RIVariServer, RecordLocksOnItsOwnConnection)
{
    clsRIVariServer gl(db.sysConnect());
    // The name is a variable because RecordLockAdd can write to it: when the record is taken, it
    // comes back holding the name of the user who has the lock.
    QString user = QStringLiteral("ann");
    // Not open yet: False, nothing raised.
    EXPECT_EQ(gl.RecordLockAdd(QStringLiteral("tblGL"), user, QStringLiteral("7")), Variant(false));
    EXPECT_EQ(gl.RecordLockRemove(QStringLiteral("tblGL"), user), Variant(true));

    ASSERT_TRUE(gl.OpenCon_Data());
    EXPECT_EQ(
        gl.RecordLockAdd(QStringLiteral("tblGL"), user, QStringLiteral("7"), QStringLiteral("b")),
        Variant(true));
    QString other = QStringLiteral("bob");
    EXPECT_EQ(
        gl.RecordLockAdd(QStringLiteral("tblGL"), other, QStringLiteral("7"), QStringLiteral("b")),
        Variant(false));
    EXPECT_EQ(other, QStringLiteral("ann"));
    // KeyField3 was not passed and must be stored as empty text. A NULL there would make the whole
    // concatenation NULL instead of "b|".
    EXPECT_EQ(db.data_db()
                  .query(QStringLiteral("SELECT KeyField2 || '|' || KeyField3 FROM "
                                        "tblRecordLocks"))
                  .Fields(0)
                  .toString(),
              QStringLiteral("b|"));
    // An empty table name does not limit the removal to one table; the user's lock on tblGL goes
    // too.
    EXPECT_EQ(gl.RecordLockRemove(QString(), QStringLiteral("ann")), Variant(true));
    EXPECT_EQ(db.data_db()
                  .query(QStringLiteral("SELECT count(*) FROM tblRecordLocks"))
                  .Fields(0)
                  .toLong(),
              0);
}

TEST_F(RIVariServer, PutRstWithoutAConditionAndWithoutEmptyDates)
{
    clsRIVariServer gl(db.sysConnect());
    ASSERT_TRUE(gl.OpenCon_Data());
    FieldList fields;
    // The padded name shows that text is trimmed before it is stored. The null date has to be left
    // out of the insert, since writing NULL would override the column's default.
    fields.add(QStringLiteral("Name"), QStringLiteral("  Bob  "))
        .add(QStringLiteral("Qty"), 3)
        .add(QStringLiteral("Created"), Variant::null());
    QList<Variant> keys;
    // The key list names SampleID, and keys brings back its value for the new row, which the check
    // below needs to find that row.
    gl.PutRst(QStringLiteral("SELECT * FROM tblSample"), fields, fields.count(),
              QStringLiteral("AddNew"), {QStringLiteral("SampleID")}, 1, &keys);
    ASSERT_EQ(keys.size(), 1);
    const Recordset row = db.data_db().query(
        QStringLiteral("SELECT Name, Qty, Created IS NOT NULL FROM tblSample WHERE SampleID = $1"),
        {keys[0]});
    ASSERT_FALSE(row.eof());
    EXPECT_EQ(row.Fields(0).toString(), QStringLiteral("Bob"));
    EXPECT_EQ(row.Fields(1).toLong(), 3);
    EXPECT_TRUE(row.Fields(2).toBool()); // the column's default stayed

    db.data_db().execute(QStringLiteral("UPDATE tblSample SET Due = '2024-05-01'"));
    FieldList edit;
    // Empty text for a date column means the column is skipped, so Due keeps 2024-05-01 while Qty
    // changes from 3 to 4.
    edit.add(QStringLiteral("Qty"), 4).add(QStringLiteral("Due"), QString());
    gl.PutRst(QStringLiteral("SELECT * FROM tblSample ORDER BY SampleID"), edit, edit.count(),
              QStringLiteral("Edit"));
    EXPECT_EQ(db.data_db()
                  .query(QStringLiteral("SELECT Qty || ' ' || to_char(Due, 'YYYY-MM-DD') FROM "
                                        "tblSample"))
                  .Fields(0)
                  .toString(),
              QStringLiteral("4 2024-05-01"));
}

} // namespace
