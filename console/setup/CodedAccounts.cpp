// Adjustment reasons with their posting row per warehouse, and Feeding America types with their
// donated value (the one row of warehouse 0), both kept in tblCodeXGLAcct beside the codes.
#include "console/setup/SetupLists.h"
#include "console/setup/SetupTables.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "grid/RecordsetModel.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv::console::setup {
namespace {

// Prepares two windows over tblCode in which a code's rows in tblCodeXGLAcct form a second band:
// one per warehouse for AdjReason, the row of warehouse 0 for PrSecHar. The configure functions
// insert missing lower rows first, then set the form name and statement, and only then touch the
// caption, buttons and grid, because the first touch loads the form. The rules take over from
// there: they stamp the code type on upper rows before a write and complete the lower rows again
// after a save or from a button. The inserts skip rows that exist, so repeating them adds no
// duplicates.
const QString kAdjReason = QStringLiteral("AdjReason");
// Serves both as the form name and as the stored CodeTypeID. The SQL texts below spell the same
// value out as a literal, so the two have to change together.
const QString kPrSecHar = QStringLiteral("PrSecHar");

// The keys of a code and of its rows below, which the grid does not show, and the width of the
// code's description.
void hideCodeKeys(grid::EditableTreeModel &grid, int descriptionTwips)
{
    // CodeID can be hidden because both statements select it a second time as "Code", which is the
    // column the user sees and types in.
    grid.setColumnHidden(0, QStringLiteral("CodeTypeID"), true);
    grid.setColumnHidden(0, QStringLiteral("CodeID"), true);
    grid.setColumnWidth(0, QStringLiteral("Description"), twips(descriptionTwips));
    grid.setColumnHidden(1, QStringLiteral("CodeTypeID"), true);
}

class CodedAccountRules : public SetupRules
{
public:
    explicit CodedAccountRules(QString codeType) : m_codeType(std::move(codeType)) {}

    // The code of a stored reason or type may be edited in these two windows.
    bool keyRulesApply() const override { return false; }

    // A new reason or type is stored under its code type.
    void beforeRowUpdate(CodeFormLogic &form, const QModelIndex &row) override
    {
        // Band 0 holds the codes themselves; rows of the lower band pass through unchanged.
        if (form.model().bandOf(row) == 0)
            form.grid().setValue(row, QStringLiteral("CodeTypeID"), m_codeType);
    }

protected:
    QString m_codeType;
};

class AdjReasonRules : public CodedAccountRules
{
public:
    AdjReasonRules() : CodedAccountRules(kAdjReason) {}

    // A reason just written shows its warehouse rows at once.
    void afterSave(CodeFormLogic &form) override
    {
        // Nothing is completed after a refused write, since the reason may not be stored yet and
        // the insert reads it from tblCode.
        if (form.writeFailed() || form.model().selectedRows().isEmpty())
            return;
        const QModelIndex active = form.model().activeRow();
        // Goes on only when the active row is a reason that this very save wrote. Edits to a
        // warehouse row, or saves that wrote other rows, need no new rows here.
        if (form.model().bandOf(active) != 0 || !form.lastWritten().contains(active))
            return;
        const QString code = form.model().value(active, QStringLiteral("Code")).toString();
        // An empty code must stop here, because completeReasonRows takes it to mean all reasons.
        if (code.isEmpty())
            return;
        // The code was copied out of the row beforehand, as the requery that follows reads the
        // grid again and the index should not be used after it.
        completeReasonRows(form.conn(), code);
        form.requery();
    }
};

class FATypeRules : public CodedAccountRules
{
public:
    FATypeRules() : CodedAccountRules(kPrSecHar) {}

    // The donated value sits in the lower band, so the types are opened to show it; a requery
    // rebuilds the rows, hence the same call there.
    void afterBind(CodeFormLogic &form) override { form.grid().expandAll(); }
    void afterRequery(CodeFormLogic &form) override { form.grid().expandAll(); }

    // "Load FB Amount": every type gets its row, and those valued 0 the food bank's value.
    bool newChildButton(CodeFormLogic &form) override
    {
        try {
            PgConnection &c = form.conn();
            // Both statements share one transaction, and the commit is reached only when neither
            // has thrown.
            Transaction t(c);
            completeTypeRows(c);
            // Only amounts of exactly 0 change. With a food bank value of 1.70, rows holding 0,
            // 1.55 and NULL end as 1.70, 1.55 and NULL, so a value entered for a type is kept.
            c.execute(QStringLiteral("UPDATE tblCodeXGLAcct SET Amount = (SELECT CurrentValue "
                                     "FROM tblFoodBank ORDER BY FoodBankID LIMIT 1) "
                                     "WHERE CodeTypeID = 'PrSecHar' AND Amount = 0"));
            t.commit();
        } catch (const DataServerError &e) {
            form.dlg().inform(
                failureText(form.services(), QStringLiteral("Loading the food bank amount"), e),
                form.caption(), Dialogs::Icon::Critical);
        }
        // Runs after a failure too, so the grid shows what the table really holds; the true below
        // keeps the form from adding a child row of its own.
        form.requery();
        return true;
    }
};

} // namespace

// Pairs reasons with warehouses and inserts the pairs that are missing. With 3 reasons, 2
// warehouses and 4 rows present, 2 rows are added, posting on (1) and without an account; existing
// rows keep their settings. An empty code covers every reason but '99', while a given code is
// matched as it stands.
qint64 completeReasonRows(PgConnection &conn, const QString &code)
{
    // The $1 placeholder appears only in the second form, so the parameter list below has to be
    // empty in the first.
    const QString which =
        code.isEmpty() ? QStringLiteral("c.CodeID <> '99'") : QStringLiteral("c.CodeID = $1");
    return conn.execute(
        QStringLiteral("INSERT INTO tblCodeXGLAcct (CodeTypeID, CodeID, WarehouseID, PostToGL, "
                       "GLAcct) SELECT c.CodeTypeID, c.CodeID, w.WarehouseID, 1, NULL "
                       "FROM tblCode c CROSS JOIN tblWarehouse w "
                       "WHERE c.CodeTypeID = 'AdjReason' AND %1 AND NOT EXISTS (SELECT 1 FROM "
                       "tblCodeXGLAcct x WHERE x.CodeTypeID = c.CodeTypeID AND x.CodeID = "
                       "c.CodeID AND x.WarehouseID = w.WarehouseID)")
            .arg(which),
        code.isEmpty() ? QList<Variant>() : QList<Variant>{code});
}

// Gives each type without a row for warehouse 0 one that starts at the CurrentValue of the food
// bank with the lowest FoodBankID, or at NULL when tblFoodBank is empty.
qint64 completeTypeRows(PgConnection &conn)
{
    return conn.execute(QStringLiteral(
        "INSERT INTO tblCodeXGLAcct (CodeTypeID, CodeID, WarehouseID, PostToGL, GLAcct, "
        "UseSecHarDV, Amount) SELECT c.CodeTypeID, c.CodeID, 0, 1, NULL, 0, (SELECT CurrentValue "
        "FROM tblFoodBank ORDER BY FoodBankID LIMIT 1) FROM tblCode c WHERE c.CodeTypeID = "
        "'PrSecHar' AND NOT EXISTS (SELECT 1 FROM tblCodeXGLAcct x WHERE x.CodeTypeID = "
        "'PrSecHar' AND x.WarehouseID = 0 AND x.CodeID = c.CodeID)"));
}

void configureAdjReason(CodeFormLogic &form)
{
    step(form, "warehouse rows", [&] { completeReasonRows(form.conn()); });
    form.setPassName(kAdjReason);
    // The lower statement reads the whole account table; relating on CodeTypeID and CodeID
    // together is what keeps rows of another code type with an equal CodeID out. '99' is left out
    // here just as in completeReasonRows.
    form.setPassSQL(QStringLiteral(
        "SHAPE {SELECT tblCode.CodeTypeID, tblCode.CodeID, tblCode.CodeID AS \"Code\", "
        "tblCode.CodeName AS \"Description\" FROM tblCode WHERE tblCode.CodeTypeID='AdjReason' "
        "AND tblCode.CodeID<>'99' ORDER BY tblCode.CodeID} AS CodeType APPEND ({SELECT "
        "tblCodeXGLAcct.CodeTypeID, tblCodeXGLAcct.CodeID, tblCodeXGLAcct.WarehouseID AS "
        "\"Warehouse\", tblCodeXGLAcct.PostToGL, tblCodeXGLAcct.GLAcct AS \"Account\" FROM "
        "tblCodeXGLAcct ORDER BY tblCodeXGLAcct.WarehouseID} AS Codes RELATE 'CodeTypeID' TO "
        "'CodeTypeID', 'CodeID' TO 'CodeID') AS Codes"));
    form.setCaption(QStringLiteral("Inventory Adjustment Codes"));
    step(form, "buttons", [&] {
        form.button(2).caption = QStringLiteral("&New Code");
        // Warehouse rows come from completeReasonRows, so no button is offered for adding them.
        form.hideButton(4);
    });
    grid::EditableTreeModel &grid = form.grid();
    step(form, "columns", [&] {
        hideCodeKeys(grid, 3000);
        grid.setColumnWidth(1, QStringLiteral("Warehouse"), twips(2400));
        grid.setColumnWidth(1, QStringLiteral("Account"), twips(3000));
    });
    step(form, "accounts", [&] {
        // The list is attached to the column only when the accounts were fetched into the grid.
        if (GetGLAccounts(form.data(), grid))
            grid.setColumnValueList(1, QStringLiteral("Account"), QStringLiteral("GLAccts"));
    });
    step(form, "warehouses", [&] {
        if (GetWarehouseAndCategoryLists(form.data(), grid))
            grid.setColumnValueList(1, QStringLiteral("Warehouse"), QStringLiteral("WHSES"));
    });
    grid.setColumnStyle(1, QStringLiteral("Account"), grid::ColumnStyle::DropDown);
}

void configureFATypes(CodeFormLogic &form)
{
    // The lower statement has no warehouse condition, so rows of other warehouses would show up
    // beside the donated value unless they are deleted before the load.
    step(form, "other warehouses", [&] {
        form.conn().execute(QStringLiteral("DELETE FROM tblCodeXGLAcct WHERE "
                                           "CodeTypeID='PrSecHar' AND WarehouseID<>0"));
    });
    step(form, "type rows", [&] { completeTypeRows(form.conn()); });
    form.setPassName(kPrSecHar);
    form.setPassSQL(QStringLiteral(
        "SHAPE {SELECT tblCode.CodeTypeID, tblCode.CodeID, tblCode.CodeID AS \"Code\", "
        "tblCode.CodeName AS \"Description\" FROM tblCode WHERE tblCode.CodeTypeID='PrSecHar' "
        "ORDER BY tblCode.CodeID} AS CodeType APPEND ({SELECT tblCodeXGLAcct.CodeTypeID, "
        "tblCodeXGLAcct.CodeID, tblCodeXGLAcct.UseSecHarDV, tblCodeXGLAcct.Amount FROM "
        "tblCodeXGLAcct} AS Codes RELATE 'CodeTypeID' TO 'CodeTypeID', 'CodeID' TO 'CodeID') "
        "AS Codes"));
    // Stays empty when there is no food bank row, and the caption then shows nothing after the
    // equals sign.
    QString value;
    step(form, "food bank value", [&] {
        Recordset row;
        form.data().GetRst_Static(QStringLiteral("SELECT CurrentValue FROM tblFoodBank ORDER BY "
                                                 "FoodBankID LIMIT 1"),
                                  row);
        if (!row.eof())
            value = grid::formatValue(row.Fields(0), grid::DisplayFormat::Currency);
    });
    form.setCaption(QStringLiteral("Feeding America Type Codes and Donated Values (Food Bank "
                                   "Value = ")
                    + value + QStringLiteral(")"));
    step(form, "buttons", [&] {
        form.button(2).caption = QStringLiteral("&New Code");
        // Button 4 normally adds a child row; under this caption its click is handled by
        // FATypeRules::newChildButton.
        form.button(4).caption = QStringLiteral("   &Load FB Amount");
    });
    grid::EditableTreeModel &grid = form.grid();
    step(form, "columns", [&] {
        hideCodeKeys(grid, 2500);
        // hideCodeKeys covers just CodeTypeID in the lower band, so CodeID is hidden separately.
        grid.setColumnHidden(1, QStringLiteral("CodeID"), true);
    });
    grid.expandAll();
}

std::unique_ptr<SetupRules> adjReasonRules() { return std::make_unique<AdjReasonRules>(); }
std::unique_ptr<SetupRules> faTypeRules() { return std::make_unique<FATypeRules>(); }

} // namespace quiv::console::setup
