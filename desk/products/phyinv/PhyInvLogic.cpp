#include "desk/products/phyinv/PhyInvLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Reports.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/numbers/BoxNumber.h"

#include <array>

namespace quiv::desk::products::phyinv {

namespace Q = PhyInvQueries;

namespace {

using Icon = Dialogs::Icon;

const std::array<const char *, 8> kSelectByKeys{"ProductName", "ProductRef",      "ProductCatName",
                                                "SecHarvType", "StorageID",       "CycleCountID",
                                                "LocationID",  "PickLocationLess"};

long asLong(const Variant &v) { return v.isNull() || v.isEmpty() ? 0 : long(v.toLong()); }

QString withCaption(const QString &step)
{
    return PhyInvLogic::kCaption + QStringLiteral(" - ") + step;
}

} // namespace

PhyInvLogic::PhyInvLogic(Services services) : m_s(std::move(services)) {}

PgConnection &PhyInvLogic::conn() const { return m_s.common.dataServer().connection(); }

void PhyInvLogic::Form_Load()
{
    m_warehouses.clear();
    for (Recordset r = Q::warehouses(conn()); !r.eof(); r.MoveNext())
        m_warehouses.append({asLong(r.Fields(0)), r.Fields(1).toString()});
    warehouse = m_s.common.warehouseID;
    m_useBarCode = Q::useBarCode(conn());
    fillCategories();
    Option1_Click(kByName);
    Option2_Click(kHowSelected);
    whoMadeEntryVisible = m_useBarCode;
    allCategories = true;
}

void PhyInvLogic::fillCategories()
{
    m_categories.clear();
    for (Recordset r = Q::categories(conn(), warehouse); !r.eof(); r.MoveNext())
        m_categories.append({asLong(r.Fields(0)), r.Fields(1).toString()});
    if (!m_categories.isEmpty())
        category = m_categories.first().key;
}

void PhyInvLogic::setWarehouse(long warehouseID)
{
    warehouse = warehouseID;
    // The lists of locations are the warehouse's own.
    if (selectBy == kByLocation)
        Option1_Click(kByLocation);
    fillCategories();
}

void PhyInvLogic::Option1_Click(int index)
{
    if (index < kByName || index > kByPickLess)
        return;
    m_s.common.setPointer(true);
    locationTypeVisible = false;
    if (index != kByPickLess)
        threshold.clear();
    selectBy = index;
    if (index == kByLocation) {
        locationTypeVisible = true;
        locationType = kBoth;
    } else if (index == kByPickLess) {
        threshold = QStringLiteral("10");
    }
    pickRows.clear();
    try {
        for (Recordset r =
                 Q::pickList(conn(), QLatin1String(kSelectByKeys[size_t(index)]), warehouse);
             !r.eof(); r.MoveNext())
            pickRows << r.Fields(QStringLiteral("Pick")).toString();
    } catch (const DataServerError &) {
        // The lists show what could be read; a selection may still be typed.
    }
    fromText.clear();
    toText.clear();
    focusRequest = fromVisible ? QStringLiteral("cmbFields(0)") : QStringLiteral("cmdAction(0)");
    m_s.common.setPointer(false);
}

void PhyInvLogic::Option2_Click(int index)
{
    if (index < kHowAll || index > kHowSelected)
        return;
    selectHow = index;
    fromVisible = index != kHowAll;
    toVisible = index == kHowRange;
}

bool PhyInvLogic::runReport(const QString &file, const QString &formula)
{
    if (m_s.runReport)
        return m_s.runReport(file, formula);
    return common::Run_Report(m_s.common, QStringLiteral("Preview"), file, formula);
}

QString PhyInvLogic::warehouseFormula() const
{
    return QStringLiteral("{tblLogPhyInv.WarehouseID} = ") + sql::number(warehouse);
}

QString PhyInvLogic::categoryFormula() const
{
    return chosenCategory() ? QStringLiteral(" AND {tblLogPhyInv.ProductCatID} = ")
                                  + sql::number(chosenCategory())
                            : QString();
}

void PhyInvLogic::cmdAction_Click(int index)
{
    if (index < kAddItems || index > kRefreshGrid)
        return;
    perform(conn(), [&] { Q::normaliseWeights(conn(), warehouse); });
    switch (index) {
    case kClearFile:
        clearFile();
        break;
    case kAddItems:
        Add_ItemsToFile();
        caption = withCaption(QStringLiteral("Add items to file."));
        break;
    case kPrintSheets:
        printCountSheets();
        break;
    case kCountEntry:
        showView(Q::GridView::CountEntry, true);
        caption = withCaption(QStringLiteral("Count Data Entry"));
        break;
    case kVariance:
        varianceRegister();
        break;
    case kUpdateInventory:
        Update_Inventory();
        break;
    case kCloseGrid:
        gridVisible = false;
        focusRequest = QStringLiteral("cmbFields(2)");
        break;
    case kNoEntries:
        toggleNoEntries();
        break;
    case kWhoMadeEntry:
        showView(Q::GridView::WhoMadeEntry, false);
        caption = withCaption(QStringLiteral("Who made an entry"));
        break;
    case kNotCounted:
        runReport(QStringLiteral("rptPIProductsNotCounted.rpt"),
                  warehouseFormula() + categoryFormula());
        break;
    case kRefreshGrid:
        if (!gridSource.isEmpty())
            Show_Grid();
        break;
    default:
        break;
    }
}

void PhyInvLogic::clearFile()
{
    if (Q::fileHasRows(conn(), warehouse)
        && !dialogs().askYesNoDefaultNo(QStringLiteral("There is a Physical Inventory in "
                                                       "progress. Do you still want to clear "
                                                       "the file?")))
        return;
    m_s.common.setPointer(true);
    perform(conn(), [&] { Q::clearFile(conn(), warehouse); });
    m_s.common.setPointer(false);
    dialogs().inform(QStringLiteral("Physical Inventory File cleared!"), {}, Icon::Warning);
    caption = withCaption(QStringLiteral("File cleared"));
    fillCategories();
}

void PhyInvLogic::Add_ItemsToFile()
{
    Q::Selection s;
    s.key = QLatin1String(kSelectByKeys[size_t(selectBy)]);
    s.how = selectHow == kHowAll     ? Q::Selection::How::All
            : selectHow == kHowRange ? Q::Selection::How::Range
                                     : Q::Selection::How::Selected;
    s.locationType = locationType == kPick   ? Q::Selection::LocationType::Pick
                     : locationType == kBulk ? Q::Selection::LocationType::Bulk
                                             : Q::Selection::LocationType::Both;
    s.from = fromText;
    s.to = toText;
    s.warehouseID = warehouse;
    s.useBarCode = m_useBarCode;
    if (selectBy == kByPickLess) {
        const auto typed = numbers::quantity(threshold, numbers::Sign::Any);
        if (!typed) {
            dialogs().inform(QStringLiteral("Quantity must be numeric!"), {}, Icon::None);
            focusRequest = QStringLiteral("txtFields(0)");
            return;
        }
        s.threshold = *typed;
    }
    const bool locations = selectBy == kByLocation;
    if (locations && s.how == Q::Selection::How::Selected) {
        const Variant ref = Q::locationRef(conn(), warehouse, fromText);
        if (ref.isNull()) {
            dialogs().inform(QStringLiteral("There is no location named \"%1\" in this "
                                            "warehouse.")
                                 .arg(fromText),
                             {}, Icon::Warning);
            return;
        }
        s.locationRef = ref.toString();
    }
    // Finished food boxes are counted with their food-box order.
    const bool foodBoxes = selectBy == kByCategory && s.how == Q::Selection::How::Selected
                           && fromText.compare(QLatin1String("Food Box"), Qt::CaseInsensitive) == 0;

    m_s.common.setPointer(true);
    const qint64 added = perform(conn(), [&] {
        qint64 n = Q::addStock(conn(), s);
        if (foodBoxes)
            n += Q::addFoodBoxes(conn(), s);
        Q::tidyAfterAdding(conn(), warehouse);
        return n;
    });
    m_s.common.setPointer(false);
    dialogs().inform(QStringLiteral("There were %1 Logs added to the file.").arg(added), {},
                     Icon::Information);

    if (locations) {
        if (!dialogs().askYesNo(QStringLiteral("Do you want to add empty locations?"),
                                QStringLiteral("Empty Locations")))
            return;
        m_s.common.setPointer(true);
        perform(conn(), [&] { Q::addEmptyLocations(conn(), s); });
        m_s.common.setPointer(false);
        dialogs().inform(QStringLiteral("Empty Locations Added"), {}, Icon::Information);
    }
    fillCategories();
}

void PhyInvLogic::printCountSheets()
{
    const QString file = selectBy == kByLocation ? QStringLiteral("rptPICountSheetsByLocation.rpt")
                                                 : QStringLiteral("rptPICountSheets.rpt");
    printAndMark(file,
                 warehouseFormula() + QStringLiteral(" And {tblLogPhyInv.PrintedEntered} = 0 ")
                     + categoryFormula(),
                 QStringLiteral("0"), 1, QStringLiteral("Printed count sheets"));
}

void PhyInvLogic::varianceRegister()
{
    const Recordset wrong = Q::mixedMismatch(conn(), warehouse);
    if (!wrong.eof()) {
        const long pallet = asLong(wrong.Fields(QStringLiteral("PalletID")));
        dialogs().inform(
            QStringLiteral("The physical count and weight for mixed product ")
                + wrong.Fields(QStringLiteral("ProductRef")).toString()
                + (pallet ? QStringLiteral(" PalletID ") + QString::number(pallet) : QString())
                + QStringLiteral(" will not update correctly. Please check the "
                                 "quantity vs. the weight and make corrections!"),
            {}, Icon::Warning);
        return;
    }
    printAndMark(m_useBarCode ? QStringLiteral("rptPIVarianceBarCode.rpt")
                              : QStringLiteral("rptPIVariance.rpt"),
                 warehouseFormula() + categoryFormula(), QStringLiteral("1, 3"), 2,
                 QStringLiteral("Printed Variance Register"));
}

void PhyInvLogic::printAndMark(const QString &file, const QString &formula,
                               const QString &fromStates, int state, const QString &step)
{
    // Rows change state only when their report ran.
    if (!runReport(file, formula))
        return;
    perform(conn(),
            [&] { return Q::markState(conn(), warehouse, chosenCategory(), fromStates, state); });
    caption = withCaption(step);
}

void PhyInvLogic::toggleNoEntries()
{
    if (noEntriesCaption == kShowNoEntries) {
        showView(Q::GridView::NoEntries, true);
        noEntriesCaption = kShowAllRows;
        noEntriesTip = QStringLiteral("Show all of the rows in this physical inventory.");
        caption = withCaption(QStringLiteral("Rows that do not have an entry"));
        return;
    }
    noEntriesCaption = kShowNoEntries;
    noEntriesTip = QStringLiteral("Show the rows that do not have an entry made.");
    cmdAction_Click(kCountEntry);
    caption = withCaption(QStringLiteral("Showing all rows."));
}

void PhyInvLogic::showView(Q::GridView view, bool editable)
{
    gridSource = Q::gridQuery(view, warehouse);
    gridEditable = editable;
    Show_Grid();
}

void PhyInvLogic::Show_Grid()
{
    m_s.common.setPointer(true);
    int rows = 0;
    if (m_s.bindGrid)
        rows = m_s.bindGrid(gridSource, gridEditable);
    else
        rows = int(conn().query(gridSource).RecordCount());
    records = QStringLiteral("Records: ") + QString::number(rows);
    gridVisible = true;
    closeGridEnabled = true;
    refreshGridEnabled = true;
    focusRequest = QStringLiteral("gridOpen");
    m_s.common.setPointer(false);
}

} // namespace quiv::desk::products::phyinv
