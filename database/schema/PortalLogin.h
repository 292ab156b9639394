#pragma once

#include <QByteArray>
#include <QString>

namespace quiv::schema {

class Stage;

// The SCRAM-SHA-256 verifier of a password in the form PostgreSQL stores, so that a role's
// password is set without its clear text reaching the server or its logs. An empty salt takes
// sixteen random bytes.
QString scramVerifier(const QString &password, const QByteArray &salt = {}, int iterations = 4096);

// The web window's update login: a login role with the password, created when missing, and the
// owner's rights on the business schema, given again on every upgrade. Failures (a user without
// the right to create roles) are warnings.
void ensurePortalLogin(Stage &stage, const QString &login, const QString &password);

} // namespace quiv::schema
