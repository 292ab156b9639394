#include "database/schema/PortalLogin.h"

#include "database/schema/Stage.h"
#include "dataserver/SqlLiteral.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace quiv::schema {

namespace {

QByteArray hmac(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

} // namespace

QString scramVerifier(const QString &password, const QByteArray &saltIn, int iterations)
{
    QByteArray salt = saltIn;
    if (salt.isEmpty()) {
        salt.resize(16);
        for (char &c : salt)
            c = char(QRandomGenerator::system()->bounded(256));
    }
    const QByteArray key = password.toUtf8();
    // PBKDF2 with HMAC-SHA-256, one block.
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key);
    mac.addData(salt + QByteArray("\x00\x00\x00\x01", 4));
    QByteArray u = mac.result();
    QByteArray salted = u;
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int b = 0; b < salted.size(); ++b)
            salted[b] = char(salted[b] ^ u[b]);
    }
    const QByteArray clientKey = hmac(salted, "Client Key");
    const QByteArray storedKey = QCryptographicHash::hash(clientKey, QCryptographicHash::Sha256);
    const QByteArray serverKey = hmac(salted, "Server Key");
    return QStringLiteral("SCRAM-SHA-256$%1:%2$%3:%4")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(storedKey.toBase64()),
             QString::fromLatin1(serverKey.toBase64()));
}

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
        exists =
            stage.tolerate(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2")
                               .arg(sql::identifier(login), sql::text(scramVerifier(password))),
                           QStringLiteral("login %1").arg(login));
    }
    if (!exists)
        return;
    const QString role = sql::identifier(login);
    const QString schema = sql::identifier(stage.schema());
    stage.tolerate(QStringLiteral("GRANT ALL ON SCHEMA %1 TO %2; "
                                  "GRANT ALL ON ALL TABLES IN SCHEMA %1 TO %2; "
                                  "GRANT ALL ON ALL SEQUENCES IN SCHEMA %1 TO %2; "
                                  "GRANT EXECUTE ON ALL ROUTINES IN SCHEMA %1 TO %2")
                       .arg(schema, role),
                   QStringLiteral("rights of the login %1").arg(login));
}

} // namespace quiv::schema
