#pragma once

#include "desk/common/FormControlsFwd.h"
#include "desk/common/SelectedForm.h"
#include "desk/orders/foodbox/FBOLogic.h"

#include <array>

namespace quiv::grid {
class BandTreeView;
}

namespace quiv::desk::orders::foodbox {

// "Food Box Order Maintenance": the order's header, the bar, the process row and the read-only
// grid of its lines with the stock committed to them. Layout and wiring only; FBOLogic does the
// work. One window serves every order.
class frmFBO : public common::SelectedForm<FBOLogic>
{
    Q_OBJECT
public:
    explicit frmFBO(FBOLogic::Services services, QWidget *parent = nullptr);

    std::array<QComboBox *, kFBOCombos> cmbFields{};
    QDateEdit *dtpFields0 = nullptr;
    std::array<QLineEdit *, kFBOTexts> txtFields{};
    grid::BandTreeView *gridFBODet = nullptr;

private:
    void refresh() override;
    void pull() override;
    After command(int index) override;
    void fillCombo(int index, const QList<FBOLogic::ListItem> &items);
    // The lines grid keeps the widths of its top band in the user's folder.
    void saveLayout();
    void loadLayout();

    bool m_filling = false;
    int m_linesGeneration = -1;
};

} // namespace quiv::desk::orders::foodbox
