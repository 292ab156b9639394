#include "console/maintenance/weborders/OutboundFile.h"

#include "console/maintenance/weborders/WebOrderQueries.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/UnattendedDialogs.h"
#include "platform/ui/LongRun.h"

#include <QDir>
#include <QSaveFile>
#include <QStringList>

namespace quiv::console::weborders {
namespace {

constexpr qsizetype kFlushBytes = 1 << 20;

// A statement keeps its one line whatever a value holds.
QString oneLine(const Variant &value)
{
    QString s = value.isNull() ? QString() : value.toString();
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// Values the portal shows as they are get a grave accent for an apostrophe.
QString accented(const Variant &value)
{
    return oneLine(value).replace(QLatin1Char('\''), QLatin1Char('`'));
}

// Every other text reaches the portal unchanged, its apostrophes doubled inside the literal.
QString quoted(const Variant &value)
{
    return oneLine(value).replace(QLatin1String("'"), QLatin1String("''"));
}

// Numbers come as text in their plain decimal form; a missing one is NULL, not a gap between
// two commas.
QString number(const Variant &value)
{
    return value.isNull() ? QStringLiteral("NULL") : oneLine(value);
}

QList<qint64> codes(PgConnection &c, const QString &column)
{
    QList<qint64> list;
    for (Recordset r = c.query(queries::codeList(column)); !r.eof(); r.MoveNext())
        list << r.Fields(0).toLong();
    return list;
}

// The nonzero amounts of the groups for a code list, in group order and the list's order
// within a group: (gk, code, amount).
struct Amount
{
    qint64 group;
    qint64 code;
    QString text;
};

QList<Amount> amounts(PgConnection &c, const QString &statement, const QList<qint64> &list,
                      int stride)
{
    QList<Amount> out;
    if (list.isEmpty())
        return out;
    for (Recordset r = c.query(statement, {queries::integerArray(list)}); !r.eof(); r.MoveNext()) {
        const qint64 k = r.Fields(0).toLong();
        out.append({k / stride, list.at(k % stride - 1), r.Fields(1).toString()});
    }
    return out;
}

class LineWriter
{
public:
    explicit LineWriter(QSaveFile &file) : m_file(file) {}
    void line(const QString &text)
    {
        m_buffer += text.toUtf8();
        m_buffer += "\r\n";
        if (m_buffer.size() >= kFlushBytes)
            flush();
    }
    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        if (m_file.write(m_buffer) != m_buffer.size())
            throw ExchangeError(QStringLiteral("The outbound file %1 cannot be written: %2")
                                    .arg(m_file.fileName(), m_file.errorString()));
        m_buffer.clear();
    }

private:
    QSaveFile &m_file;
    QByteArray m_buffer;
};

} // namespace

QString outboundFileName(const QString &foodBankRef)
{
    const QString ref = foodBankRef.trimmed();
    if (ref.contains(QLatin1Char('/')) || ref.contains(QLatin1Char('\\')) || ref.contains(QChar(0)))
        throw ExchangeError(QStringLiteral("The food bank number \"%1\" cannot be part of a file "
                                           "name. Correct it in Setup, Foodbank.")
                                .arg(ref));
    return QStringLiteral("OOLFBData") + ref + QStringLiteral(".txt");
}

QString CreateOutboundFile(clsDataServer &data)
{
    return CreateOutboundFile(data, readExchangeSettings(data.connection()));
}

QString CreateOutboundFile(clsDataServer &data, const ExchangeSettings &settings)
{
    const QString folder = exchangeFolder(settings.folder.toString());
    const QString path = QDir(folder).filePath(outboundFileName(settings.foodBankRef.toString()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ExchangeError(QStringLiteral("The outbound file %1 cannot be written: %2")
                                .arg(path, file.errorString()));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    LineWriter out(file);
    const QString bank = quoted(settings.foodBankRef);

    out.line(QStringLiteral("UPDATE tblFoodbanks SET AgencyMemo = '") + accented(settings.memo)
             + QStringLiteral("', OOLContact = '") + quoted(settings.contact)
             + QStringLiteral("', Phone = '") + quoted(settings.phone)
             + QStringLiteral("' WHERE FoodbankRef = '") + bank + QStringLiteral("'"));

    PgConnection &c = data.connection();
    Transaction tx(c);
    // One snapshot: the file is the data set of one moment, however long it takes to write.
    if (tx.isOutermost())
        c.execute(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"));

    for (Recordset r = c.query(queries::webAgencies()); !r.eof(); r.MoveNext())
        out.line(QStringLiteral("INSERT INTO tblAgency (FoodbankRef, AgencyID, AgencyRef, "
                                "AgencyName, WEBPassword, WarehouseID, ServiceFeeID, MarkupID, "
                                "Suspended, OrderComments) VALUES ('")
                 + bank + QStringLiteral("', ") + number(r[QStringLiteral("AgencyID")])
                 + QStringLiteral(", '") + quoted(r[QStringLiteral("AgencyRef")])
                 + QStringLiteral("', '") + accented(r[QStringLiteral("AgencyName")])
                 + QStringLiteral("', '") + quoted(r[QStringLiteral("WEBPassword")])
                 + QStringLiteral("', ") + number(r[QStringLiteral("WarehouseID")])
                 + QStringLiteral(", ") + number(r[QStringLiteral("ServiceFeeID")])
                 + QStringLiteral(", ") + number(r[QStringLiteral("MarkupID")])
                 + QStringLiteral(", ") + number(r[QStringLiteral("Suspended")])
                 + QStringLiteral(", '") + accented(r[QStringLiteral("OrderComments")])
                 + QStringLiteral("')"));

    for (Recordset r = c.query(queries::categoryRights()); !r.eof(); r.MoveNext())
        out.line(QStringLiteral("INSERT INTO tblAgencyXProdCat (FoodbankRef, AgencyID, "
                                "ProductCatID) VALUES ('")
                 + bank + QStringLiteral("', ") + number(r[QStringLiteral("AgencyID")])
                 + QStringLiteral(", ") + number(r[QStringLiteral("ProductCatID")])
                 + QStringLiteral(")"));

    const QList<qint64> fees = codes(c, QStringLiteral("ServiceFeeID"));
    const QList<qint64> markups = codes(c, QStringLiteral("MarkupID"));
    c.execute(queries::makeInventoryGroups());
    const int feeStride = int(fees.size()) + 1;
    const int markupStride = int(markups.size()) + 1;
    const QList<Amount> feeLines =
        amounts(c, queries::groupServiceFees(feeStride), fees, feeStride);
    const QList<Amount> costLines =
        amounts(c, queries::groupPurchaseCosts(markupStride), markups, markupStride);

    qsizetype nextFee = 0, nextCost = 0;
    for (Recordset g = c.query(queries::inventoryGroups()); !g.eof(); g.MoveNext()) {
        const qint64 gk = g[QStringLiteral("gk")].toLong();
        const QString warehouse = number(g[QStringLiteral("WarehouseID")]);
        const QString product = number(g[QStringLiteral("ProductID")]);
        const QString category = number(g[QStringLiteral("ProductCatID")]);
        out.line(QStringLiteral("INSERT INTO tblInventory (FoodbankRef, WarehouseID, ProductID, "
                                "ProductRef, ProductName, ProductCatID, ProductCatName, Quantity, "
                                "Storage, SecHarvType, UM, Packing, UnitWeight) VALUES ('")
                 + bank + QStringLiteral("', ") + warehouse + QStringLiteral(", ") + product
                 + QStringLiteral(", '") + accented(g[QStringLiteral("ProductRef")])
                 + QStringLiteral("','") + accented(g[QStringLiteral("ProductName")])
                 + QStringLiteral("', ") + category + QStringLiteral(",'")
                 + quoted(g[QStringLiteral("ProductCatName")]) + QStringLiteral("', ")
                 + number(g[QStringLiteral("Quantity")]) + QStringLiteral(", '")
                 + quoted(g[QStringLiteral("Storage")]) + QStringLiteral("', '")
                 + quoted(g[QStringLiteral("SecHarvType")]) + QStringLiteral("', '")
                 + accented(g[QStringLiteral("UM")]) + QStringLiteral("', '")
                 + accented(g[QStringLiteral("Packing")]) + QStringLiteral("', ")
                 + number(g[QStringLiteral("UnitWeight")]) + QStringLiteral(")"));
        const QString group = QStringLiteral("VALUES ('") + bank + QStringLiteral("', ") + warehouse
                              + QStringLiteral(", ") + product + QStringLiteral(", ") + category
                              + QStringLiteral(", ");
        for (; nextFee < feeLines.size() && feeLines[nextFee].group == gk; ++nextFee)
            out.line(QStringLiteral("INSERT INTO tblInventoryXSFee (FoodbankRef, WarehouseID, "
                                    "ProductID, ProductCatID, ServiceFeeID, ServiceFee) ")
                     + group + QString::number(feeLines[nextFee].code) + QStringLiteral(", ")
                     + feeLines[nextFee].text + QStringLiteral(")"));
        for (; nextCost < costLines.size() && costLines[nextCost].group == gk; ++nextCost)
            out.line(QStringLiteral("INSERT INTO tblInventoryXPCost (FoodbankRef, WarehouseID, "
                                    "ProductID, ProductCatID, MarkupID, PurchaseCost) ")
                     + group + QString::number(costLines[nextCost].code) + QStringLiteral(", ")
                     + costLines[nextCost].text + QStringLiteral(")"));
    }
    tx.commit();

    out.line(QStringLiteral("**ENDENDEND**"));
    out.line(QString());
    out.flush();
    if (!file.commit())
        throw ExchangeError(QStringLiteral("The outbound file %1 cannot be written: %2")
                                .arg(path, file.errorString()));
    return path;
}

void RunInventoryFile(clsDataServer &data, Dialogs &dialogs)
{
    ui::RunReport report;
    report.failureIcon = Dialogs::Icon::None;
    report.describe = [](std::exception_ptr failure) { return failureText(failure); };
    ui::runLongAndReport(
        dialogs, QStringLiteral("Inventory File"), QStringLiteral("Creating Outbound File ..."),
        [&](ui::RunProgress &) {
            UnattendedDialogs unattended;
            const std::unique_ptr<clsDataServer> worker = data.openWorker(unattended);
            CreateOutboundFile(*worker);
        },
        report);
}

} // namespace quiv::console::weborders
