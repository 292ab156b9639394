/*
 * Runs the bill-of-materials form without its widgets: it picks or opens a parent product, binds a
 * two-level grid to its bill, and checks each row before it is written. Band 0 holds the bill's
 * lines and band 1 the product choices under a line. m_productID is the shared state: 0 means no
 * bill is shown, and it is set before Load_Grid binds the grid. Adding rows, switching bills,
 * copying and saving pass through leaveRow first, so a refused row stops them. Database errors
 * raised by a command end in cmdAction_Click, which shows them and keeps the form open.
 */
#include "desk/orders/foodbox/BOMLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/BoxArrays.h"
#include "desk/common/GridLayoutFile.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/RecordCommands.h"
#include "desk/orders/foodbox/BOMQueries.h"
#include "grid/EditableTreeModel.h"
#include "grid/GridLayout.h"
#include "platform/dialogs/Dialogs.h"
#include "reports/SelectionFormula.h"

namespace quiv::desk::orders::foodbox {

namespace Q = BOMQueries;

namespace {

// How a site gets a box product that takes a bill of materials.
const QString kParentOnReceipts = QStringLiteral(
    "Make the bill of materials of a new box product (Maintenance › Product) before any receipt "
    "holds it; a finished good is put on a receipt once its bill is made. A product of the "
    "product category \"FOOD BOX\" takes a bill whatever its receipts.");

// These are the column keys of the grid, not only captions: the checks, the drop-down set-up and
// the cell filling all look their columns up by them.
const QString kProduct = QStringLiteral("Product");
const QString kMakeFrom = QStringLiteral("Make From Product");
const QString kQuantityPer = QStringLiteral("QuantityPer");
const QString kBlankQuantity =
    QStringLiteral("QuantityPer cannot be blank! Please enter an number.");
const QString kOrdersOnFile = QStringLiteral("Food Box Orders on file. Cannot Delete!");

// The read-only cells beside a choice: of the component, then of the make-from product.
const std::array<QString, 4> kComponentCells = {
    QStringLiteral("Product_Name"), QStringLiteral("Product_Category"),
    QStringLiteral("Unit Weight"), QStringLiteral("Packing")};
// Both lists keep the order name, category, weight, packing, the same as the columns read in
// detailsAt. The cells are matched by position, so a change to one list has to be made in all
// three.
const std::array<QString, 4> kMakeFromCells = {
    QStringLiteral("Make_From_Product_Name"), QStringLiteral("Make_From_Product_Category"),
    QStringLiteral("Make_From_UnitWeight"), QStringLiteral("Make_From_Packing")};

// Columns the grid fills itself, not the user: a row with nothing else in them is blank.
const QStringList kFilledColumns = {QStringLiteral("BOMDetID"), QStringLiteral("ParentProductID"),
                                    QStringLiteral("ProductCatID"),
                                    QStringLiteral("MakeFromProductCatID")};

// Covers the three forms a missing cell can take: a database null, an unset value and an empty
// text.
bool blank(const Variant &v) { return v.isNull() || v.isEmpty() || v.toString().isEmpty(); }

// A bill's lines or choices were written: the open lists of bills read their rows again.
void tellBillChanged(long productID)
{
    common::recordChanged(QStringLiteral("tblBOMDet"), productID);
    common::recordChanged(QStringLiteral("tblBOMDetDet"));
}

// Used for column keys, so that "quantityper" still meets the QuantityPer check.
bool same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// What the cells beside a choice show of one product; a value the product lacks shows empty.
struct ProductDetails
{
    bool found = false;
    Variant category = Variant::null();
    std::array<QString, 4> cells;
};

QString cellText(const Variant &v) { return blank(v) ? QString() : v.toString(); }

// A row outside the recordset, such as the -1 passed for "no product", gives details whose cells
// are all empty; showing them clears what a former choice left behind.
ProductDetails detailsAt(const Recordset &r, int row)
{
    ProductDetails d;
    if (row < 0 || row >= r.RecordCount())
        return d;
    d.found = true;
    d.category = r.value(row, r.fieldIndex(QStringLiteral("ProductCatID")));
    const char *const columns[4] = {"ProductName", "ProductCatName", "UnitWeight", "Packing"};
    for (size_t i = 0; i < 4; ++i)
        d.cells[i] = cellText(r.value(row, r.fieldIndex(QLatin1String(columns[i]))));
    return d;
}

} // namespace

BOMLogic::BOMLogic(Services services)
    : m_s(std::move(services)), m_grid(std::make_unique<grid::EditableTreeModel>())
{
    // The hooks capture this, which holds because the grid is owned by this object. They read
    // m_productID when they fire, so they follow the bill shown at that moment and need no renewal
    // when another one is loaded.
    grid::EditableTreeModel::Hooks hooks;
    hooks.beforeCellUpdate = [this](const QModelIndex &row, const QString &key,
                                    const Variant &value) {
        return beforeCellUpdate(row, key, value);
    };
    hooks.afterRowInsert = [this](const QModelIndex &row) { afterRowInsert(row); };
    hooks.afterRowUpdate = [this](const QModelIndex &) { tellBillChanged(m_productID); };
    m_grid->setHooks(std::move(hooks));
    QObject::connect(m_grid.get(), &grid::EditableTreeModel::dataError, m_grid.get(),
                     [this](const QString &message) {
                         m_s.common.dlg().inform(message, QStringLiteral("Data Error"),
                                                 Dialogs::Icon::Critical);
                     });
}

// Defined here because the header only forward-declares EditableTreeModel, and the unique_ptr
// needs the complete type to destroy it.
BOMLogic::~BOMLogic() = default;

PgConnection &BOMLogic::conn() const { return m_s.common.dataServer().connection(); }

void BOMLogic::failed(const std::exception &e) const
{
    // The exception may have left its method between setPointer(true) and setPointer(false), as in
    // deleteBill and copyBill, so the pointer is restored before the message appears.
    m_s.common.setPointer(false);
    const auto *dataError = dynamic_cast<const DataServerError *>(&e);
    m_s.common.dlg().inform(dataError ? numberedText(*dataError, Joiner::Comma) : numberedText(e),
                            {}, Dialogs::Icon::None);
}

// ---------------------------------------------------------------------------------- opening

bool BOMLogic::open(const Variant &selected)
{
    m_h.PassSelected = selected;
    return Pop_frmForm();
}

void BOMLogic::txtFields_Change(int index, const QString &text)
{
    common::storeInBox(m_h.txtFields, index, text);
}

bool BOMLogic::Pop_frmForm()
{
    // The type is tested before the text, since a product key takes the other path. The result is
    // showsBill() because a cancelled or refused start leaves an earlier bill in place, and the
    // form then still has something to show.
    if (m_h.PassSelected.type() == Variant::Type::String
        && m_h.PassSelected.toString() == kNewVerb) {
        editMode = common::EditMode::AddNew;
        New_BOM();
        return showsBill();
    }
    // The row being edited on the bill shown is written before another bill replaces it.
    if (showsBill() && !leaveRow())
        return true;
    // A request that is not a number becomes key 0, and Load_Grid then binds an empty source
    // instead of a bill.
    m_productID = m_h.PassSelected.isNumeric() ? long(m_h.PassSelected.toLong()) : 0;
    editMode = common::EditMode::Update;
    Load_Grid();
    return true;
}

void BOMLogic::New_BOM()
{
    // The row being edited is settled before the pick list opens, so a refused row keeps the user
    // on the present bill and no choice is asked for.
    if (!m_s.pickList || (showsBill() && !leaveRow()))
        return;
    const long key = m_s.pickList(QStringLiteral("BOM Parent"), Q::newParentList());
    // Closed without a choice: the form stays as it was.
    if (key == 0)
        return;
    const Dialogs::Icon warn = Dialogs::Icon::Warning;
    // The checks run before m_productID changes. Each refusal therefore returns with the former
    // bill, its boxes and its grid untouched.
    switch (Q::parentCheck(conn(), key)) {
    case Q::ParentCheck::Component:
        m_s.common.dlg().inform(
            QStringLiteral("This product is a component in another Bill of Materials!"), {}, warn);
        return;
    case Q::ParentCheck::MakeFrom:
        m_s.common.dlg().inform(QStringLiteral("This product is a make from component in another "
                                               "Bill of Materials!"),
                                {}, warn);
        return;
    case Q::ParentCheck::OnReceipts:
        m_s.common.dlg().inform(
            QStringLiteral("This product is a has receipts and cannot be used as a Bill of "
                           "Materials!\n\n")
                + kParentOnReceipts,
            {}, warn);
        return;
    case Q::ParentCheck::Fine:
        break;
    }
    // Nothing is written for the new parent here: its bill starts as a grid to which lines can be
    // added, each taking this key in afterRowInsert. The edit mode becomes Update, as for a bill
    // opened by its key.
    m_productID = key;
    editMode = common::EditMode::Update;
    Load_Grid();
}

void BOMLogic::Load_Grid()
{
    m_s.common.setPointer(true);
    // Cleared first, so that a product which is missing or cannot be read does not leave the
    // former bill's reference and name in the boxes.
    m_h.txtFields = {};
    booChanged = false;
    try {
        const Recordset p = Q::product(conn(), m_productID);
        if (!p.eof()) {
            m_h.txtFields[kBOMRef] = cellText(p.Fields(QStringLiteral("ProductRef")));
            m_h.txtFields[kBOMName] = cellText(p.Fields(QStringLiteral("ProductName")));
        }
    } catch (const DataServerError &) {
        // A product that cannot be read leaves the boxes empty; the grid still loads.
    }
    try {
        m_grid->setConnection(&conn());
        // Key 0 binds an empty text, and prepareGrid is skipped unless the grid reports itself
        // bound. A failure from here on is shown by failed, and loading still ends normally with
        // the pointer restored.
        m_grid->bind(m_productID ? Q::gridSource(m_productID) : QString());
        if (m_grid->isBound())
            prepareGrid();
    } catch (const DataServerError &e) {
        failed(e);
    }
    m_s.common.setPointer(false);
}

QString BOMLogic::layoutFile() const
{
    return common::gridLayoutFile(m_s.common.userName, kLayoutName);
}

void BOMLogic::prepareGrid()
{
    // The order of steps matters. The unbound columns are added first so that the loop below locks
    // them and the saved layout can place them; the cells are filled last, when the columns exist.
    grid::EditableTreeModel &g = *m_grid;
    for (const QString &key : kComponentCells)
        g.addUnboundColumn(1, key, key);
    for (const QString &key : kMakeFromCells)
        g.addUnboundColumn(1, key, key);
    for (int band = 0; band < g.bandCount(); ++band)
        for (int c = 0; c < g.columnCount(band); ++c) {
            const grid::BandColumn *column = g.columnAt(band, c);
            // The test is on the caption and ignores case, so it hides the key columns, but any
            // column whose caption merely ends in "id" would vanish as well. A new column needs a
            // caption that avoids this ending if the user is to see it.
            if (column->caption.endsWith(QLatin1String("ID"), Qt::CaseInsensitive))
                g.setColumnHidden(band, column->key, true);
            // Unbound cells belong to no database column. They are locked against typing and
            // change only through showDetails.
            if (!column->bound)
                g.setColumnLocked(band, column->key, true);
        }
    const grid::GridLayout layout = grid::GridLayout::load(layoutFile());
    // The smaller of the two band counts limits the loop, so a layout saved with more or fewer
    // bands than the grid is applied as far as it reaches. A width of 0 leaves the column's
    // present width alone.
    for (int band = 0; band < layout.bands.size() && band < g.bandCount(); ++band) {
        QStringList order;
        for (const grid::GridLayout::Column &c : layout.bands[band].columns) {
            order.append(c.key);
            if (c.width > 0)
                g.setColumnWidth(band, c.key, c.width);
        }
        g.setColumnOrder(band, order);
    }

    // Each product by its reference and name: references alone ("1", "2") tell products apart
    // only to who knows them by heart.
    grid::ValueList products;
    // Field 0 is the key stored in the cell; fields 1 and 2 only make its text. A product with key
    // 57, reference 12 and name Rice shows as "12 - Rice" and stores 57.
    Recordset r = Q::componentList(conn());
    for (; !r.eof(); r.MoveNext())
        products.items.append(
            {r.Fields(0), r.Fields(1).toString() + QStringLiteral(" - ") + r.Fields(2).toString()});
    g.setValueList(QStringLiteral("lstProduct"), products);
    grid::ValueList priorities;
    // The cell stores the number itself, from 1 to 5, and its text is used for display.
    for (int p = 1; p <= 5; ++p)
        priorities.items.append({Variant(p), QString::number(p)});
    g.setValueList(QStringLiteral("lstPriority"), priorities);
    for (const QString &key : {kProduct, kMakeFrom}) {
        g.setColumnStyle(1, key, grid::ColumnStyle::DropDownList);
        g.setColumnValueList(1, key, QStringLiteral("lstProduct"));
    }
    g.setColumnStyle(1, QStringLiteral("Priority"), grid::ColumnStyle::DropDownList);
    g.setColumnValueList(1, QStringLiteral("Priority"), QStringLiteral("lstPriority"));

    // The cells beside the choices, from one read of every product the bill names.
    const Recordset details = Q::choiceDetails(conn(), m_productID);
    // Maps a product key to its row in details, so that each choice finds its product without a
    // query of its own. If keys 57 and 80 are in rows 0 and 1, a choice of 80 is filled from row
    // 1.
    QHash<qint64, int> byProduct;
    for (int i = 0; i < details.RecordCount(); ++i)
        byProduct.insert(details.value(i, 0).toLong(), i);
    for (int t = 0; t < g.topRowCount(); ++t) {
        const QModelIndex line = g.topRow(t);
        for (int c = 0; c < g.childRowCount(line); ++c) {
            const QModelIndex choice = g.childRow(line, c);
            // Each choice is filled twice, once for its product and once for its make-from
            // product. A blank key, or one not found among the details, gives -1 and clears that
            // group of four cells.
            for (const bool makeFrom : {false, true}) {
                const Variant key = g.value(choice, makeFrom ? kMakeFrom : kProduct);
                const int at = blank(key) ? -1 : byProduct.value(key.toLong(), -1);
                showDetails(choice, makeFrom, at < 0 ? Recordset() : details, at);
            }
        }
    }
}

void BOMLogic::showDetails(const QModelIndex &row, bool makeFrom, const Recordset &details, int at)
{
    const ProductDetails d = detailsAt(details, at);
    const std::array<QString, 4> &cells = makeFrom ? kMakeFromCells : kComponentCells;
    // Writes with setStoredValue, as afterRowInsert does, so that filling display cells does not
    // count as an edit. With setValue, opening a bill could leave its rows pending.
    for (size_t i = 0; i < cells.size(); ++i)
        m_grid->setStoredValue(row, cells[i], d.cells[i]);
}

void BOMLogic::saveLayout()
{
    // Without a bound grid there are no columns worth keeping, and saving would replace the user's
    // layout with one that has none.
    if (!m_grid->isBound())
        return;
    grid::GridLayout layout;
    for (int band = 0; band < m_grid->bandCount(); ++band) {
        grid::GridLayout::Band b;
        // Columns are taken in their displayed order, because prepareGrid hands the saved sequence
        // straight back to setColumnOrder.
        for (const QString &key : m_grid->columnOrder(band))
            b.columns.append({key, m_grid->column(band, key)->width, false, {}});
        layout.bands.append(b);
    }
    layout.save(layoutFile()); // a folder that cannot be written keeps no layout
}

// ---------------------------------------------------------------------------------- grid rows

void BOMLogic::afterRowInsert(const QModelIndex &row)
{
    // A new line gets its parent's key here, since the user never enters it and the row must carry
    // it when written. A new choice needs no such step; its line is given to addRow in addChoice.
    if (m_grid->bandOf(row) == 0) {
        // Part of the new line, not an edit: a line nobody typed into still goes away.
        m_grid->setStoredValue(row, QStringLiteral("ParentProductID"), Variant(m_productID));
        m_grid->setActiveColumn(QStringLiteral("Description"));
    } else {
        m_grid->setActiveColumn(kProduct);
    }
}

bool BOMLogic::beforeCellUpdate(const QModelIndex &row, const QString &key, const Variant &value)
{
    const int band = m_grid->bandOf(row);
    // On a line, only QuantityPer is checked while typing. A blank quantity passes here and is
    // refused by rowRefusal when the row is left, so the user can clear the cell and type again.
    if (band == 0) {
        // A quantity per box is a whole number: text the grid could not read as one is refused.
        if (same(key, kQuantityPer) && !blank(value) && value.type() == Variant::Type::String) {
            m_s.common.dlg().inform(kBlankQuantity, {}, Dialogs::Icon::Warning);
            return false;
        }
        return true;
    }
    const bool makeFrom = same(key, kMakeFrom);
    if (!makeFrom && !same(key, kProduct))
        return true;
    Recordset details;
    // Clearing a choice skips the query and leaves details empty, so the code below sets the
    // category key to null and blanks the cells beside it.
    if (!blank(value)) {
        details = Q::productDetails(conn(), long(value.toLong()));
        if (details.eof())
            return false; // gone since the list was read: the cell keeps its product
    }
    // The category key goes through setValue, unlike the display cells, because it is part of the
    // row to be written. Product and make-from product each have their own key column.
    m_grid->setValue(
        row, makeFrom ? QStringLiteral("MakeFromProductCatID") : QStringLiteral("ProductCatID"),
        details.eof() ? Variant::null() : details.Fields(QStringLiteral("ProductCatID")));
    // The query was made for a single product, so its details are in row 0.
    showDetails(row, makeFrom, details, details.eof() ? -1 : 0);
    return true;
}

QString BOMLogic::rowRefusal(const QModelIndex &row) const
{
    // An empty result means the row may be written. A line needs a quantity; a choice needs its
    // two products to differ, so 57 made from 57 is refused, while 57 with no make-from product
    // passes.
    if (m_grid->bandOf(row) == 0)
        return blank(m_grid->value(row, kQuantityPer)) ? kBlankQuantity : QString();
    const Variant product = m_grid->value(row, kProduct);
    const Variant makeFrom = m_grid->value(row, kMakeFrom);
    if (!blank(product) && !blank(makeFrom) && product.toLong() == makeFrom.toLong())
        return QStringLiteral("Make From Product cannot be the same as Product!");
    return {};
}

bool BOMLogic::blankNewRow(const QModelIndex &row) const
{
    const grid::EditableTreeModel &g = *m_grid;
    if (!g.isNewRow(row))
        return false;
    const int band = g.bandOf(row);
    for (int c = 0; c < g.columnCount(band); ++c) {
        const grid::BandColumn *column = g.column(band, g.columnKey(band, c));
        // Unbound cells and the columns the grid fills itself do not count as typing. Without that
        // exception a new line would never be blank, since it carries ParentProductID from the
        // moment it is inserted.
        if (column->bound && !kFilledColumns.contains(column->key, Qt::CaseInsensitive)
            && !blank(g.value(row, column->key)))
            return false;
    }
    return true;
}

bool BOMLogic::leaveRow()
{
    grid::EditableTreeModel &g = *m_grid;
    const QModelIndex row = g.activeRow();
    // An active row without pending changes needs no check or write, and the caller may go on.
    if (!row.isValid() || !g.isPending(row))
        return true;
    // A new row nobody typed into goes away, as the grid's empty add-row does.
    if (blankNewRow(row)) {
        // This comes before rowRefusal on purpose: an untouched new line has no quantity, so the
        // check would refuse it and hold the user on a row that was never wanted.
        g.cancelRowUpdate(row);
        return true;
    }
    const QString refusal = rowRefusal(row);
    if (!refusal.isEmpty()) {
        m_s.common.dlg().inform(refusal, {}, Dialogs::Icon::Warning);
        return false;
    }
    return g.updateRow(row); // a refused write has told the user itself
}

QModelIndex BOMLogic::addLine()
{
    if (!showsBill() || !leaveRow())
        return {};
    // A new row is typed from its first cell, whichever cell the last row was left in.
    m_grid->setActiveColumn(QStringLiteral("Description"));
    return m_grid->addRow(0);
}

QModelIndex BOMLogic::addChoice()
{
    if (!leaveRow())
        return {};
    // Read after leaveRow, which may have removed a blank new row or written a pending one. From a
    // choice the code steps up to its line, so the new choice becomes a sibling of the active one.
    QModelIndex line = m_grid->activeRow();
    if (m_grid->bandOf(line) == 1)
        line = m_grid->parentRow(line);
    // The line is written by now, so the choice takes its key.
    if (!line.isValid() || m_grid->isNewRow(line))
        return {};
    m_grid->setActiveColumn(kProduct);
    return m_grid->addRow(1, line);
}

bool BOMLogic::escapeInRow()
{
    grid::EditableTreeModel &g = grid();
    const QModelIndex row = g.activeRow();
    // False here tells the caller that there was nothing to undo; false after the question means
    // that the user chose to keep the new row.
    if (!row.isValid() || (!g.isPending(row) && !g.isNewRow(row)))
        return false;
    // Only a new row with something in it is asked about, because cancelling removes it
    // altogether. Pending changes to a row already on file are dropped without a question, and the
    // row itself stays.
    if (g.isNewRow(row) && !g.isBlankNewRow(row)
        && !m_s.common.dlg().askYesNo(
            g.bandOf(row) == 0
                ? QStringLiteral("Discard this new line? What was typed into it is not saved.")
                : QStringLiteral("Discard this new product? What was typed into it is not "
                                 "saved.")))
        return false;
    g.cancelRowUpdate(row);
    return true;
}

bool BOMLogic::deleteRow()
{
    grid::EditableTreeModel &g = *m_grid;
    const QModelIndex row = g.activeRow();
    if (!row.isValid())
        return false;
    // A new row is not in the database yet, so it is cancelled without a question and without
    // telling the open lists.
    if (g.isNewRow(row)) {
        g.cancelRowUpdate(row);
        return true;
    }
    // The grid is asked first, which spares the query when choices are already visible. The
    // database is asked as well, since another user may have added choices after this bill was
    // loaded.
    if (g.bandOf(row) == 0
        && (g.childRowCount(row) > 0
            || Q::lineHasChoices(conn(),
                                 long(g.storedValue(row, QStringLiteral("BOMDetID")).toLong())))) {
        m_s.common.dlg().inform(QStringLiteral("You cannot delete the description until you "
                                               "delete all of the products!"),
                                {}, Dialogs::Icon::Warning);
        return false;
    }
    if (!m_s.common.dlg().askYesNo(QStringLiteral("You have selected 1 row for deletion.\nChoose "
                                                  "Yes to delete the row or No to exit."),
                                   QStringLiteral("Delete Rows")))
        return false;
    if (!g.deleteRow(row))
        return false;
    // Deletion does not pass through the afterRowUpdate hook set in the constructor, so the open
    // lists are told here, once the row is really gone.
    tellBillChanged(m_productID);
    return true;
}

// ---------------------------------------------------------------------------------- commands

bool BOMLogic::commandAvailable(int index) const
{
    // Pick list and report runner may be empty functions, so their commands depend on them.
    // cmdAction_Click asks here first, which keeps printBill from calling an empty printReport.
    switch (index) {
    case common::kSaveAndClose:
        return true;
    case common::kDelete:
    case kCopyBOM:
        return showsBill();
    case common::kNewRecord:
        return bool(m_s.pickList);
    case kPrintBOM:
        return bool(m_s.printReport);
    default:
        return false;
    }
}

bool BOMLogic::cmdAction_Click(int index)
{
    if (!commandAvailable(index))
        return false;
    try {
        switch (index) {
        case common::kSaveAndClose:
            saveAndClose();
            // Save and Close closes unless the active row was refused.
            return !booChanged;
        case common::kDelete:
            deleteBill();
            // A delete closes the form when deleteBill has set the key to 0. If the user declines,
            // or orders are on file, the bill is still shown and the form stays.
            return !showsBill();
        case common::kNewRecord:
            New_BOM();
            return false;
        case kPrintBOM:
            printBill();
            return false;
        case kCopyBOM:
            copyBill();
            return false;
        default:
            return false;
        }
    } catch (const DataServerError &e) {
        failed(e);
        return false;
    }
}

void BOMLogic::saveAndClose()
{
    // booChanged carries the outcome back to cmdAction_Click: true means the row is still unsaved
    // and the form must remain open.
    booChanged = !leaveRow();
    if (booChanged)
        return;
    // Every bill of the database, also when none is shown: a line left blank anywhere counts
    // no units per box. A refusal reaches the command handler, which tells it and keeps the
    // form open.
    Q::zeroBlankQuantities(conn());
    // A box whose weight and bill disagree is told before the form closes.
    if (showsBill()) {
        // The warning only informs: booChanged is already false, so the form closes once the
        // message is dismissed.
        const QString warning = Q::boxWeightWarning(Q::billWeight(conn(), m_productID), false);
        if (!warning.isEmpty())
            m_s.common.dlg().inform(warning, {}, Dialogs::Icon::Warning);
    }
}

void BOMLogic::deleteBill()
{
    Dialogs &dlg = m_s.common.dlg();
    // Asked before the confirmation, so that the user does not confirm a deletion that cannot be
    // made.
    if (Q::hasFoodBoxOrders(conn(), m_productID)) {
        dlg.inform(kOrdersOnFile, {}, Dialogs::Icon::Warning);
        return;
    }
    if (!dlg.askYesNoDefaultNo(
            QStringLiteral("Are you sure you want to delete the entire Bill of Materials?")))
        return;
    m_s.common.setPointer(true);
    // The question may stand open for a while, and an order can arrive meanwhile. A false result
    // from the deletion is therefore answered with the same message as the first check, and the
    // bill remains shown.
    const bool deleted = perform(conn(), [&] { return Q::deleteBill(conn(), m_productID); });
    m_s.common.setPointer(false);
    if (!deleted) {
        dlg.inform(kOrdersOnFile, {}, Dialogs::Icon::Warning);
        return;
    }
    // Must come before the key is reset, or the lists would be told of product 0 instead of the
    // deleted bill's parent.
    tellBillChanged(m_productID);
    // The bill is gone: nothing of it is left to save when the form closes.
    m_productID = 0;
    m_h.txtFields = {};
    m_grid->bind(QString());
}

void BOMLogic::copyBill()
{
    // The copy is made in the database from m_productID, so the row being edited has to be written
    // first or it would be missing from the copy.
    if (!leaveRow())
        return;
    Dialogs &dlg = m_s.common.dlg();
    const QString reference =
        dlg.input(QStringLiteral("Please enter the Product Reference of the Product you want to "
                                 "copy this BOM to:"),
                  QStringLiteral("BOM Copy"));
    if (reference.isEmpty())
        return;
    enum class Outcome { Copied, NoProduct, Refused };
    // Lives outside the step because the outcome says only that the copy was refused; the reason
    // is carried out through this variable for the messages below.
    Q::CopyCheck check = Q::CopyCheck::Fine;
    m_s.common.setPointer(true);
    // The checks and the copy are one step under the target's row lock: two users copying to
    // one product cannot both pass them.
    const Outcome outcome = perform(conn(), [&] {
        // The lock is taken first, then the target is checked, then the lines are copied. An
        // unknown reference gives key 0 and ends the step before anything is checked or written.
        const long target = Q::lockProductByRef(conn(), reference);
        if (target == 0)
            return Outcome::NoProduct;
        check = Q::copyCheck(conn(), target);
        if (check != Q::CopyCheck::Fine)
            return Outcome::Refused;
        Q::copyBill(conn(), m_productID, target);
        return Outcome::Copied;
    });
    m_s.common.setPointer(false);
    const Dialogs::Icon warn = Dialogs::Icon::Warning;
    switch (outcome) {
    case Outcome::Copied:
        // The target's key is known only inside the step above, so 0 is passed in its place.
        tellBillChanged(0);
        dlg.inform(QStringLiteral("Bill of Materials Copied!"), {}, Dialogs::Icon::None);
        return;
    case Outcome::NoProduct:
        dlg.inform(QStringLiteral("Invalid product reference!"), {}, warn);
        return;
    case Outcome::Refused:
        break;
    }
    // Reached only after a refusal, when check holds something other than Fine; that case is
    // listed to keep the switch complete.
    switch (check) {
    case Q::CopyCheck::OnReceipts:
        dlg.inform(QStringLiteral("Cannot copy. Product is on receipt(s)!"), {}, warn);
        break;
    case Q::CopyCheck::Component:
        dlg.inform(QStringLiteral("Cannot copy. Product is on a BOM!"), {}, warn);
        break;
    case Q::CopyCheck::HasLines:
        dlg.inform(QStringLiteral("Cannot copy. Product is already a BOM!"), {}, warn);
        break;
    case Q::CopyCheck::Fine:
        break;
    }
}

void BOMLogic::printBill()
{
    // The report selects the bill by the parent's reference as held in the first box, not by its
    // key. formulaText turns that text into a value for the formula.
    m_s.printReport(QStringLiteral("rptBOM.rpt"),
                    QStringLiteral("{tblProduct_Parent.ProductRef} = ")
                        + reports::formulaText(m_h.txtFields[kBOMRef]));
}

// ---------------------------------------------------------------------------------- closing

bool BOMLogic::Form_Unload()
{
    // The row being edited is the form's only unsaved change.
    const QModelIndex row = m_grid->activeRow();
    // A new row left blank is not counted, so closing over an untouched line raises no unsaved
    // change. The flag is set before unloadEntry runs, and saveEntry, this form's way of saving,
    // is leaveRow with all its checks.
    booChanged = row.isValid() && m_grid->isPending(row) && !blankNewRow(row);
    return unloadEntry();
}

} // namespace quiv::desk::orders::foodbox
