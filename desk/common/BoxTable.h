#pragma once

#include <initializer_list>

class QFormLayout;
class QGridLayout;
class QLabel;
class QLayout;
class QWidget;

// A form's boxes laid out from a table of captions and places, rather than a call a box:
//
//     common::layGrid(*header, this, {{"Warehouse", cmbFields[kWarehouse], 0, 1},
//                                     {"Date", dtpFields0, 0, 3},
//                                     {txtFields[kProductName], 1, 2, 4}});
//     common::addRows(*left, {{"Pallets", line(kPallets)}, {check(kHandBill, ...)}});
//
// The boxes are made where the table is written, in its order, so the tab order is the table's.
namespace quiv::desk::common {

// A box of a form's grid: at `row` and `column`, `columns` wide, with its caption (a text, or a
// label of the form's own) just left of it, or none.
struct GridBox
{
    GridBox(const char *text, QWidget *at, int r, int c, int span = 1)
        : caption(text), box(at), row(r), column(c), columns(span)
    {}
    GridBox(QLabel *own, QWidget *at, int r, int c, int span = 1)
        : label(own), box(at), row(r), column(c), columns(span)
    {}
    GridBox(QWidget *at, int r, int c, int span = 1) : box(at), row(r), column(c), columns(span) {}

    const char *caption = nullptr;
    QLabel *label = nullptr;
    QWidget *box;
    int row;
    int column;
    int columns;
};

// Lays the boxes onto `grid` in the table's order, each caption before its box; a caption text
// becomes a label of `owner`.
void layGrid(QGridLayout &grid, QWidget *owner, std::initializer_list<GridBox> boxes);

// A row of a form layout: its caption (a text, or a label of the form's own; none: the caption
// column stays empty) and its field, a box or a layout of boxes.
struct FormRow
{
    FormRow(const char *text, QWidget *field) : caption(text), box(field) {}
    FormRow(QLabel *own, QWidget *field) : label(own), box(field) {}
    FormRow(QWidget *field) : box(field) {}
    FormRow(QLayout *field) : layout(field) {}

    const char *caption = nullptr;
    QLabel *label = nullptr;
    QWidget *box = nullptr;
    QLayout *layout = nullptr;
};

// Adds the rows to `form` in the table's order; a caption text becomes the row's label, whose
// buddy is the row's box.
void addRows(QFormLayout &form, std::initializer_list<FormRow> rows);

} // namespace quiv::desk::common
