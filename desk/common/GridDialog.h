#pragma once

#include "desk/common/Services.h"
#include "grid/GridFwd.h"

#include <QDialog>
#include <QString>

#include <initializer_list>

namespace quiv {
class Recordset;
}

namespace quiv::desk::common {

// A window shown modally over one grid of rows, "gridOpen" (the inventory set-up's case
// entries, the physical inventory's count file): named and captioned as its form, the signed-in
// user's layout of the grid's columns kept in the user's folder under the form's name.
class GridDialog : public QDialog
{
    Q_OBJECT

public:
    grid::GridView *gridOpen = nullptr;

protected:
    GridDialog(const Services &services, const QString &name, const QString &caption,
               QWidget *parent);

    // Makes the grid, hidden until it shows rows; the user's changes to its columns are kept.
    grid::GridView *makeGrid();
    // Shows `rows`, read by `query`, in the grid: the captions spelled from the query, the key
    // columns hidden, the columns `editable` names open to typing when `editing`, the user's
    // layout where one is kept, and the empty column an entry grid ends in, so that the last
    // real column keeps its own width.
    void showRows(const Recordset &rows, const QString &query,
                  std::initializer_list<const char *> editable, bool editing = true);
    // The report `file` with `formula`, previewed over this window.
    bool previewReport(const QString &file, const QString &formula);
    // The program whose settings keep the window's size.
    const QString &program() const { return m_services.programTitle; }

private:
    QString layoutFile() const;

    Services m_services;
};

} // namespace quiv::desk::common
