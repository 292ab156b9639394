// Service fees, markups, misc charges and receipt types ("Originated" codes): the codes that
// price orders and classify receipts.
#include "console/setup/SetupLists.h"
#include "console/setup/SetupTables.h"

namespace quiv::console::setup {
namespace {

// Adds one step to the base rules: after the rows are bound, two columns of the receipt types get
// fixed word lists to choose from.
class ReceiptTypeRules : public SetupRules
{
public:
    // Form_Load calls this after binding the rows. A DataServerError thrown here is only logged
    // there, and the window still opens.
    void afterBind(CodeFormLogic &form) override
    {
        grid::EditableTreeModel &grid = form.grid();
        wordList(grid, QStringLiteral("QPRGroupIDs"),
                 {QStringLiteral("1 Donated"), QStringLiteral("2 Purchased"),
                  QStringLiteral("3 Federal-USDA")});
        // The column finds its list by name, so this name must be the one the list was just
        // registered under.
        listColumn(grid, 0, QStringLiteral("QPRGroup"), QStringLiteral("QPRGroupIDs"),
                   grid::ColumnStyle::DropDownList);
        wordList(grid, QStringLiteral("QPRColumnIDs"),
                 {QStringLiteral("Yellow"), QStringLiteral("Blue"), QStringLiteral("Local"),
                  QStringLiteral("ALL")});
        listColumn(grid, 0, QStringLiteral("QPRColumn"), QStringLiteral("QPRColumnIDs"),
                   grid::ColumnStyle::DropDownList);
    }
};

} // namespace

void configureServiceFee(CodeFormLogic &form)
{
    // "Service Fee" is also the name CodeFormLogic.cpp looks up for the code column
    // (ServiceFeeRef) and for the check that no agency uses the fee. Another spelling here would
    // match neither table.
    flatTable(form, QStringLiteral("Service Fee"), QStringLiteral("Service Fee Code Maintenance"),
              QStringLiteral("SELECT ServiceFeeID, ServiceFeeRef, ServiceFeeName, DefaultAmount "
                             "FROM tblServiceFee ORDER BY ServiceFeeID"));
}

void configureMarkup(CodeFormLogic &form)
{
    flatTable(form, QStringLiteral("Markup"), QStringLiteral("Markup Code Maintenance"),
              QStringLiteral("SELECT * FROM tblMarkup ORDER BY MarkupID"));
}

void configureMiscCharge(CodeFormLogic &form)
{
    // The name and the statement come before the first call to grid(): that call loads the form,
    // and loading picks the rules and binds the rows from these two.
    form.setPassName(QStringLiteral("Misc Charge"));
    form.setPassSQL(QStringLiteral("SELECT * FROM tblMiscCharge ORDER BY MiscChargeID"));
    step(form, "accounts", [&] {
        // The account column gets its list only when GetGLAccounts reports success; otherwise it
        // stays a plain column.
        if (GetGLAccounts(form.data(), form.grid()))
            listColumn(form.grid(), 0, QStringLiteral("GLAcctID"), QStringLiteral("GLAccts"));
    });
    step(form, "buttons", [&] { form.hideChildButton(); });
    form.setCaption(QStringLiteral("Misc Charge Maintenance"));
    hideKeyColumn(form);
    step(form, "methods", [&] {
        grid::EditableTreeModel &grid = form.grid();
        // The list and the column it serves share the name CalcMethod.
        wordList(grid, QStringLiteral("CalcMethod"),
                 {QStringLiteral("Fixed"), QStringLiteral("Weight"), QStringLiteral("Percent")});
        listColumn(grid, 0, QStringLiteral("CalcMethod"), QStringLiteral("CalcMethod"));
        grid.setColumnCaption(0, QStringLiteral("CalcMethod"),
                              QStringLiteral("Calculation Method"));
    });
}

void configureReceiptType(CodeFormLogic &form)
{
    // Written without a blank, as the tables in CodeFormLogic.cpp spell it, while users see the
    // word "Originated".
    flatTable(form, QStringLiteral("ReceiptType"), QStringLiteral("Originated Code Maintenance"),
              QStringLiteral("SELECT * FROM tblReceiptType ORDER BY ReceiptTypeID"));
}

std::unique_ptr<SetupRules> receiptTypeRules() { return std::make_unique<ReceiptTypeRules>(); }

} // namespace quiv::console::setup
