/*
 * Keeps receipt lines in step when a pre-receipt is received, flags change, a product gets a new
 * unit weight or empty placements are cleared away. Receiving takes two calls in one transaction:
 * the header is locked and checked first, then turned into a receipt. Work on many lines goes out
 * as set statements, with the lines passed as parallel key arrays. The weight change commits a
 * transaction of its own; the other functions leave that to the caller.
 */
#include "dataserver/stock/ReceiptLineUpkeep.h"

#include "dataserver/DataServerCore.h"
#include "dataserver/KeyArray.h"
#include "dataserver/PgConnection.h"
#include "dataserver/ServerBasics.h"
#include "dataserver/Variant.h"

namespace quiv::stock {

// An empty result means there is no such pre-receipt, perhaps because it has been received
// already. Under READ COMMITTED a second session waits on the row lock, then finds LogType changed
// and gets no row, so a pre-receipt is not received twice.
std::optional<qint64> lockPreReceipt(PgConnection &c, qint64 logID)
{
    const Recordset r = c.query(QStringLiteral("SELECT DonorID FROM tblLog WHERE LogID = $1 "
                                               "AND LogType = 'PreReceipt' FOR UPDATE"),
                                {Variant(logID)});
    if (r.eof())
        return std::nullopt;
    // A pre-receipt without a donor gives 0, which keeps it apart from the empty result above.
    return r.Fields(0).isNull() ? 0 : r.Fields(0).toLong();
}

void receivePreReceipt(PgConnection &c, qint64 logID, const QDateTime &received,
                       const std::optional<QDateTime> &enteredAt)
{
    // LogType is not tested again here; the caller must hold the lock from lockPreReceipt and have
    // got a value from it.
    c.execute(QStringLiteral("UPDATE tblLog SET LogType = 'Receipt' WHERE LogID = $1"),
              {Variant(logID)});
    // The sums of each line, and with them each product's availability, in one statement.
    c.query(QStringLiteral("SELECT procUpdateSumLogDetSet(array_agg(LogID), array_agg(ProductID)) "
                           "FROM (SELECT DISTINCT LogID, ProductID FROM tblLogDet "
                           "WHERE LogID = $1) x"),
            {Variant(logID)});
    // ReceivedDate is the date the caller states, SysReceivedDate the time of entry. Without
    // enteredAt the server's time is used; LOCALTIMESTAMP stands still within a transaction, so
    // all lines get the same one. The cast gives the null parameter a type.
    c.execute(QStringLiteral("UPDATE tblLogDet SET ReceivedDate = $2, SysReceivedDate = "
                             "COALESCE($3::timestamp, LOCALTIMESTAMP(3)) WHERE LogID = $1"),
              {Variant(logID), Variant(received),
               enteredAt ? Variant(*enteredAt) : Variant::null()});
}

void clearPalletTagFlags(PgConnection &c, qint64 logID)
{
    c.execute(QStringLiteral("UPDATE tblLogDet SET PrintPalletTag = 0 WHERE LogID = $1"),
              {Variant(logID)});
}

namespace {

// The receipt lines named side by side in $1, $2 and $3, as a FROM item `k` and the condition
// that joins tblLogDet to it.
const QString kLinesNamed =
    QStringLiteral("unnest(CAST($1 AS integer[]), CAST($2 AS integer[]), "
                   "CAST($3 AS integer[])) AS k(l, p, c) "
                   "WHERE tblLogDet.LogID = k.l AND tblLogDet.ProductID = k.p "
                   "AND tblLogDet.ProductCatID = k.c");

// The lists are read side by side: receipts {10, 10}, products {3, 4} and categories {1, 1} name
// the lines (10, 3, 1) and (10, 4, 1). They must be of equal length, since unnest fills a shorter
// one with nulls and such an entry matches no line.
QList<Variant> linesNamed(const QList<qint64> &logIDs, const QList<qint64> &productIDs,
                          const QList<qint64> &categoryIDs)
{
    return {sql::keyArray(logIDs), sql::keyArray(productIDs), sql::keyArray(categoryIDs)};
}

} // namespace

void markBlueReceiptsSent(PgConnection &c, const QList<qint64> &logIDs,
                          const QList<qint64> &productIDs, const QList<qint64> &categoryIDs)
{
    // kLinesNamed ends inside its WHERE, so a further condition is added with AND. Lines already
    // marked are not rewritten, and a repeated call changes nothing.
    c.execute(QStringLiteral("UPDATE tblLogDet SET BlueToA2H = 1 FROM ") + kLinesNamed
                  + QStringLiteral(" AND tblLogDet.BlueToA2H = 0"),
              linesNamed(logIDs, productIDs, categoryIDs));
}

void clearPalletTagFlags(PgConnection &c, const QList<qint64> &logIDs,
                         const QList<qint64> &productIDs, const QList<qint64> &categoryIDs)
{
    c.execute(QStringLiteral("UPDATE tblLogDet SET PrintPalletTag = 0 FROM ") + kLinesNamed,
              linesNamed(logIDs, productIDs, categoryIDs));
}

// A mixed product, or one distributed by the pound, fails the condition in `weighed`: its
// placements and receipt lines keep their weights, and only the product's own unit weight changes.
// A product without a unit of measure counts as not distributed by the pound.
void setProductWeight(DataServerCore &ds, long productID, double unitWeight)
{
    // Rows of the product ($1) that follow its unit weight: not mixed, not distributed by the
    // pound.
    static const QString weighed =
        QStringLiteral("ProductID IN (SELECT p.ProductID FROM tblProduct p "
                       "LEFT JOIN tblUnitMeasure u ON u.UnitMeasureID = p.UnitMeasureID "
                       "WHERE p.ProductID = $1 AND p.MixedProduct = 0 "
                       "AND COALESCE(u.DistributeByPound, 0) = 0)");
    PgConnection &c = ds.connection();
    const Variant product{qint64(productID)};
    const Variant weight{unitWeight};
    underSource(DataServerCore::kSource, [&] {
        Transaction tx(c);
        // Placements and receipt lines both get the new weight before the sums are recomputed, so
        // that the sums do not start from old weights. `weighed` refers to $1, so the product must
        // be the first value of each statement that uses it.
        c.execute(QStringLiteral("UPDATE tblLogDetDet SET Weight = $2 WHERE ") + weighed,
                  {product, weight});
        c.execute(QStringLiteral("UPDATE tblLogDet SET Weight = $2 WHERE ") + weighed,
                  {product, weight});
        // The sums of every receipt line that has placements of the product, in one statement.
        c.execute(QStringLiteral("SELECT procUpdateSumLogDetSet(array_agg(LogID), "
                                 "array_agg(ProductID)) FROM (SELECT DISTINCT LogID, ProductID "
                                 "FROM tblLogDetDet WHERE ")
                      + weighed + QStringLiteral(") x"),
                  {product});
        // Has to follow the sums, so that it copies ReceivedWeight as they left it. Pre-receipts
        // keep their OriginalWeight.
        c.execute(QStringLiteral("UPDATE tblLogDet SET OriginalWeight = ReceivedWeight WHERE ")
                      + weighed
                      + QStringLiteral(" AND LogID IN (SELECT LogID FROM tblLog "
                                       "WHERE LogType = 'Receipt')"),
                  {product});
        c.execute(QStringLiteral("UPDATE tblProduct SET UnitWeight = $2 WHERE ProductID = $1"),
                  {product, weight});
        // Committing inside the lambda puts a failure of the commit under the data server's source
        // too.
        tx.commit();
    });
}

qint64 removeEmptyPlacements(PgConnection &c)
{
    // A placement row is held while its receipt, its receipt line or the row itself is locked;
    // the receipt line's lock names the line by receipt or by the receipt's warehouse.
    static const QString statement = QStringLiteral(
        "DELETE FROM tblLogDetDet d "
        "WHERE d.Quantity = 0 AND d.OrderDetID = 0 AND d.FBODetID = 0 "
        "AND NOT EXISTS (SELECT 1 FROM tblRecordLocks k "
        "WHERE (k.TableName = 'tblLog' AND k.KeyField1 = d.LogID::text) "
        "OR (k.TableName IN ('tblLogDet', 'tblLogDetDet') "
        "AND (k.KeyField1 = concat_ws(':', d.LogID, d.ProductID, d.ProductCatID) "
        "OR k.KeyField1 = (SELECT concat_ws(':', l.WarehouseID, d.ProductID, d.ProductCatID) "
        "FROM tblLog l WHERE l.LogID = d.LogID))))");
    // For a row of receipt 10 in warehouse 2, product 5, category 1, a tblLog lock on 10 or a line
    // lock on 10:5:1 or 2:5:1 keeps it. The keys are compared as text, hence the cast of LogID.
    // Rows passed over stay for a later run.
    return c.execute(statement);
}

} // namespace quiv::stock
