/*
 * Adds numbered pallet rows for a product, then prints tags for the product's unprinted pallets
 * and marks them printed. The Printed column links the two halves: new rows are found again by it,
 * together with rows an earlier run left unprinted. The list of pallet numbers is fixed before
 * printing, and both the label query and the final update use that same list.
 */
#include "desk/receiving/common/PalletTags.h"

#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/Dialogs.h"

#include <QStringList>

namespace quiv::desk::receiving {

namespace {
// Thrown inside the unit of work so that perform is left by an exception, and caught just outside
// it, where the message is shown.
struct CounterNotSet
{};
} // namespace

bool Create_PalletTags(const ReceiptServices &s, int count, long warehouseID, long logID,
                       long productID, long productCatID)
{
    clsDataServer &data = s.common.dataServer();
    PgConnection &c = data.connection();
    const QString user = s.common.userName;

    // The new pallets come in one unit: a counter that is not set up leaves none made.
    try {
        perform(c, [&] {
            for (int i = 0; i < count; ++i) {
                Variant ref;
                data.Get_NewRef(QStringLiteral("PALLETID"), ref);
                const qint64 pallet = ref.toLong();
                // Pallet numbers start at 100000; a lower one means that the counter is not set
                // up. The check comes before the insert, and the throw also gives up the rows
                // inserted earlier in the loop.
                if (pallet < 100000)
                    throw CounterNotSet{};
                c.execute(QStringLiteral("INSERT INTO tblPallet (UserName, PalletID, DateCreated, "
                                         "LogID, ProductID, ProductCatID, PalletIDBC, WarehouseID) "
                                         "VALUES ($1, $2, LOCALTIMESTAMP(3), $3, $4, $5, '', $6)"),
                          {user, pallet, Variant(qint64(logID)), Variant(qint64(productID)),
                           Variant(qint64(productCatID)), Variant(qint64(warehouseID))});
            }
        });
    } catch (const CounterNotSet &) {
        s.common.dlg().inform(QStringLiteral("PalletID needs to be set in tblFoodbank. Contact the "
                                             "ZARN person assigned to your bar code "
                                             "implementation!"),
                              {}, Dialogs::Icon::Critical);
        return false;
    }

    // The job is the product's pallets unprinted now; exactly those are marked afterwards.
    Recordset unprinted =
        c.query(QStringLiteral("SELECT DISTINCT PalletID FROM tblPallet WHERE Printed = 0 AND "
                               "WarehouseID = $1 AND COALESCE(LogID, 0) = $2 AND ProductID = $3 "
                               "AND PalletID <> 0 ORDER BY PalletID"),
                {Variant(qint64(warehouseID)), Variant(qint64(logID)), Variant(qint64(productID))});
    QStringList job;
    for (; !unprinted.eof(); unprinted.MoveNext())
        job << sql::number(unprinted.Fields(0).toLong());
    // With no pallets the list below would read "IN ()", which is not valid SQL. Nothing to print
    // counts as success.
    if (job.isEmpty())
        return true;
    // The column carries its table name because the condition also goes into the joined label
    // query, where PalletID must not be ambiguous.
    const QString inJob =
        QStringLiteral("tblPallet.PalletID IN (") + job.join(QLatin1Char(',')) + QLatin1Char(')');
    // Without a receipt the join to tblDonor finds no row, so a fixed text takes the place of the
    // donor's name.
    const QString donor =
        logID == 0 ? QStringLiteral("'MassPickup'") : QStringLiteral("tblDonor.DonorName");
    const QString tags =
        QStringLiteral("SELECT DISTINCT tblWarehouse.WarehouseID, tblWarehouse.WarehouseRef, "
                       "tblPallet.PalletID, tblPallet.ProductID, tblProduct.ProductName, "
                       "tblProduct.ProductRef, tblDonor.DonorRef, %1 AS DonorName, tblLog.LogRef, "
                       "tblProduct.QtyPerPallet, tblProduct.HIValue, tblLogDet.ReceivedDate, "
                       "tblLogDet.ExpireDate FROM tblPallet "
                       "JOIN tblWarehouse ON tblWarehouse.WarehouseID = tblPallet.WarehouseID "
                       "JOIN tblProduct ON tblProduct.ProductID = tblPallet.ProductID "
                       "LEFT JOIN tblLog ON tblLog.LogID = tblPallet.LogID "
                       "LEFT JOIN tblDonor ON tblDonor.DonorID = tblLog.DonorID "
                       "LEFT JOIN tblLogDet ON tblLogDet.LogID = tblPallet.LogID AND "
                       "tblLogDet.ProductID = tblPallet.ProductID AND "
                       "tblLogDet.ProductCatID = tblPallet.ProductCatID "
                       "WHERE tblPallet.WarehouseID = ")
            .arg(donor)
        + sql::number(qint64(warehouseID)) + QStringLiteral(" AND ") + inJob
        + QStringLiteral(" ORDER BY tblPallet.PalletID");
    QString type = QStringLiteral("PalletTag");
    // Leaving here keeps the pallets with Printed = 0, so the next call for the same product,
    // receipt and warehouse prints them again.
    if (!data.Print_Label(user, type, tags))
        return false;
    c.execute(QStringLiteral("UPDATE tblPallet SET Printed = 1 WHERE Printed = 0 AND ") + inJob);
    return true;
}

} // namespace quiv::desk::receiving
