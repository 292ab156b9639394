/*
 * Holds the SQL of the schedule: look-ups for the day view, the locks and checks around a booking,
 * and the inserts and deletes with their undo. No function here opens or ends a transaction; the
 * locks last until the caller's transaction ends, so locking, checking and changing belong in one.
 * Deletes hand back the rows they removed as SavedRow, which restoreRow can insert again. Keys of
 * 0 stand for "no agency" or "no order" and are compared as stored values, so a NULL does not
 * match them.
 */
#include "desk/agencies/schedule/ScheduleQueries.h"

#include "dataserver/PgConnection.h"

namespace quiv::desk::agencies::schedule::queries {

namespace {

// Binds each key as a 64-bit integer, whatever the size of long on the platform.
Variant id(long value) { return Variant(qint64(value)); }

// Midnight at the start of the day, used as a lower bound and, for the following day, as an upper
// one.
Variant dayStart(const QDate &day) { return Variant(QDateTime(day, QTime(0, 0))); }

} // namespace

Recordset agency(PgConnection &c, long agencyID)
{
    return c.query(QStringLiteral("SELECT AgencyRef, AgencyName, SchedLocatID FROM tblAgency "
                                  "WHERE AgencyID = $1"),
                   {id(agencyID)});
}

// Gives one row per booking of the order, the earliest first, so a caller reading only the first
// row gets that booking's location. An order without bookings still gives one row, with its
// agency's location.
Recordset order(PgConnection &c, long orderID)
{
    return c.query(QStringLiteral("SELECT o.OrderRef, o.WarehouseID, "
                                  "CASE WHEN s.SchedLocatID IS NULL THEN a.SchedLocatID "
                                  "ELSE s.SchedLocatID END AS SchedLocatID "
                                  "FROM tblOrder o JOIN tblAgency a ON a.AgencyID = o.AgencyID "
                                  "LEFT JOIN tblSchedule s ON s.OrderID = o.OrderID "
                                  "WHERE o.OrderID = $1 ORDER BY s.BeginDate, s.ScheduleID"),
                   {id(orderID)});
}

// The key breaks ties between equal names, so the list keeps the same order from one read to the
// next.
Recordset locationsOfType(PgConnection &c, long warehouseID, const QString &type)
{
    return c.query(QStringLiteral("SELECT * FROM tblSchedLocat WHERE WarehouseID = $1 AND "
                                  "Type = $2 ORDER BY SchedLocatName, SchedLocatID"),
                   {id(warehouseID), type});
}

// The warehouse is part of the condition so that a location of another warehouse counts as none.
Recordset locationIn(PgConnection &c, long schedLocatID, long warehouseID)
{
    return c.query(QStringLiteral("SELECT * FROM tblSchedLocat WHERE SchedLocatID = $1 AND "
                                  "WarehouseID = $2"),
                   {id(schedLocatID), id(warehouseID)});
}

Recordset appointmentHours(PgConnection &c)
{
    return c.query(QStringLiteral("SELECT FirstAppointment, LunchStart, AfterLunch, "
                                  "LastAppointment, OpenSaturdays, OpenSundays "
                                  "FROM tblFoodbankPortal LIMIT 1"));
}

// A closure without a through date covers its own day only; one with it covers both ends. From 24
// to 26 December, the 24th, 25th and 26th all match. The casts drop any time of day.
Recordset closedDays(PgConnection &c, const QDate &day)
{
    return c.query(QStringLiteral("SELECT ClosedID, ClosedDate, ClosedReason, ClosedThroughDate "
                                  "FROM tblClosedDate WHERE (ClosedDate::date = $1::date "
                                  "AND ClosedThroughDate IS NULL) OR (ClosedDate::date <= "
                                  "$1::date AND ClosedThroughDate::date >= $1::date) "
                                  "ORDER BY ClosedDate, ClosedID"),
                   {dayStart(day)});
}

Recordset columns(PgConnection &c, long warehouseID, const QString &type, const QString &name)
{
    // A null name means every location; an empty but non-null one would be searched for as a name.
    // This test and the one below must agree, since PostgreSQL refuses a statement whose
    // parameters do not match its placeholders.
    const QString named = name.isNull() ? QString() : QStringLiteral(" AND SchedLocatName = $3");
    QList<Variant> params{id(warehouseID), type};
    if (!name.isNull())
        params.append(name);
    return c.query(QStringLiteral("SELECT SchedLocatID, SchedLocatName, Duration FROM "
                                  "tblSchedLocat WHERE Type = $2 AND WarehouseID = $1")
                       + named
                       + QStringLiteral(" GROUP BY SchedLocatID, SchedLocatName, Duration "
                                        "ORDER BY SchedLocatName, SchedLocatID"),
                   params);
}

// Returns the same three fields as columns(), so PopControls can read either result. Empty when
// the agency's location is of another type or in another warehouse.
Recordset defaultColumn(PgConnection &c, long warehouseID, long agencyID, const QString &type)
{
    return c.query(QStringLiteral("SELECT a.SchedLocatID, l.SchedLocatName, l.Duration "
                                  "FROM tblSchedLocat l "
                                  "JOIN tblWarehouse w ON w.WarehouseID = l.WarehouseID "
                                  "JOIN tblAgency a ON l.SchedLocatID = a.SchedLocatID "
                                  "WHERE l.WarehouseID = $1 AND a.AgencyID = $2 AND l.Type = $3"),
                   {id(warehouseID), id(agencyID), type});
}

Recordset bookingsOfDay(PgConnection &c, const QDate &day, const QString &type, long warehouseID)
{
    // A range on BeginDate, so that the day's rows come from its index.
    return c.query(QStringLiteral("SELECT s.*, a.AgencyName, l.SchedLocatName AS LocatName, "
                                  "l.Type AS PickupType, o.OrderRef "
                                  "FROM tblSchedule s "
                                  "JOIN tblSchedLocat l ON l.SchedLocatID = s.SchedLocatID "
                                  "LEFT JOIN tblAgency a ON a.AgencyID = s.AgencyID "
                                  "LEFT JOIN tblOrder o ON o.OrderID = s.OrderID "
                                  "WHERE s.BeginDate >= $1 AND s.BeginDate < $2 "
                                  "AND l.Type = $3 AND l.WarehouseID = $4 "
                                  "ORDER BY s.SchedLocatID, s.ScheduleID"),
                   {dayStart(day), dayStart(day.addDays(1)), type, id(warehouseID)});
}

// Matches BeginDate exactly, unlike blockTaken, which accepts any second of the minute.
Recordset ownBooking(PgConnection &c, long agencyID, long orderID, long location,
                     const QDateTime &start)
{
    return c.query(QStringLiteral("SELECT ScheduleID, BeginDate, EndDate, AgencyID, OrderID, "
                                  "SchedLocatID, Comment FROM tblSchedule WHERE AgencyID = $1 "
                                  "AND SchedLocatID = $2 AND OrderID = $3 AND BeginDate = $4 "
                                  "ORDER BY ScheduleID"),
                   {id(agencyID), id(location), id(orderID), Variant(start)});
}

// A pallet whose LoadID is NULL does not count, because NULL <> 0 is not true. EntityType has to
// be tested as well, since EntityID is an order's key only for 'O' rows.
bool onTruckLoad(PgConnection &c, long orderID)
{
    return !c.query(QStringLiteral("SELECT p.OBPalletID FROM tblOBPallet p "
                                   "JOIN tblOrder o ON p.EntityID = o.OrderID "
                                   "WHERE p.EntityType = 'O' AND p.LoadID <> 0 "
                                   "AND o.OrderID = $1 LIMIT 1"),
                    {id(orderID)})
                .eof();
}

// With an orderID of 0 this looks at the agency's open appointments only, not at the bookings of
// its orders.
bool hasBookings(PgConnection &c, long agencyID, long orderID)
{
    return !c.query(QStringLiteral("SELECT ScheduleID FROM tblSchedule WHERE AgencyID = $1 "
                                   "AND OrderID = $2 LIMIT 1"),
                    {id(agencyID), id(orderID)})
                .eof();
}

namespace {

// Advisory locks are per database; the schema keeps two business databases apart.
void lockNamed(PgConnection &c, const QString &name)
{
    // The lock is held until the transaction ends and cannot be released sooner. It holds back
    // only those who ask for the same name; two names with the same hash would merely wait for
    // each other.
    c.execute(QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended(current_schema() || "
                             "':' || $1, 0))"),
              {name});
}

// The columns a deleted row is kept by.
const QString kDeletedRow = QStringLiteral("RETURNING ScheduleID, BeginDate, EndDate, AgencyID, "
                                           "OrderID, SchedLocatID, Comment, EnteredDate");

// Reads the fields by position, so the order in kDeletedRow and the order here must change
// together. EnteredDate is passed on as read, for restoreRow to write back.
QList<SavedRow> saved(Recordset r)
{
    QList<SavedRow> out;
    for (; !r.eof(); r.MoveNext())
        out.append({r.Fields(0).toLong(), r.Fields(1).toDate(), r.Fields(2).toDate(),
                    long(r.Fields(3).toLong()), long(r.Fields(4).toLong()),
                    long(r.Fields(5).toLong()), r.Fields(6).toString(), r.Fields(7)});
    return out;
}

} // namespace

void lockBooker(PgConnection &c, long agencyID, long orderID)
{
    // An order's row comes first, as every writer of orders takes it.
    if (orderID != 0)
        c.execute(QStringLiteral("SELECT 1 FROM tblOrder WHERE OrderID = $1 FOR UPDATE"),
                  {id(orderID)});
    else
        lockNamed(c, QStringLiteral("schedule agency:%1").arg(agencyID));
}

// A free block has no row that could be locked, so a name stands in for it, such as "schedule
// block:12:2024-03-05 09:30". Take it before blockTaken; otherwise two workstations could both
// find the block free and both book it.
void lockBlock(PgConnection &c, long location, const QDateTime &start)
{
    lockNamed(c, QStringLiteral("schedule block:%1:%2")
                     .arg(location)
                     .arg(start.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
}

// Looks at the whole minute, so for 09:30:00 a row at 09:30:20 counts too, in line with the minute
// in lockBlock's name. Closing rows also make a block taken.
bool blockTaken(PgConnection &c, long location, const QDateTime &start)
{
    return !c.query(QStringLiteral("SELECT 1 FROM tblSchedule WHERE SchedLocatID = $1 "
                                   "AND BeginDate >= $2 AND BeginDate < $3 LIMIT 1"),
                    {id(location), Variant(start), Variant(start.addSecs(60))})
                .eof();
}

// Closing rows are recognised by both keys being 0; the comment is not looked at. Every such row
// at that start is deleted and returned.
QList<SavedRow> deleteClosingRows(PgConnection &c, long location, const QDateTime &start)
{
    return saved(c.query(QStringLiteral("DELETE FROM tblSchedule WHERE SchedLocatID = $1 AND "
                                        "AgencyID = 0 AND OrderID = 0 AND BeginDate = $2 ")
                             + kDeletedRow,
                         {id(location), Variant(start)}));
}

// Picks the lowest ScheduleID when the same booking exists more than once. OrdRef is '0' for the
// agency alone.
Recordset bookingForAudit(PgConnection &c, long agencyID, long orderID, long location,
                          const QDateTime &start)
{
    // OF s limits the row lock to the booking. PostgreSQL refuses FOR UPDATE on the nullable side
    // of an outer join, so a plain FOR UPDATE would fail here.
    return c.query(QStringLiteral("SELECT s.ScheduleID, l.SchedLocatRef, s.BeginDate, s.EndDate, "
                                  "a.AgencyRef, CASE WHEN COALESCE(s.OrderID, 0) = 0 THEN '0' "
                                  "ELSE o.OrderRef END AS OrdRef "
                                  "FROM tblSchedule s "
                                  "JOIN tblSchedLocat l ON l.SchedLocatID = s.SchedLocatID "
                                  "LEFT JOIN tblOrder o ON o.OrderID = s.OrderID "
                                  "LEFT JOIN tblAgency a ON a.AgencyID = $1 "
                                  "WHERE s.AgencyID = $1 AND s.OrderID = $2 "
                                  "AND s.SchedLocatID = $3 AND s.BeginDate = $4 "
                                  "ORDER BY s.ScheduleID LIMIT 1 FOR UPDATE OF s"),
                   {id(agencyID), id(orderID), id(location), Variant(start)});
}

// An empty list means the row was already gone.
QList<SavedRow> deleteBooking(PgConnection &c, long scheduleID)
{
    return saved(
        c.query(QStringLiteral("DELETE FROM tblSchedule WHERE ScheduleID = $1 ") + kDeletedRow,
                {id(scheduleID)}));
}

void insertAudit(PgConnection &c, const QString &user, long orderID, const QString &orderRef,
                 const QString &notes, bool restored)
{
    // The placeholders are not in column order: $5 is the edit mode, $6 the comment and $4 the
    // notes. They follow the list of values below, so a new column needs the next free number.
    // LOCALTIMESTAMP is the start of the transaction, so all entries of one transaction carry the
    // same time.
    c.execute(
        QStringLiteral("INSERT INTO tblOrderAudit (UserName, AuditDate, EditMode, OrderID, "
                       "OrderRef, UComments, Notes) VALUES ($1, LOCALTIMESTAMP, $5, "
                       "$2, $3, $6, $4)"),
        {user, id(orderID), orderRef, notes,
         restored ? QStringLiteral("Restore") : QStringLiteral("Delete"),
         restored ? QStringLiteral("Schedule Restored") : QStringLiteral("Schedule Deleted")});
}

// For the agency alone, an orderID of 0 leaves the bookings of the agency's orders in place.
QList<SavedRow> deleteAllOf(PgConnection &c, long agencyID, long orderID)
{
    return saved(c.query(QStringLiteral("DELETE FROM tblSchedule WHERE AgencyID = $1 AND "
                                        "OrderID = $2 ")
                             + kDeletedRow,
                         {id(agencyID), id(orderID)}));
}

// Does not check whether the block is free; that is for blockTaken, under lockBlock. The key
// returned is what deleteRow needs to take the booking back. EnteredDate is left to the column's
// default.
qint64 insertBooking(PgConnection &c, const QDateTime &begin, const QDateTime &end, long agencyID,
                     long orderID, long location, const QString &comment)
{
    return c
        .query(QStringLiteral("INSERT INTO tblSchedule (BeginDate, EndDate, AgencyID, OrderID, "
                              "SchedLocatID, Comment) VALUES ($1, $2, $3, $4, $5, $6) "
                              "RETURNING ScheduleID"),
               {Variant(begin), Variant(end), id(agencyID), id(orderID), id(location), comment})
        .Fields(0)
        .toLong();
}

// The row comes back with its original EnteredDate but under a new ScheduleID, which is returned;
// a key noted before the deletion no longer finds it.
qint64 restoreRow(PgConnection &c, const SavedRow &row)
{
    return c
        .query(QStringLiteral("INSERT INTO tblSchedule (BeginDate, EndDate, AgencyID, OrderID, "
                              "SchedLocatID, Comment, EnteredDate) VALUES ($1, $2, $3, $4, $5, "
                              "$6, $7) RETURNING ScheduleID"),
               {Variant(row.begin), Variant(row.end), id(row.agencyID), id(row.orderID),
                id(row.location), row.comment, row.entered})
        .Fields(0)
        .toLong();
}

// False means there was no such row any more, for instance because someone else had removed it.
bool deleteRow(PgConnection &c, qint64 scheduleID)
{
    return c.execute(QStringLiteral("DELETE FROM tblSchedule WHERE ScheduleID = $1"),
                     {Variant(scheduleID)})
           != 0;
}

QStringList bookingsOf(PgConnection &c, long agencyID, long orderID)
{
    QStringList out;
    // Gives lines such as "03/05/2024 09:30 AM Dock 1". Without the COALESCE a missing location
    // would turn the whole line into NULL; with it, only the space and the name are left out.
    for (Recordset r =
             c.query(QStringLiteral("SELECT to_char(s.BeginDate, 'MM/DD/YYYY HH12:MI AM') "
                                    "|| COALESCE(' ' || l.SchedLocatName, '') FROM "
                                    "tblSchedule s LEFT JOIN tblSchedLocat l ON "
                                    "l.SchedLocatID = s.SchedLocatID WHERE s.AgencyID = "
                                    "$1 AND s.OrderID = $2 ORDER BY s.BeginDate, "
                                    "s.ScheduleID"),
                     {id(agencyID), id(orderID)});
         !r.eof(); r.MoveNext())
        out.append(r.Fields(0).toString());
    return out;
}

// A null date stands alike for no order, an order not found and an order without a pickup date.
// Order 0 is answered without a query.
QDateTime pickupDate(PgConnection &c, long orderID)
{
    if (orderID == 0)
        return {};
    const Recordset r = c.query(
        QStringLiteral("SELECT PickUpDate FROM tblOrder WHERE OrderID = $1"), {id(orderID)});
    return r.eof() || r.Fields(0).isNull() ? QDateTime() : r.Fields(0).toDate();
}

// Searches by order alone, whatever agency the booking carries; a null date means the order has no
// bookings.
QDateTime earliestBooking(PgConnection &c, long orderID)
{
    const Recordset r = c.query(QStringLiteral("SELECT BeginDate FROM tblSchedule WHERE "
                                               "OrderID = $1 ORDER BY BeginDate LIMIT 1"),
                                {id(orderID)});
    return r.eof() ? QDateTime() : r[QStringLiteral("BeginDate")].toDate();
}

// Writes the date as given and does not compare it with the bookings; earliestBooking supplies the
// first booked time.
void setPickupDate(PgConnection &c, long orderID, const QDateTime &pickup)
{
    c.execute(QStringLiteral("UPDATE tblOrder SET PickUpDate = $2 WHERE OrderID = $1"),
              {id(orderID), Variant(pickup)});
}

} // namespace quiv::desk::agencies::schedule::queries
