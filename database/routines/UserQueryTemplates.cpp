// The query templates of the user-query tool, their pick lists and the standard query of each.
// These are the system's own rows: every run replaces them whole. Users' own queries are other
// rows of tblUserQuery and are never touched.

#include "database/routines/CreatorSteps.h"
#include "database/routines/UserQueryViewsInternal.h"

#include "dataserver/SqlLiteral.h"

#include <QList>

namespace quiv::routines::uq {

namespace {

// One template with its standard query. Apart from the id, the strings go into the SQL through
// sql::text.
struct TemplateRow
{
    // Ties three places together: the row here, the case in details() and the number beside the
    // view in CreateUserQueryViews. A number missing here makes writeTemplate report a failure.
    int id;
    // The view the template reads. For template 9 that is a view from the user-defined field
    // creator, not one made beside the templates.
    const char *queryName;
    // Key column of the view's rows. It names the record a row belongs to, which needn't be
    // unique: uqryOrder_Details, for one, is keyed by OrderID.
    const char *idField;
    const char *displayName;
    const char *description;
    const char *group;
    // Stored as UsersQueryName and separate from displayName, as the two may differ: template 8 is
    // shown as "Receipt Details" while its standard query is "Receipt Detail".
    const char *standardQuery;
};

// Template 19 opens the order and template 20 the agency of a result row.
const TemplateRow kTemplates[] = {
    {1, "uqryDonors_Basic", "DonorID", "Donors Basic", "Displays all of the Donor fields", "Donor",
     "Donors Basic"},
    {2, "uqryAgency_Basic", "AgencyID", "Agency Basic", "Displays All Agency Fields", "Agency",
     "Agency Basic"},
    {3, "uqryGrants_Basic", "GrantID", "Grants Basic", "Displays all of the Grant fields", "Grant",
     "Grants Basic"},
    {4, "uqryReceipts_Receipts", "LogID", "Receipts", "Displays all of the Receipts fields",
     "Receipt", "Receipts"},
    {5, "uqryProducts_Basic", "ProductID", "Products Basic", "Displays all of the Product fields",
     "Product", "Products Basic"},
    {6, "uqryOrders_Basic", "OrderID", "Orders Basic", "Display Order fields", "Orders",
     "Orders Basic"},
    {7, "uqryAgency_MembershipFee", "AgencyID", "Agency Membership Fee",
     "Displays Agency For Membership Fee", "Agency", "Agency Membership Fee"},
    {8, "uqryReceipts_ReceiptDet", "LogID", "Receipt Details",
     "Displays Donor/Receipt/Receipt Details", "Receipt", "Receipt Detail"},
    {9, "qryUserDefAgency1", "AgencyID", "User Defined Groups", "Displays User Defined Group Data",
     "Agency", "User Defined Groups"},
    {10, "uqryAgency_ProdCats", "AgencyID", "Agency Product Categories",
     "Displays Agencys and Product Categories", "Agency", "Agency Product Categories"},
    {11, "uqryPhysInvHist", "ProductID", "Physical Inventory History",
     "Displays Physical Inventory History", "Product", "Physical Inventory History"},
    {12, "uqryOrder_Details", "OrderID", "Order Details", "Displays Order Details", "Orders",
     "Order Details"},
    {13, "uqryInventory_Adjustments", "ProductID", "Inventory Adjustments",
     "Displays Inventory Adjustments", "Product", "Inventory Adjustments"},
    {14, "uqryInventory", "ProductID", "Inventory", "Displays Inventory", "Product", "Inventory"},
    {15, "uqryGrants_Agencies", "GrantID", "Grants Agencies", "Displays Grant and Agency", "Grant",
     "Grants Agencies"},
    {16, "uqryAgency_Contacts", "AgencyID", "Agency Contacts", "Displays Agency Contacts", "Agency",
     "Agency Contacts"},
    {17, "uqryOrder_DetailsWCosts", "OrderID", "Order Details W/Costs",
     "Displays Order Details with Costs", "Orders", "Order Details W/Costs"},
    {18, "uqryAgency_Stats", "AgencyID", "Agency Statistics", "Displays Agency Statistics",
     "Agency", "Agency Statistics"},
    {19, "uqryReceipt_To_Order", "OrderID", "Receipts-To-Orders",
     "Displays Product Info From Donor through Agency", "Orders", "Receipts-To-Orders"},
    {20, "uqryAllocations", "AgencyID", "Allocations", "Displays Allocation Information", "Agency",
     "Allocations"},
};

// Pick lists: a query whose first column (ListField) is shown and whose second (BoundColumn)
// is the key, or a fixed "LIST a|b" text.
QString codes(const char *codeType)
{
    // The code type goes between the quotes as it stands, so it must be a plain literal without a
    // quote. Its capitals count in an ordinary text comparison: agency sizes are under 'AGSiz'
    // here and in the agency view's join alike.
    return QStringLiteral("SELECT CodeName AS ListField, CodeID AS BoundColumn FROM tblCode "
                          "WHERE CodeTypeID = '%1' ORDER BY CodeName")
        .arg(QLatin1String(codeType));
}

// Builds the pick list of a whole table, sorted by the shown column; markups(), for example,
// becomes SELECT MarkupName AS ListField, MarkupID AS BoundColumn FROM tblMarkup ORDER BY
// MarkupName. The arguments become SQL unquoted, so they must be names or conditions written in
// this code, not user input.
QString listOf(const char *shown, const char *key, const char *table, const char *where = nullptr)
{
    QString s = QStringLiteral("SELECT %1 AS ListField, %2 AS BoundColumn FROM %3")
                    .arg(QLatin1String(shown), QLatin1String(key), QLatin1String(table));
    // The condition is joined on after arg() has done its work, so a percent sign in a LIKE
    // pattern is never read as a place marker. It has to come before ORDER BY.
    if (where)
        s += QStringLiteral(" WHERE ") + QLatin1String(where);
    return s + QStringLiteral(" ORDER BY ") + QLatin1String(shown);
}

QString warehouses() { return listOf("WarehouseName", "WarehouseID", "tblWarehouse"); }
// Names beginning "**" are the system's own categories and receipt types.
QString categories()
{
    // LIKE treats only % and _ as wildcards, so the asterisks stand for themselves: "**Fees" is
    // left out and "*Fees" is kept. A null name is left out too, since NOT LIKE then yields null.
    return listOf("ProductCatName", "ProductCatID", "tblProductCat",
                  "ProductCatName NOT LIKE '**%'");
}
QString receiptTypes()
{
    return listOf("ReceiptTypeName", "ReceiptTypeID", "tblReceiptType",
                  "ReceiptTypeName NOT LIKE '*%'");
}
QString units() { return listOf("UnitMeasureName", "UnitMeasureID", "tblUnitMeasure"); }
QString dispositions() { return listOf("DispositionName", "DispositionID", "tblDisposition"); }
QString nutrition() { return listOf("NutritionDescription", "NutritionID", "tblNutrition"); }
QString networkCategories() { return listOf("A2HProdCatName", "A2HProdCatID", "tblA2HProdCat"); }
QString serviceFees() { return listOf("ServiceFeeName", "ServiceFeeID", "tblServiceFee"); }
QString markups() { return listOf("MarkupName", "MarkupID", "tblMarkup"); }
QString branches() { return listOf("BranchName", "BranchID", "tblBranch"); }
QString parentAgencies()
{
    // Offers only agencies that have no parent themselves. Null and 0 both count as no parent;
    // without COALESCE the null ones would fail the comparison and vanish from the list.
    return listOf("AgencyName", "AgencyID", "tblAgency", "COALESCE(ParentAgencyID, 0) = 0");
}
QString scheduleLocations() { return listOf("SchedLocatName", "SchedLocatID", "tblSchedLocat"); }
// A fixed list has no key column: the words between the bars are all it holds.
QString fixedReceiptTypes() { return QStringLiteral("LIST PreReceipt|Receipt|PO|DebitMemo"); }
QString deliveryOrPickup() { return QStringLiteral("LIST Delivery|Pickup"); }

// One row of tblQueryTemplateDet: a field of the template and the pick list offered for it.
struct Det
{
    // Stored as QueryFieldName; it is the column's label in the view, spaces included, not the
    // table's column name.
    QString field;
    // Stored as ComboValue: the text of the pick list query or the fixed list, not its results.
    QString combo;
};

// Gives the fields of a template that have a pick list; a field not named here simply has none.
// The customer type matters to template 5 alone. When a view's column label changes, the label
// here has to change with it.
QList<Det> details(int id, const ViewContext &vc)
{
    auto d = [](const char *field, const QString &combo) {
        return Det{QString::fromLatin1(field), combo};
    };
    switch (id) {
    case 1:
        return {d("County Code", codes("AgCounty")), d("Default Originated", receiptTypes()),
                d("Donor Class of Trade", codes("DonorCOT_Code"))};
    case 2:
        return {d("Stat Group", codes("AgStatGroup")),
                d("City Rep", codes("AgCityRep")),
                d("County Rep", codes("AgCountyRep")),
                d("State Senator", codes("AgStateSenator")),
                d("Activity Code", codes("AgActivity")),
                d("State District", codes("AgState")),
                d("Federal District", codes("AgFed")),
                d("County Code", codes("AgCounty")),
                d("City Code", codes("AgCity")),
                d("Group", codes("AgGrp")),
                d("Service Fee", serviceFees()),
                d("On Site Size", codes("AgSsz")),
                d("Pantry Size", codes("AgPsz")),
                d("Agency Size", codes("AGSiz")),
                d("Default Ship Via", codes("OrdShipVia")),
                d("Default Warehouse", warehouses()),
                d("Default PickUp Warehouse", warehouses()),
                d("Parent Agency", parentAgencies()),
                d("Markup", markups()),
                d("BranchName", branches()),
                d("Scheduled Location", scheduleLocations()),
                d("Agency Type", codes("AgTyp"))};
    case 4:
        return {d("WarehouseName", warehouses()), d("Delivery By", codes("RecDel")),
                d("Receipt Type", fixedReceiptTypes()), d("Delivery/ Pickup", deliveryOrPickup()),
                d("Originated", receiptTypes())};
    case 5: {
        // Only the label depends on the customer type, the codes are PrSecHar in each case. With
        // both flags set kelm wins, as it is tested first.
        const char *productType = vc.kelm ? "Sub-Category" : vc.wlb ? "Product Type" : "FA Type";
        QList<Det> rows = {
            d("Unit of Meas", units()),       d(productType, codes("PrSecHar")),
            d("Category", categories()),      d("Storage", codes("PrStr")),
            d("Class", codes("PrCls")),       d("Cycle Count", codes("PrCyc")),
            d("Disposition", dispositions()), d("NutritionDescription", nutrition())};
        // The network category is added for the standard customer type only, whereas template 8
        // lists it without asking.
        if (vc.standard())
            rows.append(d("FA Product Cat", networkCategories()));
        return rows;
    }
    case 6:
        return {d("WarehouseName", warehouses()), d("Ship Via", codes("OrdShipVia"))};
    case 7:
        return {d("State Senator", codes("AgStateSenator")),
                d("Activity Code", codes("AgActivity")),
                d("State District", codes("AgState")),
                d("Federal District", codes("AgFed")),
                d("County Code", codes("AgCounty")),
                d("City Code", codes("AgCity")),
                d("Type", codes("AgTyp")),
                d("Group", codes("AgGrp"))};
    case 8:
        return {d("WarehouseName", warehouses()),
                d("Delivered By", codes("RecDel")),
                d("Class of Trade", codes("DonorCOT_Code")),
                d("Receipt Type", fixedReceiptTypes()),
                d("Delivery/Pickup", deliveryOrPickup()),
                d("Originated", receiptTypes()),
                d("Category", categories()),
                d("NutritionDescription", nutrition()),
                d("FA Product Cat", networkCategories()),
                d("FA Type", codes("PrSecHar"))};
    // The two templates share their four lists, but the agency type has another label in each
    // view: "Agency Type" for 9 and "Type" for 10.
    case 9:
    case 10:
        return {d("County Code", codes("AgCounty")),
                d(id == 9 ? "Agency Type" : "Type", codes("AgTyp")), d("Group", codes("AgGrp")),
                d("Activity Code", codes("AgActivity"))};
    case 11:
        return {d("WarehouseName", warehouses()), d("Category", categories())};
    // The views of 12 and 17 name the product type "FA Type" whatever the customer type.
    case 12:
        return {d("WarehouseName", warehouses()),
                d("Category", categories()),
                d("Storage", codes("PrStr")),
                d("FA Type", codes("PrSecHar")),
                d("State District", codes("AgState")),
                d("Federal District", codes("AgFed")),
                d("County Code", codes("AgCounty")),
                d("Type", codes("AgTyp")),
                d("Group", codes("AgGrp"))};
    case 13:
        return {d("WarehouseName", warehouses()), d("Category", categories()),
                d("Storage", codes("PrStr"))};
    case 14:
        return {d("WarehouseName", warehouses()), d("Category", categories()),
                d("Storage", codes("PrStr")), d("FA Type", codes("PrSecHar"))};
    case 17:
        return {d("WarehouseName", warehouses()), d("Category", categories()),
                d("Storage", codes("PrStr")), d("FA Type", codes("PrSecHar")),
                d("County Code", codes("AgCounty"))};
    case 18:
        return {d("Stat Group", codes("AgStatGroup"))};
    // Templates 3, 15, 16, 19 and 20 come here: they have no pick lists, and writeTemplate then
    // leaves out the detail insert.
    default:
        return {};
    }
}

} // namespace

// Replaces one template, its pick lists and its standard query by building a single SQL text and
// handing it to runUnit. Every row is deleted before it is inserted, so a repeated run gives the
// same rows instead of duplicates. The outcome is reported through result, as nothing is returned.
void writeTemplate(PgConnection &conn, int id, const ViewContext &vc, CreatorResult &result)
{
    const TemplateRow *t = nullptr;
    // The search runs to the end, so with a repeated id the last row would win; the ids in the
    // table are all different.
    for (const TemplateRow &row : kTemplates)
        if (row.id == id)
            t = &row;
    if (!t) {
        // An unknown id is noted as a failure and nothing is sent, so rows already stored under
        // that number stay as they are.
        result.failures << QStringLiteral("query template %1: unknown").arg(id);
        return;
    }
    auto text = [](const char *s) { return sql::text(QString::fromLatin1(s)); };
    const QString n = sql::number(id);

    // Details are deleted before their template and inserted after it, so no detail row is ever
    // without its template, even between statements. One arg() call fills both places marked %1.
    QString s = QStringLiteral("DELETE FROM tblQueryTemplateDet WHERE QueryTemplateID = %1;\n"
                               "DELETE FROM tblQueryTemplate WHERE QueryTemplateID = %1;\n")
                    .arg(n);
    // All six values go in with one arg() call, which replaces in a single pass; a percent sign
    // and digit inside a description would not be taken for a marker.
    s += QStringLiteral("INSERT INTO tblQueryTemplate (QueryTemplateID, QueryName, IDField, "
                        "QueryDisplayName, QueryDescription, QueryGroup) VALUES (%1, %2, %3, %4, "
                        "%5, %6);\n")
             .arg(n, text(t->queryName), text(t->idField), text(t->displayName),
                  text(t->description), text(t->group));
    const QList<Det> rows = details(id, vc);
    // An INSERT with an empty VALUES list is a syntax error, so the statement is left out when the
    // template has no pick lists.
    if (!rows.isEmpty()) {
        QStringList values;
        // The list queries contain quotes of their own, as in CodeTypeID = 'AgCounty', so they
        // pass through sql::text instead of being set between quotes here.
        for (const Det &r : rows)
            values << QStringLiteral("(%1, %2, %3)").arg(n, sql::text(r.field), sql::text(r.combo));
        s += QStringLiteral("INSERT INTO tblQueryTemplateDet (QueryTemplateID, QueryFieldName, "
                            "ComboValue) VALUES\n")
             + values.join(QStringLiteral(",\n")) + QStringLiteral(";\n");
    }
    // The standard queries are owned by the name "Standard" exactly; a user whose name differs
    // only in letter case keeps his queries.
    s += QStringLiteral("DELETE FROM tblUserQuery WHERE UserName::text = 'Standard' "
                        "AND QueryTemplateID = %1;\n"
                        "INSERT INTO tblUserQuery (UserName, QueryTemplateID, UsersQueryName, "
                        "Private) VALUES ('Standard', %1, %2, 0);\n")
             .arg(n, text(t->standardQuery));
    // The whole text goes over as one unit under a label with the template's number, so what is
    // recorded in result can be traced to the template.
    runUnit(conn, QStringLiteral("query template %1").arg(id), s, result);
}

} // namespace quiv::routines::uq
