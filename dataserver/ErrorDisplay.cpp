#include "dataserver/ErrorDisplay.h"

namespace quiv {

QString failureText(std::exception_ptr failure)
{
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
    return QStringLiteral("0 - ") + QString::fromUtf8(failure.what());
}

void showError(Dialogs &dialogs, const DataServerError &e, Dialogs::Icon icon, const QString &title)
{
    dialogs.inform(e.display(), title, icon);
}

} // namespace quiv
