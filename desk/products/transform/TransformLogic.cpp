/*
 * Holds the state and rules of the product transform window without touching a widget: boxes,
 * lists, ticks and captions live in m_draft, and m_focus names the control that should get the
 * focus next. Form_Load() fills the lists, leaving the FROM product box loads that side through
 * Pop_FromInfo(), and the TO side follows through Pop_TOInfo(). Comparing the two product keys
 * makes the work a "Transform" or a "Move". Leaving a number box recalculates the figures tied to
 * it. cmdAction_Click() calls Run_Transform() only after Check_Transform() has passed the draft,
 * which that check also completes on its way.
 */
#include "desk/products/transform/TransformLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/Lookups.h"
#include "desk/common/Numbers.h"
#include "desk/common/RecordChanges.h"
#include "desk/products/transform/TransformQueries.h"
#include "desk/shell/LoginQueries.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/numbers/BoxNumber.h"
#include "platform/settings/Settings.h"
#include "platform/text/TextFormats.h"
#include "platform/ui/CommandGuard.h"

#include <cmath>
#include <limits>
#include <optional>

namespace quiv::desk::products::transform {
namespace {

const QString kSection = QStringLiteral("Settings");

// Empty, null and a value without text all mean "nothing chosen". A zero is a value here, and it
// is boundKey() that treats zero and nothing alike.
bool isEmpty(const Variant &v) { return v.isEmpty() || v.isNull() || v.toString().isEmpty(); }

// A null flag reads as off and any number other than zero as on, so a flag stored as -1 counts the
// same as one stored as 1.
bool flagOn(const Variant &v) { return !v.isNull() && !v.isEmpty() && v.toDouble() != 0; }

// A number as the window writes a result: no exponent, no trailing zeros.
QString printed(double value)
{
    // Ten decimals are written and then trimmed: 12.5 becomes "12.5000000000" and ends as "12.5",
    // while 40 becomes "40.0000000000", then "40." and then "40".
    QString text = QString::number(value, 'f', 10);
    // Zeros may be cut only behind a decimal point, or a text such as "100" would shrink to "1".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A tiny negative such as -0.00000000001 rounds to "-0.0000000000" and is trimmed to "-0",
    // which would look like a real negative in the box.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// The failure of a look-up, titled with its routine.
void reportFailure(Dialogs &dialogs, const QString &title)
{
    // To be called from inside a catch block, since current_exception() holds nothing elsewhere.
    dialogs.inform(ui::describeFailure(std::current_exception()), title, Dialogs::Icon::Critical);
}

} // namespace

QString unitWeightText(double weight) { return text::fixedNumber(weight, 3); }

// Sets what needs no database: the columns of each list, the captions and the starting states. The
// rows come with Form_Load().
TransformLogic::TransformLogic(Services services) : m_s(std::move(services))
{
    // The column each list shows and the one it binds.
    const auto columns = [](Combo &combo, const char *list, const char *bound) {
        combo.listField = QString::fromLatin1(list);
        combo.boundField = QString::fromLatin1(bound);
    };
    columns(m_draft.cmbFields[kToProduct], "ProductRef", "ProductID");
    columns(m_draft.cmbFields[kWarehouse], "WarehouseName", "WarehouseID");
    columns(m_draft.cmbFields[kToLocation], "LocationName", "LocationID");
    columns(m_draft.cmbFields[kFromSource], "ReturnName", "ReturnID");
    columns(m_draft.cmbFields[kScaleType], "CodeName", "CodeID");
    columns(m_draft.cmbFields2[kFromProduct], "ProductRef", "ProductID");

    // The order is that of CheckField, because the loop below gives caption i to box i. The second
    // and third are alike, one for the FROM and one for the TO side.
    const std::array<const char *, 6> captions{"Use This Location",
                                               "Mixed Product",
                                               "Mixed Product",
                                               "Lock the From",
                                               "Clear TO Product Ref After Transform",
                                               "Print Pallet Tag"};
    for (size_t i = 0; i < m_draft.chkFields.size(); ++i)
        m_draft.chkFields[i].caption = QLatin1String(captions[i]);
    // The two mixed ticks show the product's own flag, set when a product is loaded, so they are
    // not for the clerk to change.
    m_draft.chkFields[kFromMixed].enabled = m_draft.chkFields[kToMixed].enabled = false;
    // These boxes are filled by the code. The FROM unit weight and FROM weight are opened later
    // when a mixed product is loaded.
    for (int i : {kToUnit, kToDescription, kToCategory, kFromCategory, kFromUnit, kFromDescription,
                  kFromAvailable, kFromPacking, kToPacking, kFromAvailableWeight, kFromUnitWeight,
                  kFromWeight})
        m_draft.txtFields[size_t(i)].enabled = false;
    // TI and HI stay hidden until Pop_TOInfo() has a TO product to show them for, and then only
    // where barcodes are in use.
    m_draft.txtFields[kTI].visible = m_draft.txtFields[kHI].visible = false;
    m_draft.cmdEnabled = {m_runReady, true, true, true};
}

PgConnection &TransformLogic::db() const { return m_s.common.dataServer().connection(); }

// Gives 0 when nothing is bound, so callers take 0 as "no product", "no warehouse" or "no
// location".
long TransformLogic::boundKey(const Combo &combo) const
{
    return isEmpty(combo.bound) ? 0 : long(combo.bound.toDouble());
}

long TransformLogic::warehouse() const { return boundKey(m_draft.cmbFields[kWarehouse]); }

// "No scale" is itself an entry that can be bound, so a bound value alone does not mean that there
// is a scale to read.
bool TransformLogic::scaleChosen() const
{
    const Combo &scale = m_draft.cmbFields[kScaleType];
    return !isEmpty(scale.bound) && scale.bound.toString() != kNoScale;
}

// Compares what the two boxes show, not their keys, and ignores case. An empty TO box never
// matches, even when the FROM box is empty too.
bool TransformLogic::sameProductTexts() const
{
    const QString to = m_draft.cmbFields[kToProduct].text;
    return !to.isEmpty()
           && to.compare(m_draft.cmbFields2[kFromProduct].text, Qt::CaseInsensitive) == 0;
}

// The two sides of the product grid keep separate layouts: side 2 (FROM) uses
// "frmProductTransform2.ugd" and side 0 (TO) "frmProductTransform0.ugd".
QString TransformLogic::layoutFile() const
{
    return QStringLiteral("frmProductTransform%1.ugd").arg(m_draft.gridSide);
}

QString TransformLogic::setting(const QString &key) const
{
    return settings::getSetting(m_s.common.programTitle, kSection, key);
}

void TransformLogic::saveSetting(const QString &key, const QString &value) const
{
    settings::saveSetting(m_s.common.programTitle, kSection, key, value);
}

// The generation goes up with each new list, so that a replaced list can be told from the old one
// without comparing rows.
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
    // A closed list, a column the list does not have and an empty text all end here as "no row".
    // Otherwise the comparison is exact, and the first of several equal rows wins.
    if (column < 0 || text.isEmpty())
        return -1;
    for (int r = 0; r < rows.RecordCount(); ++r)
        if (rows.value(r, column).toString() == text)
            return r;
    return -1;
}

// A value without a row in the list is still bound, but the shown text then stays as it was. A
// caller that must not keep the old text clears it first, as Pop_TOInfo() does for the location.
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
    int row = rowWith(combo, combo.listField, text);
    // A location list shows names; a clerk types (or scans) the location's reference.
    const int refColumn = combo.list.isOpen() ? combo.list.fieldIndex(QStringLiteral("LocationRef"))
                                              : -1;
    // Runs only when no shown name matched, and ends at the first reference that does. Lists
    // without a LocationRef column skip it. A scanned " a-12 " finds the location "A-12", since
    // outer blanks and case do not count.
    for (int r = 0; row < 0 && refColumn >= 0 && !text.trimmed().isEmpty()
                    && r < combo.list.RecordCount();
         ++r)
        if (combo.list.value(r, refColumn).toString().compare(text.trimmed(), Qt::CaseInsensitive)
            == 0)
            row = r;
    // Text that matches nothing unbinds the combo, so an old key cannot stay behind new text. The
    // text itself remains, and Check_Transform() can still look up a FROM location by it.
    combo.bound =
        row < 0 ? Variant() : combo.list.value(row, combo.list.fieldIndex(combo.boundField));
}

// The warehouse is bound before warehouseChanged(), which reads its key to fill the FROM products.
// The remembered choices come after that call, because it ends in Clear_Form().
void TransformLogic::Form_Load(long warehouseID)
{
    PgConnection &c = db();
    setList(m_draft.cmbFields[kScaleType], c.query(queries::scaleTypes()));
    setList(m_draft.cmbFields[kWarehouse], c.query(queries::warehouses()));
    setBound(m_draft.cmbFields[kWarehouse], Variant(qint64(warehouseID)));
    m_toProductQuery = queries::toProducts();
    setList(m_draft.cmbFields[kToProduct], c.query(queries::toProductsOrdered()));
    // Choosing the warehouse fills the FROM product list and clears the form.
    warehouseChanged();
    m_draft.txtFields[kToPallet].visible = m_s.useBarcode;
    m_draft.chkFields[kPrintPalletTag].visible = !m_s.useBarcode;
    m_draft.txtFields[kVAP].visible = m_s.showVAP;
    // A missing or unreadable port file leaves the settings placed on the form.
    m_port = serial::readPortFile(portFile(), m_port);
    // The lookup option is in place before a replenishment row fills the source.
    rememberedChoices();
    // Set last: rememberedChoices() may click a lookup option, and that moves the focus to the
    // source.
    m_focus = QStringLiteral("cmbFields2(2)");
}

// The tests run from the weakest claim to the strongest, each overwriting the one before: an
// enabled FROM product box wins over the TO product, and that over the FROM quantity.
void TransformLogic::Form_Activate()
{
    m_focus.clear();
    if (m_draft.txtFields[kFromQuantity].enabled)
        m_focus = QStringLiteral("txtFields(8)");
    if (m_draft.cmbFields[kToProduct].enabled)
        m_focus = QStringLiteral("cmbFields(0)");
    if (m_draft.cmbFields2[kFromProduct].enabled)
        m_focus = QStringLiteral("cmbFields2(2)");
    // Restoring the choices can move the focus as a side effect, so the target found above is put
    // aside and set again afterwards.
    const QString keep = m_focus;
    rememberedChoices();
    m_focus = keep;
}

// Called at load and again on each activation, so it must leave an entry in progress alone
// wherever the stored choice is already in force.
void TransformLogic::rememberedChoices()
{
    if (m_s.useBarcode)
        m_draft.sourceCaption = QStringLiteral("Pallet (?)");
    else
        m_draft.Option1Enabled[kByPallet] = false;
    bool ok = false;
    int option = setting(QStringLiteral("LookupOpt")).toInt(&ok);
    // A stored option that is missing, no number, outside 0 to 2, or the pallet option without
    // barcodes falls back to the lookup by location.
    if (!ok || option < 0 || option > 2 || (option == kByPallet && !m_s.useBarcode))
        option = kByLocation;
    // Clicking the option that is already on would empty the chosen source and load its list again
    // on every activation.
    if (!m_draft.Option1[size_t(option)])
        Option1_Click(option);
    // With no scale stored, the "no scale" entry is bound, so that scaleChosen() gives false.
    const QString scale = setting(QStringLiteral("ScaleType"));
    setBound(m_draft.cmbFields[kScaleType], Variant(scale.isEmpty() ? kNoScale : scale));
    // "Use This Pallet" cannot be unticked.
    m_draft.chkFields[kUseThis].checked =
        m_draft.Option1[kByPallet]
        || setting(QStringLiteral("UseThisLocation")) == QLatin1String("1");
    m_draft.chkFields[kPrintPalletTag].checked =
        setting(QStringLiteral("PaperPalletTag")) == QLatin1String("1");
}

// Closing the window while the product grid shows only closes the grid. True tells the caller that
// the request was used up this way, false that the window may go.
bool TransformLogic::Form_QueryUnload()
{
    if (!m_draft.gridVisible)
        return false;
    m_draft.gridVisible = false;
    m_focus =
        m_draft.gridSide == 2 ? QStringLiteral("cmbFields2(2)") : QStringLiteral("cmbFields(0)");
    return true;
}

// Opens the form for a replenishment row: the same product goes on both sides, so the row is a
// move between two locations. False means that the user lacks the permission, and nothing has been
// changed then.
bool TransformLogic::Pop_frmForm(const Variant &productID, const Variant &fromLocationID,
                                 const Variant &toLocationID)
{
    const bool permitted = m_s.permitted
                               ? m_s.permitted(kPermissionKey)
                               : common::Check_Permission(m_s.common, kPermissionKey, true);
    if (!permitted)
        return false;
    m_s.common.setPointer(true);
    m_replenishing = true;
    const long product = isEmpty(productID) ? 0 : long(productID.toDouble());
    // The order matters. Loading the FROM product empties the source, so the source is bound after
    // it, and Get_SourceQuantity() reads its product from the FROM box.
    setBound(m_draft.cmbFields2[kFromProduct], Variant(qint64(product)));
    Pop_FromInfo(product);
    setBound(m_draft.cmbFields[kToProduct], Variant(qint64(product)));
    Pop_TOInfo(product);
    const long from = isEmpty(fromLocationID) ? 0 : long(fromLocationID.toDouble());
    Get_SourceQuantity(from);
    setBound(m_draft.cmbFields[kFromSource], Variant(qint64(from)));
    // Pop_TOInfo() has just put in a default or remembered location. A row without a TO location
    // must not keep that one, so text and key are both cleared.
    if (toLocationID.isNull() || toLocationID.isEmpty()) {
        m_draft.cmbFields[kToLocation].text.clear();
        m_draft.cmbFields[kToLocation].bound = Variant();
    } else {
        setBound(m_draft.cmbFields[kToLocation], toLocationID);
    }
    m_s.common.setPointer(false);
    return true;
}

// Loads the FROM side and gives false when the product is refused or a query fails. The refusals
// come before the first change to the draft, so a refused product leaves the side as it was. They
// cover a product being counted, one with no availability or no receipts, a Food Box, and an
// available total of zero or less.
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
        Combo &product = m_draft.cmbFields2[kFromProduct];
        setBound(product, Variant(qint64(productID)));
        if (product.text.isEmpty() || boundKey(product) != productID)
            product.text = summary[QStringLiteral("ProductRef")].toString();
        m_draft.txtFields[kFromCategory].text =
            summary[QStringLiteral("ProductCatName")].toString();
        // The box shows the category's name, and its tag carries the key that goes with it.
        m_draft.txtFields[kFromCategory].tag = summary[QStringLiteral("ProductCatID")].toString();
        m_draft.txtFields[kFromDescription].text =
            summary[QStringLiteral("ProductName")].toString();
        m_draft.txtFields[kFromUnit].text = summary[QStringLiteral("UnitMeasureName")].toString();
        m_draft.txtFields[kFromPacking].text = summary[QStringLiteral("Packing")].toString();
        showFromAvailable(available, summary);
        const bool mixed = flagOn(summary[QStringLiteral("MixedProduct")]);
        m_draft.chkFields[kFromMixed].checked = mixed;
        // A mixed product has no single unit weight, so the box is left blank and both FROM weight
        // boxes are opened for typing. For other products the product's own unit weight is shown
        // and the boxes stay closed.
        m_draft.txtFields[kFromUnitWeight].text =
            mixed ? QString() : unitWeightText(summary[QStringLiteral("UnitWeight")].toDouble());
        m_draft.txtFields[kFromUnitWeight].enabled = m_draft.txtFields[kFromWeight].enabled = mixed;
        // Kept because txtFields_LostFocus() reads the mixed flag from it when the FROM quantity
        // changes.
        m_fromSummary = summary;
        m_hasFromProduct = true;
        // The pallet and source belonged to the previous product. They go before the list of
        // sources is loaded for the new one.
        m_draft.txtFields[kToPallet].text.clear();
        m_draft.cmbFields[kFromSource].text.clear();
        m_draft.cmbFields[kFromSource].bound = Variant();
        Load_FromLocations();
        return true;
    } catch (...) {
        // Failures are shown under the routine's name and end here, so callers see a plain false
        // and no exception.
        reportFailure(dlg(), QStringLiteral("Pop_FromInfo"));
        return false;
    }
}

// The quantity comes from the availability row, or is "0" without one. A weight of zero there
// gives way to the receipts' weight: a row with 12 available and weight 0, beside receipts
// weighing 300, shows 12 and 300.
void TransformLogic::showFromAvailable(const Recordset &available, const Recordset &summary)
{
    const bool none = !available.isOpen() || available.eof();
    m_draft.txtFields[kFromAvailable].text =
        none ? QStringLiteral("0") : available[QStringLiteral("Available")].toString();
    double weight = none ? 0 : available[QStringLiteral("AvailableWeight")].toDouble();
    if (weight == 0 && summary.isOpen() && !summary.eof())
        weight = summary[QStringLiteral("AvailableWeight")].toDouble();
    m_draft.txtFields[kFromAvailableWeight].text = printed(weight);
}

// Reads the available figures and the list of sources again for the product already loaded,
// without touching what the clerk has entered. It does nothing until a FROM product is in place.
void TransformLogic::refreshFromSide()
{
    const long product = boundKey(m_draft.cmbFields2[kFromProduct]);
    if (!m_hasFromProduct || product == 0 || m_draft.cmbFields2[kFromProduct].text.isEmpty())
        return;
    const long wh = warehouse();
    showFromAvailable(queries::availability(db(), product, wh, sameProductTexts() ? 1 : 0),
                      queries::receiptsSummary(db(), product, wh));
    Load_FromLocations();
}

// Loads the TO side: the product's texts and weights, then the location to put it in, then the
// FROM availability once more. False means refused or failed, and the reason has been shown.
bool TransformLogic::Pop_TOInfo(long productID)
{
    try {
        m_toProduct = queries::toProduct(db(), productID);
        m_hasToProduct = !m_toProduct.eof();
        // The throw lands in the catch at the end of this method, so an unknown product is
        // reported in the same way as a failed query.
        if (!m_hasToProduct)
            throw DataServerError(0, QStringLiteral("Pop_TOInfo"),
                                  QStringLiteral("Product %1 is not on file!").arg(productID));
        const Recordset &r = m_toProduct;
        if (r[QStringLiteral("ProductCatName")].toString() == QLatin1String("Food Box")) {
            dlg().inform(QStringLiteral("You cannot transform to a Food Box!"), {},
                         Dialogs::Icon::Warning);
            m_focus = QStringLiteral("cmbFields(0)");
            return false;
        }
        Combo &product = m_draft.cmbFields[kToProduct];
        setBound(product, Variant(qint64(productID)));
        // The tag remembers which product was loaded last, 0 standing for none. Loading product 15
        // over "0" or "12" clears the pallet number, while loading 15 over "15" keeps what was
        // entered.
        if (product.tag.isEmpty())
            product.tag = QStringLiteral("0");
        if (product.tag.toLong() != productID)
            m_draft.txtFields[kToPallet].text.clear();
        product.tag = QString::number(productID);
        m_draft.txtFields[kToCategory].text = r[QStringLiteral("ProductCatName")].toString();
        m_draft.txtFields[kToCategory].tag = r[QStringLiteral("ProductCatID")].toString();
        m_draft.txtFields[kToDescription].text = r[QStringLiteral("ProductName")].toString();
        m_draft.txtFields[kToUnit].text = r[QStringLiteral("UnitMeasureName")].toString();
        m_draft.txtFields[kToPacking].text = r[QStringLiteral("Packing")].toString();
        if (m_s.useBarcode) {
            m_draft.tiHiVisible = true;
            m_draft.txtFields[kTI].visible = m_draft.txtFields[kHI].visible = true;
            m_draft.txtFields[kTI].text = r[QStringLiteral("QtyPerPallet")].toString();
            m_draft.txtFields[kHI].text = r[QStringLiteral("HIValue")].toString();
        }
        const bool mixed = flagOn(r[QStringLiteral("MixedProduct")]);
        m_draft.chkFields[kToMixed].checked = mixed;
        m_draft.txtFields[kToUnitWeight].text =
            mixed ? QString() : unitWeightText(r[QStringLiteral("UnitWeight")].toDouble());
        // The TO weights can be typed only for a mixed product. For the others the weight follows
        // from the quantity and the product's unit weight.
        m_draft.txtFields[kToUnitWeight].enabled = m_draft.txtFields[kToWeight].enabled = mixed;
        m_draft.txtFields[kVAP].text = QStringLiteral("0.000");

        const long wh = warehouse();
        Combo &location = m_draft.cmbFields[kToLocation];
        setList(location, queries::toLocations(db(), wh));
        Variant chosen;
        // The list carries the default location as a column, so its first row is enough to learn
        // it.
        if (location.list.RecordCount() > 0)
            chosen = location.list.value(
                0, location.list.fieldIndex(QStringLiteral("DefaultLocationID")));
        // The location used last wins over the default, but it is remembered by name and may not
        // exist in this warehouse. In that case the default stands and the stale name is wiped
        // from the settings.
        const QString remembered = setting(QStringLiteral("TFormLocName"));
        if (!remembered.isEmpty()) {
            const Recordset found = queries::locationByName(db(), wh, remembered);
            if (!found.eof())
                chosen = found[QStringLiteral("LocationID")];
            else
                saveSetting(QStringLiteral("TFormLocName"), QString());
        }
        // Cleared first because setBound() leaves the text alone when it finds no row, and the
        // previous location would still show.
        location.text.clear();
        setBound(location, chosen);

        // With the TO product known, the two sides may now be the same product. The figure is read
        // with the same arguments Check_Transform() uses, so the box agrees with the limit applied
        // there.
        const Recordset available = queries::availability(
            db(), boundKey(m_draft.cmbFields2[kFromProduct]), wh, sameProductTexts() ? 2 : 0);
        if (!available.eof())
            m_draft.txtFields[kFromAvailable].text =
                available[QStringLiteral("Available")].toString();
        return true;
    } catch (...) {
        reportFailure(dlg(), QStringLiteral("Pop_TOInfo"));
        return false;
    }
}

// Needs the FROM product's text and key in place. The query is kept as well as run, because
// sourcePickList() hands it to the pick list.
void TransformLogic::Load_FromLocations()
{
    if (m_draft.cmbFields2[kFromProduct].text.isEmpty())
        return;
    for (int mode = 0; mode < 3; ++mode)
        if (m_draft.Option1[size_t(mode)])
            m_fromSourceQuery =
                queries::fromSources(mode, boundKey(m_draft.cmbFields2[kFromProduct]), warehouse());
    // Empty as long as no lookup option has been chosen, so there is nothing to run yet.
    if (m_fromSourceQuery.isEmpty())
        return;
    setList(m_draft.cmbFields[kFromSource], db().query(m_fromSourceQuery));
}

void TransformLogic::Load_FromProducts()
{
    m_fromProductQuery = queries::fromProducts(warehouse());
    setList(m_draft.cmbFields2[kFromProduct], db().query(m_fromProductQuery));
}

void TransformLogic::Show_ProductGrid()
{
    m_draft.gridVisible = true;
    m_focus = QStringLiteral("gridProduct");
}

// Empties both sides for the next entry but keeps the warehouse and the scale, which a clerk sets
// once. The TO product stays closed until a FROM product has been accepted.
void TransformLogic::Clear_Form()
{
    m_draft.cmbFields2[kFromProduct].enabled = true;
    for (Combo *c : {&m_draft.cmbFields[kToProduct], &m_draft.cmbFields[kToLocation],
                     &m_draft.cmbFields[kFromSource], &m_draft.cmbFields2[kFromProduct]}) {
        c->text.clear();
        c->bound = Variant();
    }
    m_draft.cmbFields[kFromSource].enabled = true;
    for (Box &b : m_draft.txtFields)
        b.text.clear();
    // A move closes these three boxes, so they have to be opened again for the next entry.
    for (int i : {kToQuantity, kToUnitWeight, kToWeight})
        m_draft.txtFields[size_t(i)].enabled = true;
    m_draft.txtFields[kFromCategory].tag.clear();
    m_draft.date = QDate::currentDate();
    m_draft.cmbFields[kToProduct].enabled = false;
    m_focus = QStringLiteral("cmbFields2(2)");
    // Without this, the next source quantity would still be read for the receipt picked earlier.
    m_inquiryLogID = Variant();
    // The tick is cleared through chkFields_Click() so that unlockFrom() runs, with its password
    // and its enabling of the controls. Changing the tick alone would leave them closed.
    if (m_draft.chkFields[kLockFrom].checked) {
        m_draft.chkFields[kLockFrom].checked = false;
        chkFields_Click(kLockFrom);
    }
    m_draft.cmdCaption[kTransform] = QStringLiteral("&Transform");
}

// Fills the FROM quantity and weights with what the chosen source holds. It works for the product
// and warehouse bound at that moment, so both have to be set first.
void TransformLogic::Get_SourceQuantity(long id)
{
    const long product = boundKey(m_draft.cmbFields2[kFromProduct]);
    Recordset sums;
    // Once a receipt has been picked the sums are those of that receipt. The source and its tick
    // are closed, so that the quantity cannot drift away from the receipt it was read for.
    if (!isEmpty(m_inquiryLogID)) {
        sums = queries::sourceQuantityOfReceipt(db(), product, warehouse(), id,
                                                long(m_inquiryLogID.toDouble()));
        m_draft.cmbFields[kFromSource].enabled = false;
        m_draft.chkFields[kUseThis].enabled = false;
    } else {
        sums = queries::sourceQuantity(db(), product, warehouse(), id, m_draft.Option1[kByPallet]);
    }
    m_focus = QStringLiteral("txtFields(8)");
    // A source with no stock row, or with a null sum, leaves the figures as they are. The focus is
    // already on the FROM quantity for typing.
    if (sums.eof() || sums[QStringLiteral("SOQuantity")].isNull())
        return;
    const double quantity = sums[QStringLiteral("SOQuantity")].toDouble();
    const double weight = sums[QStringLiteral("SOWeight")].toDouble();
    m_draft.txtFields[kFromWeight].text = printed(weight);
    // The unit weight is the average over the source: 40 units weighing 1000 give 25. A quantity
    // of zero leaves the box blank and avoids the division.
    m_draft.txtFields[kFromUnitWeight].text =
        quantity != 0 ? printed(weight / quantity) : QString();
    m_draft.txtFields[kFromQuantity].text = printed(quantity);
    // The figures now describe this one source, so the transform has to draw from it. The click is
    // run as well, so that the choice is stored.
    if (!m_draft.chkFields[kUseThis].checked) {
        m_draft.chkFields[kUseThis].checked = true;
        chkFields_Click(kUseThis);
    }
    if (isEmpty(m_inquiryLogID) && m_draft.txtFields[kToQuantity].enabled)
        m_focus = QStringLiteral("txtFields(1)");
}

// The products on offer depend on the warehouse, and whatever was entered for the old one no
// longer applies, so the form is cleared too.
void TransformLogic::warehouseChanged()
{
    Load_FromProducts();
    Clear_Form();
}

// Stores the name that Pop_TOInfo() offers for the next TO product. An emptied box is not stored,
// so the last real location stays remembered.
void TransformLogic::toLocationChanged()
{
    if (!m_draft.cmbFields[kToLocation].text.isEmpty())
        saveSetting(QStringLiteral("TFormLocName"), m_draft.cmbFields[kToLocation].text);
}

void TransformLogic::scaleTypeChanged()
{
    saveSetting(QStringLiteral("ScaleType"), m_draft.cmbFields[kScaleType].bound.toString());
}

// Makes the option the only one set, stores it, and renames the source and its tick to match.
// Lookup by pallet forces "Use This Pallet" on and closes the tick.
void TransformLogic::Option1_Click(int index)
{
    saveSetting(QStringLiteral("LookupOpt"), QString::number(index));
    for (int i = 0; i < 3; ++i)
        m_draft.Option1[size_t(i)] = i == index;
    Check &useThis = m_draft.chkFields[kUseThis];
    const bool wasChecked = useThis.checked;
    if (index == kByPallet) {
        m_draft.sourceCaption = QStringLiteral("Pallet (?)");
        useThis.caption = QStringLiteral("Use This Pallet");
        useThis.enabled = false;
    } else {
        m_draft.sourceCaption = QStringLiteral("Location (?)");
        useThis.caption = QStringLiteral("Use This Location");
        useThis.enabled = true;
    }
    useThis.checked = true;
    // The click is run only when the tick really changed, since its effect is to store the new
    // state.
    if (!wasChecked)
        chkFields_Click(kUseThis);
    // A key chosen under one option may mean something else under another (a pallet, not a
    // location), so the list is loaded anew and the old choice dropped.
    Load_FromLocations();
    m_draft.cmbFields[kFromSource].text.clear();
    m_draft.cmbFields[kFromSource].bound = Variant();
    if (m_draft.cmbFields[kFromSource].enabled)
        m_focus = QStringLiteral("cmbFields(3)");
}

// Reads the state the box has now, so callers change the tick first and call this after. Boxes
// other than the three tested here have no effect at the click.
void TransformLogic::chkFields_Click(int index)
{
    const QString value =
        m_draft.chkFields[size_t(index)].checked ? QStringLiteral("1") : QStringLiteral("0");
    if (index == kUseThis)
        saveSetting(QStringLiteral("UseThisLocation"), value);
    else if (index == kPrintPalletTag)
        saveSetting(QStringLiteral("PaperPalletTag"), value);
    else if (index == kLockFrom)
        m_draft.chkFields[kLockFrom].checked ? lockFrom() : unlockFrom();
}

// Opens or closes what the lock covers. The TO product and the Transform command are left out on
// purpose of use: under the lock the same source can still be worked into one product after
// another.
void TransformLogic::enableLockable(bool enabled, bool quantities)
{
    for (int i : {kWarehouse, kFromSource, kToLocation, kScaleType})
        m_draft.cmbFields[size_t(i)].enabled = enabled;
    m_draft.cmbFields2[kFromProduct].enabled = enabled;
    m_draft.chkFields[kUseThis].enabled = enabled;
    m_draft.chkFields[kClearToRef].enabled = enabled;
    for (int i : {kToUnitWeight, kToWeight, kToPallet, kFromWeight, kTI, kHI})
        m_draft.txtFields[size_t(i)].enabled = enabled;
    if (quantities)
        m_draft.txtFields[kFromQuantity].enabled = m_draft.txtFields[kToQuantity].enabled = enabled;
    m_draft.Option1Enabled.fill(enabled);
    m_draft.dateEnabled = enabled;
    // Clear, Set and Update. The Transform command at index 0 has its own state in m_runReady.
    for (int i : {1, 2, 3})
        m_draft.cmdEnabled[size_t(i)] = enabled;
}

void TransformLogic::lockFrom()
{
    Check &lock = m_draft.chkFields[kLockFrom];
    // A refused lock takes the tick back and opens the controls again. On a first lock m_locked is
    // still false, so no password is asked. The focus is set last, on the box that needs an entry.
    const auto refuse = [&](const QString &text, const QString &field) {
        dlg().inform(text, {}, Dialogs::Icon::Information);
        lock.checked = false;
        unlockFrom();
        m_focus = field;
    };
    // The lock fixes the source and the TO location for all that follows, so both must be there
    // first. A source is needed only when the transform is to draw from it.
    if (m_draft.chkFields[kUseThis].checked && isEmpty(m_draft.cmbFields[kFromSource].bound)) {
        refuse(QStringLiteral("Please select a FROM location!"), QStringLiteral("cmbFields(3)"));
        return;
    }
    if (m_draft.cmbFields[kToLocation].text.isEmpty()) {
        refuse(QStringLiteral("Please select a TO location!"), QStringLiteral("cmbFields(2)"));
        return;
    }
    // With a scale the quantities come from the weighing and are closed too. Without one the clerk
    // goes on typing them under the lock.
    enableLockable(false, scaleChosen());
    m_locked = true;
}

// Asks for the password only when a lock is in force, so the same method also serves to reset the
// controls after a refused lock.
void TransformLogic::unlockFrom()
{
    if (m_locked) {
        const QString typed = dlg().input(QStringLiteral("Enter Password to UnLock"),
                                          QStringLiteral("Password Required"));
        bool right = false;
        // A check supplied with the services takes precedence. Otherwise the text is compared with
        // the signed-in user's own password, and a user without a row is refused.
        if (m_s.passwordMatches) {
            right = m_s.passwordMatches(typed);
        } else {
            clsSYSServer &sys = m_s.common.sysServer();
            const Recordset user =
                LoginQueries::userRow(sys, m_s.common.userName, m_s.common.sysID);
            right = !user.eof() && LoginQueries::passwordMatches(sys, user, typed);
        }
        // The box was already unticked by the click, so after a wrong password the tick is put
        // back and the lock applied again.
        if (!right) {
            m_draft.chkFields[kLockFrom].checked = true;
            lockFrom();
            return;
        }
    }
    m_locked = false;
    enableLockable(true, true);
    for (int i : {kToQuantity, kFromQuantity})
        m_draft.txtFields[size_t(i)].enabled = true;
}

// Turns the typed text into a product and loads its side. True means that the product was found
// and its data accepted; then key is valid. Otherwise the focus is on the grid or back at the
// field, and the caller has nothing more to do.
bool TransformLogic::lookUp(Combo &combo, const QString &field, long &key)
{
    // "?" shows the product grid of the side, or hides it when it shows.
    if (combo.text.startsWith(QLatin1Char('?'))) {
        combo.text.clear();
        if (!m_draft.gridVisible) {
            Show_ProductGrid();
        } else {
            m_draft.gridVisible = false;
            m_focus = field;
        }
        return false;
    }
    QString mode;
    const bool found = common::Find_Product(m_s.common, combo.text, key, mode);
    if (found) {
        setBound(combo, Variant(qint64(key)));
        // The address of the combo tells the side: the FROM box loads through Pop_FromInfo(), the
        // other through Pop_TOInfo().
        if (&combo == &m_draft.cmbFields2[kFromProduct] ? Pop_FromInfo(key) : Pop_TOInfo(key))
            return true;
    }
    m_focus = field;
    return false;
}

void TransformLogic::cmbFields_LostFocus(int index)
{
    Combo &combo = m_draft.cmbFields[size_t(index)];
    if (combo.text.isEmpty())
        return;
    // Set before the look-up, because "?" may open the grid and gridChoose() then goes by this
    // side.
    m_draft.gridSide = 0;
    if (index != kToProduct)
        return;
    long key = 0;
    if (!lookUp(combo, QStringLiteral("cmbFields(0)"), key))
        return;
    m_focus.clear();
    // The mode follows from the two keys: no FROM product gives none, different keys a transform,
    // equal keys a move.
    if (m_draft.cmbFields2[kFromProduct].text.isEmpty()) {
        m_draft.transformMode.clear();
    } else if (boundKey(m_draft.cmbFields2[kFromProduct]) != key) {
        m_draft.transformMode = QStringLiteral("Transform");
        m_draft.cmdCaption[kTransform] = QStringLiteral("&Transform");
        // With a scale there is nothing left to type, so the focus goes straight to the Transform
        // command, which reads the weight.
        if (scaleChosen())
            m_focus = QStringLiteral("cmdAction(0)");
    } else {
        m_draft.transformMode = QStringLiteral("Move");
        m_draft.cmdCaption[kTransform] = QStringLiteral("&MOVE");
        // In a move the TO figures are copies of the FROM ones, made in txtFields_LostFocus(), so
        // they are closed to typing.
        for (int i : {kToQuantity, kToUnitWeight, kToWeight})
            m_draft.txtFields[size_t(i)].enabled = false;
    }
}

// While the FROM product is being chosen the TO product is closed. cmbFields2_LostFocus() opens it
// again once a product has been accepted.
void TransformLogic::cmbFields2_GotFocus() { m_draft.cmbFields[kToProduct].enabled = false; }

void TransformLogic::cmbFields2_LostFocus()
{
    Combo &combo = m_draft.cmbFields2[kFromProduct];
    // gridChoose() closes this box after loading a product, and the focus leaving it then must not
    // start a second look-up.
    if (!combo.enabled)
        return;
    // The FROM product cannot be skipped: an empty box takes the focus back.
    if (combo.text.isEmpty()) {
        m_focus = QStringLiteral("cmbFields2(2)");
        return;
    }
    m_draft.gridSide = 2;
    long key = 0;
    if (!lookUp(combo, QStringLiteral("cmbFields2(2)"), key))
        return;
    if (m_draft.cmbFields[kToProduct].text.isEmpty())
        m_draft.transformMode.clear();
    else
        m_draft.transformMode = boundKey(m_draft.cmbFields[kToProduct]) == key
                                    ? QStringLiteral("Move")
                                    : QStringLiteral("Transform");
    m_draft.cmbFields[kToProduct].enabled = true;
    m_focus = QStringLiteral("cmbFields(0)");
}

// Keeps quantity, unit weight and weight in step after one of them was typed, with weight =
// quantity x unit weight on each side. It waits for a TO product, whose mixed flag it reads.
void TransformLogic::txtFields_LostFocus(int index)
{
    if (!m_hasToProduct)
        return;
    const auto text = [this](int i) { return m_draft.txtFields[size_t(i)].text; };
    const auto number = [&](int i) { return numbers::weight(text(i), numbers::Sign::Any); };
    // A box that holds no number makes no figure: put() leaves the box it would fill as it is.
    const auto val = [&](int i) {
        // Not-a-number passes through the sums and products below, so one unreadable box makes the
        // whole result unreadable, and put() then writes nothing.
        return number(i).value_or(std::numeric_limits<double>::quiet_NaN());
    };
    const auto put = [this](int i, double v) {
        if (std::isfinite(v))
            m_draft.txtFields[size_t(i)].text = printed(v);
    };
    const bool move = m_draft.transformMode == QLatin1String("Move");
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
        // When neither product is mixed, the TO quantity is worked out so that the weight stays
        // the same: 10 units of 25 into units of 10 give 25.
        if (!flagOn(m_fromSummary[QStringLiteral("MixedProduct")]) && !toMixed) {
            const std::optional<double> from = number(kFromUnitWeight);
            const std::optional<double> to = number(kToUnitWeight);
            // Without both unit weights, or with a TO unit weight of zero, there is nothing to
            // divide by and the TO quantity is left alone.
            if (!from || !to || *to == 0)
                return;
            // Halves go to the even neighbour.
            put(kToQuantity, std::nearbyint(val(kFromQuantity) * *from / *to));
        }
        // A move takes the text over as typed, replacing the figure calculated above, so that no
        // rounding comes between the two sides.
        if (move) {
            m_draft.txtFields[kToQuantity].text = text(kFromQuantity);
            if (!toMixed)
                m_draft.txtFields[kToWeight].text = text(kFromWeight);
        }
        break;
    }
    case kFromWeight:
        // Only a real zero stops here. An unreadable quantity is not equal to zero, goes on to the
        // division and is dropped by put().
        if (val(kFromQuantity) == 0)
            return;
        put(kFromUnitWeight, val(kFromWeight) / val(kFromQuantity));
        if (move)
            m_draft.txtFields[kToWeight].text = text(kFromWeight);
        break;
    // Typing the weight sets the unit weight: 500 over 20 units gives 25. A quantity of zero
    // leaves the unit weight as it is.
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
    // The quantity belonged to the source chosen before, and Get_SourceQuantity() may leave the
    // box as it finds it.
    m_draft.txtFields[kFromQuantity].text.clear();
    // In the order of the lookup options, since Option1[i] selects names[i]. With no option set
    // the location list is offered.
    const std::array<QString, 3> names{QStringLiteral("Pallet"), QStringLiteral("Location"),
                                       QStringLiteral("Location/Receipt")};
    QString name = names[1];
    for (size_t i = 0; i < 3; ++i)
        if (m_draft.Option1[i])
            name = names[i];
    Variant logID;
    const long chosen = m_s.pickList ? m_s.pickList(name, m_fromSourceQuery, logID) : 0;
    // The receipt counts only for "Location/Receipt" and only when a row was picked. From then on
    // Get_SourceQuantity() reads that receipt and not the whole location.
    if (chosen != 0 && name == names[2] && !isEmpty(logID))
        m_inquiryLogID = logID;
    setBound(m_draft.cmbFields[kFromSource], Variant(qint64(chosen)));
    // Nothing picked binds 0, for which setBound() may find no row, so the old text has to be
    // cleared here.
    if (chosen == 0)
        m_draft.cmbFields[kFromSource].text.clear();
    Get_SourceQuantity(chosen);
}

// Loads the picked product on the side the grid was opened for, 2 being FROM. After a FROM product
// the TO box is next; after a TO product the FROM quantity is.
void TransformLogic::gridChoose(long productID)
{
    if (m_draft.gridSide == 2)
        Pop_FromInfo(productID);
    else
        Pop_TOInfo(productID);
    m_draft.gridVisible = false;
    if (m_draft.gridSide == 2) {
        // Closing the box makes cmbFields2_LostFocus() return at once, so the product just loaded
        // is not looked up a second time.
        m_draft.cmbFields2[kFromProduct].enabled = false;
        m_draft.cmbFields[kToProduct].enabled = true;
        m_focus = QStringLiteral("cmbFields(0)");
    } else {
        m_focus = QStringLiteral("txtFields(8)");
    }
}

void TransformLogic::gridEscape()
{
    m_draft.gridVisible = false;
    m_focus =
        m_draft.gridSide == 2 ? QStringLiteral("cmbFields2(2)") : QStringLiteral("cmbFields(0)");
}

} // namespace quiv::desk::products::transform

namespace quiv::desk::products::transform {
namespace {

const QString kCommandTitle = QStringLiteral("Product Transform");

// A box the checks read whole: its number once any digit grouping is taken out, none for text
// that is not one.
std::optional<double> checkedNumber(const QString &text)
{
    // "1,200" reads as 1200 here. That lets a grouped number pass as a valid quantity, so that
    // Check_Transform() can refuse it with its own message about commas.
    return numbers::quantity(QString(text).remove(QLatin1Char(',')), numbers::Sign::Any);
}

} // namespace

// Despite its name the value may have a fraction: callers round where they need to. Text that is
// no number throws, and cmdAction_Click() shows the message, with `what` naming the box.
double wholeNumber(const QString &text, const QString &what)
{
    const std::optional<double> v = numbers::weight(text, numbers::Sign::Any);
    if (!v)
        throw DataServerError(13, kCommandTitle,
                              QStringLiteral("The %1 \"%2\" is not a number.").arg(what, text));
    return *v;
}

QString TransformLogic::portFile() const
{
    return m_s.portFile.isEmpty() ? serial::portFilePath() : m_s.portFile;
}

// The result is false in every case, so a check can show its message and stop in one return
// statement. An empty field name leaves the focus where it was.
bool TransformLogic::refuse(const QString &text, const QString &field, Dialogs::Icon icon,
                            const QString &title)
{
    dlg().inform(text, title, icon);
    if (!field.isEmpty())
        m_focus = field;
    return false;
}

// Runs one command between closing and reopening the buttons. A failure of any kind is shown here
// and does not leave the method.
void TransformLogic::cmdAction_Click(int index)
{
    m_s.common.setPointer(true);
    // Closed before the work starts, because the dialogs below keep the window alive and a second
    // click could start the command again.
    m_draft.cmdEnabled[kTransform] = m_draft.cmdEnabled[kClear] = false;
    try {
        switch (index) {
        case kTransform: {
            QString overrideMark;
            if (Check_Transform(overrideMark))
                Run_Transform(overrideMark);
            break;
        }
        case kClear:
            Clear_Form();
            break;
        case kSetScale:
            Set_PortSettings();
            break;
        case kUpdateTiHi:
            Update_TIHI();
            break;
        default:
            break;
        }
        // Under the lock Clear stays closed, as enableLockable() left it.
        if (!m_draft.chkFields[kLockFrom].checked)
            m_draft.cmdEnabled[kClear] = true;
    } catch (...) {
        m_draft.cmdEnabled[kClear] = true;
        dlg().inform(ui::describeFailure(std::current_exception()),
                     QStringLiteral("Product Transform - cmdAction_Click"),
                     Dialogs::Icon::Critical);
    }
    // Goes back to m_runReady and not simply to true, so the command reopens only if it was
    // available in the first place.
    m_draft.cmdEnabled[kTransform] = m_runReady;
    m_s.common.setPointer(false);
}

// Runs the checks in turn and stops at the first refusal, with the focus on the box concerned. It
// also fills gaps in the draft, such as a missing weight, so the order of the steps counts.
// overrideMark ends as " OR" when the user accepted a weight difference and is empty otherwise.
bool TransformLogic::Check_Transform(QString &overrideMark)
{
    const auto text = [this](int i) { return m_draft.txtFields[size_t(i)].text; };
    // Read once the checks below have passed the box: the number they passed.
    const auto val = [&](int i) {
        return numbers::weight(text(i), numbers::Sign::Any).value_or(0.0);
    };
    const long fromProduct = boundKey(m_draft.cmbFields2[kFromProduct]);
    const long toProduct = boundKey(m_draft.cmbFields[kToProduct]);
    const bool same = fromProduct == toProduct;
    // Where barcodes are in use a move has its own screen, so the same product on both sides is
    // turned away.
    if (m_s.useBarcode && same)
        return refuse(QStringLiteral("Both Products are the same. Please use the move screen to "
                                     "move product instead of transfrom!"),
                      {});
    // A move has to say where it takes from. The tick is set for the clerk, and the command still
    // stops so that the location can be picked.
    if (same && !m_draft.chkFields[kUseThis].checked) {
        m_draft.chkFields[kUseThis].checked = true;
        chkFields_Click(kUseThis);
        return refuse(QStringLiteral("This is a move. Please select a location!"),
                      QStringLiteral("cmbFields(3)"), Dialogs::Icon::Warning);
    }
    if (!numbers::rate(text(kVAP), numbers::Sign::Any))
        m_draft.txtFields[kVAP].text = QStringLiteral("0.000");
    if (m_draft.cmbFields[kToProduct].text.isEmpty())
        return refuse(QStringLiteral("Please enter a TO Product!"), QStringLiteral("cmbFields(0)"),
                      Dialogs::Icon::Warning);
    if (m_draft.cmbFields2[kFromProduct].text.isEmpty())
        return refuse(QStringLiteral("Please enter a Product to transform from!"),
                      QStringLiteral("cmbFields2(2)"), Dialogs::Icon::Warning);
    // Must come before the quantity checks, because the scale may be what fills the quantities. If
    // a reading was no use, the boxes are still blank and those checks refuse them.
    if (!Read_Scale())
        return false;
    const auto quantityRefused = [&](int box) {
        const std::optional<double> v = checkedNumber(text(box));
        return text(box).isEmpty() || !v || *v <= 0;
    };
    if (quantityRefused(kFromQuantity))
        return refuse(QStringLiteral("Please enter a valid quantity to transform!"),
                      QStringLiteral("txtFields(8)"));
    // Checked apart from the number itself: "1,200" has passed as a quantity above, but val()
    // reads the text with its comma still in it.
    if (text(kFromQuantity).contains(QLatin1Char(',')))
        return refuse(QStringLiteral("Please do not use commas!"), QStringLiteral("txtFields(8)"));
    const double fromQuantity = val(kFromQuantity);
    const long wh = warehouse();
    if (m_draft.chkFields[kUseThis].checked) {
        const Combo &source = m_draft.cmbFields[kFromSource];
        if (source.text.isEmpty())
            return refuse(m_draft.Option1[kByPallet] ? QStringLiteral("Select a Pallet!")
                                                     : QStringLiteral("Select a Location!"),
                          QStringLiteral("cmbFields(3)"), Dialogs::Icon::Information,
                          kCommandTitle);
        if (m_draft.Option1[kByPallet]) {
            bool ok = false;
            const long pallet = source.text.trimmed().toLong(&ok);
            // A pallet text that is no number is looked up as -1.
            const long held = queries::onPallet(db(), fromProduct, ok ? pallet : -1);
            if (held > 0 && held < fromQuantity)
                return refuse(QStringLiteral("There is not enough product on this pallet to "
                                             "complete the transform process. Please add more "
                                             "product to this pallet or choose a different "
                                             "pallet!"),
                              QStringLiteral("cmbFields(3)"), Dialogs::Icon::Warning);
        } else {
            const long location = boundKey(source);
            // A location typed but not matched in the list has no key. It is then looked up by its
            // text as a reference.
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
        return refuse(QStringLiteral("There is no available product!"), {}, Dialogs::Icon::Warning);
    const qint64 n = available[QStringLiteral("Available")].toLong();
    // The box is cut down to what there is, yet the command still stops: 50 typed with 40
    // available leaves 40 in the box for the clerk to confirm by running it again.
    if (n < fromQuantity) {
        m_draft.txtFields[kFromQuantity].text = QString::number(n);
        return refuse(QStringLiteral("There is only %1 available.").arg(n),
                      QStringLiteral("txtFields(8)"), Dialogs::Icon::Warning);
    }
    if (quantityRefused(kToQuantity))
        return refuse(QStringLiteral("Please enter a valid quantity!"),
                      QStringLiteral("txtFields(1)"));
    if (text(kToQuantity).contains(QLatin1Char(',')))
        return refuse(QStringLiteral("Please do not use commas!"), QStringLiteral("txtFields(1)"));
    // A missing TO weight is worked out from the other two: 25 per unit times 20 units gives 500.
    // The quantity is rounded to a whole one first.
    if (!text(kToUnitWeight).isEmpty() && text(kToWeight).isEmpty())
        m_draft.txtFields[kToWeight].text =
            printed(wholeNumber(text(kToUnitWeight), QStringLiteral("TO unit weight"))
                    * std::nearbyint(val(kToQuantity)));
    if (wholeNumber(text(kToWeight), QStringLiteral("TO weight")) < 1)
        return refuse(QStringLiteral("you cannot transform to a weight less than 1!"),
                      QStringLiteral("txtFields(16)"));
    if (m_draft.cmbFields[kToLocation].text.isEmpty())
        return refuse(QStringLiteral("Select a location!"), QStringLiteral("cmbFields(2)"),
                      Dialogs::Icon::Information, kCommandTitle);
    overrideMark.clear();
    const Recordset bank = queries::settingsRow(db());
    // The question comes up only where the settings ask for it, and its default answer is No, so a
    // hasty Enter does not carry the transform through.
    if (flagOn(bank[QStringLiteral("transformPCatWarn")])
        && text(kFromCategory) != text(kToCategory)
        && !dlg().askYesNoDefaultNo(QStringLiteral("The product categories for these two "
                                                   "products do not match. Do you want to "
                                                   "continue?")))
        return false;
    // The counterpart of the step above: with a weight but no unit weight, 500 over 20 units gives
    // 25. The comparison below needs both unit weights.
    if (text(kToUnitWeight).isEmpty() && val(kToQuantity) != 0)
        m_draft.txtFields[kToUnitWeight].text = printed(val(kToWeight) / val(kToQuantity));
    // The two totals are rounded to whole numbers before they are compared, so small fractions
    // raise no question: 10 units of 25.04 make 250.4, which counts as 250 and equals 5 units of
    // 50.
    const double a = std::nearbyint(
        wholeNumber(text(kFromUnitWeight), QStringLiteral("FROM unit weight")) * fromQuantity);
    const double b = std::nearbyint(
        wholeNumber(text(kToUnitWeight), QStringLiteral("TO unit weight")) * val(kToQuantity));
    if (a != b) {
        const qint64 limit = bank[QStringLiteral("MaxWeightDiffOnTransform")].toLong();
        // With a limit of 10, 250 against 262 is refused outright, while 250 against 255 goes on
        // to the question.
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
        // Tells the caller that the user knowingly accepted totals that do not match.
        overrideMark = QStringLiteral(" OR");
    }
    return true;
}

void TransformLogic::Update_TIHI()
{
    const QString ti = m_draft.txtFields[kTI].text;
    const QString hi = m_draft.txtFields[kHI].text;
    // Compared as text with the row that was loaded, so pressing Update without a change writes
    // nothing and shows no message.
    if (m_toProduct[QStringLiteral("QtyPerPallet")].toString() == ti
        && m_toProduct[QStringLiteral("HIValue")].toString() == hi)
        return;
    // Text that is no number throws before anything is written. Fractions are rounded, halves to
    // the even neighbour: 12.4 becomes 12, and 0.5 becomes 0 and is refused below.
    const qint64 tiValue = qint64(std::nearbyint(wholeNumber(ti, QStringLiteral("TI"))));
    const qint64 hiValue = qint64(std::nearbyint(wholeNumber(hi, QStringLiteral("HI"))));
    // A pallet of no cases is never complete: the product would take every transform.
    if (tiValue <= 0 || hiValue <= 0) {
        dlg().inform(QStringLiteral("The TI/HI for this product cannot be zero"), {},
                     Dialogs::Icon::Warning);
        return;
    }
    const long product = boundKey(m_draft.cmbFields[kToProduct]);
    queries::updateTIHI(db(), product, tiValue, hiValue);
    // The open product lists read their rows again.
    common::recordChanged(QStringLiteral("tblProduct"), product);
    dlg().inform(QStringLiteral("You have changed the total TI/HI! Make sure all pallets are "
                                "moved from the TO location or the next transform may be placed "
                                "on a completed pallet!"),
                 {}, Dialogs::Icon::Information);
}

// Asks for the settings and then the port, offering the present values. A rejected settings text
// is reported and the old one kept, and the port is asked for all the same.
void TransformLogic::Set_PortSettings()
{
    const QString settingsText =
        dlg().input(QStringLiteral("Enter New Settings"), {}, m_port.settings);
    if (serial::validSettings(settingsText))
        m_port.settings = settingsText.trimmed();
    else
        dlg().inform(QStringLiteral("Invalid Value"), {}, Dialogs::Icon::None);
    const QString portText =
        dlg().input(QStringLiteral("Enter Serial Port Number"), {}, m_port.port);
    // A port that cannot be understood ends the method before the file is written.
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

// Reads the scale when the form calls for a weighing. False means that the port did not open or
// the scale did not answer, and the command must stop. Every other outcome gives true and leaves
// the verdict to the checks that follow in Check_Transform().
bool TransformLogic::Read_Scale()
{
    const Combo &scale = m_draft.cmbFields[kScaleType];
    if (scale.text.isEmpty() || !scaleChosen())
        return true;
    if (boundKey(m_draft.cmbFields2[kFromProduct]) == boundKey(m_draft.cmbFields[kToProduct]))
        return true;
    // A quantity already typed on either side wins over the scale, so a second run does not
    // overwrite it.
    if (!m_draft.txtFields[kFromQuantity].text.isEmpty()
        || !m_draft.txtFields[kToQuantity].text.isEmpty())
        return true;
    // Only a mixed TO product takes its weight from the scale. For others the unit weight is fixed
    // by the product.
    if (!flagOn(m_toProduct[QStringLiteral("MixedProduct")]))
        return true;
    const QString type = scale.bound.toString();
    serial::ScaleReading reading;
    const QByteArray request = serial::scaleRequest(type);
    // A scale type without a request text is not spoken to at all: its result comes from parsing
    // an empty answer.
    if (request.isEmpty()) {
        reading = serial::parseScaleAnswer(type, {});
    } else {
        serial::ExchangeFailure failure = serial::ExchangeFailure::None;
        QString detail;
        const auto answer =
            serial::exchange(m_port, request, m_s.scaleWaitMs, 100, &failure, &detail);
        if (answer) {
            reading = serial::parseScaleAnswer(type, serial::cleanScaleText(*answer));
        } else if (failure == serial::ExchangeFailure::NotOpened
                   || failure == serial::ExchangeFailure::NoAnswer) {
            // The port settings may well be right: say what happened, once, and stop the
            // command; the "Set" button is there when the port is wrong.
            dlg().inform(scaleSilentText(failure, detail), kCommandTitle, Dialogs::Icon::Warning);
            // The focus goes to the Transform command, so that it can be tried again as soon as
            // the scale is back.
            m_focus = QStringLiteral("cmdAction(0)");
            return false;
        }
    }
    if (reading.kind == serial::ScaleReading::Kind::WrongUnit) {
        dlg().inform(QStringLiteral("We read from the scale but the value returned is incorrect. "
                                    "Either the Scale Type is wrong or communications settings "
                                    "between the scale and the PC are incorrect!\r\n\r\n"
                                    "Returned Value: ")
                         + reading.cleaned,
                     {}, Dialogs::Icon::Critical);
        return true;
    }
    // An answer that could not be used points to the port settings, so they are offered for
    // correction at once.
    if (reading.kind == serial::ScaleReading::Kind::Failed) {
        Set_PortSettings();
        return true;
    }
    const QString weight = QString::number(reading.weight);
    m_draft.txtFields[kFromWeight].text = weight;
    const std::optional<double> unit =
        numbers::weight(m_draft.txtFields[kFromUnitWeight].text, numbers::Sign::Any);
    if (!unit || *unit == 0) {
        Set_PortSettings();
        return true;
    }
    // The weighing becomes one TO unit. A reading of 500 with a FROM unit weight of 25 takes 20
    // units from the source and makes 1 unit weighing 500.
    m_draft.txtFields[kFromQuantity].text = printed(reading.weight / *unit);
    m_draft.txtFields[kToQuantity].text = QStringLiteral("1");
    m_draft.txtFields[kToUnitWeight].text = weight;
    m_draft.txtFields[kToWeight].text = weight;
    return true;
}

// Builds the one message for both failures, naming the device and settings in use. The wait is
// given in seconds with up to three digits, so 1500 ms reads "1.5". The system's own detail is
// added only for a port that did not open.
QString TransformLogic::scaleSilentText(serial::ExchangeFailure failure,
                                        const QString &detail) const
{
    const QString where = QStringLiteral("%1 (%2)").arg(serial::portDevice(m_port.port),
                                                        m_port.settings);
    const QString what =
        failure == serial::ExchangeFailure::NoAnswer
            ? QStringLiteral("The floor scale on port %1 did not answer within %2 seconds.")
                  .arg(where, QString::number(m_s.scaleWaitMs / 1000.0, 'g', 3))
            : QStringLiteral("The floor scale's port %1 could not be opened%2.")
                  .arg(where, detail.isEmpty() ? QString() : QStringLiteral(": ") + detail);
    return what + QStringLiteral(" Check that the scale is switched on and connected to this "
                                 "port, or set the port with the \"Set\" button, then try "
                                 "again; nothing was transformed.");
}

} // namespace quiv::desk::products::transform
