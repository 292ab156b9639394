#pragma once

#include "dataserver/Variant.h"
#include "desk/common/Services.h"
#include "desk/finance/grants/OrderGrantFields.h"
#include "platform/money/Money.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

namespace quiv::desk::finance::grants {

// What the grant application shows and edits: its entry boxes by OrderGrantBox, the order's
// header (agency ref, agency name, invoice) and the cost type a line's grant covers.
struct OrderGrantDraft
{
    std::array<QString, 6> txtFields;
    std::array<QString, 3> header;
    QString covers; // "Purchase Cost", "Service Fee" or empty
    bool coversEnabled = false;
};

// "Grant Application": a clerk applies an amount of one grant to one line (type "OrderDet") or
// one misc charge (any other type) of an order, or takes every grant off the order ("Remove
// All"). Headless: the window shows its values and grids and hands over the rows chosen.
class OrderGrantLogic
{
public:
    explicit OrderGrantLogic(common::Services services) : m_s(std::move(services)) {}
    const common::Services &services() const { return m_s; }

    const OrderGrantDraft &draft() const { return m_draft; }
    // The clerk's entries: the amount typed, the cost type chosen.
    void setAmount(const QString &text) { m_draft.txtFields[kGrantAmount] = text; }
    void setCovers(const QString &costType) { m_draft.covers = costType; }

    // Reads the order and resets the entry; the grids then read orderSource() and grantSQL().
    bool Pop_frmForm(long orderID, const QString &type);
    bool lines() const { return m_type == QLatin1String("OrderDet"); }
    // The user's arrangement of the grant grid: frmOrderGrant<type>.ugd in the user's folder.
    QString layoutFile() const;
    long orderID() const { return m_orderID; }
    long agencyID() const { return m_agencyID; }
    // The order's lines or charges (a shape: their applied grants as the child band "Grants").
    QString orderSource() const;
    // The grants open to the agency on the pickup day, with the balance each has left.
    QString grantSQL() const;

    // A line or charge chosen: its values shown, the grant chosen before dropped.
    void chooseTarget(long id, const QString &name, const QString &category, const Variant &cost,
                      const Variant &fee);
    // An applied-grant row chosen: its grant, amount and cost type; the target stays.
    void chooseApplied(long grantID, const QString &grantName, const Variant &applied,
                       const QString &costType, const Variant &balance);
    // A grant row chosen: the amount and the cost type stay.
    void chooseGrant(long grantID, const QString &grantName, const Variant &balance);

    // The save: false when refused (the message shown) or failed; true when written, and the
    // window then loads again.
    bool SaveOrderGrant();
    // "Remove All": true when every grant of the order was taken back (the window closes).
    bool RemoveAll();

    // Which box a refusal puts the focus on: the amount (kGrantAmount), the "Covers" list
    // (kCoversFocus) or none (kNoFocus).
    int focus() const { return m_focus; }

private:
    Dialogs &dlg() const { return m_s.dlg(); }

    common::Services m_s;
    OrderGrantDraft m_draft;
    int m_focus = kNoFocus;
    QString m_type;
    long m_orderID = 0, m_agencyID = 0, m_targetID = 0, m_grantID = 0;
    QDateTime m_pickup;
    std::optional<quiv::Money> m_available;
};

} // namespace quiv::desk::finance::grants
