#pragma once

#include "desk/lists/PickListLogic.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace quiv {
class PgConnection;
namespace grid {
class GridView;
class clsExtendedMatching;
} // namespace grid
} // namespace quiv

namespace quiv::desk::lists {

// What the pick list windows (frmInquiry, frmInquiry2) share: the pick list's logic, the one grid
// a choice is made in, the connection its rows are read through, the type-ahead, the size each
// kind opens with next (in twips, under its own keys) and the grid's layout file. Showing the
// window loads it once (Form_Load); closing it keeps its size and stops the grid's reading.
class PickListWindow : public QDialog
{
    Q_OBJECT

public:
    ~PickListWindow() override;

    PickListLogic &logic() { return m_logic; }

    // Binds and prepares the list; showing the window runs it once.
    virtual void Form_Load() = 0;

protected:
    // The grid is named `gridName` and filtered by the window (eventFilter).
    PickListWindow(PickListLogic &logic, QWidget *parent, const QString &name,
                   const QString &gridName, QString widthKey, QString heightKey);

    void showEvent(QShowEvent *event) override;
    void done(int result) override;

    grid::GridView &grid() const { return *m_grid; }
    // Shows the rows of `sql` in the grid, through the pick list's business connection (opened
    // again when it changed or was closed).
    void bindRows(const QString &sql);
    // The size kept for this kind of pick list.
    void restoreSize();
    // A fresh type-ahead for the load.
    void startTypeAhead();
    // Saves the grid's layout to `path` (none when empty), the folder made when missing; a
    // layout that cannot be written never interrupts the user.
    void saveGridLayout(const QString &path);

    PickListLogic &m_logic;
    std::unique_ptr<grid::clsExtendedMatching> m_typeAhead;
    bool m_loaded = false;
    bool m_loading = false;

private:
    grid::GridView *m_grid = nullptr;
    std::shared_ptr<PgConnection> m_conn;
    QString m_widthKey;
    QString m_heightKey;
};

} // namespace quiv::desk::lists
