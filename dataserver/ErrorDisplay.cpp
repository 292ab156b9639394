/*
 * Turns a caught failure into the text a user reads, either plain or with a number in front. The
 * exception_ptr overloads rethrow the failure to recover its type and pass it to the overload for
 * that type. The numbered forms end in number, joiner and description, which showError hands to
 * the dialog.
 */
#include "dataserver/ErrorDisplay.h"

namespace quiv {

QString failureText(std::exception_ptr failure)
{
    // The pointer must hold an exception, since rethrowing a null one is undefined.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return failureText(e);
    } catch (...) {
        return QStringLiteral("An unexpected failure stopped the command.");
    }
}

QString failureText(const std::exception &failure)
{
    if (const auto *e = dynamic_cast<const DataServerError *>(&failure))
        return e->display();
    return QString::fromUtf8(failure.what());
}

QString numberedText(const DataServerError &e, const QString &separator)
{
    return QString::number(e.number()) + separator + e.description();
}

QString numberedText(const std::exception &failure)
{
    if (const auto *e = dynamic_cast<const DataServerError *>(&failure))
        return numberedText(*e, Joiner::Dash);
    return QStringLiteral("0 - ") + QString::fromUtf8(failure.what());
}

QString joinerText(Joiner joiner)
{
    // Dash leaves the switch and shares the final return with a value outside the enumeration.
    switch (joiner) {
    case Joiner::Dash:
        break;
    case Joiner::Quote:
        return QStringLiteral(" ' ");
    case Joiner::Comma:
        return QStringLiteral(", ");
    case Joiner::Colon:
        return QStringLiteral(" : ");
    case Joiner::Underscore:
        return QStringLiteral(" _ ");
    case Joiner::Blank:
        return QStringLiteral(" ");
    case Joiner::Hyphen:
        return QStringLiteral("-");
    }
    return QStringLiteral(" - ");
}

QString numberedText(const DataServerError &e, Joiner joiner)
{
    return numberedText(e, joinerText(joiner));
}

QString numberedText(std::exception_ptr failure, Joiner joiner)
{
    try {
        std::rethrow_exception(failure);
    } catch (const DataServerError &e) {
        // Caught ahead of std::exception, which would print the number 0 instead.
        return numberedText(e, joiner);
    } catch (const std::exception &e) {
        return QStringLiteral("0") + joinerText(joiner) + QString::fromUtf8(e.what());
    } catch (...) {
        // No std::exception reaches this handler, so the result is the plain sentence, without
        // number or joiner.
        return failureText(std::current_exception());
    }
}

void showError(Dialogs &dialogs, const DataServerError &e, Dialogs::Icon icon, const QString &title)
{
    showError(dialogs, e, Joiner::Dash, icon, title);
}

void showError(Dialogs &dialogs, const DataServerError &e, Joiner joiner, Dialogs::Icon icon,
               const QString &title)
{
    dialogs.inform(numberedText(e, joiner), title, icon);
}

} // namespace quiv
