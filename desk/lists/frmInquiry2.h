#pragma once

#include "desk/lists/PickListWindow.h"

namespace quiv::grid {
class GridView;
}

namespace quiv::desk::lists {

// The interop pick list: the same protocol as frmInquiry over the interop grid, captioned with
// the list name alone. Its grid keeps its own layout and search; a choice gives the row's key,
// written back by the rows of the write-back table it serves or left in the selected-record key.
class frmInquiry2 : public PickListWindow
{
    Q_OBJECT

public:
    explicit frmInquiry2(PickListLogic &logic, QWidget *parent = nullptr);

    void Form_Load() override;
    // The grid's choice of the active row.
    void choose();
    QString layoutFilePath() const;

    grid::GridView *Grid1 = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void saveLayout();
};

} // namespace quiv::desk::lists
