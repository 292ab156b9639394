/*
 * Runs the receipt window's opening, display, donor lookup, lines and field events on plain state:
 * m_h holds the box values, m_look what is shown and enabled. Form_Load reads the settings and
 * lists that the later steps look values up in. Pop_frmForm then turns a request into a new or a
 * locked, stored header, and Load_frmLog clears, fills and lays out the boxes. booChanged marks
 * unsaved edits and makes a change to the lines tab save first. busy is raised while a header
 * opens and holds back unloading.
 */
#include "desk/receiving/receipt/ReceiptLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/FieldList.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/BoxArrays.h"
#include "desk/common/FieldLayout.h"
#include "desk/common/Lookups.h"
#include "desk/common/Numbers.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/Reports.h"
#include "desk/receiving/receipt/ReceiptDonor.h"
#include "desk/receiving/receipt/ReceiptFields.h"
#include "desk/receiving/receipt/ReceiptLayout.h"
#include "desk/receiving/receipt/ReceiptRead.h"
#include "desk/receiving/receipt/ReceiptShared.h"
#include "desk/receiving/receipt/ReceiptTotals.h"
#include "grid/ColumnLook.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"
#include "platform/ui/CommandGuard.h"

#include <QLocale>

#include <cmath>
#include <optional>
#include <utility>

namespace quiv::desk::receiving {

using common::EditMode;
using namespace receipt;

// Starts with everything shown and enabled, then takes out the exceptions. Form_Load applies the
// site's field rows on top of this, and layoutByType changes the parts that depend on the header's
// type.
ReceiptLogic::ReceiptLogic(Services services) : m_s(std::move(services))
{
    m_look.cmdVisible.fill(true);
    m_look.cmdEnabled.fill(true);
    // The position is the command's index: five commands of the bar, then kPrintReceipt (5) to
    // kConfirm (12). A caption put in the middle would shift all that follow.
    m_look.cmdCaption = {QStringLiteral("     &Save and Close"),
                         QStringLiteral("     &Delete"),
                         QStringLiteral("    &New Receipt"),
                         QStringLiteral("     &UnDo"),
                         QStringLiteral("     Search &Grid"),
                         QStringLiteral("     &Print"),
                         QStringLiteral("Receive"),
                         QStringLiteral("E-Mail Receipt"),
                         QStringLiteral("Print Pallet Tags"),
                         QStringLiteral("View Pallet IDs"),
                         QStringLiteral("&Notice"),
                         QStringLiteral("Create an Order"),
                         QStringLiteral("Confirm")};
    m_look.chkVisible.fill(true);
    m_look.chkVisible[kFaBluePrinted] = false; // "FA Blue Printed (DNR)" is hidden as designed
    m_look.chkEnabled.fill(true);
    m_look.chkEnabled[kBlueEmailToFa] = false;
    m_look.txtVisible.fill(true);
    m_look.txtVisible[kEnteredBy] = false;
    m_look.txtEnabled.fill(true);
    // The donor name comes from the donor's row and the totals from Calc_LogTotals, so such boxes
    // are filled by code and not typed in.
    for (int i : {kDonorName, kTotalLbs, kEnteredBy, kTotalBasePrice, kTotalFbCost, kTotalPallets,
                  kTotalQuantity, kTotalCases, kApprovedBy, kEnteredByShown})
        m_look.txtEnabled[i] = false;
    m_look.dtpVisible.fill(true);
    m_look.totalsHeading =
        QStringLiteral("----------------------------- Totals -----------------------------");
}

const QStringList &ReceiptLogic::types()
{
    static const QStringList t{kReceipt, kPreReceipt, kPO, kDebitMemo};
    return t;
}

const QStringList &ReceiptLogic::deliveryStatuses()
{
    static const QStringList t{QStringLiteral("Pickup"), QStringLiteral("Delivery")};
    return t;
}

Dialogs &ReceiptLogic::dlg() const { return m_s.common.dlg(); }

PgConnection &ReceiptLogic::conn() const { return m_s.common.dataServer().connection(); }

// Key of the header in rstLog. A null key gives 0, which stands for "nothing stored": releaseLock
// and Calc_LogTotals then do nothing.
qint64 ReceiptLogic::logID() const
{
    const Variant v = fieldOf(rstLog, "LogID");
    return v.isNull() ? 0 : v.toLong();
}

QString ReceiptLogic::logType() const { return m_h.cmbFields1[kReceiptType]; }

// Hands a pending focus request over once. Clearing it on reading keeps the same request from
// moving the focus a second time.
ReceiptLogic::Focus ReceiptLogic::takeFocusRequest()
{
    Focus f = m_focus;
    m_focus = {};
    return f;
}

QString ReceiptLogic::setting(const char *column) const { return textOf(m_settings, column); }

bool ReceiptLogic::settingOn(const char *column) const { return flagOf(m_settings, column); }

// A command whose work is done by an injected hook is available only when that hook is set.
// Receive needs one for a purchase order alone, where it creates the pre-receipt; an index without
// a case of its own only has to be in range.
bool ReceiptLogic::commandAvailable(int index) const
{
    switch (index) {
    case common::kSearchGrid:
        return m_s.hasForm && m_s.hasForm(QStringLiteral("Show_ReceiptSearch"));
    case kReceive:
        return logType() != kPO || bool(m_s.createPreReceipt);
    case kEMail:
        return bool(m_s.sendReceiptEMail);
    case kCreateOrder:
        return bool(m_s.createOrderFromReceipt);
    case kConfirm:
        return bool(m_s.confirmReceipt);
    default:
        return index >= 0 && index < kCmd;
    }
}

// Works from the services passed in and reads the settings itself, so it does not depend on
// Form_Load having run. With UseBarCode on, a receipt has to begin as a pre-receipt and the answer
// is false.
bool ReceiptLogic::newReceiptAllowed(const common::Services &s)
{
    const Recordset r = queries::settings(s.dataServer().connection());
    if (flagOf(r, "UseBarCode")) {
        s.setPointer(false);
        s.dlg().inform(QStringLiteral("You are using the Bar Code Option. Please enter a "
                                      "Pre-Receipt!"),
                       QStringLiteral("New Receipt"), Dialogs::Icon::Information);
        return false;
    }
    return true;
}

// ---- Load step

void ReceiptLogic::Form_Load()
{
    PgConnection &c = conn();
    // The settings come first: the reference lock just below, the defaults, the layout and the bar
    // code tests all read this row.
    m_settings = queries::settings(c);
    // Each list sits at the index of its combo, where setComboKey and setComboText search it. The
    // donor combo gets no list here; Load_DonorDefaults resolves its text instead.
    m_lists[kWarehouse] = queries::warehouses(c);
    m_lists[kDonationType] = queries::codes(c, QStringLiteral("RecDonationType"));
    m_lists[kDeliveredByCode] = queries::codes(c, QStringLiteral("RecDel"));
    m_lists[kOriginated] = queries::receiptTypes(c);
    m_foodDrives = queries::foodDrives(c);
    ++m_listsVersion;

    const Variant begin = fieldOf(m_settings, "ReceiptRefBegin");
    // The reference box is locked when LockReferences is on, unless ReceiptRefBegin is -1. A null
    // counts as "not -1": null or 1000 with LockReferences on locks the box, while -1, or
    // LockReferences off, leaves it open.
    m_look.referenceEnabled =
        !((begin.isNull() || begin.toLong() != -1) && settingOn("LockReferences"));

    // The site's relabelling: captions of labels, hidden labels and fields. The arrays hide
    // their controls under their own spelling only.
    using W = common::FieldChange::What;
    for (const common::FieldChange &f :
         common::fieldChanges(common::readFieldRows(c, QStringLiteral("frmReceipt")),
                              {QStringLiteral("Label1"), {}, Qt::CaseInsensitive})) {
        const int i = f.index;
        if (f.what == W::HideLabel) {
            m_look.labelHidden.insert(i);
        } else if (f.what == W::Caption) {
            m_look.labelCaption.insert(i, f.text);
            // Label 12 is the totals heading, which has a field of its own. layoutByType later
            // writes its own heading over this one for a receipt, pre-receipt or debit memo.
            if (i == 12)
                m_look.totalsHeading = f.text;
        } else if (f.what == W::HideControl && f.array == QLatin1String("txtFields") && i >= 0
                   && i < kTxt) {
            // The index comes from the site's rows, so the bounds test above keeps a stray one
            // from writing outside the array.
            m_look.txtVisible[i] = false;
        } else if (f.what == W::HideControl && f.array == QLatin1String("chkFields") && i >= 0
                   && i < kChk) {
            m_look.chkVisible[i] = false;
            // The tag outlives the flag above: layoutByType sets the blue e-mail box's visibility
            // anew for a receipt or debit memo, and shows it only while its tag is empty.
            m_h.chkTags[i] = QStringLiteral("WLB");
        }
    }
    booChanged = false;
}

// ---- Opening

bool ReceiptLogic::Pop_frmForm(const OpenRequest &request)
{
    if (!common::Check_Permission(m_s.common, QStringLiteral("mnuMaintReceipt"), true))
        return false;
    // Form_Unload refuses while this is not 0. Load_frmLog lowers it once a header is shown; a
    // refused lock and the catch block lower it on the other ways out.
    busy = 1;
    // Must come before rstLog is replaced, because the key of the lock to drop is read from it.
    releaseLock();

    PassSelected = request.selected;
    // The request is a verb for a new header or the key of a stored one as text. NewDonorReceipts
    // and NewReceipt are both folded into NewLog, and NewPreReceipt into NewPreLog; NewDebitMemo
    // and NewPO go through as they are.
    QString verb = PassSelected.toString();
    try {
        if (verb == QLatin1String("NewDebitMemo") || verb == QLatin1String("NewPO")) {
            New_frmLog();
            return true;
        }
        if (verb == QLatin1String("NewPreReceipt"))
            verb = QStringLiteral("NewPreLog");
        if (verb == QLatin1String("NewDonorReceipts") || verb == QLatin1String("NewReceipt"))
            verb = QStringLiteral("NewLog");
        if (verb == QLatin1String("NewLog") || verb == QLatin1String("NewPreLog")) {
            // The folded verb has to be written back first, because newDefaults picks the type
            // from PassSelected.
            PassSelected = verb;
            New_frmLog();
            return true;
        }
        if (verb.isEmpty()) {
            Load_frmLog();
            return true;
        }
        bool numeric = false;
        const qint64 key = verb.trimmed().toLongLong(&numeric);
        // The throw ends in the catch block below, so the clerk sees the general message there and
        // not this text.
        if (!numeric)
            throw DataServerError(13, QStringLiteral("frmReceipt"),
                                  QStringLiteral("Receipt not on file!"));
        // Goes in as our own name and, when the lock is refused, comes back as the holder's, which
        // takeOverRefused then puts in its question.
        strLockUser = m_s.common.userName;
        if (!m_s.common.dataServer()
                 .RecordLockAdd(queries::kLockTable, strLockUser, QString::number(key))
                 .toBool()
            && takeOverRefused(key)) {
            busy = 0;
            return false;
        }
        // Read only once the lock is ours, so that the row shown is not one its former holder is
        // still about to change.
        const Recordset row = queries::header(conn(), key);
        if (row.eof()) {
            // The lock just taken has to be dropped by its key here: releaseLock goes by rstLog,
            // which does not hold this header.
            m_s.common.dataServer().RecordLockRemove(queries::kLockTable, m_s.common.userName,
                                                     QString::number(key));
            throw DataServerError(3021, QStringLiteral("frmReceipt"),
                                  QStringLiteral("No current record."));
        }
        strLogSQL = queries::headerSql(key);
        rstLog = row;
        // Set together with rstLog before Load_frmLog, which chooses between the stored row and
        // the defaults by editMode.
        editMode = EditMode::Update;
        Load_frmLog();
        return true;
    } catch (const DataServerError &) {
        busy = 0;
        setPointer(false);
        dlg().inform(QStringLiteral("Cannot load Receipt or add a new one!"), {},
                     Dialogs::Icon::None);
        return false;
    }
}

// Returns true when the opening must stop. Any answer but Yes refuses. If the holder's row is no
// longer there to take over, a plain RecordLockAdd is tried, and only a lock then held under
// another name refuses; a name that differs from ours just in case counts as ours.
bool ReceiptLogic::takeOverRefused(qint64 key)
{
    setPointer(false);
    const QString holder = strLockUser;
    const QString me = m_s.common.userName;
    const Dialogs::Answer a = dlg().askYesNoCancel(
        QStringLiteral("This receipt is locked by ") + holder + QStringLiteral(". If ") + holder
            + QStringLiteral(" is no longer in the receipt you can unlock it. \r\n\r\nDo You "
                             "want to unlock it?"),
        QStringLiteral("Unlock Receipt"));
    if (a != Dialogs::Answer::Yes)
        return true;
    // The holder's row becomes ours in one statement; of two users taking over at once only
    // one finds the holder's row, and the other then meets the new holder.
    if (!queries::takeOverLock(conn(), key, holder, me)) {
        QString taker = me;
        if (!m_s.common.dataServer()
                 .RecordLockAdd(queries::kLockTable, taker, QString::number(key))
                 .toBool()
            && taker.compare(me, Qt::CaseInsensitive) != 0) {
            dlg().inform(QStringLiteral("This receipt is locked by ") + taker + QStringLiteral("."),
                         {}, Dialogs::Icon::None);
            return true;
        }
    }
    ui::journal(QStringLiteral("Receipt %1: the lock of %2 was taken over by %3.")
                    .arg(key)
                    .arg(holder, me));
    strLockUser = me;
    return false;
}

// Opens an unsaved header. PassSelected must already name its type. Emptying rstLog makes logID
// return 0, so the totals and the lock of the receipt shown before are left alone from here on.
void ReceiptLogic::New_frmLog()
{
    setPointer(true);
    strLogSQL = queries::headerSql(0);
    editMode = EditMode::AddNew;
    // Nothing of the header shown before may be taken for the new one.
    rstLog = Recordset();
    strNewRef.clear();
    Load_frmLog();
    requestFocus(kCmbFields, kDonor);
}

// Drops the lock of the header in rstLog, if it has a key. Pop_frmForm calls this outside its try
// block, so a DataServerError must end here or the next receipt could not be opened.
void ReceiptLogic::releaseLock()
{
    const qint64 key = logID();
    if (key == 0)
        return;
    try {
        m_s.common.dataServer().RecordLockRemove(queries::kLockTable, m_s.common.userName,
                                                 QString::number(key));
    } catch (const DataServerError &) {
        // Cleared with the user's other locks at the next start at the latest.
    }
}

// False keeps the window open. While busy is set nothing is asked; after that the answer is left
// to unloadEntry.
bool ReceiptLogic::Form_Unload()
{
    if (busy != 0)
        return false;
    setPointer(true);
    return unloadEntry();
}

// Coming back to the window ends any busy state. The donor box is filled again from rstDonor only
// on an unedited stored receipt; with edits pending, a reference typed but not yet resolved would
// be overwritten.
void ReceiptLogic::Form_Activate()
{
    busy = 0;
    if (editMode == EditMode::Update && !booChanged && rstDonor.isOpen() && !rstDonor.eof()) {
        m_h.cmbFields[kDonor].bound = textOf(rstDonor, "DonorID");
        m_h.cmbFields[kDonor].text = textOf(rstDonor, "DonorRef");
    }
}

void ReceiptLogic::Form_Deactivate()
{
    askOnLeaving(QStringLiteral("Do you want to save changes to Log No= ")
                 + m_h.txtFields[kReceiptRef] + QStringLiteral("?"));
}

// ---- Display

void ReceiptLogic::setComboKey(int index, const QString &key)
{
    Combo &c = m_h.cmbFields[index];
    c.bound = key;
    // A key that no row of the list has stays in bound with an empty text, so a stored key missing
    // from the list is kept.
    c.text.clear();
    for (const queries::ListRow &r : m_lists[index])
        if (r.key == key)
            c.text = r.text;
}

void ReceiptLogic::setComboText(int index, const QString &text)
{
    Combo &c = m_h.cmbFields[index];
    c.text = text;
    c.bound.clear();
    // The reverse of setComboKey: the first row whose text matches, whatever the case, gives the
    // key. Text without a match stays in the box with an empty key.
    for (const queries::ListRow &r : m_lists[index])
        if (r.text.compare(text, Qt::CaseInsensitive) == 0) {
            c.bound = r.key;
            break;
        }
}

void ReceiptLogic::resetControls()
{
    for (QString &t : m_h.txtFields)
        t.clear();
    m_h.chkFields.fill(0);
    for (Combo &c : m_h.cmbFields) {
        c.text.clear();
        c.bound.clear();
    }
    m_h.dtpFields[kContainerDropoff] = QDateTime();
    m_h.dtpFields[kFoodDriveEnd] = QDateTime();
    // newDefaults enables the warehouse box again, so it is open for a new receipt and fixed when
    // a stored one is shown.
    m_h.cmbFields[kWarehouse].enabled = false;
    // showExisting only ever disables these two, for a confirmed receipt or one with an order.
    // Without this reset the next receipt would inherit that.
    m_look.cmdEnabled[kConfirm] = true;
    m_look.cmdEnabled[kCreateOrder] = true;
    m_h.currentTab = 0;
    m_look.status.clear();
    m_look.order.clear();
    // Set on each load because the purchase order layout hides this command and the other layouts
    // leave it as they find it.
    m_look.cmdVisible[kViewPalletIDs] = settingOn("UseBarCode");
    m_lines = Recordset();
    // Filling the boxes counts as editing them until the load ends.
    booChanged = true;
}

// Shows a header in a fixed order: clear the boxes, fill them from the stored row or the defaults,
// then lay out the window. The layout goes last because it reads the type box that the filling
// sets.
void ReceiptLogic::Load_frmLog()
{
    resetControls();
    if (editMode != EditMode::AddNew)
        showExisting();
    else
        newDefaults();
    layoutByType();
    busy = 0;
    setPointer(false);
}

void ReceiptLogic::showExisting()
{
    const Recordset &r = rstLog;
    const QString type = textOf(r, "LogType");
    if (types().contains(type))
        m_h.cmbFields1[kReceiptType] = type;
    m_h.typeTag = type == kDebitMemo ? textOf(r, "InternalLogRef") : QString();
    m_h.txtFields[kReceiptRef] = textOf(r, "LogRef");
    const Variant donor = fieldOf(r, "DonorID");
    if (!donor.isNull()) {
        qint64 id = donor.toLong();
        // The donor is loaded before the stored boxes, because it also writes the donor's own
        // city. Whatever readStoredBoxes takes from the receipt then wins over the donor's data.
        Load_DonorDefaults(id);
    }
    readStoredBoxes(r, m_h);
    // Asked on each load: approving is a permission of its own, apart from the one that opens the
    // window.
    const bool approver =
        common::Check_Permission(m_s.common, QStringLiteral("mnuMaintPOApproval"), false);
    m_look.chkEnabled[kApproved] = approver;
    m_look.approvedByLabelEnabled = approver;
    setComboKey(kWarehouse, textOf(r, "WarehouseID"));
    if (fieldOf(r, "WarehouseID").toLong() != m_s.common.warehouseID)
        dlg().inform(QStringLiteral("Warning: This receipt's warehouse is not the same as the "
                                    "one you logged into. This is just a warning."),
                     {}, Dialogs::Icon::Information);
    m_h.cmbFields[kWarehouse].tag = textOf(r, "EntryOrigin");
    setComboText(kDonationType, textOf(r, "DonationType"));
    const QString status = textOf(r, "DeliveryStatusID");
    if (deliveryStatuses().contains(status))
        m_h.cmbFields1[kDeliveryStatus] = status;
    setComboText(kDeliveredByCode, textOf(r, "DeliveryMethodID"));
    setComboKey(kOriginated, textOf(r, "ReceiptTypeID"));
    const qint64 drive = fieldOf(r, "FoodDriveID").toLong();
    if (drive != 0) {
        const QString name = queries::foodDriveName(conn(), drive);
        if (!name.isEmpty())
            m_h.cmbFields1[kFoodDriveName] = name;
    }
    if (textOf(r, "Comment") == kDeleted || type == kDebitMemo)
        m_look.status = type == kDebitMemo
                            ? QStringLiteral("Debit Memo for ") + textOf(r, "InternalLogRef")
                            : QStringLiteral("VOIDED!");
    const bool confirmed = flagOf(r, "LogConfirmed");
    if (confirmed && type == kReceipt)
        m_look.status = QStringLiteral("Confirmed on ")
                        + text::usDateTime(fieldOf(r, "ConfirmedDate").toDate());
    strLogRef = m_h.txtFields[kReceiptRef];
    m_auditMode = EditMode::Update;
    if (queries::blueToA2H(conn(), logID()))
        m_h.chkFields[kBlueEmailToFa] = 1;
    if (confirmed)
        m_look.cmdEnabled[kConfirm] = false;
    // An order already made from this receipt is named in the window and disables the command, so
    // that a second one is not started from here.
    const QString order = queries::orderFromReceipt(conn(), logID());
    if (!order.isEmpty()) {
        m_look.order = QStringLiteral("See Order ") + order;
        m_look.cmdEnabled[kCreateOrder] = false;
    }
    Calc_LogTotals();
    requestFocus(kTxtFields, kCityOfOrigin);
    // Has to stay last. resetControls raised the flag, and Calc_LogTotals puts it back as it found
    // it, so an untouched receipt would otherwise count as edited.
    booChanged = false;
}

// Fills a header that has no row yet: zero totals, the user's own warehouse, today's dates and the
// type named by the verb. The donor's own defaults come later, when Load_DonorDefaults finds a
// donor.
void ReceiptLogic::newDefaults()
{
    m_h.txtFields[kTotalLbs] = QStringLiteral("0");
    m_h.txtFields[kTotalQuantity] = QStringLiteral("0");
    m_h.txtFields[kTotalCases] = QStringLiteral("0");
    m_h.txtFields[kTotalPallets].clear();
    m_h.txtFields[kEnteredBy] = m_s.common.userName;
    setComboKey(kWarehouse, QString::number(m_s.common.warehouseID));
    m_h.cmbFields[kWarehouse].tag = QStringLiteral("Orvindale");
    const QString verb = PassSelected.toString();
    if (verb == QLatin1String("NewPO"))
        m_h.cmbFields1[kReceiptType] = kPO;
    else if (verb == QLatin1String("NewLog"))
        m_h.cmbFields1[kReceiptType] = kReceipt;
    else if (verb == QLatin1String("NewPreLog"))
        m_h.cmbFields1[kReceiptType] = kPreReceipt;
    else if (verb == QLatin1String("NewDebitMemo"))
        m_h.cmbFields1[kReceiptType] = kDebitMemo;
    // Midnight, so that the date boxes hold a plain day without a time of entry.
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    m_h.dtpFields[kReceiptDate] = today;
    m_h.dtpFields[kExpectedDate] = today;
    m_h.dtpFields[kContainerDropoff] = QDateTime();
    m_h.dtpFields[kFoodDriveEnd] = QDateTime();
    m_h.cmbFields1[kDeliveryStatus] = setting("CustomerType") == QLatin1String("KELM")
                                          ? QStringLiteral("Pickup")
                                          : QStringLiteral("Delivery");
    m_h.cmbFields1[kFoodDriveName].clear();
    m_h.cmbFields[kWarehouse].enabled = true;
    // The first row of a list is its default. The test is needed because first() must not be
    // called on an empty list; the combo then stays empty.
    if (!m_lists[kDonationType].isEmpty())
        setComboKey(kDonationType, m_lists[kDonationType].first().key);
    if (!m_lists[kDeliveredByCode].isEmpty())
        setComboKey(kDeliveredByCode, m_lists[kDeliveredByCode].first().key);
    setComboKey(kOriginated, QStringLiteral("1"));
    // Relies on the container boxes being numbered in a row, 15 to 20, so a box added to them has
    // to stay inside that range.
    for (int i = kBarrels; i <= kMoneyBox; ++i)
        m_h.txtFields[i] = QStringLiteral("0");
    m_h.txtFields[kApprovedBy].clear();
    // With 0 here the first donor chosen is not taken for a change of donor, and
    // Load_DonorDefaults skips Update_LastDonation.
    lngPrevDonor = 0;
    m_auditMode = EditMode::None;
    // The donor of the receipt shown before must not linger, since addLine refuses lines by the
    // Suspended flag of this row.
    rstDonor = Recordset();
}

void ReceiptLogic::layoutByType()
{
    layOutByType(m_look, m_h.cmbFields1[kReceiptType], settingOn("UseGLInventory"),
                 m_h.chkTags[kBlueEmailToFa].isEmpty());
}

// ---- Donor

void ReceiptLogic::Load_DonorDefaults(qint64 &donorID)
{
    // donorID goes both ways: a key is looked up as it is, 0 has the text of the donor box
    // resolved first, and on success it holds the key found. Every early return has shown a
    // message and asked for the focus back on the donor box, and leaves the box without a new key.
    Combo &box = m_h.cmbFields[kDonor];
    try {
        if (donorID == 0) {
            Variant key;
            QString message;
            common::Find_Donor(m_s.common, Variant(box.text), key, message);
            if (!message.isEmpty()) {
                dlg().inform(message, {}, Dialogs::Icon::Warning);
                requestFocus(kCmbFields, kDonor);
                return;
            }
            // With neither a message nor a key from Find_Donor the key stays 0, and donorRow tries
            // the typed text as a reference.
            if (!key.isNull() && !key.isEmpty())
                donorID = key.toLong();
        }
        const Recordset row = donorRow(conn(), donorID, box.text);
        if (row.eof()) {
            dlg().inform(QStringLiteral("Not on File!"), {}, Dialogs::Icon::Warning);
            requestFocus(kCmbFields, kDonor);
            return;
        }
        const qint64 found = row.Fields(QStringLiteral("DonorID")).toLong();
        // Such a donor is refused for a new receipt only; a stored receipt must still open.
        // rstDonor is set even so, which lets addLine see the Suspended flag.
        if (editMode == EditMode::AddNew && (flagOf(row, "Suspended") || flagOf(row, "Inactive"))) {
            rstDonor = row;
            dlg().inform(QStringLiteral("Donor is suspended or inactive!"), {},
                         Dialogs::Icon::None);
            requestFocus(kCmbFields, kDonor);
            return;
        }
        rstDonor = row;
        box.bound = QString::number(found);
        // While a stored receipt loads, the flag is still up from resetControls, so reference,
        // name and city are filled. With no edit pending they stay as shown.
        if (booChanged) {
            box.text = textOf(row, "DonorRef");
            m_h.txtFields[kDonorName] = textOf(row, "DonorName");
            m_h.txtFields[kCityOfOrigin] = textOf(row, "City");
        }
        // Defaults are for a new receipt only; on a stored one they would replace what was saved
        // with it.
        if (editMode == EditMode::AddNew) {
            m_h.txtFields[kComments] = textOf(row, "Comments");
            setComboKey(kOriginated, textOf(row, "ReceiptTypeID"));
            if (flagOf(row, "DefaultRetailPUD"))
                m_h.chkFields[kRetailPickup] = 1;
            if (flagOf(row, "DefaultFoodDrive"))
                m_h.chkFields[kFoodDrive] = 1;
            setComboKey(kDonationType, textOf(row, "DefRecDonationType"));
            setComboKey(kDeliveredByCode, textOf(row, "DefDeliveryMethodID"));
            const qint64 last = queries::lastDonorWarehouse(conn(), found);
            // The question stands last in the chain, so it is asked only if the donor has an
            // earlier warehouse, the site wants the warning and the box holds another one. With
            // warehouse 2 chosen and 5 used last, Yes puts 5 in the box.
            if (last != 0 && settingOn("receiptWarehouseWarn")
                && m_h.cmbFields[kWarehouse].bound.toLongLong() != last
                && dlg().askYesNo(
                    QStringLiteral("The warehouse selected for this receipt is different from "
                                   "the warehouse used on the last receipt from this donor. "
                                   "\r\n\r\nDo you want to use the warehouse from the last "
                                   "receipt for this donor?"),
                    QStringLiteral("Change Warehouse")))
                setComboKey(kWarehouse, QString::number(last));
        }
        // A receipt moved from donor 7 to donor 12 concerns both, so both are updated. The first
        // donor (previous key 0) or the same donor again updates neither.
        if (lngPrevDonor != 0 && lngPrevDonor != found) {
            m_s.common.dataServer().Update_LastDonation(long(lngPrevDonor));
            m_s.common.dataServer().Update_LastDonation(long(found));
        }
        lngPrevDonor = found;
        donorID = found;
    } catch (const DataServerError &) {
        dlg().inform(QStringLiteral("Not on File! - ERROR"), {}, Dialogs::Icon::Warning);
        requestFocus(kCmbFields, kDonor);
    }
}

// ---- Lines and totals

void ReceiptLogic::Calc_LogTotals()
{
    // A header that is new or has no key has no stored lines to add up, so the boxes keep what
    // they show, such as the zeros of newDefaults.
    const qint64 key = logID();
    if (key == 0 || editMode == EditMode::AddNew)
        return;
    const bool changed = booChanged;
    const std::optional<ReceiptTotals> t =
        readTotals(conn(), key, m_h.cmbFields1[kReceiptType] == kPO, settingOn("UseBarCode"));
    // No result leaves the totals as they were and does not blank them.
    if (!t)
        return;
    m_h.txtFields[kTotalFbCost] = t->fbCost;
    m_h.txtFields[kTotalBasePrice] = t->basePrice;
    m_h.txtFields[kTotalLbs] = t->pounds;
    m_h.txtFields[kTotalQuantity] = t->quantity;
    m_h.txtFields[kTotalCases] = t->cases;
    m_h.txtFields[kTotalPallets] = t->pallets;
    // Totals are not edits of the header; edits made before stay marked.
    booChanged = changed;
}

// Reads the lines for the grid by the header's type. loadingGrid is up meanwhile, so that openLine
// ignores a row chosen while the rows are being replaced. A new header asks for key 0 and not for
// the receipt shown before.
void ReceiptLogic::Load_LogDetsGrid()
{
    loadingGrid = true;
    const qint64 key = editMode == EditMode::AddNew ? 0 : logID();
    const QString customer = setting("CustomerType");
    const QString caption = customer == QLatin1String("KELM")  ? QStringLiteral("Sub-Category")
                            : customer == QLatin1String("WLB") ? QStringLiteral("Product Type")
                                                               : QStringLiteral("FA Type");
    try {
        m_lines = conn().query(
            queries::linesQuery(m_h.cmbFields1[kReceiptType], caption, settingOn("ShowVAP")),
            {key});
    } catch (const DataServerError &) {
        // A failed read gives an empty Recordset and no message, which is why the code that uses
        // m_lines tests isOpen() first.
        m_lines = Recordset();
    }
    loadingGrid = false;
}

// Names the grid's saved layout by tab and type, so that each pair has its own. Spaces are taken
// out of the type: "A B" on tab 2 gives frmReceiptTab2AB.ugd.
QString ReceiptLogic::linesLayoutName() const
{
    QString type = m_h.cmbFields1[kReceiptType];
    type.remove(QLatin1Char(' '));
    return QStringLiteral("frmReceiptTab%1%2.ugd").arg(m_h.currentTab).arg(type);
}

void ReceiptLogic::openLine(int row)
{
    // A choice made during a reload, without lines or outside the rows, such as row -1, is dropped
    // without a message.
    if (loadingGrid || !m_lines.isOpen() || row < 0 || row >= m_lines.RecordCount())
        return;
    if (!m_s.openLine)
        return;
    // Grid rows count from 0 and the recordset's positions from 1, so row 0 is record 1.
    m_lines.setAbsolutePosition(row + 1);
    setPointer(true);
    OpenRequest r;
    r.selected = m_lines.Fields(QStringLiteral("LogID"));
    r.pass.insert(QStringLiteral("PassSelectedProductID"),
                  m_lines.Fields(QStringLiteral("ProductID")).toLong());
    r.pass.insert(QStringLiteral("PassSelectedProductCatID"),
                  m_lines.Fields(QStringLiteral("ProductCatID")).toLong());
    try {
        if (!m_s.openLine(r)) {
            setPointer(false);
            return;
        }
        // The order matters: the sums are stored first, then approval, totals and lines are read
        // back, so that the window shows the state after the line's change.
        queries::updateSums(conn(), logID());
        refreshApproval();
        Calc_LogTotals();
        Load_LogDetsGrid();
    } catch (const DataServerError &e) {
        showError(dlg(), e, Joiner::Quote);
    }
    busy = 0;
    setPointer(false);
}

// A line change can withdraw a purchase order's approval: the boxes follow the stored row, so
// a later header save never approves the order again.
void ReceiptLogic::refreshApproval()
{
    // Read from the database again, because rstLog still holds the row as it was before the line
    // changed.
    const Recordset r = queries::header(conn(), logID());
    if (r.eof())
        return;
    // Written straight to the boxes and not through chkFields_Click, which would mark the header
    // as edited and could enter the current user as the approver.
    m_h.chkFields[kApproved] = flagOf(r, "Approved");
    m_h.txtFields[kApprovedBy] = textOf(r, "ApprovedBy");
}

// Adds a line to the header. The cheap refusals, a voided receipt and a suspended donor, come
// before the save, so that neither of them stores anything.
void ReceiptLogic::addLine()
{
    if (!m_s.openLine)
        return;
    if (textOf(rstLog, "Comment") == kDeleted && editMode != EditMode::AddNew) {
        dlg().inform(QStringLiteral("Cannot add items. Log has been voided!"), {},
                     Dialogs::Icon::None);
        return;
    }
    if (flagOf(rstDonor, "Suspended")) {
        dlg().inform(QStringLiteral("Donor is suspended!"), {}, Dialogs::Icon::Warning);
        return;
    }
    // A line is stored under the header's key, and a new receipt has none until it is saved. A
    // refused save therefore ends here.
    if (!Save_frmLog())
        return;
    if (flagOf(rstLog, "LogConfirmed") && !settingOn("AllowChangesToConfirmedReceipts")) {
        dlg().inform(QStringLiteral("This receipt/log has been confirmed. You cannot make "
                                    "changes!"),
                     {}, Dialogs::Icon::Warning);
        return;
    }
    setPointer(true);
    OpenRequest r;
    r.selected = Variant(logID());
    const QString t = m_h.cmbFields1[kReceiptType];
    // The verb goes where openLine passes a product's key, which tells the line window that the
    // line is new and of which kind. A type outside these four passes no verb.
    const QString verb = t == kReceipt      ? QStringLiteral("NewLogDet")
                         : t == kPreReceipt ? QStringLiteral("NewPreLogDet")
                         : t == kPO         ? QStringLiteral("NewPOLogDet")
                         : t == kDebitMemo  ? QStringLiteral("NewDebitMemo")
                                            : QString();
    if (!verb.isEmpty())
        r.pass.insert(QStringLiteral("PassSelectedProductID"), verb);
    r.pass.insert(QStringLiteral("PassSelectedLog"), textOf(rstLog, "LogRef"));
    if (m_s.openLine(r)) {
        queries::updateSums(conn(), logID());
        refreshApproval();
        Calc_LogTotals();
    }
    Load_LogDetsGrid();
    busy = 0;
    setPointer(false);
}

bool ReceiptLogic::editQtyToReceive(int row, const QString &text)
{
    // Only the lines of a purchase order have a quantity to receive. The bounds are tested before
    // the recordset is moved to the row.
    if (m_h.cmbFields1[kReceiptType] != kPO || !m_lines.isOpen() || row < 0
        || row >= m_lines.RecordCount())
        return false;
    m_lines.setAbsolutePosition(row + 1);
    const qint64 ordered = m_lines.Fields(QStringLiteral("Order Quantity")).toLong();
    const qint64 received = m_lines.Fields(QStringLiteral("Qty Received")).toLong();
    // With 10 ordered and 4 received, 0 to 6 may be entered. With 12 received the difference of -2
    // is raised to 0, so that 0 is the only quantity accepted.
    const qint64 open = std::max<qint64>(0, ordered - received);
    bool whole = false;
    const qint64 q = text.trimmed().toLongLong(&whole);
    if (!whole || q < 0 || q > open) {
        dlg().inform(QStringLiteral("The quantity to receive must be a whole number from 0 to ")
                         + QString::number(open) + QStringLiteral("!"),
                     {}, Dialogs::Icon::Warning);
        return false;
    }
    queries::setQtyToReceive(conn(), logID(), m_lines.Fields(QStringLiteral("ProductID")).toLong(),
                             m_lines.Fields(QStringLiteral("ProductCatID")).toLong(), q);
    Load_LogDetsGrid();
    return true;
}

// ---- Field events

void ReceiptLogic::txtFields_Change(int index, const QString &value)
{
    if (common::storeInBox(m_h.txtFields, index, value))
        booChanged = true;
}

void ReceiptLogic::chkFields_Click(int index, int state)
{
    if (!common::storeInBox(m_h.chkFields, index, state))
        return;
    booChanged = true;
    // A tick enters the current user as approver unless a name is already there, so an earlier
    // approver is kept. Any other state, grey too, clears the name.
    if (index == kApproved) {
        if (state == 1) {
            if (m_h.txtFields[kApprovedBy].isEmpty())
                m_h.txtFields[kApprovedBy] = m_s.common.userName;
        } else {
            m_h.txtFields[kApprovedBy].clear();
        }
    }
}

void ReceiptLogic::cmbFields_Click(int index, const QString &key)
{
    if (index < 0 || index >= kCmb)
        return;
    setComboKey(index, key);
    booChanged = true;
}

void ReceiptLogic::cmbFields_Change(int index, const QString &text)
{
    if (index < 0 || index >= kCmb)
        return;
    if (index == kDonor) {
        // A typed donor reference is resolved when the box is left.
        m_h.cmbFields[kDonor].text = text;
        // Until Load_DonorDefaults succeeds, bound holds the typed text and not a key, so code
        // that needs the donor's key must resolve the box first.
        m_h.cmbFields[kDonor].bound = text;
    } else {
        setComboText(index, text);
    }
    booChanged = true;
}

void ReceiptLogic::cmbFields1_Change(int index, const QString &text)
{
    if (common::storeInBox(m_h.cmbFields1, index, text))
        booChanged = true;
}

void ReceiptLogic::dtpFields_Change(int index, const QDateTime &value)
{
    if (common::storeInBox(m_h.dtpFields, index, value))
        booChanged = true;
}

void ReceiptLogic::txtFields_LostFocus(int index)
{
    if (index == kTotalFreight) {
        // Any number, below 0 too, is shown with two decimals.
        if (const auto n = numbers::money(m_h.txtFields[kTotalFreight], numbers::Sign::Any)) {
            // 12.5 turns into 12.50. Only the text changes: booChanged is left alone, as the
            // typing has already raised it.
            m_h.txtFields[kTotalFreight] = text::fixedNumber(*n, 2);
        } else {
            dlg().inform(QStringLiteral("Must be a number"), {}, Dialogs::Icon::None);
            requestFocus(kTxtFields, kTotalFreight);
        }
    } else if (index == kComments) {
        QString &t = m_h.txtFields[kComments];
        if (t.size() < 2)
            return;
        // Strips leading line breaks and takes "\r\n" as one, so "\r\n\nText" first becomes
        // "\nText" and then "Text". Breaks further down stay.
        while (!t.isEmpty() && (t.front() == QLatin1Char('\r') || t.front() == QLatin1Char('\n')))
            t.remove(0, t.startsWith(QLatin1String("\r\n")) ? 2 : 1);
    }
}

// Resolves the donor when its box is left: an empty box gets the focus back, a leading "?" opens
// the pick list, other text is looked up. Unload asks the window to close and comes only from a
// debit memo whose prompt was given up.
ReceiptLogic::After ReceiptLogic::cmbFields_LostFocus(int index)
{
    if (index != kDonor)
        return After::Stay;
    const QString text = m_h.cmbFields[kDonor].text;
    if (text.isEmpty()) {
        requestFocus(kCmbFields, kDonor);
        return After::Stay;
    }
    if (text.startsWith(QLatin1Char('?'))) {
        const QString statement = queries::donorPickSql();
        const long chosen = m_s.pickList ? m_s.pickList(QStringLiteral("Donor"), statement) : 0;
        m_h.cmbFields[kDonor].text.clear();
        m_h.cmbFields[kDonor].bound.clear();
        qint64 donor = chosen;
        Load_DonorDefaults(donor);
        // The prompt for the debited receipt is not reached on this path. Putting the focus back
        // on the donor box brings it up when the box is left again with the picked donor.
        if (m_h.cmbFields1[kReceiptType] == kDebitMemo)
            requestFocus(kCmbFields, kDonor);
        return After::Stay;
    }
    qint64 donor = 0;
    Load_DonorDefaults(donor);
    if (m_h.cmbFields1[kReceiptType] != kDebitMemo)
        return After::Stay;
    // A stored memo that already names its receipt is not asked again.
    if (editMode == EditMode::Update && !textOf(rstLog, "InternalLogRef").isEmpty())
        return After::Stay;
    if (!debitMemoPrompt()) {
        // Giving up the prompt abandons the memo, so its edits are dropped before the window
        // unloads.
        booChanged = false;
        return After::Unload;
    }
    return After::Stay;
}

// Asks again until the answer names a receipt of this donor. An empty answer is the way out and
// returns false.
bool ReceiptLogic::debitMemoPrompt()
{
    for (;;) {
        const QString answer =
            dlg().input(QStringLiteral("Please enter the receipt reference that is being "
                                       "debited."));
        if (answer.isEmpty())
            return false;
        const Recordset r = queries::debitedReceipt(conn(), answer);
        // Compares references as text, so the donor box must hold the full one, as
        // Load_DonorDefaults writes it: 000123 and not 123.
        if (!r.eof() && textOf(r, "DonorRef") == m_h.cmbFields[kDonor].text) {
            // Another warehouse only warns, and the memo goes on with the one in the box.
            if (textOf(r, "WarehouseID") != m_h.cmbFields[kWarehouse].bound)
                dlg().inform(QStringLiteral("Please verify that the warehouse is correct!"), {},
                             Dialogs::Icon::Warning);
            setComboKey(kOriginated, textOf(r, "ReceiptTypeID"));
            m_look.status = QStringLiteral("Debit Memo for ") + answer;
            m_h.typeTag = answer;
            return true;
        }
        dlg().inform(QStringLiteral("This receipt is not for this donor!"), {},
                     Dialogs::Icon::None);
    }
}

// Enter leads the clerk through the tabs: from the FA number to the comments, from there to the
// lines. In the comments Ctrl+Enter starts a new line, as plain Enter leaves the box; in the other
// boxes Enter acts as Tab.
ReceiptLogic::Enter ReceiptLogic::txtFields_Enter(int index, bool controlOnly)
{
    if (index == kFaNumber) {
        m_h.currentTab = 1;
        requestFocus(kTxtFields, kComments);
        return Enter::Handled;
    }
    if (index == kComments) {
        if (controlOnly)
            return Enter::NewLine;
        // Goes through SSTab1_Click and does not just set the tab, so that a changed header is
        // saved and the lines are read.
        SSTab1_Click(2);
        requestFocus(kGridName, 0);
        return Enter::Handled;
    }
    return Enter::Tab;
}

// Changes the tab and does what the new one needs: tab 0 reads the totals again, while tabs 2 and
// 3 work on a stored header and so save pending edits first.
void ReceiptLogic::SSTab1_Click(int tab)
{
    const int previous = m_h.currentTab;
    m_h.currentTab = tab;
    if (tab == 0) {
        Calc_LogTotals();
    } else if (tab == 2 || tab == 3) {
        // A refused save stops the switch: the clerk stays on the tab of the box to mend.
        if (booChanged && !Save_frmLog()) {
            m_h.currentTab = previous;
        } else if (tab == 2) {
            Load_LogDetsGrid();
            // A receipt without lines goes straight to entering the first one. A failed read is
            // not open, so it is not taken for an empty receipt.
            if (m_lines.isOpen() && m_lines.RecordCount() == 0 && m_s.openLine)
                addLine();
        } else if (textOf(rstLog, "LogType") == kDebitMemo) {
            // Tab 3 is not for a debit memo, which is sent back to the first tab.
            m_h.currentTab = 0;
        }
    }
    busy = 0;
}

// Only sets the tab; unlike SSTab1_Click it neither saves the header nor reads totals or lines.
void ReceiptLogic::showTab(int tab) { m_h.currentTab = tab; }

// Saves first, so that what is chosen from the menu works on the stored header; false means the
// save was refused.
bool ReceiptLogic::contextMenu() { return Save_frmLog(); }

} // namespace quiv::desk::receiving
