#pragma once

#include "desk/lists/PickListLogic.h"

#include <QDialog>

#include <memory>

namespace quiv {
class PgConnection;
namespace grid {
class GridView;
class clsExtendedMatching;
} // namespace grid
} // namespace quiv

namespace quiv::desk::lists {

// The interop pick list: the same protocol as frmInquiry over the interop grid, captioned with
// the list name alone. Its grid keeps its own layout and search; a choice gives the row's key,
// written back by the rows of the write-back table it serves or left in the selected-record key.
class frmInquiry2 : public QDialog
{
    Q_OBJECT

public:
    explicit frmInquiry2(PickListLogic &logic, QWidget *parent = nullptr);
    ~frmInquiry2() override;

    PickListLogic &logic() { return m_logic; }

    void Form_Load();
    // The grid's choice of the active row.
    void choose();
    QString layoutFilePath() const;

    grid::GridView *Grid1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void saveLayout();

    PickListLogic &m_logic;
    std::unique_ptr<grid::clsExtendedMatching> m_typeAhead;
    std::shared_ptr<PgConnection> m_conn;
    bool m_loaded = false;
    bool m_loading = false;
};

} // namespace quiv::desk::lists
