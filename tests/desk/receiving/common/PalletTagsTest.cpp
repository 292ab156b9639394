#include "desk/receiving/common/PalletTags.h"
#include "tests/desk/receiving/common/ReceivingFixture.h"
#include "tests/fixtures/FakePrintCommand.h"

using namespace quiv;
using namespace quiv::desk::receiving;
using namespace quiv::test;

namespace {

class PalletTagsRun : public ReceivingDb
{
protected:
    void SetUp() override
    {
        ReceivingDb::SetUp();
        rows.settings(false, true);
        db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET PalletID = 200000"));
        db.data_db().execute(QStringLiteral("INSERT INTO tblServerPrinter (QueueName, "
                                            "WarehouseID, PrinterLingo, PalletLabels, "
                                            "PalletLabel2D) VALUES ('dock', $1, 2, 1, 0)"),
                             {Variant(qint64(wh))});
        product = rows.product(QStringLiteral("BEANS"), cat, 2.0);
        log = rows.receipt(wh, QStringLiteral("R1"), QStringLiteral("Receipt"), donor);
        stock(log, product, cat, 10);
    }
    void printCommand(bool works) { printer.setWorks(works); }
    QString printout() const { return printer.printout(); }

    FakePrintCommand printer;
    long product = 0;
    long log = 0;
};

TEST_F(PalletTagsRun, NewPalletsAreMarkedPrintedOnlyWhenTheirJobPrinted)
{
    // The printer fails: the pallets are made, stay unprinted, and the routine says so.
    printCommand(false);
    EXPECT_FALSE(Create_PalletTags(receiptServices(), 2, wh, log, product, cat));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblPallet WHERE LogID = $1 AND "
                                    "Printed = 0 AND PalletID >= 200000"),
                     {Variant(qint64(log))}),
              2);

    // No new pallets, a working printer: both tags in one job, both marked printed.
    printCommand(true);
    EXPECT_TRUE(Create_PalletTags(receiptServices(), 0, wh, log, product, cat));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblPallet WHERE Printed = 0")), 0);
    const QString out = printout();
    EXPECT_EQ(out.count(QStringLiteral("job")), 1);
    EXPECT_EQ(out.count(QStringLiteral("^XA")), 2) << out.toStdString();
}

TEST_F(PalletTagsRun, ACounterNotSetUpMakesNoPallet)
{
    printCommand(true);
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET PalletID = 5"));
    EXPECT_FALSE(Create_PalletTags(receiptServices(), 3, wh, log, product, cat));
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("PalletID needs to be set in tblFoodbank. Contact "
                                                "the ZARN person assigned to your bar code "
                                                "implementation!")));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblPallet")), 0);
    EXPECT_TRUE(printout().isEmpty());
}

} // namespace
