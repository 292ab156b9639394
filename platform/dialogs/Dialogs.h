#pragma once

#include <QString>

namespace quiv {

// The one door for questions and notices. The programs answer with message boxes, the engine
// answers unattended, tests script the answers.
class Dialogs
{
public:
    enum class Icon { None, Information, Warning, Critical, Question };
    enum class Answer { Yes, No, Cancel, Ok };

    virtual ~Dialogs() = default;

    // Yes/No question; returns true for Yes.
    virtual bool askYesNo(const QString &text, const QString &title = {}) = 0;
    // A question before something that cannot be undone (deletes, mass changes): No is the
    // default button, so Enter does not confirm it.
    virtual bool askYesNoDefaultNo(const QString &text, const QString &title = {})
    {
        return askYesNo(text, title);
    }
    // Yes/No/Cancel question.
    virtual Answer askYesNoCancel(const QString &text, const QString &title = {}) = 0;
    // Notice with an OK button.
    virtual void inform(const QString &text, const QString &title = {},
                        Icon icon = Icon::Warning) = 0;
    // Input box. Cancel gives the empty text, as the original's input box did.
    virtual QString input(const QString &prompt, const QString &title = {},
                          const QString &defaultValue = {}) = 0;
    // Input box for a secret (a password): what is typed is masked, and no default is shown.
    // Cancel gives the empty text. Where nothing is shown on a screen it is an ordinary input.
    virtual QString inputSecret(const QString &prompt, const QString &title = {})
    {
        return input(prompt, title);
    }
    // Where to write a file: the user's choice, starting at `proposed` (a folder and a name);
    // `filter` as "Excel workbooks (*.xlsx)". Empty when the user cancels, and where nobody
    // watches: nothing is written then. `chosenFilter`, when given, gets the filter the user
    // left selected (and is left alone where nobody chose one).
    virtual QString saveFileName([[maybe_unused]] const QString &proposed,
                                 [[maybe_unused]] const QString &title = {},
                                 [[maybe_unused]] const QString &filter = {},
                                 [[maybe_unused]] QString *chosenFilter = nullptr)
    {
        return {};
    }
};

// Program-wide instance used where no Dialogs is handed in. Defaults to the unattended one.
Dialogs &dialogs();
void setDialogs(Dialogs *d);

} // namespace quiv
