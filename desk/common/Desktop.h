#pragma once

#include <QString>
#include <QStringList>

namespace quiv::desk::common {

// What the client hands to the desktop: documents and addresses to open, mail to compose, text
// for the clipboard. Paths and addresses go to the desktop's programs as arguments of their
// own, never through a shell. Tests put a recording stand-in in its place.
class Desktop
{
public:
    virtual ~Desktop() = default;

    // The program the desktop associates with a document's type (its desktop entry); empty when
    // there is none.
    virtual QString associatedProgram(const QString &path);
    // Opens a document or a web address with the desktop's program for it (xdg-open).
    virtual bool open(const QString &pathOrUrl);
    // Opens a new message of the default mail client for a mailto: address (xdg-email).
    virtual bool composeMail(const QString &mailtoUrl);
    // A new message with attachments (xdg-email --attach) and copies to `cc`.
    virtual bool composeMail(const QStringList &to, const QString &subject, const QString &body,
                             const QStringList &attachments, const QStringList &cc = {});
    virtual void setClipboardText(const QString &text);
};

// The program-wide desktop; the real one unless a test set another.
Desktop &desktop();
void setDesktop(Desktop *d);

} // namespace quiv::desk::common
