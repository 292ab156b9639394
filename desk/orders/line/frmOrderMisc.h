#pragma once

#include "desk/common/FormControlsFwd.h"
#include "desk/common/SelectedForm.h"
#include "desk/orders/line/OrderMiscLogic.h"

#include <array>

namespace quiv::desk::orders::line {

// "Maintain Order Misc Charges": the widgets of one misc charge line over OrderMiscLogic. The
// order form opens it by name ("frmOrderMisc") with PassSelected ("NewOrderMisc" or the line's
// key) and the Pass values "PassSelectedOrder", "AgencyRef", "AgencyName", "OrderRef" and
// "OrderStatus" (its status caption), and shows it modally.
class frmOrderMisc : public common::ClosingForm<OrderMiscLogic>
{
    Q_OBJECT

public:
    explicit frmOrderMisc(OrderMiscLogic::Services services, QWidget *parent = nullptr);
    bool open(const Variant &selected, const Variant &order);
    void refresh() override;
    QComboBox *chargeBox() const { return m_charge; }
    QLineEdit *rateBox() const { return m_rate; }
    QLineEdit *quantityBox() const { return m_quantity; }

private:
    void pull() override;
    void activated() override;
    After command(int index) override;

    bool m_filling = false;
    std::array<QLineEdit *, 3> m_header{};
    QComboBox *m_charge = nullptr;
    QLabel *m_rateLabel = nullptr;
    QLineEdit *m_rate = nullptr, *m_method = nullptr, *m_quantity = nullptr, *m_total = nullptr;
};

} // namespace quiv::desk::orders::line
