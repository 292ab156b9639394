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
// Any other failure in the numbered form: its own text behind the number 0, "0 - <text>".
QString numberedText(const std::exception &failure);

// A data server failure told to the user, as every form tells one.
void showError(Dialogs &dialogs, const DataServerError &e, Dialogs::Icon icon = Dialogs::Icon::None,
               const QString &title = {});

} // namespace quiv
