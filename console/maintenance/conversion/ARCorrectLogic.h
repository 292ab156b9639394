#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"

#include <QDate>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace quiv::console::conversion {

// The boxes of "Make AR Corrections".
struct ARCorrectValues
{
    // By ARCorrectLogic's kOrderRef, kBalance, kAmount.
    std::array<QString, 3> Text1;
    // Cut-off of Balance Orders; the window opens on the date it was designed with.
    QDate DTPicker1 = QDate(2003, 10, 13);
};

// "Make AR Corrections": for one order found by its reference, a payment or a misc charge of a
// typed amount; for every order picked up by a date with a stored balance, a payment of that
// balance. Every row written is marked "**AFTER CONVERSION**" and posted as written. Holds the
// window's values; the window shows them and hands over what the user types.
class ARCorrectLogic
{
public:
    static inline const QString kCaption = QStringLiteral("Make AR Corrections");
    static inline const QString kMarker = QStringLiteral("**AFTER CONVERSION**");

    struct Services
    {
        clsDataServer *data = nullptr;
        Dialogs *dialogs = nullptr;
        // The name written with every correction; empty: the setting (see correctionUser).
        QString correctionUser;
    };

    // What the window does for the logic.
    struct View
    {
        std::function<void()> focusOrderRef;
        std::function<void()> focusAmount;
        std::function<void(bool)> showGrid;
    };

    // Text1: the order reference, its balance and the amount to add.
    enum { kOrderRef = 0, kBalance = 1, kAmount = 2 };
    // Command1: "Add &Payment", "Add &Misc Charge", "Balance Orders ".
    enum { kAddPayment = 0, kAddMiscCharge = 1, kBalanceOrders = 2 };

    explicit ARCorrectLogic(Services services);

    void setView(View view) { m_view = std::move(view); }
    const Services &services() const { return m_services; }

    // The boxes as the window shows them, and what the user types into them.
    const ARCorrectValues &values() const { return m_values; }
    void Text1_Change(int index, const QString &text);
    void DTPicker1_Change(const QDate &date) { m_values.DTPicker1 = date; }

    // The setting "CorrectionUserName" of the program (section "Settings"), "CONVERSION"
    // without one.
    static QString correctionUser();
    // The amount typed: the number as the Amount box writes it ("1,234.56", "-50.00") as
    // plain decimal text; 0 for an empty box; nothing when the text is no number.
    static std::optional<QString> parseAmount(const QString &text);

    // The rows of the order grid.
    static const QString &gridStatement();

    // Leaving the order reference box: "?" shows the order grid; another text looks the
    // order up and shows its balance. An empty box looks nothing up.
    void Text1_LostFocus();
    // A row picked in the grid: its reference into the box, the grid hidden.
    void pickOrder(const QString &orderRef);
    void Command1_Click(int index);

    bool hasCurrentOrder() const { return m_current.has_value(); }
    long currentOrderID() const { return m_current ? m_current->orderID : 0; }
    bool gridShown() const { return m_gridShown; }

private:
    struct Order
    {
        long orderID = 0;
        bool hasPickUp = false;
    };

    void showOrder(const Recordset &row);
    bool addCorrection(bool payment);
    void BalanceOrders();
    QString user() const;
    void call(const std::function<void()> &f) const
    {
        if (f)
            f();
    }

    Services m_services;
    ARCorrectValues m_values;
    View m_view;
    std::optional<Order> m_current;
    bool m_gridShown = false;
};

} // namespace quiv::console::conversion
