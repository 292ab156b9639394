/*
 * Runs the sign-in checks in two stages and turns each refusal into a SignInResult, with nullopt
 * meaning go on. checkUser() fetches the user's row and hands it back through its reference
 * parameter, and checkAccount() then reads the flags of such a row. A DataServerError raised
 * inside either stage goes to checksFailed() and ends the program.
 */
#include "client/SignInLogic.h"

#include "dataserver/DataServerError.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv::client {

PasswordRuleBreach newPasswordBreach(const QString &newPassword, const QString &confirmation,
                                     const PasswordRules &rules)
{
    // The minimum is at least 1, so an empty password counts as too short even with no minimum
    // set. With a minimum of 6, "abc" confirmed as "abd" skips the mismatch and is left to
    // checkPasswordRules().
    const bool tooShort = newPassword.size() < qMax(rules.minChars, 1);
    if (!tooShort && newPassword != confirmation)
        return {kPasswordMismatch};
    return checkPasswordRules(newPassword, rules);
}

SignInLogic::SignInLogic(Texts texts) : m_texts(std::move(texts)) {}

SignInLogic::~SignInLogic() = default;

bool SignInLogic::flagOf(const Recordset &row, const char *column)
{
    // The order of the tests matters: the field is read only once the column exists and the set
    // stands on a row.
    return row.hasField(QLatin1String(column)) && !row.eof()
           && row.Fields(QLatin1String(column)).toLong() != 0;
}

std::optional<SignInResult> SignInLogic::checkBeforePassword(const Recordset &)
{
    return std::nullopt;
}

std::optional<SignInResult> SignInLogic::checkUser(const QString &userName, const QString &password,
                                                   std::optional<long> sysID, Recordset &user)
{
    // Both must be empty to end the program; a user name without a password goes through the
    // checks.
    if (userName.isEmpty() && password.isEmpty())
        return Result::EndProgram;
    try {
        // Thrown inside the try on purpose of one path: the catch below reports it like a failed
        // statement.
        if (!sysID)
            throw DataServerError(err::InvalidUseOfNull, m_texts.program,
                                  QStringLiteral("Invalid use of Null (no database chosen)"));
        if (!systemOpen())
            throw DataServerError(err::ConnectionFailed, m_texts.program,
                                  QStringLiteral("The system database is not open."));
        user = findUser(userName, *sysID);
        if (user.eof()) {
            messages().inform(m_texts.unknownUser, m_texts.caption, Dialogs::Icon::Warning);
            return Result::RetryUserName;
        }
        // This runs before the password is compared, so a refusal here is returned whatever
        // password was typed.
        if (const std::optional<Result> refused = checkBeforePassword(user))
            return refused;
        if (!passwordMatches(user, userName, *sysID, password)) {
            messages().inform(QStringLiteral("Invalid Password, try again!"),
                              QStringLiteral("Login"), Dialogs::Icon::None);
            return Result::RetryPassword;
        }
    } catch (const DataServerError &e) {
        checksFailed(e);
        return Result::EndProgram;
    }
    return std::nullopt;
}

std::optional<SignInResult> SignInLogic::checkAccount(const Recordset &user,
                                                      const QString &userName, long sysID)
{
    try {
        // Tested first, so a disabled user is never sent on to change a password.
        if (flagOf(user, "UserDisabled")) {
            messages().inform(QStringLiteral("Your account is disabled. Please see your system "
                                             "Administrator"),
                              m_texts.caption, Dialogs::Icon::None);
            return Result::EndProgram;
        }
        if (flagOf(user, "PasswordChangeRequired"))
            return passwordChangeRequired(userName, sysID);
    } catch (const DataServerError &e) {
        checksFailed(e);
        return Result::EndProgram;
    }
    return std::nullopt;
}

} // namespace quiv::client
