/*
 * Runs the receipt line window without touching its widgets: m_r holds what the controls contain,
 * m_look what is shown or enabled, and focusRequest where the cursor should go next. open() reads
 * the header into m_log and the line into m_line, then Load_frmLogDet copies them into m_r. The
 * _Change and _Click handlers store edits and set booChanged, the _LostFocus handlers recompute
 * dependent figures, and cmdAction_Click runs the commands. The record lock's key is rebuilt from
 * m_log and m_line, so both must still describe the locked line when releaseLock runs.
 */
#include "desk/receiving/line/LogDetLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/BoxArrays.h"
#include "desk/common/FieldLayout.h"
#include "desk/common/GridLayoutFile.h"
#include "desk/common/Lookups.h"
#include "desk/common/Numbers.h"
#include "desk/common/ProductWeight.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/WarehouseList.h"
#include "desk/receiving/line/LogDetAudit.h"
#include "desk/receiving/line/LogDetFields.h"
#include "desk/receiving/line/LogDetLayout.h"
#include "desk/receiving/line/LogDetQueries.h"
#include "desk/receiving/line/LogDetShared.h"
#include "platform/text/TextFormats.h"

#include <QDateTime>

#include <cmath>
#include <limits>
#include <utility>

namespace quiv::desk::receiving {

namespace Q = LogDetQueries;
using common::EditMode;
using Icon = Dialogs::Icon;

const std::array<const char *, LogDetLogic::kTabs> LogDetLogic::kTabCaptions{
    "&1 General", "&2 Locations   ", "&3 Service Fees", "&4 Markup ", "&5 Adjustments "};

using namespace logdet;

// These words arrive in PassSelectedProductID in place of a product key and ask for a new line.
// The comparison is exact, including case.
bool LogDetLogic::isNewVerb(const QString &text)
{
    return text == QLatin1String("NewLogDet") || text == QLatin1String("NewPreLogDet")
           || text == QLatin1String("NewPOLogDet") || text == QLatin1String("NewDebitMemo");
}

LogDetLogic::LogDetLogic(Services services) : m_s(std::move(services))
{
    // The bool arrays of LogDetLook have no initial values of their own, so each one has to be
    // filled before anything reads it.
    m_look.txtEnabled.fill(true);
    m_look.txtVisible.fill(true);
    m_look.cmbEnabled.fill(true);
    m_look.cmbVisible.fill(true);
    m_look.chkVisible.fill(true);
    m_look.dtpEnabled.fill(true);
    m_look.labelVisible.fill(true);
    for (Variant &v : m_r.cmbFields)
        v = Variant::null();
    // Pairs of label index and caption. Indexes 19 to 23 are left out, so those labels stay empty
    // here.
    const std::array<std::pair<int, const char *>, 27> captions{{
        {0, "Ref"},
        {1, "Warehouse"},
        {2, "Donor"},
        {3, "Product (?)"},
        {4, "See Code!"},
        {5, "FA Prod Cat"},
        {6, "Special Code"},
        {7, "Food Bank Cost / Donor Value"},
        {8, "Condition"},
        {9, "Category"},
        {10, "Base Price"},
        {11, "No of Pallets"},
        {12, "Agency Limit"},
        {13, "Expire Date"},
        {14, "Last Shipped"},
        {15, "Receipt Date"},
        {16, "Override Price"},
        {17, "U/M"},
        {18, "Received"},
        {24, "Disposition"},
        {25, "Value Source"},
        {26, "Rcvd Weight"},
        {27, "DV per Pound"},
        {28, "VAP value"},
        {29, "Nutrition"},
        {30, "Unit Weight"},
        {31, "Meets Nutrition Policy"},
    }};
    for (const auto &[i, text] : captions)
        m_look.Label1[i] = QString::fromLatin1(text);
    m_look.chkCaption2 = QStringLiteral("Pallet Tags Printed");
}

LogDetLogic::~LogDetLogic() = default;

Dialogs &LogDetLogic::dlg() const { return m_s.common.dlg(); }

clsDataServer &LogDetLogic::data() const { return m_s.common.dataServer(); }

// Without a header the type is an empty string, which matches none of the kinds compared in this
// class; layOutByType then keeps its design state.
QString LogDetLogic::logType() const
{
    return m_log.isOpen() && !m_log.eof() ? m_log.Fields("LogType").toString() : QString();
}

long LogDetLogic::logID() const
{
    return m_log.isOpen() && !m_log.eof() ? longOf(m_log.Fields("LogID")) : 0;
}

long LogDetLogic::warehouseID() const
{
    return m_log.isOpen() && !m_log.eof() ? longOf(m_log.Fields("WarehouseID")) : 0;
}

// The lock names the product's stock in the warehouse, which order entry checks before it
// commits any of it.
QString LogDetLogic::lockKey() const
{
    // An empty key means that no line is loaded, and releaseLock takes it as nothing to release.
    if (!m_line.isOpen() || m_line.eof())
        return {};
    return lockKeyOf(longOf(m_line.Fields("ProductID")), longOf(m_line.Fields("ProductCatID")));
}

// Warehouse 3, product 120 and category 7 give "3:120:7". The warehouse comes from the current
// header, so the same ids give another key once m_log has changed. Locking and releasing both go
// through this method to keep the two keys equal.
QString LogDetLogic::lockKeyOf(long productID, long productCatID) const
{
    return QString::number(warehouseID()) + QLatin1Char(':') + QString::number(productID)
           + QLatin1Char(':') + QString::number(productCatID);
}

void LogDetLogic::releaseLock()
{
    const QString key = lockKey();
    if (key.isEmpty())
        return;
    try {
        data().RecordLockRemove(kTable, user(), key);
    } catch (const DataServerError &) {
        // Giving a lock back never stops the form.
    }
}

// Hands over the pending focus and clears it in one step, so a request is acted on once.
QString LogDetLogic::takeFocusRequest() { return std::exchange(focusRequest, QString()); }

// Always returns false, so a caller that reports success as a bool can return this call directly.
bool LogDetLogic::refuse(const QString &text, const QString &focus, Icon icon)
{
    dlg().inform(text, {}, icon);
    focusRequest = focus;
    return false;
}

void LogDetLogic::tellFailure(const DataServerError &e, Joiner joiner)
{
    // A failure often arrives while the wait pointer is on, so the pointer is put back before the
    // message appears.
    m_s.common.setPointer(false);
    showError(dlg(), e, joiner);
}

// Gives an empty string for a Null or empty key and for a product that is not in the list.
QString LogDetLogic::productRef(const Variant &key) const
{
    for (const ListItem &item : m_lists[kProduct])
        if (!key.isNull() && !key.isEmpty() && item.key.toLong() == key.toLong())
            return item.text;
    return {};
}

// Reads the selected product from the list already in memory. m_productRow is a row number in
// m_products, so it is only meaningful until loadLists reads that list again; clearForm resets it
// to -1, and every field is then Null.
Variant LogDetLogic::productField(const char *column) const
{
    if (m_productRow < 0)
        return Variant::null();
    return m_products.value(m_productRow, m_products.fieldIndex(QString::fromLatin1(column)));
}

// ---------------------------------------------------------------------------------- set-up

void LogDetLogic::readSettings()
{
    // The settings come from the data server's connection and the user's rights from the system
    // server's. Either may have no row, which is why later code tests eof() before reading a
    // field. m_transOverride frees the user from the closed-period lock in Load_frmLogDet.
    PgConnection &c = data().connection();
    m_settings = Q::settings(c);
    m_user = Q::user(m_s.common.sysServer().connection(), m_s.common.userName, m_s.common.sysID);
    m_transOverride = !m_user.eof() && truthy(m_user.Fields("TransDatesOverride"));
}

void LogDetLogic::loadLists()
{
    PgConnection &c = data().connection();
    auto fill = [](QList<ListItem> &list, const Recordset &rs, int key, int text) {
        list.clear();
        for (int r = 0; r < rs.RecordCount(); ++r)
            list.append({rs.value(r, key), rs.value(r, text).toString()});
    };
    m_products = Q::productList(c);
    fill(m_lists[kProduct], m_products, m_products.fieldIndex("ProductID"),
         m_products.fieldIndex("ProductRef"));
    const Recordset cats = common::categoryList(c);
    fill(m_lists[kCategory], cats, 0, 1);
    const Recordset reasons = Q::adjustReasons(c);
    fill(m_lists[kChangeReason], reasons, 0, 1);
    const Recordset nutrition = Q::nutrition(c);
    fill(m_lists[kNutrition], nutrition, 0, 1);
    // The list depends on the receipt type of the header in m_log, so the header has to be read
    // before this runs; without one the query gets Null.
    const Recordset fa = Q::faCategories(
        c, m_log.isOpen() && !m_log.eof() ? m_log.Fields("ReceiptTypeID") : Variant::null());
    fill(m_lists[kFaProductCat], fa, 2, 3);

    m_look.List1_0 = systemFeeList(Q::serviceFeeLevels(c));
    // Only the heading for now: the fees themselves are added once Check_ProductSelection knows
    // the product.
    m_look.List1_1 = {QStringLiteral("  ** Product Service Fees **")};
}

// The site's own captions, and the controls it does not use.
void LogDetLogic::applyFieldRows()
{
    using W = common::FieldChange::What;
    const auto is = [](const QString &array, const char *name) {
        return array.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    for (const common::FieldChange &c : common::fieldChanges(
             common::readFieldRows(data().connection(), QStringLiteral("frmReceiptDet")),
             {QStringLiteral("Label1"), {}, Qt::CaseInsensitive})) {
        // The index comes from stored rows, so each branch checks it against the size of its own
        // array before writing. A row that names another array, or an index past the end, is
        // passed over.
        const int i = c.index;
        const bool label = i >= 0 && i < kLabels;
        const bool control = c.what == W::HideControl && i >= 0;
        if (c.what == W::HideLabel && label)
            m_look.labelVisible[i] = false;
        else if (c.what == W::Caption && label)
            m_look.Label1[i] = c.text;
        else if (control && is(c.array, "txtFields") && i < kTexts)
            m_look.txtVisible[i] = false;
        else if (control && is(c.array, "cmbFields") && i < kCombos)
            m_look.cmbVisible[i] = false;
        else if (control && is(c.array, "chkFields") && i < kChecks)
            m_look.chkVisible[i] = false;
    }
}

QString LogDetLogic::layoutFile(int tab) const
{
    // Each user has a separate layout for each tab; tab 2, for example, uses the name
    // "frmReceiptDetTab2".
    return common::gridLayoutFile(user(),
                                  QStringLiteral("frmReceiptDetTab") + QString::number(tab));
}

void LogDetLogic::Form_Load()
{
    // The site's captions are applied after the constructor's defaults and replace them. m_loaded
    // then keeps open() from running this again; later openings with a header only refresh the
    // lists.
    readSettings();
    loadLists();
    applyFieldRows();
    m_loaded = true;
    booChanged = false;
}

namespace {

// The levels of the rows (key, name) that have a name, in the rows' order.
QList<LogDetLogic::ListItem> namedLevels(const Recordset &rs)
{
    QList<LogDetLogic::ListItem> out;
    for (int r = 0; r < rs.RecordCount(); ++r)
        if (!rs.value(r, 1).isNull())
            out.append({rs.value(r, 0), rs.value(r, 1).toString()});
    return out;
}

} // namespace

QList<LogDetLogic::ListItem> LogDetLogic::feeLevels() const
{
    return namedLevels(Q::serviceFeeLevels(data().connection()));
}

QList<LogDetLogic::ListItem> LogDetLogic::markupLevels() const
{
    return namedLevels(Q::markupLevels(data().connection()));
}

// ---------------------------------------------------------------------------------- opening

bool LogDetLogic::Pop_frmForm(const Opening &opening)
{
    // The keys are kept in members because later steps read them again: Calc_LastShipDate looks at
    // the product key and Form_RightClick passes on the receipt.
    PassSelected = opening.PassSelected;
    PassSelectedProductID = opening.PassSelectedProductID;
    PassSelectedProductCatID = opening.PassSelectedProductCatID;
    PassSelectedLog = opening.PassSelectedLog;
    return open();
}

bool LogDetLogic::open()
{
    // Checked before anything is released or read, so a refused user leaves the form and its
    // present lock as they were.
    if (!common::Check_Permission(m_s.common, QStringLiteral("mnuMaintReceiptDet"), true))
        return false;
    // Must come before m_log is read anew, because the key of the lock still held is built from
    // the old header's warehouse and the old line.
    releaseLock();

    const bool haveHeader = !PassSelected.isNull() && !PassSelected.isEmpty();
    if (haveHeader) {
        m_log = Q::header(data().connection(), longOf(PassSelected));
        if (m_log.eof()) {
            m_s.common.setPointer(false);
            dlg().inform(QStringLiteral("This receipt is no longer on file!"), {}, Icon::Warning);
            return false;
        }
        // The FA categories follow the receipt's type, so the lists are read with the header.
        if (!m_loaded)
            Form_Load();
        else
            loadLists();
        m_r.txtFields[kLogRef] = m_log.Fields("LogRef").toString();
        m_r.txtFields[kWarehouseName] = m_log.Fields("WarehouseName").toString();
        m_r.txtFields[kDonorName] = m_log.Fields("DonorName").toString();
        if (truthy(m_log.Fields("InActive"))) {
            m_s.common.setPointer(false);
            dlg().inform(QStringLiteral("This warehouse is inactive!"), {}, Icon::None);
            return false;
        }
    } else if (!m_loaded) {
        Form_Load();
    }

    // PassSelectedProductID carries either a product key or one of the "New..." words. The type
    // test below keeps a numeric key from being taken for a word.
    const QString verb = PassSelectedProductID.isNull() || PassSelectedProductID.isEmpty()
                             ? QString()
                             : PassSelectedProductID.toString();
    if (PassSelectedProductID.type() == Variant::Type::String && isNewVerb(verb)) {
        New_frmLogDet();
        editMode = EditMode::AddNew;
        return true;
    }
    if (haveHeader) {
        // The lock key is built from the ids passed in, since m_line has not been read yet. Once
        // m_line is set, lockKey() builds the same key from the row, and that is how the lock is
        // found again for release.
        const long product = longOf(PassSelectedProductID);
        const long category = longOf(PassSelectedProductCatID);
        const auto line = readUnderLock(
            {kTable, lockKeyOf(product, category)},
            [&] { return Q::line(data().connection(), longOf(PassSelected), product, category); },
            QStringLiteral("This receipt line is no longer on file!"));
        if (!line)
            return false;
        m_line = *line;
    }
    editMode = EditMode::Update;
    Load_frmLogDet();
    return true;
}

void LogDetLogic::New_frmLogDet()
{
    m_s.common.setPointer(true);
    // Set before loading, because Load_frmLogDet and Check_ProductSelection choose between
    // defaults and stored values by this mode.
    editMode = EditMode::AddNew;
    Load_frmLogDet();
    focusRequest = comboBox(kProduct);
    m_s.common.setPointer(false);
}

// ---------------------------------------------------------------------------------- loading

void LogDetLogic::clearForm()
{
    // Starts at 3 because boxes 0 to 2 hold the receipt's reference, warehouse and donor, which
    // open() fills from the header before loading the line.
    for (int i = 3; i < kTexts; ++i) {
        m_r.txtFields[i].clear();
        m_r.txtTag[i].clear();
    }
    m_r.chkFields.fill(false);
    for (Variant &v : m_r.cmbFields)
        v = Variant::null();
    m_r.cmbFields2.clear();
    m_r.dtpFields.fill(QDate());
    m_look.txtEnabled.fill(true);
    // These boxes only display values and stay closed to typing for every line.
    for (int i : {kLogRef, kWarehouseName, kDonorName, kProductName, kUnitOfMeasure, kDvPerPound})
        m_look.txtEnabled[i] = false;
    m_look.dtpEnabled.fill(true);
    m_look.cmbEnabled.fill(true);
    // Forgets the previous product, so productField gives Null until a product is selected again.
    m_productRow = -1;
    dblDVPerPound = 0;
    dblUnitWeight = 0;
}

void LogDetLogic::setCaptionsByType() { layOutByType(m_look, logType()); }

void LogDetLogic::Load_frmLogDet()
{
    m_s.common.setPointer(true);
    // Has to run first: it enables every date and combo and most text boxes, and would undo the
    // restrictions set below.
    clearForm();
    m_look.cmbEnabled[kCategory] = false;
    m_look.deleteVisible = false;
    // A true setting hides the line's own nutrition combo, the policy box and both of their
    // labels.
    const bool nutritionHidden =
        truthy(m_settings.eof() ? Variant() : m_settings.Fields("UseProductNutritionFields"));
    m_look.cmbFields2Visible = !nutritionHidden;
    m_look.cmbVisible[kNutrition] = !nutritionHidden;
    m_look.labelVisible[kLabelNutrition] = m_look.labelVisible[kLabelMeetsNutrition] =
        !nutritionHidden;
    setCaptionsByType();
    m_look.cmbEnabled[kProduct] = false;
    const bool useBarcode = !m_settings.eof() && truthy(m_settings.Fields("UseBarCode"));
    m_look.printVisible = useBarcode;
    // The same check box has two uses: with bar codes it records that tags were printed, without
    // them it asks for a tag.
    m_look.chkCaption2 = useBarcode ? QStringLiteral("Pallet Tags Printed")
                                    : QStringLiteral("Check to Print Pallet Tag");
    const bool showVAP = !m_settings.eof() && truthy(m_settings.Fields("ShowVAP"));
    // Cleared for every load, so a new line cannot carry the audit image of the line shown before
    // it.
    m_auditBefore.clear();
    m_loadedA2H = Variant::null();

    // The mode is tested as well as the row, because m_line may still hold the previous line when
    // a new one is started.
    if (editMode != EditMode::AddNew && m_line.isOpen() && !m_line.eof()) {
        const Recordset &d = m_line;
        const Variant dv = d.Fields("DonorValue");
        if (dv.isNull()) {
            m_r.txtFields[kDonorValue] = m_r.txtTag[kDonorValue] = QStringLiteral("0");
            dblDVPerPound = 0;
            m_r.txtFields[kDvPerPound] = QStringLiteral("0");
        } else {
            m_r.txtFields[kDonorValue] = text::groupedNumber(dv.toDouble(), 4);
            // The tag keeps the stored value in full while the box shows it with four decimals: a
            // stored 1.234567 stays whole in the tag.
            m_r.txtTag[kDonorValue] = dv.toString();
            dblDVPerPound = d.Fields("DVPerPound").toDouble();
            m_r.txtFields[kDvPerPound] = text::groupedNumber(dblDVPerPound, 2);
        }
        m_r.txtFields[kValueSource] = d.Fields("DonorValueSource").toString();
        m_r.txtFields[kSpecialCode] = d.Fields("SpecialCode").toString();
        m_r.txtFields[kCondition] = d.Fields("ProductCondition").toString();
        const Variant limit = d.Fields("AgencyLimit");
        // A Null limit shows as an empty box, as does a Null override price, so "none" stays
        // distinct from 0. A Null unit cost, by contrast, is shown as 0.
        m_r.txtFields[kAgencyLimit] =
            limit.isNull() ? QString() : text::groupedNumber(limit.toDouble(), 2);
        const Variant cost = d.Fields("UnitCost");
        m_r.txtFields[kBasePrice] =
            cost.isNull() ? QStringLiteral("0") : text::groupedNumber(cost.toDouble(), 2);
        m_r.txtTag[kBasePrice] = cost.isNull() ? QStringLiteral("0") : cost.toString();
        const Variant over = d.Fields("OverrideSellPrice");
        m_r.txtFields[kOverridePrice] =
            over.isNull() ? QString() : text::groupedNumber(over.toDouble(), 2);
        m_r.chkFields[kOnHold] = truthy(d.Fields("OnHold"));
        m_r.chkFields[kAvailableToOrder] = truthy(d.Fields("AvailableToOrder"));
        m_r.chkFields[kPalletTagsPrinted] = truthy(d.Fields("PrintPalletTag"));
        m_r.chkFields[kUseOverridePrice] = truthy(d.Fields("UseOverrideSell"));
        m_r.cmbFields[kProduct] = d.Fields("ProductID");
        m_r.cmbFields[kFaProductCat] = d.Fields("A2HProdCatID");
        // Remembered before the empty combo is given a default further down, so the audit records
        // the category the line really had.
        m_loadedA2H = m_r.cmbFields[kFaProductCat];
        m_r.cmbFields[kCategory] = d.Fields("ProductCatID");
        // Must come before the quantities, weight and pallets are filled in: it empties the
        // received quantity and sets the pallets to 0, and would wipe the stored figures if called
        // later. It also opens or closes the weight box, which the lock-outs below may then close.
        Check_ProductSelection(longOf(d.Fields("ProductID")));
        m_r.txtFields[kQuantityRequested] = m_r.txtTag[kQuantityRequested] =
            d.Fields("QuantityRequested").toString();
        m_r.txtFields[kQuantityReceived] = d.Fields("QuantityReceived").toString();
        m_r.txtFields[kReceivedWeight] = m_r.txtTag[kReceivedWeight] =
            d.Fields("ReceivedWeight").toString();
        m_r.txtFields[kPallets] = m_r.txtTag[kPallets] = d.Fields("Pallets").toString();
        if (showVAP) {
            const Variant vap = d.Fields("VAP");
            m_r.txtFields[kVapValue] =
                vap.isNull() ? QString() : text::groupedNumber(vap.toDouble(), 3);
        }
        auto date = [](const Variant &v) { return v.isNull() ? QDate() : v.toDate().date(); };
        m_r.dtpFields[kExpireDate] = date(d.Fields("ExpireDate"));
        m_r.dtpFields[kLastShipped] = date(d.Fields("LastShipDate"));
        m_r.dtpFields[kReceiptDate] = date(d.Fields("ReceivedDate"));
        m_r.cmbFields[kNutrition] = d.Fields("NutritionID");
        m_r.cmbFields2 = d.Fields("MeetsNutritionPolicy").toString();
        // Period lock-out of a receipt or debit memo line dated in a closed period.
        const QString type = logType();
        // The period lock-out covers receipts and debit memos only. With a closing date of 31
        // March, a line received on 31 March at the same stored time is locked, since the test is
        // "at or before", and one of 1 April is open. A missing date on either side, or the user's
        // override right, leaves the line open.
        const Variant closeDate =
            m_settings.eof() ? Variant::null() : m_settings.Fields("TransCloseDate");
        if ((type == QLatin1String("Receipt") || type == QLatin1String("DebitMemo"))
            && !d.Fields("ReceivedDate").isNull() && !closeDate.isNull()
            && d.Fields("ReceivedDate").toDate() <= closeDate.toDate() && !m_transOverride) {
            m_look.dtpEnabled[kReceiptDate] = false;
            m_look.txtEnabled[kQuantityReceived] = m_look.txtEnabled[kReceivedWeight] =
                m_look.txtEnabled[kQuantityRequested] = false;
        }
        // Needs the product and the expiry date, both filled in above.
        Calc_LastShipDate();
        Load_TabGrids();
        m_look.cmbEnabled[kProduct] = false;
        // The before-image, as the form shows the line.
        m_auditBefore = auditImage(m_r, d, user(), editMode, m_loadedA2H);
        // A line without an FA category shows the first one in the list. booChanged is cleared at
        // the end, so this default alone does not count as an edit.
        if ((m_r.cmbFields[kFaProductCat].isNull() || m_r.cmbFields[kFaProductCat].isEmpty())
            && !m_lists[kFaProductCat].isEmpty())
            m_r.cmbFields[kFaProductCat] = m_lists[kFaProductCat].first().key;
        // Confirmed lock-out.
        if (truthy(m_log.Fields("LogConfirmed")) && !m_settings.eof()
            && !m_settings.Fields("AllowChangesToConfirmedReceipts").isNull()
            && !truthy(m_settings.Fields("AllowChangesToConfirmedReceipts"))) {
            // Only a setting that is present and false closes these boxes; a Null setting or a
            // missing settings row leaves them open on a confirmed receipt.
            m_look.txtEnabled[kQuantityReceived] = m_look.txtEnabled[kDonorValue] =
                m_look.txtEnabled[kReceivedWeight] = false;
        }
    } else {
        // The starting values of a new line. This branch is also taken in update mode when no line
        // is open.
        m_look.cmbEnabled[kProduct] = true;
        m_r.txtTag[kQuantityRequested].clear();
        m_r.txtFields[kDonorValue] = m_r.txtTag[kDonorValue] = QStringLiteral("0");
        m_r.txtFields[kAgencyLimit] = QStringLiteral("0");
        m_r.txtFields[kOverridePrice] = QStringLiteral("0");
        m_r.txtFields[kReceivedWeight] = m_r.txtTag[kReceivedWeight] = QStringLiteral("0");
        const Variant logDate =
            m_log.isOpen() && !m_log.eof() ? m_log.Fields("LogDate") : Variant::null();
        m_r.dtpFields[kExpireDate] = QDate();
        m_r.dtpFields[kLastShipped] = QDate();
        // A new line takes the date of its receipt, and today's date only when the header has
        // none.
        m_r.dtpFields[kReceiptDate] =
            logDate.isNull() ? QDate::currentDate() : logDate.toDate().date();
        m_r.txtFields[kBasePrice] = m_r.txtTag[kBasePrice] = QStringLiteral("0");
        m_r.txtFields[kDvPerPound] = QStringLiteral("0");
        m_r.cmbFields2.clear();
        // Emptied so that the tabs do not go on showing the rows of the line loaded before.
        m_placements = m_fees = m_markups = m_adjustments = Recordset();
    }
    // The order decides who may delete: the kind of header sets the first answer, the user's right
    // can then allow it for any kind, and a confirmed receipt finally forbids it whatever came
    // before. A user with the right can thus delete from an open receipt but not from a confirmed
    // one.
    if (!m_user.eof() && truthy(m_user.Fields("UserAllowDeleteLogDet")))
        m_look.deleteVisible = true;
    m_look.labelVisible[kLabelVapValue] = m_look.txtVisible[kVapValue] = showVAP;
    if (m_log.isOpen() && !m_log.eof() && truthy(m_log.Fields("LogConfirmed")))
        m_look.deleteVisible = false;
    // Cleared last, so a line that has just been loaded counts as unchanged.
    booChanged = false;
    m_s.common.setPointer(false);
}

// ---------------------------------------------------------------------------------- product

bool LogDetLogic::selectProduct(long productID)
{
    // Moves m_productRow only on a match. A product that is not found leaves the earlier selection
    // in place.
    const int col = m_products.fieldIndex("ProductID");
    for (int r = 0; r < m_products.RecordCount(); ++r)
        if (longOf(m_products.value(r, col)) == productID) {
            m_productRow = r;
            return true;
        }
    return false;
}

// Applies a product to the form: which boxes are open, its unit, weight and fees, and on a new
// line its defaults. It returns nothing. After a refusal m_productRow still points to the earlier
// product, or is -1, and cmbFields0_LostFocus detects a refusal by that.
void LogDetLogic::Check_ProductSelection(long productID)
{
    const int before = m_productRow;
    if (!selectProduct(productID)) {
        m_productRow = before;
        refuse(QStringLiteral("You cannot receive this product. It is a Food Box!"),
               comboBox(kProduct), Icon::Information);
        return;
    }
    // An inactive product is only announced; the selection goes on.
    if (truthy(productField("Inactive")))
        dlg().inform(QStringLiteral("This product is inactive!"), {}, Icon::Information);
    const bool mixed = truthy(productField("MixedProduct"));
    if (logType() == QLatin1String("DebitMemo") && mixed) {
        // selectProduct has already moved the row to the refused product, so it is put back here.
        m_productRow = before;
        refuse(QStringLiteral("Mixed Product can not be placed on a debit memo"),
               comboBox(kProduct), Icon::Warning);
        return;
    }
    const bool purchased = truthy(productField("Purchased"));
    const bool mayChangeDV = !m_user.eof() && truthy(m_user.Fields("UserAllowChangeDV"));
    // A mixed product's donor value can never be typed. For the others it is open when the product
    // is purchased, or when the user has the right to change donor values.
    m_look.txtEnabled[kDonorValue] = !mixed && (purchased || mayChangeDV);
    m_look.txtEnabled[kBasePrice] = truthy(productField("ChargePurchaseCost"));
    m_r.txtFields[kProductName] = productField("ProductName").toString();
    // Only a new line takes the product's defaults; a stored line keeps its own category, values
    // and cost.
    if (editMode == EditMode::AddNew) {
        m_r.cmbFields[kCategory] = productField("ProductCatID");
        double dv = 0;
        dblDVPerPound = data().Get_DonorValuePerPound(productID, dv);
        m_r.txtFields[kDvPerPound] = text::groupedNumber(dblDVPerPound, 2);
        m_r.txtFields[kDonorValue] = m_r.txtTag[kDonorValue] = text::groupedNumber(dv, 4);
        // The cost is looked up by product and category, so the category has to be set before
        // this.
        const double cost = data().Get_LogUnitCost(productID, longOf(m_r.cmbFields[kCategory]));
        m_r.txtFields[kBasePrice] = m_r.txtTag[kBasePrice] = text::groupedNumber(cost, 2);
        // The product's own FA category is used only if the list for this type of receipt offers
        // it. Otherwise, or when the product has none, the first entry is taken.
        const Variant fa = productField("A2HProdCatID");
        bool known = false;
        for (const ListItem &item : m_lists[kFaProductCat])
            known = known || (!fa.isNull() && item.key.toLong() == fa.toLong());
        if (known)
            m_r.cmbFields[kFaProductCat] = fa;
        else if (!m_lists[kFaProductCat].isEmpty())
            m_r.cmbFields[kFaProductCat] = m_lists[kFaProductCat].first().key;
        m_r.cmbFields[kNutrition] = productField("NutritionID");
        if (!productField("MeetsNutritionPolicy").toString().isEmpty())
            m_r.cmbFields2 = productField("MeetsNutritionPolicy").toString();
    }
    m_r.txtFields[kUnitOfMeasure] = productField("UnitMeasureName").toString();
    dblUnitWeight = productField("UnitWeight").isNull() ? 0 : productField("UnitWeight").toDouble();
    // Only a mixed product has its weight typed in. For the others txtFields_LostFocus works it
    // out from the quantity and the unit weight.
    m_look.txtEnabled[kReceivedWeight] = mixed;
    // A new line of a mixed product starts with one pallet and every other case with 0. For a
    // stored line this is temporary, as Load_frmLogDet writes the real figures after the call.
    m_r.txtFields[kPallets] = m_r.txtTag[kPallets] =
        (editMode == EditMode::AddNew && mixed) ? QStringLiteral("1") : QStringLiteral("0");
    m_r.txtFields[kQuantityReceived].clear();
    // A product that is free of service fees replaces both lists with a notice, so no fee is shown
    // beside it.
    if (!truthy(productField("ChargeServiceFee"))) {
        m_look.List1_0 = m_look.List1_1 = {QStringLiteral("  ** Charge NO Service Fees **")};
    } else {
        m_look.List1_1 = productFeeList(Q::productFees(data().connection(), productID));
    }
    m_r.txtFields[kUnitWeight] = m_r.txtTag[kUnitWeight] = text::groupedNumber(dblUnitWeight, 3);
    m_look.txtEnabled[kUnitWeight] = common::Check_ProductInUse(m_s.common, productID);
    focusRequest = textBox(kQuantityReceived);
}

bool LogDetLogic::Find_DebitSource(bool tell)
{
    const QString ref = m_log.Fields("InternalLogRef").toString();
    const QString productRefText = productRef(m_r.cmbFields[kProduct]);
    PgConnection &c = data().connection();
    // Looks for the source of a debit memo line by the header's internal reference, the warehouse
    // and the product. The product goes in as its list text, not as its key.
    m_debit = Q::debitSource(c, ref, warehouseID(), productRefText, false);
    if (m_debit.eof()) {
        if (tell)
            dlg().inform(kNoDebitSource, {}, Icon::Warning);
        return false;
    }
    // A non-zero SumAvailable leads to a second read with the last argument set, and its row
    // replaces the first. That read may come back empty, which returns false without a message.
    // With a sum of zero the first result stands.
    if (m_debit.Fields("SumAvailable").toDouble() != 0)
        m_debit = Q::debitSource(c, ref, warehouseID(), productRefText, true);
    if (m_debit.eof())
        return false;
    // Only a new line takes over the source's donor value, with Null as 0; a stored line keeps its
    // own.
    if (editMode == EditMode::AddNew) {
        const Variant dv = m_debit.Fields("DonorValue");
        m_r.txtFields[kDonorValue] = text::groupedNumber(dv.isNull() ? 0 : dv.toDouble(), 4);
    }
    return true;
}

void LogDetLogic::Calc_LastShipDate()
{
    // Fills the disposition date as the expiry date plus the product's number of days: 10 June
    // with 5 days gives 15 June. A new line, no expiry date, no disposition row, zero days or a
    // measure other than "D" leaves the box as it was.
    if (PassSelectedProductID.toString().startsWith(QLatin1String("New")))
        return;
    if (!m_r.dtpFields[kExpireDate].isValid())
        return;
    const Recordset d = Q::disposition(data().connection(), longOf(m_r.cmbFields[kProduct]));
    if (d.eof())
        return;
    const long days = longOf(d.Fields("QtyPastExpireDate"));
    if (days == 0 || d.Fields("QtyMeasure").toString() != QLatin1String("D"))
        return;
    m_r.dtpFields[kDispositionDate] = m_r.dtpFields[kExpireDate].addDays(days);
}

// ---------------------------------------------------------------------------------- commands

bool LogDetLogic::cmdAction_Click(int index)
{
    // True comes back only from a successful save-and-close and a completed delete. The other
    // commands return false even when they succeed.
    switch (index) {
    case common::kSaveAndClose:
        if (!Save_frmLogDet())
            return false;
        // A line still in AddNew mode was opened without a lock, so there is none to give back.
        if (editMode != EditMode::AddNew)
            releaseLock();
        return true;
    case common::kDelete:
        return deleteLine();
    case common::kNewRecord:
        if (!Save_frmLogDet())
            return false;
        // Reached only after a successful save; a failed one keeps both the line and its lock.
        releaseLock();
        New_frmLogDet();
        m_tab = 0;
        focusRequest = comboBox(kProduct);
        return false;
    case common::kUnDo:
        // Undo fills the form again from the row in m_line. On a new line it does nothing, and
        // what was typed stays.
        if (editMode != EditMode::AddNew)
            Load_frmLogDet();
        return false;
    case kPrintPalletTags:
        printPalletTags();
        return false;
    default:
        return false;
    }
}

bool LogDetLogic::deleteLine()
{
    // Nothing is stored for a new line yet, so dropping the typed changes is enough.
    if (editMode == EditMode::AddNew) {
        booChanged = false;
        return true;
    }
    if (!dlg().askYesNoDefaultNo(QStringLiteral("Do you want to delete this Receipt Detail?")))
        return false;
    m_s.common.setPointer(true);
    const QList<Variant> k{m_line.Fields("LogID"), m_line.Fields("ProductID"),
                           m_line.Fields("ProductCatID")};
    // Carries the reason out of the block below. An empty text means that the line was deleted; a
    // refusal returns before deleteLine is reached.
    QString refusal;
    try {
        PgConnection &c = data().connection();
        refusal = perform(c, [&] {
            // The line is held while its rows go, so no order can take its stock meanwhile.
            Q::lockPlacements(c, k);
            // Asked only once the placements are locked. An answer obtained earlier could be out
            // of date by the time the rows are deleted.
            if (Q::committedPlacements(c, k))
                return QStringLiteral("There are Orders against this Log Detail. You cannot "
                                      "delete!");
            if (Q::hasAdjustments(c, k))
                return QStringLiteral("There are Adjustments against this Log Detail. You "
                                      "cannot delete!");
            Q::deleteLine(c, k, warehouseID());
            return QString();
        });
    } catch (const DataServerError &e) {
        // The line and its record lock are kept after a failure, so the user can try again.
        tellFailure(e, Joiner::Comma);
        return false;
    }
    if (!refusal.isEmpty()) {
        // Told once the line's rows are no longer held.
        m_s.common.setPointer(false);
        dlg().inform(refusal, {}, Icon::Warning);
        return false;
    }
    booChanged = false;
    tellLineChanged(logID());
    // m_line still holds the keys of the deleted row, and the lock's key is rebuilt from them.
    releaseLock();
    m_s.common.setPointer(false);
    return true;
}

bool LogDetLogic::printPalletTags()
{
    // Saves first, because the query below counts from stored rows. The result of this method is
    // false on every path, printed or not, so it does not tell whether tags came out.
    if (!Save_frmLogDet())
        return false;
    if (m_r.chkFields[kPalletTagsPrinted]) {
        dlg().inform(QStringLiteral("Pallet tags have already been printed!"), {},
                     Icon::Information);
        return false;
    }
    if (m_settings.eof() || !truthy(m_settings.Fields("UseBarCode")) || !m_s.createPalletTags)
        return false;
    try {
        const Recordset r =
            Q::palletTags(data().connection(), m_line.Fields("LogID"), m_line.Fields("ProductID"));
        if (r.eof())
            return false;
        // Only the missing tags are made: 5 pallets with 2 existing tags ask for 3.
        const int count = int(longOf(r.Fields("Pallets")) - longOf(r.Fields("Existing")));
        if (!m_s.createPalletTags(count, warehouseID(), longOf(m_line.Fields("LogID")),
                                  longOf(m_line.Fields("ProductID")),
                                  longOf(m_line.Fields("ProductCatID")))) {
            dlg().inform(QStringLiteral("Label failed to print!"), {}, Icon::None);
            return false;
        }
        Q::setPalletTagsPrinted(data().connection(), m_line.Fields("LogID"),
                                m_line.Fields("ProductID"));
        // Ticks check box 2, kPalletTagsPrinted, so the form agrees with the flag just stored. The
        // test near the top then refuses a second print.
        chkFields_Click(2, true);
        if (Save_frmLogDet())
            dlg().inform(QStringLiteral("Pallet tags printed!"), {}, Icon::None);
    } catch (const DataServerError &e) {
        tellFailure(e, Joiner::Comma);
    }
    return false;
}

bool LogDetLogic::Form_Unload(int width, int height, bool minimized)
{
    m_s.common.setPointer(true);
    if (!unloadEntry())
        return false;
    // The size of a minimized window is not one to restore, so it is not saved.
    if (!minimized && width > 0 && m_s.saveSize)
        m_s.saveSize(width, height);
    return true;
}

void LogDetLogic::Form_RightClick(int tab)
{
    // Unsaved edits are stored first, and a failed save brings up no menu. The menu belongs to the
    // first tab, so on the others only the save takes place.
    if (!Save_frmLogDet())
        return;
    if (tab > 0)
        return;
    if (m_s.popUpMenu)
        m_s.popUpMenu(
            QStringLiteral("AReceiptDet"), longOf(PassSelected),
            longOf(m_line.isOpen() && !m_line.eof() ? m_line.Fields("ProductID") : Variant()));
}

// ---------------------------------------------------------------------------------- fields

void LogDetLogic::txtFields_Change(int index, const QString &text)
{
    // The line counts as changed only when storeInBox reports true; the check, combo and date
    // handlers follow the same rule.
    if (common::storeInBox(m_r.txtFields, index, text))
        booChanged = true;
}

void LogDetLogic::chkFields_Click(int index, bool checked)
{
    if (common::storeInBox(m_r.chkFields, index, checked))
        booChanged = true;
}

void LogDetLogic::cmbFields_Click(int index, const Variant &key)
{
    // Only the key is stored here. The checks and defaults of a product wait until
    // cmbFields0_LostFocus.
    if (common::storeInBox(m_r.cmbFields, index, key))
        booChanged = true;
}

void LogDetLogic::cmbFields2_Change(const QString &text)
{
    m_r.cmbFields2 = text;
    booChanged = true;
}

void LogDetLogic::dtpFields_Change(int index, const QDate &date)
{
    if (common::storeInBox(m_r.dtpFields, index, date))
        booChanged = true;
}

void LogDetLogic::txtFields_LostFocus(int index)
{
    // A box that holds no number is left as typed, for the save to refuse; it is never shown
    // as the number its text starts with.
    auto number = [this](int i) {
        // An empty optional keeps "not a number" apart from a typed 0, so each case can leave the
        // text alone.
        return isAmount(m_r.txtFields[i]) ? std::optional<double>(amount(m_r.txtFields[i]))
                                          : std::nullopt;
    };
    try {
        switch (index) {
        case kDonorValue: {
            const std::optional<double> dv = number(kDonorValue);
            if (!dv)
                break;
            if (!truthy(productField("Purchased"))) {
                const double uw =
                    productField("UnitWeight").isNull() ? 0 : productField("UnitWeight").toDouble();
                // A donor value of 12 on a unit weight of 8 gives 1.5 per pound; a unit weight of
                // 0 gives 0 and avoids the division. A purchased product skips this step.
                dblDVPerPound = uw > 0 ? *dv / uw : 0;
                // The box follows only once a received quantity above zero is entered, while
                // dblDVPerPound has already taken the new rate.
                if (number(kQuantityReceived) && bankers(*number(kQuantityReceived)) > 0)
                    m_r.txtFields[kDvPerPound] = text::groupedNumber(dblDVPerPound, 2);
            }
            m_r.txtFields[kDonorValue] = text::groupedNumber(*dv, 4);
            break;
        }
        case kAgencyLimit:
        case kBasePrice:
        case kOverridePrice:
            if (const std::optional<double> n = number(index))
                m_r.txtFields[index] = text::groupedNumber(*n, 2);
            break;
        case kReceivedWeight: {
            const std::optional<double> w = number(kReceivedWeight);
            if (!w)
                break;
            const double q = number(kQuantityReceived).value_or(0);
            // Spreads the value of the whole weight over the units: 100 pounds at 1.5 per pound
            // for 20 units gives a donor value of 7.5. Both figures must be above zero, which also
            // guards the division.
            if (*w > 0 && q > 0) {
                double dv = 0;
                dblDVPerPound = data().Get_DonorValuePerPound(longOf(m_r.cmbFields[kProduct]), dv);
                m_r.txtFields[kDvPerPound] = text::groupedNumber(dblDVPerPound, 2);
                m_r.txtFields[kDonorValue] = text::plainNumber(*w * dblDVPerPound / q);
            }
            m_r.txtFields[kReceivedWeight] = text::groupedNumber(*w, 0);
            break;
        }
        case kQuantityReceived:
            // A mixed product keeps its typed weight. Otherwise the weight is quantity times unit
            // weight, so 10 units of 2.5 give 25; an empty box counts as 0, and text that is no
            // number leaves the weight as it was.
            if (!truthy(productField("MixedProduct"))
                && (m_r.txtFields[kQuantityReceived].trimmed().isEmpty()
                    || number(kQuantityReceived)))
                m_r.txtFields[kReceivedWeight] =
                    text::plainNumber(number(kQuantityReceived).value_or(0)
                                      * (productField("UnitWeight").isNull()
                                             ? 0
                                             : productField("UnitWeight").toDouble()));
            break;
        case kQuantityRequested:
            // The tag keeps the first quantity entered on a line that had none; later edits do not
            // replace it.
            if (m_r.txtTag[kQuantityRequested].isEmpty())
                m_r.txtTag[kQuantityRequested] = m_r.txtFields[kQuantityRequested];
            break;
        default:
            break;
        }
    } catch (const DataServerError &e) {
        tellFailure(e);
    }
}

void LogDetLogic::cmbFields0_LostFocus(const QString &text)
{
    try {
        // Turns what was typed in the product box into a product key: "?" opens the pick list and
        // other text goes through Find_Product. Empty text, a cancelled list and a failed search
        // all send the focus back to the box and leave the selection unchanged.
        if (text.isEmpty()) {
            focusRequest = comboBox(kProduct);
            return;
        }
        long found = 0;
        if (text.startsWith(QLatin1Char('?'))) {
            // Without a pick list service the result is 0, which is handled like a cancelled
            // choice.
            const long chosen =
                m_s.pickList ? m_s.pickList(QStringLiteral("Products"), Q::productPickSql()) : 0;
            if (chosen == 0) {
                focusRequest = comboBox(kProduct);
                return;
            }
            found = chosen;
        } else {
            QString mode;
            if (!common::Find_Product(m_s.common, text, found, mode) || found == 0) {
                focusRequest = comboBox(kProduct);
                return;
            }
        }
        m_r.cmbFields[kProduct] = Variant(qint64(found));
        booChanged = true;
        Check_ProductSelection(found);
        // Detects a refusal: if product 12 was selected and 40 is refused, the row still says 12,
        // which differs from 40, and the combo is emptied.
        if (m_productRow < 0 || longOf(productField("ProductID")) != found) {
            m_r.cmbFields[kProduct] = Variant::null();
            return;
        }
        // Runs after the product check because that fills in the product's default donor value,
        // which the debit source's value then replaces on a new line.
        if (logType() == QLatin1String("DebitMemo"))
            Find_DebitSource();
    } catch (const DataServerError &) {
        // The look-up keeps quiet; the product box keeps the focus.
        focusRequest = comboBox(kProduct);
    }
}

} // namespace quiv::desk::receiving
