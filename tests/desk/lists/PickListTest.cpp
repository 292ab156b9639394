// The shared pick lists over rows of the test's business schema, driven through their widgets
// with scripted answers.
#include "desk/lists/frmInquiry.h"
#include "desk/lists/frmInquiry2.h"
#include "grid/GridView.h"
#include "platform/settings/Settings.h"
#include "tests/desk/common/CommonFixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTemporaryDir>

using namespace quiv;
using namespace quiv::desk::lists;

namespace {

// The key the window size is stored under. The services hand it to the list and the first test
// reads the setting back with it, so both must use the same value.
const QString kProgram = QStringLiteral("quivpicktest");

// The lists talk to their callers through shared state, and this fixture stands in for the
// callers. A test sets a name and a statement on a PickListLogic, loads a window over it and
// chooses a row. The choice then arrives either in writes, through a pick target, or in selectedID
// and selectedLogID, which the services point to. E-mail requests land in sent and messages in the
// dialogs of the base fixture.
class PickList : public test::CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        // Closing a list stores its size, so the settings go to a temporary folder and each test
        // starts without any.
        settings::setConfigRoot(configDir.path());
        // The references become ALD, BIR and CED. The keys are appended in this order, so
        // donors[2] is Cedar Market.
        for (const char *name : {"Alder Farms", "Birch Bakery", "Cedar Market"})
            donors.append(insert(QStringLiteral("INSERT INTO tblDonor (DonorRef, DonorName) "
                                                "VALUES (upper(left($1, 3)), $1) RETURNING "
                                                "DonorID"),
                                 {QString::fromLatin1(name)}));
        targets.set(QStringLiteral("frmDonor"), [this](const PickWrite &w) {
            writes.append(w);
            return true;
        });
        targets.set(QStringLiteral("frmProduct"), [this](const PickWrite &w) {
            writes.append(w);
            return true;
        });
    }

    PickListServices pickServices()
    {
        PickListServices s;
        static_cast<desk::common::Services &>(s) = services();
        s.programTitle = kProgram;
        s.connectData = db.dataConnect();
        s.layoutFolder = layouts.path();
        // Pointers to members of the fixture: the lists read and write these directly, so a test
        // sets a key before the load and reads the choice after it.
        s.selectedID = &selectedID;
        s.selectedLogID = &selectedLogID;
        s.pickTargets = &targets;
        // Joins the arguments into one line to compare. Party 0, no type, key 0, kind Agency and
        // main off give 0||0|Agency|0.
        s.sendEmail = [this](long party, const QString &type, long key, const QString &kind,
                             bool main) {
            sent.append(
                QStringLiteral("%1|%2|%3|%4|%5").arg(party).arg(type).arg(key).arg(kind).arg(main));
        };
        return s;
    }

    // A list opened as a caller opens it: name and query on the shared state, then the load.
    std::unique_ptr<frmInquiry> open(PickListLogic &logic, const QString &name, const QString &sql,
                                     const QString &lookup = {})
    {
        logic.setPassName(name);
        logic.setPassSQL0(sql);
        // Set even when empty, since one logic serves several openings and the look-up of an
        // earlier one would otherwise stay.
        logic.setPassLookup(lookup);
        auto w = std::make_unique<frmInquiry>(logic);
        w->Form_Load();
        w->gridInquiry->waitForLoad();
        return w;
    }

    int rowOf(grid::GridView &g, const QString &column, const QString &text)
    {
        const int c = g.columnIndex(column);
        for (int r = 0; r < g.rowCount(); ++r)
            if (g.cellText(r, c) == text)
                return r;
        return -1;
    }

    // Ends without a WHERE or ORDER BY so that a test can append its own. The key has to come back
    // under the name ReturnID.
    static inline const QString kDonors =
        QStringLiteral("SELECT DonorID AS ReturnID, DonorRef, DonorName FROM tblDonor");

    QTemporaryDir configDir;
    QTemporaryDir layouts;
    PickTargets targets;
    QList<PickWrite> writes;
    QStringList sent;
    QList<qint64> donors;
    long selectedID = 0;
    long selectedLogID = 0;
};

TEST_F(PickList, ParentDonorCaptionLayoutAndCloseWithoutChoice)
{
    PickListLogic logic(pickServices());
    // Not zero, so that the 0 after the load shows that loading clears the key.
    selectedID = 77;
    auto w = open(logic, QStringLiteral("Parent Donor"), kDonors);
    grid::GridView &g = *w->gridInquiry;
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Parent Donor Inquiry"));
    EXPECT_EQ(selectedID, 0);
    EXPECT_TRUE(g.isColumnHidden(g.columnIndex(QStringLiteral("ReturnID"))));
    // Captions take the spelling of the statement, not the folded column name.
    EXPECT_EQ(g.caption(g.columnIndex(QStringLiteral("DonorName"))), QStringLiteral("DonorName"));

    const QString file = layouts.filePath(QStringLiteral("frmInquiryParent Donor.ugd"));
    EXPECT_EQ(w->layoutFilePath(), file);
    const int name = g.columnIndex(QStringLiteral("DonorName"));
    // Sorting alone writes the layout file; the window is still open when the file is looked for.
    g.sortByColumn(name, Qt::DescendingOrder);
    EXPECT_TRUE(QFileInfo::exists(file));
    w->resize(700, 333);
    w->reject(); // the close box: no choice
    EXPECT_EQ(selectedID, 0);
    EXPECT_TRUE(writes.isEmpty());
    // The height is stored at 15 units to the pixel: 333 * 15 = 4995.
    EXPECT_EQ(
        settings::getSetting(kProgram, QStringLiteral("Settings"), QStringLiteral("InquiryHeight")),
        QStringLiteral("4995"));

    // Reopened: the layout and the size come back; the choice is written back to the donor form.
    auto again = open(logic, QStringLiteral("Parent Donor"), kDonors);
    EXPECT_EQ(again->gridInquiry->firstSortColumn(), name);
    EXPECT_EQ(again->gridInquiry->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(again->height(), 333);
    // The statement has no order of its own, so Cedar Market comes first only because the
    // descending sort was restored.
    EXPECT_EQ(again->gridInquiry->cellText(0, name), QStringLiteral("Cedar Market"));
    again->gridInquiry->setActiveRow(0);
    again->choose();
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes[0].form, QStringLiteral("frmDonor"));
    EXPECT_EQ(writes[0].control, QStringLiteral("cmbFields1"));
    EXPECT_EQ(writes[0].index, 0);
    EXPECT_EQ(writes[0].property, PickWrite::Property::BoundValue);
    // The target gets the key as text, not the donor's name.
    EXPECT_EQ(writes[0].value, QString::number(donors[2]));
    // A choice that a target takes is not put in the shared key as well.
    EXPECT_EQ(selectedID, 0);
    EXPECT_EQ(again->result(), QDialog::Accepted);
}

// Runs one donor choice through several list names to show where it goes: to controls of a form
// when the name has a target, otherwise to the shared key.
TEST_F(PickList, ChoiceGoesToTheTableTargetOrTheSelectedKey)
{
    PickListLogic logic(pickServices());
    const QString faDonors = QStringLiteral(
        "SELECT DonorID AS ReturnID, DonorRef AS FADonorRef, DonorName AS FADonorName "
        "FROM tblDonor ORDER BY DonorID");
    struct Case
    {
        QString name;
        QString sql;
        QStringList writes; // control index=value
        long selected;
        long selectedLog;
    };
    const QString cedar = QString::number(donors[2]);
    const QList<Case> cases = {
        {QStringLiteral("FA Donors"),
         faDonors,
         {QStringLiteral("txtFields1=CED"), QStringLiteral("txtFields14=Cedar Market")},
         0,
         0},
        // Without the name column only the reference is written.
        {QStringLiteral("FA Donors"),
         QStringLiteral("SELECT DonorID AS ReturnID, DonorRef AS FADonorRef FROM tblDonor "
                        "ORDER BY DonorID"),
         {QStringLiteral("txtFields1=CED")},
         0,
         0},
        // Names differing in capitals only are no table names.
        {QStringLiteral("parent donor"),
         kDonors + QStringLiteral(" ORDER BY DonorID"),
         {},
         long(donors[2]),
         0},
        {QStringLiteral("Location/Receipt"),
         QStringLiteral("SELECT DonorID AS ReturnID, 4711 AS LogID, now() + DonorID * interval '1 "
                        "day' AS TransDate, "
                        "'x' AS ReturnName FROM tblDonor ORDER BY DonorID"),
         {},
         long(donors[2]),
         4711},
        {QStringLiteral("Location"),
         QStringLiteral("SELECT DonorID AS ReturnID, 4711 AS LogID, now() + DonorID * interval '1 "
                        "day' AS TransDate "
                        "FROM tblDonor ORDER BY DonorID"),
         {},
         long(donors[2]),
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // One set of recorders serves all cases. selectedID needs no reset, because the load
        // clears it.
        writes.clear();
        selectedLogID = 0;
        auto w = open(logic, c.name, c.sql);
        // Every statement here orders by DonorID, so row 2 is Cedar Market.
        w->gridInquiry->setActiveRow(2);
        // Enter in the grid chooses as a double click does.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // sendEvent returns after the key was handled, so the choice can be checked at once and
        // the event may live on the stack.
        QCoreApplication::sendEvent(w->gridInquiry, &enter);
        QStringList got;
        // Control and index are joined without a separator: cmbFields1 with index 0 would read
        // cmbFields10=. The order of the writes counts too.
        for (const PickWrite &pw : writes)
            got.append(pw.control + QString::number(pw.index) + QLatin1Char('=') + pw.value);
        EXPECT_EQ(got, c.writes);
        EXPECT_EQ(selectedID, c.selected);
        // Both location statements return 4711 as LogID, but only Location/Receipt passes it on.
        EXPECT_EQ(selectedLogID, c.selectedLog);
        EXPECT_FALSE(w->isVisible());
    }
    // An empty list: the choice closes without a value.
    auto empty = open(logic, QStringLiteral("Donor"), kDonors + QStringLiteral(" WHERE false"));
    empty->choose();
    // The last case left Cedar Market's key here, so 0 shows that the load cleared it and the
    // choice added nothing.
    EXPECT_EQ(selectedID, 0);

    // A query that cannot run: the load error is told and the agency key is not left behind.
    selectedID = 12;
    auto broken = open(logic, QStringLiteral("Available Products"),
                       QStringLiteral("SELECT nothing FROM nowhere"));
    // Exactly one message: the cases before this, the empty list included, showed none.
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("frmInquiry Form_Load"));
    EXPECT_EQ(selectedID, 0);
}

// Here selectedID carries a key both ways: the agency's into the load, the chosen product's out of
// it. The load clears it in between, so it has to be set before each opening.
TEST_F(PickList, AvailableProductsMarksForeignCategoriesAndPositionsOnTheLookup)
{
    const qint64 agency = insert(QStringLiteral(
        "INSERT INTO tblAgency (AgencyRef, AgencyName) VALUES ('A1', 'Pantry') RETURNING "
        "AgencyID"));
    // Beans and Corn are in category 1, Apples in category 2. Only category 1 is given to the
    // agency later, which makes the apples the foreign row.
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductName, ProductCatID) VALUES "
                       "('B200', 'Beans', 1), ('A100', 'Apples', 2), ('C300', 'Corn', 1)"));
    const QString sql = QStringLiteral(
        "SELECT ProductID AS ReturnID, ProductRef AS \"Product Ref\", ProductName, ProductCatID "
        "FROM tblProduct");
    PickListLogic logic(pickServices());

    selectedID = long(agency);
    auto none = open(logic, QStringLiteral("Available Products"), sql);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("You have NOT made any Product Categories available to "
                                         "this agency! Go to Agency Maintenance and add Product "
                                         "Categories.")});
    EXPECT_EQ(dialogs.shown()[0].icon, Dialogs::Icon::Critical);
    EXPECT_EQ(selectedID, 0);
    // An agency without categories gets the message, and no row is marked.
    EXPECT_TRUE(none->foreignRows().isEmpty());

    db.data_db().execute(
        QStringLiteral("INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID) VALUES ($1, 1)"),
        {agency});
    // Drops the message of the first opening, so that the check below sees only what this load
    // shows.
    dialogs.clear();
    selectedID = long(agency);
    auto w = open(logic, QStringLiteral("Available Products"), sql, QStringLiteral("b"));
    grid::GridView &g = *w->gridInquiry;
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(selectedID, 0);
    EXPECT_TRUE(g.isColumnHidden(g.columnIndex(QStringLiteral("ProductCatID"))));
    // Sorted by reference and standing on the first one not less than the look-up.
    EXPECT_EQ(g.cellText(0, g.columnIndex(QStringLiteral("Product Ref"))), QStringLiteral("A100"));
    // The references run A100, B200, C300. Letter case is ignored, so "b" stops at B200, row 1;
    // compared by character code, a small b would come after all three.
    EXPECT_EQ(g.activeRow(), 1);
    // Positions in the sorted grid: the apples were inserted second but stand in row 0.
    EXPECT_EQ(w->foreignRows(), QList<int>{0});
    // The sort made for the look-up is not stored as a layout, unlike the user's sort in the first
    // test.
    EXPECT_FALSE(QFileInfo::exists(w->layoutFilePath()));
    // The apples are drawn apart but can be chosen.
    g.setActiveRow(0);
    w->choose();
    EXPECT_EQ(
        selectedID,
        dataValue(QStringLiteral("SELECT ProductID FROM tblProduct WHERE ProductRef = 'A100'"))
            .toLong());

    selectedID = long(agency);
    auto byName = open(logic, QStringLiteral("Available Products"), sql);
    // g is still the grid of the window before. Both run the same statement, so the column
    // positions agree.
    EXPECT_EQ(byName->gridInquiry->cellText(0, g.columnIndex(QStringLiteral("ProductName"))),
              QStringLiteral("Apples"));
    // Apples is also A100 and would be first under either sort; only the sort column shows that
    // the list without a look-up goes by name.
    EXPECT_EQ(byName->gridInquiry->firstSortColumn(), g.columnIndex(QStringLiteral("ProductName")));
}

TEST_F(PickList, GroupEmailConditions)
{
    struct Case
    {
        bool agency, all, main;
        QStringList types;
        QString filter;
        QString condition;
        bool mainContact, send;
    };
    // Ticking all wins over the types and the main contact, and asks only for an address.
    // Otherwise the types are joined with OR, quotes in them doubled, and the filter added with
    // AND. With no type ticked, the main contact alone decides whether anything is sent.
    const QList<Case> cases = {
        {true,
         true,
         true,
         {QStringLiteral("Billing")},
         {},
         QStringLiteral(" WHERE (tblAgencyContact.Email <> '')"),
         false,
         true},
        {false,
         false,
         false,
         {QStringLiteral("Billing"), QStringLiteral("Driver's Desk")},
         QStringLiteral("tblDonor.State = 'OH'"),
         QStringLiteral(" WHERE (tblCode.CodeName = 'Billing' OR tblCode.CodeName = 'Driver''s "
                        "Desk') AND tblDonor.State = 'OH'"),
         false,
         true},
        {true, false, true, {}, {}, QStringLiteral(")"), true, true},
        {true, false, false, {}, {}, QStringLiteral(")"), false, false},
    };
    for (const Case &c : cases) {
        const GroupEmailChoice got =
            PickListLogic::groupEmailChoice(c.agency, c.all, c.main, c.types, c.filter);
        EXPECT_EQ(got.condition, c.condition);
        EXPECT_EQ(got.mainContact, c.mainContact);
        EXPECT_EQ(got.send, c.send);
    }

    // The chooser window: a box per record type, the condition left for the sender.
    PickListLogic logic(pickServices());
    logic.setPassName(QStringLiteral("GroupEmailAgency"));
    // PassSQL0 is used both ways: it brings the statement that lists the record types and, after
    // sending, holds the condition built from the ticked boxes.
    logic.setPassSQL0(
        QStringLiteral("SELECT 'Billing' AS CodeName UNION ALL SELECT 'Receipt EMail' ORDER BY 1"));
    frmInquiry w(logic);
    w.Form_Load();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Group Email"));
    // Asked relative to the window, which is never shown here; isVisible would be false for any
    // child.
    EXPECT_FALSE(w.gridInquiry->isVisibleTo(&w));
    ASSERT_EQ(w.typeBoxes.size(), 2);
    // The names count from 1, the list from 0.
    EXPECT_EQ(w.typeBoxes[1]->objectName(), QStringLiteral("chkFieldsM2"));
    EXPECT_EQ(w.typeBoxes[1]->text(), QStringLiteral("Receipt EMail"));
    w.typeBoxes[1]->setChecked(true);
    w.cmdAction_Click(0);
    EXPECT_EQ(sent, QStringList{QStringLiteral("0||0|Agency|0")});
    EXPECT_EQ(logic.opening().PassSQL0,
              QStringLiteral(" WHERE (tblCode.CodeName = 'Receipt EMail')"));

    // Has to be set again, as the send above left its condition in place of the statement.
    logic.setPassSQL0(QStringLiteral("SELECT 'x' AS CodeName WHERE false"));
    frmInquiry none(logic);
    none.Form_Load();
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("There are no record types set for this group!")));
    none.cmdAction_Click(0); // nothing ticked: closes without sending
    // Still the one request of the window before.
    EXPECT_EQ(sent.size(), 1);
}

// The second kind of pick list follows the same rule: a name with a target writes to the form, any
// other name leaves the key in selectedID.
TEST_F(PickList, InteropListWritesTheKeyOrLeavesIt)
{
    PickListLogic logic(pickServices());
    logic.setPassName(QStringLiteral("Nutrition Code"));
    logic.setPassSQL0(kDonors + QStringLiteral(" ORDER BY DonorID"));
    frmInquiry2 w(logic);
    selectedID = 5;
    w.Form_Load();
    w.Grid1->waitForLoad();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Nutrition Code"));
    EXPECT_EQ(selectedID, 0);
    // Ordered by DonorID, row 1 is Birch Bakery, donors[1].
    w.Grid1->setActiveRow(1);
    w.choose();
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes[0].form, QStringLiteral("frmProduct"));
    EXPECT_EQ(writes[0].index, 8);
    EXPECT_EQ(writes[0].value, QString::number(donors[1]));

    // Only the name changes. The statement stays on the shared logic, so row 0 below is Alder
    // Farms.
    logic.setPassName(QStringLiteral("Cash Receipt Agencies"));
    frmInquiry2 other(logic);
    other.Form_Load();
    other.Grid1->waitForLoad();
    other.Grid1->setActiveRow(0);
    other.choose();
    EXPECT_EQ(selectedID, long(donors[0]));
    // Unchanged since the first window: this choice reached no target.
    EXPECT_EQ(writes.size(), 1);
}

} // namespace
