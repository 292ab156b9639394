#pragma once

#include "desk/agencies/inventory/AgencyInvDetLogic.h"
#include "desk/common/FormControlsFwd.h"

#include <QDialog>

#include <array>

namespace quiv::desk::agencies::inventory {

// "Inventory Detail": one product line of an agency inventory report, shown modally by the
// report window.
class frmAgencyInventoryDet : public QDialog
{
    Q_OBJECT

public:
    explicit frmAgencyInventoryDet(AgencyInvDetLogic::Services services, QWidget *parent = nullptr);

    AgencyInvDetLogic &logic() { return m_logic; }
    bool Pop_frmForm();
    void display();

    // The size the report window gives the editor (twips).
    static constexpr int kCallerWidth = 14850;
    static constexpr int kCallerHeight = 3000;

    QComboBox *cmbFields0 = nullptr;          // Product Ref (new line)
    std::array<QLabel *, 3> LabelDetail{};    // Product Ref (stored line), Name, Packing
    std::array<QLineEdit *, 7> txtFields{};   // six counts and the comment
    std::array<QPushButton *, 3> cmdButton{}; // Save, Cancel, Delete

protected:
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run(const QString &name, const std::function<void()> &work);
    void act(AgencyInvDetLogic::After after);
    void takeFocus();
    void storeSize();

    AgencyInvDetLogic m_logic;
    bool m_showing = false;
};

} // namespace quiv::desk::agencies::inventory
