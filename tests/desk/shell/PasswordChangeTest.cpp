/*
 * Checks a password change first through the sign-in logic alone, then through the window's own
 * buttons. The fixture stores a user whose password is long overdue and sets strict password rules
 * in the system database. One test feeds that logic bad input and compares the stored hash before
 * and after; another changes the password between two sign-in attempts, so the second succeeds
 * where the first stayed. The window test clicks one form into and out of its change mode, so its
 * steps depend on the state the previous click left.
 */
#include "dataserver/PasswordHash.h"
#include "desk/shell/LoginLogic.h"
#include "desk/shell/frmLogin.h"
#include "platform/startup/ProgramEnd.h"
#include "tests/desk/shell/DeskFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

namespace quiv::test {
namespace {

using desk::LoginLogic;
using Change = LoginLogic::ChangeResult;

class PasswordChangeTest : public DeskTest
{
protected:
    PasswordChangeTest()
    {
        openServers();
        addUser(QStringLiteral("ann"), QStringLiteral("Secret1"), false, true);
        // The rules ask for six characters with at least one special, one digit and one capital,
        // and for a change every 30 days. The tests' passwords are built around these numbers, so
        // changing one here shifts which rule a row breaks.
        db.sys_db().execute(
            QStringLiteral("UPDATE tblSystem1 SET PasswordMinChars = 6, PasswordSpecialChars = 1, "
                           "PasswordNumbers = 1, PasswordCaps = 1, RequirePasswordChange = 1, "
                           "PasswordChangeDays = 30"));
        db.sys_db().execute(QStringLiteral("UPDATE tblUser SET LastPasswordChange = "
                                           "'2023-01-01'"));
    }

    QString storedHash()
    {
        return db.sys_db()
            .query(QStringLiteral("SELECT HashPassword FROM tblUser WHERE UserName = 'ann'"))
            .Fields(0)
            .toString();
    }

    // Members are initialised before the constructor's body runs, so this object is built before
    // openServers() is called and has to find the opened servers later through services().
    LoginLogic logic{services()};
};

TEST_F(PasswordChangeTest, RefusalsInTheRulesOrderChangeNothing)
{
    struct Row
    {
        const char *user;
        const char *oldPassword;
        const char *newPassword;
        const char *confirmation;
        const char *message;
        Dialogs::Icon icon;
    };
    using I = Dialogs::Icon;
    // Rows that break one rule satisfy the rules checked before it, so the message shows which
    // rule spoke. "Abc!12x" against "Abc!12X" differs in the case of the last letter alone, and
    // "secret1" against the stored "Secret1" does the same for the old password: both comparisons
    // respect case.
    const Row rows[] = {
        {"nobody", "Secret1", "Abc!12x", "Abc!12x", "UserID not on file. See System Administrator!",
         I::Warning},
        {"ann", "secret1", "Abc!12x", "Abc!12x", "OLD Password is incorrect! Please try again.",
         I::Warning},
        // The length before the refused character, and before the confirmation.
        {"ann", "Secret1", "A'1!", "other",
         "New password must be at least 6 characters long! Please try again.", I::Warning},
        {"ann", "Secret1", "Abc!12x", "Abc!12X", "New Password does not match Confirm New!",
         I::Warning},
        {"ann", "Secret1", "Abc 1!x", "Abc 1!x", "Character ' ' is not allowed in a password",
         I::None},
        {"ann", "Secret1", "Abc_1!x", "Abc_1!x", "Character '_' is not allowed in a password",
         I::None},
        // Specials and digits pass first; the capital is missing.
        {"ann", "Secret1", "abc!12x", "abc!12x",
         "You do not have the required number of Capital letters!", I::Warning},
    };
    const QString before = storedHash();
    for (const Row &r : rows) {
        SCOPED_TRACE(r.newPassword);
        // Without this the messages of earlier rows would add up and the size check below would
        // fail from the second row on.
        dialogs.clear();
        EXPECT_EQ(logic.confirmPasswordChange(
                      QString::fromUtf8(r.user), QString::fromUtf8(r.oldPassword),
                      QString::fromUtf8(r.newPassword), QString::fromUtf8(r.confirmation), 1),
                  Change::Refused);
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown().at(0).text, QString::fromUtf8(r.message));
        EXPECT_EQ(dialogs.shown().at(0).icon, r.icon);
    }
    EXPECT_EQ(storedHash(), before);
}

TEST_F(PasswordChangeTest, AStoredChangeLetsTheUserSignIn)
{
    // The password is right, yet the user is kept at the sign-in: the last change is dated
    // 2023-01-01 and the rules allow 30 days.
    EXPECT_EQ(logic.cmdOK(QStringLiteral("ann"), QStringLiteral("Secret1"), 1,
                          desk::WarehouseChoice{1, QStringLiteral("Main")}),
              LoginLogic::Result::Stay);

    dialogs.clear();
    ASSERT_EQ(logic.confirmPasswordChange(QStringLiteral("ann"), QStringLiteral("Secret1"),
                                          QStringLiteral("Abc!12x"), QStringLiteral("Abc!12x"), 1),
              Change::Changed);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // There is no WHERE clause, so the first row is ann's as long as she is the one user on file.
    // A test that adds another user must name her here.
    const Recordset row = db.sys_db().query(QStringLiteral(
        "SELECT HashPassword, LastPasswordChange, PasswordChangeRequired FROM tblUser"));
    EXPECT_EQ(matchPassword(row.Fields(0).toString(), QStringLiteral("Abc!12x")),
              PasswordMatch::Right);
    EXPECT_EQ(row.Fields(1).toDate().date(), now.date());
    EXPECT_EQ(row.Fields(2).toLong(), 0);

    // Today's change passes the age rule as well.
    EXPECT_EQ(logic.cmdOK(QStringLiteral("ann"), QStringLiteral("Abc!12x"), 1,
                          desk::WarehouseChoice{1, QStringLiteral("Main")}),
              LoginLogic::Result::SignedIn);
    EXPECT_EQ(mainWindows, 1);
}

TEST_F(PasswordChangeTest, TheWindowSwapsTheListsForTheNewPasswordAndCancelReturns)
{
    dialogs.queueNo(); // the version file's folder /srv/quiv is not created
    // A QPointer turns null if the form is deleted elsewhere, so the guard below then deletes a
    // null pointer, which does nothing, instead of deleting the form twice.
    QPointer<desk::frmLogin> window = new desk::frmLogin(services());
    auto cleanup = qScopeGuard([&window] { delete window.data(); });
    desk::frmLogin &form = *window;
    form.Form_Load();
    form.show();
    EXPECT_EQ(form.txtUserID->text(), QString());
    EXPECT_EQ(form.lblVersion->text(), QStringLiteral("Local version: 1.00.0000"));
    // Qt reports a child as visible only while its window is shown, so the visibility checks
    // depend on the show() above.
    EXPECT_TRUE(form.cmbFields[0]->isVisible());

    QTest::mouseClick(form.cmdChange, Qt::LeftButton);
    EXPECT_TRUE(form.inChangeMode());
    EXPECT_EQ(form.lblLabels[1]->text(), QStringLiteral("Old Password"));
    EXPECT_EQ(form.lblLabels[2]->text(), QStringLiteral("New Password"));
    EXPECT_EQ(form.lblLabels[3]->text(), QStringLiteral("Confirm New"));
    EXPECT_TRUE(form.txtPassword1->isVisible());
    EXPECT_FALSE(form.cmbFields[0]->isVisible());
    EXPECT_FALSE(form.cmdOK->isVisible());

    // A refusal clears the three boxes and stays in change mode.
    form.txtUserID->setText(QStringLiteral("ann"));
    form.txtPassword->setText(QStringLiteral("Secret1"));
    form.txtPassword1->setText(QStringLiteral("short"));
    form.txtPassword2->setText(QStringLiteral("short"));
    // The same button that opened the change mode now submits it. "short" has five characters, one
    // below the minimum of six.
    QTest::mouseClick(form.cmdChange, Qt::LeftButton);
    EXPECT_TRUE(form.inChangeMode());
    EXPECT_TRUE(form.txtPassword->text().isEmpty());
    EXPECT_TRUE(form.txtPassword1->text().isEmpty());

    QTest::mouseClick(form.cmdCancel, Qt::LeftButton);
    EXPECT_FALSE(form.inChangeMode());
    EXPECT_FALSE(programEnding());
    EXPECT_EQ(form.lblLabels[1]->text(), QStringLiteral("Password"));
    EXPECT_TRUE(form.cmbFields[0]->isVisible());
    EXPECT_TRUE(form.cmdOK->isVisible());

    // Cancel has two meanings: the click above left the change mode and kept the program running,
    // this one, outside that mode, ends it.
    QTest::mouseClick(form.cmdCancel, Qt::LeftButton);
    EXPECT_TRUE(programEnding());
}

} // namespace
} // namespace quiv::test
