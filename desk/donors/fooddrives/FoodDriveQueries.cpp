/*
 * Holds the SQL by which the food drive window reads and writes a drive in tblFoodDrive, its
 * receipts in tblLog and the check for their lines in tblLogDet. A receipt belongs to a drive
 * through tblLog.FoodDriveID, which tieToDrive sets and retireDrive puts back to 0. The functions
 * that reach the database work on the connection handed to them, so a caller can join several in
 * one transaction with perform. Updates of a single drive, count or weight report a missing row as
 * false instead of throwing.
 */
#include "desk/donors/fooddrives/FoodDriveQueries.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

namespace quiv::desk::donors::fooddrives {
QString activeDrivesQuery() { return QStringLiteral("SELECT * FROM tblFoodDrive WHERE Inactive = 0 "); }

QString inactiveDrivesQuery()
{
    return QStringLiteral("SELECT * FROM tblFoodDrive WHERE Inactive <> 0 ");
}

Recordset readDrive(PgConnection &conn, long driveID)
{
    return conn.query(QStringLiteral("SELECT * FROM tblFoodDrive WHERE foodDriveID = $1"),
                      {qint64(driveID)});
}

// Raising and reading the counter are one statement, so two clients saving together get different
// numbers: with 41 stored, one gets 42 and the other waits for the row and gets 43. Inside a
// transaction that rolls back, the increment is undone too.
QString takeDriveRef(PgConnection &conn)
{
    const Recordset r = conn.query(QStringLiteral(
        "UPDATE tblFoodBank SET FoodDriveRef = FoodDriveRef + 1 RETURNING FoodDriveRef"));
    // The UPDATE has no WHERE, so an empty result means that tblFoodBank holds no row to count in.
    if (r.eof())
        throw DataServerError(err::NoCurrentRecord, QStringLiteral("frmFoodDrive"),
                              QStringLiteral("Cannot find a valid tblFoodbank record"));
    return QString::number(r.Fields(0).toLong());
}

long insertDrive(PgConnection &conn, const FoodDriveRecord &r)
{
    // RETURNING gives the key in the same statement, so the new row need not be looked up
    // afterwards. The flag is stored as 0 or 1, which the two list queries test.
    return long(conn.query(QStringLiteral("INSERT INTO tblFoodDrive (foodDriveRef, name, "
                                          "beginDate, endDate, inactive) VALUES ($1, $2, $3, "
                                          "$4, $5) RETURNING foodDriveID"),
                           {r.ref, r.name, Variant::dateOrNull(r.begin), Variant::dateOrNull(r.end),
                            qint64(r.inactive ? 1 : 0)})
                    .Fields(0)
                    .toLong());
}

bool updateDrive(PgConnection &conn, long driveID, const FoodDriveRecord &r)
{
    // The key is $1 here, so the record's values run from $2 to $6, one place later than in
    // insertDrive. PostgreSQL counts the rows matched, not those changed: saving the same values
    // again still gives true.
    return conn.execute(QStringLiteral("UPDATE tblFoodDrive SET foodDriveRef = $2, name = $3, "
                                       "beginDate = $4, endDate = $5, inactive = $6 "
                                       "WHERE foodDriveID = $1"),
                        {qint64(driveID), r.ref, r.name, Variant::dateOrNull(r.begin),
                         Variant::dateOrNull(r.end), qint64(r.inactive ? 1 : 0)})
           > 0;
}

void retireDrive(PgConnection &conn, long driveID)
{
    // Both updates stand or fall together; otherwise a failure between them would leave an active
    // drive stripped of its receipts.
    perform(conn, [&] {
        conn.execute(QStringLiteral("UPDATE tblLog SET FoodDriveID = 0 WHERE FoodDriveID = $1"),
                     {qint64(driveID)});
        // The row is flagged, not deleted: the drive moves from the active list to the inactive
        // one, and readDrive still finds it.
        conn.execute(QStringLiteral("UPDATE tblFoodDrive SET Inactive = 1 WHERE FoodDriveID = $1"),
                     {qint64(driveID)});
    });
}

QString receiptsQuery(long driveID)
{
    // The key is written into the text, not bound as $1, because the result is a plain string. The
    // window also passes it with drive 0 to spell the grid's captions.
    return QStringLiteral(
               "SELECT tblLog.LogID, tblDonor.DonorID, tblDonor.DonorRef, tblDonor.DonorName, "
               "tblDonor.Addr1, tblDonor.City, tblDonor.State, tblDonor.Zip, "
               "tblWarehouse.WarehouseName, tblLog.Barrels, tblLog.Cans, tblLog.Boxes, "
               "tblLog.Totes, tblLog.Bags, tblLog.MoneyBox, tblWarehouse.WarehouseID, "
               "tblLog.TotalPounds, tblLog.LogRef FROM tblLog "
               "INNER JOIN tblDonor ON tblLog.DonorID = tblDonor.DonorID INNER JOIN tblWarehouse "
               "ON tblLog.WarehouseID = tblWarehouse.WarehouseID WHERE tblLog.FoodDriveID = ")
           + sql::number(driveID)
           // In the order the receipts were made: a row read again stays where it was.
           + QStringLiteral(" ORDER BY tblLog.LogID");
}

Recordset readReceipts(PgConnection &conn, long driveID)
{
    return conn.query(receiptsQuery(driveID));
}

// Reads the columns by name, so the select list of receiptsQuery may be reordered, but the names
// used here must stay in it.
QList<DriveReceipt> receiptsOf(Recordset rows)
{
    QList<DriveReceipt> out;
    // Leaves before MoveFirst, which is thus not called on a set without rows.
    if (rows.RecordCount() == 0)
        return out;
    for (rows.MoveFirst(); !rows.eof(); rows.MoveNext()) {
        DriveReceipt r;
        r.logID = long(rows.Fields(QStringLiteral("LogID")).toLong());
        r.donorID = long(rows.Fields(QStringLiteral("DonorID")).toLong());
        r.warehouseID = long(rows.Fields(QStringLiteral("WarehouseID")).toLong());
        const Variant pounds = rows.Fields(QStringLiteral("TotalPounds"));
        // A receipt without a weight counts as 0, and AddDetails refuses to go on until a weight
        // is entered for it.
        r.totalPounds = pounds.isNull() ? 0.0 : pounds.toDouble();
        r.logRef = rows.Fields(QStringLiteral("LogRef")).toString();
        out.append(r);
    }
    return out;
}

bool driveHasLines(PgConnection &conn, long driveID)
{
    // The inner join yields a row as soon as one receipt has one line, so of three receipts a
    // single one with a line is enough for true. LIMIT 1 stops there, as the number of lines does
    // not matter.
    return !conn.query(QStringLiteral("SELECT tblLog.LogID FROM tblLog INNER JOIN tblLogDet ON "
                                      "tblLog.LogID = tblLogDet.LogID WHERE tblLog.FoodDriveID = "
                                      "$1 LIMIT 1"),
                       {qint64(driveID)})
                .eof();
}

// Call this inside a transaction, since the row lock ends with it. The check must follow the lock:
// a second workstation waits at the SELECT until the first commits, then finds the new lines and
// gets true. Checked before the lock, both could see no lines and both add them.
bool lockDriveForLines(PgConnection &conn, long driveID)
{
    // The drive's row, not its receipts: the stock writers take receipts after stock.
    conn.query(QStringLiteral("SELECT foodDriveID FROM tblFoodDrive WHERE foodDriveID = $1 "
                              "FOR UPDATE"),
               {qint64(driveID)});
    return driveHasLines(conn, driveID);
}

const QStringList &containerColumns()
{
    // These names serve both as tblLog columns in setContainerCount and as grid column keys in the
    // window, so a new entry must also be a column that receiptsQuery selects.
    static const QStringList columns{QStringLiteral("Barrels"), QStringLiteral("Cans"),
                                     QStringLiteral("Boxes"),   QStringLiteral("Totes"),
                                     QStringLiteral("Bags"),    QStringLiteral("MoneyBox")};
    return columns;
}

bool setContainerCount(PgConnection &conn, long logID, const QString &column, int count)
{
    // The column comes from the fixed list, never from the caller's text as it stands.
    const QStringList &columns = containerColumns();
    // Searches from the end and stops at -1 when nothing matches: "barrels" ends at 0, an unlisted
    // name at -1 and throws.
    qsizetype i = columns.size() - 1;
    while (i >= 0 && columns[i].compare(column, Qt::CaseInsensitive) != 0)
        --i;
    if (i < 0)
        throw DataServerError(err::InvalidProcedureCall, QStringLiteral("frmFoodDrive"),
                              QStringLiteral("%1 is not a container column.").arg(column));
    // A column name cannot be bound as a parameter, so the list's own spelling is put into the
    // text; the key and the count stay bound.
    return conn.execute(QStringLiteral("UPDATE tblLog SET %1 = $2 WHERE LogID = $1")
                            .arg(columns[i]),
                        {qint64(logID), qint64(count)})
           > 0;
}

bool setTotalPounds(PgConnection &conn, long logID, double pounds)
{
    // The test for lines is part of the UPDATE, so no separate read can go stale before the write.
    return conn.execute(QStringLiteral("UPDATE tblLog SET TotalPounds = $2 WHERE LogID = $1 "
                                       "AND NOT EXISTS (SELECT 1 FROM tblLogDet "
                                       "WHERE tblLogDet.LogID = tblLog.LogID)"),
                        {qint64(logID), pounds})
           > 0;
}

void tieToDrive(PgConnection &conn, long logID, long driveID, const QDate &begin,
                const QDate &end)
{
    // preReceipt calls this right after the receipt is added, within its caller's transaction, so
    // a failure here takes the new receipt back as well. FoodDriveID is the column by which the
    // drive's receipts are found.
    conn.execute(
        QStringLiteral("UPDATE tblLog SET ContainerPUDDate = $2, FoodDriveEndDate = $3, "
                       "FoodDrive = 1, FoodDriveID = $4 WHERE LogID = $1"),
        {qint64(logID), Variant::dateOrNull(begin), Variant::dateOrNull(end), qint64(driveID)});
}

QString donorPickQuery()
{
    // Inactive donors are left out, while suspended ones are listed with their flag as a column.
    return QStringLiteral("Select DonorID AS ReturnID, DonorRef, DonorName, Addr1, City, "
                          "Suspended, Inactive, Comments From tblDonor WHERE InActive = 0 "
                          "ORDER BY DonorRef");
}

QList<NumberedChoice> emptyActiveDrives(PgConnection &conn)
{
    // The outer join gives a drive without receipts one row with a null LogID, and only that row
    // passes the filter. Copy offers these drives as its targets. The fields are read by position:
    // name 0, key 1.
    Recordset r = conn.query(QStringLiteral(
        "SELECT tblFoodDrive.name, tblFoodDrive.foodDriveID FROM tblFoodDrive Left OUTER JOIN "
        "tblLog ON tblFoodDrive.FoodDriveID = tblLog.FoodDriveID WHERE tblFoodDrive.Inactive = 0 "
        "AND tblLog.LogID IS NULL"));
    QList<NumberedChoice> out;
    for (; !r.eof(); r.MoveNext())
        out.append({long(r.Fields(1).toLong()), r.Fields(0).toString()});
    return out;
}

QList<NumberedChoice> foodDriveProducts(PgConnection &conn)
{
    // The fields are read by position below, so the order of this select list must be kept:
    // reference, name, key, then the two category keys that AddDetails passes on with each line.
    Recordset r = conn.query(QStringLiteral(
        "SELECT tblProduct.ProductRef, tblProduct.ProductName, tblproduct.productID, "
        "tblproduct.productCatID, tblProduct.A2HProdCatID FROM tblproduct WHERE "
        "tblproduct.Inactive = 0 and tblProduct.isFoodDrive <> 0"));
    QList<NumberedChoice> out;
    for (; !r.eof(); r.MoveNext()) {
        NumberedChoice c;
        c.key = long(r.Fields(2).toLong());
        // The user picks by this text: reference "12" and name "Mixed Food" give "12 : Mixed
        // Food".
        c.line = r.Fields(0).toString() + QStringLiteral(" : ") + r.Fields(1).toString();
        c.productCatID = long(r.Fields(3).toLong());
        c.a2hProdCatID = long(r.Fields(4).toLong());
        out.append(c);
    }
    return out;
}

} // namespace quiv::desk::donors::fooddrives
