/*
 * Builds a database with one complete product and hands out product form logic whose window
 * callbacks only record what was asked for. SetUp inserts the unit, codes and categories first,
 * because the product row refers to them. form() returns logic that is loaded but shows no
 * product, and opened() goes on to select one and fill the form. The callbacks write into the
 * fixture's lists, so the logic must not outlive the fixture.
 */
#include "tests/desk/products/ProductFixture.h"

namespace quiv::test {

using desk::products::ProductLogic;

void ProductDb::SetUp()
{
    CommonDb::SetUp();
    addUser(QStringLiteral("ann"), QStringLiteral("CLERKS"));
    addUser(QStringLiteral("bob"), QStringLiteral("CLERKS"));
    // The right belongs to the group, so this one row covers both ann and bob. If tblMenu had no
    // such menu, the INSERT would add nothing and raise no error.
    db.sys_db().execute(QStringLiteral(
        "INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) "
        "SELECT 'CLERKS', MenuID, 1 FROM tblMenu WHERE MenuName = 'mnuMaintProduct'"));
    unit = insert(QStringLiteral("INSERT INTO tblUnitMeasure (UnitMeasureName) VALUES ('Case') "
                                 "RETURNING UnitMeasureID"));
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES "
                       "('PrSecHar', 'DRY', 'Dry goods'), ('PrStr', 'AMB', 'Ambient')"));
    category = rows.category(QStringLiteral("Dry"));
    faCategory = insert(QStringLiteral("INSERT INTO tblA2HProdCat (A2HProdCatName) "
                                       "VALUES ('Grocery') RETURNING A2HProdCatID"));
    warehouse = rows.warehouse(QStringLiteral("Main"));
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblProduct (ProductID, ProductRef, ProductName, UnitMeasureID, "
                       "UnitWeight, SecHarvType, ProductCatID, StorageID, A2HProdCatID, "
                       "QtyPerPallet, HIValue, DefaultUnitCost, DefaultDonorValue, "
                       "OverrideUnitCost) VALUES ($1, 'P1520', 'Beans', $2, 2, 'DRY', $3, 'AMB', "
                       "$4, 10, 5, 1, 1, 0)"),
        {Variant(kProduct), Variant(unit), Variant(category), Variant(faCategory)});
    settings(QStringLiteral("ProductRef = 100, ProductRefBegin = 0, UseProductPrefix = 0, "
                            "UseBarCode = 0, MaxUnitWeight = 2000"));
}

std::unique_ptr<ProductLogic> ProductDb::form(const QString &user)
{
    ProductLogic::Services s;
    s.common = services(user);
    s.openForm = [this](const QString &name, const desk::OpenRequest &request) {
        opened_forms.append(name + QLatin1Char(':') + request.selected.toString());
        return true;
    };
    s.hasForm = [](const QString &) { return true; };
    s.showModal = [this](const QString &name, const desk::OpenRequest &request) {
        opened_forms.append(name);
        modal.append(request);
        // The hook runs after the request is recorded and before the call returns, so it can look
        // at the last entry of modal and change data as a user of that window would.
        if (modalAction)
            modalAction();
        return true;
    };
    auto logic = std::make_unique<ProductLogic>(s);
    logic->Form_Load();
    return logic;
}

std::unique_ptr<ProductLogic> ProductDb::opened(const Variant &selected, const QString &user)
{
    auto logic = form(user);
    logic->setSelected(selected);
    // An ASSERT cannot be used in a function that returns a value, so a failed opening is reported
    // here and the test still goes on with the logic.
    EXPECT_TRUE(logic->Pop_frmForm()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    return logic;
}

void ProductDb::settings(const QString &assignments)
{
    // There is no WHERE, so the assignments reach every row of tblFoodBank, and a table without a
    // row stays as it is without an error.
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET ") + assignments);
}

qint64 ProductDb::count(const QString &sql, const QList<Variant> &params)
{
    return dataValue(sql, params).toLong();
}

} // namespace quiv::test
