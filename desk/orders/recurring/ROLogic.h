#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "desk/common/EntryLogic.h"
#include "desk/common/Services.h"
#include "desk/orders/recurring/ROCrossTab.h"
#include "desk/orders/recurring/ROFields.h"
#include "desk/orders/recurring/ROQueries.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <utility>

namespace quiv {
class Dialogs;
class PgConnection;
class clsDataServer;
} // namespace quiv

namespace quiv::ui {
struct RunOutcome;
}

namespace quiv::desk::orders::recurring {

// What the recurring-order form holds of its batch beside the grid: the opener's request, the
// values and states of its boxes, and the control that wants the focus.
struct ROHeader
{
    Variant PassSelected; // "NewRO", or the batch's key
    std::array<QString, kROTexts> txtFields;
    std::array<QDate, kRODates> dtpFields;
    long cmbFields0 = 0; // the warehouse, 0 for none
    std::array<bool, kROChecks> chkFields{};
    std::array<QString, kROChecks> chkCaptions;
    std::array<bool, kROChecks> chkEnabled{};
    bool refEnabled = false;      // the RO Ref box: typed when references are
    bool warehouseEnabled = true; // written only with a new batch
    QString focusRequest;
};

// "Recurring Orders" without its widgets: one batch's header under its record lock, its
// quantities as a grid of agencies by products, the step boxes as the stored flags leave them,
// and the commands of the bar.
class ROLogic : public common::EntryLogic
{
public:
    struct Services
    {
        common::Services common;
        // Brings the recurring-order list forward ("Search Grid"); empty while there is none.
        std::function<void()> showList;
        // Runs a report with a selection formula; empty: the report component.
        std::function<void(const QString &file, const QString &formula)> printReport;
        // The review of one order a batch made, on the step's own data server: stock committed,
        // limits skipped, no e-mail. Empty: the data server's ReviewOOLO.
        std::function<bool(clsDataServer &data, Dialogs &ask, long orderID)> reviewOrder;
        // The clock; empty: the workstation's.
        std::function<QDateTime()> now;
    };
    using ListItem = ROQueries::ListItem;

    static inline const QString kNewVerb = QStringLiteral("NewRO");
    static inline const QString kTable = QStringLiteral("tblRO");
    static inline const QString kLayoutName = QStringLiteral("frmRO");
    static inline const QString kReport = QStringLiteral("rptROAgencyProd-XRef.rpt");
    static inline const QString kMenuKey = QStringLiteral("mnuActionsRecur");

    explicit ROLogic(Services services);
    ~ROLogic() override;

    // ---- Entry-form protocol
    // Takes the opener's request and runs the opening.
    bool open(const Variant &selected);
    // What the last opening named, or the batch a new one became when it was saved.
    const Variant &passSelected() const { return m_h.PassSelected; }
    void Form_Load();
    // Checks the right, gives back the lock of the batch shown before and takes the new one.
    // False when the form must not be shown.
    bool Pop_frmForm();

    void LoadRO();
    bool SaveRO();
    // Whether the batch has a line of a product of the category "Food Box".
    bool FindFoodBoxRO(long roID);

    // ---- Edits (the form's own filling sets nothing)
    void setWarehouse(long key);
    void edited() { booChanged = true; }
    // A quantity typed in the grid; false when refused (the old value stays).
    bool setQuantity(int row, int column, const QString &text);

    // ---- Commands of the bar; true when the form is to close through its closing (a save).
    enum class Outcome { Stay, Close, Closed };
    Outcome cmdAction_Click(int index);
    bool commandAvailable(int index) const;
    // A step box ticked (or unticked) by the user: runs its step. Close when the form is to
    // close through its closing (no agency or product flagged).
    Outcome chkFields_Click(int index, bool ticked);
    bool Form_Unload();

    // ---- Values of the controls
    const ROHeader &header() const { return m_h; }
    // What a box holds when a command takes it (the form's own filling sets nothing).
    void txtFields_Change(int index, const QString &text);
    void dtpFields_Change(int index, const QDate &date);
    // The control that wants the focus, taken: empty when none.
    QString takeFocusRequest() { return std::exchange(m_h.focusRequest, QString()); }
    const QList<ListItem> &warehouses() const { return m_warehouses; }
    ROCrossTab &crossTab() { return *m_crossTab; }

    // ---- Form state
    long roID() const { return m_roID; }
    const Recordset &record() const { return m_record; }
    QString layoutFile() const;
    bool saveEntry() override { return SaveRO(); }
    const common::Services &entryServices() const override { return m_s.common; }

private:
    void releaseEntryLock() override;
    void releaseLock(long roID);
    void resetBoxes();
    void showRecord();
    // The stored batch again, its boxes as its lines and flags leave them.
    void reloadBatch();
    Outcome linesStep();
    void foodBoxStep();
    void agencyStep();
    // A step box back to where the user can tick it again.
    void offerAgain(int index);
    // The user's yes to the step of a step box and the batch saved for it; when either fails the
    // box is offered again.
    bool agreedAndSaved(int box, const QString &question);
    // After a long step: the pointer back and the batch read again; a failed or cancelled run
    // is told (`cancelled`: what the user is told of a cancel). True when the step ran through.
    bool stepRan(const ui::RunOutcome &run, const QString &cancelled);
    void stepFailed(std::exception_ptr failure);
    QDateTime now() const;
    bool deleteBatch();
    void discardEmptyBatch();
    void forgetBatch();
    void hardCopy();
    void copyBatch();
    void warn(const QString &text, const QString &focus = {});
    bool flag(const char *name) const;
    PgConnection &conn() const;
    clsDataServer &data() const;

    Services m_s;
    ROHeader m_h;
    std::unique_ptr<ROCrossTab> m_crossTab;
    Recordset m_record;
    long m_roID = 0;
    long m_lockedID = 0;
    bool m_foodBoxes = false; // the batch has food-box lines
    QList<ListItem> m_warehouses;
};

} // namespace quiv::desk::orders::recurring
