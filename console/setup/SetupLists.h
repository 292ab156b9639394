#pragma once

#include <QHash>
#include <QString>

namespace quiv {
class clsDataServer;
}

namespace quiv::grid {
class EditableTreeModel;
}

namespace quiv::console::setup {

// The value lists several setup tables share, built into a grid.

// "GLAccts": the accounts of the general-ledger company the settings row names (AcctNo, shown
// as masked account " : " description, by masked account), read from the general-ledger schema
// beside the business schema. False, with the grid left alone, while the settings row does not
// use the general ledger; true otherwise, also for a company without accounts. Read errors are
// raised.
bool GetGLAccounts(clsDataServer &dataServer, grid::EditableTreeModel &grid);

// "WHSES" (warehouses) and then "ProdCats" (product categories), keys shown by name; false as
// soon as either table is empty ("WHSES" stays built when only the categories are missing).
bool GetWarehouseAndCategoryLists(clsDataServer &dataServer, grid::EditableTreeModel &grid);

// How the business schema's column names are spelled (lower-case name -> name), from the table
// definitions, so that columns read with * show their names, not the folded ones.
const QHash<QString, QString> &columnSpelling();
// The same, the tables that `statement` names first: a column is spelled as its own table spells
// it where another table spells the same name otherwise.
QHash<QString, QString> columnSpelling(const QString &statement);

} // namespace quiv::console::setup
