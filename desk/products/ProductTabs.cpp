// The detail tabs of "Product Maintenance": one editable grid re-bound at every change of tab,
// and what the form adds to the grid's own writing of rows.

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/DetailGrid.h"
#include "desk/common/DetailRowSteps.h"
#include "desk/lists/UserDefinedGroupsTab.h"
#include "desk/products/ProductLogic.h"

#include "grid/GridLayout.h"
#include "platform/numbers/BoxNumber.h"

#include <QDateTime>
#include <QHash>

namespace quiv::desk::products {

namespace PQ = ProductQueries;
using common::EditMode;

namespace {

// Ties one tab to the value list behind one of its grid columns: bindTab fills the list from the
// tab's own query, stores it in the grid under name and attaches it to column.
struct TabList
{
    int tab;
    const char *name;
    const char *column;
};

// A tab without an entry gets no list. Tab 2, for example, reads tabListSql(2), keeps the items as
// "lstPrAlt" and shows them in ProdAltTypeID.
const TabList kTabLists[] = {
    {2, "lstPrAlt", "ProdAltTypeID"},
    {3, "lstWarehouse", "WarehouseID"},
    {4, "lstServiceFee", "ServiceFeeID"},
    {6, "lstUserDef", "CodeID"},
};

// Indexed by tab number, so the order is part of the meaning: entry 3 belongs to tab 3. An empty
// caption tells the form to hide its add button, except on tab 7, where the form sets captions of
// its own.
const char *const kAddCaptions[] = {"",
                                    "",
                                    "&Add Alternate",
                                    "&Add Warehouse",
                                    "&Add Service Fee",
                                    "&Add Memo",
                                    "&Add User Defined",
                                    ""};

} // namespace

// The range test guards the array below. A tab outside it gives an empty string, which the form
// treats like a tab without an add button.
QString ProductLogic::addCaption() const
{
    return m_tab >= 0 && m_tab < kTabs ? QString::fromLatin1(kAddCaptions[m_tab]) : QString();
}

// Changes tab in a fixed order: save the record, write the pending rows of the old tab, then bind
// the grid to the new one. The later steps are skipped when the record is not saved.
void ProductLogic::SSTab1_Click(int tab)
{
    if (tab < 0 || tab >= kTabs)
        return;
    // From here m_tab may differ from m_boundTab, the tab whose rows the grid holds: tabs 0 and 1
    // have no grid, and a refused save returns before bindTab.
    m_tab = tab;
    // A new product with nothing entered has no record that detail rows could belong to, so the
    // user is sent back to tab 0. The recursion ends after one step because tab 0 fails this test.
    if (editMode == EditMode::AddNew && !booChanged && tab != 0) {
        SSTab1_Click(0);
        return;
    }
    // The forced return to tab 0 above leaves before this line, so a tab that was turned down is
    // not remembered.
    if (tab != 0)
        m_lastTab = tab;
    if (booChanged && !Save_Product())
        return;
    // Must run before bindTab, while the grid still holds the rows and the connection of the old
    // tab.
    commitGrid();
    // Tabs 0 and 1 show record fields and no grid. Clearing the flag is enough, since commitGrid,
    // saveLayout and the column handlers test it before they touch the rows.
    if (tab < 2) {
        m_gridShown = false;
        return;
    }
    bindTab(tab);
}

// Writes the open cell, the active row and then the other changed rows, and stops at the first row
// that is refused so that the rows after it stay pending.
void ProductLogic::commitGrid()
{
    if (!m_gridShown || !m_grid->isBound())
        return;
    // The text in an open cell editor belongs to the form and is not in the model yet. Without
    // this step a row edited in just that cell would not count as pending below.
    if (m_commitEdit)
        m_commitEdit();
    const QModelIndex active = m_grid->activeRow();
    if (active.isValid() && m_grid->isPending(active) && !m_grid->updateRow(active))
        return;
    // A check box clicked changes its row without making it the active one: every row with a
    // change is written, or Save and Close would drop it.
    const auto write = [this](const QModelIndex &row) {
        return !m_grid->isPending(row) || m_grid->updateRow(row);
    };
    for (int r = 0; r < m_grid->topRowCount(); ++r) {
        const QModelIndex row = m_grid->topRow(r);
        if (!write(row))
            return;
        // Rows are walked two levels deep, each top row before its children, so a changed parent
        // is written before the rows under it.
        for (int c = 0; c < m_grid->childRowCount(row); ++c)
            if (!write(m_grid->childRow(row, c)))
                return;
    }
}

// Replaces the list of this name: the old one is removed first, so calling it again for another
// warehouse or tab leaves no items of the earlier call.
void ProductLogic::setValueList(const QString &name, const QList<PQ::ListItem> &items)
{
    grid::ValueList list;
    for (const PQ::ListItem &item : items)
        list.items.append({item.key, item.text});
    m_grid->removeValueList(name);
    m_grid->setValueList(name, list);
}

// Fills the grid for one tab. The order matters: rows first, then the saved layout, then value
// lists and the fixed settings of the tab, and the sort at the end, once the computed cells are
// filled.
void ProductLogic::bindTab(int tab)
{
    m_s.common.setPointer(true);
    m_gridShown = true;
    // The row hooks (beforeCellUpdate, afterRowInsert, beforeRowUpdate and afterRowUpdate) choose
    // their rules by this field and not by m_tab.
    m_boundTab = tab;
    grid::EditableTreeModel &g = *m_grid;
    g.setConnection(&data().connection());
    // The tabs read whole rows ("SELECT *"): the captions take the columns' own spelling.
    QHash<QString, QString> spelling;
    // The map goes from the lower-case name to the spelling to show, for example "productaltid" to
    // "ProductAltID".
    for (const char *name : {"ProductAltID", "ProductID", "Description", "ProdAltTypeID",
                             "ServiceFeeID", "UseDefault", "DefaultAmount", "UseOverride",
                             "OverrideAmount", "MemoDate", "Comment", "UserID", "CodeID"})
        spelling.insert(QString::fromLatin1(name).toLower(), QString::fromLatin1(name));
    g.setSpelling(spelling);
    // Service fees are rates per pound: their amounts show a tenth of a cent.
    g.setMoneyDecimals(3);
    try {
        g.bind(PQ::tabSql(tab, productID(), QString::number(m_selected.toLong())));
    } catch (const DataServerError &e) {
        showError(dlg(), e);
        m_s.common.setPointer(false);
        return;
    }
    // The saved layout first: the tab's own settings below win for the columns they name.
    const grid::GridLayout layout = grid::GridLayout::load(layoutFile(tab));
    // Limited by both counts: a layout saved with two bands and applied to a grid with one uses
    // band 0 and ignores the rest.
    for (int band = 0; band < layout.bands.size() && band < g.bandCount(); ++band) {
        QStringList order;
        for (const grid::GridLayout::Column &c : layout.bands[band].columns) {
            order.append(c.key);
            // A saved column that the query no longer returns is skipped here, though its key has
            // already gone into the order list.
            if (g.columnIndex(band, c.key) < 0)
                continue;
            // A width of 0 or less counts as not saved, and the column keeps the width it has.
            if (c.width > 0)
                g.setColumnWidth(band, c.key, c.width);
            g.setColumnHidden(band, c.key, c.hidden);
        }
        g.setColumnOrder(band, order);
    }
    for (const TabList &l : kTabLists) {
        if (l.tab != tab)
            continue;
        try {
            QList<PQ::ListItem> items;
            Recordset r = data().connection().query(PQ::tabListSql(l.tab));
            // The first field of the query is the key the cell stores, the second the text the
            // user sees.
            for (; !r.eof(); r.MoveNext())
                items.append({r.Fields(0), r.Fields(1).toString()});
            setValueList(QString::fromLatin1(l.name), items);
            g.setColumnValueList(0, QString::fromLatin1(l.column), QString::fromLatin1(l.name));
            // The warehouse column on tab 3 has to take typed text, because beforeCellUpdate
            // answers to the word ALL in it. Tab 6 is the one with the other style.
            g.setColumnStyle(0, QString::fromLatin1(l.column),
                             tab == 6 ? grid::ColumnStyle::DropDownList
                                      : grid::ColumnStyle::DropDown);
        } catch (const DataServerError &) {
            // A list that cannot be read leaves the cells plain.
        }
    }
    // The product key is the same on each row and afterRowInsert fills it in, so the user has no
    // need to see it.
    if (tab >= 2 && tab <= 6)
        g.setColumnHidden(0, QStringLiteral("ProductID"), true);
    switch (tab) {
    case 2:
        g.setColumnCaption(0, QStringLiteral("ProductAltID"), QStringLiteral("Alternate"));
        g.setColumnWidth(0, QStringLiteral("ProductAltID"), 133);
        g.setColumnWidth(0, QStringLiteral("Description"), 233);
        g.setColumnCaption(0, QStringLiteral("ProdAltTypeID"), QStringLiteral("Type Name"));
        break;
    case 3: {
        g.setColumnCaption(0, QStringLiteral("WarehouseID"), QStringLiteral("Warehouse"));
        g.setColumnWidth(0, QStringLiteral("WarehouseID"), 167);
        g.setColumnHidden(0, QStringLiteral("DefaultPickLocID"), true);
        g.setColumnHidden(0, QStringLiteral("PickLocID"), true);
        // DefaultPick is not a field of the query. It exists in the grid alone and shows the
        // location name, while the hidden DefaultPickLocID and PickLocID hold the key and the name
        // behind it.
        g.addUnboundColumn(0, QStringLiteral("DefaultPick"), QStringLiteral("Default Pick"));
        g.setColumnWidth(0, QStringLiteral("DefaultPick"), 133);
        for (int i = 0; i < g.topRowCount(); ++i) {
            const QModelIndex row = g.topRow(i);
            // Set as a stored value and not through setValue, since this copies what was read and
            // is no edit by the user.
            g.setStoredValue(row, QStringLiteral("DefaultPick"),
                             g.value(row, QStringLiteral("PickLocID")));
        }
        break;
    }
    case 4:
        g.setColumnCaption(0, QStringLiteral("ServiceFeeID"), QStringLiteral("Service Fee"));
        break;
    case 5:
        g.setColumnWidth(0, QStringLiteral("Comment"), 320);
        // Runs after the saved layout, so UserID is shown on this tab even if the layout has it
        // hidden.
        g.setColumnHidden(0, QStringLiteral("UserID"), false);
        break;
    case 6:
        g.setColumnWidth(0, QStringLiteral("CodeID"), 213);
        g.setColumnWidth(0, QStringLiteral("Comment"), 213);
        break;
    case 7:
        // The columns of this tab are not named in advance, so keys are recognised by their last
        // two letters in either case: CodeID would be hidden, Comment stays.
        for (int band = 0; band < g.bandCount(); ++band)
            for (int c = 0; c < g.columnCount(band); ++c) {
                const QString key = g.columnKey(band, c);
                if (key.right(2).compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0)
                    g.setColumnHidden(band, key, true);
            }
        break;
    default:
        break;
    }
    // The saved sort order last, over the rows as the tab shows them.
    common::sortByLayout(g, layout);
    m_s.common.setPointer(false);
}

// User, form name and tab number together pick the file. Reading and saving both go through here,
// so they meet at the same one.
QString ProductLogic::layoutFile(int tab) const
{
    return common::tabLayoutFile(m_s.common.userName, QStringLiteral("frmProduct"), tab);
}

// Saves under m_boundTab: during a change of tab m_tab already names the new tab while the grid
// still has the columns of the old one.
void ProductLogic::saveLayout()
{
    if (!m_gridShown || !m_grid->isBound())
        return;
    // A folder that cannot be written keeps no layout.
    common::captureGridLayout(*m_grid).save(layoutFile(m_boundTab));
}

void ProductLogic::moveColumn(int band, const QStringList &order)
{
    if (!m_gridShown || !m_grid->isBound())
        return;
    // The order has to be in the grid before saveLayout, which captures the layout from the grid.
    m_grid->setColumnOrder(band, order);
    saveLayout();
}

void ProductLogic::sortColumn(int band, const QString &key, bool descending)
{
    if (!m_gridShown || !m_grid->isBound())
        return;
    commitGrid(); // a pending row is written before the rows move
    m_grid->sortRows(band, key, descending);
    saveLayout();
}

// The form calls this for the model's dataError signal. The edit of the active row is undone
// before the message opens, so the row no longer holds the rejected values while the user reads
// it.
void ProductLogic::gridWriteFailed(const QString &message)
{
    const QModelIndex row = m_grid->activeRow();
    if (row.isValid())
        m_grid->cancelRowUpdate(row);
    dlg().inform(message, {}, Dialogs::Icon::Warning);
}

// Binds the same tab again, which reads rows, lists and layout afresh. It uses m_boundTab, so the
// grid stays on the tab it was showing.
void ProductLogic::refreshGrid()
{
    if (m_gridShown && m_grid->isBound())
        bindTab(m_boundTab);
}

// ---------------------------------------------------------------------------------- rows

bool ProductLogic::beforeCellUpdate(const QModelIndex &row, const QString &key,
                                    const Variant &value)
{
    // The result of this hook decides whether the cell takes the value: false leaves the cell as
    // it was, which also serves the cases where the work has been done in another way.
    auto is = [&](const char *name) {
        return key.compare(QString::fromLatin1(name), Qt::CaseInsensitive) == 0;
    };
    if (m_boundTab == 4 && (is("DefaultAmount") || is("OverrideAmount"))) {
        // A fee is never below 0.
        const std::optional<double> fee =
            value.isNull() || value.isEmpty()
                ? std::nullopt
                : numbers::money(value.toString(), numbers::Sign::NotNegative);
        // An empty cell ends here too, along with negative amounts and text that is no amount. To
        // charge nothing the user enters 0.
        if (!fee) {
            dlg().inform(QStringLiteral("Invalid value"), {}, Dialogs::Icon::None);
            return false;
        }
        const double amount = *fee;
        const Recordset settings = PQ::settings(data());
        // A missing settings row or an empty maximum means there is no upper limit. With a maximum
        // of 25, an amount of 25 passes and 25.01 is refused.
        const Variant max = settings.eof() ? Variant() : settings.Fields("MaxServiceFee");
        if (!max.isNull() && !max.isEmpty() && amount > max.toDouble()) {
            dlg().inform(QStringLiteral("You cannot have a service fee greater than $")
                             + max.toString(),
                         {}, Dialogs::Icon::None);
            return false;
        }
        return true;
    }
    if (m_boundTab == 3 && is("WarehouseID")) {
        // Spaces and case do not matter, so " all " counts as well. The word is a command and not
        // a warehouse key, so the cell must not keep it.
        if (value.toString().trimmed().toUpper() == QLatin1String("ALL")) {
            Add_AllWarehouses();
            return false;
        }
        return true;
    }
    if (m_boundTab == 3 && is("DefaultPick"))
        return setDefaultPick(row, value);
    return true;
}

// Writes the default location straight to the database, since DefaultPick is no field the grid
// could save. It returns false on each path: either the choice was refused, or the cells have been
// set here.
bool ProductLogic::setDefaultPick(const QModelIndex &row, const Variant &value)
{
    grid::EditableTreeModel &g = *m_grid;
    const Variant warehouse = g.value(row, QStringLiteral("WarehouseID"));
    // A chosen item carries its key; a typed name is looked up among the active locations.
    QString name = value.toString().trimmed();
    // With an item of key 12 and text "A-01", a value of 12 becomes "A-01", while a typed "A-01"
    // matches no key and stays as it is.
    if (const grid::ValueList *list = g.valueList(QStringLiteral("lstLoc")))
        for (const grid::ValueListItem &item : list->items)
            if (item.value.toString() == name)
                name = item.text();
    // Starts as null, so a row without a warehouse or a blank name ends in the same message as a
    // name that is not found.
    PQ::ListItem found{Variant::null(), {}};
    if (!warehouse.isNull() && !warehouse.isEmpty() && !name.isEmpty())
        found = PQ::activeLocation(data(), long(warehouse.toLong()), name);
    const Variant location = found.key;
    name = found.text;
    if (location.isNull()) {
        dlg().inform(QStringLiteral("Invalid Location!"), {}, Dialogs::Icon::None);
        return false;
    }
    try {
        // A warehouse row just added must be in the table before its default location can be
        // updated there.
        if (g.isPending(row) && !g.updateRow(row))
            return false;
        PQ::setDefaultPickLocation(data().connection(), location, warehouse, productID());
    } catch (const DataServerError &e) {
        showError(dlg(), e, Dialogs::Icon::Information, QStringLiteral("Update tblProductXWH"));
        return false;
    }
    // The list holds the locations of one warehouse and would be wrong for the next row.
    // gridCellActivated loads a new one when the cell is entered again.
    g.removeValueList(QStringLiteral("lstLoc"));
    g.setColumnValueList(0, QStringLiteral("DefaultPick"), {});
    // The key and both copies of the name are set together, so the row agrees with the database
    // without reading the tab again.
    g.setStoredValue(row, QStringLiteral("DefaultPickLocID"), location);
    g.setStoredValue(row, QStringLiteral("PickLocID"), name);
    g.setStoredValue(row, QStringLiteral("DefaultPick"), name);
    return false; // the cell holds the name already
}

// Loads the locations when the cell is entered and not when the tab is bound, because the choices
// depend on the warehouse of that row.
void ProductLogic::gridCellActivated(const QModelIndex &row, const QString &key)
{
    if (m_boundTab != 3 || key.compare(QStringLiteral("DefaultPick"), Qt::CaseInsensitive) != 0
        || !row.isValid())
        return;
    grid::EditableTreeModel &g = *m_grid;
    if (g.isPending(row))
        g.updateRow(row);
    const Variant warehouse = g.value(row, QStringLiteral("WarehouseID"));
    if (warehouse.isNull() || warehouse.isEmpty())
        return;
    try {
        setValueList(QStringLiteral("lstLoc"), PQ::pickLocations(data(), long(warehouse.toLong())));
        g.setColumnValueList(0, QStringLiteral("DefaultPick"), QStringLiteral("lstLoc"));
        g.setColumnStyle(0, QStringLiteral("DefaultPick"), grid::ColumnStyle::DropDown);
    } catch (const DataServerError &) {
        // Without a list the name is typed.
    }
}

// Fills in what the user does not enter: the hidden product key and the starting values of the
// bound tab.
void ProductLogic::afterRowInsert(const QModelIndex &row)
{
    grid::EditableTreeModel &g = *m_grid;
    g.setValue(row, QStringLiteral("ProductID"), Variant(qint64(productID())));
    switch (m_boundTab) {
    case 3:
        // The flags start at 0 and not at null.
        for (const char *c : {"Inactive", "ShoppingList", "OOL List"})
            g.setValue(row, QString::fromLatin1(c), Variant(0));
        break;
    case 4:
        g.setValue(row, QStringLiteral("UseDefault"), Variant(0));
        g.setValue(row, QStringLiteral("UseOverride"), Variant(0));
        m_serviceFeesChanged = true;
        break;
    case 5:
        // Converts the local clock to UTC: 18:00 at five hours behind UTC is kept as 23:00.
        g.setValue(row, QStringLiteral("MemoDate"),
                   Variant(QDateTime::currentDateTime().toTimeSpec(Qt::UTC)));
        g.setValue(row, QStringLiteral("UserID"), m_s.common.userName);
        g.setActiveColumn(QStringLiteral("Comment"));
        break;
    default:
        break;
    }
}

// Keeps the old values of a fee row for afterRowUpdate, which can no longer read them once the row
// is written. Clearing first drops values left by a write that failed. A new row has no old
// values, so the list stays empty and no audit is written.
void ProductLogic::beforeRowUpdate(const QModelIndex &row)
{
    m_feeBefore.clear();
    if (m_boundTab != 4 || m_grid->isNewRow(row))
        return;
    // The order is fixed: afterRowUpdate passes these values on by position, behind the user name
    // and the edit mode.
    for (const char *c : {"ProductID", "ServiceFeeID", "UseDefault", "DefaultAmount", "UseOverride",
                          "OverrideAmount"})
        m_feeBefore.append(m_grid->storedValue(row, QString::fromLatin1(c)));
}

void ProductLogic::afterRowUpdate(const QModelIndex &)
{
    if (m_boundTab != 4)
        return;
    m_serviceFeesChanged = true;
    if (m_feeBefore.isEmpty())
        return;
    QList<Variant> params{m_s.common.userName, common::editModeName(editMode)};
    params.append(m_feeBefore);
    // Emptied before the write, so values of this row cannot be logged again with a later one. The
    // row itself is already written, and an audit error is shown without undoing it.
    m_feeBefore.clear();
    try {
        PQ::writeFeeAudit(data().connection(), params);
    } catch (const DataServerError &e) {
        showError(dlg(), e);
    }
}

void ProductLogic::Add_AllWarehouses()
{
    if (!dlg().askYesNo(QStringLiteral("Do you want to ADD ALL Warehouses to this Product?")))
        return;
    m_s.common.setPointer(true);
    // The row in which ALL was typed is dropped; it names no warehouse and must not be left to be
    // saved.
    if (m_grid->activeRow().isValid())
        m_grid->cancelRowUpdate(m_grid->activeRow());
    try {
        perform(data().connection(),
                [&] { PQ::addAllWarehouses(data().connection(), productID()); });
    } catch (const DataServerError &e) {
        showError(dlg(), e);
    }
    m_s.common.setPointer(false);
    // Tab 0 hides the grid, and the next visit to the warehouse tab binds it again and reads the
    // new rows. The form's own controls catch up through m_followTab.
    SSTab1_Click(0);
    if (m_followTab)
        m_followTab();
}

bool ProductLogic::gridDelete()
{
    grid::EditableTreeModel &g = *m_grid;
    const QModelIndex active = g.activeRow();
    if (!m_gridShown || !active.isValid())
        return false;
    PgConnection &conn = data().connection();
    try {
        if (m_boundTab == 3) {
            if (!dlg().askYesNo(
                    QStringLiteral("Are you sure you want to delete this Warehouse from this "
                                   "Product?")))
                return false;
            // A row never saved has nothing to delete in the database; the requery alone removes
            // it from the grid.
            if (!g.isNewRow(active))
                PQ::deleteWarehouse(conn, g.value(active, QStringLiteral("WarehouseID")),
                                    productID());
            g.requery();
            return true;
        }
        if (m_boundTab == 7)
            return deleteUserDefined(conn);
        // Without a selection the active row is the one to delete.
        QList<QModelIndex> rows = g.selectedRows();
        if (rows.isEmpty())
            rows = {active};
        bool all = true;
        // Goes from the end of the list, so for rows given in grid order a deletion does not shift
        // those still to come. deleteRow stands left of && because a failure must not keep the
        // remaining rows from being tried.
        for (auto it = rows.crbegin(); it != rows.crend(); ++it)
            all = g.deleteRow(*it) && all;
        if (m_boundTab == 4) {
            m_serviceFeesChanged = true;
            Update_ReceiptServiceFees();
        }
        return all;
    } catch (const DataServerError &e) {
        showError(dlg(), e);
        return false;
    }
}

bool ProductLogic::deleteUserDefined(PgConnection &conn)
{
    if (!groupsTab(&conn).remove(*m_grid, m_selected.toLong()))
        return false;
    m_grid->requery();
    return true;
}

bool ProductLogic::userDefinedAvailable() const
{
    return bool(m_s.showModal) && hasForm(QStringLiteral("frmUserDefined"));
}

// A helper built anew for each call. The connection is needed for removing; add and open pass
// null.
lists::UserDefinedGroupsTab ProductLogic::groupsTab(PgConnection *conn) const
{
    return lists::UserDefinedGroupsTab(QStringLiteral("UserDefProduct"),
                                       {&dlg(), conn, m_s.showModal});
}

void ProductLogic::userDefinedAdd(int band)
{
    if (m_boundTab != 7 || !m_gridShown || !userDefinedAvailable())
        return;
    // The grid is read again only after the helper reports a change, so a cancelled dialog leaves
    // the rows and the position alone.
    if (groupsTab(nullptr).add(*m_grid, band, productID()))
        refreshGrid();
}

void ProductLogic::gridDoubleClick(const QModelIndex &row)
{
    if (m_boundTab != 7 || !m_gridShown || !row.isValid() || !userDefinedAvailable())
        return;
    if (groupsTab(nullptr).open(*m_grid, row, productID()))
        refreshGrid();
}

void ProductLogic::gridRightClick()
{
    // The menu command works with stored keys, so the record is saved before they are handed over.
    // A refused save shows no menu.
    if (!Save_Product())
        return;
    const QModelIndex active = m_grid->activeRow();
    if (m_boundTab == 4 && active.isValid() && m_s.popUpMenu)
        m_s.popUpMenu(QStringLiteral("AProductXSFee"), long(m_selected.toLong()),
                      long(m_grid->value(active, QStringLiteral("ServiceFeeID")).toLong()));
}

} // namespace quiv::desk::products
