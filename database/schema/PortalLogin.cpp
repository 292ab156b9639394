#include "database/schema/PortalLogin.h"

#include "database/schema/Stage.h"
#include "dataserver/PasswordHash.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

namespace quiv::schema {

namespace {

const QString kLoginPrefix = QStringLiteral("User ID=%1;Password=");

// The password of the login that the portal's settings row holds, or empty.
QString storedPassword(Stage &stage, const QString &login)
{
    const Recordset r = stage.query(
        QStringLiteral("SELECT OWWUser::text FROM tblFoodbankPortal WHERE OWWUser::text LIKE $1 "
                       "LIMIT 1"),
        {kLoginPrefix.arg(login) + QLatin1Char('%')});
    return r.eof() ? QString() : r.Fields(0).toString().mid(kLoginPrefix.arg(login).size());
}

} // namespace

void ensurePortalLogin(Stage &stage, const QString &login, const QString &givenPassword)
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
    const bool mayCreate = r.Fields(1).toBool();
    // The password given to the upgrade, else the one this site's portal holds, else a new one
    // made for the site: no two sites share it, and none is written in the program.
    // A login whose password the settings row does not hold (or holds another than the one
    // given) is given the one the row will hold; without a row there is nothing to change yet.
    const QString stored = storedPassword(stage, login);
    QString password = givenPassword.isEmpty() ? stored : givenPassword;
    if (password.isEmpty())
        password = randomPassword(24);
    const bool hasRow =
        stage.query(QStringLiteral("SELECT EXISTS (SELECT 1 FROM tblFoodbankPortal)"))
            .Fields(0)
            .toBool();
    const bool renew = exists && hasRow && password != stored;
    if (!exists || renew) {
        if (!mayCreate) {
            stage.warn(QStringLiteral("login %1: the upgrade's database user may not create "
                                      "roles or give them a password")
                           .arg(login));
            return;
        }
        const QString verifier = stage.connection().encryptRolePassword(login, password);
        const bool made =
            stage.tolerate(QStringLiteral("%1 ROLE %2 LOGIN PASSWORD %3")
                               .arg(exists ? QStringLiteral("ALTER") : QStringLiteral("CREATE"),
                                    sql::identifier(login), sql::text(verifier)),
                           QStringLiteral("login %1").arg(login));
        if (!made)
            return;
        exists = true;
    }
    // The portal reads the login from its settings row (kept out of the column's default,
    // which every role may read in the catalogue).
    stage.exec(QStringLiteral("UPDATE tblFoodbankPortal SET OWWUser = $1 "
                              "WHERE OWWUser::text IS DISTINCT FROM $1"),
               {kLoginPrefix.arg(login) + password});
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
