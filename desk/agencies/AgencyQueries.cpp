/*
 * Holds the SQL for reading, checking, auditing and deleting rows of tblAgency. The functions keep
 * no state: those that run a statement take the connection from the caller, and the ones ending in
 * Sql only return statement text. None of them opens or commits a transaction, so the row lock,
 * the parent lock, the audit row and the delete rely on one the caller holds. A save that changes
 * the parent needs lockParentChanges before parentMakesCycle, and writeAudit after the row is
 * written, because the audit copies what the table then holds.
 */
#include "desk/agencies/AgencyQueries.h"

#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "desk/common/AnyRow.h"
#include "desk/common/MasterRecordQueries.h"

#include <QPair>

namespace quiv::desk::agencies::queries {
namespace {

// The name a coded column shows on the form: the name of its code, else the code itself.
QString shownCode(const QString &column, const char *codeType)
{
    // A code found in tblCode gives its name, a code without a row there gives the code itself,
    // and NULL gives an empty string. The subquery may return one row at most: two rows with the
    // same type and CodeID would make the whole audit insert fail.
    return QStringLiteral("COALESCE((SELECT c.CodeName FROM tblCode c WHERE c.CodeTypeID = '%1' "
                          "AND c.CodeID = a.%2), a.%2, '')")
        .arg(QLatin1String(codeType), column);
}

// For text columns: the audit row gets an empty string where the agency has NULL.
QString text(const char *column)
{
    return QStringLiteral("COALESCE(a.%1, '')").arg(QLatin1String(column));
}

// Copies the column as it is, so NULL stays NULL in the audit row.
QString plain(const char *column) { return QStringLiteral("a.") + QLatin1String(column); }

// Columns of tblAgencyAudit in their order and what each takes from the row `a`. $1 is the
// user, $2 the agency.
QList<QPair<QString, QString>> auditColumns()
{
    // Each entry keeps a column name beside its expression, so writeAudit can build both halves of
    // the INSERT from one list and they can't drift apart. A new audited column needs one entry
    // here.
    QList<QPair<QString, QString>> c;
    auto add = [&c](const char *column, const QString &expression) {
        c.append({QLatin1String(column), expression});
    };
    // The parameter stands alone in the select list, so the cast tells PostgreSQL its type.
    add("UserName", QStringLiteral("$1::text"));
    add("EditMode", QStringLiteral("'Update'"));
    add("AgencyID", plain("AgencyID"));
    for (const char *col : {"AgencyRef", "AgencyName", "Addr1", "Addr2", "City", "State", "Zip",
                            "Phone", "FaxNumber", "CarrierRoute", "Contact", "EMail"})
        add(col, text(col));
    add("Suspended", plain("Suspended"));
    add("AgencyGroupID", shownCode(QStringLiteral("AgencyGroupID"), "AgGrp"));
    add("AgencyTypeID", shownCode(QStringLiteral("AgencyTypeID"), "AgTyp"));
    add("LocaleServiced", text("LocaleServiced"));
    for (const char *col : {"Inactive", "OnSite", "OffSite"})
        add(col, plain(col));
    for (const char *col : {"AgencySizeID", "PantrySizeID", "OnSiteSizeID"})
        add(col, text(col));
    // The key is cast to text because COALESCE needs one type for its arguments, and an empty
    // string is no valid number.
    add("ServiceFeeID", QStringLiteral("COALESCE(a.ServiceFeeID::text, '')"));
    add("MarkupID", QStringLiteral("COALESCE(a.MarkupID::text, '')"));
    add("CityID", shownCode(QStringLiteral("CityID"), "AgCity"));
    add("CountyID", shownCode(QStringLiteral("CountyID"), "AgCounty"));
    add("SchedPickup", text("SchedPickup"));
    add("OrderComments", text("OrderComments"));
    // Each day adds four columns: "Sun" gives OpenSunAM, OpenSunPM, SunFrom and SunTo. Their names
    // are put together at run time, so they are appended directly instead of through add, which
    // takes literals. The abbreviations are parts of column names, "Thr" included.
    for (const char *day : {"Sun", "Mon", "Tue", "Wed", "Thr", "Fri", "Sat"}) {
        const QString d = QLatin1String(day);
        c.append({QStringLiteral("Open%1AM").arg(d), QStringLiteral("a.Open%1AM").arg(d)});
        c.append({QStringLiteral("Open%1PM").arg(d), QStringLiteral("a.Open%1PM").arg(d)});
        c.append({d + QStringLiteral("From"), QStringLiteral("COALESCE(a.%1From, '')").arg(d)});
        c.append({d + QStringLiteral("To"), QStringLiteral("COALESCE(a.%1To, '')").arg(d)});
    }
    // The branch name if the branch exists, else its number as text, else empty; the cast lets the
    // number share a COALESCE with the name.
    add("BranchID", QStringLiteral("COALESCE((SELECT b.BranchName FROM tblBranch b WHERE "
                                   "b.BranchID = a.BranchID), a.BranchID::text, '')"));
    add("GetStatements", plain("GetStatements"));
    add("CreditLimit", QStringLiteral("COALESCE(a.CreditLimit, 0)"));
    add("BillToRef", text("BillToRef"));
    add("FedDistrict_Code", shownCode(QStringLiteral("FedDistrict_Code"), "AgFed"));
    add("StateDistrict_Code", shownCode(QStringLiteral("StateDistrict_Code"), "AgState"));
    add("Activity_Code", text("Activity_Code"));
    add("Balance", QStringLiteral("COALESCE(a.Balance, 0)"));
    add("Open24", plain("Open24"));
    add("LateCharge", plain("LateCharge"));
    // Never the password: only whether there is one.
    add("WEBPassword", QStringLiteral("CASE WHEN COALESCE(a.WEBPassword, '') <> '' "
                                      "THEN '********' ELSE '' END"));
    add("WEBOrdersEMail", text("WEBOrdersEMail"));
    add("FreeFoodOnly", plain("FreeFoodOnly"));
    add("HoursComments", text("HoursComments"));
    add("AltState", text("AltState"));
    add("OFR", plain("OFR"));
    add("AssignedTo", text("AssignedTo"));
    // 0 and NULL both stand for no parent in tblAgency; the audit row stores NULL for both. The
    // pickup warehouse and the project below are treated alike.
    add("ParentAgencyID", QStringLiteral("NULLIF(a.ParentAgencyID, 0)"));
    add("CashAndCarry", plain("CashAndCarry"));
    add("DefaultWarehouseID", plain("DefaultWarehouseID"));
    add("DefPUWarehouseID", QStringLiteral("NULLIF(a.DefPUWarehouseID, 0)"));
    add("DefProjectID", QStringLiteral("NULLIF(a.DefProjectID, 0)"));
    add("DefShipViaID", text("DefShipViaID"));
    add("StatisticsRequired", plain("StatisticsRequired"));
    add("StateSenator", text("StateSenator"));
    add("SuspendedReason", text("SuspendedReason"));
    add("MonthlyCreditLimit", plain("MonthlyCreditLimit"));
    add("MonthlyWeightLimit", plain("MonthlyWeightLimit"));
    // A value outside 0 to 7 is recorded as 0. NULL ends there too, since BETWEEN is then not true
    // and the ELSE applies.
    add("PickUpDay", QStringLiteral("CASE WHEN a.PickUpDay BETWEEN 0 AND 7 THEN a.PickUpDay "
                                    "ELSE 0 END"));
    add("RecurringOrders", plain("RecurringOrders"));
    add("ROOffsetDays", plain("ROOffsetDays"));
    add("SchedLocatID", plain("SchedLocatID"));
    // Stored as 0 or 1 whatever nonzero number the agency holds: -1 becomes 1, NULL becomes 0.
    add("OOLViewOnly",
        QStringLiteral("CASE WHEN COALESCE(a.OOLViewOnly, 0) <> 0 THEN 1 ELSE 0 END"));
    add("DaysPastExpire", plain("DaysPastExpire"));
    add("ExpireDaysCalcMethod", text("ExpireDaysCalcMethod"));
    for (const char *col : {"MinQty", "MaxQty", "MinWt", "MaxWt"})
        add(col, plain(col));
    // LOCALTIMESTAMP is the start of the transaction in the session's time zone, so audit rows
    // written in one transaction carry the same time.
    add("AuditDate", QStringLiteral("LOCALTIMESTAMP"));
    for (const char *col : {"LastPickup", "NextMonitored", "LastMonitored", "LastSiteVisit",
                            "Opened", "LastSold", "LastPaid", "PickupTime"})
        add(col, plain(col));
    return c;
}

} // namespace

// Selects the shown name first and the key second, as the other combo lists here do.
QList<ListRow> codeList(PgConnection &conn, const QString &codeType)
{
    return common::listRows(conn.query(QStringLiteral("SELECT CodeName, CodeID FROM tblCode "
                                                      "WHERE CodeTypeID = $1 ORDER BY CodeName"),
                                       {codeType}));
}

QList<ListRow> branches(PgConnection &conn)
{
    return common::listRows(conn.query(QStringLiteral("SELECT BranchName, BranchID FROM tblBranch "
                                                      "ORDER BY BranchName, BranchID")));
}

QList<ListRow> serviceFees(PgConnection &conn)
{
    return common::listRows(conn.query(QStringLiteral("SELECT ServiceFeeName, ServiceFeeID FROM "
                                                      "tblServiceFee ORDER BY ServiceFeeName")));
}

QList<ListRow> markups(PgConnection &conn)
{
    return common::listRows(conn.query(
        QStringLiteral("SELECT MarkupName, MarkupID FROM tblMarkup ORDER BY MarkupName")));
}

// Offers only agencies that have no parent themselves, with NULL and 0 both counting as none. The
// agency being edited can be in the list; parentMakesCycle turns that choice down.
QList<ListRow> parentAgencies(PgConnection &conn)
{
    return common::listRows(conn.query(QStringLiteral(
        "SELECT AgencyName, AgencyID FROM tblAgency "
        "WHERE (ParentAgencyID IS NULL OR ParentAgencyID = 0) ORDER BY AgencyName")));
}

// The flag picks between two fixed ORDER BY columns, so no caller text enters the statement.
QList<ListRow> warehouses(PgConnection &conn, bool byName)
{
    return common::listRows(
        conn.query(QStringLiteral("SELECT WarehouseName, WarehouseID FROM tblWarehouse "
                                  "ORDER BY ")
                   + (byName ? QStringLiteral("WarehouseName") : QStringLiteral("WarehouseID"))));
}

QList<ListRow> scheduleLocations(PgConnection &conn)
{
    return common::listRows(conn.query(QStringLiteral("SELECT SchedLocatName, SchedLocatID FROM "
                                                      "tblSchedLocat ORDER BY SchedLocatName")));
}

// Runs on the connection passed as sys, limited to one SysID. The key of a row is the UserName,
// not a number. FullName may repeat, so UserName settles the order.
QList<ListRow> users(PgConnection &sys, long sysID)
{
    return common::listRows(
        sys.query(QStringLiteral("SELECT FullName, UserName FROM tblUser "
                                 "WHERE SysID = $1 ORDER BY FullName, UserName"),
                  {qint64(sysID)}));
}

// The recordset is at its end at once when no agency has this key.
Recordset agency(PgConnection &conn, qint64 agencyID)
{
    return conn.query(QStringLiteral("SELECT * FROM tblAgency WHERE AgencyID = $1"), {agencyID});
}

// True when at least one agency names this one as its parent; LIMIT 1 stops at the first.
bool hasPrograms(PgConnection &conn, qint64 agencyID)
{
    return !conn.query(QStringLiteral("SELECT AgencyID FROM tblAgency WHERE ParentAgencyID = $1 "
                                      "LIMIT 1"),
                       {agencyID})
                .eof();
}

// The agency's own row is left out, so saving with an unchanged reference is no clash. The cast
// makes the parameter citext, which ignores case when compared with a citext column: "ab12" then
// clashes with "AB12".
bool referenceInUse(PgConnection &conn, const QString &reference, qint64 agencyID)
{
    return !conn.query(QStringLiteral("SELECT AgencyRef FROM tblAgency WHERE AgencyRef = "
                                      "$1::citext AND AgencyID <> $2 LIMIT 1"),
                       {reference, agencyID})
                .eof();
}

// Tells whether giving agencyID this parent would close a loop. Say 5 has parent 3 and 3 has
// parent 1: putting 1 under 5 climbs 5, 3, 1, meets 1 and returns true. The answer holds only
// while no other session changes a parent, which lockParentChanges ensures among callers that take
// it.
bool parentMakesCycle(PgConnection &conn, qint64 agencyID, qint64 parentID)
{
    // Must come before the comparison below: an agency never written has key 0, and with no parent
    // chosen the two zeros would look like an agency under itself.
    if (parentID == 0)
        return false;
    if (parentID == agencyID)
        return true;
    // Up the chain from the new parent; UNION stops at a loop that is already there.
    return !conn.query(
                    QStringLiteral("WITH RECURSIVE up(id) AS (SELECT $2::integer "
                                   "UNION SELECT a.ParentAgencyID FROM tblAgency a "
                                   "JOIN up ON a.AgencyID = up.id "
                                   "WHERE a.ParentAgencyID IS NOT NULL AND a.ParentAgencyID <> 0) "
                                   "SELECT 1 FROM up WHERE id = $1 LIMIT 1"),
                    {agencyID, parentID})
                .eof();
}

// Waits while another transaction holds the row, then keeps it locked until the caller's
// transaction ends; outside a transaction the lock would go with the statement. False means the
// agency no longer exists.
bool lockRow(PgConnection &conn, qint64 agencyID)
{
    return !conn.query(QStringLiteral("SELECT 1 FROM tblAgency WHERE AgencyID = $1 FOR UPDATE"),
                       {agencyID})
                .eof();
}

// Copies the stored row inside the database, so it records an edit only when called after the
// write. If the agency has no row, the SELECT is empty and nothing is inserted, without an error.
void writeAudit(PgConnection &conn, qint64 agencyID, const QString &userName)
{
    QStringList columns;
    QStringList values;
    for (const auto &[column, expression] : auditColumns()) {
        columns << column;
        values << expression;
    }
    conn.execute(QStringLiteral("INSERT INTO tblAgencyAudit (%1) SELECT %2 FROM tblAgency a "
                                "WHERE a.AgencyID = $2")
                     .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
                 {userName, agencyID});
}

bool hasOrders(PgConnection &conn, qint64 agencyID)
{
    return common::anyRow(
        conn, QStringLiteral("SELECT OrderRef FROM tblOrder WHERE AgencyID = $1 LIMIT 1"),
        {agencyID});
}

// Removes the agency with its dependent rows. It doesn't ask hasOrders or hasPrograms itself, and
// it runs several statements, so only a surrounding transaction makes them all or nothing.
void deleteAgency(PgConnection &conn, qint64 agencyID)
{
    const QList<Variant> key{agencyID};
    // Values of the agency's user-defined entries go before their headers; a header belongs to
    // the agency when its values are of agency fields.
    conn.execute(
        QStringLiteral("WITH h AS (SELECT DISTINCT hd.UserDefinedHdrID FROM tblUserDefinedHdr hd "
                       "JOIN tblUserDefinedDet dt ON dt.UserDefinedHDRID = hd.UserDefinedHdrID "
                       "JOIN tblUserDefined f ON f.UserDefinedID = dt.UserDefinedID "
                       "WHERE hd.EntityID = $1 AND f.UserDefinedType = 'UserDefAgency'), "
                       "gone AS (DELETE FROM tblUserDefinedDet WHERE UserDefinedHDRID IN "
                       "(SELECT UserDefinedHdrID FROM h)) "
                       "DELETE FROM tblUserDefinedHdr WHERE UserDefinedHdrID IN "
                       "(SELECT UserDefinedHdrID FROM h)"),
        key);
    // EntityID alone doesn't say what kind of record it belongs to; the type keeps entries of
    // other kinds with the same number.
    conn.execute(QStringLiteral("DELETE FROM tblEntityXUserDefinedGroup WHERE EntityID = $1 "
                                "AND UserDefinedType = 'UserDefAgency'"),
                 key);
    // These rows are found through tblAgencyInv, so they have to go before the loop below empties
    // it for this agency.
    conn.execute(QStringLiteral("DELETE FROM tblAgencyInvDet WHERE AgencyInvID IN "
                                "(SELECT AgencyInvID FROM tblAgencyInv WHERE AgencyID = $1)"),
                 key);
    conn.execute(QStringLiteral("DELETE FROM tblWebDocument WHERE EntityType = 'Agency' "
                                "AND EntityID = $1"),
                 key);
    // Only schedule rows without an order go, with OrderID NULL or 0; rows tied to an order stay.
    conn.execute(QStringLiteral("DELETE FROM tblSchedule WHERE AgencyID = $1 "
                                "AND COALESCE(OrderID, 0) = 0"),
                 key);
    // KeyField1 is compared as text, hence the cast of the key. This clears the lock entries on
    // this agency, whoever holds them.
    conn.execute(QStringLiteral("DELETE FROM tblRecordLocks WHERE TableName = 'tblAgency' "
                                "AND KeyField1 = $1::text"),
                 key);
    // The order matters: tblAgencyStatsDetl stands before tblAgencyStats, tblGrantXAgencyXProdCat
    // before tblGrantXAgency, and tblAgency comes last. A table added here needs an AgencyID
    // column and a place before tblAgency.
    for (const char *table :
         {"tblAgencyAddr",     "tblAgencyContact", "tblAgencyMemo",           "tblAgencyXUser",
          "tblAgencyXProdCat", "tblAgencyAlt",     "tblAgencySignIn",         "tblAgencyXProgram",
          "tblAgencyXCounty",  "tblAgencyXDonor",  "tblAgencyXMiscCharge",    "tblAgencyStatsDetl",
          "tblAgencyStats",    "tblAgencyInv",     "tblGrantXAgencyXProdCat", "tblGrantXAgency",
          "tblAllocXAgency",   "tblRODet",         "tblOrderDetWW",           "tblAgency"})
        conn.execute(QStringLiteral("DELETE FROM %1 WHERE AgencyID = $1").arg(QLatin1String(table)),
                     key);
}

// Returns the statement with the key written into its text, so it can be kept as a string and run
// without parameters.
QString agencySql(qint64 agencyID)
{
    if (agencyID == 0)
        return QStringLiteral("Select * from tblAgency Where AgencyID = 0");
    return QStringLiteral("SELECT * FROM tblAgency WHERE AgencyID = ") + sql::number(agencyID);
}

// Makes transactions that change a parent take turns, until each ends. Without it one could put A
// under B while another puts B under A: each check would pass, as neither sees the other's
// uncommitted row, and locking the rows wouldn't help because they differ. Call it before
// parentMakesCycle; it holds back only callers that take it too.
void lockParentChanges(PgConnection &conn)
{
    conn.execute(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('tblAgency."
                                "ParentAgencyID'))"));
}

// The pick list gets bare statement text, so nothing can be passed as a parameter: the caption is
// quoted as a column name and the type as a value. The key must be named ReturnID, the column the
// list reads its answer from.
QString codePickSql(const QString &caption, const QString &codeType)
{
    return QStringLiteral("SELECT CodeID AS ReturnID, CodeName AS %1 FROM tblCode "
                          "WHERE CodeTypeID = %2")
        .arg(sql::identifier(caption), sql::text(codeType));
}

QString warehousePickSql()
{
    return QStringLiteral("SELECT WarehouseID AS ReturnID, WarehouseName "
                          "FROM tblWarehouse ORDER BY WarehouseName");
}

QString serviceFeePickSql()
{
    return QStringLiteral("SELECT ServiceFeeID AS ReturnID, ServiceFeeName "
                          "FROM tblServiceFee");
}

// The quoted aliases keep their capitals and spaces as column headings; PostgreSQL folds unquoted
// names to lower case.
QString markupPickSql()
{
    return QStringLiteral("SELECT MarkupID AS ReturnID, MarkupName, Percent AS "
                          "\"Percent\", UseProductMarkup AS \"Use Product Markup\" "
                          "FROM tblMarkup");
}

// Lists agencies whose Inactive is 0; a NULL there fails the comparison and leaves the row out as
// well.
QString agencyPickSql()
{
    return QStringLiteral("SELECT AgencyID AS ReturnID, AgencyRef, AgencyName AS "
                          "\"Agency Name\" FROM tblAgency WHERE Inactive = 0");
}

} // namespace quiv::desk::agencies::queries
