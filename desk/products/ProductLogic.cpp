/*
 * Runs the product entry form without its widgets: it loads a product into m_draft, follows the
 * user's changes, checks them and writes them. Form_Load must come first, because the lists and
 * site settings it reads supply a new product's defaults and decide which boxes are open.
 * Pop_frmForm then locks and reads the product, and Pop_Fields turns the row into texts, keys and
 * flags. Field events change the draft and set booChanged; Save_Product completes the product
 * number, has checkFields test the draft and hands it to write, which stores it in one
 * transaction. editMode chooses between adding and updating throughout, and a successful write
 * turns an addition into an update.
 */
#include "desk/products/ProductLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/PlacementStock.h"
#include "desk/common/Access.h"
#include "desk/common/FieldLayout.h"
#include "desk/common/MasterRecordQueries.h"
#include "desk/common/Numbers.h"
#include "desk/common/ProductWeight.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/Reports.h"
#include "desk/products/ProductFields.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/numbers/BoxNumber.h"
#include "platform/text/TextFormats.h"
#include "reports/SelectionFormula.h"

#include <QDateTime>

#include <cmath>

namespace quiv::desk::products {

namespace PQ = ProductQueries;
using common::EditMode;

const std::array<const char *, ProductLogic::kTabs> ProductLogic::kTabCaptions{
    "General &1 ",  "General &2", "A&lternates ",  "&WHSE",
    "Ser&vice Fee", "&Memo",      "Use&r Defined", "User Defined Groups"};

namespace {

// The locks and the change notices go by this one name, so a lock taken under it is found again by
// the save and by releaseLock.
const QString kTable = QStringLiteral("tblProduct");

// A write refused after the transaction began; the message was shown, nothing stays.
struct Declined
{};

// A product column the save writes from a box, combo or check box of the form.
struct ProductColumn
{
    const char *name;
    // An index into txtFields, cmbFields or chkFields, depending on the table the entry stands in;
    // the same number means another control in another table. ProductRef, UnitWeight,
    // OverrideUnitCost and MeetsNutritionPolicy are in none of these tables, because write
    // prepares them one by one.
    int field;
};

// Written as typed.
const ProductColumn kTextColumns[] = {
    {"ProductName", kProductName},   {"Packing", kPacking}, {"DefaultCube", kCube},
    {"DefaultWHLoc", kWarehouseLoc}, {"UPC", kUpcCode},     {"DonorValueSource", kDonorValueSource},
    {"Comment", kDescription},
};

// A whole number, 0 when the box is empty.
const ProductColumn kWholeColumns[] = {
    {"ReOrderPoint", kReorderPoint},   {"QtyPerPallet", kQtyPerPallet},
    {"ReorderQuantity", kReorderQty},  {"HIValue", kHi},
    {"NIWeight", kNonInventoryWeight},
};

// An amount, 0 when the box is empty.
const ProductColumn kAmountColumns[] = {
    {"MarkupPercent", kMarkup},
    {"DefaultDonorValue", kFoodBankCost},
    {"DefaultUnitCost", kBasePrice},
};

// The combo's key, empty when none is chosen.
const ProductColumn kKeyColumns[] = {
    {"DispositionID", kDisposition},
    {"SecHarvType", kFaType},
    {"ProductCatID", kCategory},
    {"StorageID", kStorage},
    {"ClassID", kClass},
    {"CycleCountID", kCycleCount},
    {"UnitMeasureID", kUnitOfMeasure},
    {"A2HProdCatID", kFaProductCat},
    {"NutritionID", kNutritionValue},
};

// The check box as 1 or 0.
const ProductColumn kFlagColumns[] = {
    {"CoveredByGrant", kCoveredByGrant},
    {"Inactive", kInactive},
    {"ShoppingList", kShoppingList},
    {"UseDefaultRecpt", kDefaultBasePrice},
    {"UseOverrideUnitCost", kUseOverridePrice},
    {"OnSite", kOnSite},
    {"OffSite", kOffSite},
    {"OFR", kFoodRescue},
    {"isFoodDrive", kFoodDrive},
    {"RecurringOrders", kRecurringOrders},
    {"MixedProduct", kMixedProduct},
    {"UseProductDV", kDefaultDonorValue},
    {"Kosher", kKosher},
    {"CoveredByStateGrant", kCoveredByStateGrant},
    {"BOMInactive", kBomInactive},
    {"RP", kRetailPickup},
    {"RPAGENCY", kAgencyPickup},
    {"NonInventory", kNonInventory},
};

double roundTo(double value, int decimals)
{
    // With the usual rounding mode, 0.125 to two decimals becomes 12.5, then 12 and so 0.12, while
    // 0.375 becomes 37.5, then 38 and so 0.38.
    const double f = std::pow(10.0, decimals);
    return std::nearbyint(value * f) / f; // halves to the even number
}

// Null, an empty value and 0 are false; 1 and -1 are both true.
bool truthy(const Variant &v) { return !v.isNull() && !v.isEmpty() && v.toDouble() != 0; }

// The limit of a settings column as text; empty when there is none.
QString limitText(const Recordset &settings, const char *column)
{
    if (settings.eof())
        return {};
    return settings.Fields(QString::fromLatin1(column)).toString();
}

bool over(double value, const QString &limit)
{
    // No limit means that nothing is too high, and a value equal to the limit passes: with "50",
    // 50 is accepted and 50.01 is over.
    return !limit.isEmpty() && value > limit.toDouble();
}

} // namespace

ProductLogic::ProductLogic(Services services)
    : m_s(std::move(services)), m_grid(std::make_unique<grid::EditableTreeModel>())
{
    // The draft can be read before a product is loaded, so it starts with its controls open and no
    // combo chosen. A null key, not 0, stands for "none chosen", and checkFields tests for just
    // that.
    m_draft.txtEnabled.fill(true);
    m_draft.chkEnabled.fill(true);
    m_draft.cmbEnabled.fill(true);
    for (Variant &v : m_draft.cmbFields)
        v = Variant::null();
    // The hooks capture this object. The grid model belongs to it through m_grid, so the captured
    // pointer serves as long as the model lives here.
    grid::EditableTreeModel::Hooks hooks;
    hooks.beforeCellUpdate = [this](const QModelIndex &row, const QString &key,
                                    const Variant &value) {
        return beforeCellUpdate(row, key, value);
    };
    hooks.afterRowInsert = [this](const QModelIndex &row) { afterRowInsert(row); };
    hooks.beforeRowUpdate = [this](const QModelIndex &row) { beforeRowUpdate(row); };
    hooks.afterRowUpdate = [this](const QModelIndex &row) { afterRowUpdate(row); };
    m_grid->setHooks(std::move(hooks));
    // A function supplied by the caller is kept; this is only the fallback.
    if (!m_s.updateReceiptServiceFees)
        m_s.updateReceiptServiceFees = [this](long product) {
            PlacementStock::restateServiceFees(data(), product);
        };
}

ProductLogic::~ProductLogic() = default;

Dialogs &ProductLogic::dlg() const { return m_s.common.dlg(); }

clsDataServer &ProductLogic::data() const { return m_s.common.dataServer(); }

// A function given with the services goes before the registry, and hasForm keeps the same order,
// so both answer from the same source when both functions are supplied. A null window from the
// registry counts as not opened; the callers here do not look at the answer.
bool ProductLogic::openForm(const QString &name, const OpenRequest &request) const
{
    if (m_s.openForm)
        return m_s.openForm(name, request);
    return m_s.common.forms && m_s.common.forms->open(name, request) != nullptr;
}

bool ProductLogic::hasForm(const QString &name) const
{
    if (m_s.hasForm)
        return m_s.hasForm(name);
    return m_s.common.forms && m_s.common.forms->has(name);
}

// 0 when no row is loaded. New_Product leaves m_product as it was, so during an addition this can
// still be the former product's key; Save_Product and write therefore look at editMode before they
// use it.
long ProductLogic::productID() const
{
    return m_product.isOpen() && !m_product.eof() ? long(m_product.Fields("ProductID").toLong())
                                                  : 0;
}

// The checks and the save both read these boxes here, so what checkFields accepted is what write
// stores. The cases are kMarkup and kUnitWeight; a text that the rule for its box does not accept
// gives no value.
std::optional<double> ProductLogic::boxNumber(int box) const
{
    const QString &t = m_draft.txtFields[box];
    switch (box) {
    case 5: // a markup below 0 sells under cost, as a discount does
        return numbers::rate(t, numbers::Sign::Any);
    case 7:
        return numbers::weight(t, numbers::Sign::NotNegative);
    default: // base price, donor value, override price
        return numbers::money(t, numbers::Sign::NotNegative);
    }
}

// Reads the box again with signs allowed, only to choose the message: "-3" is told as negative,
// while "abc" gives no number and is told as such.
bool ProductLogic::negativeNumber(int box) const
{
    const std::optional<double> n = numbers::rate(m_draft.txtFields[box], numbers::Sign::Any);
    return n && *n < 0.0;
}

// ---------------------------------------------------------------------------------- set-up

void ProductLogic::Form_Load()
{
    booChanged = false;
    // The position in m_lists is the combo's number, so a key and its list are found by the same
    // index.
    for (int i = 0; i < kCombos; ++i)
        m_lists[i] = PQ::comboList(data(), i);
    const Recordset settings = PQ::settings(data());
    // Without a settings row the flags keep the values they had.
    if (!settings.eof()) {
        const long begin = long(settings.Fields("ProductRefBegin").toLong());
        // A ProductRefBegin of -1 means that the site gives out no numbers itself.
        m_autoReferences = begin != -1;
        // The reference is locked only where numbers are given out automatically; otherwise the
        // user would have no way to enter one.
        m_referenceLocked = truthy(settings.Fields("LockReferences")) && m_autoReferences;
        m_useProductPrefix = truthy(settings.Fields("UseProductPrefix"));
        m_useBarcode = truthy(settings.Fields("UseBarcode"));
        m_useMixedProduct = truthy(settings.Fields("UseMixedProduct"));
    }
    m_fieldChanges.clear();
    try {
        const QList<common::FieldRow> rows =
            common::readFieldRows(data().connection(), QStringLiteral("frmProduct"));
        for (const common::FieldRow &row : rows) {
            FieldChange c;
            c.dataName = row.dataName;
            // -1 stands for a row that names no control or no label.
            c.dataNumber = row.dataNumber.value_or(-1);
            c.labelNumber = row.labelNumber.value_or(-1);
            c.hideLabel = !row.visible && row.hasLabel;
            if (row.relabel && row.hasLabel)
                c.caption = row.caption;
            // A combo is only ever hidden by its row; a visible one leaves controlVisible as it
            // started. A check box takes both states from the row. For other controls only the
            // label is affected.
            if (c.dataName == QLatin1String("cmbFields") && !row.visible)
                c.controlVisible = 0;
            else if (c.dataName == QLatin1String("chkFields"))
                c.controlVisible = row.visible ? 1 : 0;
            m_fieldChanges.append(c);
        }
    } catch (const DataServerError &) {
        // Without the site's relabelling the form keeps its own captions.
    }
}

bool ProductLogic::skipReferenceBox() const
{
    // The box can be passed over only if the save will fill it alone. With prefixes in use the
    // user still has to type the prefix, so the box is not skipped.
    return m_draft.txtFields[kProductRef].isEmpty() && !m_useProductPrefix && m_autoReferences;
}

// ---------------------------------------------------------------------------------- opening

void ProductLogic::releaseLock()
{
    // The lock is named by the loaded row, so this must run before m_product is replaced;
    // Pop_frmForm keeps that order.
    if (!m_product.isOpen() || m_product.eof())
        return;
    try {
        data().RecordLockRemove(kTable, m_s.common.userName, QString::number(productID()));
    } catch (const DataServerError &) {
        // A lock that cannot be given back expires with the user's next sign-in.
    }
}

void ProductLogic::setInterop(int index, int band,
                              std::function<Variant(const QString &column)> search)
{
    // Holds for the next opening only: receiptRedirect reads it and Pop_frmForm clears it.
    m_interopIndex = index;
    m_interopBand = band;
    m_interopSearch = std::move(search);
}

void ProductLogic::receiptRedirect(bool &redirected)
{
    redirected = false;
    // The receipt opens in place of the product only when all of this holds: an existing product
    // was chosen, the search was set for index 2 and band 0, and a receipt form can be opened.
    // Failing one of them, the product opens as usual.
    if (m_selected.toString() == QLatin1String("NewProduct") || m_interopIndex != 2
        || m_interopBand != 0 || !m_interopSearch || !hasForm(QStringLiteral("frmReceipt")))
        return;
    const Variant logID = m_interopSearch(QStringLiteral("LogID"));
    // A row without a LogID has no receipt to show, so the product form goes on.
    if (logID.isEmpty() || logID.isNull())
        return;
    OpenRequest request;
    request.selected = logID;
    openForm(QStringLiteral("frmReceipt"), request);
    redirected = true;
}

bool ProductLogic::Pop_frmForm()
{
    // The interop context belongs to this opening only.
    struct ClearInterop
    {
        // The clearing sits in a destructor so that each return below, early or late, drops the
        // search function. One left behind could redirect the next opening to a receipt of an
        // earlier list row.
        ProductLogic *self;
        ~ClearInterop()
        {
            self->m_interopIndex = -1;
            self->m_interopBand = -1;
            self->m_interopSearch = nullptr;
        }
    } clearInterop{this};

    if (!common::Check_Permission(m_s.common, QStringLiteral("mnuMaintProduct"), true))
        return false;
    bool redirected = false;
    receiptRedirect(redirected);
    if (redirected)
        return false;

    // Comes after the permission check and the redirection, so an opening that ends there leaves
    // the present product's lock in place.
    releaseLock();
    const QString key = m_selected.toString().trimmed();
    if (key == QLatin1String("NewProduct")) {
        New_Product();
        return true;
    }
    // An empty key takes no lock and reads nothing; the fields are filled again from the row
    // already held.
    if (!key.isEmpty()) {
        if (!openUnderLock({kTable, key}))
            return false;
        bool ok = false;
        // The selection is a text here. One that is no whole number looks for product 0 instead of
        // failing.
        const long id = key.toLong(&ok);
        m_product = PQ::product(data(), ok ? id : 0);
        editMode = EditMode::Update;
    }
    Pop_Fields();
    SSTab1_Click(0);
    if (m_lastTab != 0)
        SSTab1_Click(m_lastTab);
    return true;
}

void ProductLogic::New_Product()
{
    m_s.common.setPointer(true);
    SSTab1_Click(0);
    // Must be set before Pop_Fields, which fills in a new product's defaults in this mode and
    // would show the row in m_product in another.
    editMode = EditMode::AddNew;
    Pop_Fields();
    m_s.common.setPointer(false);
}

// ---------------------------------------------------------------------------------- load

void ProductLogic::clearControls()
{
    // Leaves each control empty and open. The rules in Pop_Fields mostly close controls and rely
    // on starting from here; otherwise a box closed for the former product would stay closed.
    for (QString &t : m_draft.txtFields)
        t.clear();
    m_draft.chkFields.fill(false);
    m_draft.txtEnabled.fill(true);
    m_draft.chkEnabled.fill(true);
    m_draft.cmbEnabled.fill(true);
    for (Variant &v : m_draft.cmbFields)
        v = Variant::null();
    // Comes after all boxes were opened, as the fill above would undo it. Sites without mixed
    // products never get this box opened by the clearing.
    if (!m_useMixedProduct)
        m_draft.chkEnabled[kMixedProduct] = false;
    m_draft.cmbFields2.clear();
    m_draft.unitWeightTag.clear();
}

void ProductLogic::Pop_Fields()
{
    clearControls();
    const Recordset settings = PQ::settings(data());
    if (editMode != EditMode::AddNew) {
        if (!m_product.isOpen() || m_product.eof()) {
            m_draft.strProductRef.clear();
        } else {
            const Recordset &r = m_product;
            auto text = [&](int box, const char *column) {
                m_draft.txtFields[box] = r.Fields(QString::fromLatin1(column)).toString();
            };
            // A null column leaves the box empty instead of showing 0. The decimals matter beyond
            // the display: checkFields knows a zero base price by the text "0.00" and a zero donor
            // value by "0.0000".
            auto number = [&](int box, const char *column, int decimals) {
                const Variant v = r.Fields(QString::fromLatin1(column));
                m_draft.txtFields[box] =
                    v.isNull() ? QString() : text::groupedNumber(v.toDouble(), decimals);
            };
            auto check = [&](int box, const char *column) {
                m_draft.chkFields[box] = truthy(r.Fields(QString::fromLatin1(column)));
            };
            auto combo = [&](int box, const char *column) {
                m_draft.cmbFields[box] = r.Fields(QString::fromLatin1(column));
            };
            text(kProductRef, "ProductRef");
            text(kProductName, "ProductName");
            const Variant shipped = r.Fields("LastShipped");
            // The date alone, as the other dates show; a time of day only when it holds one.
            m_draft.txtFields[kLastShipped] =
                shipped.isNull() ? QString() : text::usDateTime(shipped.toDate());
            text(kReorderPoint, "ReorderPoint");
            text(kQtyPerPallet, "QtyPerPallet");
            text(kMarkup, "MarkupPercent");
            text(kPacking, "Packing");
            number(kUnitWeight, "UnitWeight", 3);
            // The box shows three decimals while the tag keeps the stored weight in full, so write
            // can tell an edit from mere rounding: 1.2344 shows as 1.234, and the tag rounded the
            // same way is equal to it.
            m_draft.unitWeightTag = r.Fields("UnitWeight").toString();
            number(kReorderQty, "ReorderQuantity", 0);
            text(kUpcCode, "UPC");
            number(kFoodBankCost, "DefaultDonorValue", 4);
            text(kCube, "DefaultCube");
            text(kWarehouseLoc, "DefaultWHLoc");
            number(kBasePrice, "DefaultUnitCost", 2);
            number(kOverridePrice, "OverrideUnitCost", 2);
            text(kDescription, "Comment");
            check(kCoveredByGrant, "CoveredByGrant");
            check(kInactive, "Inactive");
            check(kShoppingList, "ShoppingList");
            check(kDefaultBasePrice, "UseDefaultRecpt");
            check(kUseOverridePrice, "UseOverrideUnitCost");
            combo(kUnitOfMeasure, "UnitMeasureID");
            combo(kFaType, "SecHarvType");
            combo(kCategory, "ProductCatID");
            combo(kStorage, "StorageID");
            combo(kClass, "ClassID");
            combo(kCycleCount, "CycleCountID");
            combo(kDisposition, "DispositionID");
            combo(kFaProductCat, "A2HProdCatID");
            combo(kNutritionValue, "NutritionID");
            check(kOnSite, "OnSite");
            check(kOffSite, "OffSite");
            check(kFoodRescue, "OFR");
            check(kRetailPickup, "RP");
            check(kAgencyPickup, "RPAGENCY");
            check(kFoodDrive, "isFoodDrive");
            check(kRecurringOrders, "RecurringOrders");
            check(kMixedProduct, "MixedProduct");
            check(kKosher, "Kosher");
            check(kCoveredByStateGrant, "CoveredByStateGrant");
            check(kBomInactive, "BOMInactive");
            text(kDonorValueSource, "DonorValueSource");
            text(kHi, "HIValue");
            // Remembers the number as loaded. Save_Product compares with it to see whether the
            // number was changed, and puts it back after a clash.
            m_draft.strProductRef = m_draft.txtFields[kProductRef];

            const long id = productID();
            // Mind the direction: the answer false closes the weight box, and true leaves it open.
            if (!common::Check_ProductInUse(m_s.common, id))
                m_draft.txtEnabled[kUnitWeight] = false;
            // Once the product has receipt lines, its category and its mixed and non-inventory
            // marks are closed to changes. An order line does the same further down, and a food
            // box parent closes the category alone.
            if (PQ::hasReceiptLine(data(), id)) {
                m_draft.cmbEnabled[kCategory] = false;
                m_draft.chkEnabled[kMixedProduct] = false;
                m_draft.chkEnabled[kNonInventory] = false;
            }
            if (PQ::isFoodBoxParent(data(), id))
                m_draft.cmbEnabled[kCategory] = false;
            check(kDefaultDonorValue, "UseProductDV");
            m_draft.cmbFields2 = r.Fields("MeetsNutritionPolicy").toString();
            check(kNonInventory, "NonInventory");
            text(kNonInventoryWeight, "NIWeight");
            // Needs the mixed mark, which was read above, because the rule refuses the
            // combination. It also overwrites the loaded weight with 0 and the quantity per pallet
            // with 1 in the draft; the weight tag keeps the stored value.
            if (m_draft.chkFields[kNonInventory])
                nonInventoryRule(true);
            // Stands after nonInventoryRule, whose refusal can open the mixed box again, so that
            // an order line has the last word on it.
            if (PQ::hasOrderLine(data(), id)) {
                m_draft.cmbEnabled[kCategory] = false;
                m_draft.chkEnabled[kMixedProduct] = false;
                m_draft.chkEnabled[kNonInventory] = false;
            }
        }
    } else {
        m_draft.strProductRef.clear();
        // Box and tag start alike. During an addition write does not compare them; it sets the tag
        // to the saved weight afterwards.
        m_draft.txtFields[kUnitWeight] = QStringLiteral("1");
        m_draft.unitWeightTag = QStringLiteral("1");
        m_draft.txtFields[kQtyPerPallet] = QStringLiteral("0");
        m_draft.txtFields[kHi] = QStringLiteral("0");
        m_draft.txtFields[kBasePrice] = QStringLiteral("0");
        m_draft.txtFields[kOverridePrice] = QStringLiteral("0");
        m_draft.txtFields[kFoodBankCost] = QStringLiteral("0.0000");
        m_draft.chkFields[kCoveredByGrant] =
            !settings.eof() && truthy(settings.Fields("DefaultProductCoveredByGrant"));
        // These are the five codes checkFields insists on. Each starts with the first entry of its
        // list; one with an empty list stays null, and the save then names it as missing. Class,
        // cycle count and disposition may stay unchosen.
        for (int c : {kUnitOfMeasure, kFaType, kCategory, kStorage, kFaProductCat})
            if (!m_lists[c].isEmpty())
                m_draft.cmbFields[c] = m_lists[c].first().key;
        // Takes the first entry whose text sorts after "NQ", ignoring case: from "A", "NQ", "Z" it
        // chooses "Z". If none does, the first entry of the list is taken; with an empty list the
        // combo stays null.
        const QList<PQ::ListItem> &nutrition = m_lists[kNutritionValue];
        for (const PQ::ListItem &item : nutrition)
            if (item.text.compare(QStringLiteral("NQ"), Qt::CaseInsensitive) > 0) {
                m_draft.cmbFields[kNutritionValue] = item.key;
                break;
            }
        if (m_draft.cmbFields[kNutritionValue].isNull() && !nutrition.isEmpty())
            m_draft.cmbFields[kNutritionValue] = nutrition.first().key;
        m_draft.txtFields[kNonInventoryWeight] = QStringLiteral("0");
    }
    // Filling the form is no edit, so both flags start clear for the product just shown; otherwise
    // leaving an untouched form would ask to save.
    booChanged = false;
    m_serviceFeesChanged = false;
    m_s.common.setPointer(false);
}

// ---------------------------------------------------------------------------------- field events

void ProductLogic::txtFields_Change(int index, const QString &text)
{
    if (index < 0 || index >= kTexts)
        return;
    // The text is kept exactly as typed, even if it is no number; the save judges it, so
    // half-typed values cause no messages.
    m_draft.txtFields[index] = text;
    booChanged = true;
}

void ProductLogic::chkFields_Click(int index, bool checked)
{
    if (index < 0 || index >= kChecks)
        return;
    m_draft.chkFields[index] = checked;
    if (index == kNonInventory) {
        // The rule runs after the box was set, because it may take the mark back.
        nonInventoryRule(checked);
        // A refused mark is already off again, so the click changed nothing to save; the flag is
        // used up here and the draft is not marked as changed.
        if (m_refusingNonInventory) {
            m_refusingNonInventory = false;
            return;
        }
    }
    booChanged = true;
}

// Keeps the boxes in step with the non-inventory mark. Checking it sets the weight to 0 and closes
// it, sets the quantity per pallet to 1 and closes the mixed box. Unchecking sets the weight to 1
// and opens it; the quantity and the HI keep what they have. It does not set booChanged, which is
// left to the caller.
void ProductLogic::nonInventoryRule(bool checked)
{
    if (checked) {
        if (m_draft.chkFields[kMixedProduct]) {
            dlg().inform(QStringLiteral("A Non Inventory product cannot be a mixed product!"), {},
                         Dialogs::Icon::None);
            m_draft.chkFields[kNonInventory] = false;
            // Puts the boxes in the state of an ordinary product. The unchecked branch never calls
            // the rule again, so this goes one level deep.
            nonInventoryRule(false);
            m_refusingNonInventory = true;
            return;
        }
        m_draft.txtFields[kUnitWeight] = QStringLiteral("0");
        m_draft.txtEnabled[kUnitWeight] = false;
        m_draft.txtFields[kQtyPerPallet] = QStringLiteral("1");
        // With bar codes in use checkFields refuses a TI or HI of 0, so both are given 1 here.
        if (m_useBarcode)
            m_draft.txtFields[kHi] = QStringLiteral("1");
        m_draft.chkEnabled[kMixedProduct] = false;
    } else {
        m_draft.txtFields[kUnitWeight] = QStringLiteral("1");
        m_draft.txtEnabled[kUnitWeight] = true;
        // Unchecking opens the mixed box only where the site uses mixed products, the same
        // condition clearControls applies.
        m_draft.chkEnabled[kMixedProduct] = m_useMixedProduct;
    }
}

void ProductLogic::cmbFields_Click(int index, const Variant &key)
{
    if (index < 0 || index >= kCombos)
        return;
    m_draft.cmbFields[index] = key;
    booChanged = true;
}

void ProductLogic::cmbFields2_Change(const QString &text)
{
    m_draft.cmbFields2 = text;
    booChanged = true;
}

bool ProductLogic::pickListAvailable() const
{
    return m_s.pickList || hasForm(QStringLiteral("frmInquiry2"));
}

void ProductLogic::cmbFields_PickList(int index)
{
    if (index < 0 || index >= kCombos || !m_s.pickList)
        return;
    // An empty or null answer means that nothing was picked, and the combo keeps its key.
    const Variant chosen = m_s.pickList(PQ::pickListName(index), PQ::pickListSql(index));
    if (chosen.isEmpty() || chosen.isNull())
        return;
    pickListChosen(index, chosen.toString());
}

bool ProductLogic::pickListChosen(int index, const QString &value)
{
    if (index < 0 || index >= kCombos)
        return false;
    // The list holds keys of the column's type; the pick list hands back text.
    for (const PQ::ListItem &item : m_lists[index])
        if (item.key.toString() == value) {
            // Goes through the ordinary click with the list's own key, so the draft holds the
            // column's type and is marked as changed. A text that matches no entry leaves the
            // combo alone and answers false.
            cmbFields_Click(index, item.key);
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------------- save

bool ProductLogic::refuse(const QString &text, const QString &focus, Dialogs::Icon icon)
{
    // The pointer is restored before the message waits for the user. The focus is only requested
    // here, by a name such as txtFields(7); an empty name asks for no move. The answer is always
    // false, so a check can return this call directly.
    m_s.common.setPointer(false);
    dlg().inform(text, {}, icon);
    m_focusRequest = focus;
    return false;
}

bool ProductLogic::wholeNumber(int box, const QString &caption, Variant &value)
{
    const QString text = m_draft.txtFields[box].trimmed();
    // An empty box counts as 0 and passes. On a refusal value is left untouched, and the message
    // has already been shown.
    if (text.isEmpty()) {
        value = Variant(0);
        return true;
    }
    // None of these counts and weights is below 0, and none takes decimals.
    const std::optional<long> n = numbers::wholeNumber(text, numbers::Sign::NotNegative);
    if (!n)
        return refuse(caption
                          + (negativeNumber(box)
                                 ? QStringLiteral(" cannot be negative!")
                                 : QStringLiteral(" must be a whole number from 0 to 2147483647!")),
                      QStringLiteral("txtFields(%1)").arg(box), Dialogs::Icon::Warning);
    value = Variant(qint64(*n));
    return true;
}

std::optional<double> ProductLogic::checkedNumber(int box, const QString &caption,
                                                  const QString &reset)
{
    const std::optional<double> n = boxNumber(box);
    if (n)
        return n;
    // Negative input keeps its text so the user can correct it; only a text that is no number is
    // replaced by the reset value, and only when one was given.
    if (negativeNumber(box)) {
        refuse(caption + QStringLiteral(" cannot be negative!"),
               m_draft.txtEnabled[box] ? QStringLiteral("txtFields(%1)").arg(box) : QString(),
               Dialogs::Icon::Warning);
        return std::nullopt;
    }
    if (!reset.isEmpty())
        m_draft.txtFields[box] = reset;
    // A closed box cannot take the focus, so an empty name is passed for it.
    refuse(caption + QStringLiteral(" must be a number!"),
           m_draft.txtEnabled[box] ? QStringLiteral("txtFields(%1)").arg(box) : QString(),
           Dialogs::Icon::Warning);
    return std::nullopt;
}

bool ProductLogic::overLimit(double value, const QString &limit, const QString &tooHigh,
                             const QString &focus)
{
    // Here true means refused, the opposite of the other checks, which fits the || chains in
    // checkFields. The limit is added to the message as text, so with "500" it ends in "500".
    if (!over(value, limit))
        return false;
    refuse(tooHigh + limit, focus, Dialogs::Icon::None);
    return true;
}

bool ProductLogic::checkFields(const Recordset &settings)
{
    using Icon = Dialogs::Icon;
    const auto W = Icon::Warning;
    // Every code the product lacks is named at once; a list with no code in it yet says where
    // a new site sets it up.
    const struct
    {
        // The combo's number serves three times: for the key in the draft, for its list in m_lists
        // and for the name of the focus.
        int combo;
        const char *message;
        const char *where;
    } codes[] = {
        {kUnitOfMeasure, "Unit of Measure cannot be blank!", "Setup > Unit of Measure"},
        {kFaType, "FA Type cannot be blank!", "Setup > Feeding America Types"},
        {kCategory, "Category cannot be blank!", "Setup > Product Categories"},
        {kStorage, "Storage cannot be blank!", "Setup > General, code type PrStr"},
        {kFaProductCat, "FA Product Category cannot be blank!", "Setup > A2H Product Categories"},
    };
    QStringList missing;
    QString firstMissing;
    for (const auto &c : codes)
        if (m_draft.cmbFields[c.combo].isNull()) {
            // The focus goes to the first missing code. The FA product category is named in the
            // message but never gets the focus, so if it alone is missing, no move is requested.
            if (firstMissing.isEmpty() && c.combo != kFaProductCat)
                firstMissing = QStringLiteral("cmbFields(%1)").arg(c.combo);
            missing << QLatin1String(c.message)
                           + (m_lists[c.combo].isEmpty()
                                  ? QStringLiteral(" (none set up yet: quivconsole, %1)")
                                        .arg(QLatin1String(c.where))
                                  : QString());
        }
    // The tests below run one after another and stop at the first refusal. The category look-up
    // further down counts on this one, since it needs a chosen key.
    if (!missing.isEmpty())
        return refuse(missing.join(QLatin1Char('\n')), firstMissing, W);
    if (m_draft.txtFields[kUnitWeight].trimmed().isEmpty())
        return refuse(QStringLiteral("Unit Weight cannot be blank!"),
                      QStringLiteral("txtFields(7)"), W);
    const std::optional<double> weight =
        checkedNumber(kUnitWeight, QStringLiteral("Unit Weight"), {});
    // The order inside the condition matters: the weight may be dereferenced only after the first
    // test found that there is one.
    if (!weight
        || overLimit(*weight, limitText(settings, "MaxUnitWeight"),
                     QStringLiteral("You cannot have a Unit Weight greater than "),
                     QStringLiteral("txtFields(7)")))
        return false;
    if (m_useBarcode) {
        const auto count = [&](int box) {
            return numbers::wholeNumber(m_draft.txtFields[box], numbers::Sign::NotNegative)
                .value_or(0);
        };
        // Both halves of the pallet pattern must be above 0: TI 10 with HI 0 is refused. A text
        // that is no number counts as 0 here, so it gets this message before the whole-number test
        // is reached.
        if (count(kQtyPerPallet) == 0 || count(kHi) == 0)
            return refuse(QStringLiteral("Check the TI-HI for this product!"), {},
                          Icon::Information);
    }
    // A text that is no number is replaced by "0.00" and still refused, so the user sees the reset
    // box and has to save again.
    const std::optional<double> basePrice =
        checkedNumber(kBasePrice, QStringLiteral("Base Price"), QStringLiteral("0.00"));
    const QString maxPrice = limitText(settings, "MaxPrice");
    if (!basePrice
        || overLimit(*basePrice, maxPrice,
                     QStringLiteral("You cannot have a Base Price greater than $"),
                     QStringLiteral("txtFields(13)")))
        return false;
    const std::optional<double> donorValue =
        checkedNumber(kFoodBankCost, QStringLiteral("Donor Value"), QStringLiteral("0.0000"));
    if (!donorValue)
        return false;

    const PQ::CategoryFlags cat = PQ::category(data(), long(m_draft.cmbFields[kCategory].toLong()));
    // The two zero warnings inform and go on; they never stop the save. They compare the text of
    // the box, not its number.
    if (cat.chargePurchaseCost && m_draft.txtFields[kBasePrice] == QLatin1String("0.00"))
        dlg().inform(QStringLiteral("WARNING: Base Price is zero!"), {}, W);
    if (cat.purchased && m_draft.txtFields[kFoodBankCost] == QLatin1String("0.0000"))
        dlg().inform(QStringLiteral("WARNING: Food Bank Cost/Donor Value is zero!"), {}, W);
    // One box serves two meanings: for a purchased category it is the food bank cost, otherwise
    // the donor value, each with its own limit column and wording.
    if (overLimit(*donorValue,
                  limitText(settings, cat.purchased ? "MaxFoodbankCost" : "MaxDonorValue"),
                  cat.purchased ? QStringLiteral("You cannot have a Food Bank Cost greater than $")
                                : QStringLiteral("You cannot have a Donor Value greater than $"),
                  QStringLiteral("txtFields(10)")))
        return false;
    const std::optional<double> overridePrice =
        checkedNumber(kOverridePrice, QStringLiteral("Override Unit Price"), {});
    if (!overridePrice
        || overLimit(*overridePrice, maxPrice,
                     QStringLiteral("You cannot have an Override Price greater than $"),
                     m_draft.txtEnabled[kOverridePrice] ? QStringLiteral("txtFields(14)")
                                                        : QString()))
        return false;
    // Whole-number columns hold 32 bits; a value beyond them, or a text that is no number
    // ("forty", "12abc"), is refused, never stored as 0 or as its leading digits.
    // Box 4 is the TI beside the HI of a bar-coding site, the quantity per pallet elsewhere.
    for (const auto &[box, caption] :
         {std::pair{kReorderPoint, "ReOrder Point"},
          std::pair{kQtyPerPallet, m_useBarcode ? "TI" : "Qty Per Pallet"},
          std::pair{kReorderQty, "Reorder Qty"}, std::pair{kHi, "HI"},
          std::pair{kNonInventoryWeight, "Non Inventory - Wt"}}) {
        // Only the verdict counts here; the value is discarded, and write reads the box again by
        // the same rule.
        Variant v;
        if (!wholeNumber(box, QString::fromLatin1(caption), v))
            return false;
    }
    // An empty markup passes and is stored as 0. A negative one passes too, since boxNumber allows
    // a sign for this box.
    if (!m_draft.txtFields[kMarkup].trimmed().isEmpty() && !boxNumber(kMarkup))
        return refuse(QStringLiteral("Markup Percent must be a number!"),
                      QStringLiteral("txtFields(5)"), W);
    return true;
}

bool ProductLogic::Save_Product()
{
    // Drops a focus request left by an earlier refusal, so an accepted save does not move the
    // focus.
    m_focusRequest.clear();
    // Comes first, so that a grid row still being edited is dealt with before the fields are
    // checked.
    commitGrid();
    const Recordset settings = PQ::settings(data());
    // Read again at each save, because the site settings may have changed while the form was open.
    if (!settings.eof()) {
        m_useProductPrefix = truthy(settings.Fields("UseProductPrefix"));
        m_useBarcode = truthy(settings.Fields("UseBarcode"));
    }
    try {
        // Product number
        const QString typed = m_draft.txtFields[kProductRef];
        // A number is fetched for an empty box, or with prefixes in use for a text of up to four
        // characters. If the next number is 1001, an empty box gets "1001", "AB" becomes "AB1001"
        // and "ABC-" becomes "ABC-1001". Four characters without a dash at the end, such as
        // "ABCD", stay as typed.
        if (typed.isEmpty() || (m_useProductPrefix && typed.size() <= 4)) {
            m_s.common.setPointer(true);
            Variant next;
            data().Get_NewRef(QStringLiteral("PRODUCT"), next);
            m_s.common.setPointer(false);
            // "NoRef" is the answer when no number is to be had, and the user must then enter one.
            if (next.toString() == QLatin1String("NoRef")) {
                m_draft.txtFields[kProductRef].clear();
                return refuse(QStringLiteral("Product No cannot be blank!"),
                              QStringLiteral("txtFields(0)"), Dialogs::Icon::Warning);
            }
            if (typed.isEmpty())
                m_draft.txtFields[kProductRef] = next.toString();
            else if (typed.size() <= 3 || (typed.size() == 4 && typed.at(3) == QLatin1Char('-')))
                m_draft.txtFields[kProductRef] = typed + next.toString();
            // The number given here is itself a change, so the save does not stop further down as
            // having nothing to write.
            booChanged = true;
        }
        // Unique number
        if (m_draft.txtFields[kProductRef].toUpper() != m_draft.strProductRef.toUpper()
            && PQ::referenceInUse(data(), m_draft.txtFields[kProductRef],
                                  editMode == EditMode::AddNew ? 0 : productID())) {
            // The comparison above ignores case, so retyping the same number in small letters is
            // no change. After a clash the loaded number returns; for a new product that is an
            // empty text, and the next save fetches a number.
            refuse(QStringLiteral("This Product No is already in use. Please select another!"),
                   QStringLiteral("txtFields(0)"), Dialogs::Icon::Warning);
            m_draft.txtFields[kProductRef] = m_draft.strProductRef;
            return false;
        }
        if (!checkFields(settings))
            return false;
    } catch (const DataServerError &) {
        // A failed look-up ends the save with nothing written.
        if (gridVisible() && m_grid->activeRow().isValid())
            m_grid->cancelRowUpdate(m_grid->activeRow());
        m_s.common.setPointer(false);
        return false;
    }
    // The checks have run by now even for an unedited form. Nothing to write counts as success, so
    // Save and Close can close the window.
    if (!booChanged)
        return true;
    // Asked only when adding. The default answer is No, so a hasty Enter returns to the form with
    // nothing written.
    if (editMode == EditMode::AddNew
        && !dlg().askYesNoDefaultNo(
            QStringLiteral("Are the Unit Weight and Product Category correct?")))
        return false;
    return write(settings);
}

bool ProductLogic::write(const Recordset &settings)
{
    m_s.common.setPointer(true);
    // Numbers are stored in capitals, in line with the comparison in Save_Product, which ignores
    // case.
    const QString reference = m_draft.txtFields[kProductRef].toUpper();
    if (m_draft.txtFields[kDescription].startsWith(QLatin1Char('\r')))
        m_draft.txtFields[kDescription].remove(0, 1);

    // The key goes out as text, and an unchosen combo as an empty text, not as null.
    auto key = [&](int combo) {
        return m_draft.cmbFields[combo].isNull() ? Variant(QString())
                                                 : Variant(m_draft.cmbFields[combo].toString());
    };
    auto flag = [&](int box) { return Variant(m_draft.chkFields[box] ? 1 : 0); };
    // The checks passed: each box holds the number read here, an empty one 0.
    auto amount = [&](int box) { return Variant(boxNumber(box).value_or(0.0)); };
    auto whole = [&](int box) {
        return Variant(qint64(
            numbers::wholeNumber(m_draft.txtFields[box], numbers::Sign::NotNegative).value_or(0)));
    };
    // Rounded to the three decimals the form shows, so the stored weight and the comparison with
    // the tag below use the same value.
    const double weight = roundTo(boxNumber(kUnitWeight).value_or(0.0), 3);
    const double overridePrice = boxNumber(kOverridePrice).value_or(0.0);

    auto text = [&](int box) { return Variant(m_draft.txtFields[box]); };
    // Last Shipped is the confirmations' to write: the date the form read when it opened would
    // take back a shipment confirmed meanwhile.
    FieldList f;
    // Runs through one table of columns and reads each box with the function passed for that kind.
    // A new plain column needs only an entry in the right table above.
    auto addAll = [&f](const auto &columns, const auto &read) {
        for (const ProductColumn &column : columns)
            f.add(QString::fromLatin1(column.name), read(column.field));
    };
    f.add("ProductRef", reference);
    addAll(kTextColumns, text);
    addAll(kWholeColumns, whole);
    addAll(kAmountColumns, amount);
    addAll(kKeyColumns, key);
    addAll(kFlagColumns, flag);
    f.add("UnitWeight", Variant(weight));
    f.add("OverrideUnitCost", Variant(roundTo(overridePrice, 2)));
    f.add("MeetsNutritionPolicy", m_draft.cmbFields2);

    // Both are taken before the write, as editMode and m_product change after it. When adding, id
    // is not the key of the new product; newID is.
    const bool adding = editMode == EditMode::AddNew;
    const long id = productID();
    // The tag holds the stored weight as the database wrote it.
    const double loadedWeight = m_draft.unitWeightTag.toDouble();
    // Both sides are rounded to three decimals: a stored 1.2344 against 1.234 in the box is no
    // change, while 1.235 is one. An addition never counts, as it has no earlier weight to carry
    // over.
    const bool weightChanged = !adding && roundTo(loadedWeight, 3) != weight;
    const bool useBarcode = !settings.eof() && truthy(settings.Fields("UseBarcode"));
    const QString user = m_s.common.userName;
    PgConnection &conn = data().connection();
    long newID = 0;
    QString holder;
    try {
        // The product, its side rows and its audit row are one unit: a failure leaves none of
        // them, so the next save starts from the same state.
        perform(conn, [&] {
            if (adding) {
                // The database assigns the ProductID and hands it back through keys; the lock and
                // the side rows below need it, so the insert must come first.
                QList<Variant> keys;
                data().PutRst(PQ::productSql(0), f, f.count(), common::editModeName(EditMode::AddNew),
                              {QStringLiteral("ProductID")}, 1, &keys);
                newID = long(keys.value(0).toLong());
                // A copy of its own, because the lock call can answer with a holder's name in this
                // variable, while user must stay as it is.
                QString lockUser = user;
                data().RecordLockAdd(kTable, lockUser, QString::number(newID));
                if (useBarcode)
                    PQ::addWarehouseRows(conn, newID);
                common::linkAutoAddGroups(conn, newID, QStringLiteral("UserDefProduct"));
            } else {
                // Looks at the lock again at the moment of writing. No holder, or the user's own
                // name in whatever case, lets the update go on; another name throws and so ends
                // the transaction.
                holder = data().liveLockHolder(kTable, QString::number(id));
                if (!holder.isEmpty() && holder.compare(user, Qt::CaseInsensitive) != 0)
                    throw Declined{};
                // Runs before the update and therefore meets the row with its old values.
                PQ::writeAudit(conn, id, user);
                data().PutRst(PQ::productSql(id), f, f.count(),
                              common::editModeName(EditMode::Update));
                // A new weight concerns more than this row. If carrying it over is refused, the
                // throw takes back the product update and the audit row too.
                if (weightChanged && !common::Update_ProductWeight(m_s.common, id, weight))
                    throw Declined{};
            }
        });
    } catch (const Declined &) {
        m_s.common.setPointer(false);
        if (!holder.isEmpty())
            dlg().inform(QStringLiteral("Record locked by ") + holder + QLatin1Char('.'), {},
                         Dialogs::Icon::None);
        return false;
    } catch (const DataServerError &e) {
        m_s.common.setPointer(false);
        // 23505 is PostgreSQL's code for a violated unique key. The check in Save_Product runs
        // before this transaction, so only the database can settle two stations saving the same
        // number at once.
        if (e.sqlState() == QLatin1String("23505")) {
            // Another workstation took the number meanwhile.
            refuse(QStringLiteral("This Product No is already in use. Please select another!"),
                   QStringLiteral("txtFields(0)"), Dialogs::Icon::Warning);
            m_draft.txtFields[kProductRef] = m_draft.strProductRef;
            return false;
        }
        showError(dlg(), e, Joiner::Quote);
        return false;
    }

    // The draft takes over the number as stored, in capitals, so the next save sees it as
    // unchanged.
    m_draft.strProductRef = reference;
    m_draft.txtFields[kProductRef] = reference;
    if (adding) {
        // The selection must follow the new product, as Form_RightClick passes it on to the menu.
        m_selected = Variant(qint64(newID));
        m_product = PQ::product(data(), newID);
    } else {
        m_product = PQ::product(data(), id);
    }
    // Without the new tag the next save would compare with the old weight and carry the same
    // change over again.
    if (weightChanged || adding)
        m_draft.unitWeightTag = sql::number(weight);
    // Must follow the reading of m_product, because the fees are restated for the product
    // productID() names, which for an addition is the new row only from then on.
    Update_ReceiptServiceFees();
    booChanged = false;
    // From here on a second save updates this product instead of adding it once more.
    editMode = EditMode::Update;
    m_s.common.setPointer(false);
    // Sent only after the write succeeded, so windows that react read the stored row.
    common::recordChanged(kTable, adding ? newID : id);
    return true;
}

void ProductLogic::Update_ReceiptServiceFees()
{
    // Costs nothing when no fee was changed, so it can be called from each place that leaves the
    // product.
    if (!m_serviceFeesChanged || !m_s.updateReceiptServiceFees)
        return;
    try {
        m_s.updateReceiptServiceFees(productID());
    } catch (const DataServerError &e) {
        // The flag stays set: the next save, deactivation or closing tries again.
        showError(dlg(), e);
        return;
    }
    m_serviceFeesChanged = false;
}

// ---------------------------------------------------------------------------------- commands

bool ProductLogic::cmdAction_Click(int index)
{
    // Supplies the steps that runRecordCommand combines for the usual buttons: saving, giving back
    // the lock, starting a new product, undoing, and the report with its selection. They are only
    // passed here and run when the command asks for them.
    const common::RecordCommands standard{[this] { return Save_Product(); },
                                          [this] { releaseLock(); },
                                          [this] { New_Product(); },
                                          [this] {
                                              if (gridVisible() && m_grid->activeRow().isValid())
                                                  m_grid->cancelRowUpdate(m_grid->activeRow());
                                              if (editMode != EditMode::AddNew)
                                                  Pop_Fields();
                                          },
                                          QStringLiteral("rptItemHardCopy.rpt"),
                                          [this]() -> std::optional<QString> {
                                              // A product not yet stored has no row to report on,
                                              // so no selection is given. Otherwise the formula
                                              // limits the report to the stored number, not to one
                                              // just typed in the box.
                                              if (editMode == EditMode::AddNew || m_product.eof())
                                                  return std::nullopt;
                                              return QStringLiteral("{tblProduct.ProductRef} = ")
                                                     + reports::formulaText(
                                                         m_product.Fields("ProductRef").toString());
                                          }};
    // An empty result means that the index is none of the usual commands, and the form's own ones
    // below take over. Only Hide closes the window.
    if (const std::optional<common::RecordAfter> after =
            common::runRecordCommand(m_s.common, standard, index))
        return *after == common::RecordAfter::Hide;
    switch (index) {
    case common::kDelete:
        return deleteProduct();
    case common::kSearchGrid:
        openForm(QStringLiteral("frmProductList"), {});
        return false;
    default:
        return false;
    }
}

bool ProductLogic::deleteProduct()
{
    // Nothing is stored yet, so deleting means dropping the entry. The flag is cleared first,
    // otherwise closing would ask whether to save it.
    if (editMode == EditMode::AddNew || m_draft.txtFields[kProductRef].isEmpty()) {
        booChanged = false;
        return Form_Unload();
    }
    const long id = productID();
    try {
        // The database is asked again here instead of trusting the boxes closed at loading, since
        // orders or receipts may have arrived since. The tests run in this order, and the first
        // that applies gives the message.
        const struct
        {
            bool (*test)(clsDataServer &, long);
            const char *message;
        } refusals[] = {
            {PQ::isFoodBoxParent, "Cannot be deleted because there are Food Box Orders on file!"},
            {PQ::hasOrderLine, "Cannot be deleted because there are Orders on file!"},
            {PQ::hasReceiptLine, "Cannot be deleted because there are Logs on file!"},
        };
        for (const auto &r : refusals)
            if (r.test(data(), id)) {
                dlg().inform(QString::fromLatin1(r.message), {}, Dialogs::Icon::Warning);
                return false;
            }
    } catch (const DataServerError &e) {
        showError(dlg(), e, Joiner::Comma);
        return false;
    }
    // Asked only once nothing stands against the deletion, so the user never confirms one that is
    // then refused.
    if (!dlg().askYesNo(QStringLiteral("Do you want to delete this Product?")))
        return false;
    try {
        // Run as one transaction, so a failure part way leaves the product whole.
        perform(data().connection(), [&] { PQ::deleteProduct(data().connection(), id); });
    } catch (const DataServerError &e) {
        showError(dlg(), e, Joiner::Comma);
        return false;
    }
    common::recordChanged(kTable, id);
    // Still works although the row is deleted, because the key comes from the record held in
    // m_product.
    releaseLock();
    // Edits to a deleted product have nowhere to go, so closing must not offer to save them.
    booChanged = false;
    return true;
}

bool ProductLogic::Form_Unload()
{
    m_s.common.setPointer(true);
    // Comes before the question about unsaved edits, so pending fees are restated whatever the
    // user answers there.
    Update_ReceiptServiceFees();
    return unloadEntry();
}

void ProductLogic::Form_Deactivate()
{
    // As on closing, pending fees go first and do not depend on the answer to the question.
    Update_ReceiptServiceFees();
    askOnLeaving(QStringLiteral("Do you want to save changes to Product No= ")
                 + m_draft.txtFields[kProductRef] + QLatin1Char('?'));
}

void ProductLogic::Form_RightClick()
{
    // The menu works on a stored product, and for an addition m_selected holds its key only after
    // the save. A refused save therefore shows no menu.
    if (!Save_Product())
        return;
    if (m_s.popUpMenu)
        m_s.popUpMenu(QStringLiteral("Product"), long(m_selected.toLong()), 0);
}

} // namespace quiv::desk::products
