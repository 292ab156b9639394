#include "database/schema/SiteRoles.h"

#include "database/schema/QueryRole.h"
#include "database/schema/Stage.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/gl/Ledger.h"

namespace quiv::schema {
namespace {

bool roleExists(Stage &stage, const QString &role)
{
    return !stage.query(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = $1"), {role})
                .eof();
}

bool schemaExists(Stage &stage, const QString &schema)
{
    return !stage.query(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = $1"), {schema})
                .eof();
}

// The columns of `table` in `schema` but `left`, quoted and joined for a column grant.
QString columnsBut(Stage &stage, const QString &schema, const QString &table, const QString &left)
{
    return stage
        .query(QStringLiteral("SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum) "
                              "FROM pg_attribute a WHERE a.attrelid = to_regclass($1) "
                              "AND a.attnum > 0 AND NOT a.attisdropped AND a.attname <> $2"),
               {sql::identifier(schema) + QLatin1Char('.') + table.toLower(), left.toLower()})
        .Fields(0)
        .toString();
}

// Reading and writing every table, view and sequence of the schema, and running its routines.
void grantData(Stage &stage, const QString &schema, const QString &login)
{
    stage.tolerate(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2; "
                                  "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 "
                                  "TO %2; "
                                  "GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %1 TO %2; "
                                  "GRANT EXECUTE ON ALL ROUTINES IN SCHEMA %1 TO %2")
                       .arg(sql::identifier(schema), sql::identifier(login)),
                   QStringLiteral("rights of the login %1 on %2").arg(login, schema));
}

// `table` of `schema` without its column `hidden`, for the staff login: the table's own
// privileges go, the other columns' come back.
void hideColumn(Stage &stage, const QString &schema, const QString &table, const QString &hidden,
                const QString &privileges, const QStringList &columnPrivileges)
{
    const QString columns = columnsBut(stage, schema, table, hidden);
    if (columns.isEmpty())
        return;
    const QString name = sql::identifier(schema) + QLatin1Char('.') + table;
    const QString staff = sql::identifier(kStaffLogin);
    QStringList grants;
    for (const QString &p : columnPrivileges)
        grants << QStringLiteral("GRANT %1 (%2) ON %3 TO %4").arg(p, columns, name, staff);
    stage.tolerate(QStringLiteral("REVOKE %1 ON %2 FROM %3; %4")
                       .arg(privileges, name, staff, grants.join(QStringLiteral("; "))),
                   QStringLiteral("the login %1 without %2.%3").arg(kStaffLogin, table, hidden));
}

} // namespace

void ensureSiteLogins(Stage &stage)
{
    // Roles belong to the whole cluster: two upgrades at once must not both create them.
    stage.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('quiv site logins'))"));
    const Recordset me = stage.query(QStringLiteral(
        "SELECT rolsuper OR rolcreaterole FROM pg_roles WHERE rolname = current_user"));
    const bool mayCreate = !me.eof() && me.Fields(0).toBool();
    for (const QString &login : {kStaffLogin, kAdminLogin}) {
        if (roleExists(stage, login))
            continue;
        if (!mayCreate) {
            stage.warn(QStringLiteral("login %1: the upgrade's database user may not create "
                                      "roles; the server's administrator creates it")
                           .arg(login));
            continue;
        }
        // No password: the server's administrator gives it one for the site.
        stage.tolerate(QStringLiteral("CREATE ROLE %1 LOGIN").arg(sql::identifier(login)),
                       QStringLiteral("login %1").arg(login));
    }
}

void grantSystemRights(Stage &stage)
{
    const QString schema = stage.schema();
    const QString s = sql::identifier(schema);
    if (roleExists(stage, kAdminLogin))
        grantData(stage, schema, kAdminLogin);
    if (roleExists(stage, kStaffLogin)) {
        const QString staff = sql::identifier(kStaffLogin);
        // The staff login reads what the sign-in and the menus need and writes nothing here:
        // its sign-in and password change go through the functions below.
        stage.tolerate(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2; "
                                      "REVOKE ALL ON ALL TABLES IN SCHEMA %1 FROM %2; "
                                      "REVOKE ALL ON ALL SEQUENCES IN SCHEMA %1 FROM %2; "
                                      "GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO %2; "
                                      "REVOKE SELECT ON %1.tblsigninaudit, %1.tblsigninticket FROM %2; "
                                      "GRANT EXECUTE ON ALL ROUTINES IN SCHEMA %1 TO %2")
                           .arg(s, staff),
                       QStringLiteral("rights of the login %1 on %2").arg(kStaffLogin, schema));
        hideColumn(stage, schema, QStringLiteral("tbluser"), QStringLiteral("HashPassword"),
                   QStringLiteral("SELECT"), {QStringLiteral("SELECT")});
    }
    // The sign-in's functions are for the programs' logins, not for every role of the cluster;
    // the ticket's taking is theirs alone.
    QStringList logins;
    for (const QString &login : {kStaffLogin, kAdminLogin})
        if (roleExists(stage, login))
            logins << sql::identifier(login);
    stage.tolerate(QStringLiteral("REVOKE ALL ON FUNCTION %1.fnsignintaken(text) FROM PUBLIC%2")
                       .arg(s, logins.isEmpty() ? QString()
                                                : QStringLiteral(", ") + logins.join(", ")),
                   QStringLiteral("the sign-in's ticket"));
    for (const char *f : {"procsigninsalt(text, integer)", "procsigninsubmit(text, integer, text)",
                          "procsigninresult(text, text)", "procchangepassword(text, text, date)"}) {
        const QString fn = QLatin1String(f);
        stage.tolerate(QStringLiteral("REVOKE ALL ON FUNCTION %1.%2 FROM PUBLIC").arg(s, fn),
                       QStringLiteral("the function %1").arg(fn));
        if (!logins.isEmpty())
            stage.tolerate(QStringLiteral("GRANT EXECUTE ON FUNCTION %1.%2 TO %3")
                               .arg(s, fn, logins.join(QStringLiteral(", "))),
                           QStringLiteral("the function %1").arg(fn));
    }
}

void grantBusinessRights(Stage &stage)
{
    const QString schema = stage.schema();
    const QString ledger = gl::ledgerSchemaName(schema);
    const bool hasLedger = ledger != schema && schemaExists(stage, ledger);
    for (const QString &login : {kStaffLogin, kAdminLogin}) {
        if (!roleExists(stage, login))
            continue;
        grantData(stage, schema, login);
        if (hasLedger)
            grantData(stage, ledger, login);
        if (roleExists(stage, kQueryRole))
            stage.tolerate(QStringLiteral("GRANT %1 TO %2")
                               .arg(sql::identifier(kQueryRole), sql::identifier(login)),
                           QStringLiteral("membership of %1").arg(kQueryRole));
    }
    // The web window's update login is the portal's: the staff login neither reads nor writes it.
    if (roleExists(stage, kStaffLogin))
        hideColumn(stage, schema, QStringLiteral("tblfoodbankportal"), QStringLiteral("OWWUser"),
                   QStringLiteral("SELECT, INSERT, UPDATE"),
                   {QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("UPDATE")});
}

} // namespace quiv::schema
