#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quiv {
class PgConnection;
} // namespace quiv

// A site's own layout of a form (agency, donor, product, order, receipt, receipt line), as
// tblField keeps it: fields it hides and labels it gives another caption. Read once when the
// form loads.
namespace quiv::desk::common {

// One tblField row of the form that hides or relabels something.
struct FieldRow
{
    QString dataName;               // the control array: "txtFields", "cmbFields", "ssTab1", ...
    std::optional<int> dataNumber;  // the control's index in it; none when the row has none
    std::optional<int> labelNumber; // the number of its label on the form
    bool visible = true;            // DataVisible; a row without it shows its field
    bool relabel = false;           // LabelChange
    bool hasLabel = true;           // a LabelName other than "NONE"
    QString caption;                // LabelDescription
    QString labelName{};            // LabelName as the site wrote it
};

// The rows of `formName` ("frmAgency") that hide a field or change a caption, in the order the
// server gives them. A column the table lacks reads as null. Throws the server's error.
QList<FieldRow> readFieldRows(PgConnection &conn, const QString &formName);

// What a form does with its rows, in their order: a row hides its label, gives it a caption and
// hides its control, each where it applies.
struct FieldChange
{
    enum class What { HideLabel, Caption, HideControl, HideTab, TabCaption } what;
    QString array; // "Label1", "txtFields", "cmbFields", "chkFields", "ssTab1", ...
    int index = 0;
    QString text;
};

struct FieldChangeRules
{
    // The label of a row: the row's own array and data number, or the form's one label array
    // (e.g. "Label1") and the row's label number.
    QString labelArray;
    // The name of the form's tab strip, whose rows hide or caption a tab; empty: none.
    QString tabArray;
    // How the form reads the names in a row: the "NONE" of a row without a label, the tab
    // strip's and the control arrays' names. Ignoring case, a row names its array as the site
    // spelled it, for the form to match.
    Qt::CaseSensitivity nameCase = Qt::CaseSensitive;
};

QList<FieldChange> fieldChanges(const QList<FieldRow> &rows, const FieldChangeRules &rules);

} // namespace quiv::desk::common
