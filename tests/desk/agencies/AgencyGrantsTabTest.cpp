// The agency form's Grants tab: which allotments show and count by the two check boxes.
#include "dataserver/PgConnection.h"
#include "desk/agencies/tabs/AgencyGrantsTab.h"
#include "desk/shell/FormRegistry.h"
#include "grid/GridView.h"
#include "tests/desk/common/CommonFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::agencies::tabs;

namespace {

// Fixture with six grants that differ in one respect each and two agencies sharing the pooled one.
// The tests run the real tab against these rows, so an expected total can be added up by hand from
// the balances inserted in SetUp.
class GrantsTab : public test::CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        agency = insert(QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName) VALUES "
                                       "('A1', 'Hope') RETURNING AgencyID"));
        other = insert(QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName) VALUES "
                                      "('B1', 'Else') RETURNING AgencyID"));
        // POOL: pooled, 500 left of the grant; TODAY: expires today; NOELIG: not eligible;
        // OFF: inactive; OLDA: the allotment expired, the grant not; GONE: the grant expired.
        db.data_db().execute(QStringLiteral(
            "INSERT INTO tblGrant (GrantID, GrantRef, GrantName, AgencyPooled, Active, Expires, "
            "InitialGrant, AccumInterest, Balance) VALUES "
            "(1, 'POOL', 'Pooled', 1, 1, NULL, 1000, 0, 500), "
            "(2, 'TODAY', 'Today', 0, 1, CURRENT_DATE, 0, 0, 0), "
            "(3, 'NOELIG', 'Not eligible', 0, 1, NULL, 0, 0, 0), "
            "(4, 'OFF', 'Inactive', 0, 0, NULL, 0, 0, 0), "
            "(5, 'OLDA', 'Old allotment', 0, 1, CURRENT_DATE + 5, 0, 0, 0), "
            "(6, 'GONE', 'Expired', 0, 1, CURRENT_DATE - 1, 0, 0, 0)"));
        // The balances are chosen so that each total shows which rows went into it: 40, 2, 4000,
        // 30 and 600 cannot be mistaken for one another. The two POOL allotments, 7 and 9, must
        // not turn up in a total, since that grant counts its own 500.
        db.data_db().execute(
            QStringLiteral(
                "INSERT INTO tblGrantXAgency (GrantID, AgencyID, Eligible, Expires, InitialGrant, "
                "AccumInterest, Balance) VALUES "
                "(1, $1, 1, NULL, 10, 0, 7), (1, $2, 1, NULL, 10, 0, 9), "
                "(2, $1, 1, NULL, 100, 0, 40), (3, $1, 0, NULL, 100, 0, 2), "
                "(4, $1, 1, NULL, 100, 0, 4000), (5, $1, 1, CURRENT_DATE - 1, 100, 0, 30), "
                "(6, $1, 1, NULL, 100, 0, 600)"),
            {Variant(agency), Variant(other)});
    }

    // Sorted, so that the tests compare which grants are listed and not the grid's order.
    QStringList refs(AgencyGrantsTab &t)
    {
        QStringList out;
        const int c = t.gridGrants->columnIndex(QStringLiteral("GrantRef"));
        for (int r = 0; r < t.gridGrants->rowCount(); ++r)
            out.append(t.gridGrants->cellValue(r, c).toString());
        out.sort();
        return out;
    }

    // The client's services, with the forms the tab opens.
    desk::common::Services tabServices()
    {
        desk::common::Services s = services();
        s.forms = &forms;
        return s;
    }

    qint64 agency = 0, other = 0;
    FormRegistry forms;
};

TEST_F(GrantsTab, TheCheckBoxesChooseWhatIsListedAndCounted)
{
    struct Case
    {
        bool inactive, expired;
        QStringList listed;
        QString total;
    };
    // The totals by hand: 500 + 40 + 30 = 570 with both boxes clear. Inactive adds NOELIG 2 and
    // OFF 4000, giving 4,572; OLDA's 30 is in there though it is not listed, and GONE is listed
    // without its 600. Expired alone gives 570 + 2 + 600 = 1,172, and both boxes 1,172 + 4,000 =
    // 5,172.
    const Case cases[] = {
        // Active, unexpired, eligible; a grant expiring today still counts; the pooled grant
        // counts its whole balance.
        {false, false, {"OLDA", "POOL", "TODAY"}, "570.00"},
        // The allotment's expiry limits the list, the grant's the total.
        {true, false, {"NOELIG", "OFF", "POOL", "TODAY", "GONE"}, "4,572.00"},
        {false, true, {"GONE", "NOELIG", "OLDA", "POOL", "TODAY"}, "1,172.00"},
        {true, true, {"GONE", "NOELIG", "OFF", "OLDA", "POOL", "TODAY"}, "5,172.00"},
    };
    AgencyGrantsTab tab(tabServices());
    for (const Case &c : cases) {
        tab.chkActive->setChecked(c.inactive);
        tab.chkExpired->setChecked(c.expired);
        // The boxes are set first, because showing the agency is what reads them here.
        tab.ShowAgencyGrants(agency);
        QStringList expected = c.listed;
        expected.sort();
        EXPECT_EQ(refs(tab), expected) << c.inactive << c.expired;
        EXPECT_EQ(tab.txtTotal->text(), c.total) << c.inactive << c.expired;
    }
    // Ticking does nothing until Calculate.
    tab.chkActive->setChecked(false);
    tab.chkExpired->setChecked(false);
    // Still the total of the last case, with both boxes ticked.
    EXPECT_EQ(tab.txtTotal->text(), QStringLiteral("5,172.00"));
    tab.cmdTotal->click();
    EXPECT_EQ(tab.txtTotal->text(), QStringLiteral("570.00"));
    EXPECT_TRUE(tab.gridGrants->isColumnHidden(tab.gridGrants->columnIndex(
        QStringLiteral("GrantID"))));
    EXPECT_EQ(tab.gridGrants->caption(tab.gridGrants->columnIndex(QStringLiteral("totalgrant"))),
              QStringLiteral("TotalGrant"));
}

TEST_F(GrantsTab, AnAgencyWithoutAllotmentsShowsNothingAndEnterOpensTheGrant)
{
    const qint64 none = insert(QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName) "
                                              "VALUES ('C1', 'None') RETURNING AgencyID"));
    AgencyGrantsTab tab(tabServices());
    tab.ShowAgencyGrants(none);
    EXPECT_EQ(tab.gridGrants->rowCount(), 0);
    // Without allotments the total is blank, not 0.00.
    EXPECT_EQ(tab.txtTotal->text(), QString());

    QList<Variant> opened;
    // Stands in for the grant form: it notes the selected key and returns no widget, so no window
    // opens. The list is captured by reference and has to outlive the key presses below.
    forms.add(QStringLiteral("frmGrant"), [&opened](const OpenRequest &r) -> QWidget * {
        opened.append(r.selected);
        return nullptr;
    });
    addUser(QStringLiteral("ann"), QStringLiteral("CLERKS"));
    tab.ShowAgencyGrants(agency);
    tab.gridGrants->setActiveRow(0);
    // Without the grant right: the message, nothing opened.
    QTest::keyClick(tab.gridGrants, Qt::Key_Return);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("You do not have permission to access this function!")});
    // Grants the clerk's group the menu entry behind the grant form. The same tab then opens the
    // grant at the next Enter, so the earlier refusal must not be remembered.
    db.sys_db().execute(QStringLiteral(
        "INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) "
        "SELECT 'CLERKS', MenuID, 1 FROM tblMenu WHERE MenuName = 'mnuMaintGrant'"));
    QTest::keyClick(tab.gridGrants, Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1);
    const int id = tab.gridGrants->columnIndex(QStringLiteral("GrantID"));
    // Compared with the key in row 0 rather than a fixed ID, as the test does not settle which
    // grant comes first.
    EXPECT_EQ(opened[0].toLong(), tab.gridGrants->cellValue(0, id).toLong());
}

} // namespace
