// The donor list: its four queries, the kept window, the inquiry, and the rows it opens.
#include "desk/donors/DonorList.h"
#include "dataserver/PgConnection.h"
#include "desk/lists/frmSearch.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/ContextMenuLogic.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/Globals.h"
#include "desk/shell/MenuCommands.h"
#include "grid/BandTreeModel.h"
#include "grid/BandTreeView.h"
#include "grid/GridView.h"
#include "grid/ShapeCommand.h"
#include "platform/settings/Settings.h"
#include "tests/desk/common/ListServices.h"
#include "tests/desk/common/ProgramContext.h"
#include "tests/desk/donors/DonorFixture.h"
#include "tests/fixtures/StockRows.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::test;
using namespace quiv::desk;
using namespace quiv::desk::donors;

namespace {

// Runs the real list window on the test database, with settings and grid layouts in temporary
// directories. The program keeps one list window between calls, so the fixture holds it and
// removes it after each test.
class DonorList : public DonorDb
{
protected:
    void SetUp() override
    {
        DonorDb::SetUp();
        // The settings root moves to the temporary directory before a list is shown, so neither
        // the user's own settings nor those of an earlier test decide what it shows.
        settings::setConfigRoot(configDir.path());
    }
    void TearDown() override
    {
        // The kept window holds this test's services; the next test makes its own.
        delete window;
        // The database goes down only after the window whose services use it is gone.
        DonorDb::TearDown();
    }

    // Opens the list as the menu does when called without arguments, or with a mode and a donor
    // for the inquiry. Each call builds new services but gets the kept window back, already
    // loaded.
    lists::frmSearch *show(const QString &mode = {}, long donorID = 0)
    {
        lists::SearchServices s = listServicesOn(services(), db, layouts, registry);
        // A form the list wants to show is deleted at once, so no test leaves a donor window
        // behind.
        s.showForm = [](QWidget *form, bool) { delete form; };
        // This writes the same global that `selection` points to below, so the choice reads the
        // same whichever way it is reached.
        s.selectedID = [](long key) { desk::g().gSelectedID = key; };
        // The program's choice, which the strip's commands read.
        s.selection = &desk::g().gSelectedID;
        s.selectionList = &desk::g().gSelectedIDs;
        s.interopCondition = &desk::g().gInteropFilter;
        window = ShowDonorList(s, mode, donorID);
        // Rows load after the window is returned. Without the wait, row counts and lookups could
        // run on an empty grid.
        window->gridSearch->waitForLoad();
        return window;
    }

    // The references a list shows, of the donors in `where`.
    QStringList refs(const QString &sql)
    {
        // The list's query is wrapped as a subquery, so it must offer a DonorRef column. Sorting
        // outside it makes the result independent of the list's own order.
        const Recordset r = db.data_db().query(
            QStringLiteral("SELECT DonorRef FROM (%1) l ORDER BY DonorRef").arg(sql));
        QStringList out;
        for (int i = 0; i < r.RecordCount(); ++i)
            out << r.value(i, 0).toString();
        return out;
    }

    QTemporaryDir configDir;
    QTemporaryDir layouts;
    FormRegistry registry;
    // A QPointer turns null when the window is destroyed, so the delete in TearDown also works for
    // a test that never showed the list.
    QPointer<lists::frmSearch> window;
};

TEST_F(DonorList, TheActiveListFollowsTheSiteAndHidesNoDonorForAMissingCode)
{
    // NULL and an empty customer type are different cases: NULL gives the list without the FA
    // columns, the empty string gives the list with them.
    const struct
    {
        Variant customerType;
        bool faColumns;
    } sites[] = {{Variant(QStringLiteral("KELM")), false},
                 {Variant(QStringLiteral("WLB")), false},
                 {Variant::null(), false},
                 {Variant(QString()), true},
                 {Variant(QStringLiteral("STD")), true}};
    for (const auto &site : sites) {
        SCOPED_TRACE(site.customerType.isNull() ? std::string("NULL")
                                                : site.customerType.toString().toStdString());
        // LIMIT 0 returns the column names without rows. It is simply appended, so the query must
        // not end in a clause that forbids this.
        const Recordset r =
            db.data_db().query(activeDonorsSQL(site.customerType) + QStringLiteral(" LIMIT 0"));
        QStringList names;
        for (int i = 0; i < r.FieldCount(); ++i)
            names << r.FieldName(i).toLower();
        // A missing column gives -1. With the two FA columns at 4 and 5 the next donation stands
        // at 6, without them it moves up to 4.
        EXPECT_EQ(names.indexOf(QStringLiteral("fa donor ref")), site.faColumns ? 4 : -1);
        EXPECT_EQ(names.indexOf(QStringLiteral("sendtosecharv")), site.faColumns ? 5 : -1);
        EXPECT_EQ(names.indexOf(QStringLiteral("nextdonation")), site.faColumns ? 6 : 4);
    }
    auto &d = db.data_db();
    // Each donor lacks one thing a join could trip over: NOTYPE has no receipt type, BADTYPE names
    // one that is not on file, NOCODE has a class with no code, and OTHERCODE has a class that
    // exists only under the code type 'AgTyp'. The last three differ in their two flags.
    d.execute(QStringLiteral(
        "INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES ('AgTyp', 'OTHER', 'Other'); "
        "INSERT INTO tblDonor (DonorRef, ReceiptTypeID, DonorCOT_Code, Suspended, Inactive) "
        "VALUES ('NOTYPE', NULL, 'GRO', 0, 0), ('BADTYPE', 9999, NULL, 0, 0), "
        "('OTHERCODE', NULL, 'OTHER', 0, 0), ('NOCODE', NULL, 'ZZZ', 0, 0), "
        "('SUSP', NULL, NULL, 1, 0), ('BOTH', NULL, NULL, 1, 1), ('GONE', NULL, NULL, 0, 1)"));
    // All four incomplete donors are listed beside D100. An inner join to the receipt types or
    // codes would lose some of them.
    EXPECT_EQ(refs(activeDonorsSQL(Variant(QStringLiteral("STD")))),
              (QStringList{"BADTYPE", "D100", "NOCODE", "NOTYPE", "OTHERCODE"}));
    // A donor with both flags appears in both lists, and either flag is enough to keep it off the
    // active one.
    EXPECT_EQ(refs(suspendedDonorsSQL()), (QStringList{"BOTH", "SUSP"}));
    EXPECT_EQ(refs(inactiveDonorsSQL()), (QStringList{"BOTH", "GONE"}));
    // The added text continues the WHERE clause, so the active query has to end in its conditions,
    // with no ORDER BY of its own.
    const Recordset shown = d.query(activeDonorsSQL(Variant::null())
                                    + QStringLiteral(" AND DonorRef IN ('NOTYPE', 'OTHERCODE') "
                                                     "ORDER BY DonorRef"));
    EXPECT_EQ(shown.value(0, shown.fieldIndex(QStringLiteral("Donor Class of Trade"))).toString(),
              QStringLiteral("Grocer"));
    // Row 1 is OTHERCODE. Its code is on file but under another type, so a join on the code alone
    // would wrongly show "Other" here.
    EXPECT_TRUE(shown.value(1, shown.fieldIndex(QStringLiteral("Donor Class of Trade"))).isNull());
}

TEST_F(DonorList, OneWindowForTheRunItsButtonsAndTheInquiry)
{
    // These four look in the registries of the whole program, not in the fixture's own registry,
    // which starts empty.
    EXPECT_TRUE(test::programContext().menu().has(QStringLiteral("mnuMaintDonor")));
    EXPECT_TRUE(test::programContext().menu().has(QStringLiteral("mnuActionsDonation")));
    EXPECT_TRUE(test::programContext().forms().has(QLatin1String(window::kDonorList)));
    EXPECT_TRUE(test::programContext().forms().has(QStringLiteral("frmDonor")));

    lists::frmSearch *w = show();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Active Donors"));
    const QStringList captions{QStringLiteral("     &1 Active"), QStringLiteral("     &2 Receipts"),
                               QStringLiteral("     &3 Suspended"),
                               QStringLiteral("     &4 Inactive"), QStringLiteral("   &New Donor")};
    // Buttons 0 to 3 switch between the four views and button 4 starts a new donor, so the
    // captions count one higher than the indexes.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(w->cmdAction[size_t(i)]->text(), captions[i]);
    w->cmdAction[3]->click();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Inactive Donors"));

    // The result is not needed, because the call changes the window `w` already points to. The
    // inquiry puts the donor's reference and name in the title.
    show(QStringLiteral("DonorInquiry"), long(acme));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Donors - D100 - Acme Foods"));
    EXPECT_EQ(w->gridSearch->rowCount(), 1);
    // The buttons bring the lists back; the menu again shows the same window, active donors.
    w->cmdAction[2]->click();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Suspended Donors"));
    // Called without a mode, the list must drop both the inquiry and the view last chosen, and
    // still be the same window.
    EXPECT_EQ(show(), w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Active Donors"));
    EXPECT_EQ(w->gridSearch->rowCount(), 1);
    EXPECT_TRUE(dialogs.shown().isEmpty()) << shown();
}

// Every view of the list opens with the donor's name right after the reference, in view
// however wide the other columns are, until the user keeps a layout of his own.
TEST_F(DonorList, TheListOpensWithTheDonorsNameInView)
{
    lists::frmSearch *w = show();
    for (int view = 0; view < 4; ++view) {
        if (view == 1)
            continue; // the receipts view shows donors and receipts in bands
        w->cmdAction[size_t(view)]->click();
        w->gridSearch->waitForLoad();
        grid::GridView &g = *w->gridSearch;
        QHeaderView *header = g.horizontalHeader();
        QStringList shown;
        // The loop goes by visual position and skips hidden sections, since a hidden key column
        // may stand before the first one the user sees. It stops once it has two names.
        for (int v = 0; v < header->count() && shown.size() < 2; ++v)
            if (!header->isSectionHidden(header->logicalIndex(v)))
                shown << g.columnKey(header->logicalIndex(v)).toLower();
        EXPECT_EQ(shown, (QStringList{QStringLiteral("donorref"), QStringLiteral("donorname")}))
            << w->windowTitle().toStdString();
    }
}

// The main window's Open gives the list window the focus and sends it Enter: the list opens
// the chosen row as Enter in its grid does, a donor written straight into the table as well.
TEST_F(DonorList, OpenOfTheMainWindowOpensTheChosenDonor)
{
    // Only the reference and the name are given, so everything else is what the table itself fills
    // in. The list must still show this donor among the active ones.
    const qint64 typed = dataValue(QStringLiteral("INSERT INTO tblDonor (DonorRef, DonorName) "
                                                  "VALUES ('SQL1', 'Made By SQL') "
                                                  "RETURNING DonorID"))
                             .toLong();
    QList<OpenRequest> donorRequests;
    registry.add(QStringLiteral("frmDonor"), [&](const OpenRequest &r) -> QWidget * {
        donorRequests.append(r);
        return nullptr;
    });
    lists::frmSearch *w = show();
    const int ref = w->gridSearch->columnIndex(QStringLiteral("DonorRef"));
    // Two donors in turn show that the request follows the active row and does not repeat the
    // earlier one.
    for (const qint64 donor : {typed, acme}) {
        SCOPED_TRACE(donor);
        int row = -1;
        for (int r = 0; r < w->gridSearch->rowCount(); ++r)
            if (w->gridSearch->cellValue(r, w->gridSearch->columnIndex(QStringLiteral("DonorID")))
                    .toLong()
                == donor)
                row = r;
        ASSERT_GE(row, 0);
        // The row is made active without a click, so the key press below is the only thing that
        // can open it.
        w->gridSearch->setActiveRow(row);
        w->setFocus();
        // The key goes to the child that has the focus within the window, or to the window itself
        // when none has it.
        QWidget *target = w->focusWidget() ? w->focusWidget() : w;
        donorRequests.clear();
        QTest::keyClick(target, Qt::Key_Return);
        ASSERT_EQ(donorRequests.size(), 1) << w->gridSearch->cellText(row, ref).toStdString();
        EXPECT_EQ(donorRequests[0].selected.toLong(), donor);
    }
}

TEST_F(DonorList, TheReceiptsListShowsEachDonorsReceiptsAndTheirRowsOpenTheReceipt)
{
    // One receipt with one line gives Acme a row in each of the three bands: the donor, under it
    // the receipt, and under that the line.
    test::StockRows stock(db);
    const long wh = stock.warehouse(QStringLiteral("Main"));
    const long log =
        stock.receipt(wh, QStringLiteral("R-1"), QStringLiteral("Receipt"), long(acme));
    const long product = stock.product(QStringLiteral("P1"), stock.category(), 1);
    test::StockRows::Line line;
    line.logID = log;
    line.productID = product;
    line.requested = 4;
    line.received = 4;
    stock.line(line);

    QList<OpenRequest> donorRequests;
    registry.add(QStringLiteral("frmDonor"), [&](const OpenRequest &r) -> QWidget * {
        donorRequests.append(r);
        return nullptr;
    });
    lists::frmSearch *w = show();
    w->cmdAction[1]->click();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Donors and Receipts"));
    ASSERT_TRUE(w->showsBands());
    grid::BandTreeModel &t = *w->treeModel();
    ASSERT_EQ(t.bandCount(), 3);
    QModelIndex acmeRow;
    // The donor is looked up by reference, so the test does not depend on the order of the top
    // rows.
    for (int i = 0; i < t.topRowCount(); ++i)
        if (t.value(t.topRow(i), QStringLiteral("DonorRef")).toString() == QLatin1String("D100"))
            acmeRow = t.topRow(i);
    ASSERT_TRUE(acmeRow.isValid());
    ASSERT_EQ(t.childRowCount(acmeRow), 1);
    const QModelIndex receipt = t.childRow(acmeRow, 0);
    ASSERT_EQ(t.childRowCount(receipt), 1);

    // A receipt row hands the donor form the query, the band and the receipt.
    t.setActiveRow(receipt);
    // Opening works from the active row, which is why the receipt is made active first.
    w->openChosenRow();
    ASSERT_EQ(donorRequests.size(), 1);
    const OpenRequest &r = donorRequests[0];
    // The index is that of the view's button, 1 for receipts, and band 1 is the receipt level,
    // with donors at 0. The form needs both to tell a receipt's row from a donor's.
    EXPECT_EQ(r.pass.value(QStringLiteral("PassInteropIndex")).toInt(), 1);
    EXPECT_EQ(r.pass.value(QStringLiteral("PassInteropBand")).toInt(), 1);
    EXPECT_EQ(r.pass.value(QStringLiteral("PassSelectedRow"))
                  .toMap()
                  .value(QStringLiteral("LogID"))
                  .toLongLong(),
              log);

    // The donor form sends it on to the receipt and is not shown; the next opening is a
    // donor's again.
    auto f = form();
    // False means the form is not to be shown. The receipt is opened through its own form with the
    // LogID as key, and no record lock is left on the donor.
    EXPECT_FALSE(f->Pop_frmForm(r));
    EXPECT_EQ(calls, QStringList{QStringLiteral("frmReceipt:%1").arg(log)});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRecordLocks")), 0);
    // The same form object is used again, so values passed with the receipt must not linger and
    // send this donor to a receipt too.
    EXPECT_TRUE(f->Pop_frmForm(request(Variant(acme))));
    EXPECT_EQ(f->donorID(), acme);
    // A donor row of the same query opens the donor.
    EXPECT_TRUE(f->Pop_frmForm(
        request(Variant(acme), {{QStringLiteral("PassInteropIndex"), 1},
                                {QStringLiteral("PassInteropBand"), 0},
                                {QStringLiteral("PassSelectedRow"), QVariantMap{}}})));
    // Still only the one call from the receipt row: with band 0 the form does not go on to a
    // receipt.
    EXPECT_EQ(calls.size(), 1);

    // This click appends to `donorRequests`, which may move its entries, so the reference `r` must
    // not be used from here on.
    w->cmdAction[4]->click();
    ASSERT_EQ(donorRequests.size(), 2);
    EXPECT_EQ(donorRequests[1].selected.toString(), QStringLiteral("NewDonor"));
}

// A row's menu acts on the donor under the pointer: a row never clicked before, with the form
// of another donor open, and the menu offers what the donor strip offers.
TEST_F(DonorList, ARowsMenuActsOnTheDonorUnderThePointer)
{
    const qint64 baker = donor(QStringLiteral("D200"), QStringLiteral("Best Bakery"));
    QStringList ran;
    ContextServices c;
    c.globals = &desk::g();
    c.dialogs = &dialogs;
    c.forms = &registry;
    // The donor form is reported as open on Acme. A menu that took its donor from the open form
    // would answer Acme for D200 as well, and the test would fail.
    c.passSelected = [this](const QString &form) {
        return form == QLatin1String("frmDonor") ? long(acme) : 0L;
    };
    // The command's key and the donor it was run for are noted together. Correspondence uses the
    // same recorder, so both commands can be compared in one form.
    c.showNewReminder = [&ran](const QString &key, long party) {
        ran << key + QLatin1Char(' ') + QString::number(party);
    };
    c.showCorrespondence = c.showNewReminder;
    // Both handlers are global and hold `c` by reference. A new logic object is made on each call,
    // so a service set on `c` later in the test still counts.
    setInteropStripItemsHandler([&c](const QString &list, const QString &column) {
        return ContextMenuLogic(c).interopStrip(list, column);
    });
    setInteropMenuStripHandler(
        [&c](const QString &key) { ContextMenuLogic(c).InteropMenuStrip(key); });
    // Declared after `c`, the guard runs before `c` is destroyed, even when an ASSERT leaves the
    // test early. Otherwise the global handlers would refer to a dead object.
    const auto unhook = qScopeGuard([] {
        setInteropStripItemsHandler({});
        setInteropMenuStripHandler({});
    });
    // Clearing the choice keeps an earlier test's donor from making this one pass.
    desk::g().gSelectedID = 0;

    lists::frmSearch *w = show();
    w->show();
    grid::GridView &grid = *w->gridSearch;
    const int ref = grid.columnIndex(QStringLiteral("DonorRef"));
    const auto rowOf = [&](const char *donorRef) {
        for (int r = 0; r < grid.rowCount(); ++r)
            if (grid.cellText(r, ref) == QLatin1String(donorRef))
                return r;
        return -1;
    };
    // D200 comes first, while the open form is on Acme, so the first round already tells the
    // pointer's donor from the form's.
    for (const auto &[donorRef, key, expected] :
         {std::tuple{"D200", "NewDonorReminder", baker}, {"D100", "ViewDonCorrespondence", acme}}) {
        SCOPED_TRACE(donorRef);
        const int row = rowOf(donorRef);
        ASSERT_GE(row, 0);
        QStringList offered;
        // The menu holds up the mouse click until it closes, so this is queued beforehand and runs
        // while the menu is open. It notes the enabled entries, picks the wanted one and presses
        // Enter, which lets the click return. With no menu open nothing is noted and the checks
        // below fail.
        QTimer::singleShot(0, [&offered, key = QLatin1String(key)] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *a : menu->actions())
                if (!a->isSeparator() && a->isEnabled())
                    offered << a->data().toString();
            for (QAction *a : menu->actions())
                if (a->data().toString() == key)
                    menu->setActiveAction(a);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        ran.clear();
        // The position is computed from the view's proxy model, whose row numbers are the ones
        // `rowOf` returns. No left click comes before it.
        QTest::mouseClick(grid.viewport(), Qt::RightButton, {},
                          grid.visualRect(grid.proxyModel()->index(row, ref)).center());
        EXPECT_TRUE(offered.contains(QStringLiteral("NewDonorReminder")))
            << offered.join(' ').toStdString();
        EXPECT_EQ(ran, QStringList{QStringLiteral("%1 %2").arg(QLatin1String(key)).arg(expected)});
    }
    // The group e-mail of the strip reaches the donors the list shows.
    EXPECT_EQ(desk::g().gInteropFilter,
              QStringLiteral("tblDonor.DonorID IN (%1,%2)").arg(acme).arg(baker));

    // A letter chosen on one of several selected rows goes to every selected donor in one run.
    QStringList letters;
    // The handlers see this service although they were set earlier, because they refer to `c`
    // itself.
    c.sendCorrespondenceLetter = [&letters](const QString &kind, const QString &condition) {
        letters << kind + QLatin1Char(' ') + condition;
    };
    grid.selectAll();
    QTimer::singleShot(0, [] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *a : menu->actions())
            if (a->data().toString() == QLatin1String("PopUpDCorrespondLetter"))
                menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // The right click lands on a row that is already selected and must leave the selection of both
    // rows as it is.
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {},
                      grid.visualRect(grid.proxyModel()->index(rowOf("D200"), ref)).center());
    // The condition names the donors in the order of their rows, so the expected order is read
    // from the grid.
    const qint64 first = rowOf("D100") < rowOf("D200") ? acme : baker;
    const qint64 second = first == acme ? baker : acme;
    EXPECT_EQ(
        letters,
        QStringList{QStringLiteral("Donor tblDonor.DonorID IN (%1, %2)").arg(first).arg(second)});
    // The list of chosen donors is emptied after the run, so a later command on one row does not
    // reach both donors.
    EXPECT_TRUE(desk::g().gSelectedIDs.isEmpty());
}

} // namespace
