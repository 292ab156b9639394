#pragma once

#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"
#include "desk/agencies/inventory/AgencyInvQueries.h"
#include "desk/common/Services.h"

#include <QList>
#include <QString>

#include <array>
#include <utility>

namespace quiv::desk::agencies::inventory {

// "Inventory Detail" without its widgets: one product line of an agency inventory report, its
// six counts (whole numbers 0 to 9999) and comment.
struct AgencyInvLine
{
    QList<queries::Product> products;   // the list's entries after its blank one
    int productIndex = 0;               // 0 the blank entry, n the n-th product
    std::array<QString, 3> LabelDetail; // reference, name, packing
    std::array<QString, 7> txtFields;   // six counts and the comment
    bool saveEnabled = false;
    bool deleteEnabled = false;
};

class AgencyInvDetLogic
{
public:
    struct Services
    {
        common::Services common;
    };
    static const QString kNew; // "NewAgencyInvDet"
    enum Field { kComment = 6 };

    explicit AgencyInvDetLogic(Services services);
    const Services &services() const { return m_s; }

    // ---- the opening protocol: the line (a key or "NewAgencyInvDet"), its report and agency
    void setOpening(const Variant &line, qint64 agencyInvID, qint64 agencyID);
    bool isNew() const;
    // False when the line is not on file (a message said so).
    bool Pop_frmForm();
    bool FillProductList(QList<queries::Product> &products);

    // ---- what the window shows
    const AgencyInvLine &line() const { return m_v; }
    // The field the window is to give the focus to; -1 none, 7 the product list. Taking it
    // clears it.
    int focusWanted() const { return focusField; }
    int takeFocusField() { return std::exchange(focusField, -1); }
    static constexpr int kProductList = 7;

    // ---- events
    void productChosen(int index); // leaving the product list
    // Leaving a field with its text; false when a count was refused (the field is then "0").
    bool fieldLeft(int index, const QString &text);
    enum class After { Stay, Close };
    // 0 Save, 1 Cancel, 2 Delete.
    After cmdButton_Click(int index);
    // Closing: true when the window may close.
    bool Form_Unload();

    bool SaveAgencyInvDet();
    bool CanDeleteDetail();

private:
    Dialogs &dlg() const;
    PgConnection &conn() const;
    void EnableActions();

    Services m_s;
    Variant PassSelectedAgencyInvDet; // a line key or "NewAgencyInvDet"
    qint64 PassSelectedAgencyInv = 0;
    qint64 PassSelectedAgency = 0;
    qint64 PassSelectedProductID = 0;
    AgencyInvLine m_v;
    bool booChanged = false;
    int focusField = -1;
    qint64 m_category = 0;
    bool m_update = false;
};

} // namespace quiv::desk::agencies::inventory
