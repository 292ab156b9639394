/*
 * Fills a small schedule database for the tests and builds the schedule logic on top of it. SetUp
 * writes two warehouses, one row of appointment hours and one agency; the builders add rows with
 * plain SQL and return the new key, so a test's starting state does not depend on the logic it
 * tests. scheduleServices() joins the common services with a fixed clock, and open() passes them
 * to a ScheduleLogic and loads it. Rows a test expects to see right after open() have to be
 * inserted before it.
 */
#include "tests/desk/agencies/schedule/ScheduleFixture.h"

#include "dataserver/PgConnection.h"

namespace quiv::test {

using desk::agencies::schedule::ScheduleLogic;

// The base class goes first, since the inserts below need its database. The id in warehouse must
// be set before location() or order() is called without a warehouse, because both fall back on it.
void ScheduleDb::SetUp()
{
    CommonDb::SetUp();
    warehouse = long(insert(QStringLiteral("INSERT INTO tblWarehouse (WarehouseName) VALUES "
                                           "('Main') RETURNING WarehouseID")));
    north = long(insert(QStringLiteral("INSERT INTO tblWarehouse (WarehouseName) VALUES "
                                       "('North') RETURNING WarehouseID")));
    setHours(Variant("08:00"), Variant("15:30"), Variant("12:00"), Variant("12:30"));
    hope = agency(QStringLiteral("HOPE"), QStringLiteral("Hope Pantry"));
}

// Replaces the row instead of adding one, so a test can call it again for each setting it tries.
// OpenSundays is fixed at 0; Saturdays are the caller's choice.
void ScheduleDb::setHours(const Variant &first, const Variant &last, const Variant &lunch,
                          const Variant &afterLunch, int openSaturdays)
{
    db.data_db().execute(QStringLiteral("DELETE FROM tblFoodbankPortal"));
    db.data_db().execute(QStringLiteral("INSERT INTO tblFoodbankPortal (FirstAppointment, "
                                        "LastAppointment, LunchStart, AfterLunch, OpenSaturdays, "
                                        "OpenSundays) VALUES ($1, $2, $3, $4, $5, 0)"),
                         {first, last, lunch, afterLunch, Variant(openSaturdays)});
}

long ScheduleDb::location(const QString &name, const QString &type, int duration, long warehouseID)
{
    // The name's first letters, numbered when another location has them already: a reference
    // is one location's.
    QString ref = name.left(3).toUpper();
    // "Door 1" gets DOO; "Door 2" then finds one reference starting with DOO and gets DOO2.
    if (const qint64 taken = dataValue(QStringLiteral("SELECT count(*) FROM tblSchedLocat WHERE "
                                                      "SchedLocatRef LIKE $1 || '%'"),
                                       {ref})
                                 .toLong())
        ref += QString::number(taken + 1);
    return long(insert(QStringLiteral("INSERT INTO tblSchedLocat (SchedLocatRef, SchedLocatName, "
                                      "WarehouseID, Type, Duration) VALUES ($1, $2, $3, $4, $5) "
                                      "RETURNING SchedLocatID"),
                       {ref, name, Variant(qint64(warehouseID ? warehouseID : warehouse)), type,
                        Variant(duration)}));
}

long ScheduleDb::agency(const QString &ref, const QString &name, long defaultLocation)
{
    return long(insert(QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName, "
                                      "SchedLocatID) VALUES ($1, $2, $3) RETURNING AgencyID"),
                       {ref, name, Variant(qint64(defaultLocation))}));
}

long ScheduleDb::order(const QString &ref, long agencyID, long warehouseID)
{
    return long(insert(
        QStringLiteral("INSERT INTO tblOrder (OrderRef, AgencyID, WarehouseID, "
                       "PickUpDate) VALUES ($1, $2, $3, '2024-05-01 09:30') "
                       "RETURNING OrderID"),
        {ref, Variant(qint64(agencyID)), Variant(qint64(warehouseID ? warehouseID : warehouse))}));
}

// Writes the row alone: the order's PickUpDate stays as it was. An agency or order id of 0 is
// stored as 0, which the tests use for a booking without one.
long ScheduleDb::book(long agencyID, long orderID, long locationID, const QDateTime &begin,
                      int minutes, const QString &comment)
{
    return long(
        insert(QStringLiteral("INSERT INTO tblSchedule (BeginDate, EndDate, AgencyID, "
                              "OrderID, SchedLocatID, Comment) VALUES ($1, $2, $3, $4, "
                              "$5, $6) RETURNING ScheduleID"),
               {Variant(begin), Variant(begin.addSecs(minutes * 60)), Variant(qint64(agencyID)),
                Variant(qint64(orderID)), Variant(qint64(locationID)), comment}));
}

ScheduleLogic::Services ScheduleDb::scheduleServices(clsDataServer *server,
                                                     ScriptedDialogs *answers)
{
    ScheduleLogic::Services s;
    s.common = services();
    // A null argument keeps what services() supplied. What is passed in stays the caller's and has
    // to outlive the logic built from it.
    if (server)
        s.common.data = server;
    if (answers)
        s.common.dialogs = answers;
    s.common.pointer = {};
    s.common.warehouseID = warehouse;
    // A fixed clock keeps the results independent of the day the tests run.
    s.now = [] { return QDateTime(QDate(2024, 5, 2), QTime(14, 5, 9)); };
    return s;
}

std::unique_ptr<ScheduleLogic> ScheduleDb::open(long agencyID, long orderID, const QDate &day,
                                                clsDataServer *server, ScriptedDialogs *answers)
{
    auto l = std::make_unique<ScheduleLogic>(scheduleServices(server, answers));
    // The opening has to be set before Form_Load, which fills the view for that agency, order and
    // day.
    l->setOpening(agencyID, orderID, QDateTime(day, QTime(10, 45)));
    l->Form_Load();
    return l;
}

// Compares minutes since midnight, so "08:15" looks for 495. Blocks without a tag, such as those
// of a closed day, are passed over and give -1 even when they are drawn.
int ScheduleDb::blockAt(const ScheduleLogic &l, long locationID, const QString &start)
{
    const QTime t = QTime::fromString(start, QStringLiteral("HH:mm"));
    const int minutes = t.hour() * 60 + t.minute();
    for (int i = 0; i < l.view().blocks.size(); ++i) {
        const auto &tag = l.view().blocks[i].tag;
        if (tag && tag->location == locationID && tag->start == minutes)
            return i;
    }
    return -1;
}

std::unique_ptr<clsDataServer> ScheduleDb::workstation(ScriptedDialogs &answers)
{
    auto server = std::make_unique<clsDataServer>();
    server->setDialogs(&answers);
    server->Set_SysID(1);
    server->OpenCon_Data();
    return server;
}

void ScheduleDb::exec(const QString &sql, const QList<Variant> &params)
{
    db.data_db().execute(sql, params);
}

qint64 ScheduleDb::count(const QString &sql, const QList<Variant> &params)
{
    return dataValue(sql, params).toLong();
}

QDateTime ScheduleDb::at(const QDate &day, const QString &time)
{
    return QDateTime(day, QTime::fromString(time, QStringLiteral("HH:mm")));
}

} // namespace quiv::test
