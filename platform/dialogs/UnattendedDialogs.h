#pragma once

#include "platform/dialogs/Dialogs.h"

namespace quiv {

// For the engine, which nobody watches: every question takes its safe answer (No, Cancel, empty
// input) and every text goes to the system journal.
class UnattendedDialogs : public Dialogs
{
public:
    bool askYesNo(const QString &text, const QString &title = {}) override;
    Answer askYesNoCancel(const QString &text, const QString &title = {}) override;
    void inform(const QString &text, const QString &title = {}, Icon icon = Icon::Warning) override;
    QString input(const QString &prompt, const QString &title = {},
                  const QString &defaultValue = {}) override;

protected:
    // Writes one line with a syslog priority (LOG_ERR, LOG_WARNING, LOG_NOTICE); syslog here.
    virtual void journal(int priority, const QString &line);
};

} // namespace quiv
