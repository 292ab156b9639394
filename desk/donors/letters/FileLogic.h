#pragma once

#include "desk/common/Services.h"
#include "desk/donors/letters/LetterFields.h"

#include <QString>
#include <QStringList>

namespace quiv::desk::donors::letters {

// Where a copy of a merge data file is saved: a folder, remembered per user and export kind
// ("Last Save " + kind + " File Dir"), and a base name to which the extension is added.
class FileLogic
{
public:
    explicit FileLogic(common::Services s) : m_s(std::move(s)) {}

    // Starts, for files of `extension` (without the dot) of the export kind `type`, in the
    // remembered folder, or in the letters folder when none is remembered or it is gone.
    void load(const QString &extension, const QString &type);
    // The chosen full path; empty when none.
    const QString &saveAsFile() const { return PassSaveAsFile; }
    const QString &folder() const { return m_folder; }
    // Moves to a folder and remembers it; false when it is not one.
    bool setFolder(const QString &folder);
    // The folders below the current one, by name, ".." first unless it is the root.
    QStringList folders() const;
    // The files of the folder with the extension (any letter case), by name.
    QStringList files() const;

    // The text before the first "." (a text that begins with "." gives nothing).
    static QString baseName(const QString &text);
    static bool Valid_FileName(const QString &name);

    // OK with the typed name: true when the window closes with saveAsFile() set.
    bool ok(const QString &text);

private:
    common::Services m_s;
    QString PassExtension;  // without the dot
    QString PassType;       // the export kind
    QString PassSaveAsFile; // the chosen full path; empty when none
    QString m_folder;
};

} // namespace quiv::desk::donors::letters
