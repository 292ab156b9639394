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

// The digits of a code written with blanks or dashes between them; empty when it holds
// anything else or no digit.
QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
        else if (c != QLatin1Char(' ') && c != QLatin1Char('-'))
            return {};
    }
    return digits;
}

// The check digit of a GTIN's digits without it: weights 3 and 1 from the right.
QChar checkDigit(const QString &digits)
{
    int sum = 0;
    bool three = true;
    for (qsizetype i = digits.size() - 1; i >= 0; --i, three = !three)
        sum += (digits[i].unicode() - '0') * (three ? 3 : 1);
    return QChar(u'0' + (10 - sum % 10) % 10);
}

// The stored codes that may be the same code as `key`: their digits without leading zeros are
// the key or the key without its check digit. Each candidate is confirmed by upcKey, so the
// statement only narrows the rows down.
const QString kSameCode = QStringLiteral(
    "(%1 = $1 OR COALESCE(NULLIF(ltrim(regexp_replace(%1, '[ -]', '', 'g'), '0'), ''), '0') "
    "IN ($2, $3))");

bool anyOfSameCode(Recordset rows, const QString &key)
{
    for (; !rows.eof(); rows.MoveNext())
        if (upcKey(rows.Fields(0).toString()).compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<Variant> sameCodeArguments(const QString &scanned, const QString &key)
{
    return {scanned, key, key.size() > 1 ? key.left(key.size() - 1) : key};
}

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

QString upcKey(const QString &text)
{
    QString digits = digitsOf(text);
    if (digits.isEmpty())
        return text;
    while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
        digits.remove(0, 1);
    if (checkDigit(digits.left(digits.size() - 1)) != digits.back())
        digits.append(checkDigit(digits));
    return digits;
}

bool activeRecallOfUPC(PgConnection &conn, const QString &upc)
{
    const QString key = upcKey(upc);
    return anyOfSameCode(
        conn.queryPrepared(QStringLiteral("SELECT UPCCode FROM tblRecallList WHERE Inactive = 0 "
                                          "AND ")
                               + kSameCode.arg(QStringLiteral("UPCCode")),
                           sameCodeArguments(upc, key)),
        key);
}

bool stockOnHandOfUPC(PgConnection &conn, const QString &upc)
{
    const QString key = upcKey(upc);
    return anyOfSameCode(
        conn.queryPrepared(QStringLiteral("SELECT p.UPC FROM tblProduct p WHERE ")
                               + kSameCode.arg(QStringLiteral("p.UPC"))
                               + QStringLiteral(" AND EXISTS (SELECT 1 FROM tblProductXWH2 x "
                                                "WHERE x.ProductID = p.ProductID "
                                                "AND x.OnHand > 0)"),
                           sameCodeArguments(upc, key)),
        key);
}

} // namespace quiv::desk::products::recall
