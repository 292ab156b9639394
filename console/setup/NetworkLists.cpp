// The national food-bank network's lists: its donor identifiers, its product categories, and
// the default category of each active product.
#include "console/setup/SetupTables.h"

namespace quiv::console::setup {
namespace {

// Sets up three single-band lists: donors, product categories, and active products with their
// default category. The first two hand their statement to flatTable, and the categories then get a
// word list for their group. The product list sets its name and statement itself before it touches
// any button or column, since that touch loads the form; during the load SetA2HRules attaches the
// category list.
class SetA2HRules : public SetupRules
{
public:
    void afterBind(CodeFormLogic &form) override
    {
        // The text joins group and name, as in "1 Donated : Bread". In SQL a NULL on either side
        // makes the whole text NULL.
        queryList(form, QStringLiteral("A2HPCs"),
                  QStringLiteral("SELECT A2HProdCatID, QPRGroup || ' : ' || A2HProdCatName AS "
                                 "\"A2H Default Product Cat\" FROM tblA2HProdCat ORDER BY "
                                 "QPRGroup"));
        // The column key is the alias given in configureSetA2HPCs and must stay identical to it.
        listColumn(form.grid(), 0, QStringLiteral("Default A2H Prod Category"),
                   QStringLiteral("A2HPCs"), grid::ColumnStyle::DropDownList);
    }
};

} // namespace

void configureFADonors(CodeFormLogic &form)
{
    flatTable(form, QStringLiteral("Feeding America Donors"),
              QStringLiteral("Feeding America Donors"),
              QStringLiteral("SELECT FADonorID, FADonorRef, FADonorName FROM tblFADonor "
                             "ORDER BY FADonorID"),
              QStringLiteral("FADonorID"));
}

void configureA2HPCs(CodeFormLogic &form)
{
    flatTable(form, QStringLiteral("A2H Product Categories"),
              QStringLiteral("A2H Product Categories"),
              QStringLiteral("SELECT * FROM tblA2HProdCat ORDER BY A2HProdCatID"));
    // The leading digits fix the text order: sorted by QPRGroup, "2 Purchased" comes before "3
    // Federal-USDA", which the bare words would reverse.
    step(form, "lists", [&] {
        // The receipt types' groups, which the categories share.
        wordList(form.grid(), QStringLiteral("lstQPRGroup"),
                 {QStringLiteral("1 Donated"), QStringLiteral("2 Purchased"),
                  QStringLiteral("3 Federal-USDA")});
        listColumn(form.grid(), 0, QStringLiteral("QPRGroup"), QStringLiteral("lstQPRGroup"));
    });
}

void configureSetA2HPCs(CodeFormLogic &form)
{
    form.setPassName(QStringLiteral("SetA2HPCs"));
    // The product's key travels hidden: it identifies the row that is written.
    form.setPassSQL(QStringLiteral(
        "SELECT tblProduct.ProductID, tblProduct.ProductRef, tblProduct.ProductName, "
        "tblProductCat.ProductCatName, tblProduct.A2HProdCatID AS \"Default A2H Prod Category\" "
        "FROM tblProduct, tblProductCat WHERE tblProduct.ProductCatID = "
        "tblProductCat.ProductCatID AND tblProduct.Inactive = 0 ORDER BY tblProduct.ProductID"));
    step(form, "buttons", [&] {
        form.hideChildButton();
        // Products are not made here: the list only sets their category.
        form.hideButton(2);
    });
    step(form, "columns", [&] {
        grid::EditableTreeModel &grid = form.grid();
        grid.setColumnHidden(0, QStringLiteral("ProductID"), true);
        // With these three locked and the key hidden, the default category is the one visible
        // column left to edit.
        for (const char *key : {"ProductRef", "ProductName", "ProductCatName"})
            grid.setColumnLocked(0, QString::fromLatin1(key), true);
    });
}

std::unique_ptr<SetupRules> a2hRules() { return std::make_unique<NoDeleteRules>(); }
std::unique_ptr<SetupRules> setA2HRules() { return std::make_unique<SetA2HRules>(); }

} // namespace quiv::console::setup
