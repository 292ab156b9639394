#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace quiv::reports {

// How a column shows its values.
enum class ColumnFormat {
    Text,
    Integer,  // 1,234
    Key,      // 100001: a pallet, line or other number that names something, never grouped
    Number,   // 1,234.56 with `decimals`
    Money,    // 1,234.56
    Date,     // 03/05/2024
    DateTime, // 03/05/2024 14:05
    Check,    // Yes or empty
};

struct ReportColumn
{
    QString field; // result column (letter case ignored)
    QString caption;
    double width = 10; // relative width, in characters of the body font
    ColumnFormat format = ColumnFormat::Text;
    int decimals = 2;
    Qt::Alignment align = Qt::AlignLeft;
};

struct ReportGroup
{
    QString field;
    QString caption; // shown before the value
    bool newPage = false; // each value starts a page of its own (a statement per agency)
};

struct HeaderField
{
    QString label;
    QString field; // shown from the first row of the page
};

// A report file (<name>.rpt): a JSON document of our own. The query is given in parts so that
// the selection formula's condition can join the fixed one:
//   SELECT <select> FROM <from> [WHERE (<where>) AND (<formula>)] [ORDER BY <orderBy>]
// `tables` names the tables a selection formula may name ({table.column}).
struct ReportDefinition
{
    QString name; // file name without folder
    QString title;
    QStringList reportGroups; // the Reports menu groups that list it without a tblReport row
    bool landscape = false;
    QString select;
    QString from;
    QString where;
    QString orderBy;
    QStringList tables;
    QList<HeaderField> header;
    QList<ReportGroup> groups;
    QList<ReportColumn> columns;
    QStringList totals; // fields summed per group and for the whole report
    // The whole report's total after the groups' ones; off where each group's pages go to a
    // reader of their own, who must not see the others' sums.
    bool reportTotal = true;
    // The column captions come under the group headings instead of at the page's top: a paper
    // whose groups are its head (the invoice's number, date and addressee) shows them first,
    // and a page that goes on with a group shows its headings again above the captions.
    bool columnsUnderGroups = false;
    // Rows that sum up the others on the printed page (an invoice's total and balance due): the
    // rows whose `summaryField` holds one of `summaryValues` are left out of a .csv or .xlsx
    // file, so that a sum over one of its columns counts each figure once.
    QString summaryField;
    QStringList summaryValues;

    // Reads a definition; raises ReportError (BadDefinition, FileNotFound).
    static ReportDefinition load(const QString &path);
    static ReportDefinition parse(const QByteArray &json, const QString &name);

    // The statement for a selection formula (raises BadFormula when it cannot be read).
    QString statement(const QString &selectionFormula) const;
};

} // namespace quiv::reports
