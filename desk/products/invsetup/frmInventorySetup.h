#pragma once

#include "desk/common/FormControlsFwd.h"
#include "desk/common/GridDialog.h"
#include "desk/products/invsetup/InvSetupLogic.h"

#include <array>

namespace quiv::desk::products::invsetup {

// "Inventory Setup": generic pallet tags, the pallet number assignment and mixed-product case
// tags of one warehouse, with the grid of the case entries. Layout and wiring only;
// InvSetupLogic does the work. Shown modally.
class frmInventorySetup : public common::GridDialog
{
    Q_OBJECT
public:
    explicit frmInventorySetup(InvSetupLogic::Services services, QWidget *parent = nullptr);

    InvSetupLogic &logic() { return m_logic; }
    void cmdAction_Click(int index);
    // A combo box left: its text taken and its checks run.
    void cmbFields_LostFocus(int index);
    // The selected rows of the entry grid deleted, as the Delete key does.
    void deleteSelectedEntries();

    std::array<QComboBox *, 6> cmbFields{};
    std::array<QLineEdit *, 4> txtFields{};
    std::array<QPushButton *, 6> cmdAction{};
    std::array<QRadioButton *, 3> Option1{};
    std::array<QCheckBox *, 1> chkFields{};
    std::array<QLabel *, 10> Label1{};

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildEntry();
    void bindGrid(const QString &query);
    void fromWidgets();
    void toWidgets();
    void applyFocus();
    template<typename F>
    void run(const QString &name, F &&work);

    InvSetupLogic m_logic;
    QWidget *m_entry = nullptr; // everything the grid covers while it shows
    std::array<int, 6> m_shownGeneration{-1, -1, -1, -1, -1, -1};
    bool m_filling = false;
    bool m_leaving = false;
    bool m_activated = false;
};

} // namespace quiv::desk::products::invsetup
