#pragma once

#include "desk/common/Desktop.h"

namespace quiv::test {

// A desktop that records what the client hands to it instead of starting programs.
class RecordingDesktop : public desk::common::Desktop
{
public:
    QString associatedProgram(const QString &path) override
    {
        return path.endsWith(QLatin1String(".unknown")) ? QString()
                                                        : QStringLiteral("viewer.desktop");
    }
    bool open(const QString &pathOrUrl) override
    {
        opened.append(pathOrUrl);
        return canOpen;
    }
    bool composeMail(const QString &mailtoUrl) override
    {
        mails.append(mailtoUrl);
        return true;
    }
    bool composeMail(const QStringList &to, const QString &, const QString &, const QStringList &,
                     const QStringList &cc) override
    {
        composedTo.append(to);
        composedCc.append(cc);
        return true;
    }
    void setClipboardText(const QString &text) override { clipboard = text; }

    QStringList opened;
    QStringList mails;
    // The addressees and the copies of each message with attachments, in the order composed.
    QList<QStringList> composedTo, composedCc;
    QString clipboard;
    bool canOpen = true;
};

} // namespace quiv::test
