#pragma once

#include "dataserver/DataServerError.h"
#include "platform/dialogs/Dialogs.h"

#include <QString>

#include <exception>

namespace quiv {

// The line end inside the original's message texts.
namespace text {
inline const QString kCrLf = QStringLiteral("\r\n");
} // namespace text

// What the user reads of a failure: the data server's description (see
// DataServerError::display), the own text of any other exception, a plain sentence for anything
// else. No error number, statement or server text beyond the description.
QString failureText(std::exception_ptr failure);
QString failureText(const std::exception &failure);

// The failure with its error number in front, as the messages that keep the number spell it:
// "number<separator>description".
QString numberedText(const DataServerError &e, const QString &separator);
// Any failure in the numbered form with " - ": a data server error's number, any other failure's
// own text behind the number 0, "0 - <text>".
QString numberedText(const std::exception &failure);

// What a form's error message puts between the error number and the description.
enum class Joiner {
    Dash,       // " - ", the common one
    Quote,      // " ' "
    Comma,      // ", "
    Colon,      // " : "
    Underscore, // " _ "
    Blank,      // " "
    Hyphen,     // "-"
};
QString joinerText(Joiner joiner);
QString numberedText(const DataServerError &e, Joiner joiner);
// Any failure so: a data server error's number, another exception's 0 before its own text, the
// plain sentence of failureText for anything else.
QString numberedText(std::exception_ptr failure, Joiner joiner);

// A data server failure told to the user as a form's error handler tells one: the error number,
// the joiner and the description.
void showError(Dialogs &dialogs, const DataServerError &e, Dialogs::Icon icon = Dialogs::Icon::None,
               const QString &title = {});
void showError(Dialogs &dialogs, const DataServerError &e, Joiner joiner,
               Dialogs::Icon icon = Dialogs::Icon::None, const QString &title = {});

} // namespace quiv
