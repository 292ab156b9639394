// Scanned item tags: the mixed-product case tag ("MP" receipt + product + weight), the item tag
// ("IT" receipt + product key + weight) and the 19-character fixed-layout product tag.
#include "dataserver/DataServerError.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/stock/DataServerStock.h"

#include <QLocale>

#include <limits>

namespace quiv {
namespace {

// Only builds the error; the callers throw it.
DataServerError typeMismatch(const QString &what)
{
    return DataServerError(err::TypeMismatch, DataServerStock::kSource,
                           QStringLiteral("Type mismatch: %1").arg(what));
}

// Blanks around a field do not count (tabs and other characters do).
QString trimBlanks(const QString &s)
{
    // Walks inwards from both ends, keeping blanks in the middle. A field of nothing but blanks
    // ends with from equal to to and gives an empty string.
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && s.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && s.at(to - 1) == QLatin1Char(' '))
        --to;
    return s.mid(from, to - from);
}

// The whole field must be one decimal number (point as separator).
double weightOf(const QString &field, const QString &tag)
{
    bool ok = false;
    // The C locale keeps the result independent of the machine's regional settings. An empty field
    // is not a number either and throws.
    const double v = QLocale::c().toDouble(trimBlanks(field), &ok);
    if (!ok)
        throw typeMismatch(
            QStringLiteral("the weight \"%1\" of the tag \"%2\" is not a number.").arg(field, tag));
    return v;
}

} // namespace

// strStringToCheck goes in as the scanned text and comes out as the product reference. The
// reference arguments are written only just before returning true, so after false or an exception
// they still hold the caller's values.
bool DataServerStock::Process_ITag(long lngWarehouseID, QString &strStringToCheck, double &dblWeight,
                                 long &lngLogID)
{
    const QString tag = strStringToCheck;
    // The search starts behind the two-letter prefix. Text with a prefix but no plus sign is not
    // rejected here; it goes on to the fixed-layout test.
    const qsizetype firstPlus = tag.indexOf(QLatin1Char('+'), 2);
    const bool mixedTag = tag.startsWith(QLatin1String("MP")) && firstPlus >= 2;
    const bool itemTag = !mixedTag && tag.startsWith(QLatin1String("IT")) && firstPlus >= 2;

    if (mixedTag || itemTag) {
        const qsizetype secondPlus = tag.indexOf(QLatin1Char('+'), firstPlus + 1);
        if (secondPlus < 0)
            throw DataServerError(err::InvalidProcedureCall, kSource,
                                  QStringLiteral("The tag \"%1\" has no weight: a second \"+\" "
                                                 "is missing.")
                                      .arg(tag));
        // For "IT1234+57+12.5" the plus signs are at 6 and 9, which gives receipt "1234", product
        // "57" and weight "12.5". A third plus sign would end up in the weight field and fail
        // there.
        const QString logRef = tag.mid(2, firstPlus - 2);
        const QString product = tag.mid(firstPlus + 1, secondPlus - firstPlus - 1);
        const QString weightField = tag.mid(secondPlus + 1);

        Variant productKey;
        if (itemTag) {
            bool ok = false;
            // Parsed as 64 bits and then held to the 32-bit range, so 3000000000 is reported as a
            // type mismatch instead of reaching the query.
            const qint64 id = product.toLongLong(&ok);
            if (!ok || id < std::numeric_limits<qint32>::min()
                || id > std::numeric_limits<qint32>::max())
                throw typeMismatch(QStringLiteral("the product key \"%1\" of the tag \"%2\" is "
                                                  "not a whole number.")
                                       .arg(product, tag));
            productKey = Variant(id);
        } else {
            productKey = Variant(product);
        }
        // One look-up: the product, and the receipt of that reference in the warehouse.
        const Recordset r = connection().query(
            sql::compose(
                QStringLiteral("SELECT p.ProductRef, COALESCE((SELECT LogID FROM tblLog "
                               "WHERE LogRef = $2 AND WarehouseID = $3 ORDER BY LogID LIMIT 1), 0) "
                               "FROM tblProduct p WHERE p.%1 = $1 ORDER BY p.ProductID LIMIT 1"),
                {itemTag ? QStringLiteral("ProductID") : QStringLiteral("ProductRef")}),
            {productKey, Variant(logRef), Variant(qint64(lngWarehouseID))});
        // An unknown product ends here before the weight is read, so a bad weight raises an error
        // only for a known product.
        if (r.eof())
            return false;
        const double weight = weightOf(weightField, tag);
        strStringToCheck = r.Fields(0).toString();
        dblWeight = weight;
        // A receipt not found in this warehouse does not fail the scan: it gives 0.
        lngLogID = long(r.Fields(1).toLong());
        return true;
    }

    // The length test comes first because at(12) needs that position to exist. In "ABC123
    // N12.5lb" the first 12 characters are the padded reference, N is at 12, the weight fills 13
    // to 16 and "lb" follows at 17. Characters after the 19th are ignored.
    if (tag.size() >= 19 && tag.at(12) == QLatin1Char('N')
        && tag.mid(17, 2) == QLatin1String("lb")) {
        const Recordset r = connection().query(
            QStringLiteral("SELECT ProductRef FROM tblProduct WHERE ProductRef = $1 "
                           "ORDER BY ProductID LIMIT 1"),
            {Variant(trimBlanks(tag.left(12)))});
        if (r.eof())
            return false;
        const double weight = weightOf(tag.mid(13, 4), tag);
        strStringToCheck = r.Fields(0).toString();
        dblWeight = weight;
        // This layout carries no receipt, so lngLogID keeps what the caller put in it.
        return true;
    }
    return false;
}

} // namespace quiv
