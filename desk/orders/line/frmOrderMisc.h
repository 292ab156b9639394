#pragma once

#include "desk/orders/line/OrderMiscLogic.h"

#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quiv::desk::orders::line {

// "Maintain Order Misc Charges": the widgets of one misc charge line over OrderMiscLogic. The
// order form opens it by name ("frmOrderMisc") with PassSelected ("NewOrderMisc" or the line's
// key) and the Pass values "PassSelectedOrder", "AgencyRef", "AgencyName", "OrderRef" and
// "OrderStatus" (its status caption), and shows it modally.
class frmOrderMisc : public QWidget
{
    Q_OBJECT

public:
    explicit frmOrderMisc(OrderMiscLogic::Services services, QWidget *parent = nullptr);
    OrderMiscLogic &logic() { return m_logic; }
    bool open(const Variant &selected, const Variant &order);
    void refresh();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void pull();
    void runButton(int index);

    OrderMiscLogic m_logic;
    bool m_filling = false;
    bool m_closing = false;
    std::array<QLineEdit *, 3> m_header{};
    QComboBox *m_charge = nullptr;
    QLabel *m_rateLabel = nullptr;
    QLineEdit *m_rate = nullptr, *m_method = nullptr, *m_quantity = nullptr, *m_total = nullptr;
    std::array<QPushButton *, 4> m_cmd{};
};

} // namespace quiv::desk::orders::line
