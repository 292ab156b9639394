#pragma once

#include <QString>
#include <QStringList>

namespace quiv::mail {

// "The default mail client": a new, unsent message opened in the desktop's mail program through
// xdg-email. Every value goes to it as an argument of its own, never through a shell. False when
// the program could not be started.
bool composeMail(const QStringList &to, const QString &subject, const QString &body = {},
                 const QStringList &attachments = {}, const QStringList &cc = {});

// The same for a ready mailto: address.
bool composeMailTo(const QString &mailtoUrl);

// The command lines composeMail uses, for tests and for a journal line.
QStringList composeMailArguments(const QStringList &to, const QString &subject, const QString &body,
                                 const QStringList &attachments, const QStringList &cc = {});

} // namespace quiv::mail
