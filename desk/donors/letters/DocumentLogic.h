#pragma once

#include "desk/common/Services.h"
#include "desk/donors/letters/LetterFields.h"

#include <QString>
#include <QStringList>

namespace quiv::desk::donors::letters {

// The choice of a merge type's template among the OpenDocument texts of the letters folder,
// remembered per user and merge type (" Merge Path", " Merge Document", " Merge Auto Choose").
class DocumentLogic
{
public:
    explicit DocumentLogic(common::Services s) : m_s(std::move(s)) {}

    // Reads the remembered folder, document and auto choice of the merge type; a remembered
    // folder that is gone gives the letters folder.
    void Pop_frmForm(const QString &mergeType);
    // Folder of the templates, ending with a slash.
    const QString &path() const { return PassPath; }
    // File name of the chosen template.
    const QString &document() const { return PassDocument; }
    // Whether the merge goes on with the chosen template.
    bool proceed() const { return PassProceed; }
    // The remembered template is used without asking.
    bool autoChosen() const { return PassAutoChoose; }
    QString caption() const;
    QString folderLabel() const;
    // The templates of the folder, by name.
    QStringList files() const;
    // OK with the typed name: true when the window closes (the choice stored); false after
    // "Not a valid file!".
    bool ok(const QString &document, bool autoChoose = false);
    void cancel();

private:
    QString setting(const QString &ending, const QString &fallback = {}) const;
    void store(const QString &ending, const QString &value) const;

    common::Services m_s;
    QString PassType;     // the merge type
    QString PassPath;     // folder of the templates, ending with a slash
    QString PassDocument; // file name of the chosen template
    bool PassProceed = false;
    bool PassAutoChoose = false;
};

} // namespace quiv::desk::donors::letters
