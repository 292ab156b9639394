#pragma once

#include "desk/agencies/limits/LimitLogic.h"
#include "desk/common/ClientContextFwd.h"
#include "desk/common/DatePicker.h"
#include "desk/common/EntryForm.h"
#include "desk/common/FormControlsFwd.h"
#include "grid/GridFwd.h"

#include <array>
#include <memory>

class QStandardItemModel;

namespace quiv::desk::agencies::limits {

// "Agency Limits": the widgets of one limit. LimitLogic does the work (FormRegistry name
// "frmLimit"; one window serves the run).
class frmLimit : public common::EntryForm
{
    Q_OBJECT

public:
    explicit frmLimit(LimitLogic::Services services, QWidget *parent = nullptr);
    ~frmLimit() override;

    LimitLogic &logic() { return m_logic; }
    bool Pop_frmForm(const OpenRequest &request);

    QComboBox *cmbFields1 = nullptr;        // Type
    std::array<QComboBox *, 2> cmbFields{}; // Product (?), Category
    QLineEdit *txtFields0 = nullptr;        // product name
    std::array<QCheckBox *, 3> chkFields{};
    std::array<common::DatePicker *, 2> dtpFields{};
    QTableView *gridProduct = nullptr;
    QTableView *gridOpen = nullptr;
    QLabel *lblSum = nullptr; // how the amounts add up for an agency

    // Columns of the two grids.
    enum PickColumn { kPickProductID, kPickRef, kPickName, kPickCatID, kPickCatName };
    enum AmountColumn { kCodeTypeName, kCodeName, kAmount };

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class PickRows;

    common::EntryLogic &entryLogic() override { return m_logic; }
    void refresh() override;
    After command(int index) override;
    bool unload() override { return m_logic.Form_Unload(); }

    void build();
    void placePick();
    void showAmounts();
    // The pick grid's remembered row (its active one) becomes the limit's product.
    void choosePick();
    void sortPick(int column);
    // The amounts grid was entered from another control of the window.
    void enterAmounts();
    // An amount cell becomes the active one, in edit; the next row's after Enter.
    void editAmount(int row);
    void nextAmount();

    LimitLogic m_logic;
    QStandardItemModel *m_amounts = nullptr;
    QStandardItemModel *m_products = nullptr;
    std::unique_ptr<PickRows> m_pickRows;
    grid::clsExtendedMatching *m_typeAhead = nullptr;
    int m_pickSort = -1; // the column the pick grid is sorted by; -1 unsorted
    Qt::SortOrder m_pickOrder = Qt::AscendingOrder;
    bool m_editFirstAmount = false;
    bool m_showing = false;
};

// "frmLimit", "ShowLimitList" and the menu command "mnuMaintLimits".
void registerLimitWindows(common::ClientContext &context);

} // namespace quiv::desk::agencies::limits
