// The two food-box lists, kept for the run, their menu entries, and the two forms' widgets.
#include "desk/orders/foodbox/FoodBoxLists.h"
#include "desk/common/RecordCommands.h"
#include "desk/lists/frmSearch.h"
#include "desk/lists/frmSearchIrop.h"
#include "desk/orders/foodbox/Registration.h"
#include "desk/orders/foodbox/frmBOM.h"
#include "desk/orders/foodbox/frmFBO.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"
#include "grid/BandTreeModel.h"
#include "grid/EditableTreeModel.h"
#include "grid/EditableTreeView.h"
#include "grid/GridLayout.h"
#include "grid/GridView.h"
#include "tests/desk/common/ProgramContext.h"
#include "tests/desk/orders/foodbox/FoodBoxFixture.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace quiv::test {
namespace {

using namespace desk::orders::foodbox;

// Adds what the list windows need beyond the form logic: a layout folder and a form registry of
// the test's own. The windows are handed a pointer to that registry, so each list test deletes its
// window before the fixture goes away.
class FoodBoxLists : public FoodBoxDb
{
protected:
    desk::lists::InteropServices listServices()
    {
        desk::lists::InteropServices s;
        // Assigns just the common base part of the list services; the members that the derived
        // type adds are filled in one by one below.
        static_cast<desk::common::Services &>(s) = services();
        s.connectData = db.dataConnect();
        s.layoutFolder = layouts.path();
        s.forms = &registry;
        return s;
    }
    static QStringList column(desk::lists::frmSearchIrop &w, const QString &key)
    {
        // The rows must have arrived before they are counted, or the loop could run over an empty
        // or half-filled grid.
        w.gridInterop->waitForLoad();
        QStringList out;
        const int c = w.gridInterop->columnIndex(key);
        for (int r = 0; r < w.gridInterop->rowCount(); ++r)
            out << w.gridInterop->cellText(r, c);
        return out;
    }
    // Reads the top band alone, in the order the model shows it; bill lines and placements lie in
    // the child bands.
    static QStringList references(desk::lists::frmSearch &w)
    {
        QStringList out;
        grid::BandTreeModel &m = *w.treeModel();
        for (int r = 0; r < m.topRowCount(); ++r)
            out << m.value(m.topRow(r), QStringLiteral("FBOrderRef")).toString();
        return out;
    }

    QTemporaryDir layouts;
    desk::FormRegistry registry;
};

// A food-box product is listed even without bill lines (EMPTYBOX), while a product of another
// category needs at least one (KIT is in, TIN is out). KIT has two lines and must still appear
// once. Either flag, Inactive or BOMInactive, moves a bill to the inactive list.
TEST_F(FoodBoxLists, BillsAreListedActiveOrInactive)
{
    product(QStringLiteral("EMPTYBOX"), foodBoxCat);
    const long kit = product(QStringLiteral("KIT"), dryCat);
    line(kit, QStringLiteral("Soup"), 1);
    line(kit, QStringLiteral("Bread"), 1);
    product(QStringLiteral("TIN"), dryCat);
    product(QStringLiteral("OLDBOX"), foodBoxCat, QStringLiteral("Inactive = 1"));
    product(QStringLiteral("PAUSED"), foodBoxCat, QStringLiteral("BOMInactive = 1"));

    desk::lists::frmSearchIrop *w = Show_BOMList(listServices());
    // Compared as a whole list, so the order of the rows counts as well as which ones are there.
    const QStringList active{QStringLiteral("BOX1"), QStringLiteral("EMPTYBOX"),
                             QStringLiteral("KIT")};
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Bill Of Materials"));
    EXPECT_EQ(column(*w, QStringLiteral("ProductRef")), active);
    EXPECT_EQ(w->cmdAction[0]->text(), QStringLiteral("&1 Bills of Material"));
    EXPECT_EQ(w->cmdAction[4]->text(), QStringLiteral("   &New BOM"));
    EXPECT_FALSE(w->cmdAction[2]->isVisible() || w->cmdAction[3]->isVisible());
    w->cmdAction[1]->click();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Inactive Bill Of Materials"));
    EXPECT_EQ(column(*w, QStringLiteral("ProductRef")),
              (QStringList{QStringLiteral("OLDBOX"), QStringLiteral("PAUSED")}));

    // The menu command again: the same window, with the active bills.
    EXPECT_EQ(Show_BOMList(listServices()), w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Bill Of Materials"));
    EXPECT_EQ(column(*w, QStringLiteral("ProductRef")), active);
    // The list would otherwise be kept for the run and be found again by the next test, with
    // services that point into this fixture.
    delete w;
}

TEST_F(FoodBoxLists, OrdersAreOpenUntilEveryBoxHasShipped)
{
    // Both orders have the status 6-Completed, so the shipped count alone can tell them apart: 10
    // of 10 is closed, 4 of 10 is still open.
    fbo(QStringLiteral("90000"), box, 10, 10, QStringLiteral("6-Completed"));
    const long open = fbo(QStringLiteral("90001"), box, 10, 4, QStringLiteral("6-Completed"));
    const long fboLine = long(insert(QStringLiteral("INSERT INTO tblFBODet (FBOID, BOMDetID, "
                                                    "RequiredQuantity) VALUES ($1, $2, 20) "
                                                    "RETURNING FBODetID"),
                                     {open, beansLine}));
    const long log = rows.receipt(warehouse, QStringLiteral("R-1"));
    tied(log, fboLine, 15);
    tied(log, fboLine, 5, 99); // on an agency order: still the line's
    desk::lists::frmSearch *w = ShowFBOList(listServices());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Open Food Box Orders"));
    EXPECT_EQ(references(*w), QStringList{QStringLiteral("90001")});
    grid::BandTreeModel &m = *w->treeModel();
    const QModelIndex order = m.topRow(0);
    // 10 ordered less 4 shipped leaves 6.
    EXPECT_EQ(m.value(order, QStringLiteral("RemainingQuantity")).toLong(), 6);
    // ASSERT, because the rows read below are children of this one and would not exist if the
    // count were wrong.
    ASSERT_EQ(m.childRowCount(order), 1);
    const QModelIndex line = m.childRow(order, 0);
    EXPECT_EQ(m.value(line, QStringLiteral("Description")).toString(), QStringLiteral("Beans"));
    ASSERT_EQ(m.childRowCount(line), 1);
    // The two placements, 15 and 5, are added up into a single child row of 20.
    EXPECT_EQ(m.value(m.childRow(line, 0), QStringLiteral("SumOfQuantity")).toLong(), 20);

    w->cmdAction[1]->click();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Closed Food Box Orders"));
    EXPECT_EQ(references(*w), QStringList{QStringLiteral("90000")});
    EXPECT_EQ(ShowFBOList(listServices()), w);
    delete w;
}

// Checks that the keys are known to the menu and the form registry; no window is opened through
// them.
TEST_F(FoodBoxLists, MenuEntriesAndFormsAreThere)
{
    // The test program keeps no object for its registrations alone.
    registerBOMForm(test::programContext());
    registerFBOForm(test::programContext());
    registerFoodBoxLists(test::programContext());
    for (const char *key : {"mnuMaintFBBom", "mnuMaintFBOrders"})
        EXPECT_TRUE(test::programContext().menu().has(QLatin1String(key))) << key;
    for (const char *form : {"frmBOM", "frmFBO"})
        EXPECT_TRUE(test::programContext().forms().has(QLatin1String(form))) << form;
}

TEST_F(FoodBoxLists, TheOrderFormShowsTheOrderAndGreysTheStepsToCome)
{
    const long id = fbo(QStringLiteral("90000"), box, 10, 4, QStringLiteral("2-Built"));
    frmFBO f(fboServices());
    desk::OpenRequest request;
    request.selected = Variant(id);
    ASSERT_TRUE(f.Pop_frmForm(request));
    f.show();
    EXPECT_EQ(f.txtFields[kFBORef]->text(), QStringLiteral("90000"));
    EXPECT_EQ(f.cmbFields[kWarehouse]->currentText(), QStringLiteral("Main"));
    EXPECT_EQ(f.cmbFields[kFoodBox]->currentText(), QStringLiteral("BOX1"));
    // Once the order has been built, its food box and quantity can no longer be changed, while the
    // reference is still open to typing further down.
    EXPECT_FALSE(f.cmbFields[kFoodBox]->isEnabled());
    EXPECT_FALSE(f.txtFields[kQuantity]->isEnabled());
    // The available count is worked out from the order, 10 ordered less 4 shipped, and is not a
    // stored field of the inserted row.
    EXPECT_EQ(f.txtFields[kAvailable]->text(), QStringLiteral("6"));
    EXPECT_EQ(f.txtFields[kStatus]->text(), QStringLiteral("2-Built"));
    for (int i : std::initializer_list<int>{desk::common::kSaveAndClose, desk::common::kNewRecord,
                                            desk::common::kUnDo, desk::common::kDelete, kAnalyze,
                                            kCommit, kPickList, kTransform, kComplete})
        EXPECT_TRUE(f.cmdAction(i)->isEnabled()) << i;
    // At 2-Built the build step is already done, so its button is off while the later steps in the
    // list above are on.
    for (int i : std::initializer_list<int>{desk::common::kSearchGrid, kBuild})
        EXPECT_FALSE(f.cmdAction(i)->isEnabled()) << i;
    EXPECT_FALSE(f.cmdAction(kHiddenPickList)->isVisible());

    // The keys go to the end of the text already in the box, which gives "90000-B".
    QTest::keyClicks(f.txtFields[kFBORef], QStringLiteral("-B"));
    f.cmdAction(desk::common::kSaveAndClose)->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(dataValue(QStringLiteral("SELECT FBOrderRef FROM tblFBO WHERE FBOID = $1"), {id})
                  .toString(),
              QStringLiteral("90000-B"));
    // Closing by way of the save must leave no row behind in the lock table.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRecordLocks")), 0);
}

TEST_F(FoodBoxLists, TheBillFormShowsTheBill)
{
    frmBOM f(bomServices());
    desk::OpenRequest request;
    // A bill is opened by the key of its parent product, not by the key of a bill line.
    request.selected = Variant(box);
    ASSERT_TRUE(f.Pop_frmForm(request));
    f.show();
    EXPECT_EQ(f.txtFields[kBOMRef]->text(), QStringLiteral("BOX1"));
    EXPECT_FALSE(f.txtFields[kBOMName]->isEnabled());
    for (int i : {0, 1, 2, 5, 6})
        EXPECT_TRUE(f.cmdAction(i)->isEnabled()) << i;
    for (int i : {3, 4})
        EXPECT_FALSE(f.cmdAction(i)->isEnabled()) << i;
    f.cmdAddLine->click();
    // SetUp gave the bill one line, so the added one makes two, and the new row must be the active
    // one.
    EXPECT_EQ(f.logic().grid().topRowCount(), 2);
    EXPECT_TRUE(f.logic().grid().isNewRow(f.logic().grid().activeRow()));

    // The grid fitting its own columns keeps no layout; a column the user drags wider does.
    const QString layout = f.logic().layoutFile();
    EXPECT_FALSE(QFile::exists(layout));
    // The press and release around the resize make it count as the user's drag; resizeSection
    // alone would look like the grid fitting its own columns. The events are then processed so
    // that work left for the event loop is done before the file is read.
    QWidget *header = f.gridBOM->header()->viewport();
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(5, 5));
    f.gridBOM->header()->resizeSection(0, 173);
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    const grid::GridLayout saved = grid::GridLayout::load(layout);
    ASSERT_FALSE(saved.isEmpty());
    // Stays 0 when no column has the key, so a missing column fails the comparison instead of
    // passing unnoticed. The first band is safe to index only after the emptiness check above.
    int width = 0;
    for (const grid::GridLayout::Column &c : saved.bands[0].columns)
        if (c.key == QLatin1String("Description"))
            width = c.width;
    EXPECT_EQ(width, 173);
}

} // namespace
} // namespace quiv::test
