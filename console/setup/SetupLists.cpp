/*
 * Reads lookup rows into named value lists of a grid, and works out how the business schema spells
 * its column names. The list functions run a query and hand the rows to putList, which replaces
 * the list of that name. The spelling functions take their names from the table definitions
 * instead of the database; the definitions are read and parsed on first use and kept for the life
 * of the process. Database errors are not caught here, so callers wrap the list functions in a
 * step.
 */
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
    // Columns are found by name, so their order in the SELECT does not matter: the warehouse query
    // gives the name first and the ID second.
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
    // Only the row with the lowest FoodBankID counts. With no row, or with ZARNGLInUse at 0, the
    // general-ledger schema is never queried.
    if (settingsRow.eof() || settingsRow.Fields(QStringLiteral("ZARNGLInUse")).toDouble() == 0)
        return false;
    // The schema name is derived from the business schema and quoted as an identifier; the company
    // reference goes in as a text literal. Both are filled in by one arg call, so a percent sign
    // in either is not taken for a placeholder.
    const QString gl = sql::identifier(routines::glSchemaName(dataServer.connection().schema()));
    Recordset accounts;
    dataServer.GetRst_Static(
        QStringLiteral("SELECT a.AcctNo, a.MaskedAcct || ' : ' || a.AcctDesc AS Account "
                       "FROM %1.tblGLAcct a INNER JOIN %1.tblGLComp c ON a.CoID = c.CoID "
                       "WHERE c.CoRef = %2 ORDER BY a.MaskedAcct")
            .arg(gl, sql::text(settingsRow.Fields(QStringLiteral("ZARNGLCoRef")).toString())),
        accounts);
    // The list stores AcctNo and shows the combined text: mask 10-200 with description Cash reads
    // 10-200 : Cash.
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

namespace {

// The business table definitions without their comments.
const QString &definitionsText()
{
    static const QString text = [] {
        const QString folder = QStringLiteral("business");
        QString all;
        // The added newline keeps the last line of one file from running into the first of the
        // next, which matters most when that line is a comment.
        for (const QString &file : schema::definitionFiles(folder))
            all += schema::definitionText(folder, file) + QLatin1Char('\n');
        // Comments go before any matching, so that words in them are not taken for column names
        // and cannot disturb the table pattern.
        all.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
        return all;
    }();
    return text;
}

// Each table's own spelling of its columns, by the table's lower-case name.
const QHash<QString, QHash<QString, QString>> &tableSpellings()
{
    static const QHash<QString, QHash<QString, QString>> tables = [] {
        // Captures the table name and its column block. The block ends at the first line that
        // begins with a closing parenthesis and semicolon, so a definition closed in another
        // layout is not recognised.
        static const QRegularExpression table(
            QStringLiteral(
                R"(CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?([A-Za-z_][A-Za-z0-9_]*)\s*\((.*?)\n\);)"),
            QRegularExpression::CaseInsensitiveOption
                | QRegularExpression::DotMatchesEverythingOption);
        QHash<QString, QHash<QString, QString>> byTable;
        for (auto it = table.globalMatch(definitionsText()); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // Should a table be defined twice, the later definition replaces the earlier one.
            byTable.insert(m.captured(1).toLower(), grid::spellingOf(m.captured(2)));
        }
        return byTable;
    }();
    return tables;
}

} // namespace

const QHash<QString, QString> &columnSpelling()
{
    static const QHash<QString, QString> spelling = grid::spellingOf(definitionsText());
    return spelling;
}

QHash<QString, QString> columnSpelling(const QString &statement)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    QHash<QString, QString> spelling;
    // The first spelling of a name stays, so the order of the calls to add sets the priority.
    const auto add = [&spelling](const QHash<QString, QString> &more) {
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            if (!spelling.contains(it.key()))
                spelling.insert(it.key(), it.value());
    };
    // Each word of the statement is tried as a table name; SELECT or FROM simply finds nothing. In
    // a SHAPE statement the parent table comes first, so its spelling wins over the child's.
    for (auto it = word.globalMatch(statement); it.hasNext();) {
        const auto table = tableSpellings().constFind(it.next().captured().toLower());
        if (table != tableSpellings().cend())
            add(*table);
    }
    // The schema-wide spelling comes last and only fills in names that the statement's own tables
    // do not have.
    add(columnSpelling());
    return spelling;
}

} // namespace quiv::console::setup
