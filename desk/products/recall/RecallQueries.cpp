#include "desk/products/recall/RecallQueries.h"

#include "dataserver/PgConnection.h"
#include "dataserver/Variant.h"

namespace quiv::desk::products::recall {
namespace {

const QString kColumns = QStringLiteral(
    "SELECT RecallListID, UPCCode, ProductDescription, ManufacturerName, ManufacturerPhone, "
    "ManufacturerEmail, RecallDate, UseByDate, ProductionDate, ExpireDate, Inactive "
    "FROM tblRecallList ");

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

// A UPC-E code (number system 0 or 1, six digits, the check digit) as its UPC-A: the zeros
// the short form leaves out put back where its last digit says. Empty when the eight digits
// are no UPC-E code (another number system, or a check digit that is not the UPC-A's).
QString expandedUpcE(const QString &d)
{
    if (d.size() != 8 || (d[0] != QLatin1Char('0') && d[0] != QLatin1Char('1')))
        return {};
    const QString m = d.mid(1, 6);
    QString a;
    switch (m[5].unicode()) {
    case '0':
    case '1':
    case '2':
        a = m.left(2) + m[5] + QStringLiteral("0000") + m.mid(2, 3);
        break;
    case '3':
        a = m.left(3) + QStringLiteral("00000") + m.mid(3, 2);
        break;
    case '4':
        a = m.left(4) + QStringLiteral("00000") + m[4];
        break;
    default:
        a = m.left(5) + QStringLiteral("0000") + m[5];
        break;
    }
    a = d[0] + a;
    return checkDigit(a) == d[7] ? a + d[7] : QString();
}

// The UPC-E form of a UPC-A code (12 digits, number system 0 or 1) that has one, as the rows
// hold it without its leading zeros; empty when it has none.
QString compressedUpcA(const QString &a)
{
    if (a.size() != 12 || (a[0] != QLatin1Char('0') && a[0] != QLatin1Char('1')))
        return {};
    const QString mfr = a.mid(1, 5);
    const QString item = a.mid(6, 5);
    QString e;
    if (mfr[2] <= QLatin1Char('2') && mfr.mid(3) == QLatin1String("00")
        && item.left(2) == QLatin1String("00"))
        e = mfr.left(2) + item.mid(2) + mfr[2];
    else if (mfr.mid(3) == QLatin1String("00") && item.left(3) == QLatin1String("000"))
        e = mfr.left(3) + item.mid(3) + QLatin1Char('3');
    else if (mfr[4] == QLatin1Char('0') && item.left(4) == QLatin1String("0000"))
        e = mfr.left(4) + item[4] + QLatin1Char('4');
    else if (item.left(4) == QLatin1String("0000") && item[4] >= QLatin1Char('5'))
        e = mfr + item[4];
    else
        return {};
    QString code = a[0] + e + a[11];
    while (code.size() > 1 && code.front() == QLatin1Char('0'))
        code.remove(0, 1);
    return code;
}

// The stored codes that may be the same code as `key`: their digits without leading zeros are
// the key, the key without its check digit, or the key's UPC-E form. Each candidate is
// confirmed by upcKey, so the statement only narrows the rows down.
const QString kSameCode = QStringLiteral(
    "(%1 = $1 OR COALESCE(NULLIF(ltrim(regexp_replace(%1, '[ -]', '', 'g'), '0'), ''), '0') "
    "IN ($2, $3, $4))");

bool anyOfSameCode(Recordset rows, const QString &key)
{
    for (; !rows.eof(); rows.MoveNext())
        if (upcKey(rows.Fields(0).toString()).compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<Variant> sameCodeArguments(const QString &scanned, const QString &key)
{
    const QString shortForm = key.size() <= 12 ? compressedUpcA(key.rightJustified(12, QLatin1Char('0')))
                                               : QString();
    return {scanned, key, key.size() > 1 ? key.left(key.size() - 1) : key,
            shortForm.isEmpty() ? key : shortForm};
}

QList<Variant> values(const RecallRecord &r)
{
    return {r.upc,
            r.manufacturer,
            r.phone,
            r.email,
            r.description,
            Variant::dateOrNull(r.recallDate),
            Variant::dateOrNull(r.useByDate),
            Variant::dateOrNull(r.productionDate),
            qint64(r.inactive ? 1 : 0),
            Variant::dateOrNull(r.expireDate)};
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
    const QString key = upcKey(upc);
    // Two workstations saving one code and day in two of its forms wait for each other here:
    // the unique index knows the forms apart.
    conn.query(QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended('quiv recall ' || "
                              "$1 || ' ' || $2, 0))"),
               {key, day.toString(Qt::ISODate)});
    QList<Variant> arguments = sameCodeArguments(upc, key);
    arguments << day << qint64(exceptID);
    return anyOfSameCode(
        conn.queryPrepared(QStringLiteral("SELECT UPCCode FROM tblRecallList WHERE Inactive = 0 "
                                          "AND CAST(ProductionDate AS date) = $5 "
                                          "AND RecallListID <> $6 AND ")
                               + kSameCode.arg(QStringLiteral("UPCCode")),
                           arguments),
        key);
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
    if (const QString upcA = expandedUpcE(digits); !upcA.isEmpty())
        digits = upcA;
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

QStringList stockOnHandOfUPC(PgConnection &conn, const QString &upc)
{
    const QString key = upcKey(upc);
    Recordset r = conn.queryPrepared(
        QStringLiteral(
            "SELECT p.UPC, p.ProductRef, p.ProductName, w.WarehouseName, x.OnHand, "
            "(SELECT string_agg(loc.LocationName || ' ' || s.q, ', ' "
            "ORDER BY s.q DESC, loc.LocationName) FROM (SELECT d.LocationID, SUM(d.Quantity) AS q "
            "FROM tblLogDetDet d WHERE d.ProductID = p.ProductID "
            "AND d.WarehouseID = x.WarehouseID AND d.PickedUp IS NULL AND d.Quantity > 0 "
            "GROUP BY d.LocationID) s JOIN tblLocation loc ON loc.LocationID = s.LocationID) "
            "AS Places "
            "FROM tblProduct p JOIN tblProductXWH2 x ON x.ProductID = p.ProductID "
            "AND x.OnHand > 0 LEFT JOIN tblWarehouse w ON w.WarehouseID = x.WarehouseID WHERE ")
            + kSameCode.arg(QStringLiteral("p.UPC"))
            + QStringLiteral(" ORDER BY p.ProductRef, w.WarehouseName"),
        sameCodeArguments(upc, key));
    QStringList lines;
    for (; !r.eof(); r.MoveNext()) {
        if (upcKey(r.Fields(0).toString()).compare(key, Qt::CaseInsensitive) != 0)
            continue;
        const QString places = r.Fields(5).toString();
        lines.append(QStringLiteral("%1 %2: %3 on hand at %4%5")
                         .arg(r.Fields(1).toString(), r.Fields(2).toString(),
                              QString::number(r.Fields(4).toLong()), r.Fields(3).toString(),
                              places.isEmpty() ? QString()
                                               : QStringLiteral(" (") + places
                                                     + QLatin1Char(')')));
    }
    return lines;
}

} // namespace quiv::desk::products::recall
