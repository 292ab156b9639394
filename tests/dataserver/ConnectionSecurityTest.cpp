// What a workstation is told about how its sessions travel, and which failures are the server's
// certificate.
#include "dataserver/ConnectionSecurity.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/TestDatabase.h"

#include <gtest/gtest.h>

using namespace quiv;

namespace {

TEST(ConnectionSecurity, OnlyPlainSessionsToAnotherMachineAreWarnedAbout)
{
    const struct
    {
        bool encrypted;
        const char *host;
        const char *address;
        bool warned;
        const char *why;
    } rows[] = {
        {false, "/run/postgresql", "", false, "a Unix socket"},
        {false, "@quiv", "", false, "an abstract socket"},
        {false, "localhost", "127.0.0.1", false, "loopback by name"},
        {false, "db.lan", "127.0.1.1", false, "a name of this machine"},
        {false, "::1", "::1", false, "IPv6 loopback"},
        {false, "localhost", "::ffff:127.0.0.1", false, "loopback mapped into IPv6"},
        {false, "db.lan", "10.0.0.5", true, "another machine by name"},
        {false, "10.0.0.5", "10.0.0.5", true, "another machine by address"},
        {false, "localhost.evil.example", "", true, "not local by a name that only starts so"},
        {false, "fe80::1", "fe80::1", true, "IPv6 link-local is another machine"},
        {true, "db.lan", "10.0.0.5", false, "TLS"},
        {false, "", "", false, "no session"},
    };
    for (const auto &r : rows) {
        const PgConnection::Transport t{r.encrypted, QLatin1String(r.host),
                                        QLatin1String(r.address)};
        const QString warning = plainTextWarning(t);
        EXPECT_EQ(!warning.isEmpty(), r.warned) << r.why;
        if (r.warned) {
            EXPECT_TRUE(warning.contains(QLatin1String(r.host))) << r.why;
        }
    }
}

TEST(ConnectionSecurity, CertificateFailuresAreToldFromOtherRefusals)
{
    const struct
    {
        long number;
        const char *text;
        bool certificate;
    } rows[] = {
        {err::ConnectionFailed,
         "connection to server at \"db\" (10.0.0.5), port 5432 failed: SSL error: certificate "
         "verify failed",
         true},
        {err::ConnectionFailed,
         "server certificate for \"db.lan\" does not match host name \"10.0.0.5\"", true},
        {err::ConnectionFailed,
         "root certificate file \"/etc/quiv/root.crt\" does not exist\nEither provide the file "
         "or change sslmode to disable server certificate verification.",
         true},
        {err::ConnectionFailed, "server does not support SSL, but SSL was required", true},
        {err::ConnectionFailed,
         "connection to server at \"db\" (10.0.0.5), port 5432 failed: Connection refused", false},
        {err::ConnectionFailed, "password authentication failed for user \"quiv\"", false},
        {err::StatementFailed, "certificate column is too long", false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(
            isCertificateFailure(DataServerError(r.number, kProviderSource, QLatin1String(r.text))),
            r.certificate)
            << r.text;
}

// A server that lets the site in only over TLS refuses a session without it in words of its own;
// the user is told that cause, not that the server could not be reached.
TEST(ConnectionSecurity, ARefusalForWantOfTlsIsToldAsSuch)
{
    const struct
    {
        long number;
        const char *text;
        bool refused;
    } rows[] = {
        {err::ConnectionFailed,
         "connection to server at \"db\" (10.0.0.5), port 5432 failed: FATAL:  no pg_hba.conf "
         "entry for host \"10.0.0.7\", user \"quiv\", database \"quiv\", no encryption",
         true},
        {err::ConnectionFailed,
         "FATAL:  pg_hba.conf rejects connection for host \"10.0.0.7\", user \"quiv\", database "
         "\"quiv\", no encryption",
         true},
        {err::ConnectionFailed,
         "FATAL:  no pg_hba.conf entry for host \"10.0.0.7\", user \"quiv\", database \"quiv\", "
         "SSL encryption",
         false},
        {err::ConnectionFailed, "could not connect to server: Connection refused", false},
        {err::ConnectionFailed, "fe_sendauth: no password supplied", false},
        {err::StatementFailed, "no encryption", false},
    };
    for (const auto &r : rows) {
        const DataServerError e(r.number, kProviderSource, QLatin1String(r.text));
        EXPECT_EQ(isRefusedWithoutTls(e), r.refused) << r.text;
    }
    const QString told = refusedWithoutTlsText(
        DataServerError(err::ConnectionFailed, kProviderSource, QLatin1String(rows[1].text)));
    EXPECT_TRUE(told.startsWith(QStringLiteral("The database server refused the connection "
                                               "because it was made without TLS")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("sslmode=verify-full")));
    EXPECT_TRUE(told.endsWith(QStringLiteral("The server said: pg_hba.conf rejects connection for "
                                             "host \"10.0.0.7\", user \"quiv\", database "
                                             "\"quiv\", no encryption")))
        << told.toStdString();
}

TEST(ConnectionSecurity, TheTestClustersSocketIsLocalAndTheSignInSaysNothing)
{
    test::TestSchemas db;
    PgConnection &c = db.sys_db();
    const PgConnection::Transport t = c.transport();
    EXPECT_FALSE(t.encrypted);
    EXPECT_FALSE(t.host.isEmpty());
    EXPECT_TRUE(isLocalTransport(t)) << t.host.toStdString() << " " << t.address.toStdString();

    ScriptedDialogs dialogs;
    PgConnection closed;
    warnOfPlainText(dialogs, {&c, nullptr, &closed}, QStringLiteral("quivdesk"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_TRUE(closed.transport().host.isEmpty());
}

} // namespace
