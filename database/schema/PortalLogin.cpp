#include "database/schema/PortalLogin.h"

#include "database/schema/Stage.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

namespace quiv::schema {

void ensurePortalLogin(Stage &stage, const QString &login, const QString &password)
{
    if (login.isEmpty())
        return;
    // Roles belong to the whole cluster: two upgrades at once must not both create it.
    stage.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('quiv web update login'))"));
    Recordset r =
        stage.query(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = $1), "
                                   "(SELECT rolsuper OR rolcreaterole FROM pg_roles "
                                   "WHERE rolname = current_user)"),
                    {login});
    bool exists = r.Fields(0).toBool();
    if (!exists) {
        if (!r.Fields(1).toBool()) {
            stage.warn(QStringLiteral("login %1: the upgrade's database user may not create "
                                      "roles")
                           .arg(login));
            return;
        }
        const QString verifier = stage.connection().encryptRolePassword(login, password);
        exists = stage.tolerate(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2")
                                    .arg(sql::identifier(login), sql::text(verifier)),
                                QStringLiteral("login %1").arg(login));
    }
    if (exists)
        grantPortalLoginRights(stage, login);
}

void grantPortalLoginRights(Stage &stage, const QString &login)
{
    if (login.isEmpty()
        || stage.query(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = $1"), {login}).eof())
        return;
    const QString role = sql::identifier(login);
    const QString schema = sql::identifier(stage.schema());
    stage.tolerate(QStringLiteral("GRANT ALL ON SCHEMA %1 TO %2; "
                                  "GRANT ALL ON ALL TABLES IN SCHEMA %1 TO %2; "
                                  "GRANT ALL ON ALL SEQUENCES IN SCHEMA %1 TO %2; "
                                  "GRANT EXECUTE ON ALL ROUTINES IN SCHEMA %1 TO %2; "
                                  "ALTER DEFAULT PRIVILEGES IN SCHEMA %1 GRANT ALL ON TABLES "
                                  "TO %2; "
                                  "ALTER DEFAULT PRIVILEGES IN SCHEMA %1 GRANT ALL ON SEQUENCES "
                                  "TO %2; "
                                  "ALTER DEFAULT PRIVILEGES IN SCHEMA %1 GRANT EXECUTE ON "
                                  "ROUTINES TO %2")
                       .arg(schema, role),
                   QStringLiteral("rights of the login %1").arg(login));
}

} // namespace quiv::schema
