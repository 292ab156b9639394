#pragma once

#include "dataserver/FieldList.h"
#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The statements of the Food Bank Setup window: the settings row, the portal row, the settings
// audit, the first settings row and the closed days. Values go as parameters.
namespace quiv::console::FoodBankQueries {

// The settings rows and the portal rows, whole.
Recordset settingsRows(clsDataServer &data);
Recordset portalRows(PgConnection &conn);
// The state abbreviations of the system database, in order.
QStringList stateList(clsSYSServer &sys);

// A first settings row ('001', 'Test') when there is none, and the standard code types that are
// missing, in one transaction.
void seed(clsDataServer &data);
// The standard code types as (CodeTypeID, CodeTypeName), in the order they are written.
const QList<QPair<const char *, const char *>> &standardCodeTypes();

// True when a settings row other than `ownKey` holds `number` (compared as the column does).
bool numberInUse(clsDataServer &data, const QString &number, const Variant &ownKey);

// The audited columns of the settings row as they stand, the row locked until the transaction
// ends. False when the row is gone.
struct AuditedValues
{
    Variant transCloseDate;
    Variant transEndDate;
    bool allowDeleteLogDet = false;
    bool allowChangeDV = false;
    bool allowPickConfirmDuringPhysical = false;
    bool allowPostConfirmOrderChange = false;
    Variant currentValue;
};
bool lockSettings(PgConnection &conn, const Variant &key, AuditedValues &now);

// The highest pallet number of the placements and the pallet register, 0 when none.
qint64 highestPalletInUse(PgConnection &conn);
// Sets the pallet counter unless a pallet number at or above `value` is in use; false then.
bool setPalletCounter(PgConnection &conn, const Variant &key, qint64 value);

// One row of tblFoodbankAudit.
void insertAudit(PgConnection &conn, const QString &userName, const AuditedValues &was,
                 const AuditedValues &becomes);

// The named columns of the settings row through the data server's single-record writer.
void writeSettings(clsDataServer &data, const Variant &key, const FieldList &fields);

// The appointment columns of the portal row: an UPDATE of the named values when the table has a
// row (every row: it holds one), else an INSERT of all six.
struct PortalValues
{
    QString firstAppointment; // "HH:mm"
    QString lastAppointment;
    Variant lunchStart; // "HH:mm" or Null
    Variant afterLunch;
    bool openSaturdays = false;
    bool openSundays = false;
};
enum PortalColumn : unsigned {
    First = 1,
    Last = 2,
    Lunch = 4, // LunchStart and AfterLunch together
    Saturdays = 8,
    Sundays = 16,
    AllPortal = 31,
};
void writePortal(PgConnection &conn, bool rowExists, const PortalValues &values, unsigned columns);

// The settings audit list: every row and column, captions as the columns are spelt.
QString auditStatement();

// Closed days: those that include `today` or begin on it or later, earliest first.
Recordset closedDays(clsDataServer &data, const QDate &today);
// Adds a day unless a row already begins on it (false then). Adding takes its turn, so two
// workstations adding one day at once store one row; a changed row may still begin on another's.
bool insertClosedDay(clsDataServer &data, const QDate &date, const QString &reason,
                     const QDate &through);
// The same inside the caller's transaction on `c`.
bool insertClosedDayOver(PgConnection &c, const QDate &date, const QString &reason,
                         const QDate &through);
void updateClosedDay(clsDataServer &data, const Variant &key, const QDate &date,
                     const QString &reason, const QDate &through);
void deleteClosedDay(clsDataServer &data, const Variant &key);

} // namespace quiv::console::FoodBankQueries
