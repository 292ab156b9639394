#include "desk/products/recall/RecallQueries.h"

#include "dataserver/PgConnection.h"
#include "dataserver/Variant.h"

namespace quiv::desk::products::recall {
namespace {

const QString kColumns = QStringLiteral(
    "SELECT RecallListID, UPCCode, ProductDescription, ManufacturerName, ManufacturerPhone, "
    "ManufacturerEmail, RecallDate, UseByDate, ProductionDate, ExpireDate, Inactive "
    "FROM tblRecallList ");

Variant dateOrNull(const QDate &d) { return d.isValid() ? Variant(d) : Variant::null(); }

QList<Variant> values(const RecallRecord &r)
{
    return {r.upc,
            r.manufacturer,
            r.phone,
            r.email,
            r.description,
            dateOrNull(r.recallDate),
            dateOrNull(r.useByDate),
            dateOrNull(r.productionDate),
            qint64(r.inactive ? 1 : 0),
            dateOrNull(r.expireDate)};
}

} // namespace

QString activeRecallsQuery()
{
    return kColumns + QStringLiteral("WHERE Inactive = 0 ORDER BY UPCCode, ProductionDate");
}

QString inactiveRecallsQuery()
{
    return kColumns + QStringLiteral("WHERE Inactive <> 0 ORDER BY UPCCode, ProductionDate");
}

Recordset readRecall(PgConnection &conn, long recallID)
{
    return conn.query(kColumns + QStringLiteral("WHERE RecallListID = $1"), {qint64(recallID)});
}

bool activeRecallExists(PgConnection &conn, const QString &upc, const QDate &day, long exceptID)
{
    // Written as the partial unique index's expression, so the index answers it.
    return !conn
                .queryPrepared(QStringLiteral("SELECT 1 FROM tblRecallList WHERE UPCCode = $1 "
                                              "AND CAST(ProductionDate AS date) = $2 "
                                              "AND Inactive = 0 AND RecallListID <> $3 LIMIT 1"),
                               {upc, day, qint64(exceptID)})
                .eof();
}

long insertRecall(PgConnection &conn, const RecallRecord &r)
{
    return long(conn.query(QStringLiteral("INSERT INTO tblRecallList (UPCCode, ManufacturerName, "
                                          "ManufacturerPhone, ManufacturerEmail, "
                                          "ProductDescription, RecallDate, UseByDate, "
                                          "ProductionDate, Inactive, ExpireDate) VALUES "
                                          "($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) "
                                          "RETURNING RecallListID"),
                           values(r))
                    .Fields(0)
                    .toLong());
}

bool updateRecall(PgConnection &conn, long recallID, const RecallRecord &r)
{
    QList<Variant> v = values(r);
    v.append(qint64(recallID));
    return conn.execute(QStringLiteral("UPDATE tblRecallList SET (UPCCode, ManufacturerName, "
                                       "ManufacturerPhone, ManufacturerEmail, ProductDescription, "
                                       "RecallDate, UseByDate, ProductionDate, Inactive, "
                                       "ExpireDate) = ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) "
                                       "WHERE RecallListID = $11"),
                        v)
           == 1;
}

void deleteRecall(PgConnection &conn, long recallID)
{
    conn.execute(QStringLiteral("DELETE FROM tblRecallList WHERE RecallListID = $1"),
                 {qint64(recallID)});
}

bool activeRecallOfUPC(PgConnection &conn, const QString &upc)
{
    return !conn
                .queryPrepared(QStringLiteral("SELECT 1 FROM tblRecallList "
                                              "WHERE UPCCode = $1 AND Inactive = 0 LIMIT 1"),
                               {upc})
                .eof();
}

bool stockOnHandOfUPC(PgConnection &conn, const QString &upc)
{
    return !conn
                .queryPrepared(QStringLiteral("SELECT 1 FROM tblProduct p JOIN tblProductXWH2 x "
                                              "ON x.ProductID = p.ProductID "
                                              "WHERE p.UPC = $1 AND x.OnHand > 0 LIMIT 1"),
                               {upc})
                .eof();
}

} // namespace quiv::desk::products::recall
