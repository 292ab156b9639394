/*
 * Keeps the cluster-wide role for user queries in existence and gives it the reading rights that
 * the stored query templates call for. ensureQueryRole makes the role and the current user's
 * membership in it; grantQueryRoleRights then grants the schema, the views named in
 * tblQueryTemplate and the single columns read by the pick lists in tblQueryTemplateDet. The
 * server itself names those columns, through a short-lived view made by pickListColumns. A refused
 * grant ends as a warning, while an error in a plain stage.query or stage.exec is thrown on and
 * ends the stage.
 */
#include "database/schema/QueryRole.h"

#include "database/schema/Stage.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

#include <QMap>
#include <QSet>

namespace quiv::schema {
namespace {

// Pasted into the catalog queries so that a relation of the same name in another schema does not
// match. The grants are written with stage.schema(), so the connection's current schema must be
// that one.
const QString kSchemaOid =
    QStringLiteral("(SELECT oid FROM pg_namespace WHERE nspname = current_schema())");

bool roleExists(Stage &stage)
{
    return !stage.query(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = $1"), {kQueryRole})
                .eof();
}

// The columns of the schema's tables that a pick-list statement reads, as the server resolves
// them: the statement becomes a view for a moment, whose dependencies name them.
void pickListColumns(Stage &stage, const QString &statement, QMap<QString, QSet<QString>> &into)
{
    PgConnection &conn = stage.connection();
    try {
        Transaction probe(conn);
        // The statement is joined in as text because CREATE VIEW takes no bound parameters.
        conn.executeOne(QStringLiteral("CREATE TEMPORARY VIEW quiv_pick_list_probe AS ")
                        + statement);
        // The view's rewrite rule depends on each column it uses, in conditions as well as in the
        // output: SELECT a FROM t WHERE b = 1 yields a and b. A dependency on a whole relation has
        // column number 0 and drops out in the join with pg_attribute.
        const Recordset r = conn.query(
            QStringLiteral(
                "SELECT DISTINCT c.relname, a.attname FROM pg_depend d "
                "JOIN pg_rewrite w ON w.oid = d.objid "
                "JOIN pg_class c ON c.oid = d.refobjid "
                "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = d.refobjsubid "
                "WHERE d.classid = 'pg_rewrite'::regclass AND d.refclassid = 'pg_class'::regclass "
                "AND w.ev_class = 'quiv_pick_list_probe'::regclass AND c.oid <> w.ev_class "
                "AND c.relnamespace = %1")
                .arg(kSchemaOid));
        for (int i = 0; i < r.RecordCount(); ++i)
            into[r.value(i, 0).toString()].insert(r.value(i, 1).toString());
        // Removes the view again, so that the next pick list can use the same name.
        probe.rollback();
    } catch (const DataServerError &e) {
        stage.warn(QStringLiteral("pick list \"%1\": %2").arg(statement, e.description()));
    }
}

} // namespace

void ensureQueryRole(Stage &stage)
{
    // Roles belong to the whole cluster: two upgrades at once must not both create it.
    stage.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('quiv query role'))"));
    const QString role = sql::identifier(kQueryRole);
    // Looked up after the lock is held: an earlier answer could be stale by the time the lock is
    // granted.
    if (!roleExists(stage)) {
        const Recordset me = stage.query(QStringLiteral(
            "SELECT rolsuper OR rolcreaterole FROM pg_roles WHERE rolname = current_user"));
        if (me.eof() || !me.Fields(0).toBool()) {
            stage.warn(QStringLiteral("role %1: the upgrade's database user may not create "
                                      "roles; user queries run read-only without it")
                           .arg(kQueryRole));
            return;
        }
        if (!stage.tolerate(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(role),
                            QStringLiteral("role %1").arg(kQueryRole)))
            return;
    }
    // The clients sign in as the upgrade's user; a superuser may take on any role already.
    const Recordset member =
        stage.query(QStringLiteral("SELECT pg_has_role(current_user, oid, 'MEMBER') FROM pg_roles "
                                   "WHERE rolname = $1"),
                    {kQueryRole});
    if (!member.eof() && !member.Fields(0).toBool())
        stage.tolerate(QStringLiteral("GRANT %1 TO CURRENT_USER").arg(role),
                       QStringLiteral("membership of %1").arg(kQueryRole));
}

void grantQueryRoleRights(Stage &stage)
{
    // The role may be lacking after ensureQueryRole, which only warns; without this check each
    // grant below would add a warning of its own.
    if (!roleExists(stage))
        return;
    const QString role = sql::identifier(kQueryRole);
    const QString schema = sql::identifier(stage.schema());
    stage.tolerate(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, role),
                   QStringLiteral("schema rights of %1").arg(kQueryRole));

    // The comparison ignores case because unquoted view names are stored in lower case. A template
    // without a view drops out in the join.
    const Recordset views = stage.query(
        QStringLiteral("SELECT DISTINCT c.relname FROM tblQueryTemplate t JOIN pg_class c "
                       "ON lower(c.relname) = lower(t.QueryName::text) "
                       "WHERE c.relnamespace = %1 AND c.relkind IN ('v', 'm') ORDER BY 1")
            .arg(kSchemaOid));
    for (int i = 0; i < views.RecordCount(); ++i) {
        const QString view = views.value(i, 0).toString();
        stage.tolerate(
            QStringLiteral("GRANT SELECT ON %1.%2 TO %3").arg(schema, sql::identifier(view), role),
            QStringLiteral("%1 reading %2").arg(kQueryRole, view));
    }

    const Recordset lists = stage.query(
        QStringLiteral("SELECT DISTINCT ComboValue::text FROM tblQueryTemplateDet "
                       "WHERE upper(ltrim(ComboValue::text)) LIKE 'SELECT%' ORDER BY 1"));
    // Gathered over all pick lists first, so that a table gets one grant: lists reading (id, name)
    // and (id, active) together give (active, id, name).
    QMap<QString, QSet<QString>> columns;
    for (int i = 0; i < lists.RecordCount(); ++i)
        pickListColumns(stage, lists.value(i, 0).toString(), columns);
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        QStringList names(it.value().cbegin(), it.value().cend());
        names.sort();
        for (QString &n : names)
            n = sql::identifier(n);
        stage.tolerate(
            QStringLiteral("GRANT SELECT (%1) ON %2.%3 TO %4")
                .arg(names.join(QStringLiteral(", ")), schema, sql::identifier(it.key()), role),
            QStringLiteral("%1 reading %2").arg(kQueryRole, it.key()));
    }
}

} // namespace quiv::schema
