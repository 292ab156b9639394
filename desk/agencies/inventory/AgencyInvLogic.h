#pragma once

#include "dataserver/ServersFwd.h"
#include "desk/agencies/inventory/AgencyInvFields.h"
#include "desk/agencies/inventory/AgencyInvLines.h"
#include "desk/agencies/inventory/AgencyInvQueries.h"
#include "desk/common/Services.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace quiv::desk::agencies::inventory {

// One agency inventory report as its window shows it.
struct AgencyInvReport
{
    QString agencyName;
    QList<queries::Entry> categories;
    int categoryIndex = -1; // the chosen entry; -1 none
    QString categoryText;   // a stored report's category
    QDateTime begin, end;   // invalid: the picker holds no value
    QDateTime reportDate, submitted;
    QString comment;
    bool statusShown = false;
    QString status;
    bool submittedShown = false;
    qint64 chosenCategory = 0;
    qint64 priorReportID = 0;
};

// "Agency Inventory" without its widgets: one agency inventory report (a tblAgencyInv header
// and its lines), started for a category and period, prefilled from the agency's pick-ups and
// its previous report, saved, submitted and deleted.
class AgencyInvLogic
{
public:
    struct Services
    {
        common::Services common;
        // Shows the line editor modally for a new line of the report.
        std::function<void(qint64 agencyInvID, qint64 agencyID)> addProduct;
        std::function<long(const QString &name, const QString &sql)> pickList;
        // The current date and time; the clock when empty.
        std::function<QDateTime()> now;
    };

    static const QString kNew; // "NewAgencyInv"

    explicit AgencyInvLogic(Services services);
    const Services &services() const { return m_s; }

    // ---- the opening protocol
    void setPassSelectedAgency(qint64 agencyID) { PassSelectedAgency = agencyID; }
    void setPassSelectedAgencyInv(const Variant &key);
    // The report's key; 0 while the report is new.
    qint64 reportID() const { return agencyInvID; }
    bool isNew() const { return agencyInvID == 0; }
    // False when the report is not on file (a message said so).
    bool Pop_frmForm();

    // ---- what the window shows
    const AgencyInvReport &report() const { return m_v; }
    bool isChanged() const { return booChanged; }
    // Whether the window is to put the focus back on the category box; taking it clears it.
    bool wantsCategoryFocus() const { return focusCategory; }
    bool takeCategoryFocus() { return std::exchange(focusCategory, false); }

    AgencyInvLines &lines() { return m_lines; }

    // ---- events
    // The category box lost the focus with this entry chosen (-1: none).
    void categoryChosen(int index);
    void beginChanged(const QDateTime &value);
    void endChanged(const QDateTime &value);
    void commentChanged(const QString &text);

    enum class After { Stay, Close };
    // "Add Inventory".
    void Command1_Click();
    // 0 Save and Close, 1 Delete, 2 Add Product, 5 Submit.
    After cmdAction_Click(int index);
    // Closing: true when the window may close.
    bool Form_Unload();

    bool SaveAgencyInv();
    bool SubmitAgencyInv();
    qint64 FindOpenAgencyInv();
    bool IsClosedToChanges();
    void ShowAgencyInvDetail();

private:
    Dialogs &dlg() const;
    PgConnection &conn() const;
    QDateTime now() const;
    void AddNewAgencyInv();
    void LoadAgencyInv(const queries::Header *h);
    bool periodRefused();
    bool commentRefused();
    // Writes a new header (and, for Add Inventory, its lines) in one transaction.
    enum class Written { Done, Refused, Failed };
    Written addReport(bool withLines);

    Services m_s;
    qint64 PassSelectedAgency = 0;
    qint64 agencyInvID = 0; // PassSelectedAgencyInv; 0 while the report is new
    AgencyInvReport m_v;
    bool booChanged = false;
    bool focusCategory = false;
    AgencyInvLines m_lines;
};

} // namespace quiv::desk::agencies::inventory
