#pragma once

#include "desk/common/FormControlsFwd.h"
#include "desk/common/SelectedForm.h"
#include "desk/orders/recurring/ROLogic.h"
#include "grid/GridFwd.h"

#include <array>
#include <memory>

namespace quiv::desk::orders::recurring {

// "Recurring Orders": the batch's header, its step boxes and the grid of agencies by products
// whose quantity cells are the only ones that take input. Layout and wiring only; ROLogic does
// the work. One window serves every batch.
class frmRO : public common::SelectedForm<ROLogic>
{
    Q_OBJECT
public:
    explicit frmRO(ROLogic::Services services, QWidget *parent = nullptr);
    ~frmRO() override;

    QComboBox *cmbFields0 = nullptr;
    std::array<QDateEdit *, kRODates> dtpFields{};
    std::array<QLineEdit *, kROTexts> txtFields{};
    std::array<QCheckBox *, kROChecks> chkFields{};
    QTableView *gridROs = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh() override;
    void pull() override;
    After command(int index) override;
    // Leaving the window asks nothing here; the batch is saved by its commands and its close.
    void deactivated() override {}

    // The cursor settles on quantity cells: from any other cell it moves on as Tab does.
    void settleOnQuantity(const QModelIndex &current);
    // The cell after `from`, as Tab goes; invalid at the end of the grid.
    QModelIndex nextCell(const QModelIndex &from) const;
    void gridReset();
    void saveLayout();
    void loadLayout();

    class Rows;
    std::unique_ptr<grid::clsExtendedMatching> m_typeAhead;
    std::unique_ptr<Rows> m_rows;
    bool m_filling = false;
    int m_applying = 0;
};

} // namespace quiv::desk::orders::recurring
