#pragma once

#include "desk/common/EntryForm.h"
#include "desk/finance/grants/GrantLogic.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace quiv::grid {
class GridView;
}
namespace quiv::desk::common {
class DatePicker;
}

namespace quiv::desk::finance::grants {

class GrantGroupsTab;

// "Grant Maintenance": the widgets of one grant over GrantLogic. One window serves the run; the
// grant list opens it by name ("frmGrant") with a GrantID or "NewGrant".
class frmGrant : public common::EntryForm
{
    Q_OBJECT

public:
    explicit frmGrant(GrantLogic::Services services, QWidget *parent = nullptr);
    GrantLogic &logic() { return m_logic; }
    bool open(const OpenRequest &request);
    void refresh() override;
    // Shows a tab, saving the grant first as the tabs need it stored.
    void showTab(int index);
    grid::GridView *tabGrid(int index) const { return m_grids[size_t(index)]; }

private:
    common::EntryLogic &entryLogic() override { return m_logic; }
    void pull() override;
    After command(int index) override;
    bool unload() override { return m_logic.Form_Unload(); }
    void rightClick(QWidget *where) override;
    void loadTab(int index);
    void fillLists();
    void changed();

    GrantLogic m_logic;
    bool m_filling = false;
    std::array<QLineEdit *, 12> m_txt{};
    std::array<QCheckBox *, 5> m_chk{};
    QComboBox *m_firstPriority = nullptr;
    common::DatePicker *m_effective = nullptr, *m_expires = nullptr, *m_adjustDate = nullptr;
    QTabWidget *m_tabs = nullptr;
    std::array<grid::GridView *, 7> m_grids{}; // 0: the category totals
    QComboBox *m_category = nullptr, *m_excludeType = nullptr, *m_excludeCode = nullptr,
              *m_adjustAgency = nullptr, *m_reason = nullptr;
    QCheckBox *m_catCosts = nullptr, *m_catFees = nullptr;
    QLineEdit *m_catComment = nullptr;
    QWidget *m_adjustAgencyLabel = nullptr;
    QLineEdit *m_memo = nullptr, *m_userComment = nullptr;
    QComboBox *m_userCode = nullptr;
    GrantGroupsTab *m_groupsTab = nullptr;
    std::array<QRadioButton *, 3> m_options{};
};

} // namespace quiv::desk::finance::grants
