#pragma once

// What a window shows its user, widget by widget, to compare two openings of one form.

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace quiv {
class PgConnection;
} // namespace quiv

namespace quiv::test {

// One widget of a window as its user meets it: a label or a tab by its text, any other named
// control by its name (with a button's caption as its text); hidden when it was hidden itself.
struct SeenWidget
{
    QString what; // "label", "tab" or the control's name
    QString text;
    bool hidden = false;
};

// The labels, tabs and named controls of `window`, in the order the window made them.
QList<SeenWidget> seenWidgets(const QWidget *window);

// How `after` differs from `before`, two openings of one form, one line a widget, sorted:
// "cmbFields_3 hidden", "label 'Pallets' reads 'Skids'", "label 'Pick Up By' hidden",
// "tab 'Notes' hidden".
QStringList seenChanges(const QList<SeenWidget> &before, const QList<SeenWidget> &after);

// A tblField row of a form, its values from LabelName on as SQL ("'Label1', 20, 1, 'Skids',
// 'txtFields', 11, 1": LabelName, LabelNumber, LabelChange, LabelDescription, DataName,
// DataNumber, DataVisible), and the changes it alone makes to the form's widgets.
struct FieldRowCase
{
    const char *row;
    QStringList changes;
};

// Writes the rows for `formName` and gives back all their changes, sorted as seenChanges sorts.
QStringList addFieldRows(PgConnection &conn, const QString &formName,
                         const QList<FieldRowCase> &rows);

} // namespace quiv::test
