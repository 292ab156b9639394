/*
 * Drives the food bank setup window the way a user would, with keys, clicks and page changes, and
 * checks the outcome on the widgets, in the recorded dialog texts and in the database. The fixture
 * builds on SettingsDb and opens the window inside a shown MDI area through ShowFoodBank, handing
 * it the same KeptWindows object for the whole test. Rows a test depends on are written with exec
 * before show(), because the window reads them as it opens. Stored values are read back with
 * bank() only after something has saved: choosing another page, clicking cmdAction[0], or
 * answering Yes when the window is closed.
 */
#include "client/KeptWindows.h"
#include "console/settings/OptionalDateEdit.h"
#include "console/settings/frmFoodBank.h"
#include "grid/GridView.h"
#include "tests/console/settings/SettingsFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::console;
using namespace quiv::test;

namespace {

// The MDI frame is the parent of the form and so owns it; the fixture only holds a plain pointer.
// A test that destroys the window itself has to null form, or TearDown would use freed memory.
class FoodBankWindow : public SettingsDb
{
protected:
    void SetUp() override
    {
        SettingsDb::SetUp();
        // The variable belongs to the whole process, so its old value is kept for TearDown.
        // Pointing it at a temporary directory gives each test an empty data home, and what the
        // window stores there cannot reach the next test or the user's own profile.
        m_dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        makeSaveable();
        // Qt reports a child as visible only when its ancestors are shown, so the area must be up
        // before a test checks isVisible(). The fixed size also gives the placement test a known
        // room.
        area.resize(1000, 760);
        area.show();
    }
    void TearDown() override
    {
        // Deleting the frame deletes the form with it. The pointer is null when no window was
        // opened or when the test already closed it for good.
        if (form)
            delete form->parentWidget();
        qputenv("XDG_DATA_HOME", m_dataHome);
    }

    // Remembers the window for sub() and TearDown. Tests assert on the result first, since a null
    // form would be dereferenced by the very next step.
    frmFoodBank *show()
    {
        form = ShowFoodBank(area, kept, services());
        return form;
    }
    // Needs a non-null form, so take the frame before clearing the pointer.
    QMdiSubWindow *sub() const { return qobject_cast<QMdiSubWindow *>(form->parentWidget()); }

    QMdiArea area;
    client::KeptWindows kept;
    frmFoodBank *form = nullptr;

private:
    QTemporaryDir m_data;
    QByteArray m_dataHome;
};

TEST_F(FoodBankWindow, OpensOnTheSettingsRowAndSavesWhenAnotherPageIsChosen)
{
    ASSERT_TRUE(show());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Food Bank Setup"));
    EXPECT_TRUE(sub()->isVisible());
    // Page indexes count from 0 and differ from the digit in a caption: index 8 carries the
    // shortcut 5.
    ASSERT_EQ(form->SSTab1->count(), 15);
    EXPECT_EQ(form->SSTab1->tabText(8), QStringLiteral("&5 Accting"));
    EXPECT_EQ(form->SSTab1->currentIndex(), 0);
    EXPECT_EQ(form->lineEdit(1)->text(), QStringLiteral("Test"));
    EXPECT_EQ(form->lineEdit(0)->maxLength(), 6);
    EXPECT_EQ(form->lineEdit(53)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(form->chkFields[35]->isEnabled()) << "the bar-code switch is set here";
    // isHidden() is used here because isVisible() is also false for a box that merely sits on a
    // page not in front. Only an explicit hide makes isHidden() true.
    EXPECT_TRUE(form->lineEdit(13)->isHidden()) << "the TO boxes stay hidden";
    EXPECT_FALSE(form->lineEdit(41)->isHidden()) << "the credit prompt can be mended";

    // With the old text selected, the first key replaces it; otherwise the typed name would be
    // added to "Test".
    form->lineEdit(1)->selectAll();
    QTest::keyClicks(form->lineEdit(1), QStringLiteral("Harvest Pantry"));
    EXPECT_TRUE(form->logic().changed());
    // Choosing the page is what saves: no question is asked, the column holds the new name and the
    // changed flag drops back to false.
    form->SSTab1->setCurrentIndex(2);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(bank(QStringLiteral("Name")).toString(), QStringLiteral("Harvest Pantry"));
    EXPECT_FALSE(form->logic().changed());
}

// Whatever the window shows greyed says why in its tooltip, and an enabled box says nothing of
// the kind: the posting by category while no inventory goes to the ledger, and the closed
// dates' boxes and record buttons between Edit and Update.
TEST_F(FoodBankWindow, AGreyedSettingSaysWhy)
{
    exec(QStringLiteral("UPDATE tblFoodBank SET UseGLInventory = 0, PostDonated = 0"));
    ASSERT_TRUE(show());
    // Checks the tooltip of each greyed box and returns how many it found, so a caller can demand
    // a minimum and not pass merely because nothing was greyed.
    const auto greyedSayWhy = [this](const char *when) {
        int greyed = 0;
        for (QWidget *box : form->findChildren<QWidget *>()) {
            // isEnabled() is also false for a child of a disabled widget. Skipping those leaves
            // the outermost greyed widget, the one that has to carry the explanation.
            if (box->isEnabled() || !box->parentWidget() || !box->parentWidget()->isEnabled()
                || qobject_cast<QLabel *>(box))
                continue;
            const QString name = box->objectName();
            // Keeps to the window's own boxes and buttons by name prefix, leaving out the inner
            // widgets Qt creates inside composite controls.
            if (!name.startsWith(QLatin1String("chkFields")) && !name.startsWith(QLatin1String("cmdAction"))
                && !name.startsWith(QLatin1String("txtFields")) && !name.startsWith(QLatin1String("dtpFields")))
                continue;
            ++greyed;
            EXPECT_FALSE(box->toolTip().isEmpty()) << when << ": " << name.toStdString();
        }
        return greyed;
    };
    EXPECT_FALSE(form->chkFields[53]->isEnabled());
    EXPECT_TRUE(form->chkFields[53]->toolTip().contains(QStringLiteral("Post Purchased Inventory to GL")));
    EXPECT_GE(greyedSayWhy("on a site without ledger postings"), 1);

    // The same button, cmdAction[9], acts first as Insert and then as Edit, so the order of the
    // two clicks below matters.
    form->SSTab1->setCurrentIndex(frmFoodBank::kClosedDatesPage);
    form->dtpFields[2]->editor()->setDate(QDate(2030, 7, 4));
    QTest::keyClicks(form->lineEdit(64), QStringLiteral("Holiday"));
    form->cmdAction[9]->click(); // Insert: the day is shown, its boxes greyed until Edit
    ASSERT_FALSE(form->lineEdit(64)->isEnabled());
    EXPECT_FALSE(form->lineEdit(64)->toolTip().isEmpty());
    EXPECT_GE(greyedSayWhy("a closed day shown"), 3);
    form->cmdAction[9]->click(); // Edit
    ASSERT_TRUE(form->lineEdit(64)->isEnabled());
    EXPECT_TRUE(form->lineEdit(64)->toolTip().isEmpty());
    EXPECT_FALSE(form->cmdAction[12]->isEnabled());
    EXPECT_FALSE(form->cmdAction[12]->toolTip().isEmpty());
    greyedSayWhy("a closed day being changed");
}

TEST_F(FoodBankWindow, ARefusedSaveShowsTheBoxItReset)
{
    ASSERT_TRUE(show());
    // An empty port cannot be saved, so the request for page 4 ends on page 10, where the box is.
    // The box is refilled with 25 and the stored value stays 25.
    form->lineEdit(54)->clear();
    form->SSTab1->setCurrentIndex(4);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("SMTP Port must be a number (default is 25)!")});
    EXPECT_EQ(form->lineEdit(54)->text(), QStringLiteral("25"));
    EXPECT_EQ(form->SSTab1->currentIndex(), 10) << "the e-mail page is brought forward";
    EXPECT_EQ(bank(QStringLiteral("SMTPPort")).toString(), QStringLiteral("25"));
}

TEST_F(FoodBankWindow, TypingAStateIsAnEditAndClosingAsksAboutIt)
{
    ASSERT_TRUE(show());
    ASSERT_TRUE(form->cmbFields1[0]->isEditable());
    EXPECT_GT(form->cmbFields1[0]->count(), 0) << "the state list of the system database";
    QTest::keyClicks(form->cmbFields1[0]->lineEdit(), QStringLiteral("ZZ"));
    EXPECT_TRUE(form->logic().changed());

    // The answer is queued before close(), because the question is asked and answered inside that
    // call. Cancel makes close() return false and the window stays up with its edit.
    dialogs.queueAnswer(Dialogs::Answer::Cancel);
    EXPECT_FALSE(sub()->close());
    EXPECT_TRUE(sub()->isVisible());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Do you want to save changes?")});

    dialogs.queueAnswer(Dialogs::Answer::Yes);
    // A QPointer turns null when its object is destroyed, which lets the test check the deletion
    // without touching a dangling pointer.
    QPointer<QMdiSubWindow> frame = sub();
    EXPECT_TRUE(frame->close());
    form = nullptr; // closed for good
    // No event loop runs here, so a deletion posted by the close has to be delivered by hand
    // before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(bank(QStringLiteral("State")).toString(), QStringLiteral("ZZ"));
}

TEST_F(FoodBankWindow, EnterMovesToTheNextBoxAndStillBreaksALineInAMemo)
{
    ASSERT_TRUE(show());
    // Keyboard focus is only given within the active window, and QApplication::focusWidget()
    // depends on it.
    area.activateWindow();
    form->lineEdit(0)->setFocus();
    QTest::keyClick(form->lineEdit(0), Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), form->lineEdit(0));

    form->SSTab1->setCurrentIndex(3);
    QPlainTextEdit *memo = form->memo(24);
    ASSERT_TRUE(memo);
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("Thanks"));
    QTest::keyClick(memo, Qt::Key_Return);
    // The record follows the typing at once, line break included, with no save in between. The
    // memo and the record field share the number 24.
    EXPECT_EQ(form->logic().record().txtFields[24], QStringLiteral("Thanks\n"));
}

TEST_F(FoodBankWindow, SaveAndCloseHidesTheWindowAndTheMenuReadsTheRowsAgain)
{
    ASSERT_TRUE(show());
    form->lineEdit(1)->setText(QStringLiteral("Saved"));
    form->cmdAction[0]->click();
    EXPECT_FALSE(sub()->isVisible());
    EXPECT_EQ(bank(QStringLiteral("Name")).toString(), QStringLiteral("Saved"));

    // The row is changed while the window is hidden. Opening it again must return the same object,
    // yet show the new name and not the "Saved" it still held.
    exec(QStringLiteral("UPDATE tblFoodBank SET Name = 'From elsewhere'"));
    frmFoodBank *again = ShowFoodBank(area, kept, services());
    EXPECT_EQ(again, form);
    EXPECT_TRUE(sub()->isVisible());
    EXPECT_EQ(form->lineEdit(1)->text(), QStringLiteral("From elsewhere"));
}

// A new site sets its switches and its pallet counter here: ticked with the mouse, typed with
// the keys, stored by Save and Close.
TEST_F(FoodBankWindow, TheSwitchesAndThePalletCounterAreSetInTheWindow)
{
    ASSERT_TRUE(show());
    // Each row must start unticked, since a single click has to leave it ticked, and it must lie
    // on the first page, which is in front when the clicks are sent.
    const struct
    {
        int box;
        const char *caption;
        const char *column;
    } switches[] = {
        {30, "Use Deliver/Pick Up Orders (DNR)", "UseDeliverOrders"},
        {35, "Use Bar Coding", "UseBarCode"},
        {36, "Post Purchased Inventory to GL", "UseGLInventory"},
        {57, "Use Pallet Scan in Pick Orders Process", "UsePalletScanOnPick"},
    };
    for (const auto &c : switches) {
        QCheckBox *box = form->chkFields[size_t(c.box)];
        ASSERT_TRUE(box) << c.column;
        EXPECT_EQ(box->text(), QLatin1String(c.caption));
        EXPECT_TRUE(box->isVisibleTo(form) && box->isEnabled()) << c.column;
        // On the box's indicator: the widget is wider than its caption.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        EXPECT_TRUE(box->isChecked()) << c.column;
    }
    // Leaving the first page already saves the four switches; the pallet number typed afterwards
    // is stored by cmdAction[0].
    form->SSTab1->setCurrentIndex(1);
    QLineEdit *pallet = form->lineEdit(68);
    ASSERT_TRUE(pallet && pallet->isVisible());
    pallet->setFocus();
    pallet->selectAll();
    QTest::keyClicks(pallet, QStringLiteral("250000"));
    form->cmdAction[0]->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_FALSE(sub()->isVisible());
    for (const auto &c : switches)
        EXPECT_EQ(bank(QLatin1String(c.column)).toLong(), 1) << c.column;
    EXPECT_EQ(bank(QStringLiteral("PalletID")).toLong(), 250000);
}

TEST_F(FoodBankWindow, TheAuditPageListsTheRowsAndKeepsTheUsersLayout)
{
    ASSERT_TRUE(show());
    form->lineEdit(1)->setText(QStringLiteral("Audited"));
    // The page change saves the new name first, so the one row expected in the grid is there by
    // the time it is counted.
    form->SSTab1->setCurrentIndex(frmFoodBank::kAuditPage);
    grid::GridView *grid = form->gridOpen;
    ASSERT_EQ(grid->totalRowCount(), 1);
    // The key column is looked up by name, since its position may change. It must exist in the
    // grid but stay hidden from the user.
    const int key = grid->columnIndex(QStringLiteral("FoodbankAuditID"));
    ASSERT_GE(key, 0);
    EXPECT_TRUE(grid->isColumnHidden(key));
    EXPECT_EQ(grid->caption(grid->columnIndex(QStringLiteral("TransactionDate"))),
              QStringLiteral("TransactionDate"));

    EXPECT_FALSE(QFile::exists(frmFoodBank::auditLayoutPath()));
    // Moving a section by code sends the same signal as dragging a header. The layout file must
    // appear right away, without closing the window, while merely opening the page writes none.
    grid->horizontalHeader()->moveSection(2, 4);
    EXPECT_TRUE(QFile::exists(frmFoodBank::auditLayoutPath()));
}

TEST_F(FoodBankWindow, TheClosedDatesPageAddsADayThroughItsButtons)
{
    ASSERT_TRUE(show());
    form->SSTab1->setCurrentIndex(frmFoodBank::kClosedDatesPage);
    EXPECT_EQ(form->cmdAction[9]->text(), QStringLiteral("Insert"));
    EXPECT_FALSE(form->cmdAction[11]->isVisibleTo(form));
    form->dtpFields[2]->editor()->setDate(QDate(2030, 7, 4));
    QTest::keyClicks(form->lineEdit(64), QStringLiteral("Holiday"));
    EXPECT_FALSE(form->logic().changed()) << "the closed days are not part of the settings";
    // Insert writes the row to tblClosedDate directly, without the window's Save. Once the row is
    // shown, the button turns into Edit and the boxes are locked.
    form->cmdAction[9]->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(count(QStringLiteral("tblClosedDate")), 1);
    EXPECT_EQ(form->cmdAction[9]->text(), QStringLiteral("Edit"));
    EXPECT_TRUE(form->positionLabel->isVisibleTo(form));
    EXPECT_EQ(form->positionLabel->text(), QStringLiteral("Record 1 of 1"));
    EXPECT_FALSE(form->lineEdit(64)->isEnabled());
}

} // namespace

namespace {

// Another child window open in the work area: the setup window still lies wholly inside it.
TEST_F(FoodBankWindow, OpensWhollyInsideTheWorkAreaBesideAnotherChild)
{
    QMdiSubWindow *other = area.addSubWindow(new QLineEdit);
    other->resize(300, 200);
    other->show();
    // Pending layout and resize events are handled before each step, so that the geometry compared
    // below is the settled one.
    QApplication::processEvents();
    ASSERT_TRUE(show());
    QApplication::processEvents();
    // A subwindow's geometry is given in the coordinates of the area's viewport, so the viewport's
    // own rectangle is the one to compare with.
    const QRect room = area.viewport()->rect();
    EXPECT_TRUE(room.contains(sub()->geometry()))
        << sub()->geometry().x() << "," << sub()->geometry().y() << " "
        << sub()->geometry().width() << "x" << sub()->geometry().height() << " in "
        << room.width() << "x" << room.height();
    delete other;
}

} // namespace

namespace {

// The food bank's address is typed as it is read: Tab goes from the city to the state and the
// zip, then to the phone and fax numbers, the e-mail address and the contact.
TEST_F(FoodBankWindow, TabGoesThroughTheAddressInReadingOrder)
{
    ASSERT_TRUE(show());
    area.activateWindow();
    using namespace foodbank;
    const std::vector<std::pair<const char *, QWidget *>> order = {
        {"Number", form->lineEdit(kNumber)},
        {"Name", form->lineEdit(kName)},
        {"Address 1", form->lineEdit(kAddress1)},
        {"Address 2", form->lineEdit(kAddress2)},
        {"City", form->lineEdit(kCity)},
        {"State", form->cmbFields1[kState]},
        {"Zip", form->lineEdit(kZip)},
        {"Phone", form->mskFields[kPhone]},
        {"Fax #", form->mskFields[kFax]},
        {"E Mail", form->lineEdit(kEmail)},
        {"contact", form->lineEdit(7)},
    };
    order.front().second->setFocus();
    for (size_t i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        // Focus may land on an editor inside a composite box, so the box also counts as reached
        // when it is the direct parent of the focused widget.
        const bool there =
            now == order[i].second || (now && now->parentWidget() == order[i].second);
        EXPECT_TRUE(there) << "after " << order[i - 1].first << " comes " << order[i].first
                           << ", not " << (now ? now->objectName().toStdString() : "nothing");
        // Puts the focus where it should have gone, so one wrong step gives one failure. If Tab
        // went from City to Zip, State is focused here and the next Tab is still judged from
        // State.
        if (!there)
            order[i].second->setFocus();
    }
}

} // namespace

namespace {

// The date boxes show a date as the program reads one typed, month first, on a workstation set
// to a day-first region too: 02/01/2027 typed is the first of February and shows as typed.
TEST_F(FoodBankWindow, TheDateBoxesShowTheirDatesAsTheyAreTyped)
{
    // The default locale is shared by the process, so the guard puts it back even when an ASSERT
    // leaves the test early. It is changed before show() because widgets pick up their locale when
    // they are created.
    const QLocale regional;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(regional); });
    ASSERT_TRUE(show());
    area.activateWindow();
    form->SSTab1->setCurrentIndex(frmFoodBank::kClosedDatesPage);
    QDateTimeEdit *closed = form->dtpFields[foodbank::kClosedDate]->editor();
    ASSERT_TRUE(closed->isEnabled());
    closed->setFocus();
    // Both 02 and 01 are valid months, so a day-first box would accept the text and yield 2
    // January; only the resulting date tells the two readings apart.
    QTest::keyClicks(closed, QStringLiteral("02/01/2027"));
    QTest::keyClick(closed, Qt::Key_Tab);
    EXPECT_EQ(closed->date(), QDate(2027, 2, 1));
    EXPECT_EQ(closed->text(), QStringLiteral("02/01/2027"));

    // These three boxes get the date through setValue() and not by typing, which checks the
    // display format on its own.
    for (const int box :
         {foodbank::kTransCloseDate, foodbank::kTransEndDate, foodbank::kClosedThroughDate}) {
        form->dtpFields[size_t(box)]->setValue(QDateTime(QDate(2027, 2, 1), QTime(0, 0)));
        EXPECT_EQ(form->dtpFields[size_t(box)]->editor()->text(), QStringLiteral("02/01/2027"))
            << "dtpFields(" << box << ")";
    }
}

} // namespace

namespace {

// The date of the last agency pickup review is shown but never saved from this window: it is
// greyed and says why, so no one types a date that the save would silently drop.
TEST_F(FoodBankWindow, TheLastPickupReviewIsShownGreyed)
{
    // Written before the window opens, so that the box has a stored date to show; an empty box
    // would not prove that the value is read.
    exec(QStringLiteral("UPDATE tblFoodBank SET agencyPickupLastReviewed = '2026-07-01'"));
    ASSERT_TRUE(show());
    form->SSTab1->setCurrentIndex(14);
    OptionalDateEdit *reviewed = form->dtpFields[4];
    EXPECT_EQ(reviewed->value().date(), QDate(2026, 7, 1));
    EXPECT_FALSE(reviewed->isEnabled());
    EXPECT_FALSE(reviewed->toolTip().isEmpty());
}

} // namespace
