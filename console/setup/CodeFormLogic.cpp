/*
 * Runs a code maintenance window over an editable grid with parent rows and, for some tables,
 * child rows, and calls the table's SetupRules at fixed points of loading, saving, adding and
 * deleting. The form loads itself on first use through touch(), so the form name and the statement
 * must be set before anything reaches the grid or a button. Pending rows are written by saveStep,
 * which leaves its outcome in m_writeFailed. The buttons, a change of row and closing the window
 * all decide from that flag. Grid signals and hooks report refusals while a save is running, and
 * their flags are read in the same pass.
 */
#include "console/setup/CodeFormLogic.h"

#include "client/GivenServers.h"
#include "client/RecordCommand.h"
#include "console/setup/CodeFormFields.h"
#include "console/setup/SetupLists.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/Dialogs.h"

#include <QScopedValueRollback>

namespace quiv::console::setup {

using namespace codeform;

namespace {

// The position is the button's index on the bar, so the entries at 2 and 4 must stay those of
// kNewCodeType and kNewCode.
const std::array<const char *, 5> kDesignedCaptions = {
    "       &Save and Close", "       &Delete", "     &New Code Type", "    &UnDo", "   New &Code"};

// Rows that other rows use cannot be deleted: per form name, the key column of the row and the
// rows that use it.
struct Refusal
{
    const char *passName;
    int band;
    const char *keyColumn;
    const char *usedBy; // a statement with the key as $1
    const char *message;
};

// The name must equal the form's PassName exactly. "Warehouse" stands here twice: band 0 is held
// by its locations, band 1 by the log details that use the location. The key is put into the
// statement as a number, so only tables with numeric keys fit.
const Refusal kRefusals[] = {
    {"ReceiptType", 0, "ReceiptTypeID", "SELECT LogID FROM tblLog WHERE ReceiptTypeID = $1",
     "There are Receipts that use this Originated code. Cannot Delete!"},
    {"Markup", 0, "MarkupID", "SELECT AgencyID FROM tblAgency WHERE MarkupID = $1",
     "There are Agencies that use this Mark Up code. Cannot Delete!"},
    {"Service Fee", 0, "ServiceFeeID", "SELECT AgencyID FROM tblAgency WHERE ServiceFeeID = $1",
     "There are Agencies that use this Service Fee. Cannot Delete!"},
    {"Misc Charge", 0, "MiscChargeID",
     "SELECT OrderMiscID FROM tblOrderMisc WHERE MiscChargeID = $1",
     "There are Order Misc Charges that use this Misc Charge code. Cannot Delete!"},
    {"Disposition Codes", 0, "DispositionID",
     "SELECT ProductID FROM tblProduct WHERE DispositionID = $1",
     "There are Products that use this disposition code. Cannot Delete!"},
    {"Unit of Measure", 0, "UnitMeasureID",
     "SELECT ProductID FROM tblProduct WHERE UnitMeasureID = $1",
     "There are Products that use this unit of measure. Cannot Delete!"},
    {"Product Category", 0, "ProductCatID",
     "SELECT ProductID FROM tblProduct WHERE ProductCatID = $1",
     "There are Products that use this product category. Cannot Delete!"},
    {"Warehouse", 0, "WarehouseID", "SELECT LocationID FROM tblLocation WHERE WarehouseID = $1",
     "There are Locations for this Warehouse. Cannot Delete!"},
    {"Warehouse", 1, "LocationID", "SELECT LogDetDetID FROM tblLogDetDet WHERE LocationID = $1",
     "There are Products that use this Location. Cannot Delete!"},
    {"User Defined Group", 0, "UserDefinedGroupID",
     "SELECT UserDefinedGroupID FROM tblUserDefined WHERE UserDefinedGroupID = $1",
     "There are User Defined values that use this User Defined Group. Cannot Delete!"},
    {"Nutrition Codes", 0, "NutritionID", "SELECT ProductID FROM tblProduct WHERE NutritionID = $1",
     "There are Products that use this Nutrition code. Cannot Delete!"},
};

// Covers a value that was never set, a database null and an empty text alike. Blanks count as a
// value here, unlike in isBlank.
bool isEmptyValue(const Variant &v) { return v.isEmpty() || v.isNull() || v.toString().isEmpty(); }

bool isBlank(const Variant &v) { return isEmptyValue(v) || v.toString().trimmed().isEmpty(); }

// The code users type and find a row by, per setup and band: one row per code, letter case
// ignored as the database compares it (under one parent row for a child band), and no row
// written without one.
struct CodeColumn
{
    const char *passName;
    int band;
    const char *column;
};

// A form and band without an entry gets no trimming of its code, no check for duplicates while
// typing and no refusal of a missing code.
const CodeColumn kCodeColumns[] = {
    {"General Codes", 0, "CodeTypeID"},
    {"General Codes", 1, "CodeID"},
    {"AdjReason", 0, "Code"},
    {"PrSecHar", 0, "Code"},
    {"Feeding America Donors", 0, "FADonorRef"},
    {"A2H Product Categories", 0, "A2HProdCatRef"},
    {"Product Category", 0, "ProductCatRef"},
    {"Branch", 0, "BranchRef"},
    {"Warehouse", 0, "WarehouseRef"},
    {"Warehouse", 1, "LocationRef"},
    {"Unit of Measure", 0, "UnitMeasureRef"},
    {"Disposition Codes", 0, "DispositionName"},
    {"Misc Charge", 0, "MiscChargeRef"},
    {"Service Fee", 0, "ServiceFeeRef"},
    {"Markup", 0, "MarkupName"},
    {"ReceiptType", 0, "ReceiptTypeName"},
    {"Schedule Locations", 0, "SchedLocatRef"},
    {"Bank Cash Accts", 0, "CashAcct"},
    {"User Defined Group", 0, "GroupName"},
};

const QString kNoCode =
    QStringLiteral("This row has no code yet. Please enter its code, or press UnDo to drop the "
                   "row.");

} // namespace

CodeFormLogic::CodeFormLogic(SetupServices services) : m_s(std::move(services))
{
    // The first five buttons are the designed ones. The others start without a caption and
    // disabled, as they only fill space.
    for (int i = 0; i < kButtons; ++i) {
        m_buttons[i].caption = i < 5 ? QString::fromLatin1(kDesignedCaptions[i]) : QString();
        m_buttons[i].enabled = i < 5;
    }
    // The grid reports failures by signal and not by exception. These two handlers turn them into
    // a message and a flag that saveStep and its callers read.
    QObject::connect(&m_grid, &grid::EditableTreeModel::dataError, &m_grid,
                     [this](const QString &message) { onDataError(message); });
    QObject::connect(&m_grid, &grid::EditableTreeModel::valueRefused, &m_grid,
                     [this](const QString &message) { refuseValue(message); });
}

// The first entry for this form and band wins. An empty result means that the band has no code
// column, and callers must allow for it.
QString CodeFormLogic::codeColumn(int band) const
{
    for (const CodeColumn &c : kCodeColumns)
        if (c.band == band && m_source.PassName == QLatin1String(c.passName))
            return QString::fromLatin1(c.column);
    return {};
}

// The flag matters as much as the message: when saveStep commits the open cell, this is how it
// learns that the typed text was turned down.
void CodeFormLogic::refuseValue(const QString &message)
{
    m_valueRefused = true;
    dlg().inform(message, m_caption, Dialogs::Icon::Warning);
}

CodeFormLogic::~CodeFormLogic() = default;

Dialogs &CodeFormLogic::dlg() const { return client::dialogsOf(m_s.dialogs); }

clsDataServer &CodeFormLogic::data() const { return client::businessServer(m_s.data); }

PgConnection &CodeFormLogic::conn() const { return data().connection(); }

// Form_Load sets m_loaded at its start, so rules that call grid() or button() while the form loads
// pass through here without starting a second load.
void CodeFormLogic::touch()
{
    if (!m_loaded && !m_loading)
        Form_Load();
}

void CodeFormLogic::setCaption(const QString &caption)
{
    touch();
    m_caption = caption;
}

// An index outside the bar gets a shared spare button, so callers such as hideButton can set its
// fields without a range check of their own.
CodeFormLogic::Button &CodeFormLogic::button(int index)
{
    touch();
    static Button none;
    return index >= 0 && index < kButtons ? m_buttons[index] : none;
}

void CodeFormLogic::hideButton(int index) { button(index).visible = false; }

grid::EditableTreeModel &CodeFormLogic::grid()
{
    touch();
    return m_grid;
}

void CodeFormLogic::Form_Load()
{
    // Goes back to its former value on every way out, including the early return when beforeBind
    // declines.
    const QScopedValueRollback loading(m_loading, true);
    m_loaded = true;
    // The rules are chosen before the hooks are set, because the hooks call them without a null
    // check.
    m_rules = rulesFor(m_source.PassName);
    // Setup money is shown to a tenth of a cent: service fees and markups are rates per pound.
    m_grid.setMoneyDecimals(3);
    grid::EditableTreeModel::Hooks hooks;
    hooks.beforeCellUpdate = [this](const QModelIndex &row, const QString &key,
                                    const Variant &value) {
        return beforeCellUpdate(row, key, value);
    };
    hooks.beforeRowUpdate = [this](const QModelIndex &row) {
        m_rules->beforeRowUpdate(*this, row);
    };
    // While a row is being undone, a row the grid reports as inserted is not one the user added,
    // so the rules are not told.
    hooks.afterRowInsert = [this](const QModelIndex &row) {
        if (!m_undoing)
            m_rules->afterRowInsert(*this, row);
    };
    hooks.afterRowUpdate = [this](const QModelIndex &row) { m_rules->afterRowUpdate(*this, row); };
    m_grid.setHooks(hooks);

    try {
        // When the rules answer false, loading ends here: no rows are bound, and neither afterBind
        // nor the settings of the Delete button below are reached.
        if (!m_rules->beforeBind(*this))
            return;
    } catch (const DataServerError &e) {
        // The table's preparation failed: the window opens all the same.
        qWarning("setup %s: %s", qPrintable(m_source.PassName), qPrintable(e.display()));
    }

    // From here each step stands alone.
    try {
        m_grid.setConnection(&conn());
        m_grid.setSpelling(columnSpelling(m_source.PassSQL));
        m_grid.bind(m_source.PassSQL);
    } catch (const DataServerError &e) {
        dlg().inform(failureText(m_s, QStringLiteral("Reading the rows of this window"), e),
                     m_caption, Dialogs::Icon::Critical);
    }
    m_grid.collapseAll();
    m_grid.setColumnHidden(1, QStringLiteral("CodeTypeID"), true);
    // A code keeps no blanks around it, so that " CS" and "CS" are one code.
    for (int band = 0; band < m_grid.bandCount(); ++band)
        if (const QString code = codeColumn(band); !code.isEmpty())
            m_grid.setColumnTrimmed(band, code, true);
    // The table's own rules come after the general column settings, so what they set on the grid
    // is what stays.
    try {
        m_rules->afterBind(*this);
    } catch (const DataServerError &e) {
        qWarning("setup %s: %s", qPrintable(m_source.PassName), qPrintable(e.display()));
    }
    if (!m_s.allowCodeDelete)
        m_buttons[client::kDelete].visible = false;
    // Warehouses keep their Delete button even where deleting codes is not allowed. This comes
    // last, so it also overrides a rule that hid the button in afterBind.
    if (m_source.PassName == QLatin1String("Warehouse"))
        m_buttons[client::kDelete].visible = true;
}

void CodeFormLogic::Form_Activate()
{
    touch();
    if (m_caption == QLatin1String("Schedule Locations Maintenance")
        || m_source.PassName == QLatin1String("Server Printers")) {
        // The list is read again at each activation, so warehouses added in the meantime appear.
        // The old list is removed only after the read has succeeded; a failed read leaves it in
        // use.
        try {
            Recordset rows;
            data().GetRst_Static(QStringLiteral("SELECT WarehouseID, WarehouseName FROM "
                                                "tblWarehouse ORDER BY WarehouseID"),
                                 rows);
            grid::ValueList list;
            for (int r = 0; r < rows.RecordCount(); ++r)
                list.items.append({rows.value(r, 0), rows.value(r, 1).toString()});
            m_grid.removeValueList(QStringLiteral("lstWHSE"));
            m_grid.setValueList(QStringLiteral("lstWHSE"), list);
            m_grid.setColumnStyle(0, QStringLiteral("WarehouseID"), grid::ColumnStyle::DropDown);
            m_grid.setColumnValueList(0, QStringLiteral("WarehouseID"), QStringLiteral("lstWHSE"));
        } catch (const DataServerError &e) {
            qWarning("setup %s: warehouse list: %s", qPrintable(m_source.PassName),
                     qPrintable(e.display()));
        }
    }
    try {
        m_rules->activated(*this);
    } catch (const DataServerError &e) {
        qWarning("setup %s: %s", qPrintable(m_source.PassName), qPrintable(e.display()));
    }
}

void CodeFormLogic::onDataError(const QString &message)
{
    // updateRow may report its failure through this signal, so the flag can be set in the middle
    // of saveStep.
    m_writeFailed = true;
    dlg().inform(message, QStringLiteral("Data Error"), Dialogs::Icon::Critical);
}

// Writes what is pending and then lets the rules check and complete it. The result is only the
// rules' verdict; a failed or refused row is told by m_writeFailed, so a caller that must know
// both has to look at both.
bool CodeFormLogic::saveStep()
{
    touch();
    m_writeFailed = false;
    m_keepRow = false;
    m_written.clear();
    m_valueRefused = false;
    // Text still in the open editor must reach the grid first, or it would be missing from the
    // save. Committing it runs beforeCellUpdate, which may refuse it and set m_valueRefused.
    if (m_view.commitEdit)
        m_view.commitEdit();
    QPersistentModelIndex failed;
    if (m_valueRefused) {
        // What was typed was refused with a message: the row waits for the user, as it is.
        m_writeFailed = true;
        m_keepRow = true;
    } else if (m_grid.isBound()) {
        // The active row first: it is the one under edit.
        QList<QPersistentModelIndex> rows;
        const QModelIndex active = m_grid.activeRow();
        if (m_grid.isPending(active))
            rows.append(active);
        for (const QModelIndex &row : m_grid.allRows())
            if (row != active && m_grid.isPending(row))
                rows.append(row);
        for (const QPersistentModelIndex &row : std::as_const(rows)) {
            // An earlier write may have removed this row or left it with nothing to write.
            if (!row.isValid() || !m_grid.isPending(row))
                continue;
            // A row without a code is not sent to the database. m_keepRow leaves it as typed, so
            // that the user can complete it.
            if (refusedBeforeWrite(row)) {
                m_writeFailed = true;
                m_keepRow = true;
                break;
            }
            // The first failure ends the writing. With A, B and C pending and B failing, A is in
            // m_written, B is undone below and C stays pending.
            if (!m_grid.updateRow(row)) {
                m_writeFailed = true;
                failed = row;
                break;
            }
            if (row.isValid())
                m_written.append(row);
        }
    }
    bool accepted = true;
    // The rules are asked even when a row failed. If the check itself breaks off with a database
    // error, the user is told and the save still counts as accepted.
    try {
        accepted = m_rules->checkAfterWrite(*this);
    } catch (const DataServerError &e) {
        dlg().inform(failureText(m_s, QStringLiteral("Checking the saved rows"), e), m_caption,
                     Dialogs::Icon::Critical);
    }
    // Only a row whose write failed is set back, and only after the rules have had their look at
    // it. With m_undoing set, beforeCellUpdate lets the old values return unchecked.
    if (m_writeFailed && !m_keepRow && failed.isValid()) {
        const QScopedValueRollback undoing(m_undoing, true);
        m_grid.cancelRowUpdate(failed);
    }
    // Runs after failed saves too, so rules that act here cannot take it as a sign of success.
    try {
        m_rules->afterSave(*this);
    } catch (const DataServerError &e) {
        dlg().inform(failureText(m_s, QStringLiteral("Completing the saved rows"), e), m_caption,
                     Dialogs::Icon::Critical);
    }
    return accepted;
}

bool CodeFormLogic::refusedBeforeWrite(const QModelIndex &row)
{
    // Only a changed code cell is judged. A row whose blank code was not touched can still be
    // saved for its other cells.
    const QString code = codeColumn(m_grid.bandOf(row));
    if (code.isEmpty() || !m_grid.isChanged(row, code) || !isBlank(m_grid.value(row, code)))
        return false;
    // A new row that nobody typed into goes away unwritten.
    if (m_grid.isBlankNewRow(row))
        return false;
    dlg().inform(kNoCode, m_caption, Dialogs::Icon::Warning);
    // The cursor goes to the missing code and the editor opens, so the user can type it straight
    // after the message.
    m_grid.setActiveRow(row);
    m_grid.setActiveColumn(code);
    if (m_view.editActiveCell)
        m_view.editActiveCell();
    return true;
}

// True means that the window is to close. That can come from Save and Close, or from a rule that
// handles Delete itself; the other commands return false.
bool CodeFormLogic::cmdAction_Click(int index)
{
    touch();
    switch (index) {
    case client::kSaveAndClose:
        return saveStep() && !m_writeFailed;
    case client::kDelete: {
        bool close = false;
        // While the rules handle Delete, a request to close is only noted and then returned as the
        // result, so the window does not close in the middle of the call. The window's own
        // function must be put back afterwards, since the temporary one refers to a local
        // variable.
        const View view = m_view;
        m_view.closeWindow = [&close] { close = true; };
        const bool handled = m_rules->deleteButton(*this);
        m_view.closeWindow = view.closeWindow;
        if (handled)
            return close;
        if (m_grid.selectedRows().size() > 1) {
            dlg().inform(QStringLiteral("Select only one row to be deleted!"), {},
                         Dialogs::Icon::None);
            return false;
        }
        if (!dlg().askYesNo(QStringLiteral("Deleting codes can have a major adverse affect on "
                                           "your data! \n\nAre you sure you want to delete these "
                                           "codes?")))
            return false;
        // A second question follows in there, so the row goes only after two answers of Yes.
        deleteSelectedRows();
        // saveStep clears m_writeFailed at its start, so the test below speaks of this save and
        // not of the deletion, which reads the rows again itself when it fails.
        saveStep();
        if (m_writeFailed)
            requery();
        return false;
    }
    case kNewCodeType: {
        // Pending rows are stored first. If that fails, no new row is added and the user stays
        // with the failed one.
        saveStep();
        if (m_writeFailed || !m_grid.isBound())
            return false;
        m_rules->beforeRowInsert(*this);
        // The column is chosen before the row is added, so that the editor then opens in the code
        // cell.
        startNewRowAt(0);
        const QModelIndex row = m_grid.addRow(0);
        if (!row.isValid())
            return false;
        m_rules->afterNewParentRow(*this, row);
        if (m_view.editActiveCell)
            m_view.editActiveCell();
        return false;
    }
    case client::kUndo: {
        // Undo takes back the whole active row, and the checks on typed values must not stand in
        // its way.
        const QScopedValueRollback undoing(m_undoing, true);
        m_grid.cancelRowUpdate(m_grid.activeRow());
        return false;
    }
    case kNewCode: {
        // Rules that make the child row themselves answer true, and the general path, including
        // its save, is skipped.
        if (m_rules->newChildButton(*this))
            return false;
        saveStep();
        if (m_writeFailed || m_grid.bandCount() < 2)
            return false;
        // A new code always goes under a parent row. With a child row active, its parent is taken,
        // so the new row becomes a sibling of the active one.
        QModelIndex parent = m_grid.activeRow();
        if (m_grid.parentRow(parent).isValid())
            parent = m_grid.parentRow(parent);
        if (!parent.isValid()) {
            // Nothing chosen yet (as when the window has just opened): say what to do.
            dlg().inform(QStringLiteral("Choose the row the new code belongs under, then click "
                                        "New Code."),
                         {}, Dialogs::Icon::Information);
            return false;
        }
        m_rules->beforeRowInsert(*this);
        startNewRowAt(1);
        if (m_grid.addRow(1, parent).isValid() && m_view.editActiveCell)
            m_view.editActiveCell();
        return false;
    }
    default:
        return false;
    }
}

void CodeFormLogic::startNewRowAt(int band)
{
    // A new row is typed from its code, else from its first shown cell.
    QString column = codeColumn(band);
    if (column.isEmpty() && !m_grid.visibleColumns(band).isEmpty())
        column = m_grid.columnKey(band, m_grid.visibleColumns(band).first());
    m_grid.setActiveColumn(column);
}

bool CodeFormLogic::QueryUnload()
{
    // A form that was never loaded has nothing to save. Without this test, saveStep would load it
    // just to close it.
    if (!m_loaded)
        return true;
    const bool accepted = saveStep();
    return accepted && !m_writeFailed;
}

void CodeFormLogic::DblClick(const QModelIndex &row)
{
    // Only a parent row opens or closes; a double click on a child row does nothing.
    QModelIndex parent = m_grid.parentRow(row).isValid() ? QModelIndex() : row;
    if (parent.isValid())
        m_grid.setExpanded(parent, !m_grid.isExpanded(parent));
}

// True reports that the save failed, the opposite sense of QueryUnload. The rules' verdict is not
// part of it.
bool CodeFormLogic::BeforeRowDeactivate()
{
    saveStep();
    return m_writeFailed;
}

// Does the same as the UnDo button: the whole active row is taken back, not just the cell being
// edited.
void CodeFormLogic::EscapeInEdit()
{
    const QScopedValueRollback undoing(m_undoing, true);
    m_grid.cancelRowUpdate(m_grid.activeRow());
}

// A single selected row comes before the active one. With none or several selected, the active row
// is the answer.
QModelIndex CodeFormLogic::rowToDelete() const
{
    const QList<QModelIndex> selected = m_grid.selectedRows();
    return selected.size() == 1 ? selected.first() : m_grid.activeRow();
}

// Returns the message that forbids the deletion, or an empty string. The table of users is asked
// first, and the form's own rules only when it finds none. Database errors pass through to
// deleteSelectedRows, which then deletes nothing.
QString CodeFormLogic::deletionRefusal(const QModelIndex &row) const
{
    const int band = m_grid.bandOf(row);
    for (const Refusal &r : kRefusals) {
        // Bands count only as parent or child here, so an entry with band 1 holds for each band
        // below the first.
        if (m_source.PassName != QLatin1String(r.passName) || (r.band == 0) != (band == 0))
            continue;
        // The key of the row being deleted (a row not stored yet is used by nothing).
        const Variant key = m_grid.storedValue(row, QString::fromLatin1(r.keyColumn));
        if (isEmptyValue(key))
            break;
        Recordset users;
        // One row is enough to refuse, hence the limit. For a warehouse stored with key 12 the
        // statement ends in "WHERE WarehouseID = 12 LIMIT 1".
        data().GetRst_Static(
            QString::fromLatin1(r.usedBy).replace(QStringLiteral("$1"), sql::number(key.toLong()))
                + QStringLiteral(" LIMIT 1"),
            users);
        if (!users.eof())
            return QString::fromLatin1(r.message);
        break;
    }
    return m_rules ? m_rules->deletionRefusal(const_cast<CodeFormLogic &>(*this), row) : QString();
}

// Deletes the selected row, or the active one when nothing is selected. True comes back only when
// the grid has deleted it; a refusal, an answer of No or a failure gives false.
bool CodeFormLogic::deleteSelectedRows()
{
    QList<QModelIndex> rows = m_grid.selectedRows();
    if (rows.isEmpty() && m_grid.activeRow().isValid())
        rows.append(m_grid.activeRow());
    if (rows.isEmpty())
        return false;
    if (rows.size() >= 2) {
        dlg().inform(QStringLiteral("You can only delete one row at a time!"), {},
                     Dialogs::Icon::Information);
        return false;
    }
    // Kept as a persistent index because messages and a question come before the deletion. If the
    // row goes away meanwhile, the index turns invalid and the test after the question stops here.
    const QPersistentModelIndex row(rows.first());
    try {
        const QString refusal = deletionRefusal(row);
        if (!refusal.isEmpty()) {
            dlg().inform(refusal, {}, Dialogs::Icon::Information);
            return false;
        }
    } catch (const DataServerError &e) {
        dlg().inform(failureText(m_s, QStringLiteral("Checking what uses this row"), e), m_caption,
                     Dialogs::Icon::Critical);
        return false;
    }
    if (!dlg().askYesNo(QStringLiteral("You have selected 1 row for deletion.\nChoose Yes to "
                                       "delete the row or No to exit."),
                        QStringLiteral("Delete Rows")))
        return false;
    if (!row.isValid())
        return false;
    // After a failed deletion the rows are read again, so that the grid shows what the database
    // holds.
    if (!m_grid.deleteRow(row)) {
        requery();
        return false;
    }
    return true;
}

void CodeFormLogic::CellActivated(const QModelIndex &row, const QString &key)
{
    // This runs as the user moves through the grid, so a database error is only logged and does
    // not interrupt with a message.
    try {
        m_rules->cellActivated(*this, row, key);
    } catch (const DataServerError &e) {
        qWarning("setup %s: %s", qPrintable(m_source.PassName), qPrintable(e.display()));
    }
}

void CodeFormLogic::CellLeaving(const QModelIndex &row, const QString &key)
{
    m_rules->cellLeaving(*this, row, key);
}

void CodeFormLogic::AfterListPick(const QModelIndex &row, const QString &key)
{
    // The rules see the picked value before the cursor moves on, while this cell is still the
    // current one.
    m_rules->listPicked(*this, row, key);
    if (m_view.moveToNextCell)
        m_view.moveToNextCell();
}

void CodeFormLogic::requery()
{
    if (!m_grid.isBound())
        return;
    try {
        m_grid.requery();
        // The rules get their turn after each successful reading, to set up again what depends on
        // the rows.
        m_rules->afterRequery(*this);
    } catch (const DataServerError &e) {
        dlg().inform(failureText(m_s, QStringLiteral("Reading the rows again"), e), m_caption,
                     Dialogs::Icon::Critical);
    }
}

// Decides whether a typed value may enter the cell; false keeps the old one. The order matters:
// undoing passes first, duplicates are checked on every form, and the remaining checks hold only
// where the rules ask for them.
bool CodeFormLogic::beforeCellUpdate(const QModelIndex &row, const QString &key,
                                     const Variant &value)
{
    if (m_undoing)
        return true;
    // A code another row of the band holds (under the same parent row for a child band) is
    // refused at once; the database refuses the rows this window has not read.
    const int band = m_grid.bandOf(row);
    const QString code = codeColumn(band);
    // Compared without outer blanks, as the column stores it: typing " CS" is refused when another
    // row holds "CS".
    const QString typed = isBlank(value) ? QString() : value.toString().trimmed();
    if (!typed.isEmpty() && key.compare(code, Qt::CaseInsensitive) == 0
        && m_grid.otherRowWith(row, key, typed).isValid()) {
        refuseValue(grid::EditableTreeModel::duplicateMessage({typed}));
        return false;
    }
    if (!m_rules->keyRulesApply())
        return true;
    // The stored value decides, not the one shown. A key can be retyped freely until its row has
    // been written.
    const Variant stored = m_grid.storedValue(row, key);
    if (isEmptyValue(stored))
        return true;
    // A stored code type is refused without a message, whereas a stored CodeID explains itself to
    // the user.
    if (key.compare(QLatin1String("CodeTypeID"), Qt::CaseInsensitive) == 0)
        return false;
    if (key.compare(QLatin1String("CodeID"), Qt::CaseInsensitive) == 0) {
        dlg().inform(QStringLiteral("This data cannot be changed once it is added. Change the "
                                    "code name instead!"),
                     {}, Dialogs::Icon::Information);
        return false;
    }
    // This is only a warning: the new OnHold value is accepted.
    if (key.compare(QLatin1String("OnHold"), Qt::CaseInsensitive) == 0)
        dlg().inform(QStringLiteral("Setting the OnHold flag does not update the product on hold "
                                    "until the product is moved into this location!"),
                     {}, Dialogs::Icon::Warning);
    return true;
}

} // namespace quiv::console::setup
