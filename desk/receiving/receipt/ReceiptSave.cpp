/*
 * Runs a header save in two phases that share the form's state in m_h, m_period and m_overridden.
 * Save_frmLog rereads the period settings and calls checkHeader, which may talk to the user and
 * fill in a donor or a reference. Only when that passes does writeHeader do the database work
 * inside one perform() call, where m_period.hold ties the write to the settings the checks used.
 * Refusals and errors in the write come back as exceptions, and Save_frmLog turns them into
 * messages. The form's mode, key and changed flag move on only after the write has returned, so a
 * failed save leaves them as they were.
 */
#include "desk/receiving/receipt/ReceiptLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/FieldList.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/Numbers.h"
#include "desk/common/RecordChanges.h"
#include "desk/receiving/receipt/ReceiptFields.h"
#include "desk/receiving/receipt/ReceiptQueries.h"
#include "desk/receiving/receipt/ReceiptShared.h"
#include "desk/shell/Globals.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"

// The save of a receipt header: its checks, then the header and its audit in one transaction.
namespace quiv::desk::receiving {

using common::EditMode;
using namespace receipt;

namespace {

// m_period is rebuilt from this list at the start of a save, and the names asked of it in
// periodAllows and checkHeader are the ones listed here. A check that needs a further setting has
// to add its name here too.
const QStringList kHeaderSettings{QStringLiteral("TransCloseDate"), QStringLiteral("TransEndDate"),
                                  QStringLiteral("CRDMAsSuffix")};

} // namespace

// Both bounds are themselves outside the period, and a bound that is not set restricts nothing.
// With a close date of 01/31 and an end date of 03/01, 01/31 and 03/01 are stopped while 02/01 up
// to the last day of February passes.
bool ReceiptLogic::periodAllows(const QDate &date)
{
    const QDateTime close = m_period.date(QStringLiteral("TransCloseDate"));
    const QDateTime end = m_period.date(QStringLiteral("TransEndDate"));
    const bool outside =
        (close.isValid() && date <= close.date()) || (end.isValid() && date >= end.date());
    if (!outside)
        return true;
    setPointer(false);
    dlg().inform(QStringLiteral("The Log Date is outside the period ") + text::usDate(close)
                     + QStringLiteral(" to ") + text::usDate(end) + QStringLiteral("."),
                 {}, Dialogs::Icon::None);
    // Without the override right the message above is the last word. With it the user must still
    // answer Yes, and No is the default.
    if (!m_s.transDatesOverride)
        return false;
    if (!dlg().askYesNoDefaultNo(QStringLiteral("Do you want to override the close/end date?")))
        return false;
    // The override leaves its own audit row with the write it allows.
    m_overridden = true;
    return true;
}

// Stops at the first check that fails, so the order decides which message the user sees. It also
// changes the header on its way: it may resolve the donor and draw a reference, and neither is
// undone when a later check refuses.
bool ReceiptLogic::checkHeader()
{
    bool whole = false;
    // A blank or non-numeric key leaves `whole` false and skips the query. The missing warehouse
    // itself is refused in writeHeader.
    const qint64 warehouse = m_h.cmbFields[kWarehouse].bound.toLongLong(&whole);
    if (whole && queries::warehouseInactive(conn(), warehouse)) {
        setPointer(false);
        dlg().inform(QStringLiteral("This warehouse is inactive!"), {}, Dialogs::Icon::None);
        return false;
    }
    setPointer(false);
    if (m_h.cmbFields1[kReceiptType].isEmpty()) {
        dlg().inform(QStringLiteral("Type cannot be blank!"), {}, Dialogs::Icon::Warning);
        return false;
    }
    // Number boxes refuse what is no number, never storing 0 or the leading digits, and none
    // of them but the freight takes a number below 0; the counts take no decimals.
    QList<std::pair<int, const char *>> numberBoxes{{kTotalFreight, "Total Freight"}};
    for (const Container &c : kContainers)
        numberBoxes.append({c.box, c.caption});
    // An empty box passes and is stored as 0 by writeHeader. In a container box "-3" gives no
    // whole number and is reported as negative, while "abc" is reported as not a number; "-3" in
    // the freight box passes, as Sign::Any admits it.
    for (const auto &[box, caption] : numberBoxes) {
        const QString &typed = m_h.txtFields[box];
        if (typed.trimmed().isEmpty()
            || (box == kTotalFreight
                    ? numbers::money(typed, numbers::Sign::Any).has_value()
                    : numbers::wholeNumber(typed, numbers::Sign::NotNegative).has_value()))
            continue;
        dlg().inform(QString::fromLatin1(caption)
                         + (negativeNumber(typed) ? QStringLiteral(" cannot be negative!")
                                                  : QStringLiteral(" must be a number!")),
                     {}, Dialogs::Icon::Warning);
        requestFocus(kTxtFields, box);
        return false;
    }
    if (m_h.cmbFields[kDonor].text.isEmpty()) {
        dlg().inform(QStringLiteral("Donor No cannot be blank!"), {}, Dialogs::Icon::Warning);
        requestFocus(kCmbFields, kDonor);
        return false;
    }
    // A typed donor the box never resolved is resolved now: the header never stores a donor
    // key that is not on file.
    const auto donorResolved = [this] {
        // The key is compared as well, because rstDonor may still be open on a donor chosen before
        // the box was changed.
        return rstDonor.isOpen() && !rstDonor.eof()
               && textOf(rstDonor, "DonorID") == m_h.cmbFields[kDonor].bound;
    };
    // The outcome is judged by asking donorResolved again and not by the local `donor`, so the row
    // in rstDonor and the key in the box are known to agree from here on. The Suspended check
    // below reads that row.
    if (!donorResolved()) {
        qint64 donor = 0;
        Load_DonorDefaults(donor);
        if (!donorResolved())
            return false;
    }
    if (flagOf(rstDonor, "Suspended")) {
        dlg().inform(QStringLiteral("Donor is Suspended!"), {}, Dialogs::Icon::Warning);
        requestFocus(kCmbFields, kDonor);
        return false;
    }
    // A reference is drawn only for an empty box. It stays in the box when a later check refuses,
    // so the next attempt uses it again and draws no second one.
    if (m_h.txtFields[kReceiptRef].isEmpty()) {
        Variant ref;
        m_s.common.dataServer().Get_NewRef(QStringLiteral("RECEIPT"), ref);
        strNewRef = ref.toString();
        // "NoRef" leaves the box empty, and the check that follows then asks the user to type a
        // reference. For a drawn "1234" a debit memo gets "1234DB" when CRDMAsSuffix is on and
        // "DB1234" when it is off; other types get "1234".
        if (strNewRef != QLatin1String("NoRef")) {
            if (m_h.cmbFields1[kReceiptType] == kDebitMemo)
                m_h.txtFields[kReceiptRef] = m_period.on(QStringLiteral("CRDMAsSuffix"))
                                                 ? strNewRef + QStringLiteral("DB")
                                                 : QStringLiteral("DB") + strNewRef;
            else
                m_h.txtFields[kReceiptRef] = strNewRef;
        }
    }
    if (m_h.txtFields[kReceiptRef].isEmpty()) {
        dlg().inform(QStringLiteral("Please enter a receipt reference!"), {},
                     Dialogs::Icon::Warning);
        requestFocus(kTxtFields, kReceiptRef);
        return false;
    }
    if (m_h.cmbFields[kOriginated].text.isEmpty()) {
        dlg().inform(QStringLiteral("Please enter an originated code!"), {},
                     Dialogs::Icon::Warning);
        requestFocus(kCmbFields, kOriginated);
        return false;
    }
    // An update that leaves the stored date alone skips the period check, so a receipt from a
    // period closed since can still have its other fields edited. A new receipt, or a changed
    // date, goes through periodAllows.
    const QDateTime stored = fieldOf(rstLog, "LogDate").toDate();
    if (!(editMode == EditMode::Update && stored.isValid() && stored == m_h.dtpFields[kReceiptDate])
        && !periodAllows(m_h.dtpFields[kReceiptDate].date()))
        return false;
    // A blank amount passes here and is written as 0.
    if (!m_h.txtFields[kDonationAmount].trimmed().isEmpty()
        && !numbers::money(m_h.txtFields[kDonationAmount], numbers::Sign::NotNegative)) {
        dlg().inform(negativeNumber(m_h.txtFields[kDonationAmount])
                         ? QStringLiteral("Donation Amount cannot be negative!")
                         : QStringLiteral("Please enter a valid amount!"),
                     {}, Dialogs::Icon::None);
        requestFocus(kTxtFields, kDonationAmount);
        return false;
    }
    // The blue-receipt check only warns.
    if (queries::lacksBlueReceiptDonorID(conn(), m_h.cmbFields[kOriginated].bound,
                                         m_h.cmbFields[kDonor].bound))
        dlg().inform(QStringLiteral("Please enter a Feeding America Donor ID for this donor!"), {},
                     Dialogs::Icon::Warning);
    return true;
}

// Sets newKey to the key of the row written. It can leave by Refusal, SettingsChanged or
// DataServerError, and the caller must handle all three because no message is shown here.
void ReceiptLogic::writeHeader(qint64 &newKey)
{
    const bool addNew = editMode == EditMode::AddNew;
    // 0 stands for "no stored row yet" and is what referenceTaken gets for a new receipt.
    const qint64 shown = addNew ? 0 : logID();
    const QString user = m_s.common.userName;
    clsDataServer &data = m_s.common.dataServer();
    // Just the value 1 counts as ticked; a box in any other state is stored as 0.
    const auto flag = [&](int i) { return Variant(m_h.chkFields[i] == 1 ? 1 : 0); };
    // The checks passed: an amount box holds the amount read here (below 0 only where the box
    // takes it), an empty one 0.
    const auto amountOf = [](const QString &typed) {
        return Variant(numbers::money(typed, numbers::Sign::Any).value_or(0.0));
    };
    const auto whole = [&](int i) {
        return Variant(
            qint64(numbers::wholeNumber(m_h.txtFields[i], numbers::Sign::NotNegative).value_or(0)));
    };
    // Kept outside the transaction's lambda and handed to rstLog after perform() returns. If the
    // write throws, rstLog still holds the row from before the save.
    Recordset written;

    perform(conn(), [&] {
        // The settings the checks and the questions went by still stand, until the commit.
        m_period.hold(conn());
        // The donor: the box's key, or the donor whose reference the box holds.
        qint64 donor = 0;
        bool numeric = false;
        const Combo &box = m_h.cmbFields[kDonor];
        donor = box.bound.toLongLong(&numeric);
        // When key and text are equal, the box may hold a typed reference that merely looks like a
        // key, so the reference is tried first. For "1050" in both, a donor with reference 1050
        // and DonorID 77 gives 77; with no such reference, 1050 itself is kept as the key. Text
        // that is neither a number nor a known reference is refused.
        if (!numeric || box.bound == box.text) {
            const Recordset d = queries::donorByRef(conn(), box.text);
            if (!d.eof())
                donor = d.Fields(QStringLiteral("DonorID")).toLong();
            else if (!numeric)
                throw Refusal{QStringLiteral("Donor Not On File!"), kCmbFields, 1};
        }
        qint64 foodDrive = 0;
        // The box holds only the name, so the key is looked up in the loaded list and the first
        // row of that name wins. No name, or a name not in the list, gives 0.
        if (!m_h.cmbFields1[kFoodDriveName].isEmpty())
            for (const queries::ListRow &r : m_foodDrives)
                if (r.text == m_h.cmbFields1[kFoodDriveName]) {
                    foodDrive = r.key.toLongLong();
                    break;
                }
        const QString typeKey = m_h.cmbFields[kOriginated].bound;
        // An empty or "0" key is stored as receipt type 1.
        const qint64 receiptType =
            typeKey.isEmpty() || typeKey == QLatin1String("0") ? 1 : typeKey.toLongLong();
        // The visible name wins when it is filled in and differs; clearing the visible box
        // therefore keeps the hidden name.
        const QString enteredBy =
            !m_h.txtFields[kEnteredByShown].isEmpty()
                    && m_h.txtFields[kEnteredByShown] != m_h.txtFields[kEnteredBy]
                ? m_h.txtFields[kEnteredByShown]
                : m_h.txtFields[kEnteredBy];
        // `numeric` is used again here and now speaks of the warehouse. A blank key throws out of
        // the transaction, and Save_frmLog shows the message through its DataServerError handler.
        const qint64 warehouse = m_h.cmbFields[kWarehouse].bound.toLongLong(&numeric);
        if (!numeric)
            throw DataServerError(13, QStringLiteral("frmReceipt"),
                                  QStringLiteral("Warehouse cannot be blank!"));

        FieldList f;
        f.add(QStringLiteral("LogType"), m_h.cmbFields1[kReceiptType]);
        f.add(QStringLiteral("LogRef"), m_h.txtFields[kReceiptRef]);
        f.add(QStringLiteral("DonorID"), Variant(donor));
        f.add(QStringLiteral("OriginCity"), m_h.txtFields[kCityOfOrigin]);
        f.add(QStringLiteral("DeliveredBy"), m_h.txtFields[kDeliveredBy]);
        f.add(QStringLiteral("TotalFreight"), amountOf(m_h.txtFields[kTotalFreight]));
        f.add(QStringLiteral("SecHarvNo"), m_h.txtFields[kFaNumber]);
        f.add(QStringLiteral("Comment"), m_h.txtFields[kComments]);
        f.add(QStringLiteral("FromOffSite"), flag(0));
        f.add(QStringLiteral("WarehouseID"), Variant(warehouse));
        f.add(QStringLiteral("DonationType"), m_h.cmbFields[kDonationType].text);
        f.add(QStringLiteral("DeliveryStatusID"), m_h.cmbFields1[kDeliveryStatus]);
        f.add(QStringLiteral("DeliveryMethodID"), m_h.cmbFields[kDeliveredByCode].text);
        f.add(QStringLiteral("ReceiptTypeID"), Variant(receiptType));
        f.add(QStringLiteral("LogDate"), Variant::dateOrNull(m_h.dtpFields[kReceiptDate]));
        f.add(QStringLiteral("PrintFlag"), Variant(0));
        f.add(QStringLiteral("PrintedReceipt"), flag(1));
        f.add(QStringLiteral("PrintedNotice"), flag(2));
        f.add(QStringLiteral("PrintedSHBlue"), flag(3));
        f.add(QStringLiteral("ExpectedDate"), Variant::dateOrNull(m_h.dtpFields[kExpectedDate]));
        f.add(QStringLiteral("EnteredBy"), enteredBy);
        f.add(QStringLiteral("Closed"), flag(4));
        f.add(QStringLiteral("EntryOrigin"), m_h.cmbFields[kWarehouse].tag);
        f.add(QStringLiteral("Approved"), flag(5));
        // Only a debit memo carries typeTag as its internal reference; for other types the column
        // is written empty.
        f.add(QStringLiteral("InternalLogRef"),
              m_h.cmbFields1[kReceiptType] == kDebitMemo ? m_h.typeTag : QString());
        f.add(QStringLiteral("FoodDriveID"), Variant(foodDrive));
        f.add(QStringLiteral("ContainerPUDDate"),
              Variant::dateOrNull(m_h.dtpFields[kContainerDropoff]));
        for (const Container &c : kContainers)
            f.add(QLatin1String(c.column), whole(c.box));
        f.add(QStringLiteral("RetailPUD"), flag(7));
        f.add(QStringLiteral("FoodDrive"), flag(8));
        f.add(QStringLiteral("FoodDriveEndDate"),
              Variant::dateOrNull(m_h.dtpFields[kFoodDriveEnd]));
        f.add(QStringLiteral("DonationAmount"), amountOf(m_h.txtFields[kDonationAmount]));
        f.add(QStringLiteral("ApprovedBy"), m_h.txtFields[kApprovedBy]);

        // An existing receipt is claimed before anything is written: first another user's live
        // lock is looked for, then the row is locked, then the audit copy is taken. The audit must
        // come before PutRst, or it would record the new values as the old ones.
        if (!addNew) {
            const QString holder =
                data.liveLockHolder(queries::kLockTable, QString::number(shown), user);
            if (!holder.isEmpty())
                throw Refusal{QStringLiteral("This receipt is locked by ") + holder
                                  + QStringLiteral(". Your changes were not saved."),
                              {},
                              -1};
            // The empty array name and the -1 tell Save_frmLog that no box is to take the focus.
            if (!queries::lockHeader(conn(), shown))
                throw Refusal{QStringLiteral("Cannot load Receipt or add a new one!"), {}, -1};
            QString me = user;
            data.RecordLockAdd(queries::kLockTable, me, QString::number(shown)); // when lost
            // The before-image: the header as stored at this save.
            queries::writeAudit(conn(), shown, user,
                                common::editModeName(m_auditMode == EditMode::None
                                                         ? EditMode::Update
                                                         : m_auditMode));
        }
        // The reference is checked for a new receipt or when it really changed. Turning "ab1" into
        // "AB1" is no change, as case is ignored.
        if (addNew
            || m_h.txtFields[kReceiptRef].compare(textOf(rstLog, "LogRef"), Qt::CaseInsensitive)
                   != 0) {
            // Locked before the lookup, so that the answer still holds when the row is written
            // further down.
            queries::lockReferences(conn());
            if (queries::referenceTaken(conn(), m_h.txtFields[kReceiptRef], shown))
                throw Refusal{QStringLiteral("This Receipt Ref is already in use. Please select "
                                             "another!"),
                              kTxtFields, 0};
        }
        QList<Variant> keys;
        data.PutRst(strLogSQL, f, f.count(), common::editModeName(editMode),
                    {QStringLiteral("LogID")}, 1, &keys);
        // The key of a new receipt is known only now, which is why its override audit and its
        // record lock come after the write.
        newKey = addNew ? keys.value(0).toLong() : shown;
        if (m_overridden)
            queries::writeAudit(conn(), newKey, user, kPeriodOverride);
        // Read back within the same transaction, so rstLog gets the row as stored and not as
        // typed.
        written = queries::header(conn(), newKey);
        if (addNew) {
            QString me = user;
            data.RecordLockAdd(queries::kLockTable, me, QString::number(newKey));
        }
    });
    rstLog = written;
}

// True means the caller may go on, which includes the case where nothing had changed and nothing
// was written.
bool ReceiptLogic::Save_frmLog()
{
    if (!booChanged)
        return true;
    // Cleared for each attempt: an override agreed to in a save that then failed must not leave an
    // audit row with a later save that needed none.
    m_overridden = false;
    try {
        // The settings as they stand now, not as the form found them when it opened.
        m_period = common::SaveSettings(kHeaderSettings);
        m_period.read(conn());
        if (!checkHeader())
            return false;
    } catch (const DataServerError &e) {
        setPointer(false);
        showError(dlg(), e);
        return false;
    }
    setPointer(true);
    // From here on each way out has to set busy back to 0 and restore the pointer, the refusals
    // and errors included.
    busy = 1;
    const bool addNew = editMode == EditMode::AddNew;
    qint64 key = 0;
    try {
        writeHeader(key);
    } catch (const Refusal &r) {
        busy = 0;
        setPointer(false);
        dlg().inform(r.message, {}, Dialogs::Icon::Warning);
        if (!r.array.isEmpty())
            requestFocus(r.array, r.index);
        return false;
    } catch (const common::SettingsChanged &changed) {
        busy = 0;
        setPointer(false);
        dlg().inform(changed.text, {}, Dialogs::Icon::Warning);
        return false;
    } catch (const DataServerError &e) {
        // Nothing of the save stays: the form keeps its mode and values and may save again.
        busy = 0;
        setPointer(false);
        showError(dlg(), e, Joiner::Quote);
        return false;
    }
    // The statement now selects the row just saved. Together with the Update mode set below, this
    // makes the next save change that row and not add a second one.
    strLogSQL = queries::headerSql(key);
    if (addNew) {
        strLockUser = m_s.common.userName;
        PassSelected = Variant(key);
        // This names the next audit row, not one already written: the first change after an add is
        // audited as AddNew, and that save then sets Update for the ones that follow.
        m_auditMode = EditMode::AddNew;
    } else {
        m_auditMode = EditMode::Update;
    }
    strLogRef = m_h.txtFields[kReceiptRef];
    booChanged = false;
    editMode = EditMode::Update;
    // Once the receipt is stored its warehouse can no longer be picked on the form.
    m_h.cmbFields[kWarehouse].enabled = false;
    busy = 0;
    setPointer(false);
    // Announced last, when the form already describes the saved record and is no longer busy.
    common::recordChanged(QStringLiteral("tblLog"), key);
    return true;
}

} // namespace quiv::desk::receiving
