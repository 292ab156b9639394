/*
 * Brings the system database into the layout for several connections and fills the gaps in its
 * connection records. CheckSystemDatabase first converts tblUser and tblMenuGroup if they lack a
 * connection key, then walks the tblSystem1 rows in key order, with the first row serving as
 * template for the others. Conversion errors reach the caller, while the work on each row runs
 * through passOver, so that one unreachable business database does not hold up the rest. The check
 * is remembered per shared session. newConnectionTexts stands apart and builds the texts for a new
 * record.
 */
#include "console/upgrade/SystemDatabase.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SharedConnections.h"

#include <QDebug>

namespace quiv::console {
namespace {

constexpr int kBusinessTimeout = 5; // seconds, to open and to read an unreachable database

bool tableExists(PgConnection &c, const QString &table)
{
    // to_regclass gives NULL for an unknown name where a cast to regclass would raise an error, so
    // absence can be read as a plain result.
    return !c.query(QStringLiteral("SELECT to_regclass($1)::text"), {table}).Fields(0).isNull();
}

bool columnExists(PgConnection &c, const QString &table, const QString &column)
{
    // The catalog itself: information_schema's views cost many times more to read.
    return !c.query(QStringLiteral("SELECT 1 FROM pg_catalog.pg_attribute a "
                                   "JOIN pg_catalog.pg_class t ON t.oid = a.attrelid "
                                   "WHERE t.relnamespace = current_schema()::regnamespace "
                                   "AND t.relname = lower($1) AND a.attname = lower($2) "
                                   "AND a.attnum > 0 AND NOT a.attisdropped"),
                    {table, column})
                .eof();
}

// Runs one statement of the routine's tolerant part: a failure is noted and passed over.
template<typename F>
void passOver(const char *what, F &&f)
{
    // Only DataServerError is caught; other exceptions still reach the caller. Calls can be
    // nested: a failure inside an inner step is noted there, and the outer step carries on.
    try {
        f();
    } catch (const DataServerError &e) {
        qInfo().noquote() << "CheckSystemDatabase:" << what << "passed over:" << e.display();
    }
}

// The single-connection layout had no connection key in tblUser and tblMenuGroup. All of the
// conversion or none of it: a half-done one would never be finished, because the next start
// finds the key column and takes the database as converted.
void convertToSeveralConnections(PgConnection &c, const Variant &templateKey)
{
    // The old key's name is looked up because it may differ from database to database. arg() fills
    // in %1 at both places and leaves %I, which PostgreSQL's format() replaces with the quoted
    // constraint name.
    static const char *const kDropPrimaryKey = R"(
DO $$
DECLARE c text;
BEGIN
  SELECT conname INTO c FROM pg_constraint
   WHERE conrelid = to_regclass('%1') AND contype = 'p';
  IF c IS NOT NULL THEN
    EXECUTE format('ALTER TABLE %1 DROP CONSTRAINT %I', c);
  END IF;
END $$)";

    // PostgreSQL can roll back table changes, so everything up to commit() takes effect together.
    // The advisory lock below also belongs to this transaction and is released when it ends.
    Transaction t(c);
    // Two programs starting at once convert one after the other; the second finds it done.
    c.execute(QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended("
                             "'quiv system database check', 0))"));
    // The caller has already made this test, but without the lock. It is repeated because another
    // program may have finished the conversion while this one waited.
    if (columnExists(c, QStringLiteral("tblUser"), QStringLiteral("SysID")))
        return;
    c.execute(QStringLiteral(
        "ALTER TABLE tblSystem1 ADD COLUMN IF NOT EXISTS ConnectionName citext NULL;"
        "ALTER TABLE tblSystem1 ADD COLUMN IF NOT EXISTS CustomReportsPath citext NOT NULL "
        "DEFAULT '';"
        "ALTER TABLE tblSystem1 ADD COLUMN IF NOT EXISTS GLSysID integer NOT NULL DEFAULT 0;"
        "ALTER TABLE tblSystem1 ADD COLUMN IF NOT EXISTS APSysID integer NOT NULL DEFAULT 0;"
        "ALTER TABLE tblSystem1 ADD COLUMN IF NOT EXISTS DVSysID integer NOT NULL DEFAULT 0;"
        "ALTER TABLE tblSystem1 ADD COLUMN IF NOT EXISTS Inactive smallint NOT NULL DEFAULT 0"));

    struct Keyed
    {
        const char *table;
        const char *key;
        const char *columns;
    };
    // The new keys include SysID, so that one user name or one group and menu pair can occur once
    // for each connection.
    const Keyed tables[] = {{"tblMenuGroup", "PK_tblMenuGroup", "GroupID, MenuID, SysID"},
                            {"tblUser", "PK_tblUser", "UserName, SysID"}};
    for (const Keyed &k : tables) {
        const QString table = QLatin1String(k.table);
        if (!tableExists(c, table))
            continue;
        // Existing rows get 0 from the default, which lets the column be NOT NULL from the start.
        // The new primary key holds at this point because the other key columns were unique
        // before.
        c.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS SysID integer "
                                 "NOT NULL DEFAULT 0")
                      .arg(table));
        c.execute(QString::fromLatin1(kDropPrimaryKey).arg(table));
        c.execute(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 PRIMARY KEY (%3)")
                      .arg(table, QLatin1String(k.key), QLatin1String(k.columns)));
        // Rows of the old layout belong to the one connection there was, so they move from 0 to
        // its key. With tblSystem1 empty there is no such key and they stay at 0.
        if (!templateKey.isEmpty())
            c.execute(QStringLiteral("UPDATE %1 SET SysID = $1 WHERE SysID = 0 OR SysID IS NULL")
                          .arg(table),
                      {templateKey});
    }
    t.commit();
}

// Name and package keys of one connection from its business database's settings row.
void nameFromSettingsRow(PgConnection &sys, const QString &clientConnect, const Variant &key)
{
    const std::shared_ptr<PgConnection> business = openShared(clientConnect, kBusinessTimeout);
    Recordset row;
    {
        // The time limit for this read only: start-up may share the session on.
        Transaction t(*business);
        // SET LOCAL lasts until the transaction ends. The setting counts in milliseconds, so 5
        // seconds become 5000.
        business->execute(
            QStringLiteral("SET LOCAL statement_timeout = %1").arg(kBusinessTimeout * 1000));
        row = business->query(QStringLiteral("SELECT * FROM tblFoodBank"));
        t.commit();
    }
    // With no row or several there is no telling which one describes this connection, so the name
    // and both keys are left alone.
    if (row.RecordCount() != 1)
        return;
    passOver("connection name", [&] {
        // A name already right is not written again at every start.
        sys.execute(QStringLiteral("UPDATE tblSystem1 SET ConnectionName = $1 WHERE SysID = $2 "
                                   "AND ConnectionName::text IS DISTINCT FROM $1::text"),
                    {row.Fields(QStringLiteral("Name")), key});
    });
    passOver("general-ledger key", [&] {
        if (row.Fields(QStringLiteral("ZARNGLInUse")).toBool())
            sys.execute(QStringLiteral("UPDATE tblSystem1 SET GLSysID = $1 "
                                       "WHERE GLSysID = 0 AND SysID = $1"),
                        {key});
    });
    passOver("payables key", [&] {
        if (row.Fields(QStringLiteral("ZARNAPInuse")).toBool())
            sys.execute(QStringLiteral("UPDATE tblSystem1 SET APSysID = $1 "
                                       "WHERE APSysID = 0 AND SysID = $1"),
                        {key});
    });
}

} // namespace

NewConnectionTexts newConnectionTexts(const QString &connectSys, const QString &businessSchema)
{
    QStringList server;
    // Keeps the server part by dropping the items that the other fields supply: "Data
    // Source=db1;Initial Catalog=sys;User ID=app" becomes "Data Source=db1;User ID=app". Keys are
    // compared without regard to case or surrounding spaces.
    for (const QString &item : connectSys.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = item.section(QLatin1Char('='), 0, 0).trimmed().toLower();
        if (key == QLatin1String("initial catalog") || key == QLatin1String("database")
            || key == QLatin1String("provider"))
            continue;
        server.append(item.trimmed());
    }
    NewConnectionTexts t;
    t.fileDSNPath =
        server.isEmpty() ? QStringLiteral("Data Source=localhost") : server.join(QLatin1Char(';'));
    t.dbPath = QStringLiteral("Initial Catalog=") + businessSchema;
    t.provider = QStringLiteral("Provider=PostgreSQL");
    t.webDSNPath = QStringLiteral("User ID=USERID;Password=PASSWORD");
    t.currentVersion = QStringLiteral("0.00.0000");
    return t;
}

bool CheckSystemDatabase(const QString &connectSys)
{
    // Start-up reaches this three times over one shared session (see ConnectionScope); once
    // is enough for it.
    static std::weak_ptr<PgConnection> checked;
    const std::shared_ptr<PgConnection> session = openShared(connectSys, 0);
    if (checked.lock() == session)
        return true;
    PgConnection &sys = *session;
    Recordset rows = sys.query(QStringLiteral("SELECT * FROM tblSystem1 ORDER BY SysID"));
    // The lowest SysID is the template. It is left empty when there are no rows, and then the loop
    // below has nothing to do either.
    const Variant templateKey = rows.eof() ? Variant() : rows.Fields(QStringLiteral("SysID"));

    if (tableExists(sys, QStringLiteral("tblUser"))
        && !columnExists(sys, QStringLiteral("tblUser"), QStringLiteral("SysID"))) {
        convertToSeveralConnections(sys, templateKey);
        // Read again because the conversion may have added columns to tblSystem1 that the first
        // result does not have.
        rows = sys.query(QStringLiteral("SELECT * FROM tblSystem1 ORDER BY SysID"));
    }

    // Password is an optional column of tblUser. Asking once here keeps the copy of the
    // administrators from naming a column that does not exist.
    const bool copyPassword =
        columnExists(sys, QStringLiteral("tblUser"), QStringLiteral("Password"));
    for (rows.MoveFirst(); !rows.eof(); rows.MoveNext()) {
        const Variant key = rows.Fields(QStringLiteral("SysID"));
        const QString client =
            rows.Fields(QStringLiteral("ClientFileDSNPath")).toString() + QLatin1Char(';')
            + rows.Fields(QStringLiteral("ClientDBPath")).toString() + QLatin1Char(';')
            + rows.Fields(QStringLiteral("Provider")).toString();
        // Opening the business database may fail or run into its time limit; the steps after it
        // need only the system database and still run.
        passOver("settings row", [&] { nameFromSettingsRow(sys, client, key); });

        passOver("custom reports folder", [&] {
            sys.execute(
                QStringLiteral("UPDATE tblSystem1 SET CustomReportsPath = $1 "
                               "WHERE (CustomReportsPath = '' OR CustomReportsPath IS "
                               "NULL) AND SysID = $2"),
                {rows.Fields(QStringLiteral("ReportsPath")).toString() + QStringLiteral("Custom/"),
                 key});
        });

        if (templateKey == key)
            continue; // the template has nothing to copy from but itself
        passOver("menu rights", [&] {
            // A single existing row is enough to leave the rights alone, so menu rights that were
            // changed for this connection are not mixed with the template's at a later start.
            if (sys.query(QStringLiteral("SELECT 1 FROM tblMenuGroup WHERE SysID = $1 LIMIT 1"),
                          {key})
                    .eof())
                sys.execute(QStringLiteral("INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) "
                                           "SELECT GroupID, MenuID, $1 FROM tblMenuGroup "
                                           "WHERE SysID = $2"),
                            {key, templateKey});
        });
        passOver("administrators", [&] {
            if (!sys.query(QStringLiteral("SELECT 1 FROM tblUser WHERE SysID = $1 LIMIT 1"), {key})
                     .eof())
                return;
            // The column list is used twice in the statement, for the target and for the source,
            // and the two must agree in order. Only the template's ADMINISTRATOR users are copied.
            const QString columns = copyPassword ? QStringLiteral("UserName, Password, GroupID")
                                                 : QStringLiteral("UserName, GroupID");
            sys.execute(QStringLiteral("INSERT INTO tblUser (%1, SysID) SELECT %1, $1 "
                                       "FROM tblUser WHERE GroupID = 'ADMINISTRATOR' "
                                       "AND SysID = $2")
                            .arg(columns),
                        {key, templateKey});
        });
    }
    // Set only at the end, so a call that threw on the way is not remembered and the next one runs
    // the whole check again.
    checked = session;
    return true;
}

} // namespace quiv::console
