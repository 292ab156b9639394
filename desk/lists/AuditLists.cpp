/*
 * Builds the SELECT that lists the audit rows of a record and opens it in a search window. A
 * static table of AuditKey entries says for each key which audit and current tables to join, what
 * to compare, which names to look up and how to filter. Show_Audits has auditQuery turn an entry
 * into SQL and auditCaption name the parent record, then hands both to a frmSearch. A compared
 * cell carries the stored value where the current row differs and a blank otherwise. The catalog
 * is read first, so an entry may name columns that a database lacks.
 */
#include "desk/lists/AuditLists.h"

#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "desk/lists/ListShowing.h"
#include "desk/lists/frmSearch.h"
#include "desk/shell/KeyedTable.h"

#include <QCoreApplication>
#include <QSet>

namespace quiv::desk::lists {
namespace {

// One column of an audit list: compared (the stored value shows where the current row holds
// another) or shown always.
struct Col
{
    // Names the listed column, and also the column read from the tables unless `on` gives another.
    // The key tables fill this struct by position, so a new field belongs at the end.
    QString alias;
    QString on{};           // compared column when it differs from the alias
    // May use the aliases joined in the entry's `lookups`. The comparison still runs on the column
    // itself: ParentAgency compares ParentAgencyID but shows tblAgency_1.AgencyName.
    QString shows{};        // shown expression instead of the audit row's column
    // NULL fits any type, so the value keeps its own type; with '' auditQuery has to cast the
    // value to text.
    bool nullBlank = false; // the blank is NULL, else ''
    bool long255 = false;   // compared on the first 255 characters
    // Skips the comparison, so the column need only exist in the audit table. It is listed under
    // its own name, and `shows` and `secret` are not looked at.
    bool always = false;
    // The comparison still runs, but a fixed text takes the place of the value, so no password
    // reaches the list.
    bool secret = false; // a password: only that it changed
    // Customer-type rules: 1 listed only for other customers than "KELM" and "WLB", 2 the
    // alias names the customer's word for the column.
    int rule = 0;
};

Col c(const QString &alias) { return {alias}; }
// For numbers, dates and flags, which keep their type in the result.
Col n(const QString &alias) { return {alias, {}, {}, true}; }
// Only the comparison is cut; the text shown is the full one. A change at character 300 alone
// leaves the cell blank.
Col l(const QString &alias) { return {alias, {}, {}, false, true}; }

// Describes one kind of audit list. The audit and current tables are joined under their own names,
// without aliases, so expressions in `columns` and `lookups` must use those names. The entries are
// filled by position.
struct AuditKey
{
    const char *key;
    const char *audit;
    const char *base;
    // Must identify a single current row: with only part of a key here, one audit row would be
    // listed once for each current row it meets.
    QList<const char *> match; // columns the audit row and the current row share
    const char *prefix;
    // Used by auditCaption alone. For a detail audit this is the owner and not the audited record:
    // AuditDonorCont takes its name from tblDonor.
    const char *parentTable; // the record that names the window
    const char *parentKey;
    const char *parentName;
    QList<Col> columns;
    // Left joins keep an audit row whose code or parent no longer exists; an inner join would drop
    // it from the list.
    QString lookups; // left joins from the audit row
    // The filter: A.<column> = selected value, in order; "id", "det" or "code".
    QList<QPair<const char *, const char *>> filter;
    // Appended directly after the filter and starting with its own AND, so the entry needs at
    // least one filter column.
    QString conditions{}; // code-type conditions added to the filter
    // For an audit row whose record is gone, the current side is all NULL. Each comparison is then
    // unknown, so compared cells come out blank while the user, date and edit mode still show.
    bool keepAll = false; // audit rows without a current row are listed too
};

// Joins a lookup on one column of the audit row; both sides as text, since a code column and
// a key column need not share a type.
QString lookup(const QString &table, const QString &alias, const QString &auditColumn,
               const QString &key)
{
    // Without an alias the table's own name qualifies the key. An alias is needed when a table is
    // joined twice or is also the entry's current table. With tblCode, tblCode_1,
    // tblProductAudit.ClassID and CodeID the result is " LEFT OUTER JOIN tblCode AS tblCode_1 ON
    // CAST(tblProductAudit.ClassID AS text) = CAST(tblCode_1.CodeID AS text)". The leading space
    // lets several results be chained with +.
    const QString name = alias.isEmpty() ? table : alias;
    return QStringLiteral(" LEFT OUTER JOIN %1%2 ON CAST(%3 AS text) = CAST(%4.%5 AS text)")
        .arg(table, alias.isEmpty() ? QString() : QStringLiteral(" AS ") + alias, auditColumn, name,
             key);
}

// Limits a joined code table to one type. The IS NULL branch keeps audit rows for which the lookup
// found no code; without it the WHERE clause would undo the left join. The type is put between the
// quotes as it stands, so it must be a plain constant.
QString codeType(const QString &alias, const QString &type)
{
    return QStringLiteral(" AND (%1.CodeTypeID IS NULL OR %1.CodeTypeID = '%2')").arg(alias, type);
}

// The columns the record audits share.
struct AuditColumns
{
    // recordKeys unpacks these by position and auditColumns fills them by position. All share one
    // type, so a changed order would compile and attach the wrong columns to a table.
    QList<Col> contact, address, agencyContact, agency, grant;
};

AuditColumns auditColumns()
{
    const QList<Col> contact = {c("RecordType"), c("Name"), c("Title"),  c("Phone"),
                                c("PhoneExt"),   c("Fax"),  c("FaxExt"), c("EMail")};
    const QList<Col> address = {c("RecordType"), c("Name"),         c("Addr1"),
                                c("Addr2"),      c("City"),         c("State"),
                                c("Zip"),        c("CarrierRoute"), c("Country")};
    // Starts from a copy, so the additional columns reach agency contacts only and donor contacts
    // keep the shorter list.
    QList<Col> agencyContact = contact;
    agencyContact << c("ID1") << c("ID2") << n("Authorized") << n("AllowedToPickup")
                  << n("AllowedToOrder");
    QList<Col> agency = {c("AgencyRef"),    c("AgencyName"),    c("Addr1"),
                         c("Addr2"),        c("City"),          c("State"),
                         c("Zip"),          c("Phone"),         c("FaxNumber"),
                         c("CarrierRoute"), c("Contact"),       c("LocaleServiced"),
                         c("EMail"),        c("Suspended"),     c("SuspendedReason"),
                         c("AssignedTo"),   n("NextMonitored"), n("LastMonitored")};
    // Adds four columns a day, for example OpenSunAM, OpenSunPM, SunFrom and SunTo. The
    // abbreviations, "Thr" among them, are parts of column names: auditQuery leaves out a name it
    // does not find, without an error.
    for (const QString day : {"Sun", "Mon", "Tue", "Wed", "Thr", "Fri", "Sat"}) {
        // Friday's open flags have the blank '' where the other days have NULL.
        const bool friday = day == QLatin1String("Fri");
        agency << Col{"Open" + day + "AM", {}, {}, !friday}
               << Col{"Open" + day + "PM", {}, {}, !friday} << c(day + "From") << c(day + "To");
    }
    // PickUpDay compares the stored number and shows a word: 0 gives NONE and 3 gives Tuesday. A
    // number outside 0 to 7 meets no WHEN and gives NULL. WebOrderEMail is only the listed name;
    // the column read is WEBOrdersEMail.
    agency << n("Open24") << Col{"WEBPassword", {}, {}, false, false, false, true}
           << Col{"ParentAgency", "ParentAgencyID", "tblAgency_1.AgencyName"} << c("StateSenator")
           << Col{"CreditLimit", {}, "CAST(tblAgencyAudit.CreditLimit AS varchar)"}
           << n("CashAndCarry")
           << Col{"MonthlyCreditLimit", {}, "CAST(tblAgencyAudit.MonthlyCreditLimit AS varchar)"}
           << Col{"MonthlyWeightLimit", {}, "CAST(tblAgencyAudit.MonthlyWeightLimit AS varchar)"}
           << Col{"WebOrderEMail", "WEBOrdersEMail"} << l("OrderComments") << c("HoursComments")
           << Col{"PickUpDay",
                  {},
                  " CASE tblAgencyAudit.PickUpDay WHEN 0 THEN 'NONE' WHEN 1 THEN 'Sunday' "
                  "WHEN 2 THEN 'Monday' WHEN 3 THEN 'Tuesday' WHEN 4 THEN 'Wednesday' "
                  "WHEN 5 THEN 'Thursday' WHEN 6 THEN 'Friday' WHEN 7 THEN 'Saturday' END "}
           << n("PickupTime");
    const QList<Col> grant = {c("GrantRef"), c("GrantName"),         n("FirstPriority"),
                              n("Priority"), c("GLAcctID"),          n("AgencyPooled"),
                              n("Active"),   n("CoversMiscCharges"), n("Effective"),
                              n("Expires"),  n("CoversServiceFees"), n("CoversCosts")};
    return {contact, address, agencyContact, agency, grant};
}

// Donors and products.
QList<AuditKey> masterKeys()
{
    // A product joins tblCode three times, and the alias ties three places together: the column's
    // shown expression, its lookup and its codeType condition. StorageID uses tblCode with PrStr,
    // ClassID uses tblCode_1 with PrCls, and CycleCountID uses tblCode_2 with PrCyc. Change an
    // alias in all three or the statement fails or shows the wrong name. The donor's parent is
    // joined as tblDonor_1 because tblDonor is already there as the current table.
    return {
        {"AuditDonor",
         "tblDonorAudit",
         "tblDonor",
         {"DonorID"},
         "Donor Audits For",
         "tblDonor",
         "DonorID",
         "DonorName",
         {c("DonorRef"),
          c("DonorName"),
          c("Addr1"),
          c("Addr2"),
          c("City"),
          c("State"),
          c("Zip"),
          c("Email"),
          c("Phone"),
          c("FaxNumber"),
          c("Contact"),
          n("Suspended"),
          n("AnonymousDonations"),
          n("SendThankYous"),
          n("SendParentThankYous"),
          n("OFR"),
          c("CarrierRoute"),
          Col{"ReceiptType", "ReceiptTypeID", "tblReceiptType.ReceiptTypeName"},
          c("CountyID"),
          Col{"ParentDonor", "ParentDonorRef", "tblDonor_1.DonorName"},
          n("NextDonation"),
          n("LastVisit"),
          Col{"ASHDonorID", {}, {}, false, false, false, false, 1},
          Col{"SendtoSecHarv", {}, {}, true, false, false, false, 1},
          Col{"DonorCOT", "DonorCOT_Code", "tblCode.CodeName"},
          l("Comments"),
          l("SolicitorsNote")},
         lookup("tblDonor", "tblDonor_1", "tblDonorAudit.ParentDonorRef", "DonorID")
             + lookup("tblCode", {}, "tblDonorAudit.DonorCOT_Code", "CodeID")
             + lookup("tblReceiptType", {}, "tblDonorAudit.ReceiptTypeID", "ReceiptTypeID"),
         {{"DonorID", "id"}},
         codeType("tblCode", "DonorCOT_Code")},
        {"AuditProduct",
         "tblProductAudit",
         "tblProduct",
         {"ProductID"},
         "Product Audits For",
         "tblProduct",
         "ProductID",
         "ProductName",
         {c("ProductRef"),
          c("ProductName"),
          n("ReOrderPoint"),
          n("QtyPerPallet"),
          n("MarkupPercent"),
          n("ReorderQuantity"),
          c("UPC"),
          n("DefaultDonorValue"),
          n("DefaultCube"),
          c("DefaultWHLoc"),
          n("DefaultUnitCost"),
          Col{"Override Price", "OverrideUnitCost", {}, true},
          n("CoveredByGrant"),
          n("InActive"),
          n("ShoppingList"),
          n("UseDefaultRecpt"),
          Col{"Use Override Price", "UseOverrideUnitCost", {}, true},
          Col{"UnitMeasureName", "UnitMeasureID", "tblUnitMeasure.UnitMeasureName"},
          Col{"SecHarvType", {}, {}, false, false, false, false, 2},
          Col{"Product_Category", "ProductCatID", "tblProductCat.ProductCatID", true},
          Col{"StorageType", "StorageID", "tblCode.CodeName"},
          Col{"ClassType", "ClassID", "tblCode_1.CodeName"},
          Col{"CycleCount", "CycleCountID", "tblCode_2.CodeName"},
          Col{"Disposition", "DispositionID", "tblDisposition.DispositionName"},
          Col{"FAProdCatName", "A2HProdCatID", "tblA2HProdCat.A2HProdCatName"},
          n("OnSite"),
          n("OffSite"),
          n("OFR"),
          n("UseBoxInventory"),
          n("RecurringOrders"),
          c("DonorValueSource"),
          l("Comment"),
          n("HIValue")},
         lookup("tblProductCat", {}, "tblProductAudit.ProductCatID", "ProductCatID")
             + lookup("tblA2HProdCat", {}, "tblProductAudit.A2HProdCatID", "A2HProdCatID")
             + lookup("tblDisposition", {}, "tblProductAudit.DispositionID", "DispositionID")
             + lookup("tblUnitMeasure", {}, "tblProductAudit.UnitMeasureID", "UnitMeasureID")
             + lookup("tblCode", "tblCode_2", "tblProductAudit.CycleCountID", "CodeID")
             + lookup("tblCode", "tblCode_1", "tblProductAudit.ClassID", "CodeID")
             + lookup("tblCode", {}, "tblProductAudit.StorageID", "CodeID"),
         {{"ProductID", "id"}},
         codeType("tblCode_1", "PrCls") + codeType("tblCode_2", "PrCyc")
             + codeType("tblCode", "PrStr")},
    };
}

// Contacts, addresses, agencies and grants.
QList<AuditKey> recordKeys(const AuditColumns &cols)
{
    // Binds by position, so the names must stand in the order of the fields of AuditColumns.
    const auto &[contact, address, agencyContact, agency, grant] = cols;
    // Contact audits and donor addresses filter on the detail id alone; the owner's id then serves
    // only the caption. Agency addresses are joined and filtered on both AddrID and AgencyID.
    return {
        {"AuditDonorCont",
         "tblDonorContactAudit",
         "tblDonorContact",
         {"ContactID"},
         "Donor Contact Audits For",
         "tblDonor",
         "DonorID",
         "DonorName",
         contact,
         {},
         {{"ContactID", "det"}}},
        {"AuditDonorAddr",
         "tblDonorAddrAudit",
         "tblDonorAddr",
         {"AddrID"},
         "Donor Address Audits For",
         "tblDonor",
         "DonorID",
         "DonorName",
         address,
         {},
         {{"AddrID", "det"}}},
        {"AuditAgency",
         "tblAgencyAudit",
         "tblAgency",
         {"AgencyID"},
         "Agency Audits For",
         "tblAgency",
         "AgencyID",
         "AgencyName",
         agency,
         QStringLiteral(" LEFT OUTER JOIN tblAgency AS tblAgency_1 ON "
                        "tblAgencyAudit.ParentAgencyID = tblAgency_1.AgencyID"),
         {{"AgencyID", "id"}}},
        {"AuditAgencyAddr",
         "tblAgencyAddrAudit",
         "tblAgencyAddr",
         {"AddrID", "AgencyID"},
         "Agency Address Audits For",
         "tblAgency",
         "AgencyID",
         "AgencyName",
         address,
         {},
         {{"AgencyID", "id"}, {"AddrID", "det"}}},
        {"AuditAgencyCont",
         "tblAgencyContactAudit",
         "tblAgencyContact",
         {"ContactID"},
         "Agency Contact Audits For",
         "tblAgency",
         "AgencyID",
         "AgencyName",
         agencyContact,
         {},
         {{"ContactID", "det"}}},
        {"AuditGrant",
         "tblGrantAudit",
         "tblGrant",
         {"GrantID"},
         "Grant Audits For",
         "tblGrant",
         "GrantID",
         "GrantName",
         grant,
         {},
         {{"GrantID", "id"}}},
    };
}

// What links donors, agencies, products and grants to codes and categories.
QList<AuditKey> linkKeys()
{
    // A link is identified by two columns, so each entry matches on both and filters on both. For
    // AuditDonorXCat with selectedID 12 and selectedCodeID AB, the filter asks for CodeID equal to
    // the text AB and DonorID equal to the number 12. Categories and service fees are picked by
    // selectedDetID instead, as a number.
    return {
        {"AuditDonorXCat",
         "tblDonorXCatAudit",
         "tblDonorXCat",
         {"CodeID", "DonorID"},
         "Donor Category Audit For",
         "tblDonor",
         "DonorID",
         "DonorName",
         {Col{"CodeName", "CodeID"}, l("Comment")},
         {},
         {{"CodeID", "code"}, {"DonorID", "id"}}},
        {"AuditDonorXType",
         "tblDonorXTypeAudit",
         "tblDonorXType",
         {"DonorID", "CodeID"},
         "Donor Types Audit For",
         "tblDonor",
         "DonorID",
         "DonorName",
         {Col{"CodeName", "CodeID"}, l("Comment")},
         {},
         {{"DonorID", "id"}, {"CodeID", "code"}}},
        {"AuditAgencyXProdCat",
         "tblAgencyXProdCatAudit",
         "tblAgencyXProdCat",
         {"AgencyID", "ProductCatID"},
         "Agency Product Category Audits For",
         "tblAgency",
         "AgencyID",
         "AgencyName",
         {Col{"Product_Category", "ProductCatID", "tblProductCat.ProductCatName"}, l("Comment")},
         lookup("tblProductCat", {}, "tblAgencyXProdCatAudit.ProductCatID", "ProductCatID"),
         {{"AgencyID", "id"}, {"ProductCatID", "det"}}},
        {"AuditProductXServFee",
         "tblProductXServFeeAudit",
         "tblProductXServFee",
         {"ProductID", "ServiceFeeID"},
         "Service Fee Audits For",
         "tblProduct",
         "ProductID",
         "ProductName",
         {Col{"ServiceFeeName", "ServiceFeeID", "tblServiceFee.ServiceFeeName"}, n("UseDefault"),
          n("DefaultAmount"), n("UseOverride"), n("OverrideAmount")},
         lookup("tblServiceFee", {}, "tblProductXServFeeAudit.ServiceFeeID", "ServiceFeeID"),
         {{"ProductID", "id"}, {"ServiceFeeID", "det"}}},
    };
}

// Orders, receipts and the grants' own links.
QList<AuditKey> orderAndReceiptKeys()
{
    // For details of an order, receipt or grant, selectedID is the parent and the second filter
    // column picks the detail. A sixth value of true in a Col sets `always`, so Void or OnHold
    // shows on each row whether or not it changed. AuditLogXSFee filters on receipt and product
    // but not on the fee, so it lists all fees of that product on the receipt. It is also the one
    // entry with keepAll, and it passes empty conditions just to reach that field.
    return {
        {"AuditOrder",
         "tblOrderAudit",
         "tblOrder",
         {"OrderID"},
         "Order Audits For Invoice",
         "tblOrder",
         "OrderID",
         "OrderRef",
         {Col{"UComments", {}, {}, false, false, true}, c("OrderRef"), c("EnteredBy"),
          c("ContactName"), n("EnteredDate"), n("PickupDate"),
          Col{"ReviewedBy", {}, {}, false, false, true},
          Col{"ReleasedBy", {}, {}, false, false, true},
          Col{"ConfirmedBy", {}, {}, false, false, true}, Col{"Void", {}, {}, false, false, true},
          Col{"ShipVia", "ShipViaID", "tblCode.CodeName"}, n("PickedUpBy"),
          Col{"PUWarehouse", "PUWarehouseID", "tblWarehouse_1.WarehouseName"},
          Col{"Project", "ProjectID"}, l("Notes")},
         lookup("tblWarehouse", "tblWarehouse_1", "tblOrderAudit.PUWarehouseID", "WarehouseID")
             + lookup("tblCode", {}, "tblOrderAudit.ShipViaID", "CodeID"),
         {{"OrderID", "id"}},
         codeType("tblCode", "OrdShipVia")},
        {"AuditOrderMisc",
         "tblOrderMiscAudit",
         "tblOrderMisc",
         {"OrderMiscID", "OrderID"},
         "Order Misc Audits For Invoice",
         "tblOrder",
         "OrderID",
         "OrderRef",
         {Col{"ChargeName", "MiscChargeID", "tblMiscCharge.MiscChargeName"}, n("Quantity"),
          n("MiscRate")},
         lookup("tblMiscCharge", {}, "tblOrderMiscAudit.MiscChargeID", "MiscChargeID"),
         {{"OrderID", "id"}, {"OrderMiscID", "det"}}},
        {"AuditLog",
         "tblLogAudit",
         "tblLog",
         {"LogID"},
         "Receipt Audits For Ref",
         "tblLog",
         "LogID",
         "LogRef",
         {c("LogRef"), n("DonorID"), n("LogDate"), c("OriginCity"), n("TotalFreight"),
          n("DeliveredBy"), c("SecHarvNo"), n("FromOffSite"), n("PrintedReceipt"), n("Approved"),
          n("ApprovedBy"), n("PrintedNotice"), n("PrintedSHBlue"),
          Col{"DeliveryStatus", "DeliveryStatusID"},
          Col{"DeliveryMethod", "DeliveryMethodID", "tblCode_1.CodeName"}, c("DonationType"),
          l("Comment")},
         lookup("tblCode", {}, "tblLogAudit.DonationType", "CodeID")
             + lookup("tblCode", "tblCode_1", "tblLogAudit.DeliveryMethodID", "CodeID"),
         {{"LogID", "id"}},
         codeType("tblCode", "RecDonationType") + codeType("tblCode_1", "RecDel")},
        {"AuditLogDet",
         "tblLogDetAudit",
         "tblLogDet",
         {"LogID", "ProductID"},
         "Receipt Detail Audits For Ref",
         "tblLog",
         "LogID",
         "LogRef",
         {n("QuantityRequested"), n("DonorValue"),
          Col{"A2HProdCat", "A2HProdCatID", "tblA2HProdCat.A2HProdCatName"}, c("SpecialCode"),
          n("DonorValueSource"), c("ProductCondition"), n("AgencyLimit"), n("Pallets"),
          n("OverrideSellPrice"), Col{"UseOverrideSell", {}, {}, false, false, true},
          Col{"OnHold", {}, {}, false, false, true},
          Col{"PrintPalletTag", {}, {}, false, false, true},
          Col{"ExpireDate", {}, {}, false, false, true},
          Col{"ReceivedDate", {}, {}, false, false, true}},
         lookup("tblA2HProdCat", {}, "tblLogDetAudit.A2HProdCatID", "A2HProdCatID"),
         {{"LogID", "id"}, {"ProductID", "det"}}},
        {"AuditLogXSFee",
         "tblLogSFeeAudit",
         "tblLogSFee",
         {"ServiceFeeID", "ProductID", "LogID"},
         "Service Fee Audits For Ref",
         "tblLog",
         "LogID",
         "LogRef",
         {n("Amount"), Col{"Level", "ServiceFeeID", "tblServiceFee.ServiceFeeName"}},
         lookup("tblServiceFee", {}, "tblLogSFeeAudit.ServiceFeeID", "ServiceFeeID"),
         {{"LogID", "id"}, {"ProductID", "det"}},
         {},
         true},
        {"AuditLogMarkup",
         "tblLogMarkupAudit",
         "tblLogMarkup",
         {"MarkupID", "LogID"},
         "Receipt Markup Audits For Ref",
         "tblLog",
         "LogID",
         "LogRef",
         {n("OverridePercent"), Col{"Level", "MarkupID", "tblMarkup.MarkupName"}},
         lookup("tblMarkup", {}, "tblLogMarkupAudit.MarkupID", "MarkupID"),
         {{"LogID", "id"}, {"MarkupID", "det"}}},
        {"AuditGrantProdCat",
         "tblGrantXProdCatAudit",
         "tblGrantXProdCat",
         {"GrantID", "ProductCatID"},
         "Grant Product Category Audits For",
         "tblGrant",
         "GrantID",
         "GrantName",
         {Col{"ProductCatName", "ProductCatID", "tblProductCat.ProductCatName"},
          n("CoversServiceFees"), n("CoversCosts"), l("Comment")},
         lookup("tblProductCat", {}, "tblGrantXProdCatAudit.ProductCatID", "ProductCatID"),
         {{"GrantID", "id"}, {"ProductCatID", "det"}}},
        {"AuditGrantAgency",
         "tblGrantXAgencyAudit",
         "tblGrantXAgency",
         {"GrantID", "AgencyID"},
         "Grant Agency Audits For",
         "tblGrant",
         "GrantID",
         "GrantName",
         {Col{"AgencyRef", "AgencyID", "tblAgency.AgencyRef"},
          Col{"AgencyName", "AgencyID", "tblAgency.AgencyName"}, n("Eligible"), n("Priority"),
          n("Effective"), n("Expires"), n("InitialGrant")},
         lookup("tblAgency", {}, "tblGrantXAgencyAudit.AgencyID", "AgencyID"),
         {{"GrantID", "id"}, {"AgencyID", "det"}}},
        {"AuditGrantExclude",
         "tblGrantExcludeAudit",
         "tblGrantExclude",
         {"GrantID", "CodeID"},
         "Grant Exclude Audits For",
         "tblGrant",
         "GrantID",
         "GrantName",
         {Col{"CodeType", "CodeTypeID"}, Col{"ExcludeName", "CodeID", "tblCode.CodeName"},
          l("Comment")},
         lookup("tblCode", {}, "tblGrantExcludeAudit.CodeID", "CodeID"),
         {{"GrantID", "id"}, {"CodeID", "code"}},
         codeType("tblCode", "PrSecHar")},
    };
}

const QList<AuditKey> &keys()
{
    // Built at the first use and never changed afterwards, so the pointers that find returns stay
    // valid until the program ends.
    static const QList<AuditKey> list = [] {
        return masterKeys() + recordKeys(auditColumns()) + linkKeys() + orderAndReceiptKeys();
    }();
    return list;
}

// Null means an unknown key; the callers test for it and fall back to an empty text or a plain
// caption.
const AuditKey *find(const QString &key) { return entryOf(keys(), key); }

// Returns the column names in lower case, so lookups in the set must be lower-cased too. Only the
// current schema counts, and a table that is not found there gives an empty set instead of an
// error.
QSet<QString> columnsOf(PgConnection &db, const char *table)
{
    QSet<QString> names;
    Recordset rs = db.query(
        QStringLiteral(
            "SELECT lower(column_name::text) FROM information_schema.columns "
            "WHERE table_schema = current_schema() AND lower(table_name::text) = lower($1)"),
        {QString::fromLatin1(table)});
    for (; !rs.eof(); rs.MoveNext())
        names.insert(rs.Fields(0).toString());
    return names;
}

} // namespace

QString auditCaptionPrefix(const QString &key)
{
    const AuditKey *k = find(key);
    return k ? QString::fromLatin1(k->prefix) : QString();
}

// Assembles the statement from the entry's parts and returns an empty string for an unknown key.
// It queries the catalog and the customer type through `db` first, so `db` must be the database on
// which the statement will run: the column list is fitted to that one.
QString auditQuery(PgConnection &db, const QString &key, const AuditSelection &selection)
{
    const AuditKey *k = find(key);
    if (!k)
        return {};
    const QString a = QString::fromLatin1(k->audit);
    const QString b = QString::fromLatin1(k->base);
    const QSet<QString> inAudit = columnsOf(db, k->audit);
    const QSet<QString> inBase = columnsOf(db, k->base);

    // Stays empty when there is no settings row or the query fails. Columns with rule 1 are then
    // left out, and the column with rule 2 gets its general name, "FA Type".
    QString customer;
    try {
        const Recordset fb =
            db.query(QStringLiteral("SELECT CustomerType FROM tblFoodBank LIMIT 1"));
        if (!fb.eof())
            customer = fb.Fields(0).toString();
    } catch (const std::exception &) {
        // Without a settings row the columns of no customer type are listed.
    }
    const bool kelm = customer == QLatin1String("KELM"), wlb = customer == QLatin1String("WLB");

    QStringList select;
    // These three stand in front for each key and are not checked against the catalog, so each
    // audit table must have them.
    for (const char *head : {"UserName", "AuditDate", "EditMode"})
        select << a + QLatin1Char('.') + QLatin1String(head);
    for (const Col &col : k->columns) {
        // Needs a customer type that is known and is neither of the two: ASHDonorID is left out
        // for an empty type, for KELM and for WLB.
        if (col.rule == 1 && (customer.isEmpty() || kelm || wlb))
            continue;
        const QString alias = col.rule != 2 ? col.alias
                              : kelm        ? QStringLiteral("Sub-Category")
                              : wlb         ? QStringLiteral("Product Type")
                                            : QStringLiteral("FA Type");
        const QString on = col.on.isEmpty() ? col.alias : col.on;
        // One missing column would make the whole statement fail, so it is skipped. A compared
        // column must be in both tables, an `always` column only in the audit table.
        if (!inAudit.contains(on.toLower()) || (!col.always && !inBase.contains(on.toLower())))
            continue;
        if (col.always) {
            select << a + QLatin1Char('.') + on;
            continue;
        }
        const QString stored = a + QLatin1Char('.') + on;
        const QString current = b + QLatin1Char('.') + on;
        const QString condition =
            col.long255 ? QStringLiteral("CAST(%1 AS varchar(255))<>CAST(%2 AS varchar(255))")
                              .arg(current, stored)
                        : current + QStringLiteral("<>") + stored;
        // The order of the tests matters: `secret` comes before `shows` and the stored value, so
        // the fixed text wins whatever else is set.
        QString shown = col.secret             ? sql::text(QString::fromLatin1(kPasswordChanged))
                        : !col.shows.isEmpty() ? col.shows
                                               : stored;
        // A column of another type meets its blank '' as text.
        if (!col.nullBlank && !col.secret)
            shown = QStringLiteral("CAST(%1 AS text)").arg(shown);
        // City under AuditDonor becomes (CASE WHEN tblDonor.City<>tblDonorAudit.City THEN
        // CAST(tblDonorAudit.City AS text) ELSE '' END) AS "City". The double quotes keep the case
        // of the alias and allow a space in it, as in "Override Price".
        select << QStringLiteral("(CASE WHEN %1 THEN %2 ELSE %3 END) AS \"%4\"")
                      .arg(condition, shown,
                           col.nullBlank ? QStringLiteral("NULL") : QStringLiteral("''"), alias);
    }

    QStringList join;
    for (const char *m : k->match)
        join << QStringLiteral("%1.%3 = %2.%3").arg(b, a, QString::fromLatin1(m));
    QStringList where;
    for (const auto &[column, which] : k->filter) {
        // Wrapped in QByteArray so that == compares the characters; on bare const char pointers it
        // would compare addresses. Whatever is neither "code" nor "det" counts as "id", so a
        // misspelt word would silently filter on selectedID.
        const QByteArray w(which);
        // A code id is text and goes in as an SQL text literal; the other two are numbers and need
        // no quoting.
        const QString value = w == "code"  ? sql::text(selection.selectedCodeID)
                              : w == "det" ? QString::number(selection.selectedDetID)
                                           : QString::number(selection.selectedID);
        where << QStringLiteral("%1.%2 = %3").arg(a, QString::fromLatin1(column), value);
    }
    // The marks are not in reading order: %7 is the join word and %8 the code-type conditions. One
    // arg call fills them all at once, so a % inside a selected code is not taken for a mark, as
    // it could be with chained calls. The current table stands on the left and the audit table on
    // the right, which is why RIGHT OUTER is the join that keeps all audit rows.
    return QStringLiteral("SELECT %1 FROM %2 %7 JOIN %3 ON %4%5 WHERE %6%8")
        .arg(select.join(QStringLiteral(", ")), b, a, join.join(QStringLiteral(" AND ")),
             k->lookups, where.join(QStringLiteral(" AND ")),
             k->keepAll ? QStringLiteral("RIGHT OUTER") : QStringLiteral("INNER"), k->conditions);
}

QString auditCaption(PgConnection &db, const QString &key, long id)
{
    const AuditKey *k = find(key);
    if (!k)
        return QStringLiteral("Audits");
    // Table and column names cannot be bound as parameters, so they come from the constants of the
    // entry; the id is bound.
    const Recordset rs =
        db.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = $1")
                     .arg(QString::fromLatin1(k->parentName), QString::fromLatin1(k->parentTable),
                          QString::fromLatin1(k->parentKey)),
                 {Variant(qint64(id))});
    // A record deleted meanwhile leaves the caption without a name.
    const QString name = rs.eof() ? QString() : rs.Fields(0).toString();
    // For AuditDonor and a donor named North Depot this gives "Donor Audits For North Depot".
    return QString::fromLatin1(k->prefix) + QLatin1Char(' ') + name;
}

// The rows depend on `selection`, while `id` only picks the parent named in the caption, so the
// caller must make the two agree. The window deletes itself when closed, and the returned pointer
// is not valid after that. A failed connection or query is thrown on to the caller, and no window
// remains.
frmSearch *Show_Audits(const SearchServices &services, const QString &key, long id,
                       const AuditSelection &selection, QWidget *parent)
{
    services.setPointer(true);
    // Lets the changed pointer appear before the queries below block the event loop. Other waiting
    // events run here as well.
    QCoreApplication::processEvents();
    auto *w = new frmSearch(services, parent);
    w->setAttribute(Qt::WA_DeleteOnClose);
    // Works on a copy that goes back through setList only after both the statement and the caption
    // are ready, so a failing query leaves the window's own list untouched.
    ListProperties l = w->logic().list();
    l.PassName = QStringLiteral("AuditDef");
    l.PassColID = QStringLiteral("AuditDefID");
    l.PassCAP[0] = QStringLiteral("Audits");
    l.PassConnect = services.connectData;
    try {
        // This connection serves only the building of the statement and the caption; the window
        // gets the connect data through PassConnect.
        auto db = PgConnection::connect(services.connectData);
        l.PassSQL[0] = auditQuery(*db, key, selection);
        l.PassCAP[0] = auditCaption(*db, key, id);
        w->logic().setList(std::move(l));
    } catch (...) {
        // The window has not been shown, so no close will delete it and it must be deleted here.
        // The pointer is reset first because showWithoutActions is not reached on this path.
        services.setPointer(false);
        delete w;
        throw;
    }
    showWithoutActions(w, services);
    return w;
}

} // namespace quiv::desk::lists
