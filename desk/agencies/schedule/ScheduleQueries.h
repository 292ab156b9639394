#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The statements of the schedule window. Values go in as parameters; times are timestamps.
namespace quiv::desk::agencies::schedule::queries {

// AgencyRef, AgencyName, SchedLocatID of the agency.
Recordset agency(PgConnection &c, long agencyID);
// OrderRef, WarehouseID and, as SchedLocatID, the location of the order's earliest booking or
// else the agency's default location.
Recordset order(PgConnection &c, long orderID);
// Every column of the schedule locations of a type in a warehouse, by name.
Recordset locationsOfType(PgConnection &c, long warehouseID, const QString &type);
// The schedule location with that key in the warehouse (no row when it is elsewhere).
Recordset locationIn(PgConnection &c, long schedLocatID, long warehouseID);
// The appointment hours: the first row of the portal settings.
Recordset appointmentHours(PgConnection &c);
// ClosedReason of the closed-days rows that cover the day, earliest first.
Recordset closedDays(PgConnection &c, const QDate &day);

// The location columns: SchedLocatID, SchedLocatName, Duration by name; restricted to one name
// when `name` is given.
Recordset columns(PgConnection &c, long warehouseID, const QString &type, const QString &name = {});
// The agency's default location as the only column, when it is of the type in the warehouse.
Recordset defaultColumn(PgConnection &c, long warehouseID, long agencyID, const QString &type);
// The bookings of the day at the locations of a type in a warehouse, with AgencyName,
// LocatName, PickupType and OrderRef, by location then key.
Recordset bookingsOfDay(PgConnection &c, const QDate &day, const QString &type, long warehouseID);

// ---- Booking
// The agency's (and order's) own rows at a block.
Recordset ownBooking(PgConnection &c, long agencyID, long orderID, long location,
                     const QDateTime &start);
// Whether one of the order's outbound pallets is on a truck load.
bool onTruckLoad(PgConnection &c, long orderID);
// Whether the agency (and order) holds any block, on any day.
bool hasBookings(PgConnection &c, long agencyID, long orderID);

// Serialises the changes of one agency's (or order's) bookings, then of one block. In this
// order, inside the change's transaction.
void lockBooker(PgConnection &c, long agencyID, long orderID);
void lockBlock(PgConnection &c, long location, const QDateTime &start);
// Whether any row holds the block (starts within its minute at the location).
bool blockTaken(PgConnection &c, long location, const QDateTime &start);

// A row as it stood before this window deleted it, to put it back when the window is cancelled.
struct SavedRow
{
    qint64 scheduleID = 0;
    QDateTime begin, end;
    long agencyID = 0, orderID = 0, location = 0;
    QString comment;
    Variant entered;
};

// Rows that close a block: no agency, no order. The rows deleted.
QList<SavedRow> deleteClosingRows(PgConnection &c, long location, const QDateTime &start);
// The own booking at a block as the audit names it: ScheduleID, SchedLocatRef, BeginDate,
// EndDate, AgencyRef, OrdRef ('0' without an order). No row when it is gone.
Recordset bookingForAudit(PgConnection &c, long agencyID, long orderID, long location,
                          const QDateTime &start);
QList<SavedRow> deleteBooking(PgConnection &c, long scheduleID);
// The order's audit row of a schedule change: "Delete"/"Schedule Deleted" when a booking is
// removed, "Restore"/"Schedule Restored" when a cancelled window puts bookings back.
void insertAudit(PgConnection &c, const QString &user, long orderID, const QString &orderRef,
                 const QString &notes, bool restored = false);
// Every row of the agency and order, every day, every location.
QList<SavedRow> deleteAllOf(PgConnection &c, long agencyID, long orderID);
// The new row's key.
qint64 insertBooking(PgConnection &c, const QDateTime &begin, const QDateTime &end, long agencyID,
                     long orderID, long location, const QString &comment);
// A deleted row again, as it was; its new key.
qint64 restoreRow(PgConnection &c, const SavedRow &row);
// Deletes a row this window made; false when it is gone already.
bool deleteRow(PgConnection &c, qint64 scheduleID);
// The agency's (and order's) bookings as "MM/dd/yyyy hh:mm AP location", by start.
QStringList bookingsOf(PgConnection &c, long agencyID, long orderID);
// The order's pickup date as stored; invalid for no order.
QDateTime pickupDate(PgConnection &c, long orderID);
// The order's earliest BeginDate; invalid when it has no booking.
QDateTime earliestBooking(PgConnection &c, long orderID);
void setPickupDate(PgConnection &c, long orderID, const QDateTime &pickup);

} // namespace quiv::desk::agencies::schedule::queries
