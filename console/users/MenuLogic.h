#pragma once

#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"

#include <QList>
#include <QString>

#include <array>

namespace quiv::console {

// "Menu Maintenance" without its grid: the menu catalogue tblMenu as rows that the grid edits.
// Edits of a row stay pending until the row is left or saved; each row is written on its own,
// and only while it still holds what was read.
class MenuLogic
{
public:
    static constexpr int kColumns = 3;
    static const std::array<const char *, kColumns> kColumnNames; // MenuID, MenuName, Description

    struct Services
    {
        clsSYSServer *sys = nullptr;
        Dialogs *dialogs = nullptr;
    };

    explicit MenuLogic(Services services);

    // Opens the catalogue, ordered by MenuID, and clears the error flag.
    void Form_Load();

    int rowCount() const { return int(m_rows.size()); }
    // The value a cell shows: the pending edit, else what was read; Null for none.
    Variant value(int row, int column) const;
    // An edit of a cell; an empty text stands for Null.
    void setValue(int row, int column, const QString &text);
    bool pending(int row) const;
    bool isNew(int row) const;

    // Writes a row's pending edits (the grid leaving the row). A refusal is reported as the
    // grid reports a data error, the error flag is set, the edits stay pending; false then.
    bool updateRow(int row);
    // Writes the active row; when that fails its edits are discarded (the error flag stays set).
    void SaveMenus(int activeRow);
    // Discards a row's edits; a new row not yet written goes away.
    void undoRow(int row);
    // Deletes rows after the grid's question; a refusal sets the error flag and the data are
    // opened again.
    void deleteRows(const QList<int> &rows);
    // Adds an empty row for typing; returns its index.
    int addRow();

    // Tool bar: 0 "&Save and Close", 1 "Delete", 2 "New Menu", 3 "Undo". `activeRow` and
    // `selected` are the grid's; after "New Menu" `newActive` names the added row. True when
    // the window is to close.
    bool cmdAction_Click(int index, int activeRow, const QList<int> &selected,
                         int *newActive = nullptr);

    bool error() const { return m_error; }

private:
    struct Row
    {
        std::array<Variant, kColumns> stored;
        std::array<Variant, kColumns> shown;
        bool isNew = false;
    };

    Dialogs &dlg() const;
    clsSYSServer &sys() const;
    void gridError(const QString &text);

    Services m_s;
    QList<Row> m_rows;
    bool m_error = false;
};

} // namespace quiv::console
