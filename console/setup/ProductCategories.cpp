// Product categories, and their general-ledger accounts per warehouse where warehouses post to
// different accounts.
#include "console/setup/SetupLists.h"
#include "console/setup/SetupTables.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv::console::setup {
namespace {

// The account columns shared by the category table and the per-warehouse table. The names double
// as grid column keys, so they must match the columns of both statements.
const QStringList kCategoryAccounts = {QStringLiteral("GLSharedMaint"),
                                       QStringLiteral("GLPurchCost"), QStringLiteral("GLInventory"),
                                       QStringLiteral("GLCOGS"), QStringLiteral("AccruedPayable")};

// Adds GLInvAdj, which the per-warehouse table carries but the category form's statement does not
// select.
QStringList warehouseAccounts() { return kCategoryAccounts + QStringList{"GLInvAdj"}; }

// Gives the bound category grid its drop-downs and reminds the user of the per-warehouse accounts
// when a category is added.
class ProdCatRules : public SetupRules
{
public:
    void afterBind(CodeFormLogic &form) override
    {
        grid::EditableTreeModel &grid = form.grid();
        step(form, "accounts", [&] { GetGLAccounts(form.data(), grid); });
        step(form, "misc charges", [&] {
            // Only percentage charges are offered. The ID is stored and the name shown; queryList
            // leaves out a charge whose name is null.
            queryList(form, QStringLiteral("MiscChargeID"),
                      QStringLiteral("SELECT MiscChargeID, MiscChargeName FROM tblMiscCharge "
                                     "WHERE CalcMethod = 'Percent' ORDER BY MiscChargeID"));
        });
        for (const QString &key : kCategoryAccounts)
            listColumn(grid, 0, key, QStringLiteral("GLAccts"));
        listColumn(grid, 0, QStringLiteral("MiscChargeID"), QStringLiteral("MiscChargeID"));
        grid.setColumnCaption(0, QStringLiteral("MiscChargeID"),
                              QStringLiteral("Misc Charge Rate"));
    }

    // A new category needs its rows in the per-warehouse table when that table is in use.
    void beforeRowInsert(CodeFormLogic &form) override
    {
        // One row is enough to show that the table is in use, hence LIMIT 1. The message only
        // informs: nothing here stops the new category from being inserted.
        Recordset rows;
        form.data().GetRst_Static(QStringLiteral("SELECT * FROM tblProductCatWHGL LIMIT 1"), rows);
        if (!rows.eof())
            form.dlg().inform(QStringLiteral("Don't forget to add records to the Product "
                                             "Category/Warehouse GL Acoounts table (Prod Cat-Whse "
                                             "GL Accounts)!"),
                              form.services().programTitle, Dialogs::Icon::Warning);
    }
};

// Controls how the per-warehouse accounts are loaded and emptied. It depends on
// configureProdCatWhse, which sets the statement that beforeBind runs and the button caption that
// deleteButton tests.
class ProdCatWhseRules : public SetupRules
{
public:
    // An empty table is filled only when the administrator asks for it.
    bool beforeBind(CodeFormLogic &form) override
    {
        // Runs the form's own statement, so the table counts as empty exactly when that statement
        // yields no rows. Rows of deleted categories were removed before the statement was set,
        // unless the orphans step failed.
        Recordset rows;
        form.data().GetRst_Static(form.passSQL(), rows);
        if (!rows.eof())
            return true;
        if (!form.dlg().askYesNo(QStringLiteral("Only Load this table if there are different GL "
                                                "Accounts for a Warehouse!!\r\n\r\nDo you want "
                                                "to load this table?"),
                                 form.services().programTitle)) {
            // Declining changes no data: the statement is dropped and the method returns before
            // the INSERT is reached.
            form.dropStatement();
            return false;
        }
        // The cross join gives every warehouse one row per category, starting from the category's
        // own accounts: 3 warehouses and 20 categories make 60 rows. If either table is empty
        // nothing is inserted, and the method still returns true.
        form.conn().execute(QStringLiteral(
            "INSERT INTO tblProductCatWhGL (WarehouseID, ProductCatID, GLSharedMaint, "
            "GLPurchCost, GLInventory, GLCOGS, AccruedPayable, GLInvAdj) SELECT w.WarehouseID, "
            "c.ProductCatID, c.GLSharedMaint, c.GLPurchCost, c.GLInventory, c.GLCOGS, "
            "c.AccruedPayable, c.GLInvAdj FROM tblWarehouse w CROSS JOIN tblProductCat c"));
        return true;
    }

    void afterBind(CodeFormLogic &form) override
    {
        form.hideButton(1);
        // Only the style is set here; the GLAccts list itself is attached to these columns in
        // configureProdCatWhse.
        for (const QString &key : warehouseAccounts())
            form.grid().setColumnStyle(0, key, grid::ColumnStyle::DropDown);
    }

    // "Del ALL", the support user's: the whole table goes.
    bool deleteButton(CodeFormLogic &form) override
    {
        // The caption marks the button as the one that empties the table. This is the only path
        // that returns false; the later ones return true, also when the user is refused, answers
        // no or the delete fails.
        if (form.button(1).caption != CodeFormLogic::kDelAll)
            return false;
        const SetupServices &s = form.services();
        // The user name is checked here as well, so the caption alone does not allow the delete.
        // An empty support user matches nobody, and case is ignored.
        if (s.supportUser.isEmpty() || s.userName.compare(s.supportUser, Qt::CaseInsensitive) != 0)
            return true;
        if (!form.dlg().askYesNo(QStringLiteral("This will remove the ENTIRE table!  Are you "
                                                "sure?"),
                                 QStringLiteral("DELETE TABLE")))
            return true;
        // The journal line needs the row count that the delete returns, so it is written
        // afterwards. On a database error the method returns from the handler, before the grid is
        // emptied or the form asked to close.
        try {
            const qint64 rows =
                form.conn().execute(QStringLiteral("DELETE FROM tblProductCatWHGL "));
            const QString line = QStringLiteral("quivconsole: support user %1 removed all %2 "
                                                "rows of tblProductCatWhGL")
                                     .arg(s.userName)
                                     .arg(rows);
            if (s.journal)
                s.journal(line);
            else
                journalLine(line);
        } catch (const DataServerError &e) {
            form.dlg().inform(
                failureText(form.services(), QStringLiteral("Removing the table's rows"), e),
                form.caption(), Dialogs::Icon::Critical);
            return true;
        }
        form.grid().bind({}); // its rows are gone: nothing is left to write
        form.requestClose();
        return true;
    }
};

} // namespace

void configureProdCat(CodeFormLogic &form)
{
    flatTable(
        form, QStringLiteral("Product Category"), QStringLiteral("Product Category Maintenance"),
        QStringLiteral(
            "SELECT ProductCatID, ProductCatRef, ProductCatName, Description, ChargeServiceFee, "
            "ChargePurchaseCost, ChargeMarkup, Purchased, GLSharedMaint, GLPurchCost, GLInventory, "
            "GLCOGS, AccruedPayable, ChargeTax, MiscChargeID, UseDVPerPound, EnableAgencyInv FROM "
            "tblProductCat ORDER BY ProductCatID"));
    grid::EditableTreeModel &grid = form.grid();
    // GetGLAccounts builds the GLAccts list that the columns then refer to by name, so it runs
    // first. When the general ledger is not in use it returns false, and the columns get no list
    // and AccruedPayable no new caption.
    step(form, "accounts", [&] {
        if (!GetGLAccounts(form.data(), grid))
            return;
        for (const QString &key : kCategoryAccounts)
            grid.setColumnValueList(0, key, QStringLiteral("GLAccts"));
        grid.setColumnCaption(0, QStringLiteral("AccruedPayable"), QStringLiteral("AccruPay/Inc"));
    });
}

void configureProdCatWhse(CodeFormLogic &form)
{
    // Removes rows whose category no longer exists. A database error here is only logged, and the
    // form is still set up.
    step(form, "orphans", [&] {
        form.conn().execute(QStringLiteral("DELETE FROM tblProductCatWhGL WHERE NOT ProductCatID "
                                           "IN (SELECT ProductCatID FROM tblProductCat)"));
    });
    form.setPassName(QStringLiteral("ProdCatWhse"));
    form.setPassSQL(QStringLiteral("SELECT * FROM tblProductCatWHGL ORDER BY WarehouseID, "
                                   "ProductCatID"));
    grid::EditableTreeModel &grid = form.grid();
    step(form, "accounts", [&] {
        if (!GetGLAccounts(form.data(), grid))
            return;
        for (const QString &key : warehouseAccounts())
            grid.setColumnValueList(0, key, QStringLiteral("GLAccts"));
        grid.setColumnCaption(0, QStringLiteral("AccruedPayable"), QStringLiteral("AccuPay/Inc"));
        // GLInvAdj gets the account list like the others but is hidden, although the initial load
        // in beforeBind fills it from the category.
        grid.setColumnHidden(0, QStringLiteral("GLInvAdj"), true);
    });
    step(form, "warehouses and categories", [&] {
        // Both lists are needed: if there are no warehouses or no categories, neither ID column is
        // given its list.
        if (!GetWarehouseAndCategoryLists(form.data(), grid))
            return;
        grid.setColumnValueList(0, QStringLiteral("WarehouseID"), QStringLiteral("WHSES"));
        grid.setColumnValueList(0, QStringLiteral("ProductCatID"), QStringLiteral("ProdCats"));
    });
    step(form, "buttons", [&] {
        form.hideChildButton();
        const SetupServices &s = form.services();
        // With no support user configured this is false for everyone. Otherwise case does not
        // matter: SUPPORT matches support.
        const bool support =
            !s.supportUser.isEmpty() && s.userName.compare(s.supportUser, Qt::CaseInsensitive) == 0;
        form.button(1).caption = support ? CodeFormLogic::kDelAll : form.button(1).caption;
        form.button(1).visible = support;
    });
    form.setCaption(QStringLiteral("Product Category/Warehouse GL Account Maintenance"));
}

std::unique_ptr<SetupRules> prodCatRules() { return std::make_unique<ProdCatRules>(); }
std::unique_ptr<SetupRules> prodCatWhseRules() { return std::make_unique<ProdCatWhseRules>(); }

} // namespace quiv::console::setup
