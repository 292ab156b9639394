#pragma once

#include "dataserver/Recordset.h"

#include <QList>
#include <QString>
#include <QStringList>

// The merge data file of the letter run: a header of quoted column names, then one line per
// record of quoted values, every line ended by CR LF, in UTF-8. Letter templates name its header
// columns as their merge fields, so the format is an interface.
namespace quiv::desk::donors::letters {

// The letters folder: the report folder with every "Reports" (any letter case) made "Letters".
// Backslashes become slashes and a \\server\ path its local mount; without a report folder it
// is "Letters" in the user's data folder. Ends with a slash.
QString lettersFolder(const QString &reportsPath);
// lettersFolder + "Export/": where each workstation's data file goes.
QString exportFolder(const QString &reportsPath);

// A value as the data file writes it, before quoting: NULL gives nothing, money the user's
// currency format, a date its short form with a four-digit year (with the time when it is not
// midnight), a flag
// "True" or "False".
QString mergeText(const Variant &value, Recordset::FieldKind kind, bool flag = false);
// One line's fields, each quoted with its inner quotes doubled, joined by commas; CR LF pairs
// inside become two blanks.
QString mergeLine(const QStringList &fields);

// The header of the columns of a result: their names as the data file spells them (empty: as
// the result does) and which hold a flag.
struct MergeColumns
{
    QStringList names;
    QList<bool> flags;
};

// Writes the header and every record of `rows` from the first (the records' position is left
// after the last), leaving out the columns named in `skip`. Throws DataServerError when the
// file cannot be written; a file that was there stays as it was then.
void writeMergeFile(const QString &path, Recordset &rows, const MergeColumns &columns = {},
                    const QStringList &skip = {});

struct MergeData
{
    QStringList header;
    QList<QStringList> records;
};
// Reads a data file back; throws DataServerError when it cannot be read or is not one.
MergeData readMergeFile(const QString &path);

} // namespace quiv::desk::donors::letters
