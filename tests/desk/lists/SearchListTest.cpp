// The standard list window over lists of the test's business schema, driven through its widgets
// with scripted answers.
#include "desk/common/BatchActions.h"
#include "desk/lists/ListColumns.h"
#include "desk/lists/frmSearch.h"
#include "desk/shell/FormRegistry.h"
#include "grid/BandTreeModel.h"
#include "grid/BandTreeView.h"
#include "grid/GridView.h"
#include "grid/clsExtendedMatching.h"
#include "platform/settings/Settings.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/ListServices.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::lists;

namespace {

// Title under which settings are stored. The list's services and the KeyDelay test must use the
// same one, or the saved value would not be found.
const QString kProgram = QStringLiteral("quivlisttest");

// Runs a frmSearch over four receipts. Services that would reach the user are replaced by
// recorders: status texts, and whether a form was shown modally, go into lists that the tests read
// afterwards.
class SearchList : public test::CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        // Settings go to a temporary folder before any list window exists, because a window reads
        // them when it is set up.
        settings::setConfigRoot(configDir.path());
        // The order of entry gives rising LogIDs, so the first query lists Apple, Banana, abacus,
        // Bread. The searches below count on this order, which is not alphabetical.
        for (const char *ref : {"Apple", "Banana", "abacus", "Bread"})
            insert(QStringLiteral("INSERT INTO tblLog (LogRef, LogType, LogDate) VALUES "
                                  "($1, 'Receipt', '2024-03-01 14:30') RETURNING LogID"),
                   {QString::fromLatin1(ref)});
    }

    SearchServices listServices()
    {
        SearchServices s = test::listServicesOn(services(), db, layouts, registry);
        s.batchActions = &batchActions;
        s.programTitle = kProgram;
        s.status = [this](const QString &text) { status.append(text); };
        // Only the flag is kept; the form itself is not shown.
        s.showForm = [this](QWidget *, bool modal) { shownModal.append(modal); };
        return s;
    }

    // A receipt list as the client's list routines configure one.
    std::unique_ptr<frmSearch> receiptList(const QString &where = {})
    {
        // Builds a loaded window with two queries. The condition goes into the first one only, so
        // "&All" still finds four rows when the first is empty.
        auto w = std::make_unique<frmSearch>(listServices());
        ListProperties l = w->logic().list();
        l.PassName = QStringLiteral("Receipt");
        l.PassColID = QStringLiteral("LogID");
        l.PassConnect = db.dataConnect();
        l.PassForm = QStringLiteral("frmReceipt");
        // PassCAP and PassSQL run in parallel: entry 0 belongs to button 0, entry 1 to button 1.
        l.PassCAP = {QStringLiteral("Receipts To Confirm"), QStringLiteral("Receipts : All")};
        // CrateID is a computed column that has text only on the Bread row. Its name ends in ID,
        // so it is hidden, and the find test can look for text that isn't on show.
        const QString select = QStringLiteral(
            "SELECT LogRef, LogID, LogType, LogDate, "
            "CASE WHEN LogRef = 'Bread' THEN 'Blue Crate' END AS CrateID FROM tblLog ");
        l.PassSQL = {select + where + QStringLiteral(" ORDER BY LogID"),
                     select + QStringLiteral("ORDER BY LogRef")};
        w->logic().setList(l);
        w->setAction(0, true, QStringLiteral("&Open"));
        w->setAction(1, true, QStringLiteral("&All"));
        w->setAction(2, false);
        w->setAction(3, false);
        w->Setup_Grid();
        // The load may still be running when Setup_Grid() returns; after this line the tests can
        // read rows at once.
        w->gridSearch->waitForLoad();
        return w;
    }

    QString activeRef(frmSearch &w)
    {
        const int row = w.gridSearch->activeRow();
        return row < 0 ? QString()
                       : w.gridSearch->cellText(row, w.gridSearch->columnIndex("LogRef"));
    }

    QTemporaryDir configDir;
    QTemporaryDir layouts;
    QStringList status;
    FormRegistry registry;
    desk::common::BatchActions batchActions;
    QList<bool> shownModal;
};

TEST_F(SearchList, EmptyListCountsZeroAndItsSortIsKeptPerQuery)
{
    auto w = receiptList(QStringLiteral("WHERE LogType = 'Nothing'"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Receipts To Confirm"));
    EXPECT_EQ(status, QStringList{QStringLiteral("0 Records")});
    EXPECT_EQ(w->gridSearch->rowCount(), 0);

    // Layout file name: the caption without spaces, then the number of the query.
    const QString file = layouts.filePath(QStringLiteral("ReceiptsToConfirm0.ugd"));
    EXPECT_FALSE(QFileInfo::exists(file));
    const int type = w->gridSearch->columnIndex(QStringLiteral("LogType"));
    w->gridSearch->sortByColumn(type, Qt::DescendingOrder);
    // Sorting alone writes the file; loading the list had left none.
    EXPECT_TRUE(QFileInfo::exists(file));

    // Query 1 has its own caption, count and layout file.
    w->cmdAction[1]->click();
    w->gridSearch->waitForLoad();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Receipts : All"));
    EXPECT_EQ(status.last(), QStringLiteral("4 Records"));
    // "Receipts : All" is cut before the colon, giving "Receipts", and query 1 adds its number.
    EXPECT_EQ(w->layoutFilePath(), layouts.filePath(QStringLiteral("Receipts1.ugd")));
    // -1 is no sort: the one chosen for query 0 isn't carried over.
    EXPECT_EQ(w->gridSearch->firstSortColumn(), -1);

    auto again = receiptList(QStringLiteral("WHERE LogType = 'Nothing'"));
    // A new window with the same caption and query finds the saved file and takes both column and
    // direction from it.
    EXPECT_EQ(again->gridSearch->firstSortColumn(), type);
    EXPECT_EQ(again->gridSearch->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
}

TEST_F(SearchList, ColumnsHideKeysAndFormatByType)
{
    auto w = receiptList();
    grid::GridView &g = *w->gridSearch;
    EXPECT_TRUE(g.isColumnHidden(g.columnIndex(QStringLiteral("LogID"))));
    EXPECT_TRUE(g.isColumnHidden(g.columnIndex(QStringLiteral("CrateID"))));
    EXPECT_FALSE(g.isColumnHidden(g.columnIndex(QStringLiteral("LogRef"))));
    EXPECT_EQ(g.caption(g.columnIndex(QStringLiteral("LogRef"))), QStringLiteral("LogRef"));
    // A receipt's date shows without its time of day.
    EXPECT_EQ(g.cellText(0, g.columnIndex(QStringLiteral("LogDate"))),
              QStringLiteral("03/01/2024"));

    // The field's kind decides first, then the name. A text called DateCode stays plain, and of
    // these dates only AuditDate gets its time. A whole number is a count, as Qty is, but the key
    // LogID stays plain.
    const struct
    {
        Recordset::FieldKind kind;
        const char *key;
        grid::DisplayFormat format;
    } cases[] = {
        {Recordset::FieldKind::Date, "OrderDate", grid::DisplayFormat::DateOnly},
        {Recordset::FieldKind::Date, "Received", grid::DisplayFormat::DateOnly},
        {Recordset::FieldKind::Date, "AuditDate", grid::DisplayFormat::DateTime},
        {Recordset::FieldKind::String, "UpdatedBy", grid::DisplayFormat::Plain},
        {Recordset::FieldKind::String, "DateCode", grid::DisplayFormat::Plain},
        {Recordset::FieldKind::Currency, "Amount", grid::DisplayFormat::Currency},
        {Recordset::FieldKind::Long, "Qty", grid::DisplayFormat::Count},
        {Recordset::FieldKind::Long, "LogID", grid::DisplayFormat::Plain},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SearchLogic::formatFor(c.kind, QString::fromLatin1(c.key)), c.format) << c.key;
    // Captions ending in "id" in any case are hidden, which takes Paid and Void along. The exact
    // spelling "Pallet ID" is the one exemption here; "I" and the empty text are too short to
    // match.
    const std::pair<const char *, bool> hidden[] = {
        {"LogID", true},      {"AgencyID", true},  {"Paid", true},      {"Void", true},
        {"logid", true},      {"pallet id", true}, {"PALLET ID", true}, {"Pallet ID", false},
        {"Agency Ref", false}, {"I", false},       {"", false},
    };
    for (const auto &[caption, hides] : hidden)
        EXPECT_EQ(SearchLogic::isHiddenIdCaption(QString::fromLatin1(caption)), hides) << caption;

    // A test database shows itself by the yellow strip.
    EXPECT_NE(w->Picture1->palette().color(QPalette::Window), grid::GridView::kMarkColour);
    SearchServices s = listServices();
    // The mark depends on the connection's application name; no list is set and nothing is loaded
    // for it.
    s.connectData += QStringLiteral(";Application Name=TESTDATA");
    frmSearch test(s);
    test.setAction(4, false);
    EXPECT_EQ(test.Picture1->palette().color(QPalette::Window), grid::GridView::kMarkColour);
}

TEST_F(SearchList, LayoutNamesComeFromTheCaption)
{
    const struct
    {
        // A colon cuts the caption together with the character before it, often a space: "Orders:
        // all" has none there and loses its s. Where nothing would remain, as in ":All" and "A:
        // b", the caption is kept and only spaces go.
        const char *caption;
        const char *name;
    } rows[] = {
        {"Receipts To Confirm", "ReceiptsToConfirm"},
        {"Agency AR Inquiry for Agency : A-1 Hope", "AgencyARInquiryforAgency"},
        {"Orders: all", "Order"},
        {":All", ":All"},
        {"A: b", "A:b"},
        {"Receipt R-12 of 03/01/2024", "ReceiptR-12of03/01/2024"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(SearchLogic::Get_LayoutName(QString::fromUtf8(r.caption)),
                  QString::fromUtf8(r.name))
            << r.caption;
    // A caption that would leave the folder names no file: its layout is not kept.
    SearchLogic l(listServices());
    // The slashes of the date would make folders of the name, so the path is empty.
    EXPECT_TRUE(l.layoutFilePath(QStringLiteral("Receipt R-12 of 03/01/2024"), 0).isEmpty());
    EXPECT_EQ(l.layoutFilePath(QStringLiteral("Orders: all"), 2),
              layouts.filePath(QStringLiteral("Order2.ugd")));
}

TEST_F(SearchList, CtrlFFindsHiddenTextIgnoringCaseAndOffersTheTop)
{
    auto w = receiptList();
    grid::GridView &g = *w->gridSearch;
    // Answers are queued before the key press because the prompt takes its answer at once. "BLUE"
    // occurs only in the hidden CrateID of Bread.
    dialogs.queueInput(QStringLiteral("BLUE"));
    QTest::keyClick(&g, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(activeRef(*w), QStringLiteral("Bread"));
    EXPECT_EQ(g.rowMark(g.activeRow()), grid::GridView::kMarkColour);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Find What?"));
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Receipts To Confirm"));

    // The same text again continues after the active row; at the end the top is offered.
    dialogs.clear();
    // The first APPLE is a new text and starts at the top, finding Apple. The second goes on after
    // that row, finds nothing and gets No. The third does the same and gets Yes, which leads back
    // to Apple. That makes three prompts and two offers.
    for (const char *text : {"APPLE", "APPLE", "APPLE"})
        dialogs.queueInput(QString::fromLatin1(text));
    dialogs.queueNo();
    dialogs.queueYes();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&g, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("Find What?"), QStringLiteral("Find What?"),
                           QStringLiteral("Do you want to start from the top? "),
                           QStringLiteral("Find What?"),
                           QStringLiteral("Do you want to start from the top? ")}));
    EXPECT_EQ(activeRef(*w), QStringLiteral("Apple"));

    // A new text starts at the top; "an" is in Banana before anything else.
    dialogs.clear();
    dialogs.queueInput(QStringLiteral("an"));
    QTest::keyClick(&g, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(activeRef(*w), QStringLiteral("Banana"));
    // An empty answer does nothing; Ctrl+Shift+F is not the find command.
    dialogs.clear();
    QTest::keyClick(&g, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(&g, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Find What?")});
    EXPECT_EQ(activeRef(*w), QStringLiteral("Banana"));
}

TEST_F(SearchList, TypeAheadCollectsQuickKeysAndReadsKeyDelay)
{
    auto w = receiptList();
    grid::clsExtendedMatching *m = w->typeAhead();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Threshold, 750);
    // Time comes from this variable, so the test sets the gaps between keys exactly. A at 1000
    // finds Apple. B at 1700 is 700 later, within 750, and makes "AB": abacus. B at 2500 is 800
    // later, so a new text starts: Banana, the first B in the list.
    qint64 now = 1000;
    m->setClock([&] { return now; });
    grid::GridView &g = *w->gridSearch;
    QTest::keyClick(&g, Qt::Key_A);
    EXPECT_EQ(activeRef(*w), QStringLiteral("Apple"));
    now += 700;
    QTest::keyClick(&g, Qt::Key_B);
    EXPECT_EQ(activeRef(*w), QStringLiteral("abacus"));
    EXPECT_EQ(g.rowMark(g.activeRow()), grid::GridView::kMarkColour);
    now += 800;
    QTest::keyClick(&g, Qt::Key_B);
    EXPECT_EQ(activeRef(*w), QStringLiteral("Banana"));

    // Text that is no number and an empty setting both fall back to 750. The value is saved before
    // the window is made, since it is read during set-up.
    for (const auto &[value, threshold] :
         {std::pair{"abc", 750}, std::pair{"1000", 1000}, std::pair{"", 750}}) {
        settings::saveSetting(kProgram, QStringLiteral("Settings"), QStringLiteral("KeyDelay"),
                              QString::fromLatin1(value));
        frmSearch other(listServices());
        other.setAction(4, true);
        EXPECT_EQ(other.typeAhead()->Threshold, threshold) << value;
    }
}

TEST_F(SearchList, EnterOpensTheRowAndButtonFourANewRecord)
{
    QList<OpenRequest> requests;
    registry.add(QStringLiteral("frmReceipt"), [&](const OpenRequest &r) -> QWidget * {
        requests.append(r);
        return new QWidget;
    });
    auto w = receiptList();
    grid::GridView &g = *w->gridSearch;
    g.setActiveRow(1);
    const qint64 key = g.cellValue(1, g.columnIndex(QStringLiteral("LogID"))).toLong();
    QTest::keyClick(&g, Qt::Key_Return);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].selected.toLong(), key);
    EXPECT_EQ(requests[0].parent, w.get());
    EXPECT_EQ(shownModal, QList<bool>{false});

    w->cmdAction[4]->click();
    ASSERT_EQ(requests.size(), 2);
    // The marker is "New" followed by PassName, given in place of a key.
    EXPECT_EQ(requests[1].selected.toString(), QStringLiteral("NewReceipt"));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // The record count on the separator.
    w->cmdSeparator[0]->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Records = 4")});
}

TEST_F(SearchList, BatchButtonsRunTheirRoutineOrAreGreyed)
{
    auto w = receiptList();
    // The routine's name is formed from PassName: spaces out, "Run_" in front, so
    // Run_PrintPalletTags. None is registered yet and the button is grey.
    w->logic().setPassName(QStringLiteral("Print Pallet Tags"));
    w->setAction(0, true, QStringLiteral("&1 Print Tags"));
    EXPECT_FALSE(w->cmdAction[0]->isEnabled());
    EXPECT_TRUE(w->cmdAction[1]->isEnabled());

    int runs = 0;
    // The routine's answer: true closes the list, false keeps it open.
    bool result = false;
    frmSearch *const self = w.get();
    batchActions.add(QStringLiteral("Run_PrintPalletTags"), [&](QWidget *list) {
        ++runs;
        EXPECT_EQ(list, self);
        return result;
    });
    w->show();
    // Whether the routine exists is looked up in setAction(), so the button must be set again
    // after the routine is added.
    w->setAction(0, true);
    ASSERT_TRUE(w->cmdAction[0]->isEnabled());
    w->cmdAction[0]->click();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(w->isVisible()); // refused: the list stays with its ticks
    result = true;
    w->cmdAction[0]->click();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(w->isVisible());

    // In the main window's area the list's frame goes with it.
    QMdiArea area;
    area.show();
    // The frame owns the list from here on, hence release(); self stays usable until the frame is
    // deleted.
    QPointer<QMdiSubWindow> frame = area.addSubWindow(w.release());
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->show();
    self->show();
    self->cmdAction[0]->click();
    EXPECT_EQ(runs, 3);
    // The close only schedules the deletion. No event loop runs here, so the pending deletes are
    // sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST(ListColumns, CaptionsAreSpeltDatesFormattedAndKeyColumnsHidden)
{
    const QDateTime when(QDate(2024, 3, 1), QTime(14, 30));
    grid::GridView g;
    // The field is named "logid"; the spelling LogID can come only from the statement given to
    // prepareListColumns().
    g.setRecordset(
        Recordset::fromRows({"logid", "Pallet ID", "OrderID", "LogDate", "AuditDate", "Amount"},
                            {{Variant(qint64(1)), Variant(qint64(2)), Variant(qint64(3)),
                              Variant(when), Variant(when), Variant(1.5)}}));
    grid::RecordsetModel &model = *g.recordsetModel();
    const grid::DisplayFormat amount = model.displayFormat(5);
    prepareListColumns(g, QStringLiteral("SELECT LogID, LogDate FROM tblLog"));
    EXPECT_EQ(g.caption(0), QStringLiteral("LogID"));
    for (int c = 0; c < g.columnCount(); ++c)
        EXPECT_EQ(g.isColumnHidden(c), c == 0 || c == 2) << c;
    EXPECT_EQ(model.displayFormat(3), grid::DisplayFormat::DateOnly);
    EXPECT_EQ(model.displayFormat(4), grid::DisplayFormat::DateTime);
    EXPECT_EQ(model.displayFormat(5), amount);
}

} // namespace

// Here the list has loaded before it gets a frame, so the least size must reach the frame
// afterwards: 300 by 200 has to grow until the list is at least 546 by 381.
TEST_F(SearchList, AListFramedAfterItLoadedGrowsItsFrameToTheLeastSize)
{
    auto w = receiptList();
    QMdiArea area;
    area.resize(1200, 900);
    area.show();
    QMdiSubWindow *frame = area.addSubWindow(w.release());
    frame->resize(300, 200);
    frame->show();
    QCoreApplication::processEvents();
    EXPECT_GE(frame->widget()->width(), 8190 / 15);
    EXPECT_GE(frame->widget()->height(), 5715 / 15);
}

TEST_F(SearchList, ShapedReceiptListOpensTheLineOfABandOneRow)
{
    // insert() returns the key that the statement yields, so it also serves to look one up.
    const qint64 bread = insert(QStringLiteral("SELECT LogID FROM tblLog WHERE LogRef = 'Bread'"));
    for (const auto &[product, ref] : {std::pair{31, "Crate 9"}, std::pair{32, "Crate 10"}})
        insert(QStringLiteral("INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, LogDetRef) "
                              "VALUES ($1, $2, 4, $3) RETURNING LogID"),
               {Variant(bread), Variant(product), QString::fromLatin1(ref)});
    QList<std::pair<QString, OpenRequest>> requests;
    // name is captured by value because the loop variable is gone when a form opens; requests is
    // still there and is captured by reference.
    for (const char *name : {"frmReceipt", "frmReceiptDet"})
        registry.add(QString::fromLatin1(name), [&, name](const OpenRequest &r) -> QWidget * {
            requests.append({QString::fromLatin1(name), r});
            return new QWidget;
        });

    auto w = std::make_unique<frmSearch>(listServices());
    ListProperties l = w->logic().list();
    l.PassName = QStringLiteral("Receipt");
    l.PassColID = QStringLiteral("LogID");
    l.PassConnect = db.dataConnect();
    l.PassForm = QStringLiteral("frmReceipt");
    l.PassCAP = {QStringLiteral("Receipts : Lines"), QStringLiteral("Receipts : All")};
    // The statement starts with SHAPE, which makes the list banded: receipts in band 0, and under
    // each the lines with the same LogID in band 1. The second query is a plain SELECT.
    l.PassSQL = {QStringLiteral(
                     "SHAPE {SELECT LogID, LogRef, LogType FROM tblLog ORDER BY LogID} AS Receipt "
                     "APPEND ({SELECT LogID, ProductID, ProductCatID, LogDetRef FROM tblLogDet} "
                     "AS ReceiptDet RELATE 'LogID' TO 'LogID') AS ReceiptDet"),
                 QStringLiteral("SELECT LogRef, LogID FROM tblLog ORDER BY LogID")};
    w->logic().setList(l);
    w->setAction(0, true, QStringLiteral("&Lines"));
    w->setAction(1, true, QStringLiteral("&All"));
    w->Setup_Grid();

    ASSERT_TRUE(w->showsBands());
    EXPECT_EQ(status.last(), QStringLiteral("4 Records"));
    grid::BandTreeModel &m = *w->treeModel();
    EXPECT_EQ(m.bandCount(), 2);
    // Keys are hidden in both bands, and a list edits nothing.
    EXPECT_TRUE(m.column(0, QStringLiteral("LogID"))->hidden);
    EXPECT_TRUE(m.column(1, QStringLiteral("ProductID"))->hidden);
    // Bread was entered last, so by LogID it is the fourth top row.
    const QModelIndex breadRow = m.topRow(3);
    ASSERT_EQ(m.childRowCount(breadRow), 2);
    EXPECT_FALSE(m.flags(m.cellIndex(m.childRow(breadRow, 0), QStringLiteral("LogDetRef")))
                 & Qt::ItemIsEditable);

    // Ctrl+F reaches the lines: "crate 10" is the second line of Bread.
    dialogs.queueInput(QStringLiteral("crate 10"));
    QTest::keyClick(w->treeSearch, Qt::Key_F, Qt::ControlModifier);
    const QModelIndex line = m.activeRow();
    // Band 1 means that a line was found; "Crate 9", product 31, doesn't match.
    ASSERT_EQ(m.bandOf(line), 1);
    EXPECT_EQ(m.value(line, QStringLiteral("ProductID")).toLong(), 32);

    // Enter on the line opens the receipt line, modally, with its product.
    QTest::keyClick(w->treeSearch, Qt::Key_Return);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].first, QStringLiteral("frmReceiptDet"));
    // The line's form gets the key of its receipt; the product tells it which line.
    EXPECT_EQ(requests[0].second.selected.toLong(), bread);
    EXPECT_EQ(requests[0].second.pass.value(QStringLiteral("PassSelectedProductID")).toInt(), 32);
    EXPECT_EQ(shownModal, QList<bool>{true});

    // The receipt row itself opens the receipt.
    m.setActiveRow(breadRow);
    QTest::keyClick(w->treeSearch, Qt::Key_Return);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].first, QStringLiteral("frmReceipt"));
    EXPECT_EQ(requests[1].second.selected.toLong(), bread);
    EXPECT_EQ(shownModal, (QList<bool>{true, false}));

    // A plain query of the same window goes back to the flat grid.
    w->cmdAction[1]->click();
    w->gridSearch->waitForLoad();
    EXPECT_FALSE(w->showsBands());
    // The window was never shown, so isVisible() would be false in any case; isVisibleTo() asks
    // whether the tree would show along with it.
    EXPECT_FALSE(w->treeSearch->isVisibleTo(w.get()));
    EXPECT_EQ(w->gridSearch->rowCount(), 4);
}
