#pragma once

#include "client/Twips.h"
#include "console/setup/CodeFormLogic.h"

#include <QString>
#include <QStringList>

#include <memory>

// The setup tables' entries of the catalogue and their rules, one unit per family of tables.
// Each configure function is one catalogue entry: statements that prepare the table, then
// PassName and PassSQL, the first touch (which loads the form) and the settings of the loaded
// grid. Each entry's steps stand alone: a failing step leaves the rest running.
namespace quiv::console::setup {

// Twips (the designed sizes) to pixels.
constexpr int twips(int value) { return value / client::kTwipsPerPixel; }

// Runs one step of an entry; a failure is noted in the log and the entry goes on.
void step(CodeFormLogic &form, const char *what, const std::function<void()> &work);

// A value list of plain words (each word its own shown text), replacing one of that name.
void wordList(grid::EditableTreeModel &grid, const QString &name, const QStringList &words);
// A value list from the first two columns of a query (stored value, shown text).
void queryList(CodeFormLogic &form, const QString &name, const QString &sql);
// A table without rows of its own below: its pass name and statement, its child-row buttons
// hidden, its caption, and its key column hidden (by name; the first column when none is named:
// a table whose key is a column of its data names it and keeps it shown).
void flatTable(CodeFormLogic &form, const QString &passName, const QString &caption,
               const QString &sql, const QString &keyColumn = {});
// The step that hides the key column of the loaded grid (as flatTable).
void hideKeyColumn(CodeFormLogic &form, const QString &keyColumn = {});
// A column shown as a drop-down over a list.
void listColumn(grid::EditableTreeModel &grid, int band, const QString &key, const QString &list,
                grid::ColumnStyle style = grid::ColumnStyle::DropDown);

// The rules of a table whose rows are not deleted here: its Delete button is hidden once bound.
class NoDeleteRules : public SetupRules
{
public:
    void afterBind(CodeFormLogic &form) override;
};

// General codes and code types.
void configureGeneral(CodeFormLogic &form);

// Adjustment reasons and Feeding America types with their rows of general-ledger data.
void configureAdjReason(CodeFormLogic &form);
void configureFATypes(CodeFormLogic &form);
std::unique_ptr<SetupRules> adjReasonRules();
std::unique_ptr<SetupRules> faTypeRules();
// Rows of tblCodeXGLAcct for every pair of a reason and a warehouse that has none; for one
// reason only when `code` is given. Returns the rows added.
qint64 completeReasonRows(PgConnection &conn, const QString &code = {});
// The one warehouse-0 row of every Feeding America type that has none, valued at the food
// bank's current value.
qint64 completeTypeRows(PgConnection &conn);

// The national network's donors and product categories.
void configureFADonors(CodeFormLogic &form);
void configureA2HPCs(CodeFormLogic &form);
void configureSetA2HPCs(CodeFormLogic &form);
std::unique_ptr<SetupRules> a2hRules();
std::unique_ptr<SetupRules> setA2HRules();

// Warehouses and their locations.
void configureWarehouse(CodeFormLogic &form);
std::unique_ptr<SetupRules> warehouseRules();

// Branches, schedule locations and trailer rows.
void configureBranches(CodeFormLogic &form);
void configureSchedLocat(CodeFormLogic &form);
std::unique_ptr<SetupRules> scheduleRules();

// Product categories and their accounts per warehouse.
void configureProdCat(CodeFormLogic &form);
void configureProdCatWhse(CodeFormLogic &form);
std::unique_ptr<SetupRules> prodCatRules();
std::unique_ptr<SetupRules> prodCatWhseRules();

// Units of measure, dispositions, nutrition codes, bank cash accounts.
void configureUM(CodeFormLogic &form);
void configureDisposition(CodeFormLogic &form);
void configureNutrition(CodeFormLogic &form);
void configureBankCashAcct(CodeFormLogic &form);
std::unique_ptr<SetupRules> nutritionRules();
std::unique_ptr<SetupRules> bankCashRules();

// Service fees, markups, misc charges, receipt types.
void configureServiceFee(CodeFormLogic &form);
void configureMarkup(CodeFormLogic &form);
void configureMiscCharge(CodeFormLogic &form);
void configureReceiptType(CodeFormLogic &form);
std::unique_ptr<SetupRules> receiptTypeRules();

// User-defined fields and groups.
void configureUDGroup(CodeFormLogic &form);
void configureUDFields(CodeFormLogic &form);
std::unique_ptr<SetupRules> udFieldRules();

// Report definitions.
void configureReport(CodeFormLogic &form);

// Bar-code printers.
void configurePrinters(CodeFormLogic &form);

} // namespace quiv::console::setup
