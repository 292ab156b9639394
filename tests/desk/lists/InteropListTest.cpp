// The interop list window over the test's business schema: loading, query buttons, the record
// count, row open, the menu strip and its commands and the filter row.
#include "dataserver/DataServerError.h"
#include "desk/lists/frmSearch.h"
#include "desk/lists/frmSearchIrop.h"
#include "desk/lists/RecordServices.h"
#include "desk/shell/ContextMenuLogic.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/Globals.h"
#include "grid/GridView.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/ProgramContext.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::lists;

namespace {

// Drives the interop list window over three agencies in a test database and watches what it
// reports through its service callbacks. The fixture's callbacks write into plain members such as
// status, selected and filter, so a test acts on the window and then reads those members. A window
// is built from the services, given its list by setAgencyList, and stays empty until LoadQuery
// hands it a statement; names then waits for the rows. For the menu strip, wireStrip swaps some
// callbacks for ones that reach ContextMenuLogic through shared globals, and choose operates the
// pop-up. The last test checks the services given to entry windows.
class InteropList : public test::CommonDb
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the inserts need its database. Oak Shelter alone is
        // inactive, so agencies[0] and agencies[2] appear in the active query and agencies[1] in
        // the inactive one.
        CommonDb::SetUp();
        for (const char *name : {"Hope Pantry", "Oak Shelter", "River Kitchen"})
            agencies.append(long(insert(
                QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName, Inactive) VALUES "
                               "($1, $1, $2) RETURNING AgencyID"),
                {QString::fromLatin1(name), QByteArray(name) == "Oak Shelter" ? 1 : 0})));
        registry.add(QStringLiteral("frmAgency"), [this](const OpenRequest &r) -> QWidget * {
            opened.append(r);
            return &form;
        });
    }

    InteropServices listServices(const QString &connect = {})
    {
        InteropServices s;
        // Assigning through the base reference fills just the common part and leaves the interop
        // members to the lines below. The apostrophe in the user name would break a statement that
        // pasted the name in without quoting it.
        static_cast<desk::common::Services &>(s) = services(QStringLiteral("o'hara"));
        s.connectData = connect.isEmpty() ? db.dataConnect() : connect;
        s.layoutFolder = layouts.path();
        s.forms = &registry;
        s.warehouseID = 1;
        s.status = [this](const QString &text) { status.append(text); };
        s.selectedID = [this](long key) { selected = key; };
        s.interopFilter = [this](const QString &condition) { filter = condition; };
        // Party and list are joined into one text, so a single comparison such as 42/ProductList
        // checks both arguments.
        s.followUpParty = [this](long party, const QString &list) {
            followUp = QString::number(party) + QLatin1Char('/') + list;
        };
        s.interopMenuStrip = [this](const QString &key) { stripKey = key; };
        return s;
    }

    // The main window's side of the strip over the test's globals: the pop-up menu's commands
    // with the windows they open recorded.
    void wireStrip(InteropServices &s)
    {
        // The context holds addresses of fixture members and its lambdas capture this, so services
        // wired here must not be used after the fixture is gone.
        context.data = data.get();
        context.dialogs = &dialogs;
        context.globals = &gl;
        context.forms = &shellForms;
        context.menuAction = [this](const QString &key) { calls << QStringLiteral("menu ") + key; };
        context.showModal = [this](QWidget *shown) {
            // The name is noted before the delete, because the widget is gone afterwards. Deleting
            // it here stands in for a modal window that has been shown and closed.
            calls << QStringLiteral("modal ") + shown->objectName();
            delete shown;
        };
        for (const char *name : {window::kOrderLists, window::kGroupEmail}) {
            const QString n = QLatin1String(name);
            shellForms.add(n, [this, n](const OpenRequest &r) -> QWidget * {
                // An opening is noted as name, key and mode, for example "open OrderLists 3
                // AgencyOrders" for key 3. The SQL is kept apart and overwritten at each opening,
                // so it belongs to the latest one.
                calls << QStringLiteral("open %1 %2 %3")
                             .arg(n, r.selected.toString(), r.pass.value("Mode").toString());
                groupEmailSQL = r.pass.value(QStringLiteral("PassSQL0")).toString();
                auto *w = new QWidget;
                w->setObjectName(n);
                return w;
            });
        }
        shellForms.setHost([](QWidget *w) { delete w; });
        // These replace the recording callbacks of listServices: the key and the filter now go
        // into gl, the same globals the menu logic gets through context. After wiring, selected
        // and filter are no longer updated.
        s.selectedID = [this](long key) { gl.gSelectedID = key; };
        s.interopFilter = [this](const QString &condition) { gl.gInteropFilter = condition; };
        s.stripItems = [this](const QString &listKey, const QString &keyColumn) {
            return ContextMenuLogic(context).interopStrip(listKey, keyColumn);
        };
        s.interopMenuStrip = [this](const QString &key) {
            ContextMenuLogic(context).InteropMenuStrip(key);
        };
    }

    // Opens the strip over a row (-1: none) and chooses the item of a key with the keyboard;
    // an empty key or a greyed item closes the strip. Returns the items offered.
    QStringList choose(frmSearchIrop &w, int row, const QString &key)
    {
        QStringList offered;
        // The timer is set before menuStrip because that call returns only after the strip has
        // closed. Its lambda runs while the strip is open, which is also why it may fill the local
        // offered by reference.
        QTimer::singleShot(0, [&] {
            QMenu *menu = w.stripMenu();
            QAction *chosen = nullptr;
            for (QAction *a : menu->actions()) {
                if (a->isSeparator())
                    continue;
                offered << a->data().toString() + (a->isEnabled() ? "" : " (greyed)");
                if (a->data().toString() == key && a->isEnabled())
                    chosen = a;
            }
            // With nothing to choose the strip has to be closed here, or menuStrip would go on
            // waiting and the test would hang.
            if (!chosen) {
                menu->close();
                return;
            }
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // Clearing the active row keeps a row left over from an earlier choice from being taken as
        // the one meant.
        if (row < 0)
            w.gridInterop->setActiveRow(-1);
        w.menuStrip(row);
        return offered;
    }

    // An agency list as its opener sets it up.
    void setAgencyList(frmSearchIrop &w)
    {
        // The list is changed as a copy and handed back with setList, so properties not named here
        // keep their values. Caption and statement of a query share an index: 0 is the active
        // agencies, 1 the inactive ones, and the last two slots stay empty.
        ListProperties l = w.logic().list();
        l.PassName = QStringLiteral("Agency");
        l.PassColID = QStringLiteral("AgencyID");
        l.PassConnect = db.dataConnect();
        l.PassForm = QStringLiteral("frmAgency");
        const QString q = QStringLiteral("SELECT AgencyID, AgencyName FROM tblAgency WHERE "
                                         "Inactive = %1 ORDER BY AgencyName");
        l.PassCAP = {QStringLiteral("Agencys"), QStringLiteral("Agencys - Inactive"), {}, {}};
        l.PassSQL = {q.arg(0), q.arg(1), {}, {}};
        w.logic().setList(l);
    }

    QStringList names(frmSearchIrop &w)
    {
        // Rows must have arrived before they are read. Some tests call this for the wait alone and
        // ignore the names.
        w.gridInterop->waitForLoad();
        QStringList out;
        const int c = w.gridInterop->columnIndex(QStringLiteral("AgencyName"));
        for (int r = 0; r < w.gridInterop->rowCount(); ++r)
            out << w.gridInterop->cellText(r, c);
        return out;
    }

    QList<long> agencies;
    QTemporaryDir layouts;
    FormRegistry registry;
    QWidget form;
    QList<OpenRequest> opened;
    QStringList status;
    // -1 is no agency's key, so a test can tell that nothing has been reported yet.
    long selected = -1;
    QString filter;
    QString followUp;
    QString stripKey;
    desk::Globals gl;
    ContextServices context;
    FormRegistry shellForms;
    QStringList calls;
    QString groupEmailSQL;
};

TEST_F(InteropList, ShowsQueriesOnlyWhenLoadedCountsAndOpensRows)
{
    frmSearchIrop w(listServices());
    setAgencyList(w);
    w.setAction(0, true, QStringLiteral("&Active"));
    w.setAction(1, true, QStringLiteral("&Inactive"));
    w.Setup_Grid();
    w.show();
    // Nothing runs before the opener hands the query over.
    EXPECT_EQ(w.gridInterop->rowCount(), 0);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Agencys"));

    w.LoadQuery(w.logic().list().PassSQL[0]);
    EXPECT_EQ(names(w),
              (QStringList{QStringLiteral("Hope Pantry"), QStringLiteral("River Kitchen")}));
    EXPECT_EQ(status.last(), QStringLiteral("2 Records"));
    // The key column is hidden but still part of the grid, which is how a row can be opened by its
    // key below.
    EXPECT_TRUE(
        w.gridInterop->isColumnHidden(w.gridInterop->columnIndex(QStringLiteral("AgencyID"))));

    // Button 1 runs the statement at index 1 and takes the caption at the same index, so title,
    // rows and count change together.
    w.cmdAction[1]->click();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Agencys - Inactive"));
    EXPECT_EQ(names(w), QStringList{QStringLiteral("Oak Shelter")});
    EXPECT_EQ(status.last(), QStringLiteral("1 Records"));
    // Separator 0 tells the count.
    w.cmdSeparator[0]->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Records = 1")});

    // A double click opens the row's agency with its key.
    w.rowDoubleClick(0);
    ASSERT_EQ(opened.size(), 1);
    // The inactive query is still showing, so row 0 is Oak Shelter, agencies[1]. A double click
    // reports the key through selectedID but leaves PassInteropID at 0; that one is set by the
    // menu strip.
    EXPECT_EQ(opened[0].selected.toLong(), agencies[1]);
    EXPECT_EQ(selected, agencies[1]);
    EXPECT_EQ(w.logic().reportedRow().PassInteropID, 0);

    w.close();
    EXPECT_EQ(status.last(), QStringLiteral("0 Records"));
}

TEST_F(InteropList, LayoutNamesAndTestDataStrip)
{
    // Blanks are dropped and a caption is cut at its colon, so lists for different agencies share
    // one layout name: "Grants for Agency : Hope Pantry" gives GrantsforAgency. A colon in first
    // place does not cut, or the name would be empty.
    const struct
    {
        const char *caption;
        const char *name;
    } cases[] = {
        {"Grants for Agency : Hope Pantry", "GrantsforAgency"},
        {"Agencys - Inactive", "Agencys-Inactive"},
        {": odd", ":odd"},
        {"My Current", "MyCurrent"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(InteropListLogic::layoutName(QString::fromLatin1(c.caption)),
                  QString::fromLatin1(c.name))
            << c.caption;

    frmSearchIrop plain(listServices());
    setAgencyList(plain);
    plain.show();
    // The application name merely labels the connection, so both windows read the same database
    // and differ in nothing but that text. The marked one shows it by the background of Picture1.
    frmSearchIrop test(
        listServices(db.dataConnect() + QStringLiteral(" application_name=TESTDATA")));
    setAgencyList(test);
    test.show();
    EXPECT_EQ(test.Picture1->palette().color(QPalette::Window), grid::GridView::kMarkColour);
    EXPECT_NE(plain.Picture1->palette().color(QPalette::Window), grid::GridView::kMarkColour);
}

TEST_F(InteropList, MenuStripSetsTheRowAndFilterForEveryList)
{
    frmSearchIrop w(listServices());
    setAgencyList(w);
    w.logic().setPassName(QStringLiteral("ProductList"));
    w.show();
    w.LoadQuery(w.logic().list().PassSQL[0]);
    names(w);
    // 42 and the condition match nothing in the list; they are passed straight to the logic, which
    // shows that it forwards what it is given to each callback unchanged.
    w.logic().menuStripClick(QStringLiteral("Copy"), 42, QStringLiteral("AgencyID IN (1)"));
    EXPECT_EQ(selected, 42);
    EXPECT_EQ(w.logic().reportedRow().PassInteropID, 42);
    EXPECT_EQ(filter, QStringLiteral("AgencyID IN (1)"));
    EXPECT_EQ(followUp, QStringLiteral("42/ProductList"));
    EXPECT_EQ(stripKey, QStringLiteral("Copy"));
    // The running client's strip fills the follow-up form's party too.
    const InteropServices running = interopServices(test::programContext());
    // Asserted first, because calling an empty std::function throws.
    ASSERT_TRUE(bool(running.followUpParty));
    running.followUpParty(42, QStringLiteral("ProductList"));
    EXPECT_EQ(followUpParty().people, 42);
    EXPECT_EQ(followUpParty().choice, QStringLiteral("ProductList"));

    // The shown rows are the filter's condition, their keys written as numbers; a key column
    // that is no plain name gives none.
    EXPECT_EQ(w.filterCondition(),
              QStringLiteral("tblAgency.AgencyID IN (%1,%2)").arg(agencies[0]).arg(agencies[2]));
    EXPECT_EQ(InteropListLogic::filterCondition(QStringLiteral("x) OR (1=1"), {1}), QString());
    // Without keys the condition is empty text, since an IN with an empty list is not valid SQL.
    EXPECT_EQ(InteropListLogic::filterCondition(QStringLiteral("AgencyID"), {}), QString());
}

TEST_F(InteropList, StripRunsItsChoiceThroughTheInteropRoute)
{
    InteropServices s = listServices();
    wireStrip(s);
    frmSearchIrop w(s);
    setAgencyList(w);
    w.show();
    w.LoadQuery(w.logic().list().PassSQL[0]);
    ASSERT_EQ(names(w), (QStringList{"Hope Pantry", "River Kitchen"}));

    // The agency menu's items, the clipboard ones under the strip's keys; a command whose
    // window is missing is greyed.
    const QStringList offered = choose(w, 1, QString());
    // Row 1 with an empty key opens the strip, reads its items and closes it again, so the check
    // on calls shows that merely offering the items runs nothing.
    EXPECT_EQ(offered.mid(0, 6), (QStringList{"Cut", "Copy", "CopyGridDatatoExcel", "Paste",
                                              "AgencyFind (greyed)", "AgencyOrders"}));
    EXPECT_TRUE(offered.contains(QStringLiteral("AgencyLimits (greyed)")));
    EXPECT_EQ(offered.last(), QStringLiteral("GroupEmailAgency"));
    EXPECT_TRUE(calls.isEmpty());

    const struct
    {
        int row;
        const char *key;
        QString call; // empty: nothing runs
    } cases[] = {
        {1, "AgencyOrders", QStringLiteral("open OrderLists %1 AgencyOrders").arg(agencies[2])},
        {-1, "AgencyOrders", {}}, // no row: the record commands do nothing
        {0, "Cut", QStringLiteral("menu EditCut")},
        {0, "CopyGridDatatoExcel", QStringLiteral("menu CopyToExcel")},
    };
    for (const auto &c : cases) {
        calls.clear();
        choose(w, c.row, QLatin1String(c.key));
        // value(0) gives an empty string when nothing was called, so the case without a row needs
        // no branch of its own.
        EXPECT_EQ(calls.value(0), c.call) << c.key << " row " << c.row;
        // Without a row the global key is 0. Otherwise row 0 is agencies[0] and row 1 is
        // agencies[2], because the inactive agency between them is not in the list.
        EXPECT_EQ(gl.gSelectedID, c.row < 0 ? 0 : agencies[c.row == 0 ? 0 : 2]) << c.key;
    }

    // The group e-mail lists the contact types of the agencies the filter leaves, through a
    // statement the database takes.
    w.filterRow->box(w.gridInterop->columnIndex(QStringLiteral("AgencyName")))->setText("kitch");
    calls.clear();
    choose(w, 0, QStringLiteral("GroupEmailAgency"));
    EXPECT_EQ(calls.value(1), QStringLiteral("modal frmInquiry"));
    EXPECT_EQ(gl.gInteropFilter, QStringLiteral("tblAgency.AgencyID IN (%1)").arg(agencies[2]));
    EXPECT_TRUE(groupEmailSQL.endsWith(QStringLiteral(" AND ") + gl.gInteropFilter));
    // The text check above cannot tell whether the joined statement is valid, so it is run as
    // well.
    EXPECT_NO_THROW(db.data_db().query(groupEmailSQL));

    // Completed reminders only on the reminder list; a list without options offers the
    // clipboard items alone.
    ListProperties reminders = w.logic().list();
    // The grid keeps its agency rows; just the name and key column change, and the strip's items
    // follow from those.
    reminders.PassName = QStringLiteral("Reminders");
    reminders.PassColID = QStringLiteral("FollowUpID");
    w.logic().setList(reminders);
    EXPECT_EQ(choose(w, 0, QString()).last(), QStringLiteral("ShowComplete (greyed)"));
    w.logic().setPassName(QStringLiteral("Completed Reminders"));
    // The four are Cut, Copy, CopyGridDatatoExcel and Paste.
    EXPECT_EQ(choose(w, 0, QString()).size(), 4);
}

TEST_F(InteropList, FilterRowNarrowsRowsAndCountAndStaysOverItsColumns)
{
    // Two agencies share a name and differ by reference, while the three from SetUp have their
    // name as reference too. A filter on one column can therefore be told from a filter on the
    // other.
    for (const char *ref : {"HOPE2", "PAN-9"})
        insert(QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName, Inactive) VALUES "
                              "($1, 'Hill Pantry', 0) RETURNING AgencyID"),
               {QString::fromLatin1(ref)});
    frmSearchIrop w(listServices());
    setAgencyList(w);
    const QString q = QStringLiteral("SELECT AgencyID, AgencyRef, AgencyName FROM tblAgency "
                                     "WHERE Inactive = %1 ORDER BY AgencyName");
    w.logic().setPassSQL(0, q.arg(0));
    w.logic().setPassSQL(1, q.arg(1));
    w.show();
    w.LoadQuery(w.logic().list().PassSQL[0]);
    ASSERT_EQ(names(w).size(), 4);
    grid::GridView &grid = *w.gridInterop;
    const int ref = grid.columnIndex(QStringLiteral("AgencyRef"));
    const int name = grid.columnIndex(QStringLiteral("AgencyName"));
    EXPECT_EQ(w.filterRow->box(grid.columnIndex(QStringLiteral("AgencyID"))), nullptr);
    QLineEdit *refBox = w.filterRow->box(ref);
    QLineEdit *nameBox = w.filterRow->box(name);
    ASSERT_TRUE(refBox && nameBox);

    // A box matches its text anywhere in the column whatever the letter case, and filled boxes
    // must both match. "hope" finds the references HOPE2 and Hope Pantry; adding "hill" for the
    // name leaves the row with HOPE2.
    const struct
    {
        const char *ref;
        const char *name;
        QStringList rows;
    } cases[] = {
        {"", "PANTRY", {"Hill Pantry", "Hill Pantry", "Hope Pantry"}},
        {"pan", "", {"Hill Pantry", "Hope Pantry"}},
        {"hope", "pantry", {"Hill Pantry", "Hope Pantry"}},
        {"hope", "hill", {"Hill Pantry"}},
        {"zz", "", {}},
    };
    for (const auto &c : cases) {
        // Text from the case before would narrow this one too, so both boxes are emptied first.
        refBox->clear();
        nameBox->clear();
        QTest::keyClicks(refBox, QLatin1String(c.ref));
        QTest::keyClicks(nameBox, QLatin1String(c.name));
        EXPECT_EQ(names(w), c.rows) << c.ref << "/" << c.name;
        EXPECT_EQ(w.recordCount(), c.rows.size());
        EXPECT_EQ(status.last(), SearchLogic::recordsText(int(c.rows.size())));
        EXPECT_EQ(w.shownKeys().size(), c.rows.size());
    }
    // Esc in a box clears it.
    QTest::keyClick(refBox, Qt::Key_Escape);
    // The last case typed "zz" and left no rows. Clearing that box brings back all four, since the
    // name box is empty as well.
    EXPECT_TRUE(refBox->text().isEmpty());
    EXPECT_EQ(w.recordCount(), 4);

    // The boxes follow their sections when columns are moved and resized; a hidden column has
    // no box.
    QHeaderView *header = grid.horizontalHeader();
    // moveSection takes positions on screen, while ref and name are column numbers that do not
    // change with a move; hence the visualIndex calls here and the unchanged numbers afterwards.
    header->moveSection(header->visualIndex(name), header->visualIndex(ref));
    header->resizeSection(ref, 150);
    // Pending events are run first, so that the boxes are measured after they have caught up with
    // the header.
    QCoreApplication::processEvents();
    for (const int c : {ref, name}) {
        QLineEdit *box = w.filterRow->box(c);
        // The section's position counts from the grid's viewport and the box's from its own
        // parent, so both are mapped to the window before they are compared.
        const int at =
            grid.viewport()->mapTo(&w, QPoint(header->sectionViewportPosition(c), 0)).x();
        EXPECT_EQ(box->mapTo(&w, QPoint()).x(), at) << c;
        EXPECT_EQ(box->width(), header->sectionSize(c)) << c;
    }
    grid.setColumnHidden(ref, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.filterRow->box(ref), nullptr);

    // A query switch clears the filter.
    QTest::keyClicks(nameBox, QStringLiteral("hill"));
    EXPECT_EQ(w.recordCount(), 2);
    w.cmdAction[1]->click();
    // Oak Shelter does not contain "hill", so seeing the row already proves that the filter went
    // with the old query.
    EXPECT_EQ(names(w), QStringList{"Oak Shelter"});
    EXPECT_TRUE(w.filterRow->box(grid.columnIndex(QStringLiteral("AgencyName")))->text().isEmpty());
    EXPECT_EQ(status.last(), QStringLiteral("1 Records"));
}

TEST_F(InteropList, CtrlFFindsInEveryKindOfListWindow)
{
    // The same agencies in the standard window and in the interop one: Ctrl+F behaves alike
    // in both, after a click on a row too.
    frmSearch standard(listServices());
    frmSearchIrop interop(listServices());
    setAgencyList(interop);
    // Both windows get an identical list, but the standard one loads its rows without a LoadQuery
    // call.
    standard.logic().setList(interop.logic().list());
    standard.Setup_Grid();
    standard.show();
    interop.Setup_Grid();
    interop.show();
    interop.LoadQuery(interop.logic().list().PassSQL[0]);

    const struct
    {
        const char *kind;
        grid::GridView *grid;
    } cases[] = {{"standard", standard.gridSearch}, {"interop", interop.gridInterop}};
    for (const auto &c : cases) {
        grid::GridView &g = *c.grid;
        g.waitForLoad();
        ASSERT_EQ(g.rowCount(), 2) << c.kind;
        const int name = g.columnIndex(QStringLiteral("AgencyName"));
        const auto active = [&] { return g.cellText(g.activeRow(), name); };
        // The click makes River Kitchen in row 1 active. A search going on from there would miss
        // Hope Pantry in row 0, so finding it proves the start at the top.
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {},
                          g.visualRect(g.model()->index(1, name)).center());
        dialogs.clear();
        // A new text starts at the top, whatever row was clicked.
        dialogs.queueInput(QStringLiteral("PANTRY"));
        QTest::keyClick(&g, Qt::Key_F, Qt::ControlModifier);
        ASSERT_EQ(dialogs.shown().size(), 1) << c.kind;
        EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Find What?")) << c.kind;
        EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Agencys")) << c.kind;
        EXPECT_EQ(active(), QStringLiteral("Hope Pantry")) << c.kind;
        EXPECT_EQ(g.rowMark(g.activeRow()), grid::GridView::kMarkColour) << c.kind;

        // The same text again finds no further row and offers the top.
        dialogs.clear();
        dialogs.queueInput(QStringLiteral("PANTRY"));
        // Answering No leaves the active row where it was, which the check after the cancelled
        // search confirms.
        dialogs.queueNo();
        QTest::keyClick(&g, Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(dialogs.texts(),
                  (QStringList{QStringLiteral("Find What?"),
                               QStringLiteral("Do you want to start from the top? ")}))
            << c.kind;
        // Cancel does nothing.
        dialogs.clear();
        // No input is queued this time, which acts as Cancel.
        QTest::keyClick(&g, Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Find What?")}) << c.kind;
        EXPECT_EQ(active(), QStringLiteral("Hope Pantry")) << c.kind;
    }
}

// An entry window's Search Grid in the running client shows its list each time, with the list
// window's services of that moment.
TEST(ListedServices, SearchShowsTheListEveryTime)
{
    // listedServices is a template that fills these two members, common and showList, so a local
    // type with just them is enough to test it.
    struct EntryServices
    {
        common::Services common;
        std::function<void()> showList;
    };
    common::ClientContext &context = test::programContext();
    QStringList shown;
    // The callback notes the layout folder of the list services it receives. Building the entry
    // services must not call it, and each showList call must call it once.
    const EntryServices s = listedServices<EntryServices>(
        context, [&](const SearchServices &list) { shown.append(list.layoutFolder); });
    EXPECT_EQ(s.common.userName, context.services().userName);
    ASSERT_TRUE(bool(s.showList));
    EXPECT_TRUE(shown.isEmpty());
    s.showList();
    s.showList();
    EXPECT_EQ(shown, (QStringList{searchServices(context).layoutFolder,
                                  searchServices(context).layoutFolder}));
}

} // namespace
