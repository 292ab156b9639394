// "Donor Maintenance" as its user works it: the window over its logic, offscreen.
#include "desk/donors/DonorFields.h"
#include "desk/donors/frmDonor.h"
#include "grid/EditableTreeModel.h"
#include "grid/EditableTreeView.h"
#include "tests/desk/common/KeyboardPath.h"
#include "tests/desk/donors/DonorFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::test;
using namespace quiv::desk::donors;

namespace {

// The window under test gets only two of the form's services and is loaded but not yet opened on a
// donor. Each test picks the donor itself with `open`, so it can prepare the database before or
// after the window is built.
class DonorForm : public DonorDb
{
protected:
    std::unique_ptr<frmDonor> window(const QString &user = QStringLiteral("ann"))
    {
        DonorLogic::Services s;
        s.common = services(user);
        // The form is told that no other form is there, whatever name it asks for.
        s.hasForm = [](const QString &) { return false; };
        auto f = std::make_unique<frmDonor>(s);
        f->Form_Load();
        return f;
    }
};

TEST_F(DonorForm, ShowsTheDonorSavesOnATabChangeAndHidesOnClose)
{
    // The row holds bare values and the window has to turn them into what the user reads:
    // '5551234567' becomes "(555)123-4567" and the code 'GRO' becomes "Grocer", while the state
    // stays "NY".
    db.data_db().execute(QStringLiteral("UPDATE tblDonor SET Phone = '5551234567', State = 'NY', "
                                        "DonorCOT_Code = 'GRO', Suspended = 1 WHERE DonorID = $1"),
                         {acme});
    auto f = window();
    ASSERT_TRUE(f->open(request(Variant(acme)))) << shown();
    f->show();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Donor Maintenance"));
    EXPECT_EQ(f->property("PassSelected").toLongLong(), acme);
    auto *name = static_cast<QLineEdit *>(f->txtFields[kDonorName]);
    EXPECT_EQ(name->text(), QStringLiteral("Acme Foods"));
    EXPECT_EQ(f->mskFields[kPhone]->text(), QStringLiteral("(555)123-4567"));
    EXPECT_EQ(f->cmbFields->currentText(), QStringLiteral("NY"));
    EXPECT_EQ(f->cmbFields1[kClassOfTrade]->currentText(), QStringLiteral("Grocer"));
    EXPECT_TRUE(f->chkFields[kSuspended]->isChecked());
    EXPECT_EQ(f->SSTab1->tabText(2), QStringLiteral("&Contacts "));
    // A child of a hidden window is never visible, so this check says something only because the
    // window was shown above.
    EXPECT_FALSE(f->gridOpen->isVisible());

    name->setFocus();
    // Selecting the old name first makes the typed text replace it instead of joining it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Acme Foods Ltd"));
    EXPECT_TRUE(f->logic().isChanged());
    // Changing the tab is itself the save: the change flag drops, the table has the new name and
    // one audit row is written, all without a button.
    f->SSTab1->setCurrentIndex(kContactsTab);
    EXPECT_FALSE(f->logic().isChanged());
    EXPECT_EQ(dataValue(QStringLiteral("SELECT DonorName FROM tblDonor WHERE DonorID = $1"), {acme})
                  .toString(),
              QStringLiteral("Acme Foods Ltd"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDonorAudit")), 1);
    EXPECT_TRUE(f->gridOpen->isVisible());
    EXPECT_EQ(f->addButton->text(), QStringLiteral("&Add Contact"));
    f->addButton->click();
    grid::EditableTreeModel &g = f->logic().grid();
    g.editValue(g.activeRow(), QStringLiteral("Name"), Variant(QStringLiteral("Bea")));
    // Leaving the tab also writes the row still being edited. Nothing else here saves Bea.
    f->SSTab1->setCurrentIndex(kGeneralTab);
    EXPECT_FALSE(f->gridOpen->isVisible());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDonorContact WHERE DonorID = $1 "
                                   "AND Name = 'Bea'"),
                    {acme}),
              1);

    // Closing only hides the window, which is opened again below, but it must give back the record
    // lock that the opening took.
    f->close();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRecordLocks")), 0);

    // A new donor opened hidden: the name box has the focus once the window shows.
    ASSERT_TRUE(f->open(request(Variant(QStringLiteral("NewDonor"))))) << shown();
    f->show();
    f->activateWindow();
    // Focus arrives through the event loop after the window is activated, so the test waits up to
    // two seconds for it instead of asking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f->txtFields[kDonorName]->hasFocus(); }, 2000));
}

TEST_F(DonorForm, ALockedDonorLeavesTheWindowHiddenAndTheSiteRelabelsFields)
{
    // Each tblField row pairs a label with a data control. The first renames label 5, the second
    // hides label 26 together with text box 17, and the third has 'NONE' for its label, so only
    // check box 1 goes.
    run(QStringLiteral("INSERT INTO tblRecordLocks (TableName, UserName, KeyField1) VALUES "
                       "('tblDonor', 'bob', "
                       "$1); "
                       "INSERT INTO tblField (FormName, LabelName, LabelNumber, LabelChange, "
                       "LabelDescription, "
                       "DataName, DataNumber, DataVisible) VALUES "
                       "('frmDonor', 'Label1', 5, 1, 'Donor Name', 'txtFields', 2, 1), "
                       "('frmDonor', 'Label1', 26, 0, '', 'txtFields', 17, 0), "
                       "('frmDonor', 'NONE', 0, 0, '', 'chkFields', 1, 0), "
                       "('frmDonor', 'Label1', 18, 0, '', 'cmbFields1', 2, 0)"),
        {QString::number(acme)});
    auto f = window();
    // The window is visible before the refused opening, so the later check proves that the refusal
    // hides it.
    f->show();
    dialogs.clear();
    EXPECT_FALSE(f->open(request(Variant(acme))));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Record locked by bob.")});
    EXPECT_FALSE(f->isVisible());

    // Bob's lock covers Acme alone, so the same window can still open a new donor.
    ASSERT_TRUE(f->open(request(Variant(QStringLiteral("NewDonor")))));
    f->show();
    EXPECT_EQ(f->Label1.value(5)->text(), QStringLiteral("Donor Name"));
    // `isVisibleTo` asks about the control's own state within the window, so it does not depend on
    // what is on screen.
    EXPECT_FALSE(f->Label1.value(26)->isVisibleTo(f.get()));
    EXPECT_FALSE(f->txtFields[kSuspendedReason]->isVisibleTo(f.get()));
    EXPECT_FALSE(f->chkFields[kAnonymous]->isVisibleTo(f.get()));
    EXPECT_TRUE(f->chkFields[kSendThankYous]->isVisibleTo(f.get()));
    // A data combo stays; only its label goes.
    EXPECT_FALSE(f->Label1.value(18)->isVisibleTo(f.get()));
    EXPECT_TRUE(f->cmbFields1[kClassOfTrade]->isVisibleTo(f.get()));
    // A new donor starts with defaults: stop number 1 and the receipt type that comes first by
    // name.
    EXPECT_EQ(static_cast<QLineEdit *>(f->txtFields[kStopNumber])->text(), QStringLiteral("1"));
    EXPECT_EQ(f->cmbFields1[kDefaultOriginated]->currentText(), QStringLiteral("Food Drive"));
}

// Tab goes down the name and address, then the number and phones: the address typed after the
// name never lands in the donor's number.
TEST_F(DonorForm, TabGoesDownTheAddressBeforeTheNumber)
{
    auto f = window();
    ASSERT_TRUE(f->open(request(Variant(QStringLiteral("NewDonor"))))) << shown();
    const QStringList header = {QStringLiteral("txtFields_2"),  QStringLiteral("txtFields_3"),
                                QStringLiteral("txtFields_4"),  QStringLiteral("txtFields_5"),
                                QStringLiteral("cmbFields_0"),  QStringLiteral("txtFields_7"),
                                QStringLiteral("txtFields_10"), QStringLiteral("txtFields_0"),
                                QStringLiteral("mskFields_0"),  QStringLiteral("mskFields_1"),
                                QStringLiteral("txtFields_9")};
    const QStringList walk = tabWalk(f.get(), f->txtFields[kDonorName]);
    EXPECT_EQ(inOrderOf(walk, header), header) << walk.join(u' ').toStdString();
    // The walk must begin with exactly these eleven fields. A control that slipped in between them
    // would fail here even if the fields kept their order.
    EXPECT_EQ(walk.mid(0, header.size()), header);
}

} // namespace
