#pragma once

#include "console/setup/SetupServices.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quiv::console::setup {

// The code type, both lists and the target of "Clean Up Codes".
struct CleanUpLists
{
    QString cmbCodeToChange;
    QStringList lstAvailableCodes; // sorted by text
    QStringList lstCodesToChange;  // sorted by text
    QStringList cmbChangeToItems;  // the type's codes by name
    QString cmbChangeTo;           // the target box's text
};

// "Clean Up Codes" without its widgets: merges duplicate codes of a code list into one. Every
// order that uses one of the codes to change gets the target code, and those codes are deleted,
// in one transaction. The only list offered is the order ship-via codes.
class CleanUpLogic
{
public:
    static inline const QString kCaption = QStringLiteral("Clean Up Codes");
    static inline const QString kShipVia = QStringLiteral("OrdShipVia");
    // Between a code and its name in the list entries.
    static inline const QString kSeparator = QStringLiteral(" !*! ");
    static inline const QString kHeading = QStringLiteral("Code   !*!  Name/Description");

    explicit CleanUpLogic(SetupServices services);

    static QString entry(const QString &code, const QString &name);
    static QString codeOf(const QString &entry);
    static QString nameOf(const QString &entry);

    QStringList codeTypes() const { return {kShipVia}; }

    // Choosing a code type: both lists and the target box start afresh with the type's codes.
    void cmbCodeToChange_Click(const QString &codeType);
    // The window's buttons (cmdAction1): the four moves, then "Process".
    enum Button : int {
        kMoveChosen = 0,     // ">" the selected entries of the left list
        kMoveAll = 1,        // ">>" all of them
        kMoveChosenBack = 2, // "<" the selected entries of the right list
        kMoveAllBack = 3,    // "<<" all of them
        kProcess = 4,
    };
    // A move button's move. `selected`: indexes in the list moved from.
    void move(int button, const QList<int> &selected = {});
    // "Process": true when the codes were merged.
    bool Process();

    // What the window shows.
    const CleanUpLists &lists() const { return m_lists; }
    // The target box's text, as the user typed or chose it.
    void cmbChangeTo_Change(const QString &text) { m_lists.cmbChangeTo = text; }

private:
    Dialogs &dlg() const;

    SetupServices m_s;
    CleanUpLists m_lists;
};

} // namespace quiv::console::setup
