/*
 * Builds the database rows and exchange folder that the web order tests start from. SetUp()
 * prepares the database and then points the settings row at the test's temporary folder. After
 * that, the builders write products, agencies and orders through exec() and value(), and
 * writeOrderFile() and read() work on plain files.
 */
#include "tests/console/maintenance/weborders/WebOrdersFixture.h"

#include <QFile>

namespace quiv::test {

void WebOrdersDb::SetUp()
{
    prepare(true);
    ASSERT_TRUE(m_folder.isValid());
    // The UPDATE has no WHERE because the settings are a single row. The stored path ends in a
    // slash, while folder() does not.
    exec(QStringLiteral("UPDATE tblFoodBank SET OOLFilesPath = $1"), {folder() + QLatin1Char('/')});
}

QString WebOrdersDb::writeOrderFile(const QString &name, const QByteArray &content)
{
    const QString path = folder() + QLatin1Char('/') + name;
    QFile f(path);
    // EXPECT, not ASSERT: a failing ASSERT returns without a value, which does not compile in a
    // function that returns a QString.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(content);
    return path;
}

QByteArray WebOrdersDb::read(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads the same as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WebOrdersDb::exec(const QString &sql, const QList<Variant> &params)
{
    db.data_db().execute(sql, params);
}

Variant WebOrdersDb::value(const QString &sql, const QList<Variant> &params)
{
    return dataValue(sql, params);
}

void WebOrdersDb::product(long productID, const QString &ref, const Variant &categoryID)
{
    exec(QStringLiteral("INSERT INTO tblProduct (ProductID, ProductRef, ProductName, ProductCatID) "
                        "VALUES ($1, $2, $2, $3)"),
         {qint64(productID), ref, categoryID});
}

long WebOrdersDb::agency(const QString &ref, const Variant &password, const Variant &serviceFeeID,
                         const Variant &markupID)
{
    // RETURNING hands back the generated key from the insert itself, so no second query is needed.
    return long(value(QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName, WEBPassword, "
                                     "ServiceFeeID, MarkupID) VALUES ($1, $1, $2, $3, $4) "
                                     "RETURNING AgencyID"),
                      {ref, password, serviceFeeID, markupID})
                    .toLong());
}

long WebOrdersDb::order(long agencyID, const Variant &warehouseID, const Variant &pickUp,
                        const Variant &shipVia)
{
    return long(value(QStringLiteral("INSERT INTO tblOrder (AgencyID, WarehouseID, PickUpDate, "
                                     "ShipViaID, OrderType) VALUES ($1, $2, $3, $4, 'Order') "
                                     "RETURNING OrderID"),
                      {qint64(agencyID), warehouseID, pickUp, shipVia})
                    .toLong());
}

} // namespace quiv::test
