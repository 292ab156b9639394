#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "desk/common/EntryLogic.h"
#include "desk/common/KeyedText.h"
#include "desk/common/SaveSettings.h"
#include "desk/common/Services.h"
#include "desk/receiving/placement/PlacementRecord.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace quiv {
class DataServerError;
}

namespace quiv::desk::receiving::placement {

// "Location Maintenance" without its widgets: one placement row of a receipt line on a location
// and pallet, opened under the lock of its receipt line, with its save rules, its commands and the
// journal rows of a move or a relabel.
class PlacementLogic : public common::EntryLogic
{
public:
    static constexpr int kTexts = PlacementRecord::kTexts;

    struct Services
    {
        common::Services common;
        // Whether the user may use a function; empty: the permission check of the client.
        std::function<bool(const QString &key)> permitted;
    };

    // A location or reason of the combos: key and name.
    using ListItem = common::KeyedText<Variant>;

    explicit PlacementLogic(Services services);

    // ---- What the form is opened on: a placement's LogDetDetID or "NewLogDetDet", and the
    // receipt line; a line property not given keeps what the form held.
    struct Opening
    {
        Opening(Variant selected = {}, std::optional<Variant> log = {},
                std::optional<Variant> product = {}, std::optional<Variant> category = {},
                bool auditYN = false)
            : PassSelected(std::move(selected)), PassSelectedLog(std::move(log)),
              PassSelectedProductID(std::move(product)),
              PassSelectedProductCatID(std::move(category)), PassSelectedAuditYN(auditYN)
        {}
        Variant PassSelected;
        std::optional<Variant> PassSelectedLog;
        std::optional<Variant> PassSelectedProductID;
        std::optional<Variant> PassSelectedProductCatID;
        bool PassSelectedAuditYN = false;
    };

    // Opening: true when the form may be shown.
    bool Pop_frmForm(const Opening &opening);
    // The placement shown (its LogDetDetID once stored), or the verb it was opened with.
    const Variant &selected() const { return PassSelected; }
    void New_frmLogDetDet();
    void Load_frmLogDetDet();
    bool Save_frmLogDetDet();
    // The journal row of a change that moves no quantity (a move, a relabel).
    bool Write_LogAdjust(double quantityBefore, double quantityAdjusted, const QString &reason);
    // Commands of the bar: 0 Save and Close, 1 Delete, 2 New Detail, 3 UnDo, 4 Search Grid,
    // 5 Print Tag. True when the form is to close.
    bool cmdAction_Click(int index);
    // Closing: true when the form may close (its lock is then given back).
    bool Form_Unload();
    // A text box lost the focus: the weight arithmetic.
    void txtFields_LostFocus(int index);
    // Any edit of a field.
    void edited() { booChanged = true; }

    // ---- The placement as the form's controls hold it, and what the window shows of it.
    const PlacementRecord &record() const { return m_r; }
    const PlacementLook &look() const { return m_look; }
    // The window's boxes as typed, handed over before a command (no edit of their own).
    void setText(int index, const QString &text);
    void setLocation(const Variant &key) { m_r.location = key; }
    void setReason(const Variant &key) { m_r.reason = key; }
    void setOnHold(bool on) { m_r.onHold = on; }
    void setExpireDate(const QDate &date) { m_r.expireDate = date; }
    const QList<ListItem> &locations() const { return m_locations; }
    const QList<ListItem> &reasons() const { return m_reasons; }
    QString locationName(const Variant &key) const;
    // The control that wants the focus ("txtFields(0)", "cmbFields(1)"), empty when none;
    // asking forgets it.
    QString takeFocusRequest();

    // ---- Form state
    bool lockTaken() const { return m_locked; }
    // A save that closes the form itself (a pallet combination).
    bool closeAfterSave() const { return m_closeAfterSave; }
    const Recordset &placement() const { return m_placement; }
    Dialogs &dialogs() const { return m_s.common.dlg(); }
    bool saveEntry() override { return Save_frmLogDetDet(); }
    const common::Services &entryServices() const override { return m_s.common; }

private:
    void releaseEntryLock() override { releaseLock(); }
    clsDataServer &data() const;
    bool permitted(const QString &key) const;
    QString lockKey() const;
    void releaseLock();
    bool readPlacement(long logDetDetID);
    bool readLine();
    void loadLists();
    void readSettings();
    bool refuse(const QString &text, const QString &focus, int icon = 0);
    bool changePallet(long newPallet, double qty, double weight);
    // A stock write of a save; false when it failed. A change of the settings meanwhile and a
    // refused inventory adjustment are warnings; any other failure goes to `otherFailure`.
    bool stockWrite(const std::function<void()> &work,
                    const std::function<void(const DataServerError &)> &otherFailure);
    void readBack(long locationID, long palletID);
    void reportSaved(bool adjust, bool addNew, bool mixed, long logID, long productID, long catID,
                     long warehouse, long savedPallet, double qty);
    // Takes the locks of the other receipt lines of the rows `where` selects; false with the
    // holder shown when another user has one (the locks taken so far stay in `taken`).
    bool lockOtherLines(long palletID, QStringList &taken);
    bool deletePlacement();
    bool printTag();
    bool committed() const;
    long placementLong(const char *column) const;
    double placementDouble(const char *column) const;
    long lineLong(const char *column) const;
    void writeJournal(const QString &reason);

    Variant PassSelected; // LogDetDetID, or "NewLogDetDet"
    Variant PassSelectedLog;
    Variant PassSelectedProductID;
    Variant PassSelectedProductCatID;
    bool PassSelectedAuditYN = false;
    PlacementRecord m_r;
    PlacementLook m_look;
    QString focusRequest;

    Services m_s;
    Recordset m_placement;
    Recordset m_line;
    QList<ListItem> m_locations;
    QList<ListItem> m_reasons;
    bool m_useBarcode = false;
    // Bar coding as the window was laid out by it, held by every write.
    common::SaveSettings m_layout{{QStringLiteral("UseBarCode")}};
    bool m_changeAllPrompt = false;
    bool m_debugMode = false;
    bool m_locked = false;
    bool m_saving = false;
    bool m_closeAfterSave = false; // a pallet combination closes the form
    bool m_newPalletDue = false;   // a new pallet number is drawn when the placement is saved
    Variant m_startLocation;       // the location shown when the placement was loaded
    QString m_startQuantity;
    QString m_startPallet;
};

} // namespace quiv::desk::receiving::placement
