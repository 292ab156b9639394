/*
 * Carries out the steps of the physical inventory window against the count file of the chosen
 * warehouse. Form_Load fills the lists and sets the first selection; after that cmdAction_Click
 * takes a button's index, sets the weights right and hands over to the step. The steps share
 * m_draft, which holds both what the user chose and what the window should show, while
 * m_focusRequest names the control to focus next. Database changes go through perform, and reports
 * and the grid go through the services given to the constructor, each with a fallback when it is
 * empty.
 */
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

// Indexed by the SelectBy values, so the order must match that enum: kByLocation is 6 and gives
// "LocationID". The key goes both to the pick list query and to the selection that adds stock.
const std::array<const char *, 8> kSelectByKeys{"ProductName", "ProductRef",      "ProductCatName",
                                                "SecHarvType", "StorageID",       "CycleCountID",
                                                "LocationID",  "PickLocationLess"};

long asLong(const Variant &v) { return v.isNull() || v.isEmpty() ? 0 : long(v.toLong()); }

// The step "Count Data Entry" gives "Physical Inventory - Count Data Entry".
QString withCaption(const QString &step)
{
    return PhyInvLogic::kCaption + QStringLiteral(" - ") + step;
}

} // namespace

// The two captions are empty in a new draft and are filled here. The second is more than a label:
// toggleNoEntries compares it to know which way to switch.
PhyInvLogic::PhyInvLogic(Services services) : m_s(std::move(services))
{
    m_draft.caption = kCaption;
    m_draft.noEntriesCaption = kShowNoEntries;
}

PgConnection &PhyInvLogic::conn() const { return m_s.common.dataServer().connection(); }

void PhyInvLogic::Form_Load()
{
    m_warehouses.clear();
    for (Recordset r = Q::warehouses(conn()); !r.eof(); r.MoveNext())
        m_warehouses.append({asLong(r.Fields(0)), r.Fields(1).toString()});
    // Must be set before the calls below, since fillCategories and Option1_Click both query for
    // the draft's warehouse.
    m_draft.warehouse = m_s.common.warehouseID;
    m_useBarCode = Q::useBarCode(conn());
    fillCategories();
    Option1_Click(kByName);
    Option2_Click(kHowSelected);
    m_draft.whoMadeEntryVisible = m_useBarCode;
    // While this is true chosenCategory gives 0, so the first category picked by fillCategories
    // restricts nothing until the user turns it off.
    m_draft.allCategories = true;
}

// Reads the categories for the draft's warehouse and moves the choice to the first of them, so a
// category picked earlier does not survive a reload.
void PhyInvLogic::fillCategories()
{
    m_categories.clear();
    for (Recordset r = Q::categories(conn(), m_draft.warehouse); !r.eof(); r.MoveNext())
        m_categories.append({asLong(r.Fields(0)), r.Fields(1).toString()});
    if (!m_categories.isEmpty())
        m_draft.category = m_categories.first().key;
}

// The warehouse is stored first because both calls below read it. Going through Option1_Click also
// clears the From and TO texts, which may name locations of the previous warehouse.
void PhyInvLogic::setWarehouse(long warehouseID)
{
    m_draft.warehouse = warehouseID;
    // The lists of locations are the warehouse's own.
    if (m_draft.selectBy == kByLocation)
        Option1_Click(kByLocation);
    fillCategories();
}

void PhyInvLogic::Option1_Click(int index)
{
    // Besides ignoring unknown options, this keeps the index within kSelectByKeys, which is read
    // without a check further down.
    if (index < kByName || index > kByPickLess)
        return;
    m_s.common.setPointer(true);
    m_draft.locationTypeVisible = false;
    // The threshold belongs to one choice only: kByPickLess starts it at 10 and any other choice
    // empties it.
    if (index != kByPickLess)
        m_draft.threshold.clear();
    m_draft.selectBy = index;
    if (index == kByLocation) {
        m_draft.locationTypeVisible = true;
        m_draft.locationType = kBoth;
    } else if (index == kByPickLess) {
        m_draft.threshold = QStringLiteral("10");
    }
    // Emptied before the query, so that a failed read leaves at most part of the new list and
    // never rows of the previous choice. The error is caught here, and the method still goes on to
    // restore the pointer.
    m_draft.pickRows.clear();
    try {
        for (Recordset r = Q::pickList(conn(), QLatin1String(kSelectByKeys[size_t(index)]),
                                       m_draft.warehouse);
             !r.eof(); r.MoveNext())
            m_draft.pickRows << r.Fields(QStringLiteral("Pick")).toString();
    } catch (const DataServerError &) {
        // The lists show what could be read; a selection may still be typed.
    }
    // The old texts were picked from the previous list and would mean nothing under the new key.
    m_draft.fromText.clear();
    m_draft.toText.clear();
    // With "all" selected there is no From box to focus, so the focus goes to the button that adds
    // items.
    m_focusRequest =
        m_draft.fromVisible ? QStringLiteral("cmbFields(0)") : QStringLiteral("cmdAction(0)");
    m_s.common.setPointer(false);
}

// All hides both boxes, Range shows both, and Selected shows only From, which then holds the
// single value to look for.
void PhyInvLogic::Option2_Click(int index)
{
    if (index < kHowAll || index > kHowSelected)
        return;
    m_draft.selectHow = index;
    m_draft.fromVisible = index != kHowAll;
    m_draft.toVisible = index == kHowRange;
}

// The result matters to printAndMark, which leaves the rows' state alone when it is false.
bool PhyInvLogic::runReport(const QString &file, const QString &formula)
{
    if (m_s.runReport)
        return m_s.runReport(file, formula);
    return common::Run_Report(m_s.common, QStringLiteral("Preview"), file, formula);
}

QString PhyInvLogic::warehouseFormula() const
{
    return QStringLiteral("{tblLogPhyInv.WarehouseID} = ") + sql::number(m_draft.warehouse);
}

// Begins with " AND ", so it can only be appended to another condition. A chosen category of 0
// stands for all of them and gives an empty string.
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
    // Done before whichever step follows, so that the sheets, the register and the grid read rows
    // whose weights have already been set right.
    perform(conn(), [&] { Q::normaliseWeights(conn(), m_draft.warehouse); });
    switch (index) {
    case kClearFile:
        clearFile();
        break;
    case kAddItems:
        Add_ItemsToFile();
        m_draft.caption = withCaption(QStringLiteral("Add items to file."));
        break;
    case kPrintSheets:
        printCountSheets();
        break;
    case kCountEntry:
        showView(Q::GridView::CountEntry, true);
        m_draft.caption = withCaption(QStringLiteral("Count Data Entry"));
        break;
    case kVariance:
        varianceRegister();
        break;
    case kUpdateInventory:
        Update_Inventory();
        break;
    case kCloseGrid:
        // Only the visibility changes. The grid's query stays in the draft, so a later refresh can
        // bring back the same view.
        m_draft.gridVisible = false;
        m_focusRequest = QStringLiteral("cmbFields(2)");
        break;
    case kNoEntries:
        toggleNoEntries();
        break;
    case kWhoMadeEntry:
        // This view is read-only: with gridEditable false, cellKind and storeCell take no input.
        showView(Q::GridView::WhoMadeEntry, false);
        m_draft.caption = withCaption(QStringLiteral("Who made an entry"));
        break;
    case kNotCounted:
        // Prints without marking; unlike the count sheets and the register, this report leaves the
        // rows' state as it was.
        runReport(QStringLiteral("rptPIProductsNotCounted.rpt"),
                  warehouseFormula() + categoryFormula());
        break;
    case kRefreshGrid:
        // The source is empty until a view has been shown for the first time, and then there is
        // nothing to refresh.
        if (!m_draft.gridSource.isEmpty())
            Show_Grid();
        break;
    default:
        break;
    }
}

void PhyInvLogic::clearFile()
{
    // An empty file is cleared without a question. When there are rows the default answer is No,
    // so pressing Enter by habit does not discard a count in progress.
    if (Q::fileHasRows(conn(), m_draft.warehouse)
        && !dialogs().askYesNoDefaultNo(QStringLiteral("There is a Physical Inventory in "
                                                       "progress. Do you still want to clear "
                                                       "the file?")))
        return;
    m_s.common.setPointer(true);
    perform(conn(), [&] { Q::clearFile(conn(), m_draft.warehouse); });
    m_s.common.setPointer(false);
    dialogs().inform(QStringLiteral("Physical Inventory File cleared!"), {}, Icon::Warning);
    m_draft.caption = withCaption(QStringLiteral("File cleared"));
    fillCategories();
}

// Turns the draft into a Selection, checks what was typed, then adds the rows in one transaction.
// Both checks return before anything is written.
void PhyInvLogic::Add_ItemsToFile()
{
    Q::Selection s;
    s.key = QLatin1String(kSelectByKeys[size_t(m_draft.selectBy)]);
    s.how = m_draft.selectHow == kHowAll     ? Q::Selection::How::All
            : m_draft.selectHow == kHowRange ? Q::Selection::How::Range
                                             : Q::Selection::How::Selected;
    s.locationType = m_draft.locationType == kPick   ? Q::Selection::LocationType::Pick
                     : m_draft.locationType == kBulk ? Q::Selection::LocationType::Bulk
                                                     : Q::Selection::LocationType::Both;
    s.from = m_draft.fromText;
    s.to = m_draft.toText;
    s.warehouseID = m_draft.warehouse;
    s.useBarCode = m_useBarCode;
    // The threshold is read only for this choice, so text left in the box cannot block another
    // kind of selection.
    if (m_draft.selectBy == kByPickLess) {
        const auto typed = numbers::quantity(m_draft.threshold, numbers::Sign::Any);
        if (!typed) {
            dialogs().inform(QStringLiteral("Quantity must be numeric!"), {}, Icon::None);
            m_focusRequest = QStringLiteral("txtFields(0)");
            return;
        }
        s.threshold = *typed;
    }
    const bool locations = m_draft.selectBy == kByLocation;
    // A single location is typed by name but selected by its reference, so the name is looked up
    // first. Range and All pass the texts on without a lookup.
    if (locations && s.how == Q::Selection::How::Selected) {
        const Variant ref = Q::locationRef(conn(), m_draft.warehouse, m_draft.fromText);
        if (ref.isNull()) {
            dialogs().inform(QStringLiteral("There is no location named \"%1\" in this "
                                            "warehouse.")
                                 .arg(m_draft.fromText),
                             {}, Icon::Warning);
            return;
        }
        s.locationRef = ref.toString();
    }
    // Finished food boxes are counted with their food-box order.
    const bool foodBoxes =
        m_draft.selectBy == kByCategory && s.how == Q::Selection::How::Selected
        && m_draft.fromText.compare(QLatin1String("Food Box"), Qt::CaseInsensitive) == 0;

    m_s.common.setPointer(true);
    // Stock, food boxes and the tidying succeed or fail together. The total is local to the body,
    // so it starts afresh should the body run again: 40 stock rows and 2 food-box rows report 42.
    const qint64 added = perform(conn(), [&] {
        qint64 n = Q::addStock(conn(), s);
        if (foodBoxes)
            n += Q::addFoodBoxes(conn(), s);
        Q::tidyAfterAdding(conn(), m_draft.warehouse);
        return n;
    });
    m_s.common.setPointer(false);
    dialogs().inform(QStringLiteral("There were %1 Logs added to the file.").arg(added), {},
                     Icon::Information);

    // Asked after the first transaction has ended, so none is open while the user decides, and
    // answering No keeps the rows already added.
    if (locations) {
        if (!dialogs().askYesNo(QStringLiteral("Do you want to add empty locations?"),
                                QStringLiteral("Empty Locations")))
            return;
        m_s.common.setPointer(true);
        // Uses the same selection as above, with the location reference already resolved.
        perform(conn(), [&] { Q::addEmptyLocations(conn(), s); });
        m_s.common.setPointer(false);
        dialogs().inform(QStringLiteral("Empty Locations Added"), {}, Icon::Information);
    }
    fillCategories();
}

void PhyInvLogic::printCountSheets()
{
    const QString file = m_draft.selectBy == kByLocation
                             ? QStringLiteral("rptPICountSheetsByLocation.rpt")
                             : QStringLiteral("rptPICountSheets.rpt");
    // The formula and the states to mark must agree: only rows in state 0 are printed, and the
    // same rows move to state 1. Printing again therefore yields just the rows added since.
    printAndMark(file,
                 warehouseFormula() + QStringLiteral(" And {tblLogPhyInv.PrintedEntered} = 0 ")
                     + categoryFormula(),
                 QStringLiteral("0"), 1, QStringLiteral("Printed count sheets"));
}

// Refuses to print while a mixed product's count and weight disagree. Only the first such row is
// named, so several may have to be corrected one after another.
void PhyInvLogic::varianceRegister()
{
    const Recordset wrong = Q::mixedMismatch(conn(), m_draft.warehouse);
    if (!wrong.eof()) {
        // A row without a pallet gives 0, and the message then leaves the pallet out.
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
    // The report covers rows in any state, but only those in states 1 and 3 move to state 2. A row
    // still in state 0 is printed and stays at 0.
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
    // Marks by the same warehouse and category that the callers put into the formula. A change to
    // one needs the same change to the other, or rows would be marked that were not printed.
    perform(conn(), [&] {
        return Q::markState(conn(), m_draft.warehouse, chosenCategory(), fromStates, state);
    });
    m_draft.caption = withCaption(step);
}

void PhyInvLogic::toggleNoEntries()
{
    // The button's caption is the switch itself: while it offers "Show No Entries", all rows are
    // on view and this click filters them.
    if (m_draft.noEntriesCaption == kShowNoEntries) {
        showView(Q::GridView::NoEntries, true);
        m_draft.noEntriesCaption = kShowAllRows;
        m_draft.noEntriesTip = QStringLiteral("Show all of the rows in this physical inventory.");
        m_draft.caption = withCaption(QStringLiteral("Rows that do not have an entry"));
        return;
    }
    m_draft.noEntriesCaption = kShowNoEntries;
    m_draft.noEntriesTip = QStringLiteral("Show the rows that do not have an entry made.");
    // Goes through the button handler, so the weights are set right once more before all rows are
    // shown. That handler writes its own caption, which is why the one below has to come after it.
    cmdAction_Click(kCountEntry);
    m_draft.caption = withCaption(QStringLiteral("Showing all rows."));
}

// Both values must be in the draft before Show_Grid reads them. The editable flag also decides
// later whether count entry accepts a cell.
void PhyInvLogic::showView(Q::GridView view, bool editable)
{
    m_draft.gridSource = Q::gridQuery(view, m_draft.warehouse);
    m_draft.gridEditable = editable;
    Show_Grid();
}

void PhyInvLogic::Show_Grid()
{
    m_s.common.setPointer(true);
    int rows = 0;
    // Without a grid to bind, the query is still run for its row count, so the records text is
    // right either way.
    if (m_s.bindGrid)
        rows = m_s.bindGrid(m_draft.gridSource, m_draft.gridEditable);
    else
        rows = int(conn().query(m_draft.gridSource).RecordCount());
    m_draft.records = QStringLiteral("Records: ") + QString::number(rows);
    m_draft.gridVisible = true;
    m_draft.closeGridEnabled = true;
    m_draft.refreshGridEnabled = true;
    m_focusRequest = QStringLiteral("gridOpen");
    m_s.common.setPointer(false);
}

} // namespace quiv::desk::products::phyinv
