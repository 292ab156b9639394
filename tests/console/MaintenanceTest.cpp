#include "console/core/Program.h"
#include "console/maintenance/modExecuteFile.h"
#include "console/maintenance/modMaintenance.h"
#include "dataserver/PgConnection.h"
#include "dataserver/PostingLock.h"
#include "platform/settings/Settings.h"
#include "tests/console/AdminFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::console;
using namespace quiv::test;

namespace {

class Maintenance : public AdminDb
{
protected:
    void SetUp() override { prepare(true); }

    qint64 number(const QString &sql, const QList<Variant> &params = {})
    {
        return dataValue(sql, params).toLong();
    }
    QString text(const QString &sql) { return dataValue(sql).toString(); }

    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString dir = db.configDir() + QStringLiteral("/program");
        QDir().mkpath(dir);
        QFile f(dir + QLatin1Char('/') + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        return dir;
    }
};

TEST_F(Maintenance, ExecuteTextFileRunsUpToTheFirstEmptyLine)
{
    db.data_db().execute(QStringLiteral("CREATE TABLE tblT (n integer)"));
    const QString dir = writeFile(QStringLiteral("ExecuteFile.txt"),
                                  "INSERT INTO tblT VALUES (1)\nINSERT INTO tblT VALUES (2)\n\n"
                                  "INSERT INTO tblT VALUES (3)\n");
    ExecuteTextFile(*data, dialogs, dir);
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(n::text, ',' ORDER BY n) FROM tblT")),
              QStringLiteral("1,2"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("File Loaded!")});
}

TEST_F(Maintenance, ExecuteTextFileIsAllOrNothingAndNamesTheFailingStatement)
{
    db.data_db().execute(QStringLiteral("CREATE TABLE tblT (n integer)"));
    const QString dir =
        writeFile(QStringLiteral("ExecuteFile.txt"), "INSERT INTO tblT VALUES (1)\n"
                                                     "INSERT INTO tblNowhere VALUES (2)\n"
                                                     "INSERT INTO tblT VALUES (3)\n");
    ExecuteTextFile(*data, dialogs, dir);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblT")), 0);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(
        dialogs.texts()[0].contains(QStringLiteral("\r\nINSERT INTO tblNowhere VALUES (2)")))
        << dialogs.texts()[0].toStdString();
    EXPECT_FALSE(dialogs.wasShown(QStringLiteral("File Loaded!")));
    // The connection is usable afterwards.
    ExecuteTextFile(*data, dialogs,
                    writeFile(QStringLiteral("ExecuteFile.txt"), "INSERT INTO tblT VALUES (4)\n"));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblT")), 1);
}

TEST_F(Maintenance, CreateBlankDatabaseRunsTheSitesFilesForTheMaintenanceUserOnly)
{
    db.data_db().execute(QStringLiteral("CREATE TABLE tblT (n integer); "
                                        "INSERT INTO tblT VALUES (1), (2), (3)"));
    writeFile(QStringLiteral("ClearRsANDOs.txt"), "DELETE FROM tblT WHERE n = 1\n");
    const QString dir = writeFile(QStringLiteral("ClearAll.txt"), "DELETE FROM tblT\n");

    CreateBlankDatabase(*data, dialogs, QStringLiteral("Keeper"), QStringLiteral("keeper"), dir);
    EXPECT_TRUE(dialogs.shown().isEmpty());

    dialogs.queueYes();
    dialogs.queueNo(); // receipts and orders only
    CreateBlankDatabase(*data, dialogs, QStringLiteral("keeper"), QStringLiteral("keeper"), dir);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblT")), 2);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Tables Truncated!"));

    // Both files or neither: a failure in the second undoes the first.
    db.data_db().execute(QStringLiteral("INSERT INTO tblT VALUES (7)"));
    writeFile(QStringLiteral("ClearAll.txt"), "DELETE FROM tblT\nDELETE FROM tblGone\n");
    dialogs.queueYes();
    dialogs.queueYes();
    CreateBlankDatabase(*data, dialogs, QStringLiteral("keeper"), QStringLiteral("keeper"), dir);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblT")), 3);
    EXPECT_NE(dialogs.texts().last(), QStringLiteral("Tables Truncated!"));
    // The destructive questions default to No.
    for (const auto &shown : dialogs.shown())
        if (shown.kind != ScriptedDialogs::Shown::Inform) {
            EXPECT_EQ(shown.kind, ScriptedDialogs::Shown::YesNoDefaultNo)
                << shown.text.toStdString();
        }

    writeFile(QStringLiteral("ClearAll.txt"), "DELETE FROM tblT\n");
    dialogs.queueYes();
    dialogs.queueYes();
    CreateBlankDatabase(*data, dialogs, QStringLiteral("keeper"), QStringLiteral("keeper"), dir);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblT")), 0);
}

class PalletIDs : public Maintenance
{
protected:
    void SetUp() override
    {
        Maintenance::SetUp();
        db.data_db().execute(QStringLiteral(R"(
INSERT INTO tblWarehouse (WarehouseID, WarehouseRef, WarehouseName) VALUES (1, 'W1', 'One'),
  (2, 'W2', 'Two');
INSERT INTO tblLocation (LocationID, WarehouseID, LocationRef, LocationName) VALUES
  (10, 1, 'A1', 'A1');
INSERT INTO tblProduct (ProductID, ProductRef, ProductCatID, HiValue, QtyPerPallet, ShoppingList)
  VALUES (1, 'P1', 1, 0, NULL, 1), (2, 'P2', 1, 12, 40, 0);
INSERT INTO tblLog (LogID, LogRef, LogType) VALUES (1, 'R1', 'Receipt'), (2, 'R2', 'PreReceipt');
INSERT INTO tblLogDetDet (LogDetDetID, LogID, ProductID, ProductCatID, WarehouseID, LocationID,
  PalletID, Quantity, OrderDetID) VALUES
  (1, 1, 1, 1, 1, 10, 0, 5, 0),
  (2, 1, 1, 1, 1, 10, 0, 3, 77),
  (3, 1, 1, 1, 1, 10, 0, 2, 0),
  (4, 1, 2, 1, 1, 10, 0, 1, 0),
  (5, 2, 1, 1, 1, 10, 0, 9, 0),
  (6, 1, 2, 1, 1, 10, 123, 4, 0);
INSERT INTO tblLogTransfer (TransferRef, Closed) VALUES ('T1', 0);
UPDATE tblFoodBank SET PalletID = -1, ARStatementsFile = '', PrintOnRelease = 'mine.rpt';
)"));
    }

    QString pallets()
    {
        return text(QStringLiteral("SELECT string_agg(LogDetDetID || ':' || PalletID, ',' "
                                   "ORDER BY LogDetDetID) FROM tblLogDetDet"));
    }
};

TEST_F(PalletIDs, OnlyTheMaintenanceUserRunsIt)
{
    settings::saveSetting(kProgramTitle, QStringLiteral("Settings"),
                          QStringLiteral("MaintenanceUserName"), QStringLiteral("keeper"));
    ASSERT_EQ(maintenanceUserName(), QStringLiteral("keeper"));
    const QString before = pallets();
    for (const char *user : {"Keeper", "someone"}) {
        SetPalletIDsByWarehouse(*data, dialogs, QLatin1String(user), maintenanceUserName());
        SetPalletIDsByWarehouse(*data, dialogs, QLatin1String(user), QString());
    }
    SetPalletIDsByWarehouse(*data, dialogs, QString(), QString());
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(pallets(), before);

    SetPalletIDsByWarehouse(*data, dialogs, QStringLiteral("keeper"), maintenanceUserName());
    ASSERT_EQ(dialogs.shown().size(), 1); // answered No
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("CAUTION - This will cook the database!"));
    EXPECT_EQ(pallets(), before);
}

TEST_F(PalletIDs, NumbersThePalletsAndSetsUpTheWarehousesOnce)
{
    dialogs.queueYes();
    SetPalletIDsByWarehouse(*data, dialogs, QStringLiteral("keeper"), QStringLiteral("keeper"));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Completed !"));
    // Counter at 500000, then one pallet per product, location and commitment: committed and
    // free rows at one location differ; pre-receipts and numbered rows keep theirs.
    EXPECT_EQ(pallets(), QStringLiteral("1:500001,2:500002,3:500001,4:500003,5:0,6:123"));
    EXPECT_EQ(text(QStringLiteral("SELECT PalletID || ',' || UsePickLocations || UseReleaseOrders "
                                  "|| UsePickingOrders || UseBarCode || ',' || ARStatementsFile "
                                  "|| ',' || PrintOnRelease FROM tblFoodBank")),
              QStringLiteral("500003,1111,rptARStatementsByTransaction.rpt,mine.rpt"));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblLogTransfer WHERE Closed = 0")), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(w.WarehouseRef || ':' || l.LocationRef || "
                                  "':' || l.LocationType, ',' ORDER BY w.WarehouseID) FROM "
                                  "tblWarehouse w JOIN tblLocation l ON l.LocationID = "
                                  "w.DefaultLocationID")),
              QStringLiteral("W1:DOCK1W1:BULK,W2:DOCK1W2:BULK"));
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(ProductID || '/' || WarehouseID || ':' || "
                                  "OOLList || ShoppingList || CanAllocate, ',' ORDER BY "
                                  "ProductID, WarehouseID) FROM tblProductXWH")),
              QStringLiteral("1/1:111,1/2:111,2/1:001,2/2:001"));
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(HiValue || '/' || QtyPerPallet, ',' ORDER "
                                  "BY ProductID) FROM tblProduct")),
              QStringLiteral("9999/9999,12/40"));

    // A second run: no second dock location, no pallet number handed out twice.
    db.data_db().execute(QStringLiteral(
        "INSERT INTO tblLogDetDet (LogDetDetID, LogID, ProductID, ProductCatID, WarehouseID, "
        "LocationID, PalletID, Quantity, OrderDetID) VALUES (7, 1, 2, 1, 2, 10, 0, 1, 0)"));
    dialogs.queueYes();
    SetPalletIDsByWarehouse(*data, dialogs, QStringLiteral("keeper"), QStringLiteral("keeper"));
    EXPECT_EQ(pallets(), QStringLiteral("1:500001,2:500002,3:500001,4:500003,5:0,6:123,7:500004"));
    EXPECT_EQ(number(QStringLiteral("SELECT PalletID FROM tblFoodBank")), 500004);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblLocation WHERE LocationRef LIKE "
                                    "'DOCK1%'")),
              2);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblProductXWH")), 4);
}

TEST_F(Maintenance, ResetARToGLAsksAndWaitsForARunningPosting)
{
    db.data_db().execute(QStringLiteral(
        "INSERT INTO tblGLInterface (CompRef, RefNo) VALUES ('001', 'A'), ('001', 'B');"
        "INSERT INTO tblGLInterfaceDet (GLInterfaceID) VALUES (1);"
        "UPDATE tblFoodBank SET ARToGLInProcess = 1"));
    const QString state = QStringLiteral(
        "SELECT (SELECT count(*) FROM tblGLInterface) || ',' || (SELECT count(*) FROM "
        "tblGLInterfaceDet) || ',' || (SELECT ARToGLInProcess FROM tblFoodBank)");

    ResetARToGLFlag(*data, dialogs); // No
    EXPECT_EQ(text(state), QStringLiteral("2,1,1"));

    // A posting still running holds its lock: the flag stays.
    db.data_db().execute(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(postingLockKeySql()));
    dialogs.queueYes();
    ResetARToGLFlag(*data, dialogs);
    EXPECT_EQ(text(state), QStringLiteral("2,1,1"));
    EXPECT_FALSE(dialogs.wasShown(QStringLiteral("AR to GL Process Flag Reset!")));

    // One that was cut off holds nothing.
    db.data_db().execute(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(postingLockKeySql()));
    dialogs.queueYes();
    ResetARToGLFlag(*data, dialogs);
    EXPECT_EQ(text(state), QStringLiteral("0,1,0"));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("AR to GL Process Flag Reset!"));
}

TEST_F(Maintenance, UpdateSumInventoryCancelledHalfwayChangesNothing)
{
    db.data_db().execute(QStringLiteral(R"(
INSERT INTO tblProductCat (ProductCatID, ProductCatName, UseDVPerPound) VALUES (1, 'Each', 0);
INSERT INTO tblProduct (ProductID, ProductRef, ProductCatID) VALUES (1, 'P1', 1);
INSERT INTO tblLog (LogID, LogRef, LogType) VALUES (1, 'R1', 'Receipt');
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, DonorValue, DVPerPound) VALUES
  (1, 1, 1, 2.5, 0);
INSERT INTO tblOrder (OrderID, OrderRef, PickedUp, ConfirmedDate) VALUES
  (1, 'O1', 1, LOCALTIMESTAMP - interval '800 days');
INSERT INTO tblOrderDet (OrderDetID, OrderID, ProductID, ProductCatID, SumInventory)
  SELECT g, 1, 1, 1, 0 FROM generate_series(1, 3000) g;
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, Quantity, Weight, OrderDetID)
  SELECT 1, 1, 1, 2, 1, g FROM generate_series(1, 3000) g;
)"));
    const QString valued =
        QStringLiteral("SELECT count(*) FROM tblOrderDet WHERE SumInventory <> 0 "
                       "OR GLPostedInventory <> 0");
    // Another session holds a line of the run's second slice: the run writes the first slice,
    // then waits; meanwhile the user cancels.
    auto other = PgConnection::connect(db.dataConnect());
    Transaction hold(*other);
    other->execute(QStringLiteral("SELECT 1 FROM tblOrderDet WHERE OrderDetID = 2900 FOR UPDATE"));
    int shownAt = -1;
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *progress = qobject_cast<QProgressDialog *>(w);
            if (!progress || !progress->isVisible() || progress->value() <= 0)
                continue;
            shownAt = progress->value();
            if (auto *cancel = progress->findChild<QPushButton *>())
                cancel->click();
        }
    });
    user.start();
    UpdateSumInventory(*data, dialogs);
    user.stop();
    hold.rollback();
    EXPECT_GT(shownAt, 0);
    EXPECT_LT(shownAt, 3000);
    EXPECT_EQ(number(valued), 0);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                   "Update SumInventory was cancelled. Nothing was changed.")});

    // Run again without hindrance: every line is valued.
    dialogs.clear();
    UpdateSumInventory(*data, dialogs);
    EXPECT_EQ(number(valued), 3000);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblOrderDet WHERE SumInventory = 5")),
              3000);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Update SumInventory complete!")});
}

TEST_F(Maintenance, LoginSwitchFollowsTheFirstConnection)
{
    addConnection();
    db.sys_db().execute(QStringLiteral("UPDATE tblSystem1 SET LoginsDisabled = "
                                       "CASE WHEN SysID = 1 THEN 1 ELSE 0 END"));
    const QString flags = QStringLiteral(
        "SELECT string_agg(LoginsDisabled::text, ',' ORDER BY SysID) FROM tblSystem1");
    dialogs.queueYes();
    EnableDisableLogins(*sys, dialogs);
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Do you want to Enable Logins?"),
                                            QStringLiteral("Users may now login!")}));
    EXPECT_EQ(sysValue(flags).toString(), QStringLiteral("0,0"));

    EnableDisableLogins(*sys, dialogs); // No
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Do you want to Disable Logins?"));
    EXPECT_EQ(sysValue(flags).toString(), QStringLiteral("0,0"));
    dialogs.queueYes();
    EnableDisableLogins(*sys, dialogs);
    EXPECT_EQ(sysValue(flags).toString(), QStringLiteral("1,1"));
}

TEST_F(Maintenance, SetLastDonationAsksWithYesPreselected)
{
    db.data_db().execute(QStringLiteral(
        "INSERT INTO tblDonor (DonorID, DonorRef, LastDonation) VALUES (1, 'D1', '2020-05-01')"));
    const QString last =
        QStringLiteral("SELECT COALESCE(LastDonation::date::text, '-') FROM tblDonor");
    const QString question = QStringLiteral("This action will set the Last Donation date for ALL "
                                            "Donors!\r\n\r\nDo you want to continue?");

    SetLastDonation(*data, dialogs); // No
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, ScriptedDialogs::Shown::YesNo);
    EXPECT_EQ(dialogs.shown()[0].text, question);
    EXPECT_EQ(text(last), QStringLiteral("2020-05-01"));

    dialogs.queueYes();
    SetLastDonation(*data, dialogs);
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("All Donor's Last Donation field have been updated!"));
    EXPECT_EQ(text(last), QStringLiteral("-")); // no received line
}

TEST_F(Maintenance, UpdateSumInventoryValuesOldPickedUpLines)
{
    db.data_db().execute(QStringLiteral(R"(
INSERT INTO tblProductCat (ProductCatID, ProductCatName, UseDVPerPound) VALUES (1, 'Each', 0),
  (2, 'Pounds', 1);
INSERT INTO tblProduct (ProductID, ProductRef, ProductCatID) VALUES (1, 'P1', 1), (2, 'P2', 2);
INSERT INTO tblLog (LogID, LogRef, LogType) VALUES (1, 'R1', 'Receipt');
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, DonorValue, DVPerPound) VALUES
  (1, 1, 1, 2.5, 0), (1, 2, 2, 0, 1.25);
INSERT INTO tblOrder (OrderID, OrderRef, PickedUp, ConfirmedDate) VALUES
  (1, 'O1', 1, LOCALTIMESTAMP - interval '800 days'),
  (2, 'O2', 1, LOCALTIMESTAMP - interval '1 day');
INSERT INTO tblOrderDet (OrderDetID, OrderID, ProductID, ProductCatID, SumInventory) VALUES
  (1, 1, 1, 1, 0), (2, 1, 2, 2, 0), (3, 2, 1, 1, 0);
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, Quantity, Weight, OrderDetID) VALUES
  (1, 1, 1, 4, 1, 1), (1, 2, 2, 2, 3, 2), (1, 1, 1, 1, 1, 3);
)"));
    UpdateSumInventory(*data, dialogs);
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(OrderDetID || ':' || "
                                  "SumInventory::numeric(9,2) || '/' || "
                                  "GLPostedInventory::numeric(9,2), ',' ORDER BY OrderDetID) "
                                  "FROM tblOrderDet")),
              QStringLiteral("1:10.00/10.00,2:7.50/7.50,3:0.00/0.00"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Update SumInventory complete!")});
}

} // namespace
