#pragma once

#include "desk/common/EntryForm.h"
#include "desk/common/FormControlsFwd.h"
#include "desk/finance/grants/GrantLogic.h"
#include "desk/finance/grants/GrantTabRows.h"
#include "desk/lists/PickListLogic.h"
#include "grid/GridFwd.h"

#include <array>
#include <memory>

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
    // The read-only grids: 0 the category totals, the exclusions and the adjustments.
    grid::GridView *tabGrid(int index) const { return m_grids[size_t(index)]; }
    // The rows edited in place: categories, agencies, memos and user codes; nullptr otherwise.
    GrantTabRows *tabRows(int index) const { return m_rows[size_t(index)].get(); }
    grid::EditableTreeView *tabView(int index) const { return m_views[size_t(index)]; }
    QComboBox *glAccountList() const { return m_glAccount; }
    QComboBox *adjustAgencyList() const { return m_adjustAgency; }

private:
    common::EntryLogic &entryLogic() override { return m_logic; }
    void pull() override;
    After command(int index) override;
    bool unload() override;
    void rightClick(QWidget *where) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void loadTab(int index);
    // The tab's pending row is written before the grant is saved or left; false keeps it.
    bool commitRows();
    QWidget *rowsPage(int tab, const QString &caption, const QString &addCaption);
    void openAllotment(long agencyID);
    void deleteExclusion();
    void fillLists();
    void changed();

    GrantLogic m_logic;
    bool m_filling = false;
    std::array<QLineEdit *, 12> m_txt{};
    std::array<QCheckBox *, 5> m_chk{};
    QComboBox *m_firstPriority = nullptr;
    common::DatePicker *m_effective = nullptr, *m_expires = nullptr, *m_adjustDate = nullptr;
    QTabWidget *m_tabs = nullptr;
    std::array<grid::GridView *, 8> m_grids{}; // 0: the category totals, 3 and 4
    std::array<std::unique_ptr<GrantTabRows>, 8> m_rows;
    std::array<grid::EditableTreeView *, 8> m_views{};
    QComboBox *m_glAccount = nullptr;
    bool m_loaded = false;
    QComboBox *m_excludeType = nullptr, *m_excludeCode = nullptr,
              *m_adjustAgency = nullptr, *m_reason = nullptr;
    QWidget *m_adjustAgencyLabel = nullptr;
    GrantGroupsTab *m_groupsTab = nullptr;
    std::array<QRadioButton *, 3> m_options{};
    // "?" on the adjustment's agency list: the pick list's choice comes back here.
    lists::PickTarget m_pick{QStringLiteral("frmGrant"),
                             [this](const lists::PickWrite &w) { return pickListWrite(w); },
                             m_logic.entryServices().pickTargets};
    bool pickListWrite(const lists::PickWrite &write);
};

} // namespace quiv::desk::finance::grants
