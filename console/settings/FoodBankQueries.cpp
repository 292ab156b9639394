/*
 * Runs the SQL for the settings row, its audit, the appointment hours and the closed days, and
 * keeps no state between calls. What takes a PgConnection works inside whatever transaction the
 * caller has open on it, so several of these calls can succeed or fail together. Only the
 * first-row seeding and the plain closed-day insert start a transaction here, through perform. In
 * a settings save, lockSettings comes first: it holds the row and yields the earlier values that
 * insertAudit records, and the counter, settings and portal writes belong in that same
 * transaction.
 */
#include "console/settings/FoodBankQueries.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SettingsLock.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"

namespace quiv::console::FoodBankQueries {
namespace {

// An invalid QDate stands for an empty date and is stored as Null, which the date comparisons in
// closedDays rely on.
Variant dateOrNull(const QDate &d)
{
    return d.isValid() ? Variant(naiveDateTime(d)) : Variant::null();
}

// Switches are stored as the numbers 1 and 0; lockSettings reads them back as "not zero".
Variant flag(bool on) { return Variant(qint64(on ? 1 : 0)); }

} // namespace

Recordset settingsRows(clsDataServer &data)
{
    Recordset rows;
    data.GetRst_Static(QStringLiteral("SELECT * FROM tblFoodBank "), rows);
    return rows;
}

Recordset portalRows(PgConnection &conn)
{
    return conn.query(QStringLiteral("SELECT * FROM tblFoodbankPortal"));
}

// Walks the recordset from its first row to eof, so an empty table gives an empty list. The order
// is that of the statement.
QStringList stateList(clsSYSServer &sys)
{
    Recordset states;
    sys.GetRst_SYS(QStringLiteral("Select * From tblStateAbbr Order By StateID"), states);
    QStringList list;
    for (; !states.eof(); states.MoveNext())
        list << states.Fields(QStringLiteral("StateID")).toString();
    return list;
}

// Built once on the first call and handed out by reference afterwards. Because seed leaves an
// existing CodeTypeID alone, a name changed here reaches only databases that do not yet have that
// type.
const QList<QPair<const char *, const char *>> &standardCodeTypes()
{
    static const QList<QPair<const char *, const char *>> types = {
        {"AgActivity", "Agency Activity"},
        {"AgAltAgency", "Alternate Type"},
        {"AgCity", "City"},
        {"AgCounty", "County"},
        {"AgencyAddrType", "Agency Address/Contact Record Types"},
        {"AgFed", "Federal District for Agency"},
        {"AgGrp", "Agency Group"},
        {"AgPsz", "Pantry Size"},
        {"AGSiz", "Agency Size"},
        {"AgSsz", "On Site Size"},
        {"AgStatCat", "Agency Statistics Categories"},
        {"AgState", "State District for Agency"},
        {"AgTyp", "Agency Type"},
        {"DCat", "Donor Category"},
        {"DonorAddrType", "Donor Address/Contact Record Types"},
        {"DonorCOT_Code", "Donor Class of Trade Code"},
        {"DType", "Donor Type"},
        {"GrantAdjReason", "Grant Adjustment Reason"},
        {"OrdShipVia", "Order Ship Via"},
        {"PrAlt", "Product Alternate Type"},
        {"PrCls", "Product Class"},
        {"PrCyc", "Product Cycle Count"},
        {"PrSecHar", "Product 2nd Harvest Type"},
        {"PrStr", "Product Storage"},
        {"RecDel", "Receipt Delivery Method"},
        {"RecDonationType", "Receipt Donation Type"},
        {"UserDef", "User Defined Fields (Generic)"},
        {"UserDefAgency", "Agency User Defined Fields"},
        {"UserDefDonor", "Donor User Defined Fields"},
        {"UserDefGrant", "Grant User Defined Fields"},
        {"UserDefProduct", "Product User Defined Fields"},
        {"AdjReason", "Inventory Adjustment Reason"},
    };
    return types;
}

// Can be run again without harm: the settings row is inserted only into an empty table, and code
// types already present are passed over.
void seed(clsDataServer &data)
{
    QStringList rows;
    // Each pair becomes one group such as ('AgCity', 'City'), and all groups go out in a single
    // INSERT. They are joined into the statement text, not sent as parameters, hence the quoting
    // by sql::text.
    for (const auto &[id, name] : standardCodeTypes())
        rows << QStringLiteral("(%1, %2)")
                    .arg(sql::text(QLatin1String(id)), sql::text(QLatin1String(name)));
    PgConnection &conn = data.connection();
    try {
        // WHERE NOT EXISTS does not see a row that another session has inserted but not yet
        // committed, so two workstations can both get past it. The unique violation that may
        // follow is taken as success below; every other error goes on to the caller.
        perform(conn, [&] {
            // Values the editor's own checks accept.
            conn.execute(QStringLiteral("INSERT INTO tblFoodBank (FoodBankRef, Name, "
                                        "CreditApplyPrompt, DaysBetweenStats, SMTPPort) "
                                        "SELECT '001', 'Test', '0', '0', '25' "
                                        "WHERE NOT EXISTS (SELECT 1 FROM tblFoodBank)"));
            // A type already there (in any letter case) keeps its row and name.
            conn.execute(QStringLiteral("INSERT INTO tblCodeType (CodeTypeID, CodeTypeName) "
                                        "VALUES %1 ON CONFLICT (CodeTypeID) DO NOTHING")
                             .arg(rows.join(QStringLiteral(", "))));
        });
    } catch (const DataServerError &e) {
        // Another workstation gave the table its row at the same moment: it has one now.
        if (e.kind() != ErrorKind::UniqueViolation)
            throw;
    }
}

// IS DISTINCT FROM treats Null as an ordinary value: with a Null ownKey every row holding the
// number counts as another's. With <> the comparison would yield Null and no row would ever match.
bool numberInUse(clsDataServer &data, const QString &number, const Variant &ownKey)
{
    return !data.connection()
                .query(QStringLiteral("SELECT FoodBankRef FROM tblFoodBank "
                                      "WHERE FoodBankRef = $1 AND FoodBankID IS DISTINCT FROM $2"),
                       {number, ownKey})
                .eof();
}

bool lockSettings(PgConnection &conn, const Variant &key, AuditedValues &now)
{
    // The saves writing by the settings finish first, and those after read the new ones.
    lockSettingsAlone(conn);
    // The columns are read by position below, so the SELECT list and the indexes 0 to 6 must
    // change together. FOR UPDATE keeps the row from being changed by others until the caller's
    // transaction ends; outside a transaction the lock would be gone as soon as the statement
    // finished.
    const Recordset r = conn.query(
        QStringLiteral("SELECT TransCloseDate, TransEndDate, AllowDeleteLogDet, AllowChangeDV, "
                       "AllowPickConfirmDuringPhysical, AllowPostConfirmOrderChange, CurrentValue "
                       "FROM tblFoodBank WHERE FoodBankID = $1 FOR UPDATE"),
        {key});
    if (r.eof())
        return false;
    now.transCloseDate = r.Fields(0);
    now.transEndDate = r.Fields(1);
    now.allowDeleteLogDet = r.Fields(2).toLong() != 0;
    now.allowChangeDV = r.Fields(3).toLong() != 0;
    now.allowPickConfirmDuringPhysical = r.Fields(4).toLong() != 0;
    now.allowPostConfirmOrderChange = r.Fields(5).toLong() != 0;
    now.currentValue = r.Fields(6);
    return true;
}

namespace {
// Shared by the query and the guarded update so both judge by the same number. Each COALESCE turns
// an empty table into 0: with 120 as the highest in tblLogDetDet and no rows in tblPallet the
// result is 120.
const QString kHighestPallet = QStringLiteral(
    "GREATEST((SELECT COALESCE(max(PalletID), 0) FROM tblLogDetDet), "
    "(SELECT COALESCE(max(PalletID), 0) FROM tblPallet))");
} // namespace

qint64 highestPalletInUse(PgConnection &conn)
{
    return conn.query(QStringLiteral("SELECT ") + kHighestPallet).Fields(0).toLong();
}

// The comparison is part of the UPDATE itself, so no separate read can go stale before the write.
// With 120 the highest number in use, 120 and 121 are accepted and 119 changes no row. False also
// comes back when no row has the key.
bool setPalletCounter(PgConnection &conn, const Variant &key, qint64 value)
{
    return conn.execute(QStringLiteral("UPDATE tblFoodBank SET PalletID = $2 WHERE FoodBankID = "
                                       "$1 AND $2 >= ")
                            + kHighestPallet,
                        {key, value})
           == 1;
}

// The values must stay in the order of the column list, the "was" group before the "becomes"
// group. Of CurrentValue only the earlier value is recorded; becomes.currentValue is not read.
void insertAudit(PgConnection &conn, const QString &userName, const AuditedValues &was,
                 const AuditedValues &becomes)
{
    conn.execute(
        QStringLiteral("INSERT INTO tblFoodbankAudit (TransactionDate, Comment, "
                       "WasTransCloseDate, WasTransEndDate, "
                       "WasAllowDeleteLogDet, WasAllowChangeDV, WasAllowPickConfirmDuringPhysical, "
                       "WasAllowPostConfirmOrderChange, "
                       "TransCloseDate, TransEndDate, "
                       "AllowDeleteLogDet, AllowChangeDV, AllowPickConfirmDuringPhysical, "
                       "AllowPostConfirmOrderChange, WasCurrentValue) "
                       "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15)"),
        {nowLocal(), QStringLiteral("tblFoodbank change by ") + userName, was.transCloseDate,
         was.transEndDate, flag(was.allowDeleteLogDet), flag(was.allowChangeDV),
         flag(was.allowPickConfirmDuringPhysical), flag(was.allowPostConfirmOrderChange),
         becomes.transCloseDate, becomes.transEndDate, flag(becomes.allowDeleteLogDet),
         flag(becomes.allowChangeDV), flag(becomes.allowPickConfirmDuringPhysical),
         flag(becomes.allowPostConfirmOrderChange), was.currentValue});
}

// The key goes into the statement text as a number through sql::number. PutRst needs somewhere to
// put the keys, but nothing here reads them.
void writeSettings(clsDataServer &data, const Variant &key, const FieldList &fields)
{
    QList<Variant> keys;
    data.PutRst(
        QStringLiteral("SELECT * FROM tblFoodBank WHERE FoodbankID = ") + sql::number(key.toLong()),
        fields, fields.count(), QStringLiteral("Update"), {QStringLiteral("FoodBankID")}, 1, &keys);
}

void writePortal(PgConnection &conn, bool rowExists, const PortalValues &v, unsigned columns)
{
    // The column mask plays no part in an insert: a new row gets all six values, so the caller
    // must have filled in every one of them.
    if (!rowExists) {
        conn.execute(QStringLiteral("INSERT INTO tblFoodbankPortal (FirstAppointment, "
                                    "LastAppointment, LunchStart, AfterLunch, OpenSaturdays, "
                                    "OpenSundays) VALUES ($1, $2, $3, $4, $5, $6)"),
                     {v.firstAppointment, v.lastAppointment, v.lunchStart, v.afterLunch,
                      flag(v.openSaturdays), flag(v.openSundays)});
        return;
    }
    QStringList sets;
    QList<Variant> params;
    // The value is appended before the placeholder is written, so params.size() is already its
    // 1-based number. For First | Saturdays (9) the result is "FirstAppointment = $1,
    // OpenSaturdays = $2", whichever columns are skipped in between.
    const auto set = [&](const char *column, const Variant &value) {
        params << value;
        sets << QStringLiteral("%1 = $%2").arg(QLatin1String(column)).arg(params.size());
    };
    if (columns & First)
        set("FirstAppointment", v.firstAppointment);
    if (columns & Last)
        set("LastAppointment", v.lastAppointment);
    // One bit covers both ends of the lunch break, so a changed start is never stored without its
    // matching end.
    if (columns & Lunch) {
        set("LunchStart", v.lunchStart);
        set("AfterLunch", v.afterLunch);
    }
    if (columns & Saturdays)
        set("OpenSaturdays", flag(v.openSaturdays));
    if (columns & Sundays)
        set("OpenSundays", flag(v.openSundays));
    // An empty mask would leave "SET" with nothing after it, which is a syntax error.
    if (sets.isEmpty())
        return;
    conn.execute(QStringLiteral("UPDATE tblFoodbankPortal SET ") + sets.join(QStringLiteral(", ")),
                 params);
}

QString auditStatement()
{
    return QStringLiteral(
        "SELECT FoodbankAuditID, TransactionDate, Comment, WasTransCloseDate, WasTransEndDate, "
        "WasAllowDeleteLogDet, WasAllowChangeDV, WasAllowPickConfirmDuringPhysical, "
        "WasAllowPostConfirmOrderChange, TransCloseDate, TransEndDate, AllowDeleteLogDet, "
        "AllowChangeDV, AllowPickConfirmDuringPhysical, AllowPostConfirmOrderChange, UserName, "
        "SysID, TransDatesOverride, UpgradeDate, UpgradeVersion, WasCurrentValue "
        "FROM tblFoodBankAudit");
}

// A day without a through date makes BETWEEN yield Null, so only the second condition can list it.
// With today 10 May, a closure from 8 to 12 May is listed, one on 8 May with no through date is
// not, and one on 10 May is listed either way.
Recordset closedDays(clsDataServer &data, const QDate &today)
{
    return data.connection().query(
        QStringLiteral("SELECT ClosedID, ClosedDate, ClosedReason, ClosedThroughDate "
                       "FROM tblClosedDate "
                       "WHERE $1 BETWEEN ClosedDate AND ClosedThroughDate OR $1 <= ClosedDate "
                       "ORDER BY ClosedDate"),
        {naiveDateTime(today)});
}

// Supplies the transaction that insertClosedDayOver needs for its lock; a caller already in one
// uses that function directly.
bool insertClosedDay(clsDataServer &data, const QDate &date, const QString &reason,
                     const QDate &through)
{
    PgConnection &c = data.connection();
    return perform(c, [&] { return insertClosedDayOver(c, date, reason, through); });
}

bool insertClosedDayOver(PgConnection &c, const QDate &date, const QString &reason,
                         const QDate &through)
{
    // The lock is held until the transaction ends, so a second workstation waits here until the
    // first has committed. Taking it in a statement of its own matters: under read committed, the
    // INSERT that follows then sees the row the first one stored.
    c.query(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('tblClosedDate.ClosedDate'))"));
    // RETURNING gives a row only if something was inserted, so eof means that a closure already
    // begins on this date. Only the start date is compared; overlapping ranges are accepted.
    return !c.query(QStringLiteral("INSERT INTO tblClosedDate (ClosedDate, ClosedReason, "
                                   "ClosedThroughDate) SELECT $1, $2, $3 WHERE NOT EXISTS "
                                   "(SELECT 1 FROM tblClosedDate WHERE ClosedDate = $1) "
                                   "RETURNING ClosedID"),
                    {naiveDateTime(date), reason, dateOrNull(through)})
                .eof();
}

// Takes no lock and does not look for another row beginning on the same date, unlike the insert. A
// key that matches no row changes nothing and raises no error.
void updateClosedDay(clsDataServer &data, const Variant &key, const QDate &date,
                     const QString &reason, const QDate &through)
{
    data.connection().execute(QStringLiteral("UPDATE tblClosedDate SET ClosedDate = $1, "
                                             "ClosedReason = $2, ClosedThroughDate = $3 "
                                             "WHERE ClosedID = $4"),
                              {naiveDateTime(date), reason, dateOrNull(through), key});
}

void deleteClosedDay(clsDataServer &data, const Variant &key)
{
    data.connection().execute(QStringLiteral("DELETE FROM tblClosedDate WHERE ClosedID = $1"),
                              {key});
}

} // namespace quiv::console::FoodBankQueries
