/*
 * Each question first records what it would show and only then takes its answer from the front of
 * a queue, so a callback run during recording can still queue the answer to that same question.
 * Answers, inputs and file paths wait in separate queues, so their order holds only within one
 * kind.
 */
#include "platform/dialogs/ScriptedDialogs.h"

namespace quiv {

void ScriptedDialogs::record(const Shown &shown)
{
    // Appended before the callback runs, so a callback that reads shown() finds this text as the
    // last entry.
    m_shown.append(shown);
    if (m_onShown)
        m_onShown(shown);
}

Dialogs::Answer ScriptedDialogs::next(Answer fallback)
{
    return m_answers.isEmpty() ? fallback : m_answers.takeFirst();
}

bool ScriptedDialogs::askYesNo(const QString &text, const QString &title)
{
    record({Shown::YesNo, text, title, Icon::Question});
    // Only Yes gives true: a queued Cancel or Ok is used up and counts as No.
    return next(Answer::No) == Answer::Yes;
}

bool ScriptedDialogs::askYesNoDefaultNo(const QString &text, const QString &title)
{
    record({Shown::YesNoDefaultNo, text, title, Icon::Question});
    return next(Answer::No) == Answer::Yes;
}

Dialogs::Answer ScriptedDialogs::askYesNoCancel(const QString &text, const QString &title)
{
    record({Shown::YesNoCancel, text, title, Icon::Question});
    return next(Answer::Cancel);
}

void ScriptedDialogs::inform(const QString &text, const QString &title, Icon icon)
{
    record({Shown::Inform, text, title, icon});
}

QString ScriptedDialogs::input(const QString &prompt, const QString &title,
                               const QString &defaultValue)
{
    record({Shown::Input, prompt, title, Icon::None});
    return m_inputs.isEmpty() ? QString() : m_inputs.takeFirst();
}

QString ScriptedDialogs::saveFileName(const QString &proposed, const QString &title,
                                      const QString &, QString *)
{
    record({Shown::SaveFile, proposed, title, Icon::None});
    if (m_files.isEmpty())
        return {};
    const QString path = m_files.takeFirst();
    return path.isEmpty() ? proposed : path;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const Shown &s : m_shown)
        out.append(s.text);
    return out;
}

} // namespace quiv
