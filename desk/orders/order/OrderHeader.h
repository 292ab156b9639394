#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "desk/orders/order/OrderFields.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <array>

namespace quiv::desk::orders {

// What the order form holds of the order on screen: the values and states of its controls, the
// requests it makes of its window, and the rows it was read from. The form's logic owns it and
// alone writes it; the window shows it through a const view.
struct OrderHeader
{
    static constexpr int kCommands = 21;
    static constexpr int kLabels = 26;

    struct Combo
    {
        Variant bound; // the chosen row's key; Empty when none
        QString text;  // what the box shows
        QString tag;
        bool enabled = true;
        bool visible = true;
    };

    // ---- Values of the controls
    std::array<QString, kOrderTexts> txtFields;
    std::array<bool, kOrderTexts> txtEnabled;
    std::array<bool, kOrderTexts> txtVisible;
    std::array<Combo, kOrderCombos> cmbFields;
    std::array<bool, kOrderChecks> chkFields{};
    std::array<bool, kOrderChecks> chkEnabled;
    std::array<bool, kOrderChecks> chkVisible;
    std::array<QDateTime, kOrderDates> dtpFields; // null: no date
    std::array<bool, kOrderDates> dtpEnabled;
    std::array<QString, kCommands> cmdCaption;
    std::array<bool, kCommands> cmdEnabled;
    bool tabsEnabled = true;
    QString caption;                // the window's caption
    QString Label2;                 // the status
    bool cashAndCarryShown = false; // Label1(10); the credit-limit caption and box hide then
    std::array<QString, kLabels> labelCaptions; // relabelling of Label1; empty: as designed
    std::array<bool, kLabels> labelHidden{};
    // The same relabelling by the control the label stands beside ("txtfields11").
    QHash<QString, QString> fieldCaptions;
    QSet<QString> fieldLabelHidden;

    // ---- The opener's request: the order or the verb ("NewOrder") it named
    Variant PassSelected; // varPassSelected
    int PassInteropIndex = -1;
    int PassInteropBand = -1;

    // ---- What the form asks of its window
    QString focusRequest; // the control that wants the focus ("cmbFields(1)"), empty when none
    // The form asks for this tab (a code change of SSTab1).
    int tabRequest = -1;
    // The form asks to be closed (a refused sign-in, an abandoned credit memo).
    bool closeRequested = false;

    // ---- The order and what was read with it
    Recordset rstOrder;
    Recordset rstAgency;
    Recordset rstAgencyStats;
    QString strOrderRef;
    long lngAgencyID = 0;
    bool booPickUpDateChanged = false;
    bool booWeightChanged = false;
    long lngWindowLocked = 0;
    Variant varConfirmedDate;
    QString strGLARAcct;
    Recordset rstFoodBank; // the settings row, read at each opening
};

} // namespace quiv::desk::orders
