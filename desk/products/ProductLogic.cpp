#include "desk/products/ProductLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/FieldLayout.h"
#include "desk/common/MasterRecordQueries.h"
#include "desk/common/Numbers.h"
#include "desk/common/ProductWeight.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/Reports.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/numbers/BoxNumber.h"
#include "reports/SelectionFormula.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace quiv::desk::products {

namespace PQ = ProductQueries;
using common::EditMode;

const std::array<const char *, ProductLogic::kTabs> ProductLogic::kTabCaptions{
    "General &1 ",  "General &2", "A&lternates ",  "&WHSE",
    "Ser&vice Fee", "&Memo",      "Use&r Defined", "User Defined Groups"};

namespace {

const QString kTable = QStringLiteral("tblProduct");

// A write refused after the transaction began; the message was shown, nothing stays.
struct Declined
{};

using common::uiLocale;

double roundTo(double value, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::nearbyint(value * f) / f; // halves to the even number
}

QString flagText(const Variant &v) { return v.isNull() || v.isEmpty() ? QString() : v.toString(); }

bool truthy(const Variant &v) { return !v.isNull() && !v.isEmpty() && v.toDouble() != 0; }

// The limit of a settings column as text; empty when there is none.
QString limitText(const Recordset &settings, const char *column)
{
    if (settings.eof())
        return {};
    const Variant v = settings.Fields(QString::fromLatin1(column));
    return v.isNull() || v.isEmpty() ? QString() : v.toString();
}

bool over(double value, const QString &limit)
{
    return !limit.isEmpty() && value > limit.toDouble();
}

} // namespace

ProductLogic::ProductLogic(Services services)
    : m_s(std::move(services)), m_grid(std::make_unique<grid::EditableTreeModel>())
{
    txtEnabled.fill(true);
    chkEnabled.fill(true);
    cmbEnabled.fill(true);
    for (Variant &v : cmbFields)
        v = Variant::null();
    grid::EditableTreeModel::Hooks hooks;
    hooks.beforeCellUpdate = [this](const QModelIndex &row, const QString &key,
                                    const Variant &value) {
        return beforeCellUpdate(row, key, value);
    };
    hooks.afterRowInsert = [this](const QModelIndex &row) { afterRowInsert(row); };
    hooks.beforeRowUpdate = [this](const QModelIndex &row) { beforeRowUpdate(row); };
    hooks.afterRowUpdate = [this](const QModelIndex &row) { afterRowUpdate(row); };
    m_grid->setHooks(std::move(hooks));
    if (!m_s.updateReceiptServiceFees)
        m_s.updateReceiptServiceFees = [this](long product) {
            ProductQueries::updateReceiptServiceFees(data(), product);
        };
}

ProductLogic::~ProductLogic() = default;

Dialogs &ProductLogic::dlg() const { return m_s.common.dlg(); }

clsDataServer &ProductLogic::data() const { return m_s.common.dataServer(); }

bool ProductLogic::openForm(const QString &name, const OpenRequest &request) const
{
    if (m_s.openForm)
        return m_s.openForm(name, request);
    return FormRegistry::instance().open(name, request) != nullptr;
}

bool ProductLogic::hasForm(const QString &name) const
{
    return m_s.hasForm ? m_s.hasForm(name) : FormRegistry::instance().has(name);
}

long ProductLogic::productID() const
{
    return m_product.isOpen() && !m_product.eof() ? long(m_product.Fields("ProductID").toLong())
                                                  : 0;
}

QString ProductLogic::formatNumber(double value, int decimals)
{
    return common::amountLocale().toString(value, 'f', decimals);
}

std::optional<double> ProductLogic::boxNumber(int box) const
{
    const QString &t = txtFields[box];
    switch (box) {
    case 5: // a markup below 0 sells under cost, as a discount does
        return numbers::rate(t, numbers::Sign::Any);
    case 7:
        return numbers::weight(t, numbers::Sign::NotNegative);
    default: // base price, donor value, override price
        return numbers::money(t, numbers::Sign::NotNegative);
    }
}

bool ProductLogic::negativeNumber(int box) const
{
    const std::optional<double> n = numbers::rate(txtFields[box], numbers::Sign::Any);
    return n && *n < 0.0;
}

// ---------------------------------------------------------------------------------- set-up

void ProductLogic::Form_Load()
{
    booChanged = false;
    for (int i = 0; i < kCombos; ++i)
        m_lists[i] = PQ::comboList(data(), i);
    const Recordset settings = PQ::settings(data());
    if (!settings.eof()) {
        const long begin = long(settings.Fields("ProductRefBegin").toLong());
        m_autoReferences = begin != -1;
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
            c.dataNumber = row.dataNumber.value_or(-1);
            c.labelNumber = row.labelNumber.value_or(-1);
            c.hideLabel = !row.visible && row.hasLabel;
            if (row.relabel && row.hasLabel)
                c.caption = row.caption;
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
    return txtFields[0].isEmpty() && !m_useProductPrefix && m_autoReferences;
}

// ---------------------------------------------------------------------------------- opening

void ProductLogic::releaseLock()
{
    if (!m_product.isOpen() || m_product.eof())
        return;
    try {
        data().RecordLockRemove(kTable, m_s.common.userName, QString::number(productID()));
    } catch (const DataServerError &) {
        // A lock that cannot be given back expires with the user's next sign-in.
    }
}

void ProductLogic::receiptRedirect(bool &redirected)
{
    redirected = false;
    if (PassSelected.toString() == QLatin1String("NewProduct") || PassInteropIndex != 2
        || PassInteropBand != 0 || !PassInteropSearch || !hasForm(QStringLiteral("frmReceipt")))
        return;
    const Variant logID = PassInteropSearch(QStringLiteral("LogID"));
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
        ProductLogic *self;
        ~ClearInterop()
        {
            self->PassInteropIndex = -1;
            self->PassInteropBand = -1;
            self->PassInteropSearch = nullptr;
        }
    } clearInterop{this};

    if (!common::Check_Permission(m_s.common, QStringLiteral("mnuMaintProduct"), true))
        return false;
    bool redirected = false;
    receiptRedirect(redirected);
    if (redirected)
        return false;

    releaseLock();
    const QString key = PassSelected.isNull() || PassSelected.isEmpty()
                            ? QString()
                            : PassSelected.toString().trimmed();
    if (key == QLatin1String("NewProduct")) {
        New_Product();
        return true;
    }
    if (!key.isEmpty()) {
        QString holder = m_s.common.userName;
        if (!data().RecordLockAdd(kTable, holder, key).toBool()) {
            m_s.common.setPointer(false);
            dlg().inform(QStringLiteral("Record locked by ") + holder + QLatin1Char('.'), {},
                         Dialogs::Icon::None);
            return false;
        }
        bool ok = false;
        const long id = key.toLong(&ok);
        m_product = PQ::product(data(), ok ? id : 0);
        editMode = EditMode::Update;
    }
    Pop_Fields();
    SSTab1_Click(0);
    if (intLastTab != 0)
        SSTab1_Click(intLastTab);
    return true;
}

void ProductLogic::New_Product()
{
    m_s.common.setPointer(true);
    SSTab1_Click(0);
    editMode = EditMode::AddNew;
    Pop_Fields();
    m_s.common.setPointer(false);
}

// ---------------------------------------------------------------------------------- load

void ProductLogic::clearControls()
{
    for (QString &t : txtFields)
        t.clear();
    chkFields.fill(false);
    txtEnabled.fill(true);
    chkEnabled.fill(true);
    cmbEnabled.fill(true);
    for (Variant &v : cmbFields)
        v = Variant::null();
    if (!m_useMixedProduct)
        chkEnabled[10] = false;
    cmbFields2.clear();
    unitWeightTag.clear();
}

void ProductLogic::Pop_Fields()
{
    clearControls();
    const Recordset settings = PQ::settings(data());
    if (editMode != EditMode::AddNew) {
        if (!m_product.isOpen() || m_product.eof()) {
            strProductRef.clear();
        } else {
            const Recordset &r = m_product;
            auto text = [&](int box, const char *column) {
                txtFields[box] = flagText(r.Fields(QString::fromLatin1(column)));
            };
            auto number = [&](int box, const char *column, int decimals) {
                const Variant v = r.Fields(QString::fromLatin1(column));
                txtFields[box] = v.isNull() ? QString() : formatNumber(v.toDouble(), decimals);
            };
            auto check = [&](int box, const char *column) {
                chkFields[box] = truthy(r.Fields(QString::fromLatin1(column)));
            };
            auto combo = [&](int box, const char *column) {
                cmbFields[box] = r.Fields(QString::fromLatin1(column));
            };
            text(0, "ProductRef");
            text(1, "ProductName");
            const Variant shipped = r.Fields("LastShipped");
            txtFields[2] = shipped.isNull()
                               ? QString()
                               : uiLocale().toString(shipped.toDate(), QLocale::ShortFormat);
            text(3, "ReorderPoint");
            text(4, "QtyPerPallet");
            text(5, "MarkupPercent");
            text(6, "Packing");
            number(7, "UnitWeight", 3);
            unitWeightTag = flagText(r.Fields("UnitWeight"));
            number(8, "ReorderQuantity", 0);
            text(9, "UPC");
            number(10, "DefaultDonorValue", 4);
            text(11, "DefaultCube");
            text(12, "DefaultWHLoc");
            number(13, "DefaultUnitCost", 2);
            number(14, "OverrideUnitCost", 2);
            text(15, "Comment");
            check(0, "CoveredByGrant");
            check(1, "Inactive");
            check(2, "ShoppingList");
            check(3, "UseDefaultRecpt");
            check(4, "UseOverrideUnitCost");
            combo(0, "UnitMeasureID");
            combo(1, "SecHarvType");
            combo(2, "ProductCatID");
            combo(3, "StorageID");
            combo(4, "ClassID");
            combo(5, "CycleCountID");
            combo(6, "DispositionID");
            combo(7, "A2HProdCatID");
            combo(8, "NutritionID");
            check(5, "OnSite");
            check(6, "OffSite");
            check(7, "OFR");
            check(15, "RP");
            check(16, "RPAGENCY");
            check(8, "isFoodDrive");
            check(9, "RecurringOrders");
            check(10, "MixedProduct");
            check(12, "Kosher");
            check(13, "CoveredByStateGrant");
            check(14, "BOMInactive");
            text(19, "DonorValueSource");
            text(20, "HIValue");
            strProductRef = txtFields[0];

            const long id = productID();
            if (!common::Check_ProductInUse(m_s.common, id))
                txtEnabled[7] = false;
            if (PQ::hasReceiptLine(data(), id)) {
                cmbEnabled[2] = false;
                chkEnabled[10] = false;
                chkEnabled[17] = false;
            }
            if (PQ::isFoodBoxParent(data(), id))
                cmbEnabled[2] = false;
            check(11, "UseProductDV");
            cmbFields2 = flagText(r.Fields("MeetsNutritionPolicy"));
            check(17, "NonInventory");
            text(16, "NIWeight");
            if (chkFields[17])
                nonInventoryRule(true);
            if (PQ::hasOrderLine(data(), id)) {
                cmbEnabled[2] = false;
                chkEnabled[10] = false;
                chkEnabled[17] = false;
            }
        }
    } else {
        strProductRef.clear();
        txtFields[7] = QStringLiteral("1");
        unitWeightTag = QStringLiteral("1");
        txtFields[4] = QStringLiteral("0");
        txtFields[20] = QStringLiteral("0");
        txtFields[13] = QStringLiteral("0");
        txtFields[14] = QStringLiteral("0");
        txtFields[10] = QStringLiteral("0.0000");
        chkFields[0] = !settings.eof() && truthy(settings.Fields("DefaultProductCoveredByGrant"));
        for (int c : {0, 1, 2, 3, 7})
            if (!m_lists[c].isEmpty())
                cmbFields[c] = m_lists[c].first().key;
        const QList<PQ::ListItem> &nutrition = m_lists[8];
        for (const PQ::ListItem &item : nutrition)
            if (item.text.compare(QStringLiteral("NQ"), Qt::CaseInsensitive) > 0) {
                cmbFields[8] = item.key;
                break;
            }
        if (cmbFields[8].isNull() && !nutrition.isEmpty())
            cmbFields[8] = nutrition.first().key;
        txtFields[16] = QStringLiteral("0");
    }
    booChanged = false;
    booSFeeChanged = false;
    m_s.common.setPointer(false);
}

// ---------------------------------------------------------------------------------- field events

void ProductLogic::txtFields_Change(int index, const QString &text)
{
    if (index < 0 || index >= kTexts)
        return;
    txtFields[index] = text;
    booChanged = true;
}

void ProductLogic::chkFields_Click(int index, bool checked)
{
    if (index < 0 || index >= kChecks)
        return;
    chkFields[index] = checked;
    if (index == 17) {
        nonInventoryRule(checked);
        if (m_refusingNonInventory) {
            m_refusingNonInventory = false;
            return;
        }
    }
    booChanged = true;
}

void ProductLogic::nonInventoryRule(bool checked)
{
    if (checked) {
        if (chkFields[10]) {
            dlg().inform(QStringLiteral("A Non Inventory product cannot be a mixed product!"), {},
                         Dialogs::Icon::None);
            chkFields[17] = false;
            nonInventoryRule(false);
            m_refusingNonInventory = true;
            return;
        }
        txtFields[7] = QStringLiteral("0");
        txtEnabled[7] = false;
        txtFields[4] = QStringLiteral("1");
        if (m_useBarcode)
            txtFields[20] = QStringLiteral("1");
        chkEnabled[10] = false;
    } else {
        txtFields[7] = QStringLiteral("1");
        txtEnabled[7] = true;
        chkEnabled[10] = m_useMixedProduct;
    }
}

void ProductLogic::cmbFields_Click(int index, const Variant &key)
{
    if (index < 0 || index >= kCombos)
        return;
    cmbFields[index] = key;
    booChanged = true;
}

void ProductLogic::cmbFields2_Change(const QString &text)
{
    cmbFields2 = text;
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
            cmbFields_Click(index, item.key);
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------------- save

bool ProductLogic::refuse(const QString &text, const QString &focus, Dialogs::Icon icon)
{
    m_s.common.setPointer(false);
    dlg().inform(text, {}, icon);
    focusRequest = focus;
    return false;
}

bool ProductLogic::wholeNumber(int box, const QString &caption, Variant &value)
{
    const QString text = txtFields[box].trimmed();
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
    if (negativeNumber(box)) {
        refuse(caption + QStringLiteral(" cannot be negative!"),
               txtEnabled[box] ? QStringLiteral("txtFields(%1)").arg(box) : QString(),
               Dialogs::Icon::Warning);
        return std::nullopt;
    }
    if (!reset.isEmpty())
        txtFields[box] = reset;
    refuse(caption + QStringLiteral(" must be a number!"),
           txtEnabled[box] ? QStringLiteral("txtFields(%1)").arg(box) : QString(),
           Dialogs::Icon::Warning);
    return std::nullopt;
}

bool ProductLogic::checkFields(const Recordset &settings)
{
    using Icon = Dialogs::Icon;
    const auto W = Icon::Warning;
    // Every code the product lacks is named at once; a list with no code in it yet says where
    // a new site sets it up.
    const struct
    {
        int combo;
        const char *message;
        const char *where;
    } codes[] = {
        {0, "Unit of Measure cannot be blank!", "Setup > Unit of Measure"},
        {1, "FA Type cannot be blank!", "Setup > Feeding America Types"},
        {2, "Category cannot be blank!", "Setup > Product Categories"},
        {3, "Storage cannot be blank!", "Setup > General, code type PrStr"},
        {7, "FA Product Category cannot be blank!", "Setup > A2H Product Categories"},
    };
    QStringList missing;
    QString firstMissing;
    for (const auto &c : codes)
        if (cmbFields[c.combo].isNull()) {
            if (firstMissing.isEmpty() && c.combo != 7)
                firstMissing = QStringLiteral("cmbFields(%1)").arg(c.combo);
            missing << QLatin1String(c.message)
                           + (m_lists[c.combo].isEmpty()
                                  ? QStringLiteral(" (none set up yet: quivconsole, %1)")
                                        .arg(QLatin1String(c.where))
                                  : QString());
        }
    if (!missing.isEmpty())
        return refuse(missing.join(QLatin1Char('\n')), firstMissing, W);
    if (txtFields[7].trimmed().isEmpty())
        return refuse(QStringLiteral("Unit Weight cannot be blank!"),
                      QStringLiteral("txtFields(7)"), W);
    const std::optional<double> weight = checkedNumber(7, QStringLiteral("Unit Weight"), {});
    if (!weight)
        return false;
    const QString maxWeight = limitText(settings, "MaxUnitWeight");
    if (over(*weight, maxWeight))
        return refuse(QStringLiteral("You cannot have a Unit Weight greater than ") + maxWeight,
                      QStringLiteral("txtFields(7)"), Icon::None);
    if (m_useBarcode) {
        const auto count = [&](int box) {
            return numbers::wholeNumber(txtFields[box], numbers::Sign::NotNegative).value_or(0);
        };
        if (count(4) == 0 || count(20) == 0)
            return refuse(QStringLiteral("Check the TI-HI for this product!"), {},
                          Icon::Information);
    }
    const std::optional<double> basePrice =
        checkedNumber(13, QStringLiteral("Base Price"), QStringLiteral("0.00"));
    if (!basePrice)
        return false;
    const QString maxPrice = limitText(settings, "MaxPrice");
    if (over(*basePrice, maxPrice))
        return refuse(QStringLiteral("You cannot have a Base Price greater than $") + maxPrice,
                      QStringLiteral("txtFields(13)"), Icon::None);
    const std::optional<double> donorValue =
        checkedNumber(10, QStringLiteral("Donor Value"), QStringLiteral("0.0000"));
    if (!donorValue)
        return false;

    const PQ::CategoryFlags cat = PQ::category(data(), long(cmbFields[2].toLong()));
    if (cat.chargePurchaseCost && txtFields[13] == QLatin1String("0.00"))
        dlg().inform(QStringLiteral("WARNING: Base Price is zero!"), {}, W);
    if (cat.purchased && txtFields[10] == QLatin1String("0.0000"))
        dlg().inform(QStringLiteral("WARNING: Food Bank Cost/Donor Value is zero!"), {}, W);
    if (cat.purchased) {
        const QString limit = limitText(settings, "MaxFoodbankCost");
        if (over(*donorValue, limit))
            return refuse(QStringLiteral("You cannot have a Food Bank Cost greater than $") + limit,
                          QStringLiteral("txtFields(10)"), Icon::None);
    } else {
        const QString limit = limitText(settings, "MaxDonorValue");
        if (over(*donorValue, limit))
            return refuse(QStringLiteral("You cannot have a Donor Value greater than $") + limit,
                          QStringLiteral("txtFields(10)"), Icon::None);
    }
    const std::optional<double> overridePrice =
        checkedNumber(14, QStringLiteral("Override Unit Price"), {});
    if (!overridePrice)
        return false;
    if (over(*overridePrice, maxPrice))
        return refuse(QStringLiteral("You cannot have an Override Price greater than $") + maxPrice,
                      txtEnabled[14] ? QStringLiteral("txtFields(14)") : QString(), Icon::None);
    // Whole-number columns hold 32 bits; a value beyond them, or a text that is no number
    // ("forty", "12abc"), is refused, never stored as 0 or as its leading digits.
    // Box 4 is the TI beside the HI of a bar-coding site, the quantity per pallet elsewhere.
    for (const auto &[box, caption] :
         {std::pair{3, "ReOrder Point"}, std::pair{4, m_useBarcode ? "TI" : "Qty Per Pallet"},
          std::pair{8, "Reorder Qty"}, std::pair{20, "HI"}, std::pair{16, "Non Inventory - Wt"}}) {
        Variant v;
        if (!wholeNumber(box, QString::fromLatin1(caption), v))
            return false;
    }
    if (!txtFields[5].trimmed().isEmpty() && !boxNumber(5))
        return refuse(QStringLiteral("Markup Percent must be a number!"),
                      QStringLiteral("txtFields(5)"), W);
    return true;
}

bool ProductLogic::Save_Product()
{
    focusRequest.clear();
    commitGrid();
    const Recordset settings = PQ::settings(data());
    if (!settings.eof()) {
        m_useProductPrefix = truthy(settings.Fields("UseProductPrefix"));
        m_useBarcode = truthy(settings.Fields("UseBarcode"));
    }
    try {
        // Product number
        const QString typed = txtFields[0];
        if (typed.isEmpty() || (m_useProductPrefix && typed.size() <= 4)) {
            m_s.common.setPointer(true);
            Variant next;
            data().Get_NewRef(QStringLiteral("PRODUCT"), next);
            m_s.common.setPointer(false);
            if (next.toString() == QLatin1String("NoRef")) {
                txtFields[0].clear();
                return refuse(QStringLiteral("Product No cannot be blank!"),
                              QStringLiteral("txtFields(0)"), Dialogs::Icon::Warning);
            }
            if (typed.isEmpty())
                txtFields[0] = next.toString();
            else if (typed.size() <= 3 || (typed.size() == 4 && typed.at(3) == QLatin1Char('-')))
                txtFields[0] = typed + next.toString();
            booChanged = true;
        }
        // Unique number
        if (txtFields[0].toUpper() != strProductRef.toUpper()
            && PQ::referenceInUse(data(), txtFields[0],
                                  editMode == EditMode::AddNew ? 0 : productID())) {
            refuse(QStringLiteral("This Product No is already in use. Please select another!"),
                   QStringLiteral("txtFields(0)"), Dialogs::Icon::Warning);
            txtFields[0] = strProductRef;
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
    if (!booChanged)
        return true;
    if (editMode == EditMode::AddNew
        && !dlg().askYesNoDefaultNo(
            QStringLiteral("Are the Unit Weight and Product Category correct?")))
        return false;
    return write(settings);
}

bool ProductLogic::write(const Recordset &settings)
{
    m_s.common.setPointer(true);
    const QString reference = txtFields[0].toUpper();
    if (txtFields[15].startsWith(QLatin1Char('\r')))
        txtFields[15].remove(0, 1);

    auto key = [&](int combo) {
        return cmbFields[combo].isNull() ? Variant(QString())
                                         : Variant(cmbFields[combo].toString());
    };
    auto flag = [&](int box) { return Variant(chkFields[box] ? 1 : 0); };
    // The checks passed: each box holds the number read here, an empty one 0.
    auto amount = [&](int box) { return Variant(boxNumber(box).value_or(0.0)); };
    auto whole = [&](int box) {
        return Variant(
            qint64(numbers::wholeNumber(txtFields[box], numbers::Sign::NotNegative).value_or(0)));
    };
    const double weight = roundTo(boxNumber(7).value_or(0.0), 3);
    const double overridePrice = boxNumber(14).value_or(0.0);

    FieldList f;
    f.add("ProductRef", reference);
    f.add("ProductName", txtFields[1]);
    // Last Shipped is the confirmations' to write: the date the form read when it opened would
    // take back a shipment confirmed meanwhile.
    f.add("ReOrderPoint", whole(3));
    f.add("QtyPerPallet", whole(4));
    f.add("MarkupPercent", amount(5));
    f.add("Packing", txtFields[6]);
    f.add("UnitWeight", Variant(weight));
    f.add("ReorderQuantity", whole(8));
    f.add("DispositionID", key(6));
    f.add("DefaultDonorValue", amount(10));
    f.add("DefaultCube", txtFields[11]);
    f.add("DefaultWHLoc", txtFields[12]);
    f.add("DefaultUnitCost", amount(13));
    f.add("OverrideUnitCost", Variant(roundTo(overridePrice, 2)));
    f.add("CoveredByGrant", flag(0));
    f.add("Inactive", flag(1));
    f.add("ShoppingList", flag(2));
    f.add("UseDefaultRecpt", flag(3));
    f.add("SecHarvType", key(1));
    f.add("ProductCatID", key(2));
    f.add("StorageID", key(3));
    f.add("ClassID", key(4));
    f.add("CycleCountID", key(5));
    f.add("UnitMeasureID", key(0));
    f.add("UseOverrideUnitCost", flag(4));
    f.add("UPC", txtFields[9]);
    f.add("A2HProdCatID", key(7));
    f.add("OnSite", flag(5));
    f.add("OffSite", flag(6));
    f.add("OFR", flag(7));
    f.add("isFoodDrive", flag(8));
    f.add("RecurringOrders", flag(9));
    f.add("DonorValueSource", txtFields[19]);
    f.add("HIValue", whole(20));
    f.add("Comment", txtFields[15]);
    f.add("MixedProduct", flag(10));
    f.add("UseProductDV", flag(11));
    f.add("NutritionID", key(8));
    f.add("Kosher", flag(12));
    f.add("CoveredByStateGrant", flag(13));
    f.add("BOMInactive", flag(14));
    f.add("MeetsNutritionPolicy", cmbFields2);
    f.add("RP", flag(15));
    f.add("RPAGENCY", flag(16));
    f.add("NonInventory", flag(17));
    f.add("NIWeight", whole(16));

    const bool adding = editMode == EditMode::AddNew;
    const long id = productID();
    // The tag holds the stored weight as the database wrote it.
    const double loadedWeight = unitWeightTag.toDouble();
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
                QList<Variant> keys;
                data().PutRst(PQ::productSql(0), f, f.count(), common::editModeName(EditMode::AddNew),
                              {QStringLiteral("ProductID")}, 1, &keys);
                newID = long(keys.value(0).toLong());
                QString lockUser = user;
                data().RecordLockAdd(kTable, lockUser, QString::number(newID));
                if (useBarcode)
                    PQ::addWarehouseRows(conn, newID);
                common::linkAutoAddGroups(conn, newID, QStringLiteral("UserDefProduct"));
            } else {
                holder = data().liveLockHolder(kTable, QString::number(id));
                if (!holder.isEmpty() && holder.compare(user, Qt::CaseInsensitive) != 0)
                    throw Declined{};
                PQ::writeAudit(conn, id, user);
                data().PutRst(PQ::productSql(id), f, f.count(),
                              common::editModeName(EditMode::Update));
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
        if (e.sqlState() == QLatin1String("23505")) {
            // Another workstation took the number meanwhile.
            refuse(QStringLiteral("This Product No is already in use. Please select another!"),
                   QStringLiteral("txtFields(0)"), Dialogs::Icon::Warning);
            txtFields[0] = strProductRef;
            return false;
        }
        showError(dlg(), e);
        return false;
    }

    strProductRef = reference;
    txtFields[0] = reference;
    if (adding) {
        PassSelected = Variant(qint64(newID));
        m_product = PQ::product(data(), newID);
    } else {
        m_product = PQ::product(data(), id);
    }
    if (weightChanged || adding)
        unitWeightTag = sql::number(weight);
    Update_ReceiptServiceFees();
    booChanged = false;
    editMode = EditMode::Update;
    m_s.common.setPointer(false);
    common::recordChanged(kTable, adding ? newID : id);
    return true;
}

void ProductLogic::Update_ReceiptServiceFees()
{
    if (!booSFeeChanged || !m_s.updateReceiptServiceFees)
        return;
    try {
        m_s.updateReceiptServiceFees(productID());
    } catch (const DataServerError &e) {
        // The flag stays set: the next save, deactivation or closing tries again.
        showError(dlg(), e);
        return;
    }
    booSFeeChanged = false;
}

// ---------------------------------------------------------------------------------- commands

bool ProductLogic::cmdAction_Click(int index)
{
    switch (index) {
    case 0:
        if (!Save_Product())
            return false;
        releaseLock();
        return true;
    case 1:
        return deleteProduct();
    case 2:
        if (!Save_Product())
            return false;
        releaseLock();
        New_Product();
        return false;
    case 3:
        if (gridVisible() && m_grid->activeRow().isValid())
            m_grid->cancelRowUpdate(m_grid->activeRow());
        if (editMode != EditMode::AddNew)
            Pop_Fields();
        return false;
    case 4:
        openForm(QStringLiteral("frmProductList"), {});
        return false;
    case 5:
        if (editMode == EditMode::AddNew || m_product.eof())
            return false;
        common::Run_Report(m_s.common, QStringLiteral("Print with Dialog"),
                           QStringLiteral("rptItemHardCopy.rpt"),
                           QStringLiteral("{tblProduct.ProductRef} = ")
                               + reports::formulaText(m_product.Fields("ProductRef").toString()));
        return false;
    default:
        return false;
    }
}

bool ProductLogic::deleteProduct()
{
    if (editMode == EditMode::AddNew || txtFields[0].isEmpty()) {
        booChanged = false;
        return Form_Unload();
    }
    const long id = productID();
    try {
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
        showError(dlg(), e);
        return false;
    }
    if (!dlg().askYesNo(QStringLiteral("Do you want to delete this Product?")))
        return false;
    try {
        perform(data().connection(), [&] { PQ::deleteProduct(data().connection(), id); });
    } catch (const DataServerError &e) {
        showError(dlg(), e);
        return false;
    }
    common::recordChanged(kTable, id);
    releaseLock();
    booChanged = false;
    return true;
}

bool ProductLogic::Form_Unload()
{
    m_s.common.setPointer(true);
    Update_ReceiptServiceFees();
    return unloadEntry();
}

void ProductLogic::Form_Deactivate()
{
    Update_ReceiptServiceFees();
    askOnLeaving(QStringLiteral("Do you want to save changes to Product No= ") + txtFields[0]
                 + QLatin1Char('?'));
}

void ProductLogic::Form_RightClick()
{
    if (!Save_Product())
        return;
    if (m_s.popUpMenu)
        m_s.popUpMenu(QStringLiteral("Product"), long(PassSelected.toLong()), 0);
}

} // namespace quiv::desk::products
