#include "desk/common/PrinterChoice.h"

#include "dataserver/facade/clsDataServer.h"
#include "desk/common/BusinessQuery.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/Settings.h"

#include <QRegularExpression>

#include <optional>

namespace quiv::desk::common {
namespace {

// Asks for one of `rows`, listed under `prompt` a numbered line each ("1) <column a> : <column
// b>"), until the answer is a line number or empty: the row's index, nullopt for empty.
std::optional<int> chooseRow(const Services &s, QString prompt, const QString &title,
                             const Recordset &rows, int a, int b)
{
    const int lines = rows.RecordCount();
    for (int i = 0; i < lines; ++i)
        prompt += QStringLiteral("%1) %2 : %3\n")
                      .arg(i + 1)
                      .arg(rows.value(i, a).toString(), rows.value(i, b).toString());
    for (;;) {
        const QString answer = s.dlg().input(prompt, title, QStringLiteral("1")).trimmed();
        if (answer.isEmpty())
            return std::nullopt;
        bool ok = false;
        const int n = answer.toInt(&ok);
        if (ok && n >= 1 && n <= lines)
            return n - 1;
    }
}

} // namespace

void Get_BCPrinter(const Services &s)
{
    const Recordset mine =
        businessQuery(s,
                      QStringLiteral("SELECT 1 FROM tblUserXBCPrinter WHERE UserName = $1 "
                                     "AND WarehouseID = $2 LIMIT 1"),
                      {s.userName, qint64(s.warehouseID)});
    if (!mine.eof())
        return;
    for (const char *tag : {"ProductTag", "MixedProductTag", "CaseTag", "PalletTag", "LocationTag",
                            "DonorTag", "AgencyTag"})
        Set_BCPrinters(s, QLatin1String(tag), s.dataServer().Get_FieldName(QLatin1String(tag)));
}

void Set_BCPrinters(const Services &s, const QString &tagType, const QString &printerColumn)
{
    // The column is pasted into the statement: a plain column name only.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    if (!plain.match(printerColumn).hasMatch())
        return;
    const Recordset printers = businessQuery(
        s,
        QStringLiteral("SELECT QueueName, Description FROM tblServerPrinter WHERE WarehouseID = $1 "
                       "AND COALESCE(%1, 0) <> 0 ORDER BY ServerPrinterID")
            .arg(printerColumn),
        {qint64(s.warehouseID)});
    const int count = printers.RecordCount();
    if (count < 2)
        return;
    const auto chosen = chooseRow(
        s, QStringLiteral("Select the default printer for ") + tagType + QStringLiteral("s.\n"),
        QStringLiteral("Set Default Bar Code Printer"), printers, 1, 0);
    if (!chosen)
        return;
    businessQuery(
        s,
        QStringLiteral("INSERT INTO tblUserXBCPrinter (UserName, WarehouseID, QueueName, TagType) "
                       "VALUES ($1, $2, $3, $4)"),
        {s.userName, qint64(s.warehouseID), printers.value(*chosen, 0).toString(), tagType});
}

void Set_DefaultWarehouse(Services &s)
{
    const Recordset houses =
        businessQuery(s,
                      QStringLiteral("SELECT WarehouseID, WarehouseRef, WarehouseName "
                                     "FROM tblWarehouse WHERE Inactive = 0 "
                                     "ORDER BY WarehouseID"),
                      {});
    const int count = houses.RecordCount();
    if (count < 2)
        return;
    const auto chosen = chooseRow(s, QStringLiteral("Select a default warehouse.\n"),
                                  QStringLiteral("Set Default Warehouse"), houses, 1, 2);
    if (!chosen)
        return;
    const Recordset house =
        businessQuery(s,
                      QStringLiteral("SELECT WarehouseName, WarehouseID FROM tblWarehouse "
                                     "WHERE WarehouseID = $1"),
                      {houses.value(*chosen, 0)});
    if (house.eof())
        return;
    s.warehouseName = house.Fields(0).toString();
    s.warehouseID = long(house.Fields(1).toLong());
    settings::saveSetting(s.programTitle, QStringLiteral("Settings"), QStringLiteral("WarehouseID"),
                          QString::number(s.warehouseID));
    if (s.warehouseChanged)
        s.warehouseChanged(s.warehouseID, s.warehouseName);
    s.dlg().inform(QStringLiteral("Your default warehouse has been changed."), {},
                   Dialogs::Icon::None);
}

} // namespace quiv::desk::common
