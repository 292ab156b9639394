#include "desk/receiving/receipt/ReceiptLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/FieldList.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/AdjReasons.h"
#include "dataserver/stock/StockSql.h"
#include "desk/common/Access.h"
#include "desk/common/Lookups.h"
#include "desk/common/Reports.h"
#include "desk/shell/Globals.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/CommandGuard.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <optional>
#include <utility>

namespace quiv::desk::receiving {

using common::EditMode;

namespace {

const QString kTxtName = QStringLiteral("txtFields");
const QString kCmbName = QStringLiteral("cmbFields");
const QString kGridName = QStringLiteral("gridLogDets");
const QString kReceipt = QStringLiteral("Receipt");
const QString kPreReceipt = QStringLiteral("PreReceipt");
const QString kPO = QStringLiteral("PO");
const QString kDebitMemo = QStringLiteral("DebitMemo");
const QString kDeleted = QStringLiteral("DELETED");
// The edit mode of the audit row an override of the closed period leaves.
const QString kPeriodOverride = QStringLiteral("PeriodOverride");
const QString kCommitted = QStringLiteral("Product is committed to Orders. Cannot Delete!");

// A check refused inside the save's transaction: the message, and the box that takes the focus.
struct Refusal
{
    QString message;
    QString array;
    int index = -1;
};

const QLocale &amountLocale()
{
    static const QLocale l(QLocale::English, QLocale::UnitedStates);
    return l;
}

// A number typed in a box: digit grouping allowed; nothing for an empty box or other text.
std::optional<double> number(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char(','));
    t = t.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double d = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// The number at the start of a text, 0 when there is none (1,250 counts as 1250).
double leadingNumber(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char(','));
    static const QRegularExpression re(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const auto m = re.match(t);
    return m.hasMatch() ? QLocale::c().toDouble(m.captured(0).trimmed()) : 0.0;
}

QString twoDecimals(double v) { return QLocale::c().toString(v, 'f', 2); }

Variant fieldOf(const Recordset &r, const char *column)
{
    const QString name = QLatin1String(column);
    if (!r.isOpen() || r.eof() || !r.hasField(name))
        return Variant::null();
    return r.Fields(name);
}

QString textOf(const Recordset &r, const char *column)
{
    const Variant v = fieldOf(r, column);
    return v.isNull() || v.isEmpty() ? QString() : v.toString();
}

bool flagOf(const Recordset &r, const char *column)
{
    const Variant v = fieldOf(r, column);
    return !v.isNull() && !v.isEmpty() && v.toLong() != 0;
}

Variant dateOf(const QDateTime &d) { return d.isValid() ? Variant(d) : Variant::null(); }

QString shortDate(const QDateTime &d)
{
    return d.isValid() ? d.toString(QStringLiteral("M/d/yyyy")) : QString();
}

// The general date form: the date, and the time when it has one.
QString generalDate(const QDateTime &d)
{
    if (!d.isValid())
        return {};
    if (d.time() == QTime(0, 0))
        return shortDate(d);
    return d.toString(QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

// A date typed by the user: the usual forms, with the time of day when one was typed.
QDateTime typedDate(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *f : {"M/d/yyyy h:mm:ss AP", "M/d/yyyy h:mm AP", "M/d/yyyy H:mm:ss",
                          "M/d/yyyy H:mm", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm"}) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    for (const char *f : {"M/d/yyyy", "M/d/yy", "yyyy-MM-dd"}) {
        QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid()) {
            if (d.year() < 1950)
                d = d.addYears(100);
            return QDateTime(d, QTime(0, 0));
        }
    }
    return {};
}

} // namespace

ReceiptHooks &ReceiptHooks::instance()
{
    static ReceiptHooks hooks;
    return hooks;
}

ReceiptLogic::Services ReceiptLogic::fromGlobals()
{
    Services s;
    s.common = common::fromGlobals();
    s.transDatesOverride = g().gTransDatesOverride;
    s.allowDeleteLogDet = flagOf(g().rstUser, "UserAllowDeleteLogDet");
    s.openForm = [](const QString &name, const OpenRequest &request) {
        return FormRegistry::instance().open(name, request) != nullptr;
    };
    s.hasForm = [](const QString &name) { return FormRegistry::instance().has(name); };
    const ReceiptHooks &h = ReceiptHooks::instance();
    s.confirmReceipt = h.confirmReceipt;
    s.createPreReceipt = h.createPreReceipt;
    s.sendReceiptEMail = h.sendReceiptEMail;
    s.createOrderFromReceipt = h.createOrderFromReceipt;
    return s;
}

ReceiptLogic::ReceiptLogic(Services services) : m_s(std::move(services))
{
    look.cmdVisible.fill(true);
    look.cmdEnabled.fill(true);
    look.cmdCaption = {QStringLiteral("     &Save and Close"),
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
    look.chkVisible.fill(true);
    look.chkVisible[3] = false; // "FA Blue Printed (DNR)" is hidden as designed
    look.chkEnabled.fill(true);
    look.chkEnabled[6] = false;
    look.txtVisible.fill(true);
    look.txtVisible[8] = false;
    look.txtEnabled.fill(true);
    for (int i : {1, 7, 8, 9, 10, 11, 12, 13, 14, 22})
        look.txtEnabled[i] = false;
    look.dtpVisible.fill(true);
    look.totalsHeading =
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

qint64 ReceiptLogic::logID() const
{
    const Variant v = fieldOf(rstLog, "LogID");
    return v.isNull() ? 0 : v.toLong();
}

ReceiptLogic::Focus ReceiptLogic::takeFocusRequest()
{
    Focus f = m_focus;
    m_focus = {};
    return f;
}

QString ReceiptLogic::setting(const char *column) const { return textOf(m_settings, column); }

bool ReceiptLogic::settingOn(const char *column) const { return flagOf(m_settings, column); }

bool ReceiptLogic::commandAvailable(int index) const
{
    switch (index) {
    case 4:
        return m_s.hasForm && m_s.hasForm(QStringLiteral("Show_ReceiptSearch"));
    case 6:
        return logType() != kPO || bool(m_s.createPreReceipt);
    case 7:
        return bool(m_s.sendReceiptEMail);
    case 11:
        return bool(m_s.createOrderFromReceipt);
    case 12:
        return bool(m_s.confirmReceipt);
    default:
        return index >= 0 && index < kCmd;
    }
}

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
    m_settings = queries::settings(c);
    m_lists[0] = queries::warehouses(c);
    m_lists[2] = queries::codes(c, QStringLiteral("RecDonationType"));
    m_lists[3] = queries::codes(c, QStringLiteral("RecDel"));
    m_lists[4] = queries::receiptTypes(c);
    m_foodDrives = queries::foodDrives(c);
    ++m_listsVersion;

    const Variant begin = fieldOf(m_settings, "ReceiptRefBegin");
    look.referenceEnabled =
        !((begin.isNull() || begin.toLong() != -1) && settingOn("LockReferences"));

    // The site's relabelling: captions of labels, hidden labels and fields.
    Recordset f = c.query(QStringLiteral(
        "SELECT DataName, DataNumber, DataVisible, LabelName, LabelNumber, LabelChange, "
        "LabelDescription FROM tblField WHERE FormName = 'frmReceipt' AND (LabelChange = 1 OR "
        "DataVisible = 0)"));
    for (; !f.eof(); f.MoveNext()) {
        const bool visible = f.Fields(2).toLong() != 0;
        const bool named =
            f.Fields(3).toString().compare(QLatin1String("NONE"), Qt::CaseInsensitive) != 0;
        const int label = int(f.Fields(4).toLong());
        if (!visible && named)
            look.labelHidden.insert(label);
        if (f.Fields(5).toLong() != 0 && named) {
            look.labelCaption.insert(label, f.Fields(6).toString());
            if (label == 12)
                look.totalsHeading = f.Fields(6).toString();
        }
        if (visible)
            continue;
        const QString name = f.Fields(0).toString();
        const int i = int(f.Fields(1).toLong());
        if (name == QLatin1String("txtFields") && i >= 0 && i < kTxt)
            look.txtVisible[i] = false;
        else if (name == QLatin1String("chkFields") && i >= 0 && i < kChk) {
            look.chkVisible[i] = false;
            chkTags[i] = QStringLiteral("WLB");
        }
    }
    booChanged = false;
}

// ---- Opening

bool ReceiptLogic::Pop_frmForm(const OpenRequest &request)
{
    if (!common::Check_Permission(m_s.common, QStringLiteral("mnuMaintReceipt"), true))
        return false;
    busy = 1;
    PassParent = request.parent;
    PassInteropIndex = request.pass.value(QStringLiteral("PassInteropIndex")).toInt();
    PassInteropBand = request.pass.value(QStringLiteral("PassInteropBand")).toInt();
    PassInteropID = request.pass.value(QStringLiteral("PassInteropID")).toInt();
    releaseLock();

    PassSelected = request.selected;
    QString verb =
        PassSelected.isNull() || PassSelected.isEmpty() ? QString() : PassSelected.toString();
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
        if (!numeric)
            throw DataServerError(13, QStringLiteral("frmReceipt"),
                                  QStringLiteral("Type mismatch"));
        strLockUser = m_s.common.userName;
        if (!m_s.common.dataServer()
                 .RecordLockAdd(queries::kLockTable, strLockUser, QString::number(key))
                 .toBool()
            && takeOverRefused(key)) {
            busy = 0;
            return false;
        }
        const Recordset row = queries::header(conn(), key);
        if (row.eof()) {
            m_s.common.dataServer().RecordLockRemove(queries::kLockTable, m_s.common.userName,
                                                     QString::number(key));
            throw DataServerError(3021, QStringLiteral("frmReceipt"),
                                  QStringLiteral("No current record."));
        }
        strLogSQL = QStringLiteral("SELECT * FROM tblLog WHERE LogID = ") + sql::number(key);
        rstLog = row;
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

void ReceiptLogic::New_frmLog()
{
    setPointer(true);
    strLogSQL = QStringLiteral("SELECT * FROM tblLog WHERE LogID = 0");
    editMode = EditMode::AddNew;
    // Nothing of the header shown before may be taken for the new one.
    rstLog = Recordset();
    strNewRef.clear();
    Load_frmLog();
    requestFocus(kCmbName, 1);
}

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

bool ReceiptLogic::Form_Unload()
{
    if (busy != 0)
        return false;
    setPointer(true);
    return unloadEntry();
}

void ReceiptLogic::Form_Activate()
{
    busy = 0;
    if (editMode == EditMode::Update && !booChanged && rstDonor.isOpen() && !rstDonor.eof()) {
        cmbFields[1].bound = textOf(rstDonor, "DonorID");
        cmbFields[1].text = textOf(rstDonor, "DonorRef");
    }
}

void ReceiptLogic::Form_Deactivate()
{
    askOnLeaving(QStringLiteral("Do you want to save changes to Log No= ") + txtFields[0]
                 + QStringLiteral("?"));
}

// ---- Display

void ReceiptLogic::setComboKey(int index, const QString &key)
{
    Combo &c = cmbFields[index];
    c.bound = key;
    c.text.clear();
    for (const queries::ListRow &r : m_lists[index])
        if (r.key == key)
            c.text = r.name;
}

void ReceiptLogic::setComboText(int index, const QString &text)
{
    Combo &c = cmbFields[index];
    c.text = text;
    c.bound.clear();
    for (const queries::ListRow &r : m_lists[index])
        if (r.name.compare(text, Qt::CaseInsensitive) == 0) {
            c.bound = r.key;
            break;
        }
}

void ReceiptLogic::resetControls()
{
    for (QString &t : txtFields)
        t.clear();
    chkFields.fill(0);
    for (Combo &c : cmbFields) {
        c.text.clear();
        c.bound.clear();
    }
    dtpFields[2] = QDateTime();
    dtpFields[3] = QDateTime();
    cmbFields[0].enabled = false;
    look.cmdEnabled[12] = true;
    look.cmdEnabled[11] = true;
    currentTab = 0;
    look.status.clear();
    look.order.clear();
    look.cmdVisible[9] = settingOn("UseBarCode");
    m_lines = Recordset();
    // Filling the boxes counts as editing them until the load ends.
    booChanged = true;
}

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
        cmbFields1[0] = type;
    typeTag = type == kDebitMemo ? textOf(r, "InternalLogRef") : QString();
    txtFields[0] = textOf(r, "LogRef");
    const Variant donor = fieldOf(r, "DonorID");
    if (!donor.isNull()) {
        qint64 id = donor.toLong();
        Load_DonorDefaults(id);
    }
    // An empty column leaves the box as the donor look-up filled it.
    if (!fieldOf(r, "OriginCity").isNull())
        txtFields[2] = textOf(r, "OriginCity");
    txtFields[3] = textOf(r, "DeliveredBy");
    if (!fieldOf(r, "TotalFreight").isNull())
        txtFields[4] = twoDecimals(fieldOf(r, "TotalFreight").toDouble());
    txtFields[5] = textOf(r, "SecHarvNo");
    txtFields[6] = textOf(r, "Comment");
    txtFields[7] = textOf(r, "TotalPounds");
    txtFields[8] = textOf(r, "EnteredBy");
    chkFields[0] = flagOf(r, "FromOffSite");
    chkFields[1] = flagOf(r, "PrintedReceipt");
    chkFields[2] = flagOf(r, "PrintedNotice");
    chkFields[3] = flagOf(r, "PrintedSHBlue");
    chkFields[5] = flagOf(r, "Approved");
    txtFields[14] = textOf(r, "ApprovedBy");
    const bool approver =
        common::Check_Permission(m_s.common, QStringLiteral("mnuMaintPOApproval"), false);
    look.chkEnabled[5] = approver;
    look.approvedByLabelEnabled = approver;
    setComboKey(0, textOf(r, "WarehouseID"));
    if (fieldOf(r, "WarehouseID").toLong() != m_s.common.warehouseID)
        dlg().inform(QStringLiteral("Warning: This receipt's warehouse is not the same as the "
                                    "one you logged into. This is just a warning."),
                     {}, Dialogs::Icon::Information);
    cmbFields[0].tag = textOf(r, "EntryOrigin");
    setComboText(2, textOf(r, "DonationType"));
    const QString status = textOf(r, "DeliveryStatusID");
    if (deliveryStatuses().contains(status))
        cmbFields1[1] = status;
    setComboText(3, textOf(r, "DeliveryMethodID"));
    setComboKey(4, textOf(r, "ReceiptTypeID"));
    if (!fieldOf(r, "LogDate").isNull())
        dtpFields[0] = fieldOf(r, "LogDate").toDate();
    if (!fieldOf(r, "ExpectedDate").isNull())
        dtpFields[1] = fieldOf(r, "ExpectedDate").toDate();
    const qint64 drive = fieldOf(r, "FoodDriveID").toLong();
    if (drive != 0) {
        const QString name = queries::foodDriveName(conn(), drive);
        if (!name.isEmpty())
            cmbFields1[2] = name;
    }
    if (!fieldOf(r, "ContainerPUDDate").isNull())
        dtpFields[2] = fieldOf(r, "ContainerPUDDate").toDate();
    if (textOf(r, "Comment") == kDeleted || type == kDebitMemo)
        look.status = type == kDebitMemo
                          ? QStringLiteral("Debit Memo for ") + textOf(r, "InternalLogRef")
                          : QStringLiteral("VOIDED!");
    chkFields[4] = flagOf(r, "Closed");
    const bool confirmed = flagOf(r, "LogConfirmed");
    if (confirmed && type == kReceipt)
        look.status =
            QStringLiteral("Confirmed on ") + generalDate(fieldOf(r, "ConfirmedDate").toDate());
    strLogRef = txtFields[0];
    m_auditMode = EditMode::Update;
    if (queries::blueToA2H(conn(), logID()))
        chkFields[6] = 1;
    txtFields[15] = textOf(r, "Barrels");
    txtFields[16] = textOf(r, "Cans");
    txtFields[17] = textOf(r, "Boxes");
    txtFields[18] = textOf(r, "Totes");
    txtFields[19] = textOf(r, "Bags");
    txtFields[20] = textOf(r, "MoneyBox");
    if (!fieldOf(r, "DonationAmount").isNull())
        txtFields[21] = amountLocale().toString(fieldOf(r, "DonationAmount").toDouble(), 'f', 2);
    txtFields[22] = textOf(r, "EnteredBy");
    if (!fieldOf(r, "FoodDriveEndDate").isNull())
        dtpFields[3] = fieldOf(r, "FoodDriveEndDate").toDate();
    chkFields[7] = flagOf(r, "RetailPUD");
    chkFields[8] = flagOf(r, "FoodDrive");
    if (confirmed)
        look.cmdEnabled[12] = false;
    const QString order = queries::orderFromReceipt(conn(), logID());
    if (!order.isEmpty()) {
        look.order = QStringLiteral("See Order ") + order;
        look.cmdEnabled[11] = false;
    }
    Calc_LogTotals();
    requestFocus(kTxtName, 2);
    booChanged = false;
}

void ReceiptLogic::newDefaults()
{
    txtFields[7] = QStringLiteral("0");
    txtFields[12] = QStringLiteral("0");
    txtFields[13] = QStringLiteral("0");
    txtFields[11].clear();
    txtFields[8] = m_s.common.userName;
    setComboKey(0, QString::number(m_s.common.warehouseID));
    cmbFields[0].tag = QStringLiteral("Orvindale");
    const QString verb =
        PassSelected.isNull() || PassSelected.isEmpty() ? QString() : PassSelected.toString();
    if (verb == QLatin1String("NewPO"))
        cmbFields1[0] = kPO;
    else if (verb == QLatin1String("NewLog"))
        cmbFields1[0] = kReceipt;
    else if (verb == QLatin1String("NewPreLog"))
        cmbFields1[0] = kPreReceipt;
    else if (verb == QLatin1String("NewDebitMemo"))
        cmbFields1[0] = kDebitMemo;
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    dtpFields[0] = today;
    dtpFields[1] = today;
    dtpFields[2] = QDateTime();
    dtpFields[3] = QDateTime();
    cmbFields1[1] = setting("CustomerType") == QLatin1String("KELM") ? QStringLiteral("Pickup")
                                                                     : QStringLiteral("Delivery");
    cmbFields1[2].clear();
    cmbFields[0].enabled = true;
    if (!m_lists[2].isEmpty())
        setComboKey(2, m_lists[2].first().key);
    if (!m_lists[3].isEmpty())
        setComboKey(3, m_lists[3].first().key);
    setComboKey(4, QStringLiteral("1"));
    for (int i = 15; i <= 20; ++i)
        txtFields[i] = QStringLiteral("0");
    txtFields[14].clear();
    lngPrevDonor = 0;
    m_auditMode = EditMode::None;
    rstDonor = Recordset();
}

void ReceiptLogic::layoutByType()
{
    const QString t = cmbFields1[0];
    Look &l = look;
    auto approval = [&](bool shown) {
        l.chkVisible[5] = shown;
        l.txtVisible[14] = shown;
        l.approvedByLabelVisible = shown;
    };
    if (t == kPreReceipt) {
        l.totalsHeading = QStringLiteral("Expected Receipt LBS ");
        l.dtpVisible[1] = true;
        l.cmdVisible[6] = true;
        l.cmdCaption[6] = QStringLiteral("Receive");
        l.cmdVisible[7] = true;
        l.cmdCaption[7] = QStringLiteral("EMail Receipt");
        l.cmdVisible[10] = true;
        l.cmdVisible[11] = true;
        l.cmdVisible[12] = false;
        l.chkVisible[1] = l.chkVisible[2] = true;
        l.chkVisible[4] = false;
        l.chkVisible[6] = false;
        approval(false);
    } else if (t == kReceipt || t == kDebitMemo) {
        l.totalsHeading = QStringLiteral("Total LBS");
        l.dtpVisible[1] = false;
        l.cmdVisible[6] = false;
        l.cmdVisible[7] = true;
        l.cmdCaption[7] = QStringLiteral("EMail Receipt");
        l.cmdVisible[10] = true;
        l.cmdVisible[11] = true;
        l.cmdVisible[12] = true;
        if (settingOn("UseGLInventory"))
            l.deleteVisible = false;
        l.chkVisible[1] = l.chkVisible[2] = true;
        l.chkVisible[4] = false;
        l.chkVisible[6] = chkTags[6].isEmpty();
        approval(false);
    } else if (t == kPO) {
        l.cmdVisible[6] = true;
        l.cmdCaption[6] = QStringLiteral("Create PreReceipt");
        l.cmdVisible[7] = true;
        l.cmdCaption[7] = QStringLiteral("EMail PO");
        l.cmdVisible[8] = false;
        l.cmdVisible[9] = false;
        l.cmdVisible[10] = false;
        l.cmdVisible[11] = false;
        l.cmdVisible[12] = false;
        l.chkVisible[1] = l.chkVisible[2] = false;
        l.chkVisible[4] = true;
        l.chkVisible[6] = false;
        approval(true);
        l.txtEnabled[14] = false;
    }
}

// ---- Donor

void ReceiptLogic::Load_DonorDefaults(qint64 &donorID)
{
    Combo &box = cmbFields[1];
    try {
        if (donorID == 0) {
            Variant key;
            QString message;
            common::Find_Donor(m_s.common, Variant(box.text), key, message);
            if (!message.isEmpty()) {
                dlg().inform(message, {}, Dialogs::Icon::Warning);
                requestFocus(kCmbName, 1);
                return;
            }
            if (!key.isNull() && !key.isEmpty())
                donorID = key.toLong();
        }
        Recordset row;
        if (donorID != 0) {
            row = queries::donorByID(conn(), donorID);
            if (row.eof())
                throw DataServerError(3021, QStringLiteral("frmReceipt"),
                                      QStringLiteral("No current record."));
        } else {
            row = queries::donorByRef(conn(), box.text);
            if (row.eof()) {
                bool whole = false;
                const qint64 n = box.text.trimmed().toLongLong(&whole);
                if (!whole)
                    throw DataServerError(13, QStringLiteral("frmReceipt"),
                                          QStringLiteral("Type mismatch"));
                row = queries::donorByRef(conn(),
                                          QString::number(n).rightJustified(6, QLatin1Char('0')));
                if (row.eof()) {
                    dlg().inform(QStringLiteral("Not on File!"), {}, Dialogs::Icon::Warning);
                    requestFocus(kCmbName, 1);
                    return;
                }
            }
        }
        const qint64 found = row.Fields(QStringLiteral("DonorID")).toLong();
        if (editMode == EditMode::AddNew && (flagOf(row, "Suspended") || flagOf(row, "Inactive"))) {
            rstDonor = row;
            dlg().inform(QStringLiteral("Donor is suspended or inactive!"), {},
                         Dialogs::Icon::None);
            requestFocus(kCmbName, 1);
            return;
        }
        rstDonor = row;
        box.bound = QString::number(found);
        if (booChanged) {
            box.text = textOf(row, "DonorRef");
            txtFields[1] = textOf(row, "DonorName");
            txtFields[2] = textOf(row, "City");
        }
        if (editMode == EditMode::AddNew) {
            txtFields[6] = textOf(row, "Comments");
            setComboKey(4, textOf(row, "ReceiptTypeID"));
            if (flagOf(row, "DefaultRetailPUD"))
                chkFields[7] = 1;
            if (flagOf(row, "DefaultFoodDrive"))
                chkFields[8] = 1;
            setComboKey(2, textOf(row, "DefRecDonationType"));
            setComboKey(3, textOf(row, "DefDeliveryMethodID"));
            const qint64 last = queries::lastDonorWarehouse(conn(), found);
            if (last != 0 && settingOn("receiptWarehouseWarn")
                && cmbFields[0].bound.toLongLong() != last
                && dlg().askYesNo(
                    QStringLiteral("The warehouse selected for this receipt is different from "
                                   "the warehouse used on the last receipt from this donor. "
                                   "\r\n\r\nDo you want to use the warehouse from the last "
                                   "receipt for this donor?"),
                    QStringLiteral("Change Warehouse")))
                setComboKey(0, QString::number(last));
        }
        if (lngPrevDonor != 0 && lngPrevDonor != found) {
            m_s.common.dataServer().Update_LastDonation(long(lngPrevDonor));
            m_s.common.dataServer().Update_LastDonation(long(found));
        }
        lngPrevDonor = found;
        donorID = found;
    } catch (const DataServerError &) {
        dlg().inform(QStringLiteral("Not on File! - ERROR"), {}, Dialogs::Icon::Warning);
        requestFocus(kCmbName, 1);
    }
}

// ---- Save

bool ReceiptLogic::periodAllows(const QDate &date, const QString &message)
{
    const QDateTime close = fieldOf(m_settings, "TransCloseDate").toDate();
    const QDateTime end = fieldOf(m_settings, "TransEndDate").toDate();
    const bool outside =
        (close.isValid() && date <= close.date()) || (end.isValid() && date >= end.date());
    if (!outside)
        return true;
    setPointer(false);
    dlg().inform(message, {}, Dialogs::Icon::None);
    if (!m_s.transDatesOverride)
        return false;
    if (!dlg().askYesNoDefaultNo(QStringLiteral("Do you want to override the close/end date?")))
        return false;
    // The override leaves its own audit row with the write it allows.
    m_overridden = true;
    return true;
}

bool ReceiptLogic::checkHeader()
{
    bool whole = false;
    const qint64 warehouse = cmbFields[0].bound.toLongLong(&whole);
    if (whole && queries::warehouseInactive(conn(), warehouse)) {
        setPointer(false);
        dlg().inform(QStringLiteral("This warehouse is inactive!"), {}, Dialogs::Icon::None);
        return false;
    }
    setPointer(false);
    if (cmbFields1[0].isEmpty()) {
        dlg().inform(QStringLiteral("Type cannot be blank!"), {}, Dialogs::Icon::Warning);
        return false;
    }
    if (cmbFields[1].text.isEmpty()) {
        dlg().inform(QStringLiteral("Donor No cannot be blank!"), {}, Dialogs::Icon::Warning);
        requestFocus(kCmbName, 1);
        return false;
    }
    // A typed donor the box never resolved is resolved now: the header never stores a donor
    // key that is not on file.
    const auto donorResolved = [this] {
        return rstDonor.isOpen() && !rstDonor.eof()
               && textOf(rstDonor, "DonorID") == cmbFields[1].bound;
    };
    if (!donorResolved()) {
        qint64 donor = 0;
        Load_DonorDefaults(donor);
        if (!donorResolved())
            return false;
    }
    if (flagOf(rstDonor, "Suspended")) {
        dlg().inform(QStringLiteral("Donor is Suspended!"), {}, Dialogs::Icon::Warning);
        requestFocus(kCmbName, 1);
        return false;
    }
    if (txtFields[0].isEmpty()) {
        Variant ref;
        m_s.common.dataServer().Get_NewRef(QStringLiteral("RECEIPT"), ref);
        strNewRef = ref.toString();
        if (strNewRef != QLatin1String("NoRef")) {
            if (cmbFields1[0] == kDebitMemo)
                txtFields[0] = settingOn("CRDMAsSuffix") ? strNewRef + QStringLiteral("DB")
                                                         : QStringLiteral("DB") + strNewRef;
            else
                txtFields[0] = strNewRef;
        }
    }
    if (txtFields[0].isEmpty()) {
        dlg().inform(QStringLiteral("Please enter a receipt reference!"), {},
                     Dialogs::Icon::Warning);
        requestFocus(kTxtName, 0);
        return false;
    }
    if (cmbFields[4].text.isEmpty()) {
        dlg().inform(QStringLiteral("Please enter an originated code!"), {},
                     Dialogs::Icon::Warning);
        requestFocus(kCmbName, 4);
        return false;
    }
    const QDateTime stored = fieldOf(rstLog, "LogDate").toDate();
    if (!(editMode == EditMode::Update && stored.isValid() && stored == dtpFields[0])) {
        const QDateTime close = fieldOf(m_settings, "TransCloseDate").toDate();
        const QDateTime end = fieldOf(m_settings, "TransEndDate").toDate();
        if (!periodAllows(dtpFields[0].date(), QStringLiteral("The Log Date is outside the period ")
                                                   + shortDate(close) + QStringLiteral(" to ")
                                                   + shortDate(end) + QStringLiteral(".")))
            return false;
    }
    if (!txtFields[21].isEmpty() && !number(txtFields[21])) {
        dlg().inform(QStringLiteral("Please enter a valid amount!"), {}, Dialogs::Icon::None);
        requestFocus(kTxtName, 21);
        return false;
    }
    // The blue-receipt check only warns.
    if (queries::lacksBlueReceiptDonorID(conn(), cmbFields[4].bound, cmbFields[1].bound))
        dlg().inform(QStringLiteral("Please enter a Feeding America Donor ID for this donor!"), {},
                     Dialogs::Icon::Warning);
    return true;
}

void ReceiptLogic::writeHeader(qint64 &newKey)
{
    const bool addNew = editMode == EditMode::AddNew;
    const qint64 shown = addNew ? 0 : logID();
    const QString user = m_s.common.userName;
    clsDataServer &data = m_s.common.dataServer();
    const auto flag = [&](int i) { return Variant(chkFields[i] == 1 ? 1 : 0); };
    const auto whole = [&](int i) {
        return Variant(qint64(std::llround(leadingNumber(txtFields[i]))));
    };
    Recordset written;

    perform(conn(), [&] {
        // The donor: the box's key, or the donor whose reference the box holds.
        qint64 donor = 0;
        bool numeric = false;
        const Combo &box = cmbFields[1];
        donor = box.bound.toLongLong(&numeric);
        if (!numeric || box.bound == box.text) {
            const Recordset d = queries::donorByRef(conn(), box.text);
            if (!d.eof())
                donor = d.Fields(QStringLiteral("DonorID")).toLong();
            else if (!numeric)
                throw Refusal{QStringLiteral("Donor Not On File!"), kCmbName, 1};
        }
        qint64 foodDrive = 0;
        if (!cmbFields1[2].isEmpty())
            for (const queries::ListRow &r : m_foodDrives)
                if (r.name == cmbFields1[2]) {
                    foodDrive = r.key.toLongLong();
                    break;
                }
        const QString typeKey = cmbFields[4].bound;
        const qint64 receiptType =
            typeKey.isEmpty() || typeKey == QLatin1String("0") ? 1 : typeKey.toLongLong();
        const QString enteredBy = !txtFields[22].isEmpty() && txtFields[22] != txtFields[8]
                                      ? txtFields[22]
                                      : txtFields[8];
        const qint64 warehouse = cmbFields[0].bound.toLongLong(&numeric);
        if (!numeric)
            throw DataServerError(13, QStringLiteral("frmReceipt"),
                                  QStringLiteral("Type mismatch"));

        FieldList f;
        f.add(QStringLiteral("LogType"), cmbFields1[0]);
        f.add(QStringLiteral("LogRef"), txtFields[0]);
        f.add(QStringLiteral("DonorID"), Variant(donor));
        f.add(QStringLiteral("OriginCity"), txtFields[2]);
        f.add(QStringLiteral("DeliveredBy"), txtFields[3]);
        f.add(QStringLiteral("TotalFreight"), Variant(leadingNumber(txtFields[4])));
        f.add(QStringLiteral("SecHarvNo"), txtFields[5]);
        f.add(QStringLiteral("Comment"), txtFields[6]);
        f.add(QStringLiteral("FromOffSite"), flag(0));
        f.add(QStringLiteral("WarehouseID"), Variant(warehouse));
        f.add(QStringLiteral("DonationType"), cmbFields[2].text);
        f.add(QStringLiteral("DeliveryStatusID"), cmbFields1[1]);
        f.add(QStringLiteral("DeliveryMethodID"), cmbFields[3].text);
        f.add(QStringLiteral("ReceiptTypeID"), Variant(receiptType));
        f.add(QStringLiteral("LogDate"), dateOf(dtpFields[0]));
        f.add(QStringLiteral("PrintFlag"), Variant(0));
        f.add(QStringLiteral("PrintedReceipt"), flag(1));
        f.add(QStringLiteral("PrintedNotice"), flag(2));
        f.add(QStringLiteral("PrintedSHBlue"), flag(3));
        f.add(QStringLiteral("ExpectedDate"), dateOf(dtpFields[1]));
        f.add(QStringLiteral("EnteredBy"), enteredBy);
        f.add(QStringLiteral("Closed"), flag(4));
        f.add(QStringLiteral("EntryOrigin"), cmbFields[0].tag);
        f.add(QStringLiteral("Approved"), flag(5));
        f.add(QStringLiteral("InternalLogRef"), cmbFields1[0] == kDebitMemo ? typeTag : QString());
        f.add(QStringLiteral("FoodDriveID"), Variant(foodDrive));
        f.add(QStringLiteral("ContainerPUDDate"), dateOf(dtpFields[2]));
        f.add(QStringLiteral("Barrels"), whole(15));
        f.add(QStringLiteral("Cans"), whole(16));
        f.add(QStringLiteral("Boxes"), whole(17));
        f.add(QStringLiteral("Totes"), whole(18));
        f.add(QStringLiteral("Bags"), whole(19));
        f.add(QStringLiteral("MoneyBox"), whole(20));
        f.add(QStringLiteral("RetailPUD"), flag(7));
        f.add(QStringLiteral("FoodDrive"), flag(8));
        f.add(QStringLiteral("FoodDriveEndDate"), dateOf(dtpFields[3]));
        f.add(QStringLiteral("DonationAmount"), Variant(number(txtFields[21]).value_or(0.0)));
        f.add(QStringLiteral("ApprovedBy"), txtFields[14]);

        if (!addNew) {
            const QString holder = queries::otherLockHolder(conn(), shown, user);
            if (!holder.isEmpty())
                throw Refusal{QStringLiteral("This receipt is locked by ") + holder
                                  + QStringLiteral(". Your changes were not saved."),
                              {},
                              -1};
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
        if (addNew || txtFields[0].compare(textOf(rstLog, "LogRef"), Qt::CaseInsensitive) != 0) {
            queries::lockReferences(conn());
            if (queries::referenceTaken(conn(), txtFields[0], shown))
                throw Refusal{QStringLiteral("This Receipt Ref is already in use. Please select "
                                             "another!"),
                              kTxtName, 0};
        }
        QList<Variant> keys;
        data.PutRst(strLogSQL, f, f.count(), common::editModeName(editMode),
                    {QStringLiteral("LogID")}, 1, &keys);
        newKey = addNew ? keys.value(0).toLong() : shown;
        if (m_overridden)
            queries::writeAudit(conn(), newKey, user, kPeriodOverride);
        written = queries::header(conn(), newKey);
        if (addNew) {
            QString me = user;
            data.RecordLockAdd(queries::kLockTable, me, QString::number(newKey));
        }
    });
    rstLog = written;
}

bool ReceiptLogic::Save_frmLog()
{
    if (!booChanged)
        return true;
    m_overridden = false;
    try {
        if (!checkHeader())
            return false;
    } catch (const DataServerError &e) {
        setPointer(false);
        dlg().inform(QString::number(e.number()) + QStringLiteral(" ' ") + e.description(), {},
                     Dialogs::Icon::None);
        return false;
    }
    setPointer(true);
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
    } catch (const DataServerError &e) {
        // Nothing of the save stays: the form keeps its mode and values and may save again.
        busy = 0;
        setPointer(false);
        dlg().inform(QString::number(e.number()) + QStringLiteral(" ' ") + e.description(), {},
                     Dialogs::Icon::None);
        return false;
    }
    strLogSQL = QStringLiteral("SELECT * FROM tblLog WHERE LogID = ") + sql::number(key);
    if (addNew) {
        strLockUser = m_s.common.userName;
        PassSelected = Variant(key);
        m_auditMode = EditMode::AddNew;
    } else {
        m_auditMode = EditMode::Update;
    }
    strLogRef = txtFields[0];
    booChanged = false;
    editMode = EditMode::Update;
    cmbFields[0].enabled = false;
    busy = 0;
    setPointer(false);
    return true;
}

// ---- Commands

ReceiptLogic::After ReceiptLogic::cmdAction_Click(int index)
{
    if (busy != 0 || index < 0 || index >= kCmd || !commandAvailable(index))
        return After::Stay;
    static constexpr bool savesFirst[kCmd] = {true,  false, true, false, false, true, true,
                                              false, true,  true, true,  true,  true};
    if (savesFirst[index] && !Save_frmLog())
        return After::Stay;
    After after = After::Stay;
    try {
        switch (index) {
        case 0:
            releaseLock();
            after = After::Unload;
            break;
        case 1:
            voidReceipt(after);
            break;
        case 2:
            if (settingOn("UseBarCode") && cmbFields1[0] == kReceipt) {
                dlg().inform(QStringLiteral("You are using the Bar Code Option. Please enter a "
                                            "Pre-Receipt!"),
                             QStringLiteral("New Receipt"), Dialogs::Icon::Information);
                break;
            }
            releaseLock();
            New_frmLog();
            break;
        case 3:
            if (editMode != EditMode::AddNew)
                Load_frmLog();
            break;
        case 4: {
            OpenRequest r;
            r.pass.insert(QStringLiteral("Mode"), QString());
            m_s.openForm(QStringLiteral("Show_ReceiptSearch"), r);
            break;
        }
        case 5:
            printReport(false);
            break;
        case 6:
            receive(after);
            break;
        case 7:
            eMail();
            break;
        case 8:
            printPalletTags();
            break;
        case 9:
            viewPalletIDs();
            break;
        case 10:
            printReport(true);
            break;
        case 11:
            createOrder();
            break;
        case 12:
            confirm(after);
            break;
        }
    } catch (const DataServerError &e) {
        busy = 0;
        dlg().inform(QString::number(e.number()) + QStringLiteral(", ") + e.description(), {},
                     Dialogs::Icon::None);
        setPointer(false);
    }
    return after;
}

void ReceiptLogic::voidReceipt(After &after)
{
    if (editMode == EditMode::AddNew || txtFields[0].isEmpty()) {
        booChanged = false;
        after = After::Unload;
        return;
    }
    const qint64 key = logID();
    PgConnection &c = conn();
    if (!m_s.allowDeleteLogDet && textOf(rstLog, "LogType") != kPreReceipt
        && !c.query(QStringLiteral("SELECT 1 FROM tblLogDet WHERE LogID = $1 LIMIT 1"), {key})
                .eof()) {
        dlg().inform(QStringLiteral("Your system configuration does not allow you to delete "
                                    "receipts! You must go to each line and set the quantity to "
                                    "zero."),
                     {}, Dialogs::Icon::Warning);
        return;
    }
    // Stock committed to an agency order or to a food-box order stays where it is.
    const QString committed = QStringLiteral("SELECT 1 FROM tblLogDetDet WHERE LogID = $1 AND "
                                             "(OrderDetID <> 0 OR FBODetID <> 0) LIMIT 1");
    if (!c.query(committed, {key}).eof()) {
        dlg().inform(kCommitted, {}, Dialogs::Icon::Warning);
        return;
    }
    m_overridden = false;
    const QDateTime date = fieldOf(rstLog, "LogDate").toDate();
    if (date.isValid()
        && !periodAllows(
            date.date(),
            QStringLiteral("The Log Date is outside the period ")
                + shortDate(fieldOf(m_settings, "TransCloseDate").toDate()) + QStringLiteral(" to ")
                + shortDate(fieldOf(m_settings, "TransEndDate").toDate()) + QStringLiteral(".")))
        return;
    if (!dlg().askYesNo(QStringLiteral("Do you want to delete this Receipt?")))
        return;
    const bool overridden = std::exchange(m_overridden, false);

    const QString user = m_s.common.userName;
    bool refused = false;
    perform(c, [&] {
        refused = false;
        queries::lockHeader(c, key);
        // The placements are read under lock: none may be committed meanwhile.
        Recordset rows = c.query(QStringLiteral("SELECT LogDetDetID, Quantity, PalletID, "
                                                "OrderDetID, FBODetID FROM tblLogDetDet "
                                                "WHERE LogID = $1 ORDER BY LogDetDetID FOR UPDATE"),
                                 {key});
        QList<stock::SavedAdjustment> journal;
        for (; !rows.eof(); rows.MoveNext()) {
            if (rows.Fields(3).toLong() != 0 || rows.Fields(4).toLong() != 0) {
                refused = true;
                return;
            }
            const qint64 q = rows.Fields(1).toLong();
            journal.append({rows.Fields(0).toLong(), q, -q, 0.0, rows.Fields(2).toLong()});
        }
        if (!journal.isEmpty())
            c.execute(stock::savedAdjustments(journal, {0, kDeleted, QStringLiteral("0"),
                                                        QStringLiteral("0"),
                                                        adjreason::kReceivedQty, user}));
        // The audit keeps the header as it was, its old comment included.
        if (overridden)
            queries::writeAudit(c, key, user, kPeriodOverride);
        queries::writeAudit(c, key, user, kDeleted);
        for (const char *table : {"tblLogDetDet", "tblLogDet", "tblLogSFee", "tblLogMarkUp"})
            c.execute(QStringLiteral("DELETE FROM %1 WHERE LogID = $1").arg(QLatin1String(table)),
                      {key});
        c.execute(QStringLiteral("UPDATE tblLog SET Comment = 'DELETED', PrintedReceipt = 1 "
                                 "WHERE LogID = $1"),
                  {key});
        c.execute(QStringLiteral("CALL procUpdateSumLogDet($1, 0)"), {key});
    });
    if (refused) {
        dlg().inform(kCommitted, {}, Dialogs::Icon::Warning);
        return;
    }
    releaseLock();
    booChanged = false;
    after = After::Unload;
}

bool ReceiptLogic::runReport(const QString &file)
{
    return common::Run_Report(m_s.common, QStringLiteral("Print with Dialog"), file,
                              QStringLiteral("{tblLog.LogID} = ") + QString::number(logID()));
}

void ReceiptLogic::printReport(bool notice)
{
    const QString t = cmbFields1[0];
    QString file;
    if (notice)
        file = t == kReceipt ? QStringLiteral("rptDonorReceiptNotice.rpt")
                             : QStringLiteral("rptPreReceipt.rpt");
    else if (t == kReceipt)
        file = QStringLiteral("rptDonorReceipt.rpt");
    else if (t == kPreReceipt)
        file = QStringLiteral("rptPreReceipt.rpt");
    else if (t == kPO)
        file = QStringLiteral("rptPOForm.rpt");
    else if (t == kDebitMemo)
        file = QStringLiteral("rptDebitMemo.rpt");
    if (file.isEmpty())
        return;
    requestFocus(kTxtName, 2);
    if (!runReport(file))
        return;
    requestFocus(kTxtName, 2);
    if (notice) {
        chkFields_Click(2, 1);
        conn().execute(QStringLiteral("UPDATE tblLog SET PrintedNotice = 1 WHERE LogID = $1"),
                       {logID()});
    } else {
        setPointer(true);
        chkFields_Click(1, 1);
        conn().execute(QStringLiteral("UPDATE tblLog SET PrintedReceipt = 1, PrintFlag = 1 "
                                      "WHERE LogID = $1"),
                       {logID()});
        setPointer(false);
    }
}

void ReceiptLogic::receive(After &after)
{
    const qint64 key = logID();
    PgConnection &c = conn();
    if (textOf(rstLog, "LogType") == kPO) {
        if (chkFields[5] != 1) {
            dlg().inform(QStringLiteral("Cannot create PreReceipt! This PO must be Approved!"), {},
                         Dialogs::Icon::Warning);
            return;
        }
        if (dlg().askYesNo(QStringLiteral("Do you want to create a Pre-Receipt?"))
            && m_s.createPreReceipt(rstLog))
            after = After::Unload;
        return;
    }
    if (settingOn("UseBarCode")) {
        const Recordset r = c.query(
            QStringLiteral("SELECT SUM(d.Quantity) AS Quantity, p.ProductRef FROM tblProduct p "
                           "JOIN tblLogDetDet d ON d.ProductID = p.ProductID WHERE "
                           "d.PalletID = 0 AND d.LogID = $1 GROUP BY p.ProductRef "
                           "ORDER BY p.ProductRef"),
            {key});
        if (!r.eof()) {
            dlg().inform(QStringLiteral("Product Ref ") + textOf(r, "ProductRef")
                             + QStringLiteral(" has quantities that are NOT assigned to a "
                                              "pallet."),
                         {}, Dialogs::Icon::Critical);
            return;
        }
    }
    if (!dlg().askYesNo(QStringLiteral("Do you want to receive this PreReceipt?")))
        return;
    bool allowed = false;
    for (const char *k : {"mnuMaintReceiptRec", "mnuActionsRPR", "mnuActionsReceipt"})
        allowed = common::Check_Permission(m_s.common, QLatin1String(k), false) || allowed;
    if (!allowed) {
        dlg().inform(QStringLiteral("You do not have permission to receive pre-receipts!"), {},
                     Dialogs::Icon::Warning);
        return;
    }
    m_overridden = false;
    const QDateTime received = typedDate(dlg().input(
        QStringLiteral("Enter the Receipt Date."), QStringLiteral("Receive a Pre-Receipt"),
        QDate::currentDate().toString(QStringLiteral("M/d/yyyy"))));
    if (!received.isValid()) {
        dlg().inform(QStringLiteral("Invalid Date!"), {}, Dialogs::Icon::Warning);
        return;
    }
    const QDateTime close = fieldOf(m_settings, "TransCloseDate").toDate();
    const QDateTime end = fieldOf(m_settings, "TransEndDate").toDate();
    if ((close.isValid() && received.date() <= close.date())
        || (end.isValid() && received.date() >= end.date())) {
        dlg().inform(QStringLiteral("The date your entered is outside the period!"), {},
                     Dialogs::Icon::Warning);
        if (!m_s.transDatesOverride
            || !dlg().askYesNoDefaultNo(
                QStringLiteral("Do you want to override the close/end date?")))
            return;
        m_overridden = true;
    }
    // The type, the lines' sums and their dates change together or not at all.
    const qint64 donor = fieldOf(rstLog, "DonorID").toLong();
    const bool overridden = std::exchange(m_overridden, false);
    perform(c, [&] {
        if (overridden)
            queries::writeAudit(c, key, m_s.common.userName, kPeriodOverride);
        c.execute(QStringLiteral("UPDATE tblLog SET LogType = 'Receipt' WHERE LogID = $1"), {key});
        c.execute(QStringLiteral("DO $$ DECLARE r record; BEGIN FOR r IN SELECT ProductID FROM "
                                 "tblLogDet WHERE LogID = %1 ORDER BY ProductID LOOP CALL "
                                 "procUpdateSumLogDet(%1, r.ProductID); END LOOP; END $$")
                      .arg(sql::number(key)));
        c.execute(QStringLiteral("UPDATE tblLogDet SET ReceivedDate = $2, SysReceivedDate = "
                                 "LOCALTIMESTAMP(3) WHERE LogID = $1"),
                  {key, Variant(received)});
        if (donor != 0)
            m_s.common.dataServer().Update_LastDonation(long(donor));
    });
    rstLog = queries::header(c, key);
    cmbFields1[0] = kReceipt;
    look.totalsHeading = QStringLiteral("Total LBS");
    look.dtpVisible[1] = false;
    look.cmdVisible[6] = false;
    booChanged = false;
    if (dlg().askYesNo(QStringLiteral("Do you want to print this receipt?"))) {
        cmdAction_Click(5);
        after = cmdAction_Click(12);
    }
}

void ReceiptLogic::eMail()
{
    // A header never stored has no key to send: it is stored first.
    if (editMode == EditMode::AddNew && !Save_frmLog())
        return;
    setPointer(true);
    busy = 1;
    try {
        m_s.sendReceiptEMail(logID());
    } catch (...) {
        busy = 0;
        setPointer(false);
        throw;
    }
    busy = 0;
    setPointer(false);
}

void ReceiptLogic::createOrder()
{
    if (!dlg().askYesNoDefaultNo(QStringLiteral("Are the pricing and service fees on the this ")
                                     + textOf(rstLog, "LogType") + QStringLiteral(" correct?"),
                                 QStringLiteral("Receipt To Order")))
        return;
    const qint64 key = logID();
    if (!m_s.createOrderFromReceipt(QStringLiteral("RTOManual"), key, QDateTime::currentDateTime(),
                                    0, 0, QString()))
        return;
    // The order may have confirmed the receipt: its printed flag is kept, not overwritten.
    rstLog = queries::header(conn(), key);
    chkFields[1] = flagOf(rstLog, "PrintedReceipt");
    cmbFields1[0] = kReceipt;
    look.dtpVisible[1] = false;
    look.cmdVisible[6] = false;
    booChanged = true;
    Save_frmLog();
}

void ReceiptLogic::confirm(After &after)
{
    if (!common::Check_Permission(m_s.common, QStringLiteral("mnuActionsConfirmReceipts"), true))
        return;
    if (!dlg().askYesNoDefaultNo(QStringLiteral("Do you want to confirm this receipt?"),
                                 QStringLiteral("Confirm Receipt")))
        return;
    m_s.confirmReceipt(logID(), QDateTime::currentDateTime());
    after = After::Unload;
}

// ---- Pallet tags

void ReceiptLogic::printPalletTags()
{
    setPointer(true);
    const qint64 key = logID();
    PgConnection &c = conn();
    if (!settingOn("UseBarCode")) {
        requestFocus(kTxtName, 2);
        if (runReport(QStringLiteral("rptPalletTagsVer2.rpt")))
            c.execute(QStringLiteral("UPDATE tblLogDet SET PrintPalletTag = 0 WHERE LogID = $1"),
                      {key});
        setPointer(false);
        return;
    }
    const Recordset w = c.query(
        QStringLiteral("SELECT AutoAssignPalletIDs FROM tblWarehouse WHERE WarehouseID = $1"),
        {cmbFields[0].bound.toLongLong()});
    const bool automatic = flagOf(w, "AutoAssignPalletIDs");
    const QString user = m_s.common.userName;
    const qint64 warehouse = fieldOf(rstLog, "WarehouseID").toLong();
    clsDataServer &data = m_s.common.dataServer();

    // The missing pallets are made in one unit, so that a failure leaves none half-made.
    perform(c, [&] {
        Recordset lines = c.query(
            QStringLiteral("SELECT d.ProductID, d.ProductCatID, %1 AS Pallets, (SELECT COUNT(*) "
                           "FROM tblPallet t WHERE t.LogID = d.LogID AND t.ProductID = "
                           "d.ProductID) AS Made FROM tblLogDet d LEFT JOIN tblProduct p ON "
                           "p.ProductID = d.ProductID WHERE d.LogID = $1 AND "
                           "(COALESCE(d.QuantityReceived, 0) <> 0 OR COALESCE(p.MixedProduct, 0) "
                           "<> 0) ORDER BY d.ProductID, d.ProductCatID FOR UPDATE OF d")
                .arg(automatic ? QStringLiteral("1") : QStringLiteral("COALESCE(d.Pallets, 0)")),
            {key});
        for (; !lines.eof(); lines.MoveNext()) {
            const qint64 product = lines.Fields(0).toLong();
            const qint64 category = lines.Fields(1).toLong();
            const qint64 missing = lines.Fields(2).toLong() - lines.Fields(3).toLong();
            for (qint64 i = 0; i < missing; ++i) {
                Variant ref;
                data.Get_NewRef(QStringLiteral("PALLETID"), ref);
                const qint64 pallet = ref.toLong();
                c.execute(QStringLiteral("INSERT INTO tblPallet (UserName, PalletID, DateCreated, "
                                         "LogID, ProductID, ProductCatID, PalletIDBC, WarehouseID) "
                                         "VALUES ($1, $2, LOCALTIMESTAMP(3), $3, $4, $5, '', $6)"),
                          {user, pallet, key, product, category, warehouse});
                if (automatic)
                    c.execute(QStringLiteral("UPDATE tblLogDetDet SET PalletID = $1 WHERE LogID = "
                                             "$2 AND ProductID = $3 AND PalletID = 0"),
                              {pallet, key, product});
            }
        }
    });

    // Exactly the pallets of this job are marked printed afterwards, and only when it printed.
    Recordset unprinted = c.query(QStringLiteral("SELECT DISTINCT ProductID, ProductCatID, "
                                                 "PalletID FROM tblPallet WHERE LogID = $1 AND "
                                                 "Printed = 0 ORDER BY PalletID"),
                                  {key});
    QStringList job;
    for (; !unprinted.eof(); unprinted.MoveNext())
        job << QStringLiteral("(%1, %2, %3)")
                   .arg(sql::number(unprinted.Fields(0).toLong()),
                        sql::number(unprinted.Fields(1).toLong()),
                        sql::number(unprinted.Fields(2).toLong()));
    const QString inJob = job.isEmpty()
                              ? QStringLiteral("false")
                              : QStringLiteral("(tblPallet.ProductID, "
                                               "tblPallet.ProductCatID, "
                                               "tblPallet.PalletID) IN (VALUES ")
                                    + job.join(QStringLiteral(", ")) + QStringLiteral(")");
    const QString tags =
        QStringLiteral("SELECT DISTINCT tblWarehouse.WarehouseID, tblWarehouse.WarehouseRef, "
                       "tblPallet.PalletID, tblLogDetDet.ProductID, tblProduct.ProductName, "
                       "tblProduct.ProductRef, tblDonor.DonorRef, tblDonor.DonorName, "
                       "tblLog.LogRef, tblProduct.QtyPerPallet, tblProduct.HIValue, "
                       "tblLogDet.ReceivedDate, tblLogDet.ExpireDate FROM tblLogDet "
                       "JOIN tblLog ON tblLog.LogID = tblLogDet.LogID "
                       "JOIN tblDonor ON tblDonor.DonorID = tblLog.DonorID "
                       "JOIN tblWarehouse ON tblWarehouse.WarehouseID = tblLog.WarehouseID "
                       "JOIN tblProduct ON tblProduct.ProductID = tblLogDet.ProductID "
                       "JOIN tblPallet ON tblPallet.LogID = tblLogDet.LogID AND "
                       "tblPallet.ProductID = tblLogDet.ProductID "
                       "LEFT JOIN tblLogDetDet ON tblLogDetDet.LogID = tblLogDet.LogID AND "
                       "tblLogDetDet.ProductID = tblLogDet.ProductID AND "
                       "tblLogDetDet.ProductCatID = tblLogDet.ProductCatID "
                       "WHERE tblPallet.Printed = 0 AND tblLog.LogID = ")
        + sql::number(key) + QStringLiteral(" AND ") + inJob
        + QStringLiteral(" ORDER BY tblPallet.PalletID");
    QString type = QStringLiteral("PalletTag");
    const bool printed = data.Print_Label(user, type, tags);
    setPointer(false);
    if (!printed) {
        dlg().inform(QStringLiteral("Labels failed to print!"), {}, Dialogs::Icon::Warning);
    } else {
        perform(c, [&] {
            c.execute(QStringLiteral("UPDATE tblPallet SET Printed = 1 WHERE Printed = 0 AND "
                                     "LogID = $1 AND ")
                          + inJob,
                      {key});
            c.execute(QStringLiteral("UPDATE tblLogDet SET PrintPalletTag = 1 WHERE LogID = $1"),
                      {key});
        });
    }
    if (automatic)
        dlg().inform(QStringLiteral("PalletIDs Assigned!"), {}, Dialogs::Icon::Warning);
}

QString ReceiptLogic::palletListQuery(qint64 logID)
{
    return QStringLiteral("SELECT tblProduct.ProductID AS ReturnID, tblLog.LogRef, "
                          "tblProduct.ProductRef, tblLogDet.QuantityReceived AS \"Total Qty "
                          "Received\", tblPallet.OriginalQty AS \"Original Pallet Qty\", "
                          "tblPallet.PalletID FROM tblLogDet JOIN tblProduct ON "
                          "tblProduct.ProductID = tblLogDet.ProductID LEFT JOIN tblLog ON "
                          "tblLog.LogID = tblLogDet.LogID JOIN tblPallet ON tblPallet.LogID = "
                          "tblLogDet.LogID AND tblPallet.ProductID = tblLogDet.ProductID WHERE "
                          "tblLog.LogID = ")
           + sql::number(logID)
           + QStringLiteral(" ORDER BY tblProduct.ProductRef, tblPallet.PalletID");
}

void ReceiptLogic::viewPalletIDs()
{
    if (m_s.pickList)
        m_s.pickList(QStringLiteral("Pallet IDs"), palletListQuery(logID()));
}

// ---- Lines and totals

void ReceiptLogic::Calc_LogTotals()
{
    const qint64 key = logID();
    if (key == 0 || editMode == EditMode::AddNew)
        return;
    const bool changed = booChanged;
    const Recordset t = queries::totals(conn(), key, cmbFields1[0] == kPO);
    if (fieldOf(t, "FBCost").isNull())
        return;
    txtFields[10] =
        amountLocale().toCurrencyString(fieldOf(t, "FBCost").toDouble(), QStringLiteral("$"), 2);
    txtFields[9] =
        amountLocale().toCurrencyString(fieldOf(t, "BasePrice").toDouble(), QStringLiteral("$"), 2);
    txtFields[7] = textOf(t, "TotalWeight");
    txtFields[12] = textOf(t, "Quantity");
    txtFields[13] = textOf(t, "Cases");
    txtFields[11].clear();
    if (settingOn("UseBarCode")) {
        const Recordset p = queries::palletCounts(conn(), key);
        qint64 pallets = fieldOf(p, "Pallets").toLong();
        const Variant unassigned = fieldOf(p, "UNAssigned");
        bool some = !unassigned.isNull() && unassigned.toLong() != 0;
        if (unassigned.isNull()) {
            pallets = queries::linePallets(conn(), key);
            some = true;
        }
        txtFields[11] = QString::number(pallets) + (some ? QStringLiteral(" **") : QString());
    }
    // Totals are not edits of the header; edits made before stay marked.
    booChanged = changed;
}

void ReceiptLogic::Load_LogDetsGrid()
{
    loadingGrid = true;
    const qint64 key = editMode == EditMode::AddNew ? 0 : logID();
    const QString customer = setting("CustomerType");
    const QString caption = customer == QLatin1String("KELM")  ? QStringLiteral("Sub-Category")
                            : customer == QLatin1String("WLB") ? QStringLiteral("Product Type")
                                                               : QStringLiteral("FA Type");
    try {
        m_lines =
            conn().query(queries::linesQuery(cmbFields1[0], caption, settingOn("ShowVAP")), {key});
    } catch (const DataServerError &) {
        m_lines = Recordset();
    }
    loadingGrid = false;
}

QString ReceiptLogic::linesLayoutName() const
{
    QString type = cmbFields1[0];
    type.remove(QLatin1Char(' '));
    return QStringLiteral("frmReceiptTab%1%2.ugd").arg(currentTab).arg(type);
}

void ReceiptLogic::openLine(int row)
{
    if (loadingGrid || !m_lines.isOpen() || row < 0 || row >= m_lines.RecordCount())
        return;
    if (!m_s.openLine)
        return;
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
        conn().execute(QStringLiteral("CALL procUpdateSumLogDet($1, 0)"), {logID()});
        refreshApproval();
        Calc_LogTotals();
        Load_LogDetsGrid();
    } catch (const DataServerError &e) {
        dlg().inform(QString::number(e.number()) + QStringLiteral(" ' ") + e.description(), {},
                     Dialogs::Icon::None);
    }
    busy = 0;
    setPointer(false);
}

// A line change can withdraw a purchase order's approval: the boxes follow the stored row, so
// a later header save never approves the order again.
void ReceiptLogic::refreshApproval()
{
    const Recordset r = queries::header(conn(), logID());
    if (r.eof())
        return;
    chkFields[5] = flagOf(r, "Approved");
    txtFields[14] = textOf(r, "ApprovedBy");
}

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
    const QString t = cmbFields1[0];
    const QString verb = t == kReceipt      ? QStringLiteral("NewLogDet")
                         : t == kPreReceipt ? QStringLiteral("NewPreLogDet")
                         : t == kPO         ? QStringLiteral("NewPOLogDet")
                         : t == kDebitMemo  ? QStringLiteral("NewDebitMemo")
                                            : QString();
    if (!verb.isEmpty())
        r.pass.insert(QStringLiteral("PassSelectedProductID"), verb);
    r.pass.insert(QStringLiteral("PassSelectedLog"), textOf(rstLog, "LogRef"));
    if (m_s.openLine(r)) {
        conn().execute(QStringLiteral("CALL procUpdateSumLogDet($1, 0)"), {logID()});
        refreshApproval();
        Calc_LogTotals();
    }
    Load_LogDetsGrid();
    busy = 0;
    setPointer(false);
}

bool ReceiptLogic::editQtyToReceive(int row, const QString &text)
{
    if (cmbFields1[0] != kPO || !m_lines.isOpen() || row < 0 || row >= m_lines.RecordCount())
        return false;
    m_lines.setAbsolutePosition(row + 1);
    const qint64 ordered = m_lines.Fields(QStringLiteral("Order Quantity")).toLong();
    const qint64 received = m_lines.Fields(QStringLiteral("Qty Received")).toLong();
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
    if (index < 0 || index >= kTxt)
        return;
    txtFields[index] = value;
    booChanged = true;
}

void ReceiptLogic::chkFields_Click(int index, int state)
{
    if (index < 0 || index >= kChk)
        return;
    chkFields[index] = state;
    booChanged = true;
    if (index == 5) {
        if (state == 1) {
            if (txtFields[14].isEmpty())
                txtFields[14] = m_s.common.userName;
        } else {
            txtFields[14].clear();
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
    if (index == 1) {
        // A typed donor reference is resolved when the box is left.
        cmbFields[1].text = text;
        cmbFields[1].bound = text;
    } else {
        setComboText(index, text);
    }
    booChanged = true;
}

void ReceiptLogic::cmbFields1_Change(int index, const QString &text)
{
    if (index < 0 || index >= kCmb1)
        return;
    cmbFields1[index] = text;
    booChanged = true;
}

void ReceiptLogic::dtpFields_Change(int index, const QDateTime &value)
{
    if (index < 0 || index >= kDtp)
        return;
    dtpFields[index] = value;
    booChanged = true;
}

void ReceiptLogic::txtFields_LostFocus(int index)
{
    if (index == 4) {
        if (const auto n = number(txtFields[4])) {
            txtFields[4] = twoDecimals(*n);
        } else {
            dlg().inform(QStringLiteral("Must be a number"), {}, Dialogs::Icon::None);
            requestFocus(kTxtName, 4);
        }
    } else if (index == 6) {
        QString &t = txtFields[6];
        if (t.size() < 2)
            return;
        while (!t.isEmpty() && (t.front() == QLatin1Char('\r') || t.front() == QLatin1Char('\n')))
            t.remove(0, t.startsWith(QLatin1String("\r\n")) ? 2 : 1);
    }
}

ReceiptLogic::After ReceiptLogic::cmbFields_LostFocus(int index)
{
    if (index != 1)
        return After::Stay;
    const QString text = cmbFields[1].text;
    if (text.isEmpty()) {
        requestFocus(kCmbName, 1);
        return After::Stay;
    }
    if (text.startsWith(QLatin1Char('?'))) {
        const QString statement =
            QStringLiteral("SELECT DonorID AS ReturnID, DonorRef, DonorName, Addr1, City, "
                           "Suspended, Inactive, Comments FROM tblDonor ORDER BY DonorRef");
        const long chosen = m_s.pickList ? m_s.pickList(QStringLiteral("Donor"), statement) : 0;
        cmbFields[1].text.clear();
        cmbFields[1].bound.clear();
        qint64 donor = chosen;
        Load_DonorDefaults(donor);
        if (cmbFields1[0] == kDebitMemo)
            requestFocus(kCmbName, 1);
        return After::Stay;
    }
    qint64 donor = 0;
    Load_DonorDefaults(donor);
    if (cmbFields1[0] != kDebitMemo)
        return After::Stay;
    if (editMode == EditMode::Update && !textOf(rstLog, "InternalLogRef").isEmpty())
        return After::Stay;
    if (!debitMemoPrompt()) {
        booChanged = false;
        return After::Unload;
    }
    return After::Stay;
}

bool ReceiptLogic::debitMemoPrompt()
{
    for (;;) {
        const QString answer =
            dlg().input(QStringLiteral("Please enter the receipt reference that is being "
                                       "debited."));
        if (answer.isEmpty())
            return false;
        const Recordset r = conn().query(
            QStringLiteral("SELECT tblLog.LogType, tblDonor.DonorRef, tblLog.WarehouseID, "
                           "tblLog.ReceiptTypeID FROM tblDonor JOIN tblLog ON tblLog.DonorID = "
                           "tblDonor.DonorID WHERE tblLog.LogRef = $1 ORDER BY tblLog.LogID "
                           "LIMIT 1"),
            {answer});
        if (!r.eof() && textOf(r, "DonorRef") == cmbFields[1].text) {
            if (textOf(r, "WarehouseID") != cmbFields[0].bound)
                dlg().inform(QStringLiteral("Please verify that the warehouse is correct!"), {},
                             Dialogs::Icon::Warning);
            setComboKey(4, textOf(r, "ReceiptTypeID"));
            look.status = QStringLiteral("Debit Memo for ") + answer;
            typeTag = answer;
            return true;
        }
        dlg().inform(QStringLiteral("This receipt is not for this donor!"), {},
                     Dialogs::Icon::None);
    }
}

ReceiptLogic::Enter ReceiptLogic::txtFields_Enter(int index, bool controlOnly)
{
    if (index == 5) {
        currentTab = 1;
        requestFocus(kTxtName, 6);
        return Enter::Handled;
    }
    if (index == 6) {
        if (controlOnly)
            return Enter::NewLine;
        SSTab1_Click(2);
        requestFocus(kGridName, 0);
        return Enter::Handled;
    }
    return Enter::Tab;
}

void ReceiptLogic::SSTab1_Click(int tab)
{
    currentTab = tab;
    if (tab == 0) {
        Calc_LogTotals();
    } else if (tab == 2) {
        if (booChanged && !Save_frmLog())
            return;
        Load_LogDetsGrid();
        if (m_lines.isOpen() && m_lines.RecordCount() == 0 && m_s.openLine)
            addLine();
    } else if (tab == 3) {
        if (booChanged && !Save_frmLog())
            return;
        if (textOf(rstLog, "LogType") == kDebitMemo)
            currentTab = 0;
    }
    busy = 0;
}

bool ReceiptLogic::contextMenu() { return Save_frmLog(); }

} // namespace quiv::desk::receiving
