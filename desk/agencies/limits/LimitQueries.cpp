/*
 * Builds and runs the SQL of the limit window on the caller's connection and keeps no state
 * between calls. One helper lays out the header values for insert and update, another writes the
 * key condition for deleting, reading and changing amounts. Placeholder numbers and parameter
 * order form one contract between helpers and statements, so both sides have to change together.
 */
#include "desk/agencies/limits/LimitQueries.h"

#include "dataserver/PgConnection.h"

namespace quiv::desk::agencies::limits::queries {
namespace {

// Parameters $1 to $9 of both header statements, in the order of their column lists. Moving an
// entry here alone would put values into the wrong columns.
QList<Variant> values(const Header &h)
{
    // Flags go in as 1 or 0. The eighth value follows from productID: 42 gives "Item", 0 gives
    // "Category".
    return {Variant(h.limitType),
            Variant(h.productID),
            Variant(h.productCatID),
            Variant(h.useDates ? 1 : 0),
            Variant(h.allowOver ? 1 : 0),
            Variant::dateOrNull(h.effective),
            Variant::dateOrNull(h.expires),
            Variant(h.productID != 0 ? QStringLiteral("Item") : QStringLiteral("Category")),
            Variant(h.byMonth ? 1 : 0)};
}

// Uses $1 for the limit and, unless it is a System Order limit, $2 and $3 for product and
// category. Callers must bind one key or three to match, in that order. A table name qualifies the
// columns for use in a join: "tblLimitDet" gives "tblLimitDet.LimitID = $1".
QString limitCondition(bool systemOrder, const QString &table = {})
{
    const QString t = table.isEmpty() ? QString() : table + QLatin1Char('.');
    return systemOrder ? QStringLiteral("%1LimitID = $1").arg(t)
                       : QStringLiteral("%1LimitID = $1 AND %1ProductID = $2 AND "
                                        "%1ProductCatID = $3")
                             .arg(t);
}

} // namespace

Recordset products(PgConnection &conn)
{
    return conn.query(QStringLiteral(
        "SELECT tblProduct.ProductID, tblProduct.ProductRef, tblProduct.ProductName, "
        "tblProduct.ProductCatID, tblProductCat.ProductCatName FROM tblProduct "
        "JOIN tblProductCat ON tblProductCat.ProductCatID = tblProduct.ProductCatID "
        "WHERE tblProduct.Inactive = 0"));
}

Recordset header(PgConnection &conn, qint64 limitID)
{
    return conn.query(QStringLiteral("SELECT * FROM tblLimit WHERE LimitID = $1"),
                      {Variant(limitID)});
}

qint64 insertLimit(PgConnection &conn, const Header &h)
{
    const Recordset r = conn.query(
        QStringLiteral("INSERT INTO tblLimit (LimitType, ProductID, ProductCatID, UseDates, "
                       "AllowOverLimit, EffectiveDate, ExpirationDate, CategoryLimitType, "
                       "UseCurrentMonth) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) "
                       "ON CONFLICT (LimitType) WHERE LimitType = 'System Order' DO NOTHING "
                       "RETURNING LimitID"),
        values(h));
    // DO NOTHING returns no row, so an empty result means a System Order limit was already there.
    // Other limit types fall outside the conflict clause and get their new key here.
    if (!r.eof())
        return r.Fields(0).toLong();
    return systemOrderLimit(conn); // saved by another clerk meanwhile
}

void updateLimit(PgConnection &conn, qint64 limitID, const Header &h)
{
    conn.execute(QStringLiteral("UPDATE tblLimit SET LimitType = $1, ProductID = $2, "
                                "ProductCatID = $3, UseDates = $4, AllowOverLimit = $5, "
                                "EffectiveDate = $6, ExpirationDate = $7, "
                                "CategoryLimitType = $8, UseCurrentMonth = $9 "
                                "WHERE LimitID = $10"),
                 values(h) + QList<Variant>{Variant(limitID)});
}

qint64 systemOrderLimit(PgConnection &conn)
{
    const Recordset r = conn.query(QStringLiteral(
        "SELECT LimitID FROM tblLimit WHERE LimitType = 'System Order' ORDER BY LimitID LIMIT 1"));
    return r.eof() ? 0 : r.Fields(0).toLong();
}

void deleteLimit(PgConnection &conn, qint64 limitID, qint64 productID, qint64 productCatID)
{
    perform(conn, [&] {
        // Both deletes bind the full three-part key, so a product or category that differs from
        // the stored one leaves the header in place.
        const QList<Variant> keys{Variant(limitID), Variant(productID), Variant(productCatID)};
        conn.execute(QStringLiteral("DELETE FROM tblLimitDet WHERE ") + limitCondition(false),
                     keys);
        conn.execute(QStringLiteral("DELETE FROM tblLimit WHERE ") + limitCondition(false), keys);
    });
}

int addMissingAmounts(PgConnection &conn, qint64 limitID, qint64 productID, qint64 productCatID)
{
    return perform(conn, [&] {
        // The header row's lock makes two clerks' first "Add Codes" add one set of rows.
        conn.query(QStringLiteral("SELECT 1 FROM tblLimit WHERE LimitID = $1 FOR UPDATE"),
                   {Variant(limitID)});
        // A statement of its own after the lock: under PostgreSQL's default isolation, a clerk who
        // waited then sees the rows the other one committed. NOT EXISTS looks for any amount under
        // the three keys, not code by code, so one existing row makes the count 0.
        const Recordset r = conn.query(
            QStringLiteral("WITH added AS (INSERT INTO tblLimitDet (LimitID, ProductID, "
                           "ProductCatID, CodeTypeID, CodeID, Amount) SELECT $1, $2, $3, "
                           "c.CodeTypeID, c.CodeID, 0 FROM tblCode c WHERE c.CodeTypeID IN "
                           "('AgPsz', 'AgSsz') AND NOT EXISTS (SELECT 1 FROM tblLimitDet d "
                           "WHERE d.LimitID = $1 AND d.ProductID = $2 AND d.ProductCatID = $3) "
                           "RETURNING 1) SELECT count(*) FROM added"),
            {Variant(limitID), Variant(productID), Variant(productCatID)});
        return int(r.Fields(0).toLong());
    });
}

Recordset amounts(PgConnection &conn, bool systemOrder, qint64 limitID, qint64 productID,
                  qint64 productCatID)
{
    QList<Variant> keys{Variant(limitID)};
    if (!systemOrder)
        keys << Variant(productID) << Variant(productCatID);
    // The inner joins leave out an amount whose code or code type is no longer in its table.
    return conn.query(
        QStringLiteral("SELECT tblCodeType.CodeTypeName, tblCode.CodeName, "
                       "tblLimitDet.CodeTypeID, tblLimitDet.CodeID, tblLimitDet.Amount "
                       "FROM tblLimitDet JOIN tblCode ON tblCode.CodeTypeID = "
                       "tblLimitDet.CodeTypeID AND tblCode.CodeID = tblLimitDet.CodeID "
                       "JOIN tblCodeType ON tblCodeType.CodeTypeID = tblLimitDet.CodeTypeID "
                       "WHERE ")
            + limitCondition(systemOrder, QStringLiteral("tblLimitDet"))
            + QStringLiteral(" ORDER BY tblCodeType.CodeTypeName, tblCode.CodeName"),
        keys);
}

void setAmount(PgConnection &conn, bool systemOrder, qint64 limitID, qint64 productID,
               qint64 productCatID, const QString &codeTypeID, const QString &codeID,
               double amount)
{
    QList<Variant> params{Variant(limitID)};
    if (!systemOrder)
        params << Variant(productID) << Variant(productCatID);
    // The later placeholders depend on how many keys were bound. A System Order limit has n = 1
    // and uses $2 for the amount, $3 and $4 for the code; other limits have n = 3 and use $4, $5
    // and $6. The values are appended in that same order.
    const int n = int(params.size());
    params << Variant(amount) << Variant(codeTypeID) << Variant(codeID);
    conn.execute(QStringLiteral("UPDATE tblLimitDet SET Amount = $%1 WHERE %2 AND "
                                "CodeTypeID = $%3 AND CodeID = $%4")
                     .arg(n + 1)
                     .arg(limitCondition(systemOrder))
                     .arg(n + 2)
                     .arg(n + 3),
                 params);
}

} // namespace quiv::desk::agencies::limits::queries
