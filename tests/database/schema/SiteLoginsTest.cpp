// The site's staff and administrators' logins: what each may do on the database, and the sign-in
// and password change that go through the server's functions.
#include "database/schema/SiteRoles.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PasswordHash.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace quiv::test {
namespace {

// Gives each test its own schemas with three users of system 1: a clerk, an administrator and one
// whose password is still stored in the legacy form. Tests arrange and inspect data through db's
// own connections and act through sessionAs. Those sessions are locals of the test body, so they
// close before db is torn down.
class SiteLogins : public ::testing::Test
{
protected:
    SiteLogins()
    {
        createBusinessSchema(db);
        db.sys_db().execute(
            QStringLiteral("INSERT INTO tblUser (UserName, SysID, GroupID, HashPassword) VALUES "
                           "('clerk', 1, 'CLERKS', $1), ('boss', 1, 'ADMINISTRATOR', $2), "
                           "('oldform', 1, 'CLERKS', $3)"),
            {passwordHash(QStringLiteral("Clerk-pw1")), passwordHash(QStringLiteral("Boss-pw1")),
             legacyPasswordHash(QStringLiteral("Old-pw1"))});
    }

    // A session of the test's database working as `login`, as a workstation's would.
    std::unique_ptr<PgConnection> sessionAs(const QString &login, const QString &schema)
    {
        auto c = std::make_unique<PgConnection>();
        c->open(databaseConnectString(db.database(), schema));
        // From here PostgreSQL checks rights as the login, not as the user that connected. SET
        // takes no bound parameters, so the name goes in as a quoted identifier.
        c->execute(QStringLiteral("SET ROLE %1").arg(sql::identifier(login)));
        return c;
    }

    // The SQLSTATE `sql` fails with on `c`, empty when it runs; undone either way.
    static QString stateOf(PgConnection &c, const QString &sql)
    {
        // Each statement gets a transaction that is never committed. That keeps one row of a table
        // from changing what the next one meets: an inserted warehouse vanishes, a SET ROLE falls
        // back to the login, and a refused statement does not leave the session in an aborted
        // transaction.
        Transaction tx(c);
        try {
            c.execute(sql);
        } catch (const DataServerError &e) {
            return e.sqlState();
        }
        return {};
    }

    QString qualified(const QString &schema, const char *table) const
    {
        return sql::identifier(schema) + QLatin1Char('.') + QLatin1String(table);
    }

    int failures(const QString &user)
    {
        const Recordset r = db.sys_db().query(
            QStringLiteral("SELECT Failures FROM tblSignInAttempt WHERE UserName = $1"), {user});
        // A user without a row has no failures counted, so a user who never failed and one whose
        // count was cleared both give 0.
        return r.eof() ? 0 : int(r.Fields(0).toLong());
    }

    TestSchemas db;
};

TEST_F(SiteLogins, TheStaffLoginMayNotReadHashesNorWriteUsersRightsOrConnections)
{
    auto staff = sessionAs(schema::kStaffLogin, db.sys());
    const QString sys = sql::identifier(db.sys());
    const QString biz = sql::identifier(db.data());
    struct Row
    {
        QString sql;
        const char *state; // "": allowed
    };
    // 42501 is PostgreSQL's insufficient_privilege, also raised when a table is altered or dropped
    // by someone other than its owner. Comparing the exact code matters: a misspelt table would
    // fail with another state and not pass for a refusal. Some rights go by column: SELECT * on
    // tblUser is refused because it takes in HashPassword, while the named columns further down
    // are allowed, and in tblFoodbankPortal OWWUser is closed but AllowSubmitOrder is open.
    const Row rows[] = {
        {QStringLiteral("SELECT HashPassword FROM %1.tblUser").arg(sys), "42501"},
        {QStringLiteral("SELECT * FROM %1.tblUser").arg(sys), "42501"},
        {QStringLiteral("UPDATE %1.tblUser SET GroupID = 'ADMINISTRATOR'").arg(sys), "42501"},
        {QStringLiteral("UPDATE %1.tblUser SET UserDisabled = 0").arg(sys), "42501"},
        {QStringLiteral("INSERT INTO %1.tblUser (UserName, SysID) VALUES ('me', 1)").arg(sys),
         "42501"},
        {QStringLiteral("DELETE FROM %1.tblUser").arg(sys), "42501"},
        {QStringLiteral("INSERT INTO %1.tblMenuGroup (GroupID, MenuID, SysID) "
                        "VALUES ('CLERKS', '1', 1)")
             .arg(sys),
         "42501"},
        {QStringLiteral("DELETE FROM %1.tblMenuGroup").arg(sys), "42501"},
        {QStringLiteral("UPDATE %1.tblMenu SET MenuName = 'x'").arg(sys), "42501"},
        {QStringLiteral("UPDATE %1.tblSystem1 SET PasswordMinChars = 0").arg(sys), "42501"},
        {QStringLiteral("UPDATE %1.tblSystem1 SET ClientDBPath = 'x'").arg(sys), "42501"},
        {QStringLiteral("SELECT * FROM %1.tblSignInTicket").arg(sys), "42501"},
        {QStringLiteral("SELECT * FROM %1.tblSignInAudit").arg(sys), "42501"},
        {QStringLiteral("DELETE FROM %1.tblSignInAttempt").arg(sys), "42501"},
        {QStringLiteral("SELECT %1.fnSignInTaken('x')").arg(sys), "42501"},
        {QStringLiteral("SELECT OWWUser FROM %1.tblFoodbankPortal").arg(biz), "42501"},
        {QStringLiteral("UPDATE %1.tblFoodbankPortal SET OWWUser = ''").arg(biz), "42501"},
        {QStringLiteral("CREATE TABLE %1.tblMine (a integer)").arg(biz), "42501"},
        {QStringLiteral("ALTER TABLE %1.tblWarehouse ADD COLUMN Mine integer").arg(biz), "42501"},
        {QStringLiteral("DROP TABLE %1.tblWarehouse").arg(biz), "42501"},
        {QStringLiteral("CREATE TABLE %1.tblMine (a integer)").arg(sys), "42501"},
        // What the windows need stays.
        {QStringLiteral("SELECT UserName, GroupID, UserDisabled, FullName FROM %1.tblUser")
             .arg(sys),
         ""},
        {QStringLiteral("SELECT * FROM %1.tblMenu JOIN %1.tblMenuGroup USING (MenuID)").arg(sys),
         ""},
        {QStringLiteral("SELECT * FROM %1.procGetPermission('mnuX', 'clerk', 1)").arg(sys), ""},
        {QStringLiteral("SELECT * FROM %1.tblSystem1").arg(sys), ""},
        {QStringLiteral("INSERT INTO %1.tblWarehouse (WarehouseRef) VALUES ('W9')").arg(biz), ""},
        {QStringLiteral("UPDATE %1.tblFoodbankPortal SET AllowSubmitOrder = 0").arg(biz), ""},
        {QStringLiteral("INSERT INTO %1.tblFoodbankPortal (AllowSubmitOrder) VALUES (0)").arg(biz),
         ""},
        {QStringLiteral("SET ROLE quiv_query"), ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.sql.toStdString());
        EXPECT_EQ(stateOf(*staff, r.sql), QLatin1String(r.state));
    }
}

TEST_F(SiteLogins, TheAdministratorsLoginWritesUsersButNotTheSchema)
{
    auto admin = sessionAs(schema::kAdminLogin, db.sys());
    const QString sys = sql::identifier(db.sys());
    const QString biz = sql::identifier(db.data());
    struct Row
    {
        QString sql;
        const char *state;
    };
    // The first five are what the staff login is refused or its counterpart; the last two show
    // that writing a table's rows does not bring the right to create tables or alter them, which
    // needs ownership or a right on the schema.
    const Row rows[] = {
        {QStringLiteral("SELECT HashPassword FROM %1.tblUser").arg(sys), ""},
        {QStringLiteral("UPDATE %1.tblUser SET GroupID = 'CLERKS' WHERE UserName = 'clerk'")
             .arg(sys),
         ""},
        {QStringLiteral("INSERT INTO %1.tblMenuGroup (GroupID, MenuID, SysID) "
                        "VALUES ('CLERKS', '1', 1)")
             .arg(sys),
         ""},
        {QStringLiteral("UPDATE %1.tblSystem1 SET PasswordMinChars = 9").arg(sys), ""},
        {QStringLiteral("SELECT OWWUser FROM %1.tblFoodbankPortal").arg(biz), ""},
        {QStringLiteral("CREATE TABLE %1.tblMine (a integer)").arg(biz), "42501"},
        {QStringLiteral("ALTER TABLE %1.tblUser ADD COLUMN Mine integer").arg(sys), "42501"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.sql.toStdString());
        EXPECT_EQ(stateOf(*admin, r.sql), QLatin1String(r.state));
    }
}

TEST_F(SiteLogins, NoSiteLoginHasAPasswordWrittenInTheProgram)
{
    // The two logins get theirs from the server's administrator.
    const Recordset r = db.sys_db().query(
        QStringLiteral("SELECT rolname, rolcanlogin, rolpassword IS NULL FROM pg_authid "
                       "WHERE rolname IN ($1, $2) ORDER BY rolname"),
        {schema::kAdminLogin, schema::kStaffLogin});
    // Fatal, because the loop reads two rows by index. A count of 1 would mean that one of the
    // roles does not exist.
    ASSERT_EQ(r.RecordCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(r.value(i, 0).toString().toStdString());
        // The role may log in but has no password stored, so password authentication fails until
        // one is set. The query reads pg_authid because pg_roles masks the password column, and
        // that needs a superuser's connection.
        EXPECT_TRUE(r.value(i, 1).toBool());
        EXPECT_TRUE(r.value(i, 2).toBool());
    }
    // Neither owns anything of the database.
    EXPECT_EQ(db.sys_db()
                  .query(QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_roles o "
                                        "ON o.oid = c.relowner WHERE o.rolname IN ($1, $2)"),
                         {schema::kAdminLogin, schema::kStaffLogin})
                  .Fields(0)
                  .toLong(),
              0);
}

TEST_F(SiteLogins, SignInAndPasswordChangeAreCheckedByTheServer)
{
    auto staff = sessionAs(schema::kStaffLogin, db.sys());
    struct Row
    {
        const char *user;
        const char *password;
        bool right;
    };
    // User names match whatever their letter case, passwords do not: CLERK gets in with Clerk-pw1,
    // clerk does not with clerk-pw1. An unknown user gets the same plain false as a wrong
    // password. The order matters for oldform, whose right sign-in rewrites the hash that the
    // wrong one is then checked against. The clerk fails only twice here, too few for the wait
    // after repeated failures to begin.
    const Row rows[] = {
        {"clerk", "Clerk-pw1", true}, {"CLERK", "Clerk-pw1", true}, {"clerk", "clerk-pw1", false},
        {"clerk", "", false},         {"nobody", "Clerk-pw1", false},
        {"oldform", "Old-pw1", true}, {"oldform", "Old-pw2", false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.user) + "/" + r.password);
        EXPECT_EQ(signInPasswordMatches(*staff, QString::fromUtf8(r.user), 1,
                                        QString::fromUtf8(r.password)),
                  r.right);
    }
    // The old form was stored again in the current one at its right sign-in.
    EXPECT_TRUE(db.sys_db()
                    .query(QStringLiteral("SELECT HashPassword LIKE '$argon2id$%' FROM tblUser "
                                          "WHERE UserName = 'oldform'"))
                    .Fields(0)
                    .toBool());
    // The same password has to match again, now against the rewritten hash.
    EXPECT_TRUE(signInPasswordMatches(*staff, QStringLiteral("oldform"), 1,
                                      QStringLiteral("Old-pw1")));

    // A change proves the old password first.
    const QDate day(2024, 3, 4);
    // A refused change must leave the stored password alone, which the next check shows by signing
    // in with the old one.
    EXPECT_FALSE(changeSignInPassword(*staff, QStringLiteral("clerk"), 1,
                                      QStringLiteral("wrong"), QStringLiteral("New-pw2"), day));
    EXPECT_TRUE(signInPasswordMatches(*staff, QStringLiteral("clerk"), 1,
                                      QStringLiteral("Clerk-pw1")));
    EXPECT_TRUE(changeSignInPassword(*staff, QStringLiteral("clerk"), 1,
                                     QStringLiteral("Clerk-pw1"), QStringLiteral("New-pw2"), day));
    EXPECT_FALSE(signInPasswordMatches(*staff, QStringLiteral("clerk"), 1,
                                       QStringLiteral("Clerk-pw1")));
    EXPECT_TRUE(signInPasswordMatches(*staff, QStringLiteral("clerk"), 1,
                                      QStringLiteral("New-pw2")));
    // The date stored is the day the caller passed, not the day the test runs.
    EXPECT_EQ(db.sys_db()
                  .query(QStringLiteral("SELECT LastPasswordChange::date::text FROM tblUser "
                                        "WHERE UserName = 'clerk'"))
                  .Fields(0)
                  .toString(),
              QStringLiteral("2024-03-04"));

    // Every check of a user on file is in the audit, with the login it came from.
    const Recordset audit = db.sys_db().query(QStringLiteral(
        "SELECT count(*), count(*) FILTER (WHERE Succeeded = 0), min(LoginName::text), "
        "max(LoginName::text) FROM tblSignInAudit WHERE UserName = 'clerk'"));
    // Four checks come from the table (clerk three times, CLERK once), then two from the password
    // changes and three from the sign-ins around them: 4 + 2 + 3 = 9. A change therefore writes an
    // audit row of its own, for the proof of the old password.
    EXPECT_EQ(audit.Fields(0).toLong(), 9);
    // The four failures are clerk-pw1, the empty password, the change with the wrong old password,
    // and the old password after the change.
    EXPECT_EQ(audit.Fields(1).toLong(), 4);
    // The smallest and largest name are equal only if the rows all carry the same login.
    EXPECT_EQ(audit.Fields(2).toString(), audit.Fields(3).toString());
}

// Walks through the steps of a sign-in by hand: fetch the salt, derive the proof on the client,
// submit it for a ticket, then ask for the ticket's result. Submitting and asking must be separate
// transactions, so that the attempt is committed before its answer is known.
TEST_F(SiteLogins, AnAnswerIsGivenOnlyAfterItsFailureIsCommitted)
{
    auto staff = sessionAs(schema::kStaffLogin, db.sys());
    const QString prefix =
        staff->query(QStringLiteral("SELECT procSignInSalt('clerk', 1)")).Fields(0).toString();
    ASSERT_TRUE(prefix.startsWith(QLatin1String("$argon2id$")));
    // The salt and parameters only, never the hash.
    const QString stored = db.sys_db()
                               .query(QStringLiteral("SELECT HashPassword FROM tblUser "
                                                     "WHERE UserName = 'clerk'"))
                               .Fields(0)
                               .toString();
    // The hash follows the last '$' of the stored form. The + 1 keeps that '$', so the prefix ends
    // just where the hash would begin.
    EXPECT_EQ(prefix, stored.left(stored.lastIndexOf(QLatin1Char('$')) + 1));
    const QString proof = derivedPasswordForm(prefix, QStringLiteral("Clerk-pw1"));
    // With the same salt and parameters the right password gives the stored text again, character
    // for character. This also makes sure that the refusal below is not due to a wrong proof.
    EXPECT_EQ(proof, stored);
    {
        // Asked in the transaction that handed the password in, whose count could be undone,
        // even the right password is refused.
        Transaction tx(*staff);
        const QString ticket =
            staff->query(QStringLiteral("SELECT procSignInSubmit('clerk', 1, $1)"), {proof})
                .Fields(0)
                .toString();
        EXPECT_FALSE(staff->query(QStringLiteral("SELECT procSignInResult($1)"), {ticket})
                         .Fields(0)
                         .toBool());
        // The rollback takes the submitted attempt with it, so the next part has to submit again
        // for a new ticket.
        tx.rollback();
    }
    // Outside a transaction block each query commits by itself, so the attempt is already on
    // record when the next statement asks for its result.
    const QString ticket =
        staff->query(QStringLiteral("SELECT procSignInSubmit('clerk', 1, $1)"), {proof})
            .Fields(0)
            .toString();
    EXPECT_TRUE(
        staff->query(QStringLiteral("SELECT procSignInResult($1)"), {ticket}).Fields(0).toBool());
    // A ticket answers once.
    EXPECT_FALSE(
        staff->query(QStringLiteral("SELECT procSignInResult($1)"), {ticket}).Fields(0).toBool());
}

TEST_F(SiteLogins, FailuresInARowSlowTheNextChecksAndARightPasswordResets)
{
    // The wait after failures: none for the first five, then doubling up to a minute.
    const QList<QPair<int, double>> waits = {{0, 0},   {4, 0},   {5, 1},   {6, 2},
                                             {7, 4},   {10, 32}, {11, 60}, {12, 60},
                                             {1000, 60}};
    // From five failures on the wait is 2^(n - 5) seconds: 10 gives 2^5 = 32, and 11 would give 64
    // but is held at 60. The 1000 shows that the cap also holds where the doubled value would be
    // far too large for an interval.
    for (const auto &[tries, seconds] : waits) {
        SCOPED_TRACE(tries);
        EXPECT_DOUBLE_EQ(db.sys_db()
                             .query(QStringLiteral("SELECT extract(epoch FROM fnSignInWait($1))"),
                                    {tries})
                             .Fields(0)
                             .toDouble(),
                         seconds);
    }

    // Made short for the test: the server waits before it checks, whatever the client does.
    db.sys_db().execute(QStringLiteral("CREATE OR REPLACE FUNCTION fnSignInDelayBase() RETURNS "
                                       "interval LANGUAGE sql IMMUTABLE "
                                       "RETURN interval '200 milliseconds'"));
    auto staff = sessionAs(schema::kStaffLogin, db.sys());
    // These five are checked with 0 to 4 failures on record, so none of them waits.
    for (int i = 1; i <= 5; ++i)
        EXPECT_FALSE(signInPasswordMatches(*staff, QStringLiteral("clerk"), 1,
                                           QStringLiteral("guess")));
    EXPECT_EQ(failures(QStringLiteral("clerk")), 5);
    // Started only now, so that the time covers just the two checks that have to wait.
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(
        signInPasswordMatches(*staff, QStringLiteral("clerk"), 1, QStringLiteral("guess")));
    EXPECT_EQ(failures(QStringLiteral("clerk")), 6);
    // The right password waits its turn too, then signs in and clears the count.
    EXPECT_TRUE(
        signInPasswordMatches(*staff, QStringLiteral("clerk"), 1, QStringLiteral("Clerk-pw1")));
    // The sixth guess meets 5 failures and waits the base of 200 ms; the right password meets 6
    // and waits twice that, 400 ms. Only a lower bound is tested, since a slow machine may take
    // longer.
    EXPECT_GE(timer.elapsed(), 200 + 400);
    EXPECT_EQ(failures(QStringLiteral("clerk")), 0);
    // Another user's count is their own.
    EXPECT_EQ(failures(QStringLiteral("boss")), 0);
}

TEST_F(SiteLogins, ADisabledUserHoldsNoRight)
{
    // Grants the clerks' group the first menu by MenuID and gets its name back in the same
    // statement, because procGetPermission is asked by name. It relies on tblMenu having at least
    // one row.
    const QString menu = db.sys_db()
                             .query(QStringLiteral(
                                 "INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) "
                                 "SELECT 'CLERKS', MenuID, 1 FROM tblMenu ORDER BY MenuID LIMIT 1 "
                                 "RETURNING (SELECT MenuName FROM tblMenu m "
                                 "WHERE m.MenuID = tblMenuGroup.MenuID)"))
                             .Fields(0)
                             .toString();
    auto staff = sessionAs(schema::kStaffLogin, db.sys());
    // Asks the server anew at each call; a returned row means the right is held.
    auto granted = [&] {
        return !staff
                    ->query(QStringLiteral("SELECT * FROM procGetPermission($1, 'clerk', 1)"),
                            {menu})
                    .eof();
    };
    // Shows that the grant works to begin with; otherwise the refusal below would prove nothing
    // about disabling.
    EXPECT_TRUE(granted());
    db.sys_db().execute(
        QStringLiteral("UPDATE tblUser SET UserDisabled = 1 WHERE UserName = 'clerk'"));
    // The group's grant is still there and the session is the same one, so disabling the user
    // takes the right away at the next question, without a new sign-in.
    EXPECT_FALSE(granted());
}

} // namespace
} // namespace quiv::test
