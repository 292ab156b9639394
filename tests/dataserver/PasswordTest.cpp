/*
 * Covers how user passwords are hashed, matched and renewed, and how a database role's password is
 * encrypted for the server. matchPassword() tells a right password in the current form from a
 * right one in the old form. verifyAndUpgradePassword() builds on that difference and rewrites the
 * user's row at a successful sign-in. Hashes are salted, so the tests compare prefixes or match
 * again and never expect a fixed Argon2id text.
 */
#include "dataserver/PasswordHash.h"
#include "dataserver/PgConnection.h"
#include "tests/fixtures/TestDatabase.h"

#include <gtest/gtest.h>

using namespace quiv;

TEST(PasswordHash, IsASaltedArgon2idFormThatOnlyItsPasswordMatches)
{
    const QString a = passwordHash(QStringLiteral("N3w#pw"));
    EXPECT_TRUE(a.startsWith(QLatin1String("$argon2id$"))) << a.toStdString();
    EXPECT_NE(a, passwordHash(QStringLiteral("N3w#pw"))); // salted
    EXPECT_EQ(matchPassword(a, QStringLiteral("N3w#pw")), PasswordMatch::Right);
    EXPECT_EQ(matchPassword(a, QStringLiteral("n3w#pw")), PasswordMatch::Wrong);
    EXPECT_EQ(matchPassword(a, QString()), PasswordMatch::Wrong);
    // An empty password that was hashed is a real password and matches, unlike an empty stored
    // hash.
    EXPECT_EQ(matchPassword(passwordHash(QString()), QString()), PasswordMatch::Right);
    // A user copied without a hash signs in with nothing.
    EXPECT_EQ(matchPassword(QString(), QString()), PasswordMatch::Wrong);
    // Stored text in neither form is not compared as plain text, so equal strings still fail.
    EXPECT_EQ(matchPassword(QStringLiteral("garbage"), QStringLiteral("garbage")),
              PasswordMatch::Wrong);
}

TEST(PasswordHash, TheOldFormIsSha1OfUtf16TextAndMatchesAsStale)
{
    // SHA-1 of "abc" as UTF-16LE (61 00 62 00 63 00)
    const QString old = QStringLiteral("0x9F04F41A848514162050E3D68C1A7ABB441DC2B5");
    EXPECT_EQ(legacyPasswordHash(QStringLiteral("abc")), old);
    EXPECT_EQ(matchPassword(old, QStringLiteral("abc")), PasswordMatch::RightStale);
    // The hex digits of the old form may be in either case; the password itself may not.
    EXPECT_EQ(matchPassword(old.toLower(), QStringLiteral("abc")), PasswordMatch::RightStale);
    EXPECT_EQ(matchPassword(old, QStringLiteral("ABC")), PasswordMatch::Wrong);
}

TEST(PasswordHash, AnOldFormIsReplacedAtTheSignInThatMatchesIt)
{
    test::TestSchemas db;
    PgConnection &sys = db.sys_db();
    // UserName is citext, so the sign-in as AMY below finds the row of amy.
    sys.execute(QStringLiteral("CREATE TABLE tblUser (UserName citext, SysID integer, "
                               "HashPassword citext NOT NULL DEFAULT '')"));
    const QString old = legacyPasswordHash(QStringLiteral("secret"));
    sys.execute(QStringLiteral("INSERT INTO tblUser VALUES ('amy', 1, $1), ('amy', 2, $1)"), {old});
    auto stored = [&](int sysID) {
        return sys
            .query(QStringLiteral("SELECT HashPassword FROM tblUser WHERE SysID = $1"), {sysID})
            .Fields(0)
            .toString();
    };

    EXPECT_FALSE(
        verifyAndUpgradePassword(sys, QStringLiteral("amy"), 1, old, QStringLiteral("wrong")));
    // A failed sign-in must leave the old hash in place.
    EXPECT_EQ(stored(1), old);

    EXPECT_TRUE(
        verifyAndUpgradePassword(sys, QStringLiteral("AMY"), 1, old, QStringLiteral("secret")));
    const QString now = stored(1);
    EXPECT_TRUE(now.startsWith(QLatin1String("$argon2id$")));
    EXPECT_EQ(matchPassword(now, QStringLiteral("secret")), PasswordMatch::Right);
    EXPECT_EQ(stored(2), old); // the same name in another connection is another user

    // The new form is accepted as it is; a stale value the row no longer holds changes nothing.
    EXPECT_TRUE(
        verifyAndUpgradePassword(sys, QStringLiteral("amy"), 1, now, QStringLiteral("secret")));
    EXPECT_EQ(stored(1), now);
    // The password is checked against the hash passed in, so this succeeds. The row has moved on
    // from that hash and keeps its newer one.
    EXPECT_TRUE(
        verifyAndUpgradePassword(sys, QStringLiteral("amy"), 1, old, QStringLiteral("secret")));
    EXPECT_EQ(stored(1), now);
}

TEST(RolePassword, TheServerFormComesFromLibpq)
{
    test::TestSchemas db;
    const QString a = db.sys_db().encryptRolePassword(QStringLiteral("owwupdate"),
                                                      QStringLiteral("Hv4$Nq8Ze!Tu"));
    EXPECT_TRUE(a.startsWith(QLatin1String("SCRAM-SHA-256$4096:"))) << a.toStdString();
    EXPECT_FALSE(a.contains(QLatin1String("Hv4$Nq8Ze!Tu")));
    // A fresh salt makes two results for the same role and password differ.
    EXPECT_NE(a, db.sys_db().encryptRolePassword(QStringLiteral("owwupdate"),
                                                 QStringLiteral("Hv4$Nq8Ze!Tu")));
}
