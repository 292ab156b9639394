#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace quiv {
class PgConnection;
}

namespace quiv::console {

// One catalogue table (tblTable) on its way from a reader to the writer.
struct Table_Header_stuff
{
    QString TableName; // BaseTable
    QString FriendlyName;
};

// One catalogue field (tblTableField).
struct TableField_Stuff
{
    QString TableName; // BaseTable of the field's table
    QString FieldName;
    QString FriendlyName;
    QString FieldType;
    QString SelectSQL;
    int Priority = 0;
    bool AllowRange = false;
};

// The query tool's seed catalogue shipped with the program, in place of the master Access file:
// a folder with tblTable.csv and tblTableField.csv.
QList<Table_Header_stuff> ReadMasterTables(const QString &masterDir);
QList<TableField_Stuff> ReadMasterTableFields(const QString &masterDir);

// Inserts what the catalogue lacks and updates what it has, matched by name (letter case
// ignored); fields of a table the catalogue does not hold are skipped.
void UpsertTableHeaders(PgConnection &business, const QList<Table_Header_stuff> &tables);
void UpsertTableFields(PgConnection &business, const QList<TableField_Stuff> &fields);

// modUpdateDemo.UpdateQueryMetadata: the code-type views qry<CodeTypeID> with their catalogue
// rows, the seed catalogue, and the clean-up of old choice lists. Raises on a failure that leaves
// the catalogue unusable (a code-type view that cannot be made, an unreadable seed folder).
void UpdateQueryMetadata(PgConnection &business, const QString &masterDir);

// The rows of a small CSV file (RFC 4180: quotes, doubled quotes, commas and line breaks in
// quoted fields), header included. Exposed for tests.
QList<QStringList> parseCsv(const QString &text);

} // namespace quiv::console
