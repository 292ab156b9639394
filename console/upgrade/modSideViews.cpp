/*
 * Gives the business database views onto the tables of its side databases, so that its queries can
 * read them under prefixed names. CreateSideViews goes through the list of side databases, drops
 * those switched off in the settings row or not reachable, and hands the others to
 * CreateLinkedViews. That function removes the old views of the prefix and creates one for each
 * matching table or view. A failing side database is logged and the next one still gets its turn.
 */
#include "console/upgrade/modSideViews.h"

#include "dataserver/ConnectionString.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

#include <QDebug>

namespace quiv::console {
namespace {

constexpr int kSideTimeout = 5;
constexpr int kMaxIdentifier = 63; // longer names would be cut and could meet each other

QString viewName(const QString &prefix, const QString &object)
{
    // Lower case matches the LIKE pattern of the drop phase, which respects case. Prefix "GL" and
    // object "tblAccount" give "zqrygltblaccount"; an empty object gives the common start
    // "zqrygl".
    return (QStringLiteral("Zqry") + prefix + object).toLower();
}

} // namespace

QList<SideDatabase> standardSideDatabases()
{
    // Each entry holds the database name, the view prefix and the settings column that switches it
    // on. The last has no such column and is therefore tried at every run.
    return {{QStringLiteral("RIVari"), QStringLiteral("GL"), QStringLiteral("ZARNGLInUse")},
            {QStringLiteral("ROZize"), QStringLiteral("AP"), QStringLiteral("ZARNAPInuse")},
            {QStringLiteral("RozoRivu"), QStringLiteral("DV"), QString()}};
}

QString sideConnectString(const QString &businessConnect, const QString &database)
{
    QString s = businessConnect;
    // Replaces the name wherever it occurs in the string, in any case: "Initial Catalog=quivdata"
    // becomes "Initial Catalog=RIVari".
    return s.replace(QStringLiteral("QUIVData"), database, Qt::CaseInsensitive);
}

bool DatabaseExists(const QString &connectString)
{
    // A trial connection, closed again at once. False covers every reason the open can fail, such
    // as a refused login or a server that does not answer, and not just a missing database.
    try {
        PgConnection c;
        c.open(connectString, kSideTimeout);
        c.close();
        return true;
    } catch (const DataServerError &) {
        return false;
    }
}

void CreateLinkedViews(const QString &prefix, const QString &sideDatabase, PgConnection &side,
                       PgConnection &business)
{
    // Drop phase. A view that other views read cannot be dropped; it is replaced below.
    const Recordset old = business.query(
        QStringLiteral("SELECT table_name FROM information_schema.views "
                       "WHERE table_schema = current_schema() AND table_name LIKE $1 "
                       "ORDER BY table_name DESC"),
        {viewName(prefix, QString()) + QLatin1Char('%')});
    for (int i = 0; i < old.RecordCount(); ++i) {
        const QString name = old.value(i, 0).toString();
        try {
            business.execute(QStringLiteral("DROP VIEW %1").arg(sql::identifier(name)));
        } catch (const DataServerError &e) {
            // 2BP01 is PostgreSQL's code for an object that others still depend on. Other errors
            // leave the function and are logged by CreateSideViews, which then goes on with the
            // next side database.
            if (e.sqlState() != QLatin1String("2BP01"))
                throw;
        }
    }

    // Build phase.
    Recordset objects;
    try {
        objects = side.query(QStringLiteral(
            "SELECT table_name FROM information_schema.tables "
            "WHERE table_schema = current_schema() AND table_type IN ('BASE TABLE', 'VIEW') "
            "AND (table_name ILIKE 'tbl%' OR table_name ILIKE 'qry%' OR table_name ILIKE 'vw%') "
            "ORDER BY table_name"));
    } catch (const DataServerError &) {
        return;
    }
    const QString sideSchema = side.schema();
    const QString businessSchema = business.schema();
    for (int i = 0; i < objects.RecordCount(); ++i) {
        const QString object = objects.value(i, 0).toString();
        const QString name = viewName(prefix, object);
        // PostgreSQL's limit counts bytes, not characters, hence the size in UTF-8; a name with
        // accented letters can be too long at fewer than 63 characters.
        if (name.toUtf8().size() > kMaxIdentifier)
            continue;
        // The schema is put before the view name when it is known, so that the view does not
        // depend on the search path in force.
        const QString target =
            businessSchema.isEmpty()
                ? sql::identifier(name)
                : sql::identifier(businessSchema) + QLatin1Char('.') + sql::identifier(name);
        try {
            // The statement runs on the business connection, so the side schema must be visible
            // from there. The three names are filled in by one arg() call, which does not search
            // inserted text for further markers.
            business.execute(
                QStringLiteral("CREATE OR REPLACE VIEW %1 AS SELECT * FROM %2.%3")
                    .arg(target, sql::identifier(sideSchema), sql::identifier(object)));
        } catch (const DataServerError &e) {
            // One object that cannot be linked, for instance because a view kept above has columns
            // that the replacement would change, does not stop the others.
            qInfo().noquote() << "linked view" << name << "skipped:" << e.description();
        }
    }
}

void CreateSideViews(PgConnection &business, const QString &businessConnect,
                     const QList<SideDatabase> &databases)
{
    Recordset settingsRow;
    try {
        settingsRow = business.query(QStringLiteral("SELECT * FROM tblFoodBank"));
    } catch (const DataServerError &e) {
        // Without the settings row only the views that no option switches are made.
        qInfo().noquote() << "side views: settings row passed over:" << e.description();
    }
    auto switchedOn = [&](const QString &flag) {
        if (flag.isEmpty())
            return true;
        // After a failed query the recordset was never opened, and an older settings table may
        // lack the column; both count as switched off.
        if (!settingsRow.isOpen() || settingsRow.eof() || !settingsRow.hasField(flag))
            return false;
        return settingsRow.Fields(flag).toBool();
    };

    for (const SideDatabase &db : databases) {
        if (!switchedOn(db.setting))
            continue;
        const QString connect = sideConnectString(businessConnect, db.name);
        // Without "QUIVData" in the business string there is no side database to reach.
        if (connect == businessConnect || !DatabaseExists(connect))
            continue;
        try {
            PgConnection side;
            side.open(connect, kSideTimeout);
            CreateLinkedViews(db.prefix, db.name, side, business);
        } catch (const DataServerError &e) {
            qInfo().noquote() << "side database" << db.name << "skipped:" << e.description();
        }
    }
}

} // namespace quiv::console
