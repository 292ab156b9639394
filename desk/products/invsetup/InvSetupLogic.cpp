#include "desk/products/invsetup/InvSetupLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Lookups.h"
#include "desk/common/Numbers.h"
#include "desk/common/PalletTags.h"
#include "desk/common/Reports.h"
#include "desk/products/invsetup/InvSetupQueries.h"
#include "platform/settings/Settings.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace quiv::desk::products::invsetup {

namespace Q = InvSetupQueries;
using Icon = Dialogs::Icon;

namespace {

const QString kSection = QStringLiteral("Settings");
const QString kMixedTag = QStringLiteral("MixedProductTag");
const QString kValidQuantity = QStringLiteral("Please enter a valid quantity!");
const QString kValidWeight = QStringLiteral("Please enter a valid weight!");
// Generic tags are counted in a 16-bit number.
constexpr double kMostTags = 32767;

long asLong(const Variant &v) { return v.isNull() || v.isEmpty() ? 0 : long(v.toLong()); }

QString weightText(double weight) { return QString::number(weight, 'g', 12); }

QList<Combo::Row> rowsOf(Recordset r)
{
    QList<Combo::Row> out;
    for (; !r.eof(); r.MoveNext())
        out.append({r.Fields(0), r.Fields(1).toString()});
    return out;
}

} // namespace

// ---- Combo

void Combo::setList(QList<Row> rows)
{
    list = std::move(rows);
    ++generation;
}

void Combo::type(const QString &typed)
{
    text = typed;
    bound = Variant::null();
    for (const Row &r : list)
        if (r.text.compare(typed, Qt::CaseInsensitive) == 0) {
            bound = r.bound;
            return;
        }
}

void Combo::choose(const Variant &value)
{
    for (const Row &r : list)
        if (!value.isNull() && !value.isEmpty() && r.bound.toString() == value.toString()) {
            text = r.text;
            bound = r.bound;
            return;
        }
    clear();
}

void Combo::clear()
{
    text.clear();
    bound = Variant::null();
}

std::optional<long> wholeQuantity(const QString &text)
{
    const std::optional<double> n = common::typedNumber(text);
    if (!n || *n < 1 || *n != std::floor(*n) || *n > std::numeric_limits<int>::max())
        return std::nullopt;
    return long(*n);
}

// ---- The window

InvSetupLogic::InvSetupLogic(Services services) : m_s(std::move(services)) {}

PgConnection &InvSetupLogic::conn() const { return m_s.common.dataServer().connection(); }

long InvSetupLogic::warehouse() const { return asLong(cmbFields[kWarehouse].bound); }

QString InvSetupLogic::setting(const QString &key) const
{
    return settings::getSetting(m_s.common.programTitle, kSection, key);
}

void InvSetupLogic::saveSetting(const QString &key, const QString &value) const
{
    settings::saveSetting(m_s.common.programTitle, kSection, key, value);
}

void InvSetupLogic::refuse(const QString &text, const QString &field, Icon icon)
{
    dialogs().inform(text, {}, icon);
    focus = field;
}

void InvSetupLogic::tell(const QString &text, Icon icon)
{
    if (m_s.showFields)
        m_s.showFields();
    dialogs().inform(text, {}, icon);
}

void InvSetupLogic::Form_Load()
{
    cmbFields[kWarehouse].setList(rowsOf(Q::warehouses(conn())));
    cmbFields[kWarehouse].choose(Variant(qint64(m_s.common.warehouseID)));
    Load_WarehouseLists();
}

void InvSetupLogic::Form_Activate()
{
    focus = QStringLiteral("txtFields(1)");
    bool ok = false;
    const int stored = setting(kSetupTypeKey).toInt(&ok);
    Option1_Click(ok && stored >= kAssignPallet && stored <= kForTransform ? stored
                                                                            : kAssignPallet);
}

void InvSetupLogic::Load_WarehouseLists()
{
    const long wh = warehouse();
    cmbFields[kLocation].setList(rowsOf(Q::locations(conn(), wh)));
    cmbFields[kLocation].clear();
    loadFreePallets();
    Combo &printer = cmbFields[kPrinter];
    printer.setList(rowsOf(Q::printers(conn(), wh)));
    printer.enabled = !printer.list.isEmpty();
    if (printer.enabled)
        printer.choose(Variant(m_s.common.dataServer().Get_BCPrinter(wh, m_s.common.userName,
                                                                     kMixedTag, false)));
    else
        printer.clear();
}

void InvSetupLogic::loadFreePallets()
{
    cmbFields[kPallet].setList(rowsOf(Q::freePallets(conn(), warehouse())));
    palletsAvailable = QString::number(cmbFields[kPallet].list.size());
}

void InvSetupLogic::Option1_Click(int index)
{
    if (index < kAssignPallet || index > kForTransform)
        return;
    setupType = index;
    saveSetting(kSetupTypeKey, QString::number(index));
    const bool assign = index == kAssignPallet;
    focus = assign ? QStringLiteral("txtFields(1)") : QStringLiteral("cmbFields(2)");
    runCaption = assign                   ? QStringLiteral("&Set PalletID")
                 : index == kProductTags ? QStringLiteral("Print &Tags")
                                         : QStringLiteral("C&reate and Print Tag");
    cmbFields[kLocation].enabled = assign;
    cmbFields[kPallet].enabled = assign;
    txtFields[kCaseWeight].enabled = !assign;
    if (index != kForTransform)
        txtFields[kTotalWeight].enabled = assign;
    cmbFields[kProduct].setList(rowsOf(Q::products(conn())));
}

void InvSetupLogic::cmbFields_LostFocus(int index)
{
    switch (index) {
    case kLocation: {
        const QString text = cmbFields[kLocation].text;
        if (text.isEmpty())
            return;
        const long id = Q::locationByName(conn(), warehouse(), text);
        if (id == 0) {
            refuse(QStringLiteral("This is not a valid Location!"), QStringLiteral("cmbFields(1)"),
                   Icon::Warning);
            return;
        }
        cmbFields[kLocation].bound = Variant(qint64(id));
        return;
    }
    case kReceipt: {
        const QString text = cmbFields[kReceipt].text;
        if (text.isEmpty())
            return;
        const Variant donor = Q::receiptDonor(conn(), text);
        if (!donor.isNull())
            donorName = donor.toString().left(30);
        return;
    }
    case kProduct:
        leaveProduct();
        return;
    default:
        return;
    }
}

void InvSetupLogic::leaveProduct()
{
    Combo &product = cmbFields[kProduct];
    if (product.text.isEmpty())
        return;
    const QString productField = QStringLiteral("cmbFields(2)");
    if (product.text.startsWith(QLatin1Char('?'))) {
        const QString sql = Q::productPickQuery(
            Q::foodBankValue(conn(), QStringLiteral("CustomerType")).toString());
        const long chosen = m_s.pickList ? m_s.pickList(QStringLiteral("Products"), sql) : 0;
        if (chosen == 0) {
            focus = productField;
            return;
        }
        const Recordset row = Q::productByID(conn(), chosen);
        if (!row.eof())
            product.text = row.Fields(QStringLiteral("ProductRef")).toString();
    }
    long key = 0;
    QString mode;
    if (!common::Find_Product(m_s.common, product.text, key, mode)) {
        focus = productField;
        return;
    }
    product.bound = Variant(qint64(key));
    const Recordset row = Q::productByID(conn(), key);
    if (row.eof()) {
        refuse(QStringLiteral("Product not on file!"), productField);
        return;
    }
    if (asLong(row.Fields(QStringLiteral("Inactive"))) != 0) {
        refuse(QStringLiteral("Product is inactive!"), productField);
        return;
    }
    productName = row.Fields(QStringLiteral("ProductName")).toString();
    product.text = row.Fields(QStringLiteral("ProductRef")).toString();
    mixedProduct = asLong(row.Fields(QStringLiteral("MixedProduct"))) != 0;
    if (mixedProduct) {
        txtFields[kCaseWeight].text.clear();
        txtFields[kCaseWeight].enabled = true;
        txtFields[kTotalWeight].enabled = true;
    } else {
        txtFields[kCaseWeight].text =
            weightText(row.Fields(QStringLiteral("UnitWeight")).toDouble());
        txtFields[kCaseWeight].enabled = false;
        txtFields[kTotalWeight].enabled = false;
    }
    cmbFields[kReceipt].setList(rowsOf(Q::receipts(conn(), warehouse(), key)));
    cmbFields[kReceipt].clear();
    focus = cmbFields[kPallet].enabled ? QStringLiteral("cmbFields(4)")
                                       : QStringLiteral("txtFields(0)");
}

void InvSetupLogic::cmdAction_Click(int index)
{
    try {
        runAction(index);
    } catch (const DataServerError &e) {
        m_s.common.setPointer(false);
        showError(dialogs(), e, Icon::Critical, kErrorTitle);
    }
}

void InvSetupLogic::runAction(int index)
{
    switch (index) {
    case kRun: {
        Recordset product;
        long quantity = 0;
        if (!commonChecks(product, quantity))
            return;
        if (setupType == kAssignPallet)
            Set_PalletID(product, quantity);
        else
            printProductTags(product, quantity);
        return;
    }
    case kClearForm:
        Clear_Form();
        focus = QStringLiteral("cmbFields(1)");
        return;
    case kCreateTags:
        createGenericTags();
        return;
    case kEditEntries:
        if (gridVisible) {
            gridVisible = false;
            editCaption = kEditCaption;
        } else {
            Show_EntryGrid();
        }
        return;
    case kReport:
        runReport();
        return;
    case kSetPrinted:
        setPrinted();
        return;
    default:
        return;
    }
}

bool InvSetupLogic::commonChecks(Recordset &product, long &quantity)
{
    const QString productField = QStringLiteral("cmbFields(2)");
    const QString ref = cmbFields[kProduct].text;
    if (ref.isEmpty()) {
        refuse(QStringLiteral("Please select a product!"), productField);
        return false;
    }
    product = Q::productByRef(conn(), ref);
    if (product.eof()) {
        refuse(QStringLiteral("Product not on file!"), productField);
        return false;
    }
    const std::optional<long> q = wholeQuantity(txtFields[kQuantity].text);
    if (!q) {
        refuse(kValidQuantity, QStringLiteral("txtFields(0)"), Icon::Information);
        return false;
    }
    quantity = *q;
    return true;
}

void InvSetupLogic::createGenericTags()
{
    const std::optional<double> typed = common::typedNumber(txtFields[kTagCount].text);
    if (!typed) {
        refuse(QStringLiteral("Please enter a number!"), QStringLiteral("txtFields(1)"),
               Icon::Warning);
        return;
    }
    // Halves go to the even neighbour, as the count was always taken.
    const double count = std::nearbyint(*typed);
    if (*typed <= 0 || count < 1 || count > kMostTags) {
        refuse(QStringLiteral("Invalid quantity!"), QStringLiteral("txtFields(1)"), Icon::Warning);
        return;
    }
    m_s.common.setPointer(true);
    const bool printed = common::Create_PalletTags(m_s.common, int(count), warehouse(), 0, 0, 0);
    m_s.common.setPointer(false);
    // Tags whose print failed are made all the same and wait among the free ones.
    loadFreePallets();
    if (!printed) {
        dialogs().inform(QStringLiteral("Pallet tag failed to print!"), {}, Icon::Information);
        return;
    }
    tell(QStringLiteral("Your pallet tags have been created!"), Icon::None);
}

void InvSetupLogic::printProductTags(const Recordset &product, long quantity)
{
    const std::optional<double> weight = common::typedNumber(txtFields[kCaseWeight].text);
    if (!weight) {
        refuse(kValidWeight, QStringLiteral("txtFields(2)"), Icon::Information);
        return;
    }
    clsDataServer &data = m_s.common.dataServer();
    const long wh = warehouse();
    // Without a printer of the user's or the warehouse's, nothing prints and nothing is said.
    QString queue = cmbFields[kPrinter].bound.isNull() ? QString()
                                                       : cmbFields[kPrinter].bound.toString();
    if (queue.isEmpty())
        queue = data.Get_BCPrinter(wh, m_s.common.userName, kMixedTag, false);
    if (queue.isEmpty())
        return;
    const long productID = asLong(product.Fields(QStringLiteral("ProductID")));
    const QString logRef = cmbFields[kReceipt].text;
    QString type = kMixedTag;
    if (!data.Print_Label(m_s.common.userName, type,
                          Q::caseLabelQuery(productID, wh, logRef, *weight), wh, quantity, queue))
        return;
    perform(conn(), [&] {
        Q::insertCase(conn(), wh, productID, quantity, *weight, m_s.common.userName,
                      logRef.left(50));
    });
    Clear_Form();
    focus = QStringLiteral("cmbFields(2)");
}

void InvSetupLogic::Clear_Form()
{
    txtFields[kQuantity].text.clear();
    txtFields[kCaseWeight].text.clear();
    for (int i : {kPallet, kReceipt, kProduct, kLocation})
        cmbFields[size_t(i)].clear();
    loadFreePallets();
}

void InvSetupLogic::setPrinted()
{
    if (!dialogs().askYesNo(QStringLiteral("Do you want set all unprinted pallet tags to "
                                           "printed?")))
        return;
    const long wh = warehouse();
    perform(conn(), [&] { Q::setPrinted(conn(), wh); });
    tell(QStringLiteral("Pallet tags set to printed!"), Icon::Warning);
}

void InvSetupLogic::runReport()
{
    const QString file = QStringLiteral("rptInvSetupToTransformProc.rpt");
    const QString formula = QStringLiteral("{tblWarehouse.WarehouseID} = ")
                            + sql::number(warehouse());
    if (m_s.runReport)
        m_s.runReport(file, formula);
    else
        common::Run_Report(m_s.common, QStringLiteral("Preview"), file, formula);
}

void InvSetupLogic::Show_EntryGrid()
{
    if (m_s.bindGrid)
        m_s.bindGrid(Q::entriesQuery(warehouse()));
    gridVisible = true;
    editCaption = kCloseGridCaption;
    focus = QStringLiteral("gridOpen");
}

void InvSetupLogic::deleteEntries(const QList<long> &caseIDs)
{
    if (caseIDs.isEmpty())
        return;
    if (!dialogs().askYesNo(QStringLiteral("Do you want to delete the selected rows?")))
        return;
    const long wh = warehouse();
    perform(conn(), [&] { Q::deleteCases(conn(), wh, caseIDs); });
    Show_EntryGrid();
}

bool InvSetupLogic::editEntry(long caseID, const QString &column, const QString &text,
                              Variant &stored)
{
    static const QStringList editable{QStringLiteral("LogRef"), QStringLiteral("Quantity"),
                                      QStringLiteral("CaseWeight")};
    qsizetype which = -1;
    for (qsizetype i = 0; i < editable.size(); ++i)
        if (editable.at(i).compare(column, Qt::CaseInsensitive) == 0)
            which = i;
    if (which == 1) {
        const std::optional<long> q = wholeQuantity(text);
        if (!q) {
            dialogs().inform(kValidQuantity, {}, Icon::Information);
            return false;
        }
        stored = Variant(qint64(*q));
    } else if (which == 2) {
        const std::optional<double> w = common::typedNumber(text);
        if (!w || *w < 0) {
            dialogs().inform(kValidWeight, {}, Icon::Information);
            return false;
        }
        stored = Variant(*w);
    } else if (which == 0) {
        stored = Variant(text.trimmed().left(50));
    } else {
        return false;
    }
    const bool written = perform(conn(), [&] {
        return Q::updateCase(conn(), caseID, editable.at(which), stored);
    });
    if (!written) {
        // Deleted meanwhile at another workstation.
        dialogs().inform(QStringLiteral("This entry is no longer on file."), {}, Icon::Warning);
        Show_EntryGrid();
    }
    return written;
}

} // namespace quiv::desk::products::invsetup
