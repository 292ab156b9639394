#pragma once

#include "tests/console/AdminFixture.h"
#include "tests/fixtures/StockRows.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace quiv::test {

// The business schema with its settings row, the exchange folder (OOLFilesPath) a temporary
// folder of the test's own, and builders of the rows the exchange reads.
class WebOrdersDb : public AdminDb
{
protected:
    void SetUp() override;

    QString folder() const { return m_folder.path(); }
    QString processed() const { return m_folder.path() + QStringLiteral("/Processed"); }
    // An order file in the exchange folder; returns its path.
    QString writeOrderFile(const QString &name, const QByteArray &content);
    QByteArray read(const QString &path);

    void exec(const QString &sql, const QList<Variant> &params = {});
    Variant value(const QString &sql, const QList<Variant> &params = {});
    qint64 count(const QString &table) { return value("SELECT count(*) FROM " + table).toLong(); }

    // A product under a key of the test's choosing.
    void product(long productID, const QString &ref, const Variant &categoryID);
    // An agency with its reference as name; optional portal password and codes.
    long agency(const QString &ref, const Variant &password = Variant::null(),
                const Variant &serviceFeeID = Variant::null(),
                const Variant &markupID = Variant::null());
    long order(long agencyID, const Variant &warehouseID, const Variant &pickUp,
               const Variant &shipVia = Variant::null());

    StockRows rows{db};

private:
    QTemporaryDir m_folder;
};

} // namespace quiv::test
