/*
 * Brings a system database up to date through a fixed sequence of stages that can be repeated on a
 * database already upgraded. UpgradeSystemDatabase builds a SystemUpgrade, whose run() reads the
 * catalogs and hands small lambdas to one StageRunner. The stages share no variables but depend on
 * each other through menu rows, grants and columns: some free a number that a later one fills, and
 * some look for a marker that an earlier one left. A stage either inserts only what is absent, and
 * so runs each time, or returns at once when its marker exists. Moving a stage can therefore
 * change which rows and rights survive.
 */
#include "database/schema/Definitions.h"
#include "database/schema/MenuCatalogue.h"
#include "database/schema/SignInFunctions.h"
#include "database/schema/SiteRoles.h"
#include "database/schema/Stage.h"
#include "database/schema/Upgrade.h"

#include "dataserver/ConnectionString.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PasswordHash.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

// The system database's upgrade: its tables by comparison with the definitions, then the
// catalogue's steps (each guarded by a marker row or by the column whose arrival calls for it),
// the permission function, the password hashes and the rights of the web portal's user.
namespace quiv::schema {

namespace {

const QString kFolder = QStringLiteral("system");

// The first name is the marker of the "user rights" stage, which copies the old settings only
// while tblUser lacks UserDisabled. Keep it first, and append new columns behind it.
const QStringList kRightsColumns = {
    QStringLiteral("UserDisabled"),           QStringLiteral("UserAllowChangePrice"),
    QStringLiteral("UserAllowChangeSFee"),    QStringLiteral("UserAllowDeleteLogDet"),
    QStringLiteral("UserAllowChangeDV"),      QStringLiteral("UserHideSetToZero"),
    QStringLiteral("PasswordChangeRequired"), QStringLiteral("LastPasswordChange")};

// Columns of tblSystem1, not of tblUser. They arrive in the same stage as the user columns, but
// nothing is copied into them.
const QStringList kPasswordRuleColumns = {
    QStringLiteral("PasswordMinChars"),      QStringLiteral("PasswordChangeDays"),
    QStringLiteral("RequirePasswordChange"), QStringLiteral("PasswordCaps"),
    QStringLiteral("PasswordNumbers"),       QStringLiteral("PasswordSpecialChars")};

// US state and district abbreviations of a new system database.
const char *const kStates[] = {"AK", "AL", "AR", "AZ", "CA", "CO", "CT", "DC", "DE", "FL", "GA",
                               "HI", "IA", "ID", "IL", "IN", "KS", "KY", "LA", "MA", "MD", "ME",
                               "MI", "MN", "MO", "MS", "MT", "NC", "ND", "NE", "NH", "NJ", "NM",
                               "NV", "NY", "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX",
                               "UT", "VA", "VT", "WA", "WI", "WV", "WY"};

// Withheld from syncTables so that later stages still find them absent. If the comparison created
// HashPassword, for instance, the "password hashes" stage would take its work as done, and the
// stage after it would then blank the passwords without any hash having been stored. A new column
// whose arrival starts a conversion has to be listed here too.
Owned guardedObjects()
{
    Owned o;
    o.tables << QStringLiteral("tblmenu") << QStringLiteral("tblstateabbr");
    for (const QString &c : kRightsColumns)
        o.columns << QStringLiteral("tbluser.") + c.toLower();
    for (const QString &c : kPasswordRuleColumns)
        o.columns << QStringLiteral("tblsystem1.") + c.toLower();
    o.columns << QStringLiteral("tbluser.email") << QStringLiteral("tbluser.fullname")
              << QStringLiteral("tbluser.hashpassword");
    return o;
}

// The three texts go in with a single arg() call, so a "%2" or "%3" inside a name or caption is
// left as it stands instead of being replaced.
QString menuValues(const QList<menu::Row> &rows)
{
    QStringList values;
    for (const menu::Row &r : rows)
        values << QStringLiteral("(%1, %2, %3)")
                      .arg(sql::text(r.id), sql::text(r.name), sql::text(r.description));
    return values.join(QStringLiteral(", "));
}

// Catalogue rows that are not there yet.
void insertRows(Stage &s, const QList<menu::Row> &rows)
{
    // An empty VALUES list is not valid SQL.
    if (rows.isEmpty())
        return;
    // NOT EXISTS sees only rows stored before the statement, so the ids within one call must
    // differ. An existing row is left as it is, name and caption included; changing one takes an
    // UPDATE. The cast to citext makes "3A" and "3a" the same entry.
    s.exec(
        QStringLiteral("INSERT INTO tblMenu (MenuID, MenuName, Description) "
                       "SELECT v.id, v.name, v.descr FROM (VALUES %1) AS v (id, name, descr) "
                       "WHERE NOT EXISTS (SELECT 1 FROM tblMenu m WHERE m.MenuID = v.id::citext)")
            .arg(menuValues(rows)));
}

// Safe to repeat for the same ids, which is why several stages call it without a marker. It grants
// nothing: until a group gets a tblMenuGroup row, the permission function finds no right to the
// new entry.
void insertMenu(Stage &s, const QStringList &ids)
{
    QList<menu::Row> rows;
    for (const QString &id : ids)
        rows << menu::inserted(id);
    insertRows(s, rows);
}

// A row inserted under a number it gives up later.
void insertMenuAs(Stage &s, const QString &id, const QString &finalId)
{
    // Name and caption are those of the final number, only the id is the temporary one. For
    // example ("232", "234") stores the entry of 234 under 232 until "order processing order"
    // moves it.
    menu::Row row = menu::inserted(finalId);
    row.id = id;
    insertRows(s, {row});
}

// Both ends are included when the step reaches `to`: idRange(519, 599, 10) gives 519, 529 and so
// on up to 599, nine ids. The step must be positive, or the loop does not end.
QStringList idRange(int from, int to, int step = 1)
{
    QStringList ids;
    for (int i = from; i <= to; i += step)
        ids << QString::number(i);
    return ids;
}

// The marker test of the stages. The marker row is written in the same transaction as the rest of
// its stage, so finding it means that the whole stage was committed.
bool hasRow(Stage &s, const QString &menuId)
{
    return !s.query(QStringLiteral("SELECT 1 FROM tblMenu WHERE MenuID = $1"), {menuId}).eof();
}

// Removes the grants along with the entries, because numbers are used again: 28, 29 and 34 are
// deleted by one stage and inserted by a later one, and a grant left behind would give its group
// the new entry. The list must hold at least one id, since "IN ()" is not valid SQL.
void deleteRows(Stage &s, const QStringList &ids)
{
    QStringList quoted;
    for (const QString &id : ids)
        quoted << sql::text(id);
    const QString list = quoted.join(QStringLiteral(", "));
    s.exec(QStringLiteral("DELETE FROM tblMenuGroup WHERE MenuID IN (%1)").arg(list));
    s.exec(QStringLiteral("DELETE FROM tblMenu WHERE MenuID IN (%1)").arg(list));
}

// New tab keys of an entry form go to every group that holds the form's menu entry.
void grantTabs(Stage &s, const QString &parent, const QString &prefix)
{
    // Works from the rows of tblMenu, so the tab entries have to be inserted before the call. The
    // prefix matches longer numbers too: "812%" takes in 8122 as well as 81210. DISTINCT and NOT
    // EXISTS keep a group from getting the same grant twice. Run again later, it would give back
    // tabs that had been taken from a group, so its callers stand behind a marker.
    s.exec(QStringLiteral(
               "INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) "
               "SELECT DISTINCT g.GroupID, m.MenuID, g.SysID FROM tblMenuGroup g, tblMenu m "
               "WHERE g.MenuID = $1 AND m.MenuID LIKE $2 AND NOT EXISTS "
               "(SELECT 1 FROM tblMenuGroup x WHERE x.GroupID = g.GroupID "
               "AND x.MenuID = m.MenuID AND x.SysID = g.SysID)"),
           {parent, prefix + QLatin1Char('%')});
}

// The cast to text compares letter by letter, so a caption that differs only in case is still
// rewritten, while an equal one causes no update.
void setCaption(Stage &s, const QString &id, const QString &caption)
{
    s.exec(QStringLiteral("UPDATE tblMenu SET Description = $2 WHERE MenuID = $1 "
                          "AND Description::text IS DISTINCT FROM $2"),
           {id, caption});
}

// procGetPermission: the menu rights of a user's group, none for a disabled user (once the
// column has arrived). The body is bound to this schema's tables when it is created; names of
// menus and users compare without regard to letter case.
void createPermissionFunction(Stage &s)
{
    // Dropping the function also drops the grants on it, so the stages that grant rights have to
    // come after the last call of this one.
    s.exec(QStringLiteral("DROP FUNCTION IF EXISTS procGetPermission(text, text, integer)"));
    // A BEGIN ATOMIC body is resolved when the function is created, so naming a column that does
    // not exist yet would fail the stage. The first upgrade of an old database therefore creates
    // the function without the condition, and the "site logins" stage creates it again once "user
    // rights" has brought the column.
    const bool disabled =
        s.target().hasColumn(QStringLiteral("tblUser"), QStringLiteral("UserDisabled"));
    s.exec(QStringLiteral(R"(
CREATE FUNCTION procGetPermission(strMenu text, strUser text, intSysID integer DEFAULT 1)
RETURNS TABLE (MenuName citext)
LANGUAGE sql STABLE
BEGIN ATOMIC
  SELECT m.MenuName
  FROM tblMenu m
  JOIN tblMenuGroup g ON g.MenuID = m.MenuID
  JOIN tblUser u ON u.GroupID = g.GroupID
  WHERE m.MenuName = strMenu::citext AND u.UserName = strUser::citext
    AND u.SysID = intSysID AND g.SysID = intSysID%1;
END)")
               .arg(disabled ? QStringLiteral(" AND u.UserDisabled = 0") : QString()));
}

// Good for one upgrade: run() fills the inherited report and returns it.
class SystemUpgrade : UpgradeRun
{
public:
    using UpgradeRun::UpgradeRun;

    UpgradeReport run();

private:
    void catalogueSteps(StageRunner &r);
    void userSteps(StageRunner &r);
};

UpgradeReport SystemUpgrade::run()
{
    // Declared before the runner, which keeps references to the two catalogs. A failed read is
    // already in the report, so there is nothing more to do than return it.
    UpgradeCatalogs catalogs;
    if (!catalogs.read(m_conn, kFolder, m_report))
        return m_report;
    StageRunner r(m_conn, m_options, m_report, catalogs.schema, catalogs.target,
                  catalogs.reference);
    // The results of the run() calls are not tested here or below: after a failure the runner
    // starts no further stage, and the report carries the failure.
    r.run(QStringLiteral("tables"), [](Stage &s) { syncTables(s, guardedObjects()); });

    r.run(QStringLiteral("menu catalogue"), [](Stage &s) {
        if (s.target().hasTable(QStringLiteral("tblMenu")))
            return;
        s.createTable(QStringLiteral("tblMenu"));
        // The base rows go in only with a new table. The catalogue steps that follow run on a new
        // database as well and add what these rows lack.
        insertRows(s, menu::baseRows());
        s.conversion(QStringLiteral("base menu catalogue"));
    });
    r.run(QStringLiteral("state abbreviations"), [](Stage &s) {
        if (s.target().hasTable(QStringLiteral("tblStateAbbr")))
            return;
        s.createTable(QStringLiteral("tblStateAbbr"));
        QStringList values;
        for (const char *state : kStates)
            values << QStringLiteral("('%1')").arg(QLatin1String(state));
        s.exec(QStringLiteral("INSERT INTO tblStateAbbr (StateID) VALUES ")
               + values.join(QStringLiteral(", ")));
        s.conversion(QStringLiteral("state abbreviations"));
    });

    // The catalogue steps come first because the user steps reuse numbers that they free: 25 and
    // 29 can take their new entries only after the old ones are gone, as an insert skips a number
    // in use.
    catalogueSteps(r);
    userSteps(r);
    return m_report;
}

void SystemUpgrade::catalogueSteps(StageRunner &r)
{
    // Order processing becomes a menu of its own; holders of the old entries keep their rights
    // through the new ones.
    r.run(QStringLiteral("order processing menu"), [](Stage &s) {
        // Entry 231 is inserted further down in this stage. Without this test a second run would
        // delete the later entries that reuse 24 and 25.
        if (hasRow(s, QStringLiteral("231")))
            return;
        // Each old grant becomes two, one for the parent 23 and one for the entry that replaces
        // the old one. A group with 24 and 25 ends up with 23, 233 and 234; UNION merges the two
        // rows for 23 into one. The numbers 233 and 234 are still temporary, and "order processing
        // order" later carries these grants on to 237 and 238.
        s.exec(QStringLiteral(R"(
WITH old AS (DELETE FROM tblMenuGroup WHERE MenuID IN ('23', '24', '25')
             RETURNING GroupID, MenuID, SysID)
INSERT INTO tblMenuGroup (GroupID, MenuID, SysID)
SELECT GroupID, '23', SysID FROM old
UNION
SELECT GroupID, CASE MenuID WHEN '23' THEN '231' WHEN '24' THEN '233' ELSE '234' END, SysID
FROM old)"));
        // Row 23 stays and becomes the parent menu, while its former function continues as 231.
        s.exec(QStringLiteral("UPDATE tblMenu SET MenuName = 'mnuActionsOP', "
                              "Description = 'Order Processing' WHERE MenuID = '23'"));
        s.exec(QStringLiteral("DELETE FROM tblMenu WHERE MenuID IN ('24', '25')"));
        insertMenu(s, {QStringLiteral("231")});
        // These three use temporary numbers, matching the grants written above.
        insertMenuAs(s, QStringLiteral("232"), QStringLiteral("234"));
        insertMenuAs(s, QStringLiteral("233"), QStringLiteral("237"));
        insertMenuAs(s, QStringLiteral("234"), QStringLiteral("238"));
        insertMenu(s, {QStringLiteral("215")});
        s.conversion(QStringLiteral("order processing menu"));
    });
    r.run(QStringLiteral("receipt notices"), [](Stage &s) {
        if (hasRow(s, QStringLiteral("216")))
            return;
        insertMenu(s, {QStringLiteral("216"), QStringLiteral("217")});
    });
    r.run(QStringLiteral("comparative distribution"), [](Stage &s) {
        if (hasRow(s, QStringLiteral("315")))
            return;
        insertMenu(s, {QStringLiteral("315")});
        // Number 232 is still held by the entry that will end as 234, so this one waits under 235.
        insertMenuAs(s, QStringLiteral("235"), QStringLiteral("232"));
    });
    r.run(QStringLiteral("pick orders"), [](Stage &s) {
        if (hasRow(s, QStringLiteral("236")))
            return;
        insertMenuAs(s, QStringLiteral("236"), QStringLiteral("235"));
    });
    r.run(QStringLiteral("receipt menu"), [](Stage &s) {
        if (hasRow(s, QStringLiteral("151")))
            return;
        insertMenu(s, {QStringLiteral("151"), QStringLiteral("152")});
        s.exec(QStringLiteral("UPDATE tblMenu SET Description = 'Receipts' WHERE MenuID = '15'"));
    });
    r.run(QStringLiteral("order processing order"), [](Stage &s) {
        if (hasRow(s, QStringLiteral("238")))
            return;
        // Each number is taken only after its holder has moved on.
        const QList<QPair<const char *, const char *>> moves = {
            {"234", "238"}, {"233", "237"}, {"232", "234"}, {"235", "232"}, {"236", "235"}};
        // Starting with 238 and 237 free, 234 moves to 238 and 233 to 237; then 232 takes 234, 235
        // takes 232 and 236 takes 235. In another order two entries would meet under one number
        // and could no longer be told apart. The grants move in the same step, or they would point
        // to whichever entry takes the number next.
        for (const auto &[from, to] : moves) {
            s.exec(QStringLiteral("UPDATE tblMenu SET MenuID = $2 WHERE MenuID = $1"),
                   {QString::fromLatin1(from), QString::fromLatin1(to)});
            s.exec(QStringLiteral("UPDATE tblMenuGroup SET MenuID = $2 WHERE MenuID = $1"),
                   {QString::fromLatin1(from), QString::fromLatin1(to)});
        }
        // The moves leave 233 and 236 empty. 236 must be filled again, because "pick orders" uses
        // it as its marker and would otherwise insert the entry of 235 a second time.
        insertMenu(s, {QStringLiteral("233"), QStringLiteral("236")});
        s.conversion(QStringLiteral("order processing entries renumbered"));
    });
    r.run(QStringLiteral("post to ledger"),
          [](Stage &s) { insertMenu(s, {QStringLiteral("24")}); });
    r.run(QStringLiteral("donor reports"), [](Stage &s) {
        if (hasRow(s, QStringLiteral("333")))
            return;
        insertMenu(s, {QStringLiteral("333"), QStringLiteral("332"), QStringLiteral("331"),
                       QStringLiteral("239")});
        // The marker matters here: "recurring orders" inserts a new 34 later, and a second run
        // without the test would delete it with its grants.
        deleteRows(s, {QStringLiteral("34")});
        QStringList values;
        for (const auto &[id, caption] : menu::onceCaptions())
            values << QStringLiteral("(%1, %2)").arg(sql::text(id), sql::text(caption));
        // Overwrites these captions a single time; a caption changed after this stage is not reset
        // by it.
        s.exec(QStringLiteral("UPDATE tblMenu m SET Description = v.caption FROM (VALUES %1) "
                              "AS v (id, caption) WHERE m.MenuID = v.id::citext")
                   .arg(values.join(QStringLiteral(", "))));
        s.conversion(QStringLiteral("menu captions"));
    });
    r.run(QStringLiteral("user e-mail"), [](Stage &s) {
        s.addFilledColumn(QStringLiteral("tblUser"), QStringLiteral("EMail"),
                          {QStringLiteral("UPDATE tblUser SET EMail = ''")},
                          QStringLiteral("user e-mail addresses"));
    });
    r.run(QStringLiteral("rescue import and inquiries"), [](Stage &s) {
        insertMenu(s, {QStringLiteral("43"), QStringLiteral("334"), QStringLiteral("316")});
        setCaption(s, QStringLiteral("36"), QStringLiteral("&Inventory"));
    });
    // The inventory actions: the old entries and their grants go; nobody holds the new ones
    // until an administrator grants them.
    r.run(QStringLiteral("inventory menu"), [](Stage &s) {
        if (hasRow(s, QStringLiteral("274")))
            return;
        // 28 and 29 come back in later stages as new entries, which the 274 marker protects from
        // being deleted on the next upgrade.
        deleteRows(s, {QStringLiteral("27"), QStringLiteral("28"), QStringLiteral("29")});
        insertMenu(s, {QStringLiteral("27"), QStringLiteral("271"), QStringLiteral("272"),
                       QStringLiteral("273"), QStringLiteral("274")});
        s.conversion(QStringLiteral("inventory menu"));
    });
    r.run(QStringLiteral("bar-code functions"), [](Stage &s) {
        if (hasRow(s, QStringLiteral("910")))
            return;
        // Sixteen entries in all: 910, 920 to 925, 930, 940, 950 to 955 and 960. Only 910 is
        // tested, so an entry added to this list would not reach a database that already has 910.
        QStringList ids = {QStringLiteral("910")};
        ids += idRange(920, 925);
        ids << QStringLiteral("930") << QStringLiteral("940");
        ids += idRange(950, 955);
        ids << QStringLiteral("960");
        insertMenu(s, ids);
    });
    r.run(QStringLiteral("permission function"), createPermissionFunction);
    r.run(QStringLiteral("order and agency tabs"), [](Stage &s) {
        if (hasRow(s, QStringLiteral("8182")))
            return;
        // Each insert precedes its grantTabs call, which can grant only the entries it finds.
        // Holders of 18 get the 818 tabs, holders of 12 the 812 tabs.
        insertMenu(s, idRange(8182, 8187));
        grantTabs(s, QStringLiteral("18"), QStringLiteral("818"));
        insertMenu(s, idRange(8122, 8129) + idRange(81210, 81214));
        grantTabs(s, QStringLiteral("12"), QStringLiteral("812"));
        s.conversion(QStringLiteral("order and agency tab grants"));
    });
    r.run(QStringLiteral("donor and receipt-line tabs"), [](Stage &s) {
        if (hasRow(s, QStringLiteral("8112")))
            return;
        insertMenu(s, idRange(8112, 8117));
        grantTabs(s, QStringLiteral("11"), QStringLiteral("811"));
        insertMenu(s, idRange(81521, 81523));
        grantTabs(s, QStringLiteral("15"), QStringLiteral("815"));
        s.conversion(QStringLiteral("donor and receipt-line tab grants"));
    });
    // Needs no marker, but must stay behind "donor reports" and "inventory menu", which delete the
    // old 34 and 28.
    r.run(QStringLiteral("recurring orders"), [](Stage &s) {
        insertMenu(s, {QStringLiteral("275"), QStringLiteral("28"), QStringLiteral("34")});
    });
    r.run(QStringLiteral("donation entry"), [](Stage &s) {
        // The grants go first because the test needs the menu row: once that is deleted, its name
        // can no longer be checked. A row 25 with another name is kept, such as one inserted under
        // that number for "close dates entry".
        s.exec(QStringLiteral("DELETE FROM tblMenuGroup WHERE MenuID = '25' AND EXISTS "
                              "(SELECT 1 FROM tblMenu WHERE MenuID = '25' "
                              "AND MenuName = 'mnuActionsDonation')"));
        s.exec(QStringLiteral("DELETE FROM tblMenu WHERE MenuID = '25' "
                              "AND MenuName = 'mnuActionsDonation'"));
    });
}

void SystemUpgrade::userSteps(StageRunner &r)
{
    r.run(QStringLiteral("user full names"), [](Stage &s) {
        s.addFilledColumn(QStringLiteral("tblUser"), QStringLiteral("FullName"),
                          {QStringLiteral("UPDATE tblUser SET FullName = ''")},
                          QStringLiteral("user full names"));
    });

    // Users without a warehouse take the first warehouse of their own connection's database.
    r.run(QStringLiteral("queries and user warehouses"), [](Stage &s) {
        QStringList ids = {QStringLiteral("317"), QStringLiteral("81215"), QStringLiteral("218"),
                           QStringLiteral("153"), QStringLiteral("154"),   QStringLiteral("181"),
                           QStringLiteral("5")};
        ids += idRange(51, 59);
        ids += idRange(519, 599, 10);
        ids << QStringLiteral("29") << QStringLiteral("155") << QStringLiteral("230")
            << QStringLiteral("210") << QStringLiteral("44") << QStringLiteral("45")
            << QStringLiteral("46");
        insertMenu(s, ids);
        Recordset conns = s.query(QStringLiteral("SELECT SysID, ClientDBPath FROM tblSystem1 "
                                                 "ORDER BY SysID"));
        for (; !conns.eof(); conns.MoveNext()) {
            // The business tables live in a schema named by the connection string. A connection
            // without one, or whose schema has no warehouse table, is passed over here, whereas
            // "user rights" fails when the schema is missing.
            const QString business = ConnectionString(conns.Fields(1).toString()).schema();
            if (business.isEmpty())
                continue;
            const QString warehouses = ddl::qualified(business, QStringLiteral("tblwarehouse"));
            // to_regclass gives Null for a table that does not exist instead of raising an error,
            // which would end the transaction.
            if (s.query(QStringLiteral("SELECT to_regclass($1)"), {warehouses}).Fields(0).isNull())
                continue;
            // Runs on each upgrade but touches only users still without a warehouse. If the
            // warehouse table is empty, MIN gives Null and they stay as they were.
            s.exec(QStringLiteral("UPDATE tblUser SET WarehouseID = (SELECT MIN(WarehouseID) "
                                  "FROM %1) WHERE WarehouseID IS NULL AND SysID = $1")
                       .arg(warehouses),
                   {conns.Fields(0)});
        }
        insertMenu(s, {QStringLiteral("156"), QStringLiteral("318"), QStringLiteral("3a"),
                       QStringLiteral("3b")});
    });
    r.run(QStringLiteral("close dates entry"),
          [](Stage &s) { insertMenu(s, {QStringLiteral("25")}); });
    r.run(QStringLiteral("web and receipt entries"), [](Stage &s) {
        insertMenu(s, {QStringLiteral("8200"), QStringLiteral("2a"), QStringLiteral("219"),
                       QStringLiteral("2b"), QStringLiteral("2c"), QStringLiteral("1a"),
                       QStringLiteral("1b")});
    });
    // The schedule of an agency from the menu; whoever enters orders may book their pickups.
    r.run(QStringLiteral("schedule entry"), [](Stage &s) {
        // Holders of 231 are given 23a once; a group that loses it afterwards does not get it back
        // on the next upgrade.
        if (hasRow(s, QStringLiteral("23a")))
            return;
        insertMenu(s, {QStringLiteral("23a")});
        s.exec(QStringLiteral("INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) "
                              "SELECT DISTINCT g.GroupID, '23a', g.SysID FROM tblMenuGroup g "
                              "WHERE g.MenuID = '231' AND NOT EXISTS (SELECT 1 FROM tblMenuGroup "
                              "x WHERE x.GroupID = g.GroupID AND x.MenuID = '23a' AND x.SysID = "
                              "g.SysID)"));
    });

    // Rights that were the connection's become each user's, copied from the connection's
    // settings row once, when the columns arrive.
    r.run(QStringLiteral("user rights"), [](Stage &s) {
        const QString user = QStringLiteral("tblUser");
        // Has to be read before the loop below adds the column.
        const bool arriving = !s.target().hasColumn(user, kRightsColumns.first());
        // An empty expression keeps the reference default. LastPasswordChange gets the day of the
        // upgrade instead. addColumn skips what exists, so this also supplies a single column that
        // is missing from an upgraded database.
        for (const QString &c : kRightsColumns)
            s.addColumn(user, c,
                        c == QLatin1String("LastPasswordChange") ? sql::date(QDate::currentDate())
                                                                 : QString());
        for (const QString &c : kPasswordRuleColumns)
            s.addColumn(QStringLiteral("tblSystem1"), c);
        if (!arriving)
            return;
        // Only connections with users have rights to copy.
        Recordset conns = s.query(QStringLiteral(
            "SELECT c.SysID, c.ClientDBPath FROM tblSystem1 c WHERE c.Inactive = 0 "
            "AND EXISTS (SELECT 1 FROM tblUser u WHERE u.SysID = c.SysID) ORDER BY c.SysID"));
        for (; !conns.eof(); conns.MoveNext()) {
            const QString path = conns.Fields(1).toString();
            const QString business = ConnectionString(path).schema();
            // fail() does not return. The stage is rolled back together with the new columns, so
            // the next upgrade finds UserDisabled missing and tries the copy again.
            if (business.isEmpty())
                s.fail(path, QStringLiteral("Connection %1 names no business database.")
                                 .arg(conns.Fields(0).toString()));
            // Any value other than 0 becomes 1, so -1 gives 1, while 0 and Null give 0. If there
            // are several settings rows, the one with the lowest FoodBankID counts. The text is
            // built before the check below so that the failure can report it.
            const QString copy =
                QStringLiteral(
                    "UPDATE tblUser u SET UserAllowChangePrice = "
                    "CASE WHEN f.AllowChangePrice <> 0 THEN 1 ELSE 0 END, "
                    "UserAllowChangeSFee = CASE WHEN f.AllowChangeSFee <> 0 THEN 1 ELSE 0 END, "
                    "UserAllowDeleteLogDet = CASE WHEN f.AllowDeleteLogDet <> 0 THEN 1 ELSE 0 END, "
                    "UserAllowChangeDV = CASE WHEN f.AllowChangeDV <> 0 THEN 1 ELSE 0 END, "
                    "UserHideSetToZero = CASE WHEN f.HideSetToZero <> 0 THEN 1 ELSE 0 END "
                    "FROM (SELECT * FROM %1 ORDER BY FoodBankID LIMIT 1) f "
                    "WHERE u.SysID = $1")
                    .arg(ddl::qualified(business, QStringLiteral("tblfoodbank")));
            // With no settings row the UPDATE would match nothing and succeed, leaving the users
            // with the column defaults unnoticed.
            const bool hasSettings =
                s.query(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)")
                            .arg(ddl::qualified(business, QStringLiteral("tblfoodbank"))))
                    .Fields(0)
                    .toBool();
            if (!hasSettings)
                s.fail(
                    copy,
                    QStringLiteral("The business database %1 has no settings row.").arg(business));
            s.exec(copy, {conns.Fields(0)});
        }
        s.conversion(QStringLiteral("user rights from the settings rows"));
    });

    // Clear-text passwords become hashes, computed here; a user without one gets the
    // conversion password the site set for the upgrade. Without that setting such a user gets
    // no password at all, so nobody signs in with one every copy of the program would know,
    // and the report names who waits for an administrator to give one.
    r.run(QStringLiteral("password hashes"), [this](Stage &s) {
        if (!s.addNewColumns({{QStringLiteral("tblUser"), QStringLiteral("HashPassword")}}))
            return;
        Recordset users = s.query(QStringLiteral(
            "SELECT UserName, SysID, Password FROM tblUser ORDER BY UserName, SysID"));
        // Three parallel lists: each user adds one item to each, as unnest joins them again by
        // position.
        QStringList names, keys, hashes;
        // Writes a PostgreSQL array literal. Backslashes are doubled before quotes are escaped, or
        // the backslashes added for the quotes would be doubled as well: a"b\c becomes "a\"b\\c".
        // With quotes around each item, commas and braces in a name do no harm, and an empty text
        // stays an item.
        auto arrayOf = [](const QStringList &items) {
            QStringList quoted;
            for (QString item : items)
                quoted << QLatin1Char('"')
                              + item.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                                    .replace(QLatin1Char('"'), QStringLiteral("\\\""))
                              + QLatin1Char('"');
            return QLatin1Char('{') + quoted.join(QLatin1Char(',')) + QLatin1Char('}');
        };
        QStringList withoutPassword;
        for (; !users.eof(); users.MoveNext()) {
            const QString password = users.Fields(2).toString();
            names << users.Fields(0).toString();
            keys << users.Fields(1).toString();
            if (!password.isEmpty())
                hashes << passwordHash(password);
            else if (!m_options.conversionPassword.isEmpty())
                hashes << passwordHash(m_options.conversionPassword);
            else {
                // Keeps the lists the same length; the user's HashPassword becomes an empty text,
                // not Null.
                hashes << QString();
                withoutPassword << users.Fields(0).toString();
            }
        }
        if (!withoutPassword.isEmpty())
            s.warn(QStringLiteral("These users had no password and cannot sign in until an "
                                  "administrator gives them one in User Maintenance: ")
                   + withoutPassword.join(QStringLiteral(", ")) + QLatin1Char('.'));
        // One statement stores the hash and blanks the clear text, so neither happens without the
        // other. The key is name and SysID together, since the same name may occur under several
        // connections.
        if (!names.isEmpty())
            s.exec(QStringLiteral(
                       "UPDATE tblUser u SET HashPassword = v.hash, Password = '' "
                       "FROM unnest($1::text[], $2::int[], $3::text[]) AS v (name, sysid, hash) "
                       "WHERE u.UserName = v.name::citext AND u.SysID = v.sysid"),
                   {arrayOf(names), arrayOf(keys), arrayOf(hashes)});
        s.conversion(QStringLiteral("password hashes"));
    });

    // Must follow "password hashes", which reads the clear text that this stage erases; if that
    // stage fails, this one does not run. IS DISTINCT FROM also catches Null passwords.
    r.run(QStringLiteral("clear-text passwords and retired entries"), [](Stage &s) {
        s.exec(
            QStringLiteral("UPDATE tblUser SET Password = '' WHERE Password IS DISTINCT FROM ''"));
        // "receipt notices" inserts 217 but looks only for 216, so the entry does not return on
        // the next upgrade.
        deleteRows(s, {QStringLiteral("217")});
        s.exec(
            QStringLiteral("UPDATE tblMenu SET Description = '&Blue Receipt Email to FA' "
                           "WHERE MenuName = 'mnuActionsPRBlueToA2H' "
                           "AND Description::text IS DISTINCT FROM '&Blue Receipt Email to FA'"));
        s.exec(QStringLiteral("UPDATE tblMenu SET Description = 'FA MealConnect' "
                              "WHERE MenuName = 'mnuFAOM' "
                              "AND Description::text IS DISTINCT FROM 'FA MealConnect'"));
    });

    r.run(QStringLiteral("site logins"), [](Stage &s) {
        // By now UserDisabled exists, so this version leaves out disabled users. The rights are
        // granted last, after the functions have been created.
        createPermissionFunction(s);
        createSignInFunctions(s.connection(), s.schema());
        ensureSiteLogins(s);
        grantSystemRights(s);
    });
    r.run(QStringLiteral("web portal rights"), [](Stage &s) {
        // GRANT fails for a role that does not exist, so a server without this one is left alone.
        // ALL ROUTINES covers only the functions present at that moment, which is why this stage
        // comes last and is repeated on each upgrade.
        if (!s.query(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = 'webbrowser'")).eof())
            s.exec(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO webbrowser; "
                                  "GRANT EXECUTE ON ALL ROUTINES IN SCHEMA %1 TO webbrowser")
                       .arg(sql::identifier(s.schema())));
    });
}

} // namespace

UpgradeReport UpgradeSystemDatabase(PgConnection &system, const UpgradeOptions &options)
{
    return SystemUpgrade(system, options).run();
}

} // namespace quiv::schema
