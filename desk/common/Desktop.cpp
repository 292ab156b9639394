#include "desk/common/Desktop.h"

#include "platform/mail/DefaultMailClient.h"

#include <QClipboard>
#include <QCoreApplication>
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
    if (opener.isEmpty())
        return false;
    // The opener hands the document to its program and ends, failing where the desktop has no
    // program for it or that program does not start. One still running after a moment waits for
    // the program it started: the document is shown, and the opener is left to end by itself.
    auto *p = new QProcess(QCoreApplication::instance());
    QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
    QObject::connect(p, &QProcess::errorOccurred, p, [p](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            p->deleteLater();
    });
    p->start(opener, {pathOrUrl});
    if (!p->waitForStarted(5000))
        return false;
    constexpr int kOpenerMs = 2000;
    p->waitForFinished(kOpenerMs);
    if (p->state() != QProcess::NotRunning)
        return true;
    return p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
}

bool Desktop::composeMail(const QString &mailtoUrl) { return mail::composeMailTo(mailtoUrl); }

bool Desktop::composeMail(const QStringList &to, const QString &subject, const QString &body,
                          const QStringList &attachments, const QStringList &cc)
{
    return mail::composeMail(to, subject, body, attachments, cc);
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
