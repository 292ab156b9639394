/*
 * Holds the SQL behind a recurring-order batch: one header row in tblRO and its lines in tblRODet,
 * one quantity per agency and product. The functions keep no state; they run on the caller's
 * connection, so a transaction opened there covers them. The grid is read in three parts, with
 * products and agencies giving the axes and the lines giving the values, and changed cells go back
 * in one UPDATE. The food-box condition is kept in one place so that the step code selects the
 * same products as the check here.
 */
#include "desk/orders/recurring/ROQueries.h"

#include "dataserver/PgConnection.h"
#include "desk/common/AnyRow.h"
#include "desk/common/ReferenceQueries.h"

namespace quiv::desk::orders::recurring::ROQueries {
namespace {

// Numbers as a PostgreSQL array literal, for one statement over many rows.
template<typename Get>
QString array(const QList<Cell> &cells, Get get)
{
    // The parts keep the order of the cells, so arrays built from the same list match by position.
    // Quantities 5 and 0 give {5,0}.
    QStringList parts;
    parts.reserve(cells.size());
    for (const Cell &c : cells)
        parts.append(QString::number(get(c)));
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

Recordset batch(PgConnection &conn, long roID, bool forUpdate)
{
    return conn.query(QStringLiteral("SELECT * FROM tblRO WHERE ROID = $1")
                          + (forUpdate ? QStringLiteral(" FOR UPDATE") : QString()),
                      {roID});
}

bool referencesTyped(PgConnection &conn)
{
    // The "RO" counter is its own begin value: -1 there means references are typed.
    const Recordset r = conn.query(QStringLiteral("SELECT RORef FROM tblFoodBank LIMIT 1"));
    // A missing settings row or a null counter counts as references not typed.
    return !r.eof() && !r.Fields(0).isNull() && r.Fields(0).toLong() == -1;
}

bool referenceTaken(PgConnection &conn, const QString &reference, long exceptID)
{
    return common::referenceTaken(conn, {"tblRO", "ROID", "RORef"}, reference, exceptID);
}

Recordset products(PgConnection &conn, long roID)
{
    // A product has a line for each agency, so IN is used where a join would repeat it. ProductID
    // settles the order of equal references.
    return conn.query(QStringLiteral("SELECT p.ProductID, p.ProductRef, p.ProductName FROM "
                                     "tblProduct p WHERE p.ProductID IN (SELECT ProductID FROM "
                                     "tblRODet WHERE ROID = $1) ORDER BY p.ProductRef, "
                                     "p.ProductID"),
                      {roID});
}

Recordset agencies(PgConnection &conn, long roID)
{
    return conn.query(QStringLiteral("SELECT a.AgencyID, a.AgencyRef, a.AgencyName FROM "
                                     "tblAgency a WHERE a.AgencyID IN (SELECT AgencyID FROM "
                                     "tblRODet WHERE ROID = $1) ORDER BY a.AgencyRef, "
                                     "a.AgencyID"),
                      {roID});
}

Recordset lines(PgConnection &conn, long roID)
{
    // The rows come in no set order; place each by its two keys, not by position.
    return conn.query(QStringLiteral("SELECT AgencyID, ProductID, OrderQuantity FROM tblRODet "
                                     "WHERE ROID = $1"),
                      {roID});
}

QString foodBoxCategory(const QString &alias)
{
    // The alias becomes part of the SQL text, so pass only an alias fixed in the calling
    // statement.
    return alias + QStringLiteral(".ProductCatName = 'Food Box'");
}

bool hasFoodBoxLine(PgConnection &conn, long roID)
{
    return common::anyRow(conn,
                          QStringLiteral("SELECT 1 FROM tblRODet INNER JOIN tblProduct ON "
                                         "tblRODet.ProductID = tblProduct.ProductID INNER JOIN "
                                         "tblProductCat ON tblProduct.ProductCatID = "
                                         "tblProductCat.ProductCatID WHERE tblRODet.ROID = $1 AND ")
                              + foodBoxCategory(QStringLiteral("tblProductCat"))
                              + QStringLiteral(" LIMIT 1"),
                          {roID});
}

// Reference 12 gives the prefix RO12-, five characters: RO12-01 matches, while RO123-01 is cut to
// RO123 and does not. Comparing with left() keeps % and _ in a reference from acting as wildcards,
// and citext ignores case. With openOnly, a null status counts as open.
bool foodBoxOrders(PgConnection &conn, const QString &roRef, bool openOnly)
{
    // The dash belongs to the prefix: batch 12 does not count RO123-01.
    return common::anyRow(conn,
                          QStringLiteral("SELECT 1 FROM tblFBO WHERE left(FBOrderRef::text, "
                                         "length($1))::citext = $1::citext AND (NOT $2 OR "
                                         "left(COALESCE(Status::text, ''), 1) <> '6') LIMIT 1"),
                          {QStringLiteral("RO") + roRef + QLatin1Char('-'), openOnly});
}

long insertBatch(PgConnection &conn, const QString &reference, long warehouseID,
                 const QDate &entered, const QString &createdBy, const QDate &batchDate)
{
    return long(conn.query(QStringLiteral("INSERT INTO tblRO (RORef, WarehouseID, EnteredDate, "
                                          "CreatedBy, BatchDate) VALUES ($1, $2, $3, $4, $5) "
                                          "RETURNING ROID"),
                           {reference, warehouseID, Variant::dateOrNull(entered), createdBy,
                            Variant::dateOrNull(batchDate)})
                    .Fields(0)
                    .toLong());
}

void updateBatch(PgConnection &conn, long roID, const QString &reference, const QDate &entered,
                 const QString &createdBy, const QDate &batchDate, bool fbosDone,
                 bool ordersDone, bool completed)
{
    // GREATEST keeps a stored 1 when the form still passes 0, since the steps raise these flags
    // directly in the table. ROCompleted is written as passed and can return to 0. The warehouse
    // is not updated.
    conn.execute(QStringLiteral("UPDATE tblRO SET RORef = $2, EnteredDate = $3, CreatedBy = $4, "
                                "BatchDate = $5, FBOsDone = GREATEST(FBOsDone, $6), "
                                "OrdersDone = GREATEST(OrdersDone, $7), ROCompleted = $8 "
                                "WHERE ROID = $1"),
                 {roID, reference, Variant::dateOrNull(entered), createdBy,
                  Variant::dateOrNull(batchDate), int(fbosDone), int(ordersDone), int(completed)});
}

void writeCells(PgConnection &conn, long roID, const QList<Cell> &cells)
{
    if (cells.isEmpty())
        return;
    // Arrays {7,7}, {3,4} and {10,0} set agency 7's product 3 to 10 and product 4 to 0. List each
    // agency and product pair once: with duplicates, PostgreSQL does not define which quantity
    // wins.
    conn.execute(QStringLiteral("UPDATE tblRODet SET OrderQuantity = c.q FROM unnest($2::int[], "
                                "$3::int[], $4::int[]) AS c(a, p, q) WHERE tblRODet.ROID = $1 "
                                "AND tblRODet.AgencyID = c.a AND tblRODet.ProductID = c.p"),
                 {roID, array(cells, [](const Cell &c) { return qint64(c.agencyID); }),
                  array(cells, [](const Cell &c) { return qint64(c.productID); }),
                  array(cells, [](const Cell &c) { return qint64(c.quantity); })});
}

void deleteBatch(PgConnection &conn, long roID)
{
    // These are two statements, so they succeed or fail together only inside a transaction.
    conn.execute(QStringLiteral("DELETE FROM tblRODet WHERE ROID = $1"), {roID});
    conn.execute(QStringLiteral("DELETE FROM tblRO WHERE ROID = $1"), {roID});
}

void copyLines(PgConnection &conn, long sourceID, long targetID, bool quantities)
{
    // OrderID is left out, so orders made from the source batch stay tied to it alone.
    conn.execute(QStringLiteral("INSERT INTO tblRODet (ROID, AgencyID, ProductID, OrderQuantity) "
                                "SELECT $2, AgencyID, ProductID, CASE WHEN $3::int = 1 THEN "
                                "OrderQuantity ELSE 0 END FROM tblRODet WHERE ROID = $1"),
                 {sourceID, targetID, int(quantities)});
}

} // namespace quiv::desk::orders::recurring::ROQueries
