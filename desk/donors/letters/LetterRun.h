#pragma once

#include "dataserver/Recordset.h"
#include "desk/common/Services.h"

#include <QList>
#include <QString>

#include <functional>

namespace quiv::desk::donors::letters {

// The merge document a user chose for a merge type: its file name and folder (ending with a
// slash), and whether the run goes on.
struct DocumentChoice
{
    QString document;
    QString path;
    bool proceed = false;
};

// The letter run: the workstation's selection of reminders, the merge data file, the merge of
// the chosen template and the confirmation that logs one correspondence row per letter.
class LetterRun
{
public:
    struct Services
    {
        common::Services common;
        // Choose_Document: the window that picks the template of a merge type.
        std::function<DocumentChoice(const QString &mergeType)> chooseDocument;
        // Save_File: the full path a copy of the data file goes to; empty for none.
        std::function<QString(const QString &extension, const QString &exportKind)> saveFile;
        // The merge of a template with a data file; nullptr: Run_WordMerge.
        std::function<bool(const QString &document, const QString &dataFile)> runMerge;
    };

    explicit LetterRun(Services s) : m_s(std::move(s)) {}

    // Selects the reminders the statement returns (columns TransID, DonorID, AgencyID) for
    // this workstation and starts the run over them.
    void FollowUp_Correspondence(const QString &mergeType, const QString &selection);
    // A run of a merge type over an export kind ("FollowUp", "Donor", "Agency") limited by a
    // condition whose values are `params` ($1, ...); the party kind chooses the sort.
    void Send_Correspondence(const QString &mergeType, const QString &exportKind,
                             const QString &condition, const QList<Variant> &params,
                             QString comment, const QString &partyKind);
    // Writes the data file of this workstation; false after its message (or "Nothing to
    // export!").
    bool Merge_Export(const QString &exportKind, const QString &condition,
                      const QList<Variant> &params, QString &dataFile, Recordset &rows,
                      const QString &sortColumn);
    // The confirmation after the merge: asks whether the letters printed, logs them, offers a
    // copy of the data file, deletes it and clears the selection. False after No or a failure.
    bool Update_Merge(const QString &exportKind, const QString &document, Recordset &rows,
                      const QString &dataFile, QString &comment, const QString &mergeType,
                      const QString &folder, bool flag, const QString &sortColumn);

private:
    Dialogs &dlg() const { return m_s.common.dlg(); }
    bool logLetters(const QString &exportKind, const QString &document, Recordset &rows,
                    const QString &comment, const QString &mergeType, const QString &folder,
                    const QString &sortColumn);

    Services m_s;
};

// Merges the template with the data file into a new document in the temporary folder and
// opens it with the desktop's viewer; false after the message "We can't merge the letters!"
// when the merge failed. Merged letters that no program could open are named in a message (the
// user opens them by hand) and the run goes on.
bool Run_WordMerge(const common::Services &s, const QString &document, const QString &dataFile);

} // namespace quiv::desk::donors::letters
