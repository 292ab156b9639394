#pragma once

#include "platform/dialogs/Dialogs.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace quiv {

// Dialogs for tests: answers are queued beforehand, every text shown is recorded.
// An unscripted question is answered No (Cancel, empty input) and recorded as such.
class ScriptedDialogs : public Dialogs
{
public:
    struct Shown
    {
        enum Kind { YesNo, YesNoCancel, Inform, Input, YesNoDefaultNo, SaveFile } kind;
        QString text;
        QString title;
        Icon icon = Icon::None;
    };

    void queueAnswer(Answer a) { m_answers.append(a); }
    void queueYes() { queueAnswer(Answer::Yes); }
    void queueNo() { queueAnswer(Answer::No); }
    void queueInput(const QString &text) { m_inputs.append(text); }
    // The answer of the next save dialog: a path, or empty to take the name it proposes. A save
    // dialog without an answer queued is cancelled. Shown::text is the proposed path.
    void queueSaveFile(const QString &path = {}) { m_files.append(path); }

    bool askYesNo(const QString &text, const QString &title = {}) override;
    bool askYesNoDefaultNo(const QString &text, const QString &title = {}) override;
    Answer askYesNoCancel(const QString &text, const QString &title = {}) override;
    void inform(const QString &text, const QString &title = {}, Icon icon = Icon::Warning) override;
    QString input(const QString &prompt, const QString &title = {},
                  const QString &defaultValue = {}) override;
    QString saveFileName(const QString &proposed, const QString &title = {},
                         const QString &filter = {}, QString *chosenFilter = nullptr) override;

    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    bool wasShown(const QString &text) const { return texts().contains(text); }
    int pendingAnswers() const { return int(m_answers.size() + m_inputs.size() + m_files.size()); }
    void clear() { m_shown.clear(); }
    // Called as each text is shown, before its answer is given: a test looks at the state the
    // program is in while the user would be reading it.
    void onShown(std::function<void(const Shown &)> f) { m_onShown = std::move(f); }

private:
    void record(const Shown &shown);
    Answer next(Answer fallback);

    QList<Answer> m_answers;
    QStringList m_inputs;
    QStringList m_files;
    QList<Shown> m_shown;
    std::function<void(const Shown &)> m_onShown;
};

} // namespace quiv
