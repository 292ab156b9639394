/*
 * Declares the Dialogs that put up Qt boxes over one shared parent widget, each title going
 * through titleOr() first.
 */
#pragma once

#include "platform/dialogs/Dialogs.h"

class QWidget;

namespace quiv {

// Dialogs of the two desktop programs: message and input boxes titled with the program's title
// when the caller gives none.
class MessageBoxDialogs : public Dialogs
{
public:
    explicit MessageBoxDialogs(QString programTitle, QWidget *parent = nullptr);

    bool askYesNo(const QString &text, const QString &title = {}) override;
    bool askYesNoDefaultNo(const QString &text, const QString &title = {}) override;
    // Whatever is neither Yes nor No comes back as Cancel.
    Answer askYesNoCancel(const QString &text, const QString &title = {}) override;
    void inform(const QString &text, const QString &title = {}, Icon icon = Icon::Warning) override;
    // A cancelled box gives an empty string, the same as an empty entry that was accepted.
    QString input(const QString &prompt, const QString &title = {},
                  const QString &defaultValue = {}) override;
    QString inputSecret(const QString &prompt, const QString &title = {}) override;
    QString saveFileName(const QString &proposed, const QString &title = {},
                         const QString &filter = {}, QString *chosenFilter = nullptr) override;

    // Applies to boxes opened from now on. The widget is not owned and the pointer does not notice
    // its deletion, so it must be replaced before the widget goes.
    void setParent(QWidget *parent) { m_parent = parent; }

private:
    QString titleOr(const QString &title) const { return title.isEmpty() ? m_title : title; }

    QString m_title;
    QWidget *m_parent;
};

} // namespace quiv
