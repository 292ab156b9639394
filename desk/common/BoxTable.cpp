/*
 * Walks each table in order and puts every entry into a Qt layout, choosing between caption text,
 * ready label and none.
 */
#include "desk/common/BoxTable.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QString>

namespace quiv::desk::common {

void layGrid(QGridLayout &grid, QWidget *owner, std::initializer_list<GridBox> boxes)
{
    for (const GridBox &b : boxes) {
        QLabel *label = b.caption ? new QLabel(QString::fromUtf8(b.caption), owner) : b.label;
        // The caption takes the cell at column - 1, so a captioned box needs column 1 or higher:
        // at column 3 its label sits in column 2.
        if (label)
            grid.addWidget(label, b.row, b.column - 1);
        grid.addWidget(b.box, b.row, b.column, 1, b.columns);
    }
}

void addRows(QFormLayout &form, std::initializer_list<FormRow> rows)
{
    for (const FormRow &r : rows) {
        const QString caption = r.caption ? QString::fromUtf8(r.caption) : QString();
        if (r.layout)
            form.addRow(caption, r.layout);
        else if (r.label)
            form.addRow(r.label, r.box);
        else
            form.addRow(caption, r.box);
    }
}

} // namespace quiv::desk::common
