#include "desk/products/invsetup/InvSetupLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/InventoryStock.h"
#include "desk/common/Lookups.h"
#include "desk/common/Numbers.h"
#include "desk/common/PalletTags.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/Reports.h"
#include "desk/products/invsetup/InvSetupQueries.h"
#include "platform/settings/Settings.h"
#include "platform/text/TextFormats.h"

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

InvSetupLogic::InvSetupLogic(Services services) : m_s(std::move(services))
{
    m_draft.editCaption = kEditCaption;
}

PgConnection &InvSetupLogic::conn() const { return m_s.common.dataServer().connection(); }

long InvSetupLogic::warehouse() const { return asLong(m_draft.cmbFields[kWarehouse].bound); }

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
    m_focus = field;
}

void InvSetupLogic::tell(const QString &text, Icon icon)
{
    if (m_s.showFields)
        m_s.showFields();
    dialogs().inform(text, {}, icon);
}

void InvSetupLogic::Form_Load()
{
    m_draft.cmbFields[kWarehouse].setList(rowsOf(Q::warehouses(conn())));
    m_draft.cmbFields[kWarehouse].choose(Variant(qint64(m_s.common.warehouseID)));
    Load_WarehouseLists();
}

void InvSetupLogic::Form_Activate()
{
    m_focus = QStringLiteral("txtFields(1)");
    bool ok = false;
    const int stored = setting(kSetupTypeKey).toInt(&ok);
    Option1_Click(ok && stored >= kAssignPallet && stored <= kForTransform ? stored
                                                                            : kAssignPallet);
}

void InvSetupLogic::Load_WarehouseLists()
{
    const long wh = warehouse();
    m_draft.cmbFields[kLocation].setList(rowsOf(Q::locations(conn(), wh)));
    m_draft.cmbFields[kLocation].clear();
    loadFreePallets();
    Combo &printer = m_draft.cmbFields[kPrinter];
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
    m_draft.cmbFields[kPallet].setList(rowsOf(Q::freePallets(conn(), warehouse())));
    m_draft.palletsAvailable = QString::number(m_draft.cmbFields[kPallet].list.size());
}

void InvSetupLogic::Option1_Click(int index)
{
    if (index < kAssignPallet || index > kForTransform)
        return;
    m_draft.setupType = index;
    saveSetting(kSetupTypeKey, QString::number(index));
    const bool assign = index == kAssignPallet;
    m_focus = assign ? QStringLiteral("txtFields(1)") : QStringLiteral("cmbFields(2)");
    m_draft.runCaption = assign                  ? QStringLiteral("&Set PalletID")
                         : index == kProductTags ? QStringLiteral("Print &Tags")
                                                 : QStringLiteral("C&reate and Print Tag");
    m_draft.cmbFields[kLocation].enabled = assign;
    m_draft.cmbFields[kPallet].enabled = assign;
    m_draft.txtFields[kCaseWeight].enabled = !assign;
    if (index != kForTransform)
        m_draft.txtFields[kTotalWeight].enabled = assign;
    m_draft.cmbFields[kProduct].setList(rowsOf(Q::products(conn())));
}

void InvSetupLogic::cmbFields_LostFocus(int index)
{
    switch (index) {
    case kLocation: {
        const QString text = m_draft.cmbFields[kLocation].text;
        if (text.isEmpty())
            return;
        const long id = Q::locationByName(conn(), warehouse(), text);
        if (id == 0) {
            refuse(QStringLiteral("This is not a valid Location!"), QStringLiteral("cmbFields(1)"),
                   Icon::Warning);
            return;
        }
        m_draft.cmbFields[kLocation].bound = Variant(qint64(id));
        return;
    }
    case kReceipt: {
        const QString text = m_draft.cmbFields[kReceipt].text;
        if (text.isEmpty())
            return;
        const Variant donor = Q::receiptDonor(conn(), text);
        if (!donor.isNull())
            m_draft.donorName = donor.toString().left(30);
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
    Combo &product = m_draft.cmbFields[kProduct];
    if (product.text.isEmpty())
        return;
    const QString productField = QStringLiteral("cmbFields(2)");
    if (product.text.startsWith(QLatin1Char('?'))) {
        const QString sql = Q::productPickQuery(
            Q::foodBankValue(conn(), QStringLiteral("CustomerType")).toString());
        const long chosen = m_s.pickList ? m_s.pickList(QStringLiteral("Products"), sql) : 0;
        if (chosen == 0) {
            m_focus = productField;
            return;
        }
        const Recordset row = Q::productByID(conn(), chosen);
        if (!row.eof())
            product.text = row.Fields(QStringLiteral("ProductRef")).toString();
    }
    long key = 0;
    QString mode;
    if (!common::Find_Product(m_s.common, product.text, key, mode)) {
        m_focus = productField;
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
    m_draft.productName = row.Fields(QStringLiteral("ProductName")).toString();
    product.text = row.Fields(QStringLiteral("ProductRef")).toString();
    m_draft.mixedProduct = asLong(row.Fields(QStringLiteral("MixedProduct"))) != 0;
    if (m_draft.mixedProduct) {
        m_draft.txtFields[kCaseWeight].text.clear();
        m_draft.txtFields[kCaseWeight].enabled = true;
        m_draft.txtFields[kTotalWeight].enabled = true;
    } else {
        m_draft.txtFields[kCaseWeight].text =
            text::plainNumber(row.Fields(QStringLiteral("UnitWeight")).toDouble(), 12);
        m_draft.txtFields[kCaseWeight].enabled = false;
        m_draft.txtFields[kTotalWeight].enabled = false;
    }
    m_draft.cmbFields[kReceipt].setList(rowsOf(Q::receipts(conn(), warehouse(), key)));
    m_draft.cmbFields[kReceipt].clear();
    m_focus = m_draft.cmbFields[kPallet].enabled ? QStringLiteral("cmbFields(4)")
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
        if (m_draft.setupType == kAssignPallet)
            Set_PalletID(product, quantity);
        else
            printProductTags(product, quantity);
        return;
    }
    case kClearForm:
        Clear_Form();
        m_focus = QStringLiteral("cmbFields(1)");
        return;
    case kCreateTags:
        createGenericTags();
        return;
    case kEditEntries:
        if (m_draft.gridVisible) {
            m_draft.gridVisible = false;
            m_draft.editCaption = kEditCaption;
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
    const QString ref = m_draft.cmbFields[kProduct].text;
    if (ref.isEmpty()) {
        refuse(QStringLiteral("Please select a product!"), productField);
        return false;
    }
    product = Q::productByRef(conn(), ref);
    if (product.eof()) {
        refuse(QStringLiteral("Product not on file!"), productField);
        return false;
    }
    const std::optional<long> q = wholeQuantity(m_draft.txtFields[kQuantity].text);
    if (!q) {
        refuse(kValidQuantity, QStringLiteral("txtFields(0)"), Icon::Information);
        return false;
    }
    quantity = *q;
    return true;
}

void InvSetupLogic::createGenericTags()
{
    const std::optional<double> typed = common::typedNumber(m_draft.txtFields[kTagCount].text);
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
    const QString freeBefore = m_draft.palletsAvailable;
    const bool printed = common::Create_PalletTags(m_s.common, int(count), warehouse(), 0, 0, 0);
    m_s.common.setPointer(false);
    // Tags whose print failed are made all the same and wait among the free ones.
    loadFreePallets();
    if (printed || m_draft.palletsAvailable != freeBefore)
        common::recordChanged(QStringLiteral("tblPallet"));
    if (!printed) {
        dialogs().inform(QStringLiteral("Pallet tag failed to print!"), {}, Icon::Information);
        return;
    }
    tell(QStringLiteral("Your pallet tags have been created!"), Icon::None);
}

void InvSetupLogic::printProductTags(const Recordset &product, long quantity)
{
    const std::optional<double> weight = common::typedNumber(m_draft.txtFields[kCaseWeight].text);
    if (!weight) {
        refuse(kValidWeight, QStringLiteral("txtFields(2)"), Icon::Information);
        return;
    }
    clsDataServer &data = m_s.common.dataServer();
    const long wh = warehouse();
    // Without a printer of the user's or the warehouse's, nothing prints and nothing is said.
    QString queue = m_draft.cmbFields[kPrinter].bound.isNull()
                        ? QString()
                        : m_draft.cmbFields[kPrinter].bound.toString();
    if (queue.isEmpty())
        queue = data.Get_BCPrinter(wh, m_s.common.userName, kMixedTag, false);
    if (queue.isEmpty())
        return;
    const long productID = asLong(product.Fields(QStringLiteral("ProductID")));
    const QString logRef = m_draft.cmbFields[kReceipt].text;
    QString type = kMixedTag;
    if (!data.Print_Label(m_s.common.userName, type,
                          Q::caseLabelQuery(productID, wh, logRef, *weight), wh, quantity, queue))
        return;
    perform(conn(), [&] {
        Q::insertCase(conn(), wh, productID, quantity, *weight, m_s.common.userName,
                      logRef.left(50));
    });
    common::recordChanged(Q::kCaseTable);
    Clear_Form();
    m_focus = QStringLiteral("cmbFields(2)");
}

void InvSetupLogic::Clear_Form()
{
    m_draft.txtFields[kQuantity].text.clear();
    m_draft.txtFields[kCaseWeight].text.clear();
    for (int i : {kPallet, kReceipt, kProduct, kLocation})
        m_draft.cmbFields[size_t(i)].clear();
    loadFreePallets();
}

void InvSetupLogic::setPrinted()
{
    if (!dialogs().askYesNo(QStringLiteral("Do you want set all unprinted pallet tags to "
                                           "printed?")))
        return;
    const long wh = warehouse();
    if (perform(conn(), [&] { return InventoryStock(conn()).setPrinted(wh); }) > 0)
        common::recordChanged(QStringLiteral("tblPallet"));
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
    m_draft.gridVisible = true;
    m_draft.editCaption = kCloseGridCaption;
    m_focus = QStringLiteral("gridOpen");
}

void InvSetupLogic::deleteEntries(const QList<long> &caseIDs)
{
    if (caseIDs.isEmpty())
        return;
    if (!dialogs().askYesNo(QStringLiteral("Do you want to delete the selected rows?")))
        return;
    const long wh = warehouse();
    if (perform(conn(), [&] { return Q::deleteCases(conn(), wh, caseIDs); }) > 0)
        common::recordChanged(Q::kCaseTable);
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
    if (written)
        common::recordChanged(Q::kCaseTable, caseID);
    if (!written) {
        // Deleted meanwhile at another workstation.
        dialogs().inform(QStringLiteral("This entry is no longer on file."), {}, Icon::Warning);
        Show_EntryGrid();
    }
    return written;
}

} // namespace quiv::desk::products::invsetup
