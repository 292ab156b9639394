/*
 * Runs the two-level grid of statistics groups (band 0) and their stat lines (band 1) without
 * touching widgets; the view is reached through two optional callbacks. Edits pass through the
 * grid's hooks, which refuse duplicate codes and fill in new rows, and then wait as pending rows
 * until writeRow sends them to the database. Saving, adding a row and switching the inactive
 * filter all go through saveAll first, so a refused row stops the command. The filter text is the
 * one piece of state behind both the query and the Hide/Show caption.
 */
#include "console/setup/StatGroupLogic.h"

#include "client/GivenServers.h"
#include "client/Twips.h"
#include "console/setup/SetupLists.h"
#include "console/setup/StatGroupFields.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv::console::setup {

using namespace statgroup;

namespace {

// Indexed by StatGroupCommand, so the order must follow that enum. Entry 4 is the caption while
// inactive lines are shown; buttonCaption replaces it while they are hidden.
const char *const kCaptions[StatGroupLogic::kButtons] = {
    "       &New Group",     "       &Add Stat", "       &Save and Close", "       &Delete",
    "       &Hide Inactive", "       &Expand",   "       &Collapse"};

} // namespace

// The hooks and the connection capture `this`, so the object has to stay at one address for as
// long as its grid lives. They are set before the first bind so that rows are under these rules
// from the start.
StatGroupLogic::StatGroupLogic(SetupServices services) : m_s(std::move(services))
{
    grid::EditableTreeModel::Hooks hooks;
    hooks.beforeCellUpdate = [this](const QModelIndex &row, const QString &key,
                                    const Variant &value) {
        return beforeCellUpdate(row, key, value);
    };
    hooks.afterRowInsert = [this](const QModelIndex &row) { afterRowInsert(row); };
    m_grid.setHooks(hooks);
    m_grid.setSpelling(columnSpelling());
    QObject::connect(
        &m_grid, &grid::EditableTreeModel::dataError, &m_grid, [this](const QString &message) {
            dlg().inform(message, QStringLiteral("Data Error"), Dialogs::Icon::Critical);
        });
}

Dialogs &StatGroupLogic::dlg() const { return client::dialogsOf(m_s.dialogs); }

// An index outside 0 to 6 gives an empty caption.
QString StatGroupLogic::buttonCaption(int index) const
{
    if (index == kHideInactive && hidingInactive())
        return QStringLiteral("       Show &Inactive");
    return index >= 0 && index < kButtons ? QString::fromLatin1(kCaptions[index]) : QString();
}

// Starts without a filter, so inactive lines are visible after each load whatever was chosen
// before.
void StatGroupLogic::Form_Load()
{
    m_filter.clear();
    ShowStatGroups();
}

// Reads everything anew, which is why the Hide/Show command saves pending rows before calling it.
// An error at one statement skips the rest of the setup and is told to the user, not passed on.
void StatGroupLogic::ShowStatGroups()
{
    try {
        m_grid.setConnection(&client::businessServer(m_s.data).connection());
        // The filter goes in at %1 and brings its own trailing blank: "WHERE Inactive=0 " yields
        // "FROM tblStatXGroup WHERE Inactive=0 ORDER BY ...", an empty filter yields "FROM
        // tblStatXGroup ORDER BY ...". It applies to the lines alone, so a group whose lines are
        // all inactive still appears, with nothing under it.
        m_grid.bind(QStringLiteral(
                        "SHAPE {SELECT tblCode.CodeTypeID, tblCode.CodeID AS \"StatGroup\", "
                        "tblCode.CodeName AS \"GroupName\" FROM tblCode WHERE "
                        "tblCode.CodeTypeID='AgStatGroup' ORDER BY tblCode.CodeName } AS Hdr "
                        "APPEND ({SELECT tblStatXGroup.StatGroup, tblStatXGroup.StatCode, "
                        "tblStatXGroup.Inactive FROM tblStatXGroup %1ORDER BY "
                        "tblStatXGroup.StatCode} AS Det RELATE 'StatGroup' TO 'StatGroup') AS Det ")
                        .arg(m_filter));
        Recordset stats;
        m_s.data->GetRst_Static(QStringLiteral("SELECT tblCode.CodeTypeID, tblCode.CodeID AS "
                                               "Stat, tblCode.CodeName As StatName FROM tblCode "
                                               "WHERE tblCode.CodeTypeID='AgStatCat' ORDER BY "
                                               "tblCode.CodeName "),
                                stats);
        grid::ValueList list;
        // Column 1 of the query is the code that gets stored and column 2 the name that is shown;
        // column 0, the code type, is the same in each row and is not used.
        for (int r = 0; r < stats.RecordCount(); ++r)
            list.items.append(
                {Variant(stats.value(r, 1).toString()), stats.value(r, 2).toString()});
        // This runs again at each filter change, so the list of the previous run is taken out
        // first.
        m_grid.removeValueList(QStringLiteral("Stat"));
        m_grid.setValueList(QStringLiteral("Stat"), list);
        m_grid.setColumnHidden(0, QStringLiteral("CodeTypeID"), true);
        m_grid.setColumnStyle(1, QStringLiteral("StatCode"), grid::ColumnStyle::DropDownList);
        m_grid.setColumnValueList(1, QStringLiteral("StatCode"), QStringLiteral("Stat"));
        m_grid.setColumnWidth(1, QStringLiteral("StatCode"), 2500 / client::kTwipsPerPixel);
        // The line's StatGroup merely repeats the code of the group above it, through which the
        // two bands are related.
        m_grid.setColumnHidden(1, QStringLiteral("StatGroup"), true);
    } catch (const DataServerError &e) {
        dlg().inform(failureText(m_s, QStringLiteral("Reading the groups"), e), kCaption,
                     Dialogs::Icon::Critical);
    }
}

QString StatGroupLogic::codeColumn(const QModelIndex &row) const
{
    return m_grid.bandOf(row) == 0 ? QStringLiteral("StatGroup") : QStringLiteral("StatCode");
}

// Returning false refuses the typed value, after a message. The duplicate test applies to both
// bands, the test against changing a stored code to groups alone.
bool StatGroupLogic::beforeCellUpdate(const QModelIndex &row, const QString &key,
                                      const Variant &value)
{
    // A group once, and a category once in its group.
    const QString typed = value.toString();
    // A blank value is let through here, so clearing two cells is not reported as a duplicate;
    // writeRow deals with a missing code later.
    if (key.compare(codeColumn(row), Qt::CaseInsensitive) == 0 && !typed.trimmed().isEmpty()
        && m_grid.otherRowWith(row, key, typed).isValid()) {
        dlg().inform(grid::EditableTreeModel::duplicateMessage({m_grid.displayText(
                         m_grid.bandOf(row), m_grid.columnIndex(m_grid.bandOf(row), key), value)}),
                     kCaption, Dialogs::Icon::Warning);
        return false;
    }
    // A group's code is what agencies and lines hold: it stays once stored.
    const Variant stored = m_grid.storedValue(row, key);
    // A group whose code has not been stored yet can still be corrected. The category of a line is
    // not held fast by this test.
    if (m_grid.bandOf(row) == 0 && key.compare(QLatin1String("StatGroup"), Qt::CaseInsensitive) == 0
        && !stored.isEmpty() && !stored.isNull()) {
        dlg().inform(QStringLiteral("This data cannot be changed once it is added. Change the "
                                    "code name instead!"),
                     {}, Dialogs::Icon::Information);
        return false;
    }
    return true;
}

// Fills in what the user does not type and puts the cursor on the code column. Without the type
// AgStatGroup a new group would not be found by the query of ShowStatGroups.
void StatGroupLogic::afterRowInsert(const QModelIndex &row)
{
    if (m_grid.bandOf(row) == 0) {
        m_grid.setValue(row, QStringLiteral("CodeTypeID"), QStringLiteral("AgStatGroup"));
        m_grid.setActiveColumn(QStringLiteral("StatGroup"));
    } else {
        // An explicit 0, because a null would not satisfy the filter "Inactive=0" and the new line
        // would vanish when inactive lines are hidden.
        m_grid.setValue(row, QStringLiteral("Inactive"), Variant(0));
        m_grid.setActiveColumn(QStringLiteral("StatCode"));
    }
}

// A row with nothing pending counts as written, so callers can pass whichever row is active. On a
// missing code the cursor goes back to the code cell and its editor opens.
bool StatGroupLogic::writeRow(const QModelIndex &row)
{
    if (!m_grid.isPending(row))
        return true;
    const QString code = codeColumn(row);
    const Variant v = m_grid.value(row, code);
    // A blank new row is not asked for its code; it goes to updateRow as it is.
    if (!m_grid.isBlankNewRow(row) && m_grid.isChanged(row, code)
        && (v.isNull() || v.isEmpty() || v.toString().trimmed().isEmpty())) {
        dlg().inform(m_grid.bandOf(row) == 0
                         ? QStringLiteral("This group has no code yet. Please enter its code.")
                         : QStringLiteral("Please choose the stat of this line."),
                     kCaption, Dialogs::Icon::Warning);
        m_grid.setActiveRow(row);
        m_grid.setActiveColumn(code);
        if (m_view.editActiveCell)
            m_view.editActiveCell();
        return false;
    }
    return m_grid.updateRow(row);
}

bool StatGroupLogic::saveAll()
{
    // Text still in the cell editor is not yet in the model; without this the last thing typed
    // would be left out of the save.
    if (m_view.commitEdit)
        m_view.commitEdit();
    // Collected before writing, since a write can change the model under a running loop.
    // Persistent indexes follow their rows, and one that has become invalid is skipped.
    QList<QPersistentModelIndex> rows;
    for (const QModelIndex &row : m_grid.allRows())
        if (m_grid.isPending(row))
            rows.append(row);
    // Stops at the first refusal. Of three pending rows with the second refused, the first stays
    // written and the third stays pending.
    for (const QPersistentModelIndex &row : std::as_const(rows))
        if (row.isValid() && !writeRow(row))
            return false;
    return true;
}

// The sense is the reverse of writeRow: true holds the cursor on the row.
bool StatGroupLogic::BeforeRowDeactivate()
{
    if (m_view.commitEdit)
        m_view.commitEdit();
    return !writeRow(m_grid.activeRow());
}

void StatGroupLogic::DblClick(const QModelIndex &row)
{
    if (m_grid.bandOf(row) == 0)
        m_grid.setExpanded(row, !m_grid.isExpanded(row));
}

// Returns true for Save and Close alone, and then only when saveAll wrote everything; a refusal
// keeps the window open.
bool StatGroupLogic::cmdAction_Click(int index)
{
    switch (index) {
    case kNewGroup:
    case kAddStat: {
        if (!saveAll())
            return false;
        QModelIndex parent = m_grid.activeRow();
        // With a stat line active its group becomes the parent, so Add Stat adds a sibling of that
        // line. With a group active the group itself is used.
        if (m_grid.parentRow(parent).isValid())
            parent = m_grid.parentRow(parent);
        if (index == kAddStat && !parent.isValid()) {
            // No group to add the line to (as when the window has just opened).
            dlg().inform(
                QStringLiteral("Choose the group to add the stat to, then click Add Stat."),
                kCaption, Dialogs::Icon::Information);
            return false;
        }
        const QModelIndex row = index == kNewGroup ? m_grid.addRow(0) : m_grid.addRow(1, parent);
        if (row.isValid() && m_view.editActiveCell)
            m_view.editActiveCell();
        return false;
    }
    case kSaveAndClose:
        return saveAll();
    case kDelete:
        deleteSelected();
        return false;
    case kHideInactive:
        if (!saveAll())
            return false;
        // An empty filter means that inactive lines are shown, so this assignment toggles the
        // state and buttonCaption follows it.
        m_filter = hidingInactive() ? QString() : QStringLiteral("WHERE Inactive=0 ");
        ShowStatGroups();
        return false;
    case kExpand:
        m_grid.expandAll();
        return false;
    case kCollapse:
        m_grid.collapseAll();
        return false;
    default:
        return false;
    }
}

// Takes exactly one selected row, checks in the database that nothing uses it, asks, and then
// deletes. A failure during the checks refuses the deletion.
bool StatGroupLogic::deleteSelected()
{
    const QList<QModelIndex> rows = m_grid.selectedRows();
    if (rows.isEmpty())
        return false;
    if (rows.size() > 1) {
        dlg().inform(QStringLiteral("You can only delete one line at a time."), {},
                     Dialogs::Icon::None);
        return false;
    }
    // Persistent, because messages and a question come between here and the deletion; its validity
    // is tested again at the end.
    const QPersistentModelIndex row(rows.first());
    // A row that was never stored cannot be in use, so it goes straight to the question.
    if (!m_grid.isNewRow(row)) {
        try {
            PgConnection &c = m_s.data->connection();
            // True, after its message, when the count of `sql` is above 0.
            const auto used = [&](const QString &sql, const QList<Variant> &keys,
                                  const QString &message) {
                // COUNT returns one row even when nothing matches, so the first field can be read
                // without testing for the end.
                if (c.query(sql, keys).Fields(0).toLong() <= 0)
                    return false;
                dlg().inform(message, {}, Dialogs::Icon::None);
                return true;
            };
            if (m_grid.bandOf(row) == 0) {
                // Agencies and lines refer to the code as stored, so the check takes that value
                // and not what the cell currently holds.
                const Variant group = m_grid.storedValue(row, QStringLiteral("StatGroup"));
                if (used(QStringLiteral("SELECT COUNT(*) AS noAgy FROM tblAgency WHERE "
                                        "StatGroup = $1"),
                         {group},
                         QStringLiteral("Can not delete this group, agencies are using this.")))
                    return false;
                // Lines hidden as inactive count too.
                if (m_grid.childRowCount(row) > 0
                    || !c.query(QStringLiteral("SELECT 1 FROM tblStatXGroup WHERE StatGroup = "
                                               "$1 LIMIT 1"),
                                {group})
                            .eof()) {
                    dlg().inform(QStringLiteral("You must delete stat lines first"), {},
                                 Dialogs::Icon::None);
                    return false;
                }
            } else {
                // Agency details are matched on group and category together: the same stat used
                // under another group does not block this line.
                const Variant group = m_grid.storedValue(row, QStringLiteral("StatGroup"));
                const Variant stat = m_grid.storedValue(row, QStringLiteral("StatCode"));
                if (used(QStringLiteral("SELECT Count(*) AS noStats FROM tblAgencyStatsDetl "
                                        "WHERE StatGroup = $1 AND StatCatID = $2"),
                         {group, stat},
                         QStringLiteral("Can not delete this stat, agencies are using this. Make "
                                        "the stat inactive instead.")))
                    return false;
            }
        } catch (const DataServerError &e) {
            dlg().inform(failureText(m_s, QStringLiteral("Checking what uses this row"), e),
                         kCaption, Dialogs::Icon::Critical);
            return false;
        }
    }
    if (!dlg().askYesNo(QStringLiteral("You have selected 1 row for deletion.\nChoose Yes to "
                                       "delete the row or No to exit."),
                        QStringLiteral("Delete Rows")))
        return false;
    return row.isValid() && m_grid.deleteRow(row);
}

} // namespace quiv::console::setup
