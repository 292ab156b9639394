#include "console/setup/SetupLists.h"

#include "database/routines/CreatorSteps.h"
#include "database/schema/Definitions.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "grid/EditableTreeModel.h"
#include "grid/Spelling.h"

#include <QRegularExpression>

namespace quiv::console::setup {
namespace {

// The rows as the value list `name` (stored value, shown text), replacing one of that name.
void putList(grid::EditableTreeModel &grid, const QString &name, const Recordset &rows,
             const QString &valueColumn, const QString &displayColumn)
{
    grid::ValueList list;
    const int v = rows.fieldIndex(valueColumn);
    const int d = rows.fieldIndex(displayColumn);
    for (int i = 0; i < rows.RecordCount(); ++i)
        list.items.append({rows.value(i, v), rows.value(i, d).toString()});
    grid.removeValueList(name);
    grid.setValueList(name, list);
}

// The value list `name` from a table's rows, keys shown by name; false, with the grid left
// alone, when the table is empty.
bool tableList(clsDataServer &dataServer, grid::EditableTreeModel &grid, const QString &name,
               const QString &sql, const QString &keyColumn, const QString &nameColumn)
{
    Recordset rows;
    dataServer.GetRst_Static(sql, rows);
    if (rows.eof())
        return false;
    putList(grid, name, rows, keyColumn, nameColumn);
    return true;
}

} // namespace

bool GetGLAccounts(clsDataServer &dataServer, grid::EditableTreeModel &grid)
{
    Recordset settingsRow;
    dataServer.GetRst_Static(QStringLiteral("SELECT ZARNGLInUse, ZARNGLCoRef FROM tblFoodBank "
                                            "ORDER BY FoodBankID LIMIT 1"),
                             settingsRow);
    if (settingsRow.eof() || settingsRow.Fields(QStringLiteral("ZARNGLInUse")).toDouble() == 0)
        return false;
    const QString gl = sql::identifier(routines::glSchemaName(dataServer.connection().schema()));
    Recordset accounts;
    dataServer.GetRst_Static(
        QStringLiteral("SELECT a.AcctNo, a.MaskedAcct || ' : ' || a.AcctDesc AS Account "
                       "FROM %1.tblGLAcct a INNER JOIN %1.tblGLComp c ON a.CoID = c.CoID "
                       "WHERE c.CoRef = %2 ORDER BY a.MaskedAcct")
            .arg(gl, sql::text(settingsRow.Fields(QStringLiteral("ZARNGLCoRef")).toString())),
        accounts);
    putList(grid, QStringLiteral("GLAccts"), accounts, QStringLiteral("AcctNo"),
            QStringLiteral("Account"));
    return true;
}

bool GetWarehouseAndCategoryLists(clsDataServer &dataServer, grid::EditableTreeModel &grid)
{
    return tableList(dataServer, grid, QStringLiteral("WHSES"),
                     QStringLiteral("SELECT WarehouseName, WarehouseID FROM tblWarehouse "
                                    "ORDER BY WarehouseID"),
                     QStringLiteral("WarehouseID"), QStringLiteral("WarehouseName"))
           && tableList(dataServer, grid, QStringLiteral("ProdCats"),
                        QStringLiteral("SELECT ProductCatName, ProductCatID FROM tblProductCat "
                                       "ORDER BY ProductCatID"),
                        QStringLiteral("ProductCatID"), QStringLiteral("ProductCatName"));
}

const QHash<QString, QString> &columnSpelling()
{
    static const QHash<QString, QString> spelling = [] {
        const QString folder = QStringLiteral("business");
        QString text;
        for (const QString &file : schema::definitionFiles(folder))
            text += schema::definitionText(folder, file) + QLatin1Char('\n');
        text.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
        return grid::spellingOf(text);
    }();
    return spelling;
}

} // namespace quiv::console::setup
