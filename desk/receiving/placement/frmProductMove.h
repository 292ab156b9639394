#pragma once

#include "desk/common/ClientContextFwd.h"
#include "desk/common/FormControlsFwd.h"
#include "desk/receiving/placement/MoveProductLogic.h"

#include <QWidget>

#include <array>

namespace quiv::desk::receiving::placement {

// "Move Product": a location or pallet of a warehouse moved to another location or pallet.
// Layout and wiring only; MoveProductLogic does the work. One window at a time.
class frmProductMove : public QWidget
{
    Q_OBJECT
public:
    explicit frmProductMove(MoveProductLogic::Services services, QWidget *parent = nullptr);

    static frmProductMove *instance(common::ClientContext &context);
    MoveProductLogic &logic() { return m_logic; }
    void cmdAction_Click();

    std::array<QComboBox *, 3> cmbFields{}; // from-location, warehouse, to-location
    std::array<QLineEdit *, 2> txtFields{}; // from-pallet, to-pallet
    std::array<QRadioButton *, 5> optFields{};
    QPushButton *cmdMove = nullptr;

private:
    void toWidgets();
    void fromWidgets();

    MoveProductLogic m_logic;
    bool m_filling = false;
};

} // namespace quiv::desk::receiving::placement
