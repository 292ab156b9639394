#include "desk/products/transform/TransformLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/Lookups.h"
#include "desk/common/Numbers.h"
#include "desk/products/transform/TransformQueries.h"
#include "desk/shell/LoginQueries.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/numbers/BoxNumber.h"
#include "platform/settings/Settings.h"
#include "platform/ui/CommandGuard.h"

#include <cmath>
#include <limits>
#include <optional>

namespace quiv::desk::products::transform {
namespace {

const QString kSection = QStringLiteral("Settings");

bool isEmpty(const Variant &v) { return v.isEmpty() || v.isNull() || v.toString().isEmpty(); }

bool flagOn(const Variant &v) { return !v.isNull() && !v.isEmpty() && v.toDouble() != 0; }

// A number as the window writes a result: no exponent, no trailing zeros.
QString printed(double value)
{
    QString text = QString::number(value, 'f', 10);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// The failure of a look-up, titled with its routine.
void reportFailure(Dialogs &dialogs, const QString &title)
{
    dialogs.inform(ui::describeFailure(std::current_exception()), title,
                   Dialogs::Icon::Critical);
}

} // namespace

QString unitWeightText(double weight) { return QString::number(weight, 'f', 3); }

TransformLogic::TransformLogic(Services services) : m_s(std::move(services))
{
    cmbFields[kToProduct].listField = QStringLiteral("ProductRef");
    cmbFields[kToProduct].boundField = QStringLiteral("ProductID");
    cmbFields[kWarehouse].listField = QStringLiteral("WarehouseName");
    cmbFields[kWarehouse].boundField = QStringLiteral("WarehouseID");
    cmbFields[kToLocation].listField = QStringLiteral("LocationName");
    cmbFields[kToLocation].boundField = QStringLiteral("LocationID");
    cmbFields[kFromSource].listField = QStringLiteral("ReturnName");
    cmbFields[kFromSource].boundField = QStringLiteral("ReturnID");
    cmbFields[kScaleType].listField = QStringLiteral("CodeName");
    cmbFields[kScaleType].boundField = QStringLiteral("CodeID");
    cmbFields2[kFromProduct].listField = QStringLiteral("ProductRef");
    cmbFields2[kFromProduct].boundField = QStringLiteral("ProductID");

    const std::array<const char *, 6> captions{"Use This Location", "Mixed Product",
                                               "Mixed Product", "Lock the From",
                                               "Clear TO Product Ref After Transform",
                                               "Print Pallet Tag"};
    for (size_t i = 0; i < chkFields.size(); ++i)
        chkFields[i].caption = QLatin1String(captions[i]);
    chkFields[kFromMixed].enabled = chkFields[kToMixed].enabled = false;
    for (int i : {kToUnit, kToDescription, kToCategory, kFromCategory, kFromUnit,
                  kFromDescription, kFromAvailable, kFromPacking, kToPacking,
                  kFromAvailableWeight, kFromUnitWeight, kFromWeight})
        txtFields[size_t(i)].enabled = false;
    txtFields[kTI].visible = txtFields[kHI].visible = false;
    cmdEnabled = {m_runReady, true, true, true};
}

PgConnection &TransformLogic::db() const { return m_s.common.dataServer().connection(); }

long TransformLogic::boundKey(const Combo &combo) const
{
    return isEmpty(combo.bound) ? 0 : long(combo.bound.toDouble());
}

long TransformLogic::warehouse() const { return boundKey(cmbFields[kWarehouse]); }

bool TransformLogic::scaleChosen() const
{
    const Combo &scale = cmbFields[kScaleType];
    return !isEmpty(scale.bound) && scale.bound.toString() != kNoScale;
}

bool TransformLogic::sameProductTexts() const
{
    const QString to = cmbFields[kToProduct].text;
    return !to.isEmpty() && to.compare(cmbFields2[kFromProduct].text, Qt::CaseInsensitive) == 0;
}

QString TransformLogic::layoutFile() const
{
    return QStringLiteral("frmProductTransform%1.ugd").arg(gridSide);
}

QString TransformLogic::setting(const QString &key) const
{
    return settings::getSetting(m_s.common.programTitle, kSection, key);
}

void TransformLogic::saveSetting(const QString &key, const QString &value) const
{
    settings::saveSetting(m_s.common.programTitle, kSection, key, value);
}

void TransformLogic::setList(Combo &combo, const Recordset &rows)
{
    combo.list = rows;
    ++combo.generation;
}

// The row of a combo's list whose column holds the text; -1 when none.
static int rowWith(const Combo &combo, const QString &field, const QString &text)
{
    const Recordset &rows = combo.list;
    const int column = rows.isOpen() ? rows.fieldIndex(field) : -1;
    if (column < 0 || text.isEmpty())
        return -1;
    for (int r = 0; r < rows.RecordCount(); ++r)
        if (rows.value(r, column).toString() == text)
            return r;
    return -1;
}

void TransformLogic::setBound(Combo &combo, const Variant &value)
{
    combo.bound = value;
    const int row = isEmpty(value) ? -1 : rowWith(combo, combo.boundField, value.toString());
    if (row >= 0)
        combo.text = combo.list.value(row, combo.list.fieldIndex(combo.listField)).toString();
}

void TransformLogic::typeText(Combo &combo, const QString &text)
{
    combo.text = text;
    const int row = rowWith(combo, combo.listField, text);
    combo.bound = row < 0 ? Variant()
                          : combo.list.value(row, combo.list.fieldIndex(combo.boundField));
}

void TransformLogic::Form_Load(long warehouseID)
{
    PgConnection &c = db();
    setList(cmbFields[kScaleType], c.query(queries::scaleTypes()));
    setList(cmbFields[kWarehouse], c.query(queries::warehouses()));
    setBound(cmbFields[kWarehouse], Variant(qint64(warehouseID)));
    m_toProductQuery = queries::toProducts();
    setList(cmbFields[kToProduct], c.query(queries::toProductsOrdered()));
    // Choosing the warehouse fills the FROM product list and clears the form.
    warehouseChanged();
    txtFields[kToPallet].visible = m_s.useBarcode;
    chkFields[kPrintPalletTag].visible = !m_s.useBarcode;
    txtFields[kVAP].visible = m_s.showVAP;
    // A missing or unreadable port file leaves the settings placed on the form.
    m_port = serial::readPortFile(portFile(), m_port);
    // The lookup option is in place before a replenishment row fills the source.
    rememberedChoices();
    focus = QStringLiteral("cmbFields2(2)");
}

void TransformLogic::Form_Activate()
{
    focus.clear();
    if (txtFields[kFromQuantity].enabled)
        focus = QStringLiteral("txtFields(8)");
    if (cmbFields[kToProduct].enabled)
        focus = QStringLiteral("cmbFields(0)");
    if (cmbFields2[kFromProduct].enabled)
        focus = QStringLiteral("cmbFields2(2)");
    const QString keep = focus;
    rememberedChoices();
    focus = keep;
}

void TransformLogic::rememberedChoices()
{
    if (m_s.useBarcode)
        sourceCaption = QStringLiteral("Pallet (?)");
    else
        Option1Enabled[kByPallet] = false;
    bool ok = false;
    int option = setting(QStringLiteral("LookupOpt")).toInt(&ok);
    if (!ok || option < 0 || option > 2 || (option == kByPallet && !m_s.useBarcode))
        option = kByLocation;
    if (!Option1[size_t(option)])
        Option1_Click(option);
    const QString scale = setting(QStringLiteral("ScaleType"));
    setBound(cmbFields[kScaleType], Variant(scale.isEmpty() ? kNoScale : scale));
    // "Use This Pallet" cannot be unticked.
    chkFields[kUseThis].checked = Option1[kByPallet]
                                  || setting(QStringLiteral("UseThisLocation"))
                                         == QLatin1String("1");
    chkFields[kPrintPalletTag].checked =
        setting(QStringLiteral("PaperPalletTag")) == QLatin1String("1");
}

bool TransformLogic::Form_QueryUnload()
{
    if (!gridVisible)
        return false;
    gridVisible = false;
    focus = gridSide == 2 ? QStringLiteral("cmbFields2(2)") : QStringLiteral("cmbFields(0)");
    return true;
}

bool TransformLogic::Pop_frmForm(const Variant &productID, const Variant &fromLocationID,
                                 const Variant &toLocationID)
{
    const bool permitted = m_s.permitted
                               ? m_s.permitted(kPermissionKey)
                               : common::Check_Permission(m_s.common, kPermissionKey, true);
    if (!permitted)
        return false;
    m_s.common.setPointer(true);
    PassBooReplen = true;
    const long product = isEmpty(productID) ? 0 : long(productID.toDouble());
    setBound(cmbFields2[kFromProduct], Variant(qint64(product)));
    Pop_FromInfo(product);
    setBound(cmbFields[kToProduct], Variant(qint64(product)));
    Pop_TOInfo(product);
    const long from = isEmpty(fromLocationID) ? 0 : long(fromLocationID.toDouble());
    Get_SourceQuantity(from);
    setBound(cmbFields[kFromSource], Variant(qint64(from)));
    if (toLocationID.isNull() || toLocationID.isEmpty()) {
        cmbFields[kToLocation].text.clear();
        cmbFields[kToLocation].bound = Variant();
    } else {
        setBound(cmbFields[kToLocation], toLocationID);
    }
    m_s.common.setPointer(false);
    return true;
}

bool TransformLogic::Pop_FromInfo(long productID)
{
    try {
        const long wh = warehouse();
        if (queries::beingCounted(db(), productID, wh)) {
            dlg().inform(QStringLiteral("This product is being inventoried! You cannot make "
                                        "changes at this time!"),
                         {}, Dialogs::Icon::None);
            return false;
        }
        const Recordset available =
            queries::availability(db(), productID, wh, sameProductTexts() ? 1 : 0);
        if (available.eof()) {
            dlg().inform(QStringLiteral("There is no available product!"), {},
                         Dialogs::Icon::Warning);
            return false;
        }
        const Recordset summary = queries::receiptsSummary(db(), productID, wh);
        if (summary.eof()) {
            dlg().inform(QStringLiteral("There are no receipts for this product!"), {},
                         Dialogs::Icon::Critical);
            return false;
        }
        if (summary[QStringLiteral("ProductCatName")].toString() == QLatin1String("Food Box")) {
            dlg().inform(QStringLiteral("You cannot transform from a Food Box!"), {},
                         Dialogs::Icon::Warning);
            return false;
        }
        if (summary[QStringLiteral("Available")].toDouble() <= 0) {
            dlg().inform(QStringLiteral("There is no available inventory for this product!"), {},
                         Dialogs::Icon::Critical);
            return false;
        }
        Combo &product = cmbFields2[kFromProduct];
        setBound(product, Variant(qint64(productID)));
        if (product.text.isEmpty() || boundKey(product) != productID)
            product.text = summary[QStringLiteral("ProductRef")].toString();
        txtFields[kFromCategory].text = summary[QStringLiteral("ProductCatName")].toString();
        txtFields[kFromCategory].tag = summary[QStringLiteral("ProductCatID")].toString();
        txtFields[kFromDescription].text = summary[QStringLiteral("ProductName")].toString();
        txtFields[kFromUnit].text = summary[QStringLiteral("UnitMeasureName")].toString();
        txtFields[kFromPacking].text = summary[QStringLiteral("Packing")].toString();
        txtFields[kFromAvailable].text = available[QStringLiteral("Available")].toString();
        double weight = available[QStringLiteral("AvailableWeight")].toDouble();
        if (weight == 0)
            weight = summary[QStringLiteral("AvailableWeight")].toDouble();
        txtFields[kFromAvailableWeight].text = printed(weight);
        const bool mixed = flagOn(summary[QStringLiteral("MixedProduct")]);
        chkFields[kFromMixed].checked = mixed;
        txtFields[kFromUnitWeight].text =
            mixed ? QString() : unitWeightText(summary[QStringLiteral("UnitWeight")].toDouble());
        txtFields[kFromUnitWeight].enabled = txtFields[kFromWeight].enabled = mixed;
        m_fromSummary = summary;
        m_hasFromProduct = true;
        txtFields[kToPallet].text.clear();
        cmbFields[kFromSource].text.clear();
        cmbFields[kFromSource].bound = Variant();
        Load_FromLocations();
        return true;
    } catch (...) {
        reportFailure(dlg(), QStringLiteral("Pop_FromInfo"));
        return false;
    }
}

bool TransformLogic::Pop_TOInfo(long productID)
{
    try {
        m_toProduct = queries::toProduct(db(), productID);
        m_hasToProduct = !m_toProduct.eof();
        if (!m_hasToProduct)
            throw DataServerError(0, QStringLiteral("Pop_TOInfo"),
                                  QStringLiteral("Product %1 is not on file!").arg(productID));
        const Recordset &r = m_toProduct;
        if (r[QStringLiteral("ProductCatName")].toString() == QLatin1String("Food Box")) {
            dlg().inform(QStringLiteral("You cannot transform to a Food Box!"), {},
                         Dialogs::Icon::Warning);
            focus = QStringLiteral("cmbFields(0)");
            return false;
        }
        Combo &product = cmbFields[kToProduct];
        setBound(product, Variant(qint64(productID)));
        if (product.tag.isEmpty())
            product.tag = QStringLiteral("0");
        if (product.tag.toLong() != productID)
            txtFields[kToPallet].text.clear();
        product.tag = QString::number(productID);
        txtFields[kToCategory].text = r[QStringLiteral("ProductCatName")].toString();
        txtFields[kToCategory].tag = r[QStringLiteral("ProductCatID")].toString();
        txtFields[kToDescription].text = r[QStringLiteral("ProductName")].toString();
        txtFields[kToUnit].text = r[QStringLiteral("UnitMeasureName")].toString();
        txtFields[kToPacking].text = r[QStringLiteral("Packing")].toString();
        if (m_s.useBarcode) {
            tiHiVisible = true;
            txtFields[kTI].visible = txtFields[kHI].visible = true;
            txtFields[kTI].text = r[QStringLiteral("QtyPerPallet")].toString();
            txtFields[kHI].text = r[QStringLiteral("HIValue")].toString();
        }
        const bool mixed = flagOn(r[QStringLiteral("MixedProduct")]);
        chkFields[kToMixed].checked = mixed;
        txtFields[kToUnitWeight].text =
            mixed ? QString() : unitWeightText(r[QStringLiteral("UnitWeight")].toDouble());
        txtFields[kToUnitWeight].enabled = txtFields[kToWeight].enabled = mixed;
        txtFields[kVAP].text = QStringLiteral("0.000");

        const long wh = warehouse();
        Combo &location = cmbFields[kToLocation];
        setList(location, queries::toLocations(db(), wh));
        Variant chosen;
        if (location.list.RecordCount() > 0)
            chosen = location.list.value(0, location.list.fieldIndex(
                                                QStringLiteral("DefaultLocationID")));
        const QString remembered = setting(QStringLiteral("TFormLocName"));
        if (!remembered.isEmpty()) {
            const Recordset found = queries::locationByName(db(), wh, remembered);
            if (!found.eof())
                chosen = found[QStringLiteral("LocationID")];
            else
                saveSetting(QStringLiteral("TFormLocName"), QString());
        }
        location.text.clear();
        setBound(location, chosen);

        const Recordset available = queries::availability(db(), boundKey(cmbFields2[kFromProduct]),
                                                          wh, sameProductTexts() ? 2 : 0);
        if (!available.eof())
            txtFields[kFromAvailable].text = available[QStringLiteral("Available")].toString();
        return true;
    } catch (...) {
        reportFailure(dlg(), QStringLiteral("Pop_TOInfo"));
        return false;
    }
}

void TransformLogic::Load_FromLocations()
{
    if (cmbFields2[kFromProduct].text.isEmpty())
        return;
    for (int mode = 0; mode < 3; ++mode)
        if (Option1[size_t(mode)])
            m_fromSourceQuery =
                queries::fromSources(mode, boundKey(cmbFields2[kFromProduct]), warehouse());
    if (m_fromSourceQuery.isEmpty())
        return;
    setList(cmbFields[kFromSource], db().query(m_fromSourceQuery));
}

void TransformLogic::Load_FromProducts()
{
    m_fromProductQuery = queries::fromProducts(warehouse());
    setList(cmbFields2[kFromProduct], db().query(m_fromProductQuery));
}

void TransformLogic::Show_ProductGrid()
{
    gridVisible = true;
    focus = QStringLiteral("gridProduct");
}

void TransformLogic::Clear_Form()
{
    cmbFields2[kFromProduct].enabled = true;
    for (Combo *c : {&cmbFields[kToProduct], &cmbFields[kToLocation], &cmbFields[kFromSource],
                     &cmbFields2[kFromProduct]}) {
        c->text.clear();
        c->bound = Variant();
    }
    cmbFields[kFromSource].enabled = true;
    for (Box &b : txtFields)
        b.text.clear();
    for (int i : {kToQuantity, kToUnitWeight, kToWeight})
        txtFields[size_t(i)].enabled = true;
    txtFields[kFromCategory].tag.clear();
    date = QDate::currentDate();
    cmbFields[kToProduct].enabled = false;
    focus = QStringLiteral("cmbFields2(2)");
    m_inquiryLogID = Variant();
    if (chkFields[kLockFrom].checked) {
        chkFields[kLockFrom].checked = false;
        chkFields_Click(kLockFrom);
    }
    cmdCaption[0] = QStringLiteral("&Transform");
}

void TransformLogic::Get_SourceQuantity(long id)
{
    const long product = boundKey(cmbFields2[kFromProduct]);
    Recordset sums;
    if (!isEmpty(m_inquiryLogID)) {
        sums = queries::sourceQuantityOfReceipt(db(), product, warehouse(), id,
                                                long(m_inquiryLogID.toDouble()));
        cmbFields[kFromSource].enabled = false;
        chkFields[kUseThis].enabled = false;
    } else {
        sums = queries::sourceQuantity(db(), product, warehouse(), id, Option1[kByPallet]);
    }
    focus = QStringLiteral("txtFields(8)");
    if (sums.eof() || sums[QStringLiteral("SOQuantity")].isNull())
        return;
    const double quantity = sums[QStringLiteral("SOQuantity")].toDouble();
    const double weight = sums[QStringLiteral("SOWeight")].toDouble();
    txtFields[kFromWeight].text = printed(weight);
    txtFields[kFromUnitWeight].text = quantity != 0 ? printed(weight / quantity) : QString();
    txtFields[kFromQuantity].text = printed(quantity);
    if (!chkFields[kUseThis].checked) {
        chkFields[kUseThis].checked = true;
        chkFields_Click(kUseThis);
    }
    if (isEmpty(m_inquiryLogID) && txtFields[kToQuantity].enabled)
        focus = QStringLiteral("txtFields(1)");
}

void TransformLogic::warehouseChanged()
{
    Load_FromProducts();
    Clear_Form();
}

void TransformLogic::toLocationChanged()
{
    if (!cmbFields[kToLocation].text.isEmpty())
        saveSetting(QStringLiteral("TFormLocName"), cmbFields[kToLocation].text);
}

void TransformLogic::scaleTypeChanged()
{
    saveSetting(QStringLiteral("ScaleType"), cmbFields[kScaleType].bound.toString());
}

void TransformLogic::Option1_Click(int index)
{
    saveSetting(QStringLiteral("LookupOpt"), QString::number(index));
    for (int i = 0; i < 3; ++i)
        Option1[size_t(i)] = i == index;
    Check &useThis = chkFields[kUseThis];
    const bool wasChecked = useThis.checked;
    if (index == kByPallet) {
        sourceCaption = QStringLiteral("Pallet (?)");
        useThis.caption = QStringLiteral("Use This Pallet");
        useThis.enabled = false;
    } else {
        sourceCaption = QStringLiteral("Location (?)");
        useThis.caption = QStringLiteral("Use This Location");
        useThis.enabled = true;
    }
    useThis.checked = true;
    if (!wasChecked)
        chkFields_Click(kUseThis);
    Load_FromLocations();
    cmbFields[kFromSource].text.clear();
    cmbFields[kFromSource].bound = Variant();
    if (cmbFields[kFromSource].enabled)
        focus = QStringLiteral("cmbFields(3)");
}

void TransformLogic::chkFields_Click(int index)
{
    const QString value = chkFields[size_t(index)].checked ? QStringLiteral("1")
                                                           : QStringLiteral("0");
    if (index == kUseThis)
        saveSetting(QStringLiteral("UseThisLocation"), value);
    else if (index == kPrintPalletTag)
        saveSetting(QStringLiteral("PaperPalletTag"), value);
    else if (index == kLockFrom)
        chkFields[kLockFrom].checked ? lockFrom() : unlockFrom();
}

void TransformLogic::enableLockable(bool enabled, bool quantities)
{
    for (int i : {kWarehouse, kFromSource, kToLocation, kScaleType})
        cmbFields[size_t(i)].enabled = enabled;
    cmbFields2[kFromProduct].enabled = enabled;
    chkFields[kUseThis].enabled = enabled;
    chkFields[kClearToRef].enabled = enabled;
    for (int i : {kToUnitWeight, kToWeight, kToPallet, kFromWeight, kTI, kHI})
        txtFields[size_t(i)].enabled = enabled;
    if (quantities)
        txtFields[kFromQuantity].enabled = txtFields[kToQuantity].enabled = enabled;
    Option1Enabled.fill(enabled);
    dateEnabled = enabled;
    for (int i : {1, 2, 3})
        cmdEnabled[size_t(i)] = enabled;
}

void TransformLogic::lockFrom()
{
    Check &lock = chkFields[kLockFrom];
    const auto refuse = [&](const QString &text, const QString &field) {
        dlg().inform(text, {}, Dialogs::Icon::Information);
        lock.checked = false;
        unlockFrom();
        focus = field;
    };
    if (chkFields[kUseThis].checked && isEmpty(cmbFields[kFromSource].bound)) {
        refuse(QStringLiteral("Please select a FROM location!"), QStringLiteral("cmbFields(3)"));
        return;
    }
    if (cmbFields[kToLocation].text.isEmpty()) {
        refuse(QStringLiteral("Please select a TO location!"), QStringLiteral("cmbFields(2)"));
        return;
    }
    enableLockable(false, scaleChosen());
    m_locked = true;
}

void TransformLogic::unlockFrom()
{
    if (m_locked) {
        const QString typed = dlg().input(QStringLiteral("Enter Password to UnLock"),
                                          QStringLiteral("Password Required"));
        bool right = false;
        if (m_s.passwordMatches) {
            right = m_s.passwordMatches(typed);
        } else {
            clsSYSServer &sys = m_s.common.sysServer();
            const Recordset user = LoginQueries::userRow(sys, m_s.common.userName,
                                                         m_s.common.sysID);
            right = !user.eof() && LoginQueries::passwordMatches(sys, user, typed);
        }
        if (!right) {
            chkFields[kLockFrom].checked = true;
            lockFrom();
            return;
        }
    }
    m_locked = false;
    enableLockable(true, true);
    for (int i : {kToQuantity, kFromQuantity})
        txtFields[size_t(i)].enabled = true;
}

bool TransformLogic::lookUp(Combo &combo, const QString &field, long &key)
{
    // "?" shows the product grid of the side, or hides it when it shows.
    if (combo.text.startsWith(QLatin1Char('?'))) {
        combo.text.clear();
        if (!gridVisible) {
            Show_ProductGrid();
        } else {
            gridVisible = false;
            focus = field;
        }
        return false;
    }
    QString mode;
    const bool found = common::Find_Product(m_s.common, combo.text, key, mode);
    if (found) {
        setBound(combo, Variant(qint64(key)));
        if (&combo == &cmbFields2[kFromProduct] ? Pop_FromInfo(key) : Pop_TOInfo(key))
            return true;
    }
    focus = field;
    return false;
}

void TransformLogic::cmbFields_LostFocus(int index)
{
    Combo &combo = cmbFields[size_t(index)];
    if (combo.text.isEmpty())
        return;
    gridSide = 0;
    if (index != kToProduct)
        return;
    long key = 0;
    if (!lookUp(combo, QStringLiteral("cmbFields(0)"), key))
        return;
    focus.clear();
    if (cmbFields2[kFromProduct].text.isEmpty()) {
        transformMode.clear();
    } else if (boundKey(cmbFields2[kFromProduct]) != key) {
        transformMode = QStringLiteral("Transform");
        cmdCaption[0] = QStringLiteral("&Transform");
        if (scaleChosen())
            focus = QStringLiteral("cmdAction(0)");
    } else {
        transformMode = QStringLiteral("Move");
        cmdCaption[0] = QStringLiteral("&MOVE");
        for (int i : {kToQuantity, kToUnitWeight, kToWeight})
            txtFields[size_t(i)].enabled = false;
    }
}

void TransformLogic::cmbFields2_GotFocus() { cmbFields[kToProduct].enabled = false; }

void TransformLogic::cmbFields2_LostFocus()
{
    Combo &combo = cmbFields2[kFromProduct];
    if (!combo.enabled)
        return;
    if (combo.text.isEmpty()) {
        focus = QStringLiteral("cmbFields2(2)");
        return;
    }
    gridSide = 2;
    long key = 0;
    if (!lookUp(combo, QStringLiteral("cmbFields2(2)"), key))
        return;
    if (cmbFields[kToProduct].text.isEmpty())
        transformMode.clear();
    else
        transformMode = boundKey(cmbFields[kToProduct]) == key ? QStringLiteral("Move")
                                                               : QStringLiteral("Transform");
    cmbFields[kToProduct].enabled = true;
    focus = QStringLiteral("cmbFields(0)");
}

void TransformLogic::txtFields_LostFocus(int index)
{
    if (!m_hasToProduct)
        return;
    const auto text = [this](int i) { return txtFields[size_t(i)].text; };
    const auto number = [&](int i) { return numbers::weight(text(i), numbers::Sign::Any); };
    // A box that holds no number makes no figure: put() leaves the box it would fill as it is.
    const auto val = [&](int i) {
        return number(i).value_or(std::numeric_limits<double>::quiet_NaN());
    };
    const auto put = [this](int i, double v) {
        if (std::isfinite(v))
            txtFields[size_t(i)].text = printed(v);
    };
    const bool move = transformMode == QLatin1String("Move");
    const bool toMixed = flagOn(m_toProduct[QStringLiteral("MixedProduct")]);
    switch (index) {
    case kToUnitWeight:
        if (!text(kToUnitWeight).isEmpty())
            put(kToWeight, val(kToQuantity) * val(kToUnitWeight));
        break;
    case kToQuantity:
        if (!text(kToUnitWeight).isEmpty()) {
            const std::optional<double> unit = number(kToUnitWeight);
            const std::optional<double> quantity = number(kToQuantity);
            if (unit && quantity)
                put(kToWeight, *unit * *quantity);
        }
        break;
    case kFromUnitWeight:
        if (!text(kFromUnitWeight).isEmpty())
            put(kFromWeight, val(kFromUnitWeight) * val(kFromQuantity));
        break;
    case kFromQuantity: {
        if (!text(kFromUnitWeight).isEmpty())
            put(kFromWeight, val(kFromQuantity) * val(kFromUnitWeight));
        if (!m_hasFromProduct)
            return;
        if (!flagOn(m_fromSummary[QStringLiteral("MixedProduct")]) && !toMixed) {
            const std::optional<double> from = number(kFromUnitWeight);
            const std::optional<double> to = number(kToUnitWeight);
            if (!from || !to || *to == 0)
                return;
            // Halves go to the even neighbour.
            put(kToQuantity, std::nearbyint(val(kFromQuantity) * *from / *to));
        }
        if (move) {
            txtFields[kToQuantity].text = text(kFromQuantity);
            if (!toMixed)
                txtFields[kToWeight].text = text(kFromWeight);
        }
        break;
    }
    case kFromWeight:
        if (val(kFromQuantity) == 0)
            return;
        put(kFromUnitWeight, val(kFromWeight) / val(kFromQuantity));
        if (move)
            txtFields[kToWeight].text = text(kFromWeight);
        break;
    case kToWeight:
        if (val(kToQuantity) != 0)
            put(kToUnitWeight, val(kToWeight) / val(kToQuantity));
        break;
    default:
        break;
    }
}

void TransformLogic::sourcePickList()
{
    txtFields[kFromQuantity].text.clear();
    const std::array<QString, 3> names{QStringLiteral("Pallet"), QStringLiteral("Location"),
                                       QStringLiteral("Location/Receipt")};
    QString name = names[1];
    for (size_t i = 0; i < 3; ++i)
        if (Option1[i])
            name = names[i];
    Variant logID;
    const long chosen = m_s.pickList ? m_s.pickList(name, m_fromSourceQuery, logID) : 0;
    if (chosen != 0 && name == names[2] && !isEmpty(logID))
        m_inquiryLogID = logID;
    setBound(cmbFields[kFromSource], Variant(qint64(chosen)));
    if (chosen == 0)
        cmbFields[kFromSource].text.clear();
    Get_SourceQuantity(chosen);
}

void TransformLogic::gridChoose(long productID)
{
    if (gridSide == 2)
        Pop_FromInfo(productID);
    else
        Pop_TOInfo(productID);
    gridVisible = false;
    if (gridSide == 2) {
        cmbFields2[kFromProduct].enabled = false;
        cmbFields[kToProduct].enabled = true;
        focus = QStringLiteral("cmbFields(0)");
    } else {
        focus = QStringLiteral("txtFields(8)");
    }
}

void TransformLogic::gridEscape()
{
    gridVisible = false;
    focus = gridSide == 2 ? QStringLiteral("cmbFields2(2)") : QStringLiteral("cmbFields(0)");
}

} // namespace quiv::desk::products::transform

namespace quiv::desk::products::transform {
namespace {

const QString kCommandTitle = QStringLiteral("Product Transform");

// A box the checks read whole: its number once any digit grouping is taken out, none for text
// that is not one.
std::optional<double> checkedNumber(const QString &text)
{
    return numbers::quantity(QString(text).remove(QLatin1Char(',')), numbers::Sign::Any);
}

} // namespace

double wholeNumber(const QString &text, const QString &what)
{
    const std::optional<double> v = numbers::weight(text, numbers::Sign::Any);
    if (!v)
        throw DataServerError(13, kCommandTitle,
                              QStringLiteral("The %1 \"%2\" is not a number.")
                                  .arg(what, text));
    return *v;
}

QString TransformLogic::portFile() const
{
    return m_s.portFile.isEmpty() ? serial::portFilePath() : m_s.portFile;
}

bool TransformLogic::refuse(const QString &text, const QString &field, Dialogs::Icon icon,
                            const QString &title)
{
    dlg().inform(text, title, icon);
    if (!field.isEmpty())
        focus = field;
    return false;
}

void TransformLogic::cmdAction_Click(int index)
{
    m_s.common.setPointer(true);
    cmdEnabled[0] = cmdEnabled[1] = false;
    try {
        switch (index) {
        case 0: {
            QString overrideMark;
            if (Check_Transform(overrideMark))
                Run_Transform(overrideMark);
            break;
        }
        case 1:
            Clear_Form();
            break;
        case 2:
            Set_PortSettings();
            break;
        case 3:
            Update_TIHI();
            break;
        default:
            break;
        }
        if (!chkFields[kLockFrom].checked)
            cmdEnabled[1] = true;
    } catch (...) {
        cmdEnabled[1] = true;
        dlg().inform(ui::describeFailure(std::current_exception()),
                     QStringLiteral("Product Transform - cmdAction_Click"),
                     Dialogs::Icon::Critical);
    }
    cmdEnabled[0] = m_runReady;
    m_s.common.setPointer(false);
}

bool TransformLogic::Check_Transform(QString &overrideMark)
{
    const auto text = [this](int i) { return txtFields[size_t(i)].text; };
    // Read once the checks below have passed the box: the number they passed.
    const auto val = [&](int i) {
        return numbers::weight(text(i), numbers::Sign::Any).value_or(0.0);
    };
    const long fromProduct = boundKey(cmbFields2[kFromProduct]);
    const long toProduct = boundKey(cmbFields[kToProduct]);
    const bool same = fromProduct == toProduct;
    if (m_s.useBarcode && same)
        return refuse(QStringLiteral("Both Products are the same. Please use the move screen to "
                                     "move product instead of transfrom!"),
                      {});
    if (same && !chkFields[kUseThis].checked) {
        chkFields[kUseThis].checked = true;
        chkFields_Click(kUseThis);
        return refuse(QStringLiteral("This is a move. Please select a location!"),
                      QStringLiteral("cmbFields(3)"), Dialogs::Icon::Warning);
    }
    if (!numbers::rate(text(kVAP), numbers::Sign::Any))
        txtFields[kVAP].text = QStringLiteral("0.000");
    if (cmbFields[kToProduct].text.isEmpty())
        return refuse(QStringLiteral("Please enter a TO Product!"), QStringLiteral("cmbFields(0)"),
                      Dialogs::Icon::Warning);
    if (cmbFields2[kFromProduct].text.isEmpty())
        return refuse(QStringLiteral("Please enter a Product to transform from!"),
                      QStringLiteral("cmbFields2(2)"), Dialogs::Icon::Warning);
    Read_Scale();
    const auto quantityRefused = [&](int box) {
        const std::optional<double> v = checkedNumber(text(box));
        return text(box).isEmpty() || !v || *v <= 0;
    };
    if (quantityRefused(kFromQuantity))
        return refuse(QStringLiteral("Please enter a valid quantity to transform!"),
                      QStringLiteral("txtFields(8)"));
    if (text(kFromQuantity).contains(QLatin1Char(',')))
        return refuse(QStringLiteral("Please do not use commas!"), QStringLiteral("txtFields(8)"));
    const double fromQuantity = val(kFromQuantity);
    const long wh = warehouse();
    if (chkFields[kUseThis].checked) {
        const Combo &source = cmbFields[kFromSource];
        if (source.text.isEmpty())
            return refuse(Option1[kByPallet] ? QStringLiteral("Select a Pallet!")
                                             : QStringLiteral("Select a Location!"),
                          QStringLiteral("cmbFields(3)"), Dialogs::Icon::Information,
                          kCommandTitle);
        if (Option1[kByPallet]) {
            bool ok = false;
            const long pallet = source.text.trimmed().toLong(&ok);
            const long held = queries::onPallet(db(), fromProduct, ok ? pallet : -1);
            if (held > 0 && held < fromQuantity)
                return refuse(QStringLiteral("There is not enough product on this pallet to "
                                             "complete the transform process. Please add more "
                                             "product to this pallet or choose a different "
                                             "pallet!"),
                              QStringLiteral("cmbFields(3)"), Dialogs::Icon::Warning);
        } else {
            const long location = boundKey(source);
            const long held = location > 0
                                  ? queries::atLocation(db(), fromProduct, wh, location)
                                  : queries::atLocationRef(db(), fromProduct, wh, source.text);
            if (held > 0 && held < fromQuantity)
                return refuse(QStringLiteral("There is only %1 in this location. Reduce the "
                                             "transform from quantity or un-check the Use This "
                                             "Location checkbox.")
                                  .arg(held),
                              QStringLiteral("txtFields(8)"), Dialogs::Icon::Warning);
        }
    }
    const Recordset available =
        queries::availability(db(), fromProduct, wh, sameProductTexts() ? 2 : 0);
    if (available.eof())
        return refuse(QStringLiteral("There is no available product!"), {},
                      Dialogs::Icon::Warning);
    const qint64 n = available[QStringLiteral("Available")].toLong();
    if (n < fromQuantity) {
        txtFields[kFromQuantity].text = QString::number(n);
        return refuse(QStringLiteral("There is only %1 available.").arg(n),
                      QStringLiteral("txtFields(8)"), Dialogs::Icon::Warning);
    }
    if (quantityRefused(kToQuantity))
        return refuse(QStringLiteral("Please enter a valid quantity!"),
                      QStringLiteral("txtFields(1)"));
    if (text(kToQuantity).contains(QLatin1Char(',')))
        return refuse(QStringLiteral("Please do not use commas!"), QStringLiteral("txtFields(1)"));
    if (!text(kToUnitWeight).isEmpty() && text(kToWeight).isEmpty())
        txtFields[kToWeight].text =
            printed(wholeNumber(text(kToUnitWeight), QStringLiteral("TO unit weight"))
                    * std::nearbyint(val(kToQuantity)));
    if (wholeNumber(text(kToWeight), QStringLiteral("TO weight")) < 1)
        return refuse(QStringLiteral("you cannot transform to a weight less than 1!"),
                      QStringLiteral("txtFields(16)"));
    if (cmbFields[kToLocation].text.isEmpty())
        return refuse(QStringLiteral("Select a location!"), QStringLiteral("cmbFields(2)"),
                      Dialogs::Icon::Information, kCommandTitle);
    overrideMark.clear();
    const Recordset bank = queries::settingsRow(db());
    if (flagOn(bank[QStringLiteral("transformPCatWarn")])
        && text(kFromCategory) != text(kToCategory)
        && !dlg().askYesNoDefaultNo(QStringLiteral("The product categories for these two "
                                                   "products do not match. Do you want to "
                                                   "continue?")))
        return false;
    if (text(kToUnitWeight).isEmpty() && val(kToQuantity) != 0)
        txtFields[kToUnitWeight].text = printed(val(kToWeight) / val(kToQuantity));
    const double a = std::nearbyint(
        wholeNumber(text(kFromUnitWeight), QStringLiteral("FROM unit weight")) * fromQuantity);
    const double b = std::nearbyint(
        wholeNumber(text(kToUnitWeight), QStringLiteral("TO unit weight")) * val(kToQuantity));
    if (a != b) {
        const qint64 limit = bank[QStringLiteral("MaxWeightDiffOnTransform")].toLong();
        if (std::abs(a - b) > double(limit))
            return refuse(QStringLiteral("The maximum weight difference on a transform is set "
                                         "to %1")
                              .arg(limit),
                          {}, Dialogs::Icon::Warning);
        if (!dlg().askYesNo(QStringLiteral("The total weights of the products to be transformed "
                                           "do not match !\r\n\r\nIf processed, this will cause "
                                           "the weights of this transform to be out of balance. "
                                           "\r\n\r\nDo you want to continue?")))
            return false;
        overrideMark = QStringLiteral(" OR");
    }
    return true;
}

void TransformLogic::Update_TIHI()
{
    const QString ti = txtFields[kTI].text;
    const QString hi = txtFields[kHI].text;
    if (m_toProduct[QStringLiteral("QtyPerPallet")].toString() == ti
        && m_toProduct[QStringLiteral("HIValue")].toString() == hi)
        return;
    const qint64 tiValue = qint64(std::nearbyint(wholeNumber(ti, QStringLiteral("TI"))));
    const qint64 hiValue = qint64(std::nearbyint(wholeNumber(hi, QStringLiteral("HI"))));
    // A pallet of no cases is never complete: the product would take every transform.
    if (tiValue <= 0 || hiValue <= 0) {
        dlg().inform(QStringLiteral("The TI/HI for this product cannot be zero"), {},
                     Dialogs::Icon::Warning);
        return;
    }
    queries::updateTIHI(db(), boundKey(cmbFields[kToProduct]), tiValue, hiValue);
    dlg().inform(QStringLiteral("You have changed the total TI/HI! Make sure all pallets are "
                                "moved from the TO location or the next transform may be placed "
                                "on a completed pallet!"),
                 {}, Dialogs::Icon::Information);
}

void TransformLogic::Set_PortSettings()
{
    const QString settingsText = dlg().input(QStringLiteral("Enter New Settings"), {},
                                             m_port.settings);
    if (serial::validSettings(settingsText))
        m_port.settings = settingsText.trimmed();
    else
        dlg().inform(QStringLiteral("Invalid Value"), {}, Dialogs::Icon::None);
    const QString portText = dlg().input(QStringLiteral("Enter Serial Port Number"), {},
                                         m_port.port);
    if (serial::portDevice(portText).isEmpty()) {
        dlg().inform(QStringLiteral("A serial port is a number from 1 or a device path such as "
                                    "/dev/ttyUSB0."),
                     {}, Dialogs::Icon::None);
        return;
    }
    m_port.port = portText.trimmed();
    if (!serial::writePortFile(portFile(), m_port.settings, m_port.port))
        dlg().inform(QStringLiteral("The port settings could not be saved in %1.").arg(portFile()),
                     {}, Dialogs::Icon::None);
}

void TransformLogic::Read_Scale()
{
    const Combo &scale = cmbFields[kScaleType];
    if (scale.text.isEmpty() || !scaleChosen())
        return;
    if (boundKey(cmbFields2[kFromProduct]) == boundKey(cmbFields[kToProduct]))
        return;
    if (!txtFields[kFromQuantity].text.isEmpty() || !txtFields[kToQuantity].text.isEmpty())
        return;
    if (!flagOn(m_toProduct[QStringLiteral("MixedProduct")]))
        return;
    const QString type = scale.bound.toString();
    serial::ScaleReading reading;
    const QByteArray request = serial::scaleRequest(type);
    if (request.isEmpty()) {
        reading = serial::parseScaleAnswer(type, {});
    } else if (const auto answer = serial::exchange(m_port, request, m_s.scaleWaitMs)) {
        reading = serial::parseScaleAnswer(type, serial::cleanScaleText(*answer));
    }
    if (reading.kind == serial::ScaleReading::Kind::WrongUnit) {
        dlg().inform(QStringLiteral("We read from the scale but the value returned is incorrect. "
                                    "Either the Scale Type is wrong or communications settings "
                                    "between the scale and the PC are incorrect!\r\n\r\n"
                                    "Returned Value: ")
                         + reading.cleaned,
                     {}, Dialogs::Icon::Critical);
        return;
    }
    if (reading.kind == serial::ScaleReading::Kind::Failed) {
        Set_PortSettings();
        return;
    }
    const QString weight = QString::number(reading.weight);
    txtFields[kFromWeight].text = weight;
    const std::optional<double> unit =
        numbers::weight(txtFields[kFromUnitWeight].text, numbers::Sign::Any);
    if (!unit || *unit == 0) {
        Set_PortSettings();
        return;
    }
    txtFields[kFromQuantity].text = printed(reading.weight / *unit);
    txtFields[kToQuantity].text = QStringLiteral("1");
    txtFields[kToUnitWeight].text = weight;
    txtFields[kToWeight].text = weight;
}

} // namespace quiv::desk::products::transform
