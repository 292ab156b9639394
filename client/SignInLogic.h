#pragma once

#include "dataserver/PasswordRules.h"
#include "dataserver/Recordset.h"

#include <QString>

#include <optional>

namespace quiv {
class DataServerError;
class Dialogs;
} // namespace quiv

namespace quiv::client {

// A connection record users may sign in to.
struct ConnectionChoice
{
    long sysID = 0;
    QString name;
};

// What OK of a sign-in window comes to, and what the window does then.
enum class SignInResult {
    SignedIn,       // the main window is open; the sign-in window goes
    RetryUserName,  // refused: focus and selection to the user name
    RetryPassword,  // refused: focus and selection to the password
    RetryWarehouse, // refused: focus to the warehouse
    Stay,           // refused; the window stays as it is (a password change is due)
    EndProgram,
};

// Said once a new password is stored.
inline const QString kPasswordChanged = QStringLiteral("Your password has been changed!");

// The first refusal of a new password, in the rules' own order: the length, then the
// confirmation, then the characters and their counts. Not broken when it may be stored.
PasswordRuleBreach newPasswordBreach(const QString &newPassword, const QString &confirmation,
                                     const PasswordRules &rules);

// The checks of a sign-in's OK, in the order both programs keep: something typed, a database
// chosen, the user on file, the program's own check before the password, the password, then
// (after the program's check of its other choices) the account disabled and a password change
// demanded. Each program supplies the statements, its own checks and its texts; the user name
// and password reach the database only as parameters.
class SignInLogic
{
public:
    using Result = SignInResult;

    // The texts that differ between the programs.
    struct Texts
    {
        QString program;     // the program's title, source of its errors
        QString caption;     // caption of the messages that name none of their own
        QString unknownUser; // said when the user name is not on file
    };

    virtual ~SignInLogic();

protected:
    explicit SignInLogic(Texts texts);

    // Nothing typed ends the program; no database chosen or no system database fails the
    // checks; an unknown user name, the program's check before the password and a wrong
    // password refuse. Nullopt: go on, with the user's row in `user`.
    std::optional<Result> checkUser(const QString &userName, const QString &password,
                                    std::optional<long> sysID, Recordset &user);
    // A disabled account ends the program; a password change demanded is the program's step.
    // Nullopt: the user may sign in.
    std::optional<Result> checkAccount(const Recordset &user, const QString &userName, long sysID);

    // A flag column of the user's row set (a missing column is not).
    static bool flagOf(const Recordset &row, const char *column);

    virtual Dialogs &messages() const = 0;
    virtual bool systemOpen() const = 0;
    // The user's sign-in row on a connection record; no row when not on file.
    virtual Recordset findUser(const QString &userName, long sysID) = 0;
    // A refusal between the user name and the password; none unless the program has one.
    virtual std::optional<Result> checkBeforePassword(const Recordset &user);
    virtual bool passwordMatches(const Recordset &user, const QString &userName, long sysID,
                                 const QString &password) = 0;
    // The user must change the password first: nullopt when signing in goes on.
    virtual std::optional<Result> passwordChangeRequired(const QString &userName, long sysID) = 0;
    // A statement of the checks failed: says so; the program ends.
    virtual void checksFailed(const DataServerError &e) = 0;

    const Texts &texts() const { return m_texts; }

private:
    Texts m_texts;
};

} // namespace quiv::client
