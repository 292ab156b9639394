#pragma once

#include "desk/agencies/limits/LimitLogic.h"
#include "desk/common/DatePicker.h"
#include "desk/common/EntryForm.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableView;
class QStandardItemModel;

namespace quiv::desk::agencies::limits {

// "Agency Limits": the widgets of one limit. LimitLogic does the work (FormRegistry name
// "frmLimit"; one window serves the run).
class frmLimit : public common::EntryForm
{
    Q_OBJECT

public:
    explicit frmLimit(LimitLogic::Services services, QWidget *parent = nullptr);

    LimitLogic &logic() { return m_logic; }
    bool Pop_frmForm(const OpenRequest &request);

    QComboBox *cmbFields1 = nullptr;         // Type
    std::array<QComboBox *, 2> cmbFields{}; // Product (?), Category
    QLineEdit *txtFields0 = nullptr;        // product name
    std::array<QCheckBox *, 3> chkFields{};
    std::array<common::DatePicker *, 2> dtpFields{};
    QTableView *gridProduct = nullptr;
    QTableView *gridOpen = nullptr;

private:
    common::EntryLogic &entryLogic() override { return m_logic; }
    void refresh() override;
    After command(int index) override;
    bool unload() override { return m_logic.Form_Unload(); }

    void build();

    LimitLogic m_logic;
    QStandardItemModel *m_amounts = nullptr;
    QStandardItemModel *m_products = nullptr;
    bool m_showing = false;
};

// "frmLimit", "ShowLimitList" and the menu command "mnuMaintLimits".
void registerLimitWindows();

} // namespace quiv::desk::agencies::limits
