/*
 * Runs the client's check for a newer release against a scripted server and compares the text it
 * returns. The fixture gives Check_Web_Version a Services bundle with a fake download, scripted
 * dialogs, a fixed day and folders inside a temporary directory. Tests set what the server sends
 * and how old the copy at hand is, call check(), then look at the text, the addresses asked for
 * and the dialogs shown. Parse_DelimText is tested apart, without the fixture.
 */
#include "desk/shell/VersionCheck.h"
#include "platform/dialogs/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quiv::test {
namespace {

using desk::VersionCheck;

const QString kFile = QStringLiteral("orvindaleversion.txt");

class VersionCheckTest : public ::testing::Test
{
protected:
    VersionCheckTest()
    {
        // Only the shared folder is made here. The fallback folder is merely named, so the check
        // has to create it before it can save anything there.
        shared = dir.path() + QStringLiteral("/share");
        QDir().mkpath(shared);
        services.dialogs = &dialogs;
        services.revision = QStringLiteral("1.11.0049");
        services.host = QStringLiteral("updates.example.org");
        services.fallbackFolder = dir.path() + QStringLiteral("/state");
        // With the day fixed, the once-a-day rule depends only on the file times the tests give to
        // writeLocal.
        services.today = QDate(2024, 3, 4);
        // The lambda captures this and reads served and ok at the time of the call, so a test can
        // change both between two checks. The address is recorded even when the download is made
        // to fail.
        services.download = [this](const QUrl &url, QByteArray &body) {
            urls.append(url.toString());
            body = served;
            return ok;
        };
    }

    // The text is flushed before the time is set: buffered text going out at close would move the
    // modification time to now, and the copy would no longer have the age the test asks for.
    void writeLocal(const QByteArray &text, const QDateTime &written, const QString &folder = {})
    {
        QFile f((folder.isEmpty() ? shared : folder) + QLatin1Char('/') + kFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.flush();
        f.setFileTime(written, QFileDevice::FileModificationTime);
    }

    // The false keeps the once-a-day limit on; FetchedAtMostOnceADay passes true to get past it.
    QString check(const QString &folder)
    {
        return desk::Check_Web_Version(kFile, folder, false, services);
    }

    QTemporaryDir dir;
    QString shared;
    ScriptedDialogs dialogs;
    VersionCheck::Services services;
    QByteArray served;
    bool ok = true;
    QStringList urls;
};

// Expected dates go through the machine's own locale, so no test depends on one language's month
// names.
QString longDate(int y, int m, int d)
{
    return QLocale().toString(QDate(y, m, d), QLocale::LongFormat);
}

TEST_F(VersionCheckTest, VersionsCompareAsNumbers)
{
    // The fixture's revision is 1.11.0049. Compared as text, "1.9" would come after "1.11"; as
    // numbers 9 is below 11, so this release is older. The date shown is the file's second line.
    served = "1.9.0001\n2024-02-01\n";
    EXPECT_EQ(check(shared), QStringLiteral("You have the latest release, which is dated for ")
                                 + longDate(2024, 2, 1));
    EXPECT_EQ(urls, QStringList{QStringLiteral("https://updates.example.org/files/Business/"
                                               "orvindaleversion.txt")});

    // Here 12 is above 11, so the release is newer. The carriage returns must not reach the text,
    // and the lines after the date are added as notes.
    served = "1.12.0000\r\n2024-02-20\r\nNew grids.\r\nFaster lists.\r\n";
    // The first check may have saved its download here; without that copy the next one must read
    // the newly served text.
    QFile::remove(shared + QLatin1Char('/') + kFile);
    EXPECT_EQ(check(shared),
              QStringLiteral("Newer release (1.12.0000) is available as of %1.\nPlease download "
                             "and install this from your server from ZARN's web site "
                             "(updates.example.org)\nContact ZARN if you have any questions "
                             "about upgrading.\nNew grids.\nFaster lists.")
                  .arg(longDate(2024, 2, 20)));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(VersionCheckTest, AnErrorPageNeverStandsInForTheVersionFile)
{
    // The copy is three days older than the fixture's day, so a download is tried. It succeeds as
    // a transfer, and only its content shows that it is no version file; the date then comes from
    // this copy.
    writeLocal("1.11.0049\n2024-01-15\n", QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
    served = "<html><body>502 Bad Gateway</body></html>";
    EXPECT_EQ(check(shared), QStringLiteral("You have the latest release, which is dated for ")
                                 + longDate(2024, 1, 15));
    EXPECT_EQ(urls.size(), 1);

    // Nothing to fall back on: the default text.
    QFile::remove(shared + QLatin1Char('/') + kFile);
    EXPECT_EQ(check(shared),
              QStringLiteral("Unable to check date of latest version available online!"));
    ok = false;
    EXPECT_EQ(check(shared),
              QStringLiteral("Unable to check date of latest version available online!"));
}

TEST_F(VersionCheckTest, FetchedAtMostOnceADay)
{
    served = "1.11.0049\n2024-01-15\n";
    // Written on the fixture's own day, so no address is asked for.
    writeLocal(served, QDateTime(QDate(2024, 3, 4), QTime(7, 0)));
    check(shared);
    EXPECT_TRUE(urls.isEmpty());
    // The third argument forces a download in spite of today's copy. Cutting at 26 characters
    // leaves out the date.
    EXPECT_EQ(desk::Check_Web_Version(kFile, shared, true, services).left(26),
              QStringLiteral("You have the latest releas"));
    EXPECT_EQ(urls.size(), 1);
    // An hour before midnight already counts as the day before: calendar days are compared, not
    // spans of 24 hours.
    writeLocal(served, QDateTime(QDate(2024, 3, 3), QTime(23, 0)));
    check(shared);
    EXPECT_EQ(urls.size(), 2);
    services.host.clear(); // no server set: the copy at hand is read
    // Dated back again, since the last download may have renewed the copy. A fresh copy would also
    // explain why nothing is fetched, and the test would prove nothing about the empty host.
    writeLocal(served, QDateTime(QDate(2024, 3, 3), QTime(23, 0)));
    check(shared);
    EXPECT_EQ(urls.size(), 2);
}

// Without a copy at hand the status says the check failed only where a server is set.
TEST_F(VersionCheckTest, WithoutAServerNoFailedCheckIsShown)
{
    ok = false;
    EXPECT_EQ(check(shared), QStringLiteral("Unable to check date of latest version available "
                                            "online!"));
    services.host.clear();
    urls.clear();
    EXPECT_EQ(check(shared), QString());
    EXPECT_TRUE(urls.isEmpty());
}

TEST_F(VersionCheckTest, AFolderThatWillNotDoGivesWayToTheUsersOwn)
{
    served = "1.11.0049\n2024-01-15\n";
    // An empty folder name brings one message, and the check still goes on: the version file lands
    // in the fallback folder.
    EXPECT_FALSE(check(QString()).isEmpty());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("'' is not a valid directory!")});
    EXPECT_TRUE(QFile::exists(services.fallbackFolder + QLatin1Char('/') + kFile));

    const QString missing = dir.path() + QStringLiteral("/new/share");
    dialogs.clear();
    // Answers are queued before the call that asks. After a no the folder must not exist; after a
    // yes it is created and gets the version file.
    dialogs.queueNo();
    check(missing);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Create directory '%1'?").arg(missing)});
    EXPECT_FALSE(QDir(missing).exists());
    dialogs.queueYes();
    check(missing);
    EXPECT_TRUE(QFile::exists(missing + QLatin1Char('/') + kFile));

    dialogs.clear();
    // Makes sure a plain file exists at the path passed to Check_Dir, which then refuses it
    // without offering to create a directory.
    writeLocal(served, QDateTime(QDate(2024, 3, 4), QTime(7, 0)));
    QString file = shared + QLatin1Char('/') + kFile;
    EXPECT_FALSE(desk::Check_Dir(file, dialogs));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("'%1' exists, but is not a directory!").arg(file)});
}

TEST(ParseDelimText, FieldsAtTheDelimiter)
{
    struct Row
    {
        const char *text;
        QStringList fields;
    };
    // A delimiter at the end closes the last field and adds no empty one, so "a,b," gives 2. An
    // empty field in the middle is kept, so "a,,b" gives 3. Empty text gives 0.
    const Row rows[] = {
        {"a,b,", {QStringLiteral("a"), QStringLiteral("b")}},
        {"a,,b", {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {"a", {QStringLiteral("a")}},
        {"", {}},
    };
    for (const Row &r : rows) {
        // No row expects -1, so a call that leaves the count unset fails even for the empty text.
        int count = -1;
        QStringList fields;
        desk::Parse_DelimText(QString::fromUtf8(r.text), count, fields, QStringLiteral(","));
        EXPECT_EQ(count, r.fields.size()) << r.text;
        EXPECT_EQ(fields, r.fields) << r.text;
    }
}

} // namespace
} // namespace quiv::test
