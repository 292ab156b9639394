/*
 * Checks that a text protected under a key file reads back unchanged, and that a damaged value, a
 * missing or different key, or a key file open to the group ends in SecretError. Each test points
 * the settings root at its own temporary directory, so the key made by the first protect call
 * lands there and no test sees another's key.
 */
#include "platform/secrets/StoredSecret.h"
#include "platform/settings/Settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quiv;

namespace {

class StoredSecret : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Read before it is replaced, as TearDown has to put it back; otherwise later tests in
        // this process would keep a root whose directory is already deleted.
        m_previous = settings::configRoot();
        settings::setConfigRoot(dir.path());
    }
    void TearDown() override { settings::setConfigRoot(m_previous); }

    QString keyFile() const { return dir.path() + QStringLiteral("/secret.key"); }

    QTemporaryDir dir;

private:
    QString m_previous;
};

TEST_F(StoredSecret, RoundTripsUnderAKeyMadeForItsOwnerOnly)
{
    const QString clear = QStringLiteral("pa$$ wörd'\"");
    const QString stored = secrets::protect(clear);
    EXPECT_TRUE(secrets::isProtected(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("pa$$")));
    EXPECT_EQ(secrets::unprotect(stored), clear);
    // A fresh nonce each time: equal passwords do not show as equal values.
    EXPECT_NE(secrets::protect(clear), stored);
    const QFile::Permissions perms = QFile(keyFile()).permissions();
    EXPECT_TRUE(perms.testFlag(QFile::ReadOwner));
    EXPECT_FALSE(perms
                 & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
    EXPECT_EQ(secrets::keyFilePath(), keyFile());
}

TEST_F(StoredSecret, AValueInTheClearReadsAsItIsAndEmptyStaysEmpty)
{
    EXPECT_EQ(secrets::unprotect(QStringLiteral("old clear one")), QStringLiteral("old clear one"));
    EXPECT_FALSE(secrets::isProtected(QStringLiteral("old clear one")));
    EXPECT_EQ(secrets::protect(QString()), QString());
    EXPECT_EQ(secrets::unprotect(QString()), QString());
    // Holds only while nothing but empty text has been protected in this test: a protect call with
    // real text above this line would make the key file.
    EXPECT_FALSE(QFile::exists(keyFile())) << "no key is made for nothing";
}

TEST_F(StoredSecret, AnotherKeyADamagedValueOrAMissingKeyAreRefused)
{
    const QString stored = secrets::protect(QStringLiteral("secret"));
    // A character in the middle: near the end, base64 padding bits would decode unchanged.
    QString damaged = stored;
    const qsizetype mid = damaged.size() / 2;
    // Always a different character: an A turns into B, anything else into A.
    damaged[mid] = damaged[mid] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_THROW(secrets::unprotect(damaged), secrets::SecretError);
    // The prefix alone marks a value as protected, so this one must throw and not come back as
    // clear text.
    EXPECT_THROW(secrets::unprotect(QStringLiteral("$sb1$not base64!")), secrets::SecretError);

    ASSERT_TRUE(QFile::remove(keyFile()));
    EXPECT_THROW(secrets::unprotect(stored), secrets::SecretError);
    // Protecting anything makes a key again, but a different one, so the older value stays
    // unreadable.
    secrets::protect(QStringLiteral("x")); // a new key
    EXPECT_THROW(secrets::unprotect(stored), secrets::SecretError);
}

TEST_F(StoredSecret, AKeyOthersMayReadIsRefusedAndTheSettingNamesTheFile)
{
    const QString elsewhere = dir.path() + QStringLiteral("/shared/site.key");
    // Set before the first protect call, which makes the key at the path found here.
    settings::saveSetting(QStringLiteral("QUIVDataServer"), QStringLiteral("Settings"),
                          QStringLiteral("SecretKeyFile"), elsewhere);
    const QString stored = secrets::protect(QStringLiteral("secret"));
    EXPECT_TRUE(QFile::exists(elsewhere));
    EXPECT_FALSE(QFile::exists(keyFile()));

    QFile(elsewhere).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    try {
        secrets::unprotect(stored);
        FAIL() << "a key readable by the group was used";
    } catch (const secrets::SecretError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("chmod 600"))) << e.what();
    }
}

} // namespace
