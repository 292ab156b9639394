#include "console/maintenance/modMaintenance.h"

#include "console/core/Program.h"
#include "console/maintenance/modExecuteFile.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/PostingLock.h"
#include "dataserver/Recordset.h"
#include "dataserver/SettingsLock.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/MaintenanceStock.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/UnattendedDialogs.h"
#include "platform/settings/Settings.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/LongRun.h"

#include <QDate>
#include <QLocale>
#include <QStringList>

#include <functional>
#include <memory>

namespace quiv::console {
namespace {

const QString kContinue = QStringLiteral("\r\n\r\nDo you want to continue?");

// A run over many rows works on a thread of its own, with a data server over its own
// connection, all in one transaction on it, while the window stays alive behind a progress
// dialog; Cancel rolls it back. The outcome is reported once: `doneText` after success.
void runMaintenance(clsDataServer &data, Dialogs &dialogs, const QString &title,
                    const QString &doneText, Dialogs::Icon doneIcon,
                    const std::function<void(clsDataServer &, ui::RunProgress &)> &work)
{
    ui::RunReport report;
    report.doneText = doneText;
    report.doneIcon = doneIcon;
    report.failureIcon = Dialogs::Icon::None;
    report.describe = [](std::exception_ptr failure) { return failureText(failure); };
    ui::runLongAndReport(
        dialogs, title, title + QStringLiteral(" ..."),
        [&](ui::RunProgress &progress) {
            // Nobody can answer a question from the worker's open
            // transaction: a member that asks takes the safe answer.
            UnattendedDialogs unattended;
            const std::unique_ptr<clsDataServer> worker = data.openWorker(unattended);
            progress.setCanceller(worker->connection().canceller());
            progress.checkpoint();
            work(*worker, progress);
        },
        report);
}

// Order lines per statement of Update SumInventory: small enough that progress moves and a
// cancel is heard often, large enough that the statements cost little.
constexpr qint64 kSumInventoryChunk = 2000;

bool isMaintenanceUser(const QString &userName, const QString &maintenanceUser)
{
    return !maintenanceUser.isEmpty() && userName == maintenanceUser;
}

const char *const kPalletSetup[] = {
    "UPDATE tblFoodbank SET ARStatementsFile = 'rptARStatementsByTransaction.rpt' "
    "WHERE ARStatementsFile = ''",
    "UPDATE tblFoodbank SET PrintOnRelease = 'rptPickingList1a.rpt' WHERE PrintOnRelease = ''",
    "UPDATE tblLogTransfer SET Closed = 1",
    // One dock location per warehouse, however often the command runs.
    "INSERT INTO tblLocation (WarehouseID, LocationRef, LocationName, LocationType) "
    "SELECT w.WarehouseID, 'DOCK1' || w.WarehouseRef, 'DOCK1' || w.WarehouseRef, 'BULK' "
    "FROM tblWarehouse w WHERE NOT EXISTS (SELECT 1 FROM tblLocation l "
    "WHERE l.WarehouseID = w.WarehouseID AND l.LocationRef = 'DOCK1' || w.WarehouseRef)",
    "UPDATE tblWarehouse SET DefaultLocationID = (SELECT min(l.LocationID) FROM tblLocation l "
    "WHERE l.LocationRef = 'DOCK1' || tblWarehouse.WarehouseRef "
    "AND l.WarehouseID = tblWarehouse.WarehouseID)",
    "INSERT INTO tblProductXWH (ProductID, WarehouseID, Inactive, DefaultPickLocID, CanAllocate, "
    "OOLList, ShoppingList) "
    "SELECT p.ProductID, w.WarehouseID, p.Inactive, w.DefaultLocationID, 1, "
    "CASE WHEN p.ShoppingList <> 0 THEN 1 ELSE 0 END, "
    "CASE WHEN p.ShoppingList <> 0 THEN 1 ELSE 0 END "
    "FROM tblProduct p CROSS JOIN tblWarehouse w WHERE NOT EXISTS (SELECT 1 FROM tblProductXWH x "
    "WHERE x.ProductID = p.ProductID AND x.WarehouseID = w.WarehouseID)",
    "UPDATE tblProduct SET HiValue = 9999 WHERE HiValue = 0 OR HiValue IS NULL",
    "UPDATE tblProduct SET QtyPerPallet = 9999 WHERE QtyPerPallet = 0 OR QtyPerPallet IS NULL",
};

} // namespace

QString maintenanceUserName()
{
    return settings::getSetting(kProgramTitle, QStringLiteral("Settings"),
                                QStringLiteral("MaintenanceUserName"));
}

void EnableDisableLogins(clsSYSServer &sys, Dialogs &dialogs)
{
    try {
        Recordset r;
        sys.GetRst_SYS(QStringLiteral("SELECT LoginsDisabled FROM tblSystem1 ORDER BY SysID"), r);
        if (r.eof())
            return;
        if (r.Fields(0).toDouble() != 0) {
            if (!dialogs.askYesNo(QStringLiteral("Do you want to Enable Logins?")))
                return;
            sys.Execute_SQL(QStringLiteral("UPDATE tblSystem1 SET LoginsDisabled = 0"));
            dialogs.inform(QStringLiteral("Users may now login!"));
        } else {
            if (!dialogs.askYesNo(QStringLiteral("Do you want to Disable Logins?")))
                return;
            sys.Execute_SQL(QStringLiteral("UPDATE tblSystem1 SET LoginsDisabled = 1"));
            dialogs.inform(QStringLiteral("Users will not be able to login to Orvindale until you "
                                          "run this program again!"));
        }
    } catch (const DataServerError &e) {
        showError(dialogs, e);
    }
}

void ResetARToGLFlag(clsDataServer &data, Dialogs &dialogs)
{
    if (!dialogs.askYesNoDefaultNo(QStringLiteral("This will delete the AR to GL lines waiting "
                                                  "to post and reset the AR to GL Process Flag!")
                                   + kContinue))
        return;
    try {
        PgConnection &c = data.connection();
        Transaction tx(c);
        if (!tryPostingLockForTransaction(c)) {
            tx.rollback();
            dialogs.inform(QStringLiteral("Someone is running Post AR To GL or posting a deposit! "
                                          "The AR to GL Process Flag was not reset."));
            return;
        }
        c.execute(QStringLiteral("DELETE FROM tblGLInterface; DELETE FROM tblGLInterfaceSrc"));
        c.execute(QStringLiteral("UPDATE tblFoodBank SET ARToGLInProcess = 0, "
                                 "ARToGLHolder = NULL, ARToGLTaken = NULL"));
        tx.commit();
    } catch (const DataServerError &e) {
        showError(dialogs, e);
        return;
    }
    dialogs.inform(QStringLiteral("AR to GL Process Flag Reset!"));
}

void SetLastDonation(clsDataServer &data, Dialogs &dialogs)
{
    if (!dialogs.askYesNo(QStringLiteral("This action will set the Last Donation date for ALL "
                                         "Donors!")
                          + kContinue))
        return;
    runMaintenance(data, dialogs, QStringLiteral("Set Last Donation"),
                   QStringLiteral("All Donor's Last Donation field have been updated!"),
                   Dialogs::Icon::Warning, [](clsDataServer &worker, ui::RunProgress &) {
                       Transaction tx(worker.connection());
                       worker.Update_LastDonation(0);
                       tx.commit();
                   });
}

void UpdateSumInventory(clsDataServer &data, Dialogs &dialogs)
{
    const QDate cutOff = QDate::currentDate().addDays(-700);
    runMaintenance(
        data, dialogs, QStringLiteral("Update SumInventory"),
        QStringLiteral("Update SumInventory complete!"), Dialogs::Icon::None,
        [&](clsDataServer &worker, ui::RunProgress &progress) {
            PgConnection &c = worker.connection();
            Transaction tx(c);
            // The lines whose value differs, numbered, then written a slice at a time so that the
            // window can show how far the run has come.
            const qint64 lines = c.execute(QStringLiteral(R"(
CREATE TEMPORARY TABLE quiv_suminventory ON COMMIT DROP AS
SELECT row_number() OVER (ORDER BY s.OrderDetID) AS n, s.OrderDetID, s.SumInvToPost
FROM (
  SELECT od.OrderDetID, od.SumInventory,
         CAST(CASE WHEN pc.UseDVPerPound <> 0 THEN SUM(d.Quantity * d.Weight * ld.DVPerPound)
                   ELSE SUM(d.Quantity * ld.DonorValue) END AS numeric(19,4)) AS SumInvToPost
  FROM tblLogDetDet d
  INNER JOIN tblLogDet ld ON ld.ProductID = d.ProductID AND ld.ProductCatID = d.ProductCatID
                         AND ld.LogID = d.LogID
  INNER JOIN tblOrderDet od ON od.OrderDetID = d.OrderDetID
  INNER JOIN tblOrder o ON o.OrderID = od.OrderID
  INNER JOIN tblProduct p ON p.ProductID = ld.ProductID
  INNER JOIN tblProductCat pc ON pc.ProductCatID = p.ProductCatID
  WHERE o.PickedUp <> 0 AND o.ConfirmedDate < $1
  GROUP BY od.OrderDetID, od.SumInventory, pc.UseDVPerPound) s
WHERE s.SumInvToPost <> s.SumInventory
)"),
                                           {Variant(cutOff)});
            progress.checkpoint();
            c.execute(QStringLiteral("ALTER TABLE quiv_suminventory ADD PRIMARY KEY (n); "
                                     "ANALYZE quiv_suminventory"));
            progress.setMaximum(lines);
            progress.setLabel(
                QStringLiteral("Updating %1 order lines ...").arg(QLocale().toString(lines)));
            for (qint64 done = 0; done < lines; done += kSumInventoryChunk) {
                progress.checkpoint();
                c.execute(
                    QStringLiteral(
                        "UPDATE tblOrderDet SET SumInventory = t.SumInvToPost, "
                        "GLPostedInventory = t.SumInvToPost FROM quiv_suminventory t "
                        "WHERE tblOrderDet.OrderDetID = t.OrderDetID AND t.n > $1 AND t.n <= $2"),
                    {done, done + kSumInventoryChunk});
                progress.setValue(qMin(done + kSumInventoryChunk, lines));
            }
            progress.checkpoint();
            tx.commit();
        });
}

void SetPalletIDsByWarehouse(clsDataServer &data, Dialogs &dialogs, const QString &userName,
                             const QString &maintenanceUser)
{
    if (!isMaintenanceUser(userName, maintenanceUser))
        return;
    const QString caution = QStringLiteral("CAUTION - This will cook the database!");
    if (!dialogs.askYesNoDefaultNo(caution + kContinue, caution))
        return;

    runMaintenance(
        data, dialogs, QStringLiteral("Set Pallet IDs by Warehouse"), QStringLiteral("Completed !"),
        Dialogs::Icon::None, [](clsDataServer &worker, ui::RunProgress &progress) {
            PgConnection &c = worker.connection();
            Transaction tx(c);
            lockSettingsAlone(c); // the switches change under no save
            // The switches and the counter, then the pallets numbered by the stock members, then
            // the rest of the set-up.
            QStringList statements{
                QStringLiteral("UPDATE tblFoodbank SET PalletID = 500000, UsePickLocations = 1, "
                               "UseReleaseOrders = 1, UsePickingOrders = 1, UseBarCode = 1"),
                QString()};
            for (const char *statement : kPalletSetup)
                statements.append(QString::fromLatin1(statement));
            progress.setMaximum(statements.size());
            for (int i = 0; i < statements.size(); ++i) {
                progress.checkpoint();
                if (statements[i].isEmpty())
                    MaintenanceStock::numberLoosePallets(c);
                else
                    c.execute(statements[i]);
                progress.setValue(i + 1);
            }
            progress.checkpoint();
            tx.commit();
        });
}

void CreateBlankDatabase(clsDataServer &data, Dialogs &dialogs, const QString &userName,
                         const QString &maintenanceUser, const QString &programDir)
{
    if (!isMaintenanceUser(userName, maintenanceUser))
        return;
    if (!dialogs.askYesNoDefaultNo(QStringLiteral("This action WILL delete all data from many "
                                                  "tables! You will corrupt a live database!")
                                   + kContinue))
        return;
    // Both questions before any statement: the files run as one transaction, which no question
    // may keep waiting.
    QStringList files{programDir + QStringLiteral("/ClearRsANDOs.txt")};
    if (dialogs.askYesNoDefaultNo(QStringLiteral("Do you want to truncate all tables except "
                                                 "products? (No will clear Receipts and Orders "
                                                 "only.)")))
        files << programDir + QStringLiteral("/ClearAll.txt");
    if (RunStatementFiles(data, dialogs, files))
        dialogs.inform(QStringLiteral("Tables Truncated!"));
}

} // namespace quiv::console
