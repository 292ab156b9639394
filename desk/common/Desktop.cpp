#include "desk/common/Desktop.h"

#include "platform/mail/DefaultMailClient.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace quiv::desk::common {

QString Desktop::associatedProgram(const QString &path)
{
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    QProcess p;
    p.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!p.waitForFinished(5000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool Desktop::open(const QString &pathOrUrl)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    return !opener.isEmpty() && QProcess::startDetached(opener, {pathOrUrl});
}

bool Desktop::composeMail(const QString &mailtoUrl) { return mail::composeMailTo(mailtoUrl); }

bool Desktop::composeMail(const QStringList &to, const QString &subject, const QString &body,
                          const QStringList &attachments)
{
    return mail::composeMail(to, subject, body, attachments);
}

void Desktop::setClipboardText(const QString &text)
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        app->clipboard()->clear();
        app->clipboard()->setText(text);
    }
}

namespace {
Desktop *g_desktop = nullptr;
}

Desktop &desktop()
{
    static Desktop real;
    return g_desktop ? *g_desktop : real;
}

void setDesktop(Desktop *d) { g_desktop = d; }

} // namespace quiv::desk::common
