#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quiv::desk::donors::fooddrives {

// The drive's values as the window writes them.
struct FoodDriveRecord
{
    QString ref;
    QString name;
    QDate begin;
    QDate end;
    bool inactive = false;
};

// A receipt of the drive as the commands use it.
struct DriveReceipt
{
    long logID = 0;
    long donorID = 0;
    long warehouseID = 0;
    double totalPounds = 0;
    QString logRef;
};

// A choice offered in an input box: its key and the line that names it.
struct NumberedChoice
{
    long key = 0;
    QString line;
    long productCatID = 0; // products only
    long a2hProdCatID = 0; // products only
};

// The list's two queries: active drives, retired ones (a null flag is in neither).
QString activeDrivesQuery();
QString inactiveDrivesQuery();

// The drive by its key; no row when it is not on file.
Recordset readDrive(PgConnection &conn, long driveID);
// Takes the next drive reference from the settings row, in one statement.
QString takeDriveRef(PgConnection &conn);
// Writes a new drive and gives its key.
long insertDrive(PgConnection &conn, const FoodDriveRecord &r);
// Rewrites a stored drive; false when it is no longer on file.
bool updateDrive(PgConnection &conn, long driveID, const FoodDriveRecord &r);
// Detaches the drive's receipts and retires the drive.
void retireDrive(PgConnection &conn, long driveID);

// The receipts of a drive whose donor and warehouse are on file.
QString receiptsQuery(long driveID);
Recordset readReceipts(PgConnection &conn, long driveID);
QList<DriveReceipt> receiptsOf(Recordset rows);
// Whether a receipt of the drive has a line.
bool driveHasLines(PgConnection &conn, long driveID);
// Holds the drive against a second run of its lines; true when a receipt has a line already.
bool lockDriveForLines(PgConnection &conn, long driveID);

// The six container columns the grid edits, by key.
const QStringList &containerColumns();
// Writes one container count of a receipt; false when the receipt is gone.
bool setContainerCount(PgConnection &conn, long logID, const QString &column, int count);
// The receipt's total weight, which "Add Details" puts on its food-drive line; false when the
// receipt is gone or already has lines (its weight is then theirs).
bool setTotalPounds(PgConnection &conn, long logID, double pounds);

// Ties a new receipt to a drive with the dates shown.
void tieToDrive(PgConnection &conn, long logID, long driveID, const QDate &begin,
                const QDate &end);

// The pick list of donors.
QString donorPickQuery();
// Active drives without any receipt, as the database returns them.
QList<NumberedChoice> emptyActiveDrives(PgConnection &conn);
// Active food-drive products, as the database returns them.
QList<NumberedChoice> foodDriveProducts(PgConnection &conn);

} // namespace quiv::desk::donors::fooddrives
