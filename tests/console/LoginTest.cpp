/*
 * Drives the console's sign-in through LoginLogic and, at the end, through the login window
 * itself. The fixture opens the servers and adds a set of users; a test then calls cmdOK with a
 * name, a password and a connection, and compares the Result with the messages collected in
 * dialogs and with what changed in g, the settings or the database. A counter takes the place of
 * the main window, so a successful sign-in can be told from a refusal. Messages pile up across
 * calls, so tests clear them or look at the last one.
 */
#include "tests/console/ConsoleFixture.h"

#include "console/core/Program.h"
#include "console/startup/frmLogin.h"
#include "dataserver/PasswordHash.h"
#include "platform/settings/Settings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

namespace quiv::test {
namespace {

using Result = console::LoginLogic::Result;

class LoginTest : public ConsoleTest
{
protected:
    // Runs anew for each test, so every test starts with these users. The servers are opened
    // before the first user is added.
    LoginTest() : logic(g, dialogs, programDir())
    {
        openServers();
        logic.setShowMainWindow([this] { ++mainWindows; });
        addUser(QStringLiteral("boss"), QStringLiteral("ADMINISTRATOR"), QStringLiteral("s3cret"));
        addUser(QStringLiteral("clerk"), QStringLiteral("CLERK"), QStringLiteral("s3cret"));
        // The same role in another case: the comparison is exact, so this user is refused like the
        // clerk.
        addUser(QStringLiteral("mixed"), QStringLiteral("Administrator"), QStringLiteral("s3cret"));
        // A disabled account on connection 1, otherwise equal to boss.
        addUser(QStringLiteral("gone"), QStringLiteral("ADMINISTRATOR"), QStringLiteral("s3cret"),
                1, true);
        // No password is stored here, and an empty one typed in must still not match.
        addUser(QStringLiteral("copied"), QStringLiteral("ADMINISTRATOR"), QString());
        // Quotes in both name and password would break any SQL text put together without
        // parameters or escaping.
        addUser(QStringLiteral("O'Brien"), QStringLiteral("ADMINISTRATOR"),
                QStringLiteral("it's me"));
    }

    console::LoginLogic logic;
    int mainWindows = 0;
};

// The rows pin down the order of the checks: user name, role, password, then the disabled flag.
// The clerk with a wrong password hears about the role, and the disabled user hears about the
// account only after giving the right password. Two empty fields end the program silently, while
// an empty name with a password is an unknown user.
TEST_F(LoginTest, RefusalsAndTheirMessages)
{
    struct Row
    {
        const char *user;
        const char *password;
        Result result;
        const char *message; // nullptr: none
    };
    const Row rows[] = {
        {"nobody", "s3cret", Result::RetryUserName,
         "Username not on file. See System Administrator!"},
        {"", "s3cret", Result::RetryUserName, "Username not on file. See System Administrator!"},
        {"clerk", "wrong", Result::RetryUserName, "You are not an ADMINISTRATOR, try again!"},
        {"mixed", "s3cret", Result::RetryUserName, "You are not an ADMINISTRATOR, try again!"},
        {"boss", "wrong", Result::RetryPassword, "Invalid Password, try again!"},
        {"boss", "S3CRET", Result::RetryPassword, "Invalid Password, try again!"},
        {"copied", "", Result::RetryPassword, "Invalid Password, try again!"},
        {"gone", "wrong", Result::RetryPassword, "Invalid Password, try again!"},
        {"gone", "s3cret", Result::EndProgram,
         "Your account is disabled. Please see your system Administrator"},
        {"", "", Result::EndProgram, nullptr},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.user) + "/" + r.password);
        // Each row must see only its own messages.
        dialogs.clear();
        EXPECT_EQ(logic.cmdOK(QString::fromUtf8(r.user), QString::fromUtf8(r.password), 1),
                  r.result);
        // A nullptr becomes an empty list, so the silent case also fails if a message does appear.
        const QStringList expected =
            r.message ? QStringList{QString::fromUtf8(r.message)} : QStringList{};
        EXPECT_EQ(dialogs.texts(), expected);
    }
    // A refusal must leave nothing behind: no main window and no user name in the shared state.
    EXPECT_EQ(mainWindows, 0);
    EXPECT_TRUE(g.gUserName.isEmpty());
}

TEST_F(LoginTest, MessagesCarryTheirCaptions)
{
    // The results are of no interest here; the two refusals just have to be shown in this order
    // for the indexes below.
    logic.cmdOK(QStringLiteral("clerk"), QStringLiteral("x"), 1);
    logic.cmdOK(QStringLiteral("boss"), QStringLiteral("x"), 1);
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown().at(0).title, QStringLiteral("ADMINISTRATOR Failure"));
    EXPECT_EQ(dialogs.shown().at(1).title, QStringLiteral("Login"));
}

TEST_F(LoginTest, OBrienSignsIn)
{
    EXPECT_EQ(logic.cmdOK(QStringLiteral("O'Brien"), QStringLiteral("it's me"), 1),
              Result::SignedIn);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(mainWindows, 1);
    EXPECT_EQ(g.gUserName, QStringLiteral("O'Brien"));
    EXPECT_EQ(g.gSysID, 1);
    // Signing in also opens the data server and fills in the connection data; neither is left to
    // the caller.
    EXPECT_TRUE(g.gDataServer->isOpen());
    EXPECT_FALSE(g.gConnectData.isEmpty());
    // The connection is remembered twice, under Default and under the user's name. The Default
    // entry is the one the connection list reads for its preselection.
    EXPECT_EQ(settings::getSetting(QStringLiteral("QUIVDataServer"), QStringLiteral("Default"),
                                   QStringLiteral("CurrentSystemID")),
              QStringLiteral("1"));
    EXPECT_EQ(settings::getSetting(QStringLiteral("QUIVDataServer"), QStringLiteral("O'Brien"),
                                   QStringLiteral("CurrentSystemID")),
              QStringLiteral("1"));
}

TEST_F(LoginTest, EveryConnectionHasItsOwnUsers)
{
    // The fixture's boss belongs to connection 1, so on this one the same name is not on file.
    const long second = addConnection(QStringLiteral("Second"));
    EXPECT_EQ(logic.cmdOK(QStringLiteral("boss"), QStringLiteral("s3cret"), second),
              Result::RetryUserName);
    // Having no connection at all is an error rather than a refusal: it ends the program and shows
    // the error text checked below.
    EXPECT_EQ(logic.cmdOK(QStringLiteral("boss"), QStringLiteral("s3cret"), std::nullopt),
              Result::EndProgram);
    // The error number, a blank, the description and "User Login".
    EXPECT_TRUE(dialogs.texts().last().contains(
        QRegularExpression(QStringLiteral("^-?\\d+ \\S.*\nUser Login$"))))
        << dialogs.texts().last().toStdString();
}

TEST_F(LoginTest, APrintedPasswordMustBeChangedAtTheFirstSignInByTheRules)
{
    // The last argument marks the password as one that has to be changed.
    addUser(QStringLiteral("first"), QStringLiteral("ADMINISTRATOR"), QStringLiteral("printed"), 1,
            false, true);
    // The rules are columns of the connection's own row, here at least 6 characters and one digit.
    db.sys_db().execute(QStringLiteral("ALTER TABLE tblSystem1 ADD PasswordMinChars integer, "
                                       "ADD PasswordNumbers integer; "
                                       "UPDATE tblSystem1 SET PasswordMinChars = 6, "
                                       "PasswordNumbers = 1 WHERE SysID = 1"));
    // Returning false means the user gave up. The sign-in is then refused although the password
    // was right, and the old password stays valid for the next attempt.
    logic.setAskNewPassword([](QString &, QString &) { return false; });
    EXPECT_EQ(logic.cmdOK(QStringLiteral("first"), QStringLiteral("printed"), 1),
              Result::RetryPassword);
    EXPECT_EQ(mainWindows, 0);

    // Each refusal says why and asks again; the rules' own order decides which is told.
    const QList<QPair<QString, QString>> typed = {
        {QStringLiteral("abc"), QStringLiteral("xyz")},         // too short comes first
        {QStringLiteral("chosen1"), QStringLiteral("chosen2")}, // the two differ
        {QStringLiteral("chosen"), QStringLiteral("chosen")},   // no digit
        {QStringLiteral("chos n1"), QStringLiteral("chos n1")}, // a blank is refused
        {QStringLiteral("chosen1"), QStringLiteral("chosen1")},
    };
    int asked = 0;
    // Plays the user: each call hands over the next pair through the reference parameters. There
    // are five pairs, and a sixth call would read past the end of the list.
    logic.setAskNewPassword([&](QString &pw, QString &confirmation) {
        pw = typed.at(asked).first;
        confirmation = typed.at(asked).second;
        ++asked;
        return true;
    });
    dialogs.clear();
    // A single cmdOK asks until a pair is accepted, so the four refusals and the final success all
    // happen inside this call.
    EXPECT_EQ(logic.cmdOK(QStringLiteral("first"), QStringLiteral("printed"), 1), Result::SignedIn);
    EXPECT_EQ(asked, 5);
    EXPECT_EQ(
        dialogs.texts(),
        (QStringList{QStringLiteral("New password must be at least 6 characters long! Please try "
                                    "again."),
                     QStringLiteral("New Password does not match Confirm New!"),
                     QStringLiteral("You do not have the required number of Number characters!"),
                     QStringLiteral("Character ' ' is not allowed in a password"),
                     QStringLiteral("Your password has been changed!")}));
    // The new password must be stored and the flag reset to 0, or the next sign-in would ask for a
    // change again.
    const Recordset row = db.sys_db().query(QStringLiteral(
        "SELECT HashPassword, PasswordChangeRequired FROM tblUser WHERE UserName = 'first'"));
    EXPECT_EQ(matchPassword(row.Fields(0).toString(), QStringLiteral("chosen1")),
              PasswordMatch::Right);
    EXPECT_EQ(row.Fields(1).toLong(), 0);
}

TEST_F(LoginTest, AnOldFormPasswordSignsInOnceAndIsStoredAnew)
{
    addUser(QStringLiteral("veteran"), QStringLiteral("ADMINISTRATOR"), QString());
    // Writes an old-form hash straight into the row, so that the sign-in meets one as stored data.
    db.sys_db().execute(QStringLiteral("UPDATE tblUser SET HashPassword = $1 "
                                       "WHERE UserName = 'veteran'"),
                        {legacyPasswordHash(QStringLiteral("Old#1"))});
    // The wrong case is tried first, while the old form is still stored; after the successful
    // sign-in below it would be checked against the new hash instead.
    EXPECT_EQ(logic.cmdOK(QStringLiteral("veteran"), QStringLiteral("old#1"), 1),
              Result::RetryPassword);
    EXPECT_EQ(logic.cmdOK(QStringLiteral("veteran"), QStringLiteral("Old#1"), 1), Result::SignedIn);
    const QString stored = db.sys_db()
                               .query(QStringLiteral("SELECT HashPassword FROM tblUser "
                                                     "WHERE UserName = 'veteran'"))
                               .Fields(0)
                               .toString();
    // The plain password is known only during a sign-in, so that is when the old hash can be
    // replaced. The prefix identifies an Argon2id hash, and the same password must still match it.
    EXPECT_TRUE(stored.startsWith(QLatin1String("$argon2id$"))) << stored.toStdString();
    EXPECT_EQ(matchPassword(stored, QStringLiteral("Old#1")), PasswordMatch::Right);
}

TEST_F(LoginTest, TheListHoldsActiveConnectionsAndPreselectsTheLastOne)
{
    const long second = addConnection(QStringLiteral("Second"));
    const long inactive = addConnection(QStringLiteral("Closed"));
    // Leaves three connections in the table, of which the list may show two.
    db.sys_db().execute(QStringLiteral("UPDATE tblSystem1 SET Inactive = 1 WHERE SysID = $1"),
                        {qint64(inactive)});
    g.gSysID = 1;
    ASSERT_TRUE(logic.Form_Load());
    ASSERT_EQ(logic.connections().size(), 2);
    EXPECT_EQ(logic.connections().at(1).sysID, second);
    EXPECT_EQ(logic.preselectedIndex(), 0);
    // No second Form_Load follows: preselectedIndex reads the setting at each call and looks the
    // number up in the list already loaded.
    settings::saveSetting(QStringLiteral("QUIVDataServer"), QStringLiteral("Default"),
                          QStringLiteral("CurrentSystemID"), QString::number(second));
    EXPECT_EQ(logic.preselectedIndex(), 1);
    settings::saveSetting(QStringLiteral("QUIVDataServer"), QStringLiteral("Default"),
                          QStringLiteral("CurrentSystemID"), QString::number(inactive));
    // The remembered connection is inactive and so not in the list, which leaves nothing
    // preselected.
    EXPECT_EQ(logic.preselectedIndex(), -1);
}

TEST_F(LoginTest, WindowQuickSignInFillsTheUserNameAndEscapeEnds)
{
    settings::saveSetting(console::kProgramTitle, QStringLiteral("Settings"),
                          QStringLiteral("QuickSignInUser"), QStringLiteral("boss"));
    auto *window = new console::frmLogin(g, dialogs, programDir());
    // The window has a logic object of its own, so the callback set in the fixture does not reach
    // it.
    window->logic().setShowMainWindow([this] { ++mainWindows; });
    ASSERT_TRUE(window->Form_Load());
    window->show();
    EXPECT_EQ(window->cmbFields[0]->currentText(), QStringLiteral("Harbor Food Bank"));
    // A fixed dialog frame: title and close button, nothing the window system adds of its own.
    const Qt::WindowFlags frame = window->windowFlags();
    EXPECT_TRUE(frame.testFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                | Qt::WindowCloseButtonHint));
    EXPECT_FALSE(frame & (Qt::WindowMinMaxButtonsHint | Qt::WindowFullscreenButtonHint));
    // Equal minimum and maximum sizes mean that the window cannot be resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());

    window->txtUserName->setFocus();
    // F8 copies the QuickSignInUser setting into the field; the password still has to be typed.
    QTest::keyClick(window->txtUserName, Qt::Key_F8);
    EXPECT_EQ(window->txtUserName->text(), QStringLiteral("boss"));
    EXPECT_FALSE(console::programEnding()); // F8 alone never ends the program

    QTest::keyClicks(window->txtPassword, QStringLiteral("wrong"));
    QTest::keyClick(window->txtPassword, Qt::Key_Return);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Invalid Password, try again!"));
    // The refused password stays in the field fully selected, so the next key typed replaces it.
    EXPECT_EQ(window->txtPassword->selectedText(), QStringLiteral("wrong"));

    // The flag was still false after F8, so Escape is what sets it, and no main window may open on
    // the way out.
    QTest::keyClick(window->txtPassword, Qt::Key_Escape);
    EXPECT_TRUE(console::programEnding());
    EXPECT_EQ(mainWindows, 0);
    // Deferred deletes normally wait for an event loop. They are carried out here by hand, while
    // the g and dialogs given to the window still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace quiv::test
