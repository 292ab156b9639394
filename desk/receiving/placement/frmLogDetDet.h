#pragma once

#include "desk/common/FormControlsFwd.h"
#include "desk/common/LogicForm.h"
#include "desk/receiving/placement/PlacementLogic.h"

#include <array>

namespace quiv::desk::receiving::placement {

// "Location Maintenance": one placement of a receipt line. Layout and wiring only;
// PlacementLogic does the work. Modal.
class frmLogDetDet : public common::LogicForm<PlacementLogic>
{
    Q_OBJECT
public:
    explicit frmLogDetDet(PlacementLogic::Services services, QWidget *parent = nullptr);

    // Takes the Pass properties of the request and opens; false when it must not be shown.
    bool Pop_frmForm(const OpenRequest &request);

    std::array<QLineEdit *, PlacementLogic::kTexts> txtFields{};
    std::array<QComboBox *, 2> cmbFields{};
    QCheckBox *chkOnHold = nullptr;
    QCheckBox *chkExpire = nullptr; // the expiry date holds a date
    QDateEdit *dtpExpire = nullptr;
    std::array<QLabel *, 30> Label1{};

private:
    void refresh() override;
    void pull() override;
    After command(int index) override;
    bool unload() override;
    void applyFocus();

    bool m_filling = false;
    bool m_closing = false;
};

} // namespace quiv::desk::receiving::placement
