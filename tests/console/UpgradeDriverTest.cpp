/*
 * Runs UpgradeDriver over the connection records in tblSystem1 and checks which are upgraded, in
 * what order, and what the user is told. The fixture replaces the schema upgrades with recorders
 * that log their calls and answer with reports a test prepares, while version comparison, stamps,
 * folder corrections and dialogs work on the real test database. A driver test stamps its records,
 * prepares reports and answers, calls run(), then reads back the stamps, calls and dialogs. A
 * successful run stamps the record with the current version, so a test that runs twice must stamp
 * it as old again. Version comparison, home folder correction and the choice of the site's lists
 * are also tested directly.
 */
#include "tests/console/ConsoleFixture.h"

#include "console/upgrade/modUpgrades.h"
#include "dataserver/DataServerError.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace quiv::test {
namespace {

using console::UpgradeOutcome;

// A report of an upgrade that stopped at the given stage. The driver goes by ok; a default report
// counts as success, which is why the fixture's reports need no setting up.
schema::UpgradeReport failed(const QString &stage)
{
    schema::UpgradeReport r;
    r.ok = false;
    r.stage = stage;
    r.error = QStringLiteral("boom");
    return r;
}

TEST(CompareVersionsTest, ComparesAsNumbers)
{
    struct Row
    {
        const char *a;
        const char *b;
        int order;
    };
    // Parts are compared as numbers, so 1.9 comes before 1.10 although as text it would come
    // after. Leading zeros do not count, a missing part counts as 0 ("1.0" equals "1.00.0000"),
    // and an empty or unreadable version is lower than 1.00.0000.
    const Row rows[] = {
        {"1.11.0049", "1.11.49", 0},   {"1.00.0000", "1.0", 0}, {"1.9.0000", "1.10.0000", -1},
        {"2.00.0000", "1.99.9999", 1}, {"", "1.00.0000", -1},   {"abc", "1.00.0000", -1},
        {"1.00.0001", "1.00.0000", 1},
    };
    for (const Row &r : rows)
        EXPECT_EQ(console::compareVersions(QLatin1String(r.a), QLatin1String(r.b)), r.order)
            << r.a << " vs " << r.b;
}

// The driver with its upgrades replaced by recorders.
class UpgradeDriverTest : public ConsoleTest
{
protected:
    UpgradeDriverTest()
    {
        // Start-up is not run here, so the connection string it would leave in the settings and in
        // g is put there by hand before a driver is made.
        db.setRegistry(db.sysConnect());
        g.gConnectSys = db.sysConnect();
        // The recorders read the fixture's reports when they are called, not when they are made,
        // so a test can set businessReport or systemReport at any time before run(). The record's
        // id goes into the log to show which connection a call belongs to.
        steps.business = [this](PgConnection &, const schema::UpgradeOptions &o, clsDataServer *) {
            calls.append(QStringLiteral("business %1").arg(o.routines.sysID));
            return businessReport;
        };
        steps.system = [this](PgConnection &, const schema::UpgradeOptions &) {
            calls.append(QStringLiteral("system"));
            return systemReport;
        };
        steps.queryMetadata = [this](PgConnection &, const QString &) {
            calls.append(QStringLiteral("metadata"));
            // This step returns no report, so it can fail only by throwing. The driver must turn
            // the exception into the same outcome as a report that is not ok.
            if (metadataFails)
                throw DataServerError(err::StatementFailed, QStringLiteral("PostgreSQL"),
                                      QStringLiteral("no tblCodeType"));
        };
        env.unloadSplash = [this] { ++splashUnloads; };
    }

    // Builds a new driver for every run, so two runs in one test share just the database, g, the
    // dialogs and the fixture's records. The fixed computer name makes the update page's address
    // and the excluded prefix predictable.
    UpgradeOutcome run(console::UpgradeSettings settings = {})
    {
        console::UpgradeDriver driver(g, dialogs, env, settings, steps);
        driver.setComputerName(QStringLiteral("WS-17"));
        return driver.UpgradeConnections(QStringLiteral("quivdesk"), QStringLiteral("querytool"),
                                         QStringLiteral("quivengine"));
    }

    // A null QVariant is stored as SQL NULL, which stands for a record that was never stamped and
    // is not the same as an old version.
    void stamp(long sysID, const QVariant &version)
    {
        db.sys_db().execute(
            QStringLiteral("UPDATE tblSystem1 SET CurrentVersion = $1 "
                           "WHERE SysID = $2"),
            {version.isNull() ? Variant::null() : Variant(version.toString()), qint64(sysID)});
    }

    // Reads the table itself, so it shows what the driver really stored.
    QString stampOf(long sysID)
    {
        return db.sys_db()
            .query(QStringLiteral("SELECT CurrentVersion FROM tblSystem1 WHERE SysID = $1"),
                   {qint64(sysID)})
            .Fields(0)
            .toString();
    }

    console::UpgradeSteps steps;
    schema::UpgradeReport businessReport;
    schema::UpgradeReport systemReport;
    bool metadataFails = false;
    QStringList calls;
    int splashUnloads = 0;
};

TEST_F(UpgradeDriverTest, NothingDiffersNothingHappens)
{
    stamp(1, QStringLiteral("%1.0").arg(env.version)); // the same number, written longer
    const long inactive = addConnection(QStringLiteral("Old"), QStringLiteral("0.01.0000"));
    // Its version is far behind, so without the Inactive mark this record would be due for an
    // upgrade.
    db.sys_db().execute(QStringLiteral("UPDATE tblSystem1 SET Inactive = 1 WHERE SysID = $1"),
                        {qint64(inactive)});
    const long unstamped = addConnection(QStringLiteral("Never"));
    // A record without a stamp is not taken for an old one: it starts no upgrade and causes no
    // message.
    stamp(unstamped, QVariant());

    EXPECT_EQ(run(), UpgradeOutcome::NothingToDo);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // The splash stays up because there was nothing to show in front of it.
    EXPECT_EQ(splashUnloads, 0);
}

TEST_F(UpgradeDriverTest, DatabaseStampedByANewerProgramIsRefusedAndLeftAlone)
{
    // This record alone would be upgraded. One newer database refuses the whole run, and it must
    // do so before the first step, or this one would already be changed.
    const long older = addConnection(QStringLiteral("Older"), QStringLiteral("0.50.0000"));
    stamp(1, QStringLiteral("99.00.0000"));

    EXPECT_EQ(run(), UpgradeOutcome::Refused);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(stampOf(1), QStringLiteral("99.00.0000"));
    EXPECT_EQ(stampOf(older), QStringLiteral("0.50.0000"));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().contains(QStringLiteral("Harbor Food Bank (99.00.0000)")));
    // The splash is taken down for the refusal, so that it does not stand in front of the message.
    EXPECT_EQ(splashUnloads, 1);
}

TEST_F(UpgradeDriverTest, AFailingStepLeavesTheStampAndSaysSo)
{
    enum Failing { Business, Metadata, System };
    // The steps run in the order business, metadata, system, and the first failure ends the run.
    // If metadata fails, for example, the log holds the business call and its own, but no system
    // call.
    for (Failing failing : {Business, Metadata, System}) {
        SCOPED_TRACE(int(failing));
        stamp(1, QStringLiteral("0.50.0000"));
        calls.clear();
        dialogs.clear();
        // The failure of the round before would otherwise stay in the report, and this round would
        // stop at the wrong step.
        businessReport = {};
        systemReport = {};
        metadataFails = failing == Metadata;
        if (failing == Business)
            businessReport = failed(QStringLiteral("4.16"));
        if (failing == System)
            systemReport = failed(QStringLiteral("menus"));

        EXPECT_EQ(run(), UpgradeOutcome::Failed);
        // With the old stamp kept, the connection still counts as differing, so the next run tries
        // it again.
        EXPECT_EQ(stampOf(1), QStringLiteral("0.50.0000"));
        const QStringList shown = dialogs.texts();
        // Guards the access to the last but one message, which needs two entries.
        ASSERT_GE(shown.size(), 2);
        EXPECT_TRUE(shown.at(shown.size() - 2)
                        .startsWith(QStringLiteral("System/Current "
                                                   "Version: ")));
        EXPECT_EQ(shown.last(), QStringLiteral("Update did not complete correctly!"));
        EXPECT_EQ(dialogs.shown().last().icon, Dialogs::Icon::Critical);
        // The system step is reached just when it is the one that fails; in the other two rounds
        // the run ended earlier.
        EXPECT_EQ(calls.contains(QStringLiteral("system")), failing == System);
    }
}

TEST_F(UpgradeDriverTest, EveryDifferingConnectionIsUpgradedThenStamped)
{
    stamp(1, QStringLiteral("0.50.0000"));
    const long second = addConnection(QStringLiteral("Second"), QStringLiteral("0.10.0000"));
    db.sys_db().execute(
        QStringLiteral("CREATE TABLE %1.tblUsage (MachineName citext)").arg(db.data()));
    // A machine still listed as being in the program. The driver has to ask before it goes on, and
    // the table must be empty afterwards.
    db.data_db().execute(QStringLiteral("INSERT INTO tblUsage VALUES ('WS-3')"));
    dialogs.queueYes(); // everyone has signed off

    EXPECT_EQ(run(), UpgradeOutcome::Upgraded);
    // One connection goes through all three steps before the next begins. The order does not
    // follow the versions: record 1 at 0.50 comes before the second at 0.10.
    EXPECT_EQ(calls,
              (QStringList{QStringLiteral("business 1"), QStringLiteral("metadata"),
                           QStringLiteral("system"), QStringLiteral("business %1").arg(second),
                           QStringLiteral("metadata"), QStringLiteral("system")}));
    EXPECT_EQ(stampOf(1), env.version);
    EXPECT_EQ(stampOf(second), env.version);
    EXPECT_TRUE(db.data_db().query(QStringLiteral("SELECT 1 FROM tblUsage")).eof());
    EXPECT_EQ(dialogs.texts().first(),
              QStringLiteral("If you use Orvindale On Line (OOL), please stop the OOL Builder "
                             "service now!"));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Update complete!"));
    // The driver moves the current id along with the connection it works on, so the last one
    // upgraded remains set.
    EXPECT_EQ(g.gSysID, second);
}

// Rows the upgrade changed so that their numbers and codes could be unique are told, each one,
// before the upgrade completes.
TEST_F(UpgradeDriverTest, TheRowsAnUpgradeToldApartAreNamed)
{
    stamp(1, QStringLiteral("0.50.0000"));
    // The report is still ok; the changes are news for the user and not a failure, so the outcome
    // stays Upgraded.
    businessReport.changes = {
        QStringLiteral("Donor No \"abc\" of donor 2 became \"abc-2\": donor 1 keeps \"ABC\"."),
        QStringLiteral("Recall 9 (UPC \"012345678905\", production date 2026-03-01) is now "
                       "inactive: recall 4 stays the active recall of that UPC and day.")};
    dialogs.queueYes();
    EXPECT_EQ(run(), UpgradeOutcome::Upgraded);
    const QStringList texts = dialogs.texts();
    ASSERT_GE(texts.size(), 2);
    // Both rows share one box, a line for each below the explanation, and the box comes just
    // before the closing message.
    EXPECT_EQ(texts.at(texts.size() - 2),
              QStringLiteral("Some rows shared a number or a code, or a UPC and day of an active "
                             "recall, which must be unique. The update changed these rows and "
                             "lost none:\n")
                  + businessReport.changes.join(QLatin1Char('\n')));
    EXPECT_EQ(texts.last(), QStringLiteral("Update complete!"));
}

// The site script's own box: its message under its own title, and the upgrade goes on.
TEST_F(UpgradeDriverTest, ASiteScriptThatStoppedHasItsOwnBox)
{
    stamp(1, QStringLiteral("0.50.0000"));
    // Unlike a failed report, this leaves ok as it is. The text is shown unchanged, and the
    // closing message still says that the update is complete.
    businessReport.siteScriptFailure = QStringLiteral("OWW Script Failed At:");
    dialogs.queueYes();
    EXPECT_EQ(run(), UpgradeOutcome::Upgraded);
    const auto &shown = dialogs.shown();
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown.at(shown.size() - 2).text, QStringLiteral("OWW Script Failed At:"));
    EXPECT_EQ(shown.at(shown.size() - 2).title, QStringLiteral("OWW Script Error"));
    EXPECT_EQ(shown.at(shown.size() - 2).icon, Dialogs::Icon::Critical);
    EXPECT_EQ(shown.last().text, QStringLiteral("Update complete!"));
}

TEST_F(UpgradeDriverTest, TheUpdatePageOpensOnlyWhenTheSiteAllowsIt)
{
    // An ampersand would start a new parameter in the address and cut the company name short, so
    // it must arrive as %26.
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET Name = 'Bread & Butter'"));
    QStringList opened;
    env.openUrl = [&](const QString &url) { opened.append(url); };

    // Default settings: the upgrade runs to its end without opening a page.
    stamp(1, QStringLiteral("0.50.0000"));
    EXPECT_EQ(run(), UpgradeOutcome::Upgraded);
    EXPECT_TRUE(opened.isEmpty());

    console::UpgradeSettings allowed;
    allowed.sendUpdateReport = true;
    allowed.updateReportHost = QStringLiteral("updates.example.org");
    stamp(1, QStringLiteral("0.50.0000"));
    EXPECT_EQ(run(allowed), UpgradeOutcome::Upgraded);
    ASSERT_EQ(opened.size(), 1);
    // Only the beginning is compared, because what follows SQLVer= depends on the server the tests
    // run on.
    EXPECT_TRUE(opened.first().startsWith(
        QStringLiteral("https://updates.example.org/trackupdate.php?Package=Orvindale&Version=")
        + env.version + QStringLiteral("&ComputerName=WS-17&Company=Bread %26 Butter&SQLVer=")));

    // WS-17 begins with this prefix, so the page is held back although the site allows it. The
    // count stays at 1 from the run before, and the upgrade itself is not affected.
    allowed.excludedMachinePrefix = QStringLiteral("WS-");
    stamp(1, QStringLiteral("0.50.0000"));
    dialogs.clear();
    EXPECT_EQ(run(allowed), UpgradeOutcome::Upgraded);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Update complete!")});
}

TEST_F(UpgradeDriverTest, FoldersInOneAccountsHomeBecomeTheSitesSharedFolders)
{
    // As an earlier first run left them: the administrator's own data folder, with a custom
    // report in it.
    QTemporaryDir home;
    const QString old = home.path() + QStringLiteral("/.local/share/quiv/");
    QDir().mkpath(old + QStringLiteral("reports/Custom"));
    // The custom report gives the driver something to mention: it changes the paths in the record,
    // while the file stays where it is until someone copies it.
    QFile custom(old + QStringLiteral("reports/Custom/rptOwn.rpt"));
    ASSERT_TRUE(custom.open(QIODevice::WriteOnly));
    custom.close();
    // The base must end in a slash, as the three folder names are simply appended to it.
    auto setFolders = [this](long sysID, const QString &base) {
        db.sys_db().execute(QStringLiteral("UPDATE tblSystem1 SET ReportsPath = $1 || 'reports/', "
                                           "CustomReportsPath = $1 || 'reports/Custom/', "
                                           "EXEPath = $1 || 'programs/' WHERE SysID = $2"),
                            {base, qint64(sysID)});
    };
    auto folders = [this](long sysID) {
        // One string for the three paths, so that a single comparison covers them. In PostgreSQL a
        // NULL in any of them would make the whole result NULL.
        const Recordset r = db.sys_db().query(
            QStringLiteral("SELECT ReportsPath || ' ' || CustomReportsPath || ' ' || EXEPath "
                           "FROM tblSystem1 WHERE SysID = $1"),
            {qint64(sysID)});
        return r.Fields(0).toString();
    };
    stamp(1, QStringLiteral("0.50.0000"));
    setFolders(1, old);
    // A site that named a folder of its own keeps it.
    const long named = addConnection(QStringLiteral("Named"), QStringLiteral("0.50.0000"));
    setFolders(named, QStringLiteral("/net/files/quiv/"));

    // A build of the user's own has no shared folders to give: nothing changes.
    EXPECT_EQ(run(), UpgradeOutcome::Upgraded);
    EXPECT_EQ(folders(1), QStringLiteral("%1reports/ %1reports/Custom/ %1programs/").arg(old));

    console::UpgradeSettings installed;
    // under() lays out the folders below one base; two of them are then moved elsewhere. The
    // reports path must therefore come from the base and the other two from their own settings,
    // which would show if they were mixed up.
    installed.sharedFolders = console::SiteFolders::under(QStringLiteral("/usr/share/quiv-test"));
    installed.sharedFolders.customReports = QStringLiteral("/usr/local/share/quiv/reports/");
    installed.sharedFolders.programs = QStringLiteral("/usr/local/share/quiv/programs/");
    stamp(1, QStringLiteral("0.50.0000"));
    stamp(named, QStringLiteral("0.50.0000"));
    dialogs.clear();
    EXPECT_EQ(run(installed), UpgradeOutcome::Upgraded);
    // The new paths replace the old ones whole; nothing of the old base is kept.
    EXPECT_EQ(folders(1), QStringLiteral("/usr/share/quiv-test/reports/ "
                                         "/usr/local/share/quiv/reports/ "
                                         "/usr/local/share/quiv/programs/"));
    EXPECT_EQ(folders(named),
              QStringLiteral("/net/files/quiv/reports/ /net/files/quiv/reports/Custom/ "
                             "/net/files/quiv/programs/"));
    // The upgrade report says what changed, and what the administrator still has to copy.
    const QStringList lines = dialogs.texts().filter(QStringLiteral("one account's home"));
    // One box for the run, although three paths changed and two connections were upgraded. The
    // connection with its own folder gives no text.
    ASSERT_EQ(lines.size(), 1) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines.first().contains(
        QStringLiteral("EXEPath /usr/local/share/quiv/programs/ (was %1programs/)").arg(old)))
        << lines.first().toStdString();
    EXPECT_TRUE(lines.first().contains(
        QStringLiteral("copy them from %1reports/Custom/ to /usr/local/share/quiv/reports/")
            .arg(old)))
        << lines.first().toStdString();
    EXPECT_EQ(stampOf(1), env.version);

    // Once corrected, a later upgrade has nothing to say.
    stamp(1, QStringLiteral("0.50.0000"));
    dialogs.clear();
    EXPECT_EQ(run(installed), UpgradeOutcome::Upgraded);
    EXPECT_TRUE(dialogs.texts().filter(QStringLiteral("one account's home")).isEmpty());
}

TEST_F(UpgradeDriverTest, OnlyAFolderInOneAccountsHomeIsCorrected)
{
    const console::SiteFolders shared = console::SiteFolders::under(QStringLiteral("/srv/site"));
    // The homes are passed in, so the test does not depend on the accounts of the machine it runs
    // on.
    const QStringList homes = {QStringLiteral("/home/ann"), QStringLiteral("/root")};
    // A path counts as inside a home when it is the home itself or goes on with a slash after it:
    // /home/annex shares the first nine characters with /home/ann and is still another folder. Bob
    // is not in the list, so his row is recognised by the .local/share/quiv part, while
    // /home/shared has neither mark. An empty path stays empty.
    const struct
    {
        const char *exePath;
        bool corrected;
    } rows[] = {
        {"/home/ann/quiv/programs/", true},
        {"/home/ann", true},
        {"/root/programs/", true},
        {"/home/bob/.local/share/quiv/programs/", true}, // an earlier first run's, any account
        {"/home/annex/programs/", false},                // another folder beside ann's
        {"/home/shared/quiv/programs/", false},          // no account's home
        {"/net/server/quiv/programs/", false},
        {"", false},
    };
    for (const auto &r : rows) {
        // The two report paths are already the shared ones, so the outcome of a row rests on
        // EXEPath alone.
        db.sys_db().execute(
            QStringLiteral("UPDATE tblSystem1 SET ReportsPath = '/srv/site/reports/', "
                           "CustomReportsPath = '/srv/site/reports/Custom/', "
                           "EXEPath = $1 WHERE SysID = 1"),
            {QString::fromLatin1(r.exePath)});
        const QStringList lines = console::correctHomeFolders(db.sys_db(), 1, shared, homes);
        const QString now =
            db.sys_db()
                .query(QStringLiteral("SELECT EXEPath FROM tblSystem1 WHERE SysID = 1"))
                .Fields(0)
                .toString();
        // A corrected path becomes the shared programs folder whatever stood below the home; any
        // other must come back exactly as it was stored.
        EXPECT_EQ(now, r.corrected ? shared.programs : QString::fromLatin1(r.exePath)) << r.exePath;
        EXPECT_EQ(lines.size(), r.corrected ? 1 : 0) << r.exePath;
    }
    // Without shared folders to give nothing is touched.
    db.sys_db().execute(
        QStringLiteral("UPDATE tblSystem1 SET EXEPath = '/home/ann/p/' WHERE SysID = 1"));
    // The path lies in a listed home and would be corrected if there were a folder to put in its
    // place.
    EXPECT_TRUE(console::correctHomeFolders(db.sys_db(), 1, {}, homes).isEmpty());
}

TEST(SiteFiles, TheSitesDonorListsStandBeforeThePackagesOnlyWhenAllAreThere)
{
    QTemporaryDir dir;
    const QString program = dir.path() + QStringLiteral("/share");
    const QString etc = dir.path() + QStringLiteral("/etc");
    // A folder where a list file could be expected. It is used after the loop to show that
    // existing is not enough.
    QDir().mkpath(etc + QStringLiteral("/FADonorChanges.txt.d"));
    const QStringList lists = {QStringLiteral("FADonorIDs.txt"),
                               QStringLiteral("FADonorChanges.txt")};
    const struct
    {
        QStringList inEtc;
        bool fromEtc;
    } rows[] = {
        {{}, false},
        {{QStringLiteral("FADonorIDs.txt")}, false}, // half the lists: the packages' pair
        {{QStringLiteral("FADonorIDs.txt"), QStringLiteral("FADonorChanges.txt")}, true},
    };
    for (const auto &r : rows) {
        // Clears what the row before created. Removing a file that is not there just returns
        // false, so the first row needs no special case.
        for (const QString &list : lists)
            QFile::remove(QDir(etc).filePath(list));
        for (const QString &list : r.inEtc) {
            // Opening for writing creates the file, and it stays empty: the choice depends on the
            // lists being there, not on what is in them.
            QFile f(QDir(etc).filePath(list));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // The lists are taken as a pair from one folder. With just FADonorIDs.txt in etc the
        // answer is the program's folder for both, so a site's list is not combined with one from
        // the package.
        EXPECT_EQ(console::siteFilesFolder(program, lists, etc), r.fromEtc ? etc : program)
            << r.inEtc.join(QLatin1Char(',')).toStdString();
    }
    // A folder of the name is no file; no site folder at all reads the program's.
    EXPECT_EQ(console::siteFilesFolder(program, {QStringLiteral("FADonorChanges.txt.d")}, etc),
              program);
    EXPECT_EQ(console::siteFilesFolder(program, lists, QString()), program);
    // A build of the user's own reads its own lists.
    EXPECT_EQ(console::donorListFolder(program), program);
}

} // namespace
} // namespace quiv::test
