/*
 * Edits tblMenu through rows in memory that each hold two copies, the values last read or written
 * and the values shown. Cell edits touch only the shown copy; updateRow writes a row whose copies
 * differ and then makes them equal, while undoRow copies back the other way. Row numbers are
 * positions in m_rows, so removing a row shifts those after it. The error flag links the steps: a
 * refused save or delete sets it, and cmdAction_Click reads it to decide whether the window may
 * close or a row may be added.
 */
#include "console/users/MenuLogic.h"

#include "client/GivenServers.h"
#include "client/RecordCommand.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/clsSYSServer.h"
#include "platform/dialogs/Dialogs.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace quiv::console {

// The order must match the Select in Form_Load and the parameters in updateRow, which go by
// position; column 0 is the key that updates and deletes search by.
const std::array<const char *, MenuLogic::kColumns> MenuLogic::kColumnNames = {"MenuID", "MenuName",
                                                                               "Description"};

MenuLogic::MenuLogic(Services services) : m_s(services) {}

Dialogs &MenuLogic::dlg() const { return client::dialogsOf(m_s.dialogs); }

clsSYSServer &MenuLogic::sys() const { return client::systemServer(m_s.sys); }

void MenuLogic::gridError(const QString &text)
{
    m_error = true;
    dlg().inform(text, QStringLiteral("Data Error"));
}

// Drops all pending edits and new rows. If reading fails midway, the rows read so far stay and the
// error flag is set.
void MenuLogic::Form_Load()
{
    m_rows.clear();
    m_error = false;
    try {
        Recordset r;
        sys().GetRst_SYS(QStringLiteral("Select MenuID, MenuName, Description From tblMenu "
                                        "Order By MenuID"),
                         r);
        for (; !r.eof(); r.MoveNext()) {
            Row row;
            for (int c = 0; c < kColumns; ++c)
                row.stored[c] = r.Fields(c);
            row.shown = row.stored;
            m_rows.append(row);
        }
    } catch (const DataServerError &e) {
        gridError(e.display());
    }
}

Variant MenuLogic::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= kColumns)
        return Variant::null();
    return m_rows[row].shown[column];
}

void MenuLogic::setValue(int row, int column, const QString &text)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= kColumns)
        return;
    m_rows[row].shown[column] = text.isEmpty() ? Variant::null() : Variant(text);
}

// A new row is pending even when nothing was typed in it, so leaving it sends an INSERT.
bool MenuLogic::pending(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return false;
    const Row &r = m_rows[row];
    return r.isNew || r.shown != r.stored;
}

bool MenuLogic::isNew(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows[row].isNew;
}

bool MenuLogic::updateRow(int row)
{
    // A row number out of range is not pending either, so saving with no active row counts as
    // success.
    if (!pending(row))
        return true;
    Row &r = m_rows[row];
    try {
        PgConnection &c = sys().connection();
        if (r.isNew) {
            c.execute(QStringLiteral("INSERT INTO tblMenu (MenuID, MenuName, Description) "
                                     "VALUES ($1, $2, $3)"),
                      {r.shown[0], r.shown[1], r.shown[2]});
        } else {
            // The old values in the WHERE clause find the row only while it is unchanged; the old
            // key is needed because MenuID itself may be edited. IS NOT DISTINCT FROM lets Null
            // match Null, which "=" would not. If another user has changed the Description
            // meanwhile, no row matches, n is 0 and the edit is refused.
            const qint64 n = c.execute(
                QStringLiteral("UPDATE tblMenu SET MenuID = $1, MenuName = $2, Description = $3 "
                               "WHERE MenuID = $4 AND MenuName IS NOT DISTINCT FROM $5 "
                               "AND Description IS NOT DISTINCT FROM $6"),
                {r.shown[0], r.shown[1], r.shown[2], r.stored[0], r.stored[1], r.stored[2]});
            if (n != 1)
                throw DataServerError(err::RowChanged, clsSYSServer::kSource,
                                      QStringLiteral("Row cannot be located for updating. Some "
                                                     "values may have been changed since it "
                                                     "was last read."));
        }
    } catch (const DataServerError &e) {
        gridError(e.description());
        return false;
    }
    // The next update of this row must search by the values just written.
    r.stored = r.shown;
    r.isNew = false;
    return true;
}

void MenuLogic::SaveMenus(int activeRow)
{
    // Cleared first, so that the flag afterwards speaks of this save alone.
    m_error = false;
    if (!updateRow(activeRow))
        undoRow(activeRow);
}

void MenuLogic::undoRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    if (m_rows[row].isNew)
        m_rows.removeAt(row);
    else
        m_rows[row].shown = m_rows[row].stored;
}

void MenuLogic::deleteRows(const QList<int> &rows)
{
    // Drops repeated and out-of-range numbers, so {3, 3, -1} asks about one row and removes it
    // once.
    QList<int> chosen;
    for (int row : rows)
        if (row >= 0 && row < m_rows.size() && !chosen.contains(row))
            chosen.append(row);
    if (chosen.isEmpty())
        return;
    if (!dlg().askYesNoDefaultNo(QStringLiteral("You have selected %1 row(s) for deletion. "
                                                "Choose Yes to delete the row(s) or No to exit.")
                                     .arg(chosen.size()),
                                 QStringLiteral("Delete Rows")))
        return;

    QJsonArray keys;
    // New rows are not in the table yet and only leave the list. The key comes from the stored
    // copy, since the database does not know an edited MenuID that is still pending.
    for (int row : std::as_const(chosen))
        if (!m_rows[row].isNew)
            keys.append(m_rows[row].stored[0].toString());
    try {
        if (!keys.isEmpty())
            sys().connection().execute(
                QStringLiteral("DELETE FROM tblMenu WHERE MenuID IN "
                               "(SELECT jsonb_array_elements_text($1::jsonb))"),
                {QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact))});
    } catch (const DataServerError &e) {
        gridError(e.description());
        Form_Load();
        // Form_Load has just cleared the flag, so it is set again for the caller.
        m_error = true;
        return;
    }
    // Removes from the end: with rows 1 and 4 chosen, removing 1 first would move row 4 to
    // position 3.
    std::sort(chosen.begin(), chosen.end(), std::greater<>());
    for (int row : std::as_const(chosen))
        m_rows.removeAt(row);
}

// The row exists only in memory until updateRow inserts it; undoRow removes it again.
int MenuLogic::addRow()
{
    Row row;
    row.stored.fill(Variant::null());
    row.shown = row.stored;
    row.isNew = true;
    m_rows.append(row);
    return int(m_rows.size()) - 1;
}

bool MenuLogic::cmdAction_Click(int index, int activeRow, const QList<int> &selected,
                                int *newActive)
{
    switch (index) {
    case client::kSaveAndClose:
        SaveMenus(activeRow);
        // The window stays open after a refused save, although the refused edits are already
        // discarded.
        return !m_error;
    case client::kDelete:
        // deleteRows does not touch the flag when nothing is chosen or the answer is No, so an
        // older error must be cleared here.
        m_error = false;
        deleteRows(selected);
        return false;
    case client::kNewRecord:
        SaveMenus(activeRow);
        // After a refused save no row is added and newActive keeps its value.
        if (!m_error) {
            const int row = addRow();
            if (newActive)
                *newActive = row;
        }
        return false;
    case client::kUndo:
        undoRow(activeRow);
        return false;
    default:
        return false;
    }
}

} // namespace quiv::console
