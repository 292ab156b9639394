#pragma once

#include "dataserver/ErrorDisplay.h"
#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "desk/common/EntryLogic.h"
#include "desk/common/Services.h"
#include "desk/orders/foodbox/FBOFields.h"
#include "desk/orders/foodbox/FBOQueries.h"
#include "platform/dialogs/Dialogs.h"

#include <QDate>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <utility>

namespace quiv {
class DataServerError;
class PgConnection;
namespace grid {
class BandTreeModel;
}
} // namespace quiv

namespace quiv::desk::orders::foodbox {

// What the food-box order form holds of its order beside the lines: the opener's request, the
// values and states of its boxes and buttons, and the control that wants the focus.
struct FBOHeader
{
    Variant PassSelected; // "NewFBO", or the order's key
    std::array<QString, kFBOTexts> txtFields;
    QDate dtpFields0;
    std::array<long, kFBOCombos> cmbFields{};    // bound keys, 0 for none
    std::array<QString, kFBOCombos> cmbTexts;    // shown texts, empty for none
    std::array<bool, kFBOCombos> cmbEnabled{};   // Warehouse, Food Box
    std::array<bool, kFBOTexts> txtEnabled{};    // FBO Ref and Quantity change by status
    std::array<bool, kFBOCommands> cmdEnabled{}; // by the order's status
    QString focusRequest;
};

// "Food Box Order Maintenance" without its widgets: one food-box order's header under its record
// lock, its lines with the stock committed to them, the controls its status leaves open and the
// guard of the process steps.
class FBOLogic : public common::EntryLogic
{
public:
    struct Services
    {
        common::Services common;
        // Brings the food-box order list forward ("Search Grid"); empty while there is none.
        std::function<void()> showList;
        // Runs a report of the order ("Print with Dialog"); true when it ran. Empty: the report
        // component of the common services.
        std::function<bool(const QString &reportFile, const QString &formula)> runReport;
    };
    using ListItem = FBOQueries::ListItem;

    static inline const QString kNewVerb = QStringLiteral("NewFBO");
    static inline const QString kTable = QStringLiteral("tblFBO");
    static inline const QString kLayoutName = QStringLiteral("frmFBO");

    explicit FBOLogic(Services services);
    ~FBOLogic() override;

    // ---- Entry-form protocol
    // Takes the opener's request and runs the opening.
    bool open(const Variant &selected);
    void Form_Load();
    // Checks the right, gives back the lock of the order shown before and takes the new one.
    // False when the form must not be shown.
    bool Pop_frmForm();

    void AddNewFBO();
    void LoadFBO();
    bool SaveFBO();
    void ShowFBODetail();
    void ShowFBOProduct();
    bool CheckFBOStep(int index);

    // ---- Field events (the form's own filling sets nothing)
    void setWarehouse(long key);
    void setFoodBox(long key);
    void edited() { booChanged = true; }

    // ---- Commands of the bar and the process row; true when the form is to close.
    bool cmdAction_Click(int index);
    // Whether a command is built; the others are greyed.
    bool commandAvailable(int index) const;
    bool Form_Unload();
    void Form_Deactivate() override;

    // ---- Values of the controls
    const FBOHeader &header() const { return m_h; }
    // What a box holds when a command takes it (the form's own filling sets nothing).
    void txtFields_Change(int index, const QString &text);
    void dtpFields_Change(const QDate &date) { m_h.dtpFields0 = date; }
    // A button as a window showing the order leaves it (until it shows the order again).
    void setCommandEnabled(int index, bool enabled);
    // The control that wants the focus, taken: empty when none.
    QString takeFocusRequest() { return std::exchange(m_h.focusRequest, QString()); }
    const QList<ListItem> &warehouses() const { return m_warehouses; }
    const QList<ListItem> &foodBoxes() const { return m_foodBoxes; }
    grid::BandTreeModel &lines() { return *m_lines; }
    // Shows the values above on the window at once (a step's message waits for it).
    void setShowNow(std::function<void()> show) { m_showNow = std::move(show); }

    // ---- Form state
    long fboID() const { return m_fboID; }
    // The first character of the status as a number; 0 for none.
    int statusDigit() const;
    QString layoutFile() const;
    bool saveEntry() override { return SaveFBO(); }
    const common::Services &entryServices() const override { return m_s.common; }

private:
    // Another workstation changed the order between the reading and the writing.
    struct ChangedElsewhere
    {};
    static inline const QString kChangedElsewhere =
        QStringLiteral("This Food Box Order was changed on another workstation. Nothing was "
                       "saved; close the order and open it again.");

    // The commands of FBOWorkflow.cpp; true when the form is to close.
    bool deleteFBO();
    bool build();
    void analyze();
    void commit();
    void pickList();
    // FBOFinish.cpp
    void transform();
    void complete();
    bool completeFinishedGood(const Recordset &order);
    bool report(const QString &file);
    void failed(const QString &text, Dialogs::Icon icon);
    // A step has ended well: the window shows the order as it stands, then the text.
    void done(const QString &text);
    void failed(const DataServerError &e, Dialogs::Icon icon, Joiner joiner = Joiner::Dash);
    // Reads what a step goes by; false, after the failure is shown, when the read failed.
    bool readForStep(const std::function<void()> &read);

    // What a command stored: the open lists of food-box orders read their rows again, and with
    // `stock` those of the stock and boxes it moved.
    void tellChanged(bool stock) const;
    void releaseEntryLock() override;
    void releaseLock(long fboID);
    void closeByStatus();
    // Shipped, Available and Total Weight as the order's row stands now.
    void showFigures();
    QString textOf(const QList<ListItem> &list, long key) const;
    void warn(const QString &text, const QString &focus);
    PgConnection &conn() const;
    clsDataServer &data() const;

    Services m_s;
    FBOHeader m_h;
    std::unique_ptr<grid::BandTreeModel> m_lines;
    std::function<void()> m_showNow;
    Recordset m_record;
    long m_fboID = 0;
    long m_lockedID = 0;
    QList<ListItem> m_warehouses;
    QList<ListItem> m_foodBoxes;
};

} // namespace quiv::desk::orders::foodbox
