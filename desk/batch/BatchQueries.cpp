#include "desk/batch/BatchQueries.h"

#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/MasterRecordQueries.h"
#include "desk/orders/lists/OrderListSQL.h"
#include "desk/receiving/lists/ReceiptViews.h"
#include "platform/text/TextFormats.h"

namespace quiv::desk::batch::queries {

Recordset settings(PgConnection &c) { return common::foodBankSettings(c); }

bool isOn(const Recordset &settings, const char *column)
{
    if (settings.eof())
        return false;
    const Variant v = settings.Fields(QLatin1String(column));
    return !v.isNull() && !v.isEmpty() && !v.toString().trimmed().isEmpty() && v.toDouble() != 0;
}

QString confirmReceiptsList(clsDataServer &data)
{
    return receiving::Get_ReceiptSQL(data, QStringLiteral("LogHdrSum"))
           + QStringLiteral(" AND tblLog.PrintedReceipt <> 0 "
                            "AND tblLog.LogConfirmed = 0 "
                            "AND (tblLog.LogType = 'Receipt' OR tblLog.LogType = 'DebitMemo')");
}

QString receivePreReceiptsList(qint64 warehouseID, bool useBarcode)
{
    return QStringLiteral("SELECT tblLog.DonorID, tblLog.LogID, tblDonor.DonorRef, "
                          "tblDonor.DonorName, tblWarehouse.WarehouseName, tblLog.LogRef, "
                          "tblLog.LogDate "
                          "FROM tblWarehouse INNER JOIN tblLog "
                          "ON tblWarehouse.WarehouseID = tblLog.WarehouseID "
                          "INNER JOIN tblDonor ON tblLog.DonorID = tblDonor.DonorID "
                          "INNER JOIN tblLogDetDet ON tblLog.LogID = tblLogDetDet.LogID "
                          "WHERE tblLog.LogType = 'PreReceipt' AND tblLog.WarehouseID = ")
           + sql::number(warehouseID)
           + (useBarcode ? QStringLiteral(" AND tblLogDetDet.PalletID <> 0") : QString())
           + QStringLiteral(" GROUP BY tblLog.DonorID, tblLog.LogID, tblDonor.DonorRef, "
                            "tblDonor.DonorName, tblWarehouse.WarehouseName, tblLog.LogRef, "
                            "tblLog.LogDate");
}

QString agencyPickupsList(clsDataServer &data)
{
    return receiving::Get_ReceiptSQL(data, QStringLiteral("LogHdrSum"))
           + QStringLiteral(" AND tblLog.EntryOrigin = 'OWWAgencyPickup' "
                            "AND tblLog.LogConfirmed = 0 "
                            "AND tblLog.LogType = 'PreReceipt'");
}

QString confirmOrdersList(const orders::OrderListOptions &options, const QDate &dueBy)
{
    QString s = orders::OrderListSQL(QStringLiteral("OrderHdrSum"), 0, 0, 0, options);
    if (!options.useDeliverOrders)
        s += QStringLiteral(" WHERE tblOrder.Pickedup = 0 AND ") + orders::kShipViaCondition
             + QLatin1Char(' ');
    else
        // With the delivery step an order is due for confirmation once it was set delivered
        // or picked up: the deliver batch stamps DeliveredPUDate, and only the confirmation
        // sets PickedUp.
        s += QStringLiteral(" WHERE tblOrder.ConfirmedDate IS NULL AND ")
             + orders::kShipViaCondition
             + QStringLiteral("  AND (tblOrder.DeliveredPUDate IS NOT NULL "
                              "OR tblOrder.Pickedup <> 0) ");
    if (options.usePickingOrders)
        s += QStringLiteral(" AND tblOrder.PickedCompleteDate IS NOT NULL");
    // The end of the day, in the form the list's "Change Date" replaces.
    QString day = sql::date(dueBy);
    day.chop(1);
    return s + QStringLiteral(" AND tblOrder.PickUpDate <= ") + day + QStringLiteral(" 23:59:00' ");
}

qint64 confirmReceipt(PgConnection &c, qint64 logID, const QDateTime &when)
{
    // Every header of the reference at once, with one date; a header confirmed before keeps
    // its date.
    return c.execute(
        QStringLiteral("UPDATE tblLog SET PrintedReceipt = 1, PrintFlag = 1, LogConfirmed = 1, "
                       "ConfirmedDate = $2 WHERE LogConfirmed = 0 AND LogRef = "
                       "(SELECT LogRef FROM tblLog WHERE LogID = $1 AND LogConfirmed = 0 "
                       "AND LogType IN ('Receipt', 'DebitMemo'))"),
        {Variant(logID), Variant(when)});
}

std::optional<LockedReceipt> lockedPreReceipt(clsDataServer &data, qint64 warehouseID)
{
    Recordset r = data.connection().query(
        QStringLiteral("SELECT tblLog.LogRef, tblRecordLocks.KeyField1 FROM tblRecordLocks "
                       "JOIN tblLog ON CAST(tblLog.LogID AS text) = "
                       "trim(CAST(tblRecordLocks.KeyField1 AS text)) "
                       "WHERE tblRecordLocks.TableName = 'tblLog' AND tblLog.WarehouseID = $1 "
                       "AND tblLog.LogType = 'PreReceipt' "
                       "ORDER BY tblRecordLocks.DateLocked, tblLog.LogID"),
        {Variant(warehouseID)});
    // Seldom more than a few; each is asked whether its holder is still there.
    for (; !r.eof(); r.MoveNext()) {
        const QString holder =
            data.liveLockHolder(QStringLiteral("tblLog"), r.Fields(1).toString());
        if (!holder.isEmpty())
            return LockedReceipt{r.Fields(0).toString(), holder};
    }
    return std::nullopt;
}

std::optional<Unpalleted> unpalleted(PgConnection &c, qint64 logID)
{
    const Recordset r =
        c.query(QStringLiteral("SELECT tblProduct.ProductRef, tblLog.LogRef FROM tblLogDetDet "
                               "JOIN tblProduct ON tblProduct.ProductID = tblLogDetDet.ProductID "
                               "JOIN tblLog ON tblLog.LogID = tblLogDetDet.LogID "
                               "WHERE tblLogDetDet.PalletID = 0 AND tblLogDetDet.LogID = $1 "
                               "GROUP BY tblProduct.ProductRef, tblLog.LogRef "
                               "HAVING SUM(tblLogDetDet.Quantity) IS NOT NULL "
                               "ORDER BY tblProduct.ProductRef LIMIT 1"),
                {Variant(logID)});
    if (r.eof())
        return std::nullopt;
    return Unpalleted{r.Fields(0).toString(), r.Fields(1).toString()};
}

void markPrinted(PgConnection &c, const QList<qint64> &logIDs)
{
    QStringList keys;
    for (qint64 id : logIDs)
        keys.append(sql::number(id));
    c.execute(QStringLiteral("UPDATE tblLog SET PrintedReceipt = 1, PrintFlag = 1 "
                             "WHERE LogID = ANY (CAST($1 AS integer[]))"),
              {QLatin1Char('{') + keys.join(QLatin1Char(',')) + QLatin1Char('}')});
}

std::optional<QDateTime> openAgencyPickup(PgConnection &c, qint64 logID)
{
    const Recordset r = c.query(QStringLiteral("SELECT LogDate FROM tblLog WHERE LogID = $1 "
                                               "AND EntryOrigin = 'OWWAgencyPickup' "
                                               "AND LogConfirmed = 0 AND LogType = 'PreReceipt'"),
                                {Variant(logID)});
    if (r.eof())
        return std::nullopt;
    return r.Fields(0).isNull() ? QDateTime() : r.Fields(0).toDate();
}

std::optional<OrderState> orderState(PgConnection &c, qint64 orderID)
{
    const Recordset r = c.query(
        QStringLiteral("SELECT AgencyID, PickUpDate, PickedUp <> 0 AND ConfirmedDate IS NOT NULL "
                       "FROM tblOrder WHERE OrderID = $1"),
        {Variant(orderID)});
    if (r.eof())
        return std::nullopt;
    return OrderState{r.Fields(0).toLong(),
                      r.Fields(1).isNull() ? QDateTime() : r.Fields(1).toDate(),
                      r.Fields(2).toBool()};
}

bool movePickupDate(PgConnection &c, qint64 orderID, const QDate &day, bool overridden,
                    const QString &userName, const QDateTime &now)
{
    // The general-ledger date stays the one the confirmation wrote.
    if (c.execute(QStringLiteral("UPDATE tblOrder SET ConfirmedDate = $2, PickUpDate = $2 "
                                 "WHERE OrderID = $1 AND PickedUp <> 0"),
                  {Variant(orderID), Variant(day.startOfDay())})
        != 1)
        return false;
    if (overridden)
        c.execute(QStringLiteral("INSERT INTO tblOrderAudit (UserName, AuditDate, EditMode, "
                                 "UComments, OrderID, OrderRef) SELECT $1, $2, "
                                 "'Pickup Date Override', $3, OrderID, OrderRef FROM tblOrder "
                                 "WHERE OrderID = $4"),
                  {userName, Variant(now),
                   QStringLiteral("Pickup date ") + text::paddedDate(day)
                       + QStringLiteral(" in a closed period"),
                   Variant(orderID)});
    return true;
}

} // namespace quiv::desk::batch::queries
