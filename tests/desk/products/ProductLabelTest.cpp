// The product information label: its checks, what it stores, the tag job it sends and the
// product lock it takes and gives back.
#include "desk/products/ProductLabelLogic.h"
#include "desk/products/frmProductLabel.h"
#include "platform/settings/Settings.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/fixtures/FakePrintCommand.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::products;

namespace {

// Gives label tests one product without label texts, one warehouse and one label queue in it. The
// print command is replaced by one that keeps its jobs as text, so a test can read what would have
// been printed.
class ProductLabel : public test::CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without a
        // settings folder of its own.
        ASSERT_TRUE(spool.isValid());
        // Settings go to the temporary folder, so a window size saved by a test neither reaches
        // the user's settings nor carries over to the next test.
        settings::setConfigRoot(spool.path());
        printer.useCommand();

        addUser(QStringLiteral("ann"), QStringLiteral("CLERKS"));
        addUser(QStringLiteral("bob"), QStringLiteral("CLERKS"));
        db.sys_db().execute(QStringLiteral(
            "INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) "
            "SELECT 'CLERKS', MenuID, 1 FROM tblMenu WHERE MenuName = 'mnuMaintProduct'"));
        wh = insert(QStringLiteral("INSERT INTO tblWarehouse (WarehouseName) VALUES ('Main') "
                                   "RETURNING WarehouseID"));
        // The queue is flagged for product information labels and tied to the warehouse that as()
        // sets, which is how the logic comes to offer 'info-zpl'.
        insert(QStringLiteral("INSERT INTO tblServerPrinter (QueueName, Description, WarehouseID, "
                              "PrinterLingo, ProductInfoLabels) VALUES ('info-zpl', 'Dock', $1, 2, "
                              "1) RETURNING ServerPrinterID"),
               {Variant(wh)});
        product = insert(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductName) VALUES "
                                        "('P1', 'Beans') RETURNING ProductID"));
    }

    common::Services as(const QString &user)
    {
        common::Services s = services(user);
        s.warehouseID = long(wh);
        return s;
    }
    QString printout() const { return printer.printout(); }
    qint64 locks()
    {
        return dataValue(QStringLiteral("SELECT count(*) FROM tblRecordLocks WHERE TableName = "
                                        "'tblProduct'"))
            .toLong();
    }

    QTemporaryDir spool; // the settings folder
    test::FakePrintCommand printer;
    qint64 wh = 0, product = 0;
};

// Each refusal is provoked alone: first a detail without a header, then a header without a detail,
// so each message belongs to one missing text. The apostrophes in the accepted texts would break a
// statement that was put together without quoting.
TEST_F(ProductLabel, EmptyHeaderOrDetailIsRefusedAndTextsAreStoredAsTyped)
{
    ProductLabelLogic l(as(QStringLiteral("ann")));
    ASSERT_TRUE(l.Pop_frmForm(long(product)));
    EXPECT_EQ(l.draft().quantity, QStringLiteral("1"));
    EXPECT_TRUE(l.draft().printerEnabled);
    EXPECT_EQ(l.draft().queue, QStringLiteral("info-zpl"));

    l.setDetail1(QStringLiteral("Keep dry"));
    EXPECT_FALSE(l.Save_Label());
    l.setHeader(QStringLiteral("O'Brien's beans"));
    l.setDetail1(QString());
    EXPECT_FALSE(l.Save_Label());
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Label Header cannot be blank!"),
                                            QStringLiteral("Label Detail 1 cannot be blank!")}));
    // Neither refused save may have written a part of the label.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT LabelHeader FROM tblProduct")).toString(), "");

    l.setDetail1(QStringLiteral("Keep 'dry'"));
    // Detail 2 is ticked first so that ticking detail 1 has something to clear.
    l.setCheck(ProductLabelLogic::LD2Receipt, true);
    l.setCheck(ProductLabelLogic::LD1Receipt, true); // clears detail 2's
    l.setCheck(ProductLabelLogic::LD1Address, true);
    l.setCheck(ProductLabelLogic::LD2Address, true); // the addresses are free
    ASSERT_TRUE(l.Save_Label());
    EXPECT_FALSE(l.isChanged());
    // The four flags are joined in the order receipt 1, receipt 2, address 1, address 2, so '1011'
    // means that only the receipt mark of detail 2 is off. A null in any column would make the
    // whole string null, so '||0000' after the delete also shows that the columns hold empty texts
    // and zeros.
    const QString row =
        QStringLiteral("SELECT LabelHeader || '|' || LabelDetail1 || '|' || LD1PrintOnReceipt || "
                       "LD2PrintOnReceipt || PrintWHSEAddressOnLD1 || PrintWHSEAddressOnLD2 "
                       "FROM tblProduct");
    EXPECT_EQ(dataValue(row).toString(), QStringLiteral("O'Brien's beans|Keep 'dry'|1011"));

    // Delete clears every label column; the product stays.
    EXPECT_TRUE(l.command(1));
    EXPECT_EQ(dataValue(row).toString(), QStringLiteral("||0000"));
}

// Command 5 saves the label and then prints it. A quantity that is no number stops it between the
// two, so the label is stored but no job goes out.
TEST_F(ProductLabel, TwoTagsGoAsOneJobToTheProductInfoQueue)
{
    ProductLabelLogic l(as(QStringLiteral("ann")));
    ASSERT_TRUE(l.Pop_frmForm(long(product)));
    l.setHeader(QStringLiteral("BEANS"));
    l.setDetail1(QStringLiteral("Keep dry"));
    l.setQuantity(QStringLiteral("abc"));
    EXPECT_FALSE(l.command(5));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Quantity must be a number!")});
    EXPECT_TRUE(printout().isEmpty());
    // The label was saved before the quantity was looked at.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT LabelHeader FROM tblProduct")).toString(),
              QStringLiteral("BEANS"));

    l.setQuantity(QStringLiteral("2"));
    l.command(5);
    const QString out = printout();
    // A quantity of 2 has to give one job with the label in it twice: one "job " line, and the
    // header text two times.
    EXPECT_EQ(out.count(QStringLiteral("job ")), 1);
    EXPECT_TRUE(out.startsWith(QStringLiteral("job info-zpl\n")));
    EXPECT_EQ(out.count(QStringLiteral("BEANS")), 2);
}

// Covers both sides of the lock. A lock that the label window took itself goes away with the
// close, while one that the same user already held is neither counted as its own nor removed.
TEST_F(ProductLabel, ALockTakenIsGivenBackAndAnotherUsersLockRefuses)
{
    {
        frmProductLabel w(as(QStringLiteral("ann")));
        ASSERT_TRUE(w.Pop_frmForm(long(product)));
        EXPECT_EQ(locks(), 1);

        ProductLabelLogic other(as(QStringLiteral("bob")));
        EXPECT_FALSE(other.Pop_frmForm(long(product)));
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Record locked by ann.")});

        w.txtHeader->setText(QStringLiteral("H"));
        // setText() does not emit textEdited, so the signal is sent by hand to have the change
        // count as the user's.
        w.txtHeader->textEdited(QStringLiteral("H"));
        dialogs.queueAnswer(Dialogs::Answer::No);
        w.close();
        EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Do you want to save changes?"));
        // Zero also shows that bob's refused attempt left no lock of his own.
        EXPECT_EQ(locks(), 0);
    }
    // The product form's own lock of the same user is shared and left alone.
    QString holder = QStringLiteral("ann");
    // This lock exists before the logic opens the product, so Pop_frmForm succeeds for ann without
    // taking a second one.
    data->RecordLockAdd(QStringLiteral("tblProduct"), holder, QString::number(product));
    {
        ProductLabelLogic l(as(QStringLiteral("ann")));
        ASSERT_TRUE(l.Pop_frmForm(long(product)));
        EXPECT_FALSE(l.holdsLock());
    }
    // Counted after the logic has been destroyed, so its end must not have removed the earlier
    // lock either.
    EXPECT_EQ(locks(), 1);
}

TEST_F(ProductLabel, LosingTheFocusAsksAboutEditsAndTheSizeIsKept)
{
    {
        frmProductLabel w(as(QStringLiteral("ann")));
        ASSERT_TRUE(w.Pop_frmForm(long(product)));
        ProductLabelLogic &l = w.logic();
        l.Form_Deactivate(); // nothing edited: no question
        EXPECT_TRUE(dialogs.texts().isEmpty());
        l.setHeader(QStringLiteral("BEANS"));
        l.setDetail1(QStringLiteral("Keep dry"));
        l.edited();
        dialogs.queueNo();
        l.Form_Deactivate();
        // No removes the changed mark but keeps the typed texts in the draft. That is why the next
        // edited() and a Yes can store 'BEANS' without the header being set again.
        EXPECT_FALSE(l.isChanged());
        EXPECT_EQ(dataValue(QStringLiteral("SELECT LabelHeader FROM tblProduct")).toString(), "");
        l.edited();
        dialogs.queueYes();
        l.Form_Deactivate();
        EXPECT_EQ(dialogs.texts(),
                  QStringList(2, QStringLiteral("Do you want to save changes to Product Info?")));
        EXPECT_EQ(dataValue(QStringLiteral("SELECT LabelHeader FROM tblProduct")).toString(),
                  QStringLiteral("BEANS"));
        // The width is saved as 15 units to the pixel, so 700 becomes 10500, and the next window
        // turns it back into 700 pixels.
        w.resize(700, 500);
        w.close();
    }
    EXPECT_EQ(settings::getSetting(QStringLiteral("quivdesk"), QStringLiteral("Settings"),
                                   QStringLiteral("ProductInfoWidth")),
              QStringLiteral("10500"));
    frmProductLabel again(as(QStringLiteral("ann")));
    EXPECT_EQ(again.size(), QSize(700, 500));
}

// Label texts that cannot be read are said, and no window of empty boxes is offered that would
// save over them: the window does not open and gives its lock back, and an undo that cannot read
// them again closes it with the edits dropped.
TEST_F(ProductLabel, TextsThatCannotBeReadAreSaidAndNothingIsSavedOverThem)
{
    db.data_db().execute(QStringLiteral("UPDATE tblProduct SET LabelHeader = 'BEANS', "
                                        "LabelDetail1 = 'Keep dry'"));
    // Renaming a column makes the reading of the label texts fail while the data stays in place.
    // LabelHeader keeps its name, so the test's own query still works, and the second rename
    // restores the table.
    const auto breakTexts = [&](bool broken) {
        db.data_db().execute(broken ? QStringLiteral("ALTER TABLE tblProduct RENAME COLUMN "
                                                     "LabelDetail2 TO LabelDetail2Away")
                                    : QStringLiteral("ALTER TABLE tblProduct RENAME COLUMN "
                                                     "LabelDetail2Away TO LabelDetail2"));
    };
    const QString header = QStringLiteral("SELECT LabelHeader FROM tblProduct");
    ProductLabelLogic l(as(QStringLiteral("ann")));

    breakTexts(true);
    EXPECT_FALSE(l.Pop_frmForm(long(product)));
    // An ASSERT, because the next line takes the first text and there must be one.
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(
        QStringLiteral("The label texts of this product could not be read (")))
        << dialogs.texts()[0].toStdString();
    // The product was locked for the attempt or not at all; either way nothing may be held after
    // the failure, by the logic or in the table.
    EXPECT_FALSE(l.holdsLock());
    EXPECT_EQ(locks(), 0);
    breakTexts(false);

    dialogs.clear();
    ASSERT_TRUE(l.Pop_frmForm(long(product)));
    EXPECT_EQ(l.draft().header, QStringLiteral("BEANS"));
    l.setHeader(QStringLiteral("TYPED"));
    l.edited();
    breakTexts(true);
    // Command 3 is the undo, which reads the texts again. True means that the window is to close,
    // since there is nothing reliable left to show.
    EXPECT_TRUE(l.command(3)); // the window closes
    breakTexts(false);
    EXPECT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(u'|').toStdString();
    EXPECT_FALSE(l.isChanged());
    EXPECT_TRUE(l.Form_Unload()); // nothing to ask about: the edits went with the undo
    EXPECT_EQ(dataValue(header).toString(), QStringLiteral("BEANS"));
    // Still the one message from the failed undo, so the unload asked nothing and added no error.
    EXPECT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(u'|').toStdString();
    // The logic object is still alive here, so it was the unload or the undo that gave the lock
    // back, not the destructor.
    EXPECT_EQ(locks(), 0);
}

} // namespace
