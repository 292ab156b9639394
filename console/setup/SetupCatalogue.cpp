/*
 * Maps the setup menu to the code that prepares each form. A menu entry passes its key to
 * configureCodeForm, which runs the matching configure function; that function sets a pass name,
 * and rulesFor turns the pass name into the rules object for the form's later events. Key and pass
 * name are separate vocabularies: the key SchedLocat leads to the pass name Schedule Locations,
 * and that leads to scheduleRules. The helpers at the end are shared by the configure functions;
 * step among them keeps a database error from ending the whole setup.
 */
#include "console/setup/SetupCatalogue.h"

#include "console/setup/SetupTables.h"
#include "dataserver/DataServerError.h"
#include "dataserver/facade/clsDataServer.h"

#include <QHash>

#include <functional>

namespace quiv::console::setup {

const QList<CatalogueKey> &catalogueKeys()
{
    // The third text of each entry must match a key in configureCodeForm exactly, case and spaces
    // included. AgyStatGroup is the one key here without a match there, because it opens another
    // window.
    static const QList<CatalogueKey> keys = {
        {"mnuSetupGeneral", "&General", "General"},
        {"mnuSetupAgyStatGroup", "Agency Stat Groups", "AgyStatGroup"},
        {"mnuFADonors", "Feeding America Donors", "FADonors"},
        {"mnuActionsFATypes", "Feeding &America Types", "FATypes"},
        {"mnuSetupAdjCodes", "&Inventory Adjustment Codes", "AdjReason"},
        {"mnuSetupProdCat", "&Product Categories", "ProdCat"},
        {"mnuSetupBranch", "&Branch", "Branches"},
        {"mnuSetupWhse", "&Warehouse-Locations", "Warehouse"},
        {"mnuSetupPCatWhseAcct", "Pr&od Cat-Whse GL Accounts", "ProdCatWhse"},
        {"mnuSetupUM", "&Unit of Measure", "UM"},
        {"mnuSetupDC", "&Disposition Codes", "Disposition"},
        {"mnuSetupMiscCharge", "Misc &Charge", "MiscCharge"},
        {"mnuSetupSF", "&Service Fee", "ServiceFee"},
        {"mnuSetupMarkup", "&Markup", "Markup"},
        {"mnuSetupRT", "&Receipt Type (Originated)", "ReceiptType"},
        {"mnuSetupSchedLocat", "Sc&hedule Locations", "SchedLocat"},
        {"mnuSetupA2HPCs", "A&2H Product Categories", "A2HPCs"},
        {"mnuSetupReports", "Repor&ts", "Report"},
        {"mnuSetupBanks", "Ban&k Cash Accts", "BankCashAcct"},
        {"mnuSetupPrinters", "Bar Code Printers", "ServerPrinters"},
        {"mnuSetupUDefined", "User D&efined Fields", "UserDefined"},
        {"mnuSetupUDefinedGroup", "User Defined &Groups", "User Defined Group"},
        {"mnuSetupNutrition", "Nutrition", "Nutrition"},
        {"mnuActionsSetA2HPCs", "&Set A2H PCs in Product", "SetA2HPCs"},
    };
    return keys;
}

bool configureCodeForm(CodeFormLogic &form, const QString &key)
{
    // Built once, on the first call, and shared by all forms, so the functions in it keep no state
    // of a form. A new setup table needs an entry here and one in catalogueKeys; if it has rules
    // of its own, also one in rulesFor.
    static const QHash<QString, std::function<void(CodeFormLogic &)>> entries = {
        {QStringLiteral("General"), configureGeneral},
        {QStringLiteral("FADonors"), configureFADonors},
        {QStringLiteral("FATypes"), configureFATypes},
        {QStringLiteral("AdjReason"), configureAdjReason},
        {QStringLiteral("ProdCat"), configureProdCat},
        {QStringLiteral("Branches"), configureBranches},
        {QStringLiteral("Warehouse"), configureWarehouse},
        {QStringLiteral("ProdCatWhse"), configureProdCatWhse},
        {QStringLiteral("UM"), configureUM},
        {QStringLiteral("Disposition"), configureDisposition},
        {QStringLiteral("MiscCharge"), configureMiscCharge},
        {QStringLiteral("ServiceFee"), configureServiceFee},
        {QStringLiteral("Markup"), configureMarkup},
        {QStringLiteral("ReceiptType"), configureReceiptType},
        {QStringLiteral("SchedLocat"), configureSchedLocat},
        {QStringLiteral("A2HPCs"), configureA2HPCs},
        {QStringLiteral("Report"), configureReport},
        {QStringLiteral("BankCashAcct"), configureBankCashAcct},
        {QStringLiteral("ServerPrinters"), configurePrinters},
        {QStringLiteral("UserDefined"), configureUDFields},
        {QStringLiteral("User Defined Group"), configureUDGroup},
        {QStringLiteral("Nutrition"), configureNutrition},
        {QStringLiteral("SetA2HPCs"), configureSetA2HPCs},
    };
    const auto entry = entries.constFind(key);
    // An unknown key returns before the form is touched, so the caller can still use the form for
    // something else.
    if (entry == entries.cend())
        return false;
    entry.value()(form);
    form.touch(); // an entry whose steps all failed still shows a loaded window
    return true;
}

std::unique_ptr<SetupRules> rulesFor(const QString &passName)
{
    // Looked up by pass name, not by menu key. Renaming a pass name in a configure function
    // without changing it here would silently give that form the plain rules.
    static const QHash<QString, std::function<std::unique_ptr<SetupRules>()>> rules = {
        {QStringLiteral("AdjReason"), adjReasonRules},
        {QStringLiteral("PrSecHar"), faTypeRules},
        {QStringLiteral("A2H Product Categories"), a2hRules},
        {QStringLiteral("SetA2HPCs"), setA2HRules},
        {QStringLiteral("Warehouse"), warehouseRules},
        {QStringLiteral("Schedule Locations"), scheduleRules},
        {QStringLiteral("Product Category"), prodCatRules},
        {QStringLiteral("ProdCatWhse"), prodCatWhseRules},
        {QStringLiteral("Nutrition Codes"), nutritionRules},
        {QStringLiteral("Bank Cash Accts"), bankCashRules},
        {QStringLiteral("ReceiptType"), receiptTypeRules},
        {QStringLiteral("User Defined Fields"), udFieldRules},
    };
    const auto make = rules.constFind(passName);
    // A pass name without an entry, such as Branch or Report, gets a plain SetupRules, so the
    // caller need not handle a missing one. Each call makes a new object, which the caller owns.
    return make == rules.cend() ? std::make_unique<SetupRules>() : make.value()();
}

// ---- helpers of the entries

void NoDeleteRules::afterBind(CodeFormLogic &form) { form.hideButton(1); }

// Runs one part of a form's setup. A DataServerError skips the rest of that part, is logged with
// the pass name and the part's name, and lets the next part run; other exceptions pass through.
// Statements that depend on each other therefore belong in the same step.
void step(CodeFormLogic &form, const char *what, const std::function<void()> &work)
{
    try {
        work();
    } catch (const DataServerError &e) {
        qWarning("setup %s, %s: %s", qPrintable(form.passName()), what, qPrintable(e.display()));
    }
}

// Common setup of a form with a single band. The pass name is set first, so that warnings from the
// steps name the right form. Setting the statement is outside any step, so an error raised there
// reaches the caller.
void flatTable(CodeFormLogic &form, const QString &passName, const QString &caption,
               const QString &sql, const QString &keyColumn)
{
    form.setPassName(passName);
    form.setPassSQL(sql);
    step(form, "buttons", [&] { form.hideChildButton(); });
    form.setCaption(caption);
    hideKeyColumn(form, keyColumn);
}

void hideKeyColumn(CodeFormLogic &form, const QString &keyColumn)
{
    step(form, "columns", [&] {
        grid::EditableTreeModel &grid = form.grid();
        // An empty key column means the first column of band 0. The lookup is inside the step, so
        // a database error from it is logged like one from the hiding.
        grid.setColumnHidden(0, keyColumn.isEmpty() ? grid.columnKey(0, 0) : keyColumn, true);
    });
}

// Builds a list whose stored values are the words themselves, with no separate display text. A
// list of the same name is replaced, so this can be repeated on one grid.
void wordList(grid::EditableTreeModel &grid, const QString &name, const QStringList &words)
{
    grid::ValueList list;
    for (const QString &w : words)
        list.items.append({Variant(w), QString()});
    grid.removeValueList(name);
    grid.setValueList(name, list);
}

// The statement must give the stored value in its first column and the shown text in its second.
// Rows with a null text are skipped, and a statement without rows still installs an empty list.
void queryList(CodeFormLogic &form, const QString &name, const QString &sql)
{
    Recordset rows;
    form.data().GetRst_Static(sql, rows);
    grid::ValueList list;
    for (int r = 0; r < rows.RecordCount(); ++r) {
        const Variant shown = rows.value(r, 1);
        if (!shown.isNull())
            list.items.append({rows.value(r, 0), shown.toString()});
    }
    // The old list is removed only after the read, so a failed query leaves it in place.
    form.grid().removeValueList(name);
    form.grid().setValueList(name, list);
}

// Joins a column to a list by name only; the list is built separately, by wordList, queryList or
// GetGLAccounts for example.
void listColumn(grid::EditableTreeModel &grid, int band, const QString &key, const QString &list,
                grid::ColumnStyle style)
{
    grid.setColumnStyle(band, key, style);
    grid.setColumnValueList(band, key, list);
}

} // namespace quiv::console::setup
