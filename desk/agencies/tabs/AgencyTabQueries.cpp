/*
 * Builds the SQL behind the agency form's detail tabs and runs the lookups and writes that go with
 * them. The tab number ties the parts together: tabStatement gives the rows a grid is bound to,
 * and the audit list names the columns whose old values are kept beside a change. AgencyTabs binds
 * the statement, collects the old values in the order of auditColumns and hands them to
 * writeAudit. The functions keep no state between calls, and those that touch the database take
 * the caller's connection. Database errors are not caught here; they pass to the caller.
 */
#include "desk/agencies/tabs/AgencyTabQueries.h"

#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/SqlLiteral.h"
#include "desk/agencies/inventory/AgencyInvQueries.h"
#include "desk/common/SqlText.h"
#include "desk/common/TabAudits.h"
#include "desk/common/TabStatements.h"
#include "desk/common/WarehouseList.h"

namespace quiv::desk::agencies::tabs::queries {
namespace {

// Contacts (4), addresses (5) and product categories (7) have an entry, so changes on other tabs
// leave no before-image. The order of a column list is a contract: AgencyTabs::rowActivated
// collects one value per name in this order, and writeAudit passes them on by position. A column
// that is not named, such as a contact's OnlineName, is not part of the image.
const QList<common::TabAudit> &audits()
{
    static const QList<common::TabAudit> a{
        {4,
         "tblAgencyContactAudit",
         {QStringLiteral("AgencyID"), QStringLiteral("ContactID"), QStringLiteral("RecordType"),
          QStringLiteral("Name"), QStringLiteral("Title"), QStringLiteral("Phone"),
          QStringLiteral("PhoneExt"), QStringLiteral("Fax"), QStringLiteral("FaxExt"),
          QStringLiteral("EMail"), QStringLiteral("ID1"), QStringLiteral("ID2"),
          QStringLiteral("Authorized"), QStringLiteral("AllowedToPickup"),
          QStringLiteral("AllowedToOrder")}},
        {5,
         "tblAgencyAddrAudit",
         {QStringLiteral("AgencyID"), QStringLiteral("AddrID"), QStringLiteral("RecordType"),
          QStringLiteral("Name"), QStringLiteral("Addr1"), QStringLiteral("Addr2"),
          QStringLiteral("City"), QStringLiteral("State"), QStringLiteral("Zip"),
          QStringLiteral("CarrierRoute"), QStringLiteral("Country")}},
        {7,
         "tblAgencyXProdCatAudit",
         {QStringLiteral("AgencyID"), QStringLiteral("ProductCatID"), QStringLiteral("Comment")}},
    };
    return a;
}

} // namespace

// Picks the statement by tab number. The agency's key is turned to text once and put into the SQL,
// which works without parameters because it is a number. A tab with a band of lines below its rows
// uses a SHAPE statement; its two bands are what AgencyTabs addresses as band 0 and band 1.
QString tabStatement(int tab, qint64 agencyID)
{
    // Tabs that show one table filtered by agency need no SQL of their own, just a table name and,
    // where given, a sort order. The memo tab sorts by MemoDate DESC, so the newest memo comes
    // first.
    static constexpr common::TabTable kTables[] = {
        {5, "tblAgencyAddr", "AddrID"}, {6, "tblAgencyMemo", "MemoDate DESC"},
        {7, "tblAgencyXProdCat"},       {8, "tblAgencyAlt"},
        {10, "tblAgencyXUser"},         {19, "tblAgencyXDonor"},
        {20, "tblAgencyXMiscCharge"},   {21, "tblAgencyXCounty"},
    };
    const QString key = sql::number(agencyID);
    switch (tab) {
    case 4:
        // The portal password stays on the server: a contact's password is only ever set.
        return QStringLiteral(
                   "SELECT AgencyID, ContactID, RecordType, Name, Title, Phone, PhoneExt, Fax, "
                   "FaxExt, EMail, ID1, ID2, Authorized, AllowedToPickup, AllowedToOrder, "
                   "OnlineName, HideFinancials, FoodSafetyCert, FoodSafetyDate, "
                   "ShowAllocationsTab AS \"Show Allocations\", "
                   "ShowOrdersTab AS \"Show Orders Tab\", "
                   "ShowAgencyPickupTab AS \"Show Agency Pickup Tab\", "
                   "ShowGrantsTab AS \"Show Grants Tab\", "
                   "ShowStatisticsTab AS \"Show Statistics Tab\", "
                   "ShowInventoryTab AS \"Show Inventory Tab\", "
                   "ShowOtherAgencyInfoTab AS \"Show OtherAgencyInfo Tab\" "
                   "FROM tblAgencyContact WHERE AgencyID = ")
               + key + QStringLiteral(" ORDER BY ContactID");
    // Each survey is a row of band 0 and its detail lines hang below it, matched by statdate. Both
    // functions get the same agency, as arg replaces each %1 in the text. AgencyTabs::statDateOf
    // relies on this nesting when it climbs from a line to its survey.
    case 11:
        return QStringLiteral("SHAPE {SELECT * FROM procAgencyStats(%1)} AS HeaderIDID "
                              "APPEND ({SELECT * FROM procAgencyStatsDet(%1)} AS Detail "
                              "RELATE 'statdate' TO 'statdate') AS ComboIDID")
            .arg(key);
    case 12:
        return QStringLiteral("SELECT AgencyRef, AgencyName FROM tblAgency WHERE ParentAgencyID = ")
               + key + QStringLiteral(" ORDER BY AgencyRef");
    case 14:
        // Each batch with a line for the agency, once.
        return QStringLiteral("SELECT DISTINCT tblRO.RORef, tblWarehouse.WarehouseName, "
                              "tblRO.EnteredDate, tblRO.CreatedBY, tblRO.FBOsDone, "
                              "tblRO.OrdersDone, tblRO.ROCompleted FROM tblRO "
                              "JOIN tblRODet ON tblRO.ROID = tblRODet.ROID "
                              "JOIN tblWarehouse ON tblRO.WarehouseID = tblWarehouse.WarehouseID "
                              "WHERE tblRODet.AgencyID = ")
               + key;
    // Band 0 holds the inventory reports and band 1 their lines, joined by AgencyInvID. A report
    // with ProductCatID 0 or null shows 'ALL' as its category, and the LEFT JOIN keeps such a
    // report in the list although no category row matches it. The lines are filtered through their
    // report, since the condition on the agency is on tblAgencyInv.
    case 17:
        return QStringLiteral(
                   "SHAPE {SELECT tblAgencyInv.AgencyInvID, tblAgencyInv.AgencyID, "
                   "tblAgencyInv.ReportDate, tblAgencyInv.Comment, tblAgencyInv.DateSubmitted, "
                   "tblAgencyInv.BeginInvDate, tblAgencyInv.EndInvDate, "
                   "(CASE WHEN tblAgencyInv.ProductCatID <> 0 THEN tblProductCat.ProductCatName "
                   "ELSE 'ALL' END) AS ProductCatName, tblAgencyInv.Username FROM tblAgency "
                   "JOIN tblAgencyInv ON tblAgency.AgencyID = tblAgencyInv.AgencyID "
                   "LEFT JOIN tblProductCat ON tblAgencyInv.ProductCatID = "
                   "tblProductCat.ProductCatID WHERE tblAgencyInv.AgencyID = %1 "
                   "ORDER BY tblAgencyInv.AgencyInvID} AS GROUPSIDID "
                   "APPEND ({SELECT tblAgencyInvDet.AgencyInvDetID, tblAgencyInvDet.AgencyInvID, "
                   "tblAgencyInvDet.ProductID, ProductRef, ProductName, "
                   "tblAgencyInvDet.BeginCaseCount, tblAgencyInvDet.BeginUnitCount, "
                   "tblAgencyInvDet.CasesReceived, tblAgencyInvDet.DamagedCount, "
                   "tblAgencyInvDet.EndingCaseCount, tblAgencyInvDet.EndingUnitCount, "
                   "tblAgencyInvDet.Comment FROM tblAgencyInvDet JOIN tblProduct "
                   "ON tblAgencyInvDet.ProductID = tblProduct.ProductID "
                   "JOIN tblAgencyInv ON tblAgencyInv.AgencyInvID = tblAgencyInvDet.AgencyInvID "
                   "WHERE tblAgencyInv.AgencyID = %1 ORDER BY tblAgencyInvDet.AgencyInvDetID} "
                   "AS DetailsIDID RELATE 'AgencyInvID' TO 'AgencyInvID') AS DetailsIDID")
            .arg(key);
    // EntityID is read together with EntityType, because a key alone could equal that of a
    // document filed under another kind of entity.
    case 18:
        // The file itself stays on the server until it is shown.
        return QStringLiteral("SELECT WebDocumentID, WebDocumentType AS \"Document Type\", "
                              "EntityRef AS \"Ref\", FileName, UserName, UploadDate AS \"Created\", "
                              "Comment FROM tblWebDocument WHERE EntityType = 'Agency' AND "
                              "EntityID = ")
               + key + QStringLiteral(" ORDER BY UploadDate DESC");
    default:
        return common::tabTableStatement(kTables, tab, "AgencyID", agencyID);
    }
}

// Expands one pattern twice and lets the database choose per row. For "%1.Balance" the result
// takes tblGrant.Balance where AgencyPooled is not 0 and tblGrantXAgency.Balance otherwise. The
// pattern may name %1 several times, as each occurrence is replaced. The statement around it must
// have both tables in its FROM clause under these names.
QString byGrantPool(const QString &form)
{
    return common::Case_When(QStringLiteral("tblGrant.AgencyPooled<>0"),
                             form.arg(QStringLiteral("tblGrant")),
                             form.arg(QStringLiteral("tblGrantXAgency")));
}

// Used is worked out and not stored: an initial grant of 1000 with 50 interest and a balance of
// 300 gives TotalGrant 1050, Used 750 and Balance 300. A null in one of the parts makes the sums
// that contain it null.
QString grantAmountColumns()
{
    return byGrantPool(QStringLiteral("%1.InitialGrant + %1.AccumInterest"))
           + QStringLiteral(" AS TotalGrant, ")
           + byGrantPool(QStringLiteral("(%1.InitialGrant + %1.AccumInterest) - %1.Balance"))
           + QStringLiteral(" AS Used, ") + byGrantPool(QStringLiteral("%1.Balance"))
           + QStringLiteral(" AS Balance");
}

// Looks the name up in the table of sources and reads column 0 as the stored value and column 1 as
// the shown text. An unknown name matches no source and gives an empty list without a query.
QList<ListEntry> listEntries(PgConnection &conn, const QString &list)
{
    struct Source
    {
        const char *name;
        const char *sql;
        // Decides what happens to an entry whose text is null: left out when true, kept with an
        // empty text when false. A donor without a DonorRef shows the effect: joining null with ||
        // gives null, so that donor does not appear in lstDonor.
        bool skipNull;
    };
    static const Source sources[] = {
        {"lstAddrType",
         "SELECT CodeID, CodeName FROM tblCode WHERE CodeTypeID = 'AgencyAddrType' ORDER BY 2",
         false},
        {"lstProdCat", common::kCategoryListSQL, true},
        {"lstAltTypes", "SELECT CodeID, CodeName FROM tblCode WHERE CodeTypeID = 'AgAlt'", false},
        {"lstUserDef", "SELECT CodeID, CodeName FROM tblCode WHERE CodeTypeID = 'UserDefAgency'",
         false},
        {"lstDonor",
         "SELECT DonorID, DonorRef || ' - ' || DonorName FROM tblDonor "
         "WHERE RPAGENCY <> 0 AND Suspended = 0 AND DonorName IS NOT NULL",
         true},
        {"lstMiscCharge",
         "SELECT MiscChargeID, MiscChargeName FROM tblMiscCharge WHERE CalcMethod = 'Percent'",
         true},
        {"lstCode", "SELECT CodeID, CodeName FROM tblCode WHERE CodeTypeID = 'AgCounty'", true},
        {"lstStatCat", "SELECT CodeID, CodeName FROM tblCode WHERE CodeTypeID = 'AgStatCat'",
         false},
    };
    QList<ListEntry> out;
    for (const Source &s : sources) {
        if (list != QLatin1String(s.name))
            continue;
        Recordset r = conn.query(QString::fromLatin1(s.sql));
        for (; !r.eof(); r.MoveNext()) {
            const Variant text = r.Fields(1);
            if (s.skipNull && text.isNull())
                continue;
            out.append({r.Fields(0), text.isNull() ? QString() : text.toString()});
        }
    }
    return out;
}

QStringList auditColumns(int tab) { return common::tabAuditColumns(audits(), tab); }

// The values must match auditColumns(tab) in number and order, since nothing here pairs them by
// name.
void writeAudit(PgConnection &conn, int tab, const QString &userName, const QString &editMode,
                const QList<Variant> &values)
{
    common::writeTabAudit(conn, audits(), tab, userName, editMode, values);
}

bool onlineNameUsed(PgConnection &conn, const QString &name)
{
    return !conn.query(QStringLiteral("SELECT 1 FROM tblAgencyContact WHERE OnlineName = $1 "
                                      "LIMIT 1"),
                       {Variant(name)})
                .eof();
}

// An order counts from the moment it has a ReviewedDate until it gets a PickedCompleteDate. LIMIT
// 1 is enough, because one such line already blocks the removal of the category.
QString categoryInUse(PgConnection &conn, qint64 agencyID, qint64 productCatID)
{
    const Recordset r = conn.query(
        QStringLiteral("SELECT tblProductCat.ProductCatName, tblOrderDet.OrderDetID "
                       "FROM tblOrderDet JOIN tblOrder ON tblOrder.OrderID = tblOrderDet.OrderID "
                       "JOIN tblProductCat ON tblProductCat.ProductCatID = "
                       "tblOrderDet.ProductCatID WHERE tblOrder.AgencyID = $1 "
                       "AND tblOrderDet.ProductCatID = $2 AND tblOrder.ReviewedDate IS NOT NULL "
                       "AND tblOrder.PickedCompleteDate IS NULL LIMIT 1"),
        {Variant(agencyID), Variant(productCatID)});
    if (r.eof())
        return {};
    const Variant name = r.Fields(0);
    // An empty result means "not in use", so a category whose name is null comes back as a blank.
    // AgencyTabs::deleteRows tests isEmpty() and would otherwise let the deletion go on.
    return name.isNull() ? QStringLiteral(" ") : name.toString();
}

int addAllCategories(PgConnection &conn, qint64 agencyID)
{
    // One statement: another clerk adding the same links at once costs a retry, not a
    // duplicate.
    const Recordset r = conn.query(
        QStringLiteral("WITH added AS (INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID) "
                       "SELECT $1, c.ProductCatID FROM tblProductCat c WHERE NOT EXISTS "
                       "(SELECT 1 FROM tblAgencyXProdCat x WHERE x.AgencyID = $1 "
                       "AND x.ProductCatID = c.ProductCatID) ON CONFLICT DO NOTHING "
                       "RETURNING 1) SELECT count(*) FROM added"),
        {Variant(agencyID)});
    // The count comes from RETURNING, so links that existed before or were skipped by ON CONFLICT
    // are not in it. With 12 categories and 9 already linked the result is 3. An aggregate without
    // GROUP BY gives one row even when nothing was added, which is why no eof test is needed.
    return int(r.Fields(0).toLong());
}

qint64 openInventoryReport(PgConnection &conn, qint64 agencyID)
{
    return inventory::queries::findOpen(conn, agencyID);
}

// Both keys are in the condition, so a contact number of a different agency changes nothing.
// RETURNING gives a row for an updated contact, and no row means that there was no match.
bool setContactPassword(PgConnection &conn, qint64 agencyID, qint64 contactID,
                        const QString &password)
{
    const Recordset r = conn.query(
        QStringLiteral("UPDATE tblAgencyContact SET OnlinePassword = $3 "
                       "WHERE AgencyID = $1 AND ContactID = $2 RETURNING 1"),
        {Variant(agencyID), Variant(contactID), Variant(password)});
    return !r.eof();
}

} // namespace quiv::desk::agencies::tabs::queries
