// Units of measure, disposition codes, nutrition codes and bank cash accounts: flat code tables
// that products and cash receipts point to.
#include "console/setup/SetupLists.h"
#include "console/setup/SetupTables.h"

namespace quiv::console::setup {
namespace {

// Turns CashAcct into a drop-down over the general-ledger accounts once the grid is bound. The
// list is filled before the column is pointed at it.
class BankCashRules : public SetupRules
{
public:
    void afterBind(CodeFormLogic &form) override
    {
        grid::EditableTreeModel &grid = form.grid();
        // Run as a step: when the accounts cannot be read, the failure is logged and the column
        // setup below still happens.
        step(form, "accounts", [&] { GetGLAccounts(form.data(), grid); });
        listColumn(grid, 0, QStringLiteral("CashAcct"), QStringLiteral("GLAccts"));
        grid.setColumnWidth(0, QStringLiteral("CashAcct"), twips(2400));
        grid.setColumnWidth(0, QStringLiteral("CashAcctDesc"), twips(4800));
    }
};

} // namespace

// The key column is named because under SELECT * the first column, which flatTable would otherwise
// take, is whichever the table declares first.
void configureUM(CodeFormLogic &form)
{
    flatTable(form, QStringLiteral("Unit of Measure"),
              QStringLiteral("Unit of Measure Maintenance"),
              QStringLiteral("SELECT * FROM tblUnitMeasure ORDER BY UnitMeasureID"),
              QStringLiteral("UnitMeasureID"));
}

void configureDisposition(CodeFormLogic &form)
{
    flatTable(form, QStringLiteral("Disposition Codes"),
              QStringLiteral("Disposition Codes Maintenance"),
              QStringLiteral("SELECT * FROM tblDisposition ORDER BY DispositionID"),
              QStringLiteral("DispositionID"));
}

void configureNutrition(CodeFormLogic &form)
{
    flatTable(form, QStringLiteral("Nutrition Codes"),
              QStringLiteral("Nutrition Codes Maintenance"),
              QStringLiteral("SELECT * FROM tblNutrition ORDER BY NutritionID"),
              QStringLiteral("NutritionID"));
}

// Sorted by the account, CashAcct, while the key handed to flatTable is the separate column
// CashAcctID.
void configureBankCashAcct(CodeFormLogic &form)
{
    flatTable(form, QStringLiteral("Bank Cash Accts"),
              QStringLiteral("Bank Cash Account Maintenance"),
              QStringLiteral("SELECT * FROM tblCashAcct ORDER BY CashAcct"),
              QStringLiteral("CashAcctID"));
}

// Nutrition codes can be added and changed here, but their Delete button is hidden after binding.
std::unique_ptr<SetupRules> nutritionRules() { return std::make_unique<NoDeleteRules>(); }
std::unique_ptr<SetupRules> bankCashRules() { return std::make_unique<BankCashRules>(); }

} // namespace quiv::console::setup
