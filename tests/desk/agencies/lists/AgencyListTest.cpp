// The agency list windows: their four lists, the kept windows and the records they open.
#include "dataserver/PgConnection.h"
#include "desk/agencies/lists/AgencyLists.h"
#include "desk/lists/frmSearch.h"
#include "desk/lists/frmSearchIrop.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"
#include "grid/BandTreeModel.h"
#include "grid/GridView.h"
#include "platform/settings/Settings.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/ListServices.h"
#include "tests/desk/common/ProgramContext.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::agencies::lists;

namespace quiv::test {
namespace {

// Fixture with three agencies: TOP, which has no parent, KID beneath it, and the inactive IDLE.
// TOP has an order that counts as a receivable and IDLE one that does not, so each list has its
// own expected rows.
class AgencyList : public CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        settings::setConfigRoot(configDir.path());
        // Takes the place of the agency window: it notes what was asked for and opens nothing, so
        // a test can check the request without the real form.
        registry.add(QStringLiteral("frmAgency"), [this](const OpenRequest &r) -> QWidget * {
            opened.append(r.selected.toString());
            return nullptr;
        });
        auto &d = db.data_db();
        // Agencies already in the database would appear in the lists, which are compared as a
        // whole.
        d.execute(QStringLiteral("DELETE FROM tblAgency"));
        top = agency(QStringLiteral("TOP"), 0);
        agency(QStringLiteral("KID"), top);
        const qint64 idle = agency(QStringLiteral("IDLE"), 0);
        d.execute(QStringLiteral("UPDATE tblAgency SET Inactive = 1 WHERE AgencyID = $1"),
                  {Variant(idle)});
        // A confirmed order with a balance, and an unconfirmed one that A/R leaves out.
        d.execute(QStringLiteral("INSERT INTO tblOrder (AgencyID, PickedUp, Balance, PickUpDate) "
                                 "VALUES ($1, 1, 40, LOCALTIMESTAMP - interval '45 days'), "
                                 "($2, 0, 15, LOCALTIMESTAMP)"),
                  {Variant(top), Variant(idle)});
    }
    void TearDown() override
    {
        // Deleted before the base class clears up the database it works on. Without this the next
        // test would be given the same window back, with services that no longer exist. Deleting
        // null does nothing, so tests that open no such window need no special case.
        delete window; // the kept window holds this test's services
        CommonDb::TearDown();
    }

    // Stores an agency and gives its key. Parent 0 means none, and the name is the reference plus
    // " name", which is why the titles below read "TOP - TOP name".
    qint64 agency(const QString &ref, qint64 parent)
    {
        return insert(QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName, "
                                     "ParentAgencyID) VALUES ($1, $2, $3) RETURNING AgencyID"),
                      {Variant(ref), Variant(ref + QStringLiteral(" name")), Variant(parent)});
    }

    lists::SearchServices listServices()
    {
        lists::SearchServices s = listServicesOn(services(), db, layouts, registry);
        return s;
    }

    // The shown texts of one column, top to bottom, once the grid has finished loading; no rows
    // give an empty list. It reads the window member, so a test has to set that first.
    QStringList column(const QString &key)
    {
        window->gridInterop->waitForLoad();
        QStringList out;
        const int c = window->gridInterop->columnIndex(key);
        for (int r = 0; r < window->gridInterop->rowCount(); ++r)
            out << window->gridInterop->cellText(r, c);
        return out;
    }

    QTemporaryDir configDir, layouts;
    FormRegistry registry;
    QStringList opened;
    qint64 top = 0;
    // Set by the tests that open the agency list. It is one window that later calls return again,
    // so the fixture and not the test deletes it.
    lists::frmSearchIrop *window = nullptr;
};

TEST_F(AgencyList, FourListsAndANewAgency)
{
    window = ShowAgencyList(listServices());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Agencys - Active (Name and Address Fields)"));
    const QStringList captions{QStringLiteral("     &1 Active"), QStringLiteral("     &2 Inactive"),
                               QStringLiteral("     &3 A/R"), QStringLiteral("  &4 Active All"),
                               QStringLiteral("   &New Agency")};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(window->cmdAction[size_t(i)]->text(), captions[i]);
    // The active agencies without a parent.
    EXPECT_EQ(column(QStringLiteral("AgencyRef")), QStringList{QStringLiteral("TOP")});

    window->cmdAction[1]->click();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Agencys - Inactive"));
    EXPECT_EQ(column(QStringLiteral("AgencyRef")), QStringList{QStringLiteral("IDLE")});

    window->cmdAction[2]->click();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Agencys With Account Receivable"));
    // This list names its column "Reference" and not "AgencyRef". IDLE is left out because its
    // order, with a balance of 15, is unconfirmed.
    EXPECT_EQ(column(QStringLiteral("Reference")), QStringList{QStringLiteral("TOP")});
    EXPECT_EQ(column(QStringLiteral("Over 30")).size(), 1);
    // The order was picked up 45 days ago, so its balance of 40 falls into the column for more
    // than 30 days.
    EXPECT_EQ(window->gridInterop
                  ->cellValue(0, window->gridInterop->columnIndex(QStringLiteral("Over 30")))
                  .toDouble(),
              40.0);

    window->cmdAction[3]->click();
    QStringList all = column(QStringLiteral("AgencyRef"));
    // Sorted here because the test is about which agencies are listed and not about their order.
    all.sort();
    EXPECT_EQ(all, (QStringList{QStringLiteral("KID"), QStringLiteral("TOP")}));

    window->cmdAction[4]->click();
    EXPECT_EQ(opened, QStringList{QStringLiteral("NewAgency")});

    // The same window again, on the first list.
    EXPECT_EQ(ShowAgencyList(listServices()), window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Agencys - Active (Name and Address Fields)"));
}

TEST_F(AgencyList, AKelmSiteListsTheActiveAgenciesFlat)
{
    // Changed before the window is opened, so that the list is built for this kind of site. KID
    // then appears beside TOP on the first list, where other sites show TOP alone.
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET CustomerType = 'KELM'"));
    window = ShowAgencyList(listServices());
    QStringList refs = column(QStringLiteral("AgencyRef"));
    refs.sort();
    EXPECT_EQ(refs, (QStringList{QStringLiteral("KID"), QStringLiteral("TOP")}));
}

TEST_F(AgencyList, UserGroupsOpenInAWindowOfTheirOwn)
{
    window = ShowAgencyList(listServices());
    lists::frmSearchIrop *groups = ShowAgencyUserGroups(listServices(), long(top));
    ASSERT_NE(groups, nullptr);
    EXPECT_NE(groups, window);
    EXPECT_EQ(groups->windowTitle(),
              QStringLiteral("User Defined Groups for Agency : TOP - TOP name"));
    groups->gridInterop->waitForLoad();
    EXPECT_EQ(groups->gridInterop->rowCount(), 0);
    // Opening the groups must not turn the kept agency list into a groups list; its title is
    // unchanged.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Agencys - Active (Name and Address Fields)"));
    // The test deletes this window itself, since TearDown knows only the kept one.
    delete groups;
}

TEST_F(AgencyList, ReceivablesWindowsShowOpenItemsAndTheLedger)
{
    const qint64 kid = dataValue(QStringLiteral("SELECT AgencyID FROM tblAgency "
                                                "WHERE AgencyRef = 'KID'"))
                           .toLong();
    // The child gets an order of 7 while its parent has one of 40 from the fixture, so a total
    // tells whose orders were added up.
    db.data_db().execute(QStringLiteral("INSERT INTO tblOrder (AgencyID, OrderRef, PickedUp, "
                                        "Balance, SumPCost) VALUES ($1, 'K-1', 1, 7, 7)"),
                         {Variant(kid)});
    lists::frmSearch *first = ShowAgencyAR(listServices(), QStringLiteral("AgencyAR"), long(kid));
    lists::frmSearch *second = ShowAgencyAR(listServices(), QStringLiteral("AgencyAR"), long(kid));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second) << "each call opens a window of its own";
    EXPECT_EQ(first->windowTitle(),
              QStringLiteral("Agency AR Inquiry for Agency : KID - KID name"));
    // A child agency's inquiry has its parent on top, totalled over the child's orders only,
    // with the child beneath and its open order under it.
    ASSERT_TRUE(first->showsBands());
    grid::BandTreeModel &t = *first->treeModel();
    ASSERT_EQ(t.topRowCount(), 1);
    const QModelIndex parentRow = t.topRow(0);
    EXPECT_EQ(t.value(parentRow, QStringLiteral("AgencyID")).toLong(), top);
    // The parent's own 40 is not in it: 7 is the child's order alone, where both together would
    // make 47.
    EXPECT_EQ(t.value(parentRow, QStringLiteral("Total Due")).toDouble(), 7.0);
    ASSERT_EQ(t.childRowCount(parentRow), 1);
    const QModelIndex kidRow = t.childRow(parentRow, 0);
    EXPECT_EQ(t.value(kidRow, QStringLiteral("Reference")).toString(), QStringLiteral("KID"));
    // Three levels in all: the parent, the child and the child's open order, each reached through
    // the row above it.
    ASSERT_EQ(t.childRowCount(kidRow), 1);
    EXPECT_EQ(t.value(t.childRow(kidRow, 0), QStringLiteral("Invoice")).toString(),
              QStringLiteral("K-1"));
    lists::frmSearch *history =
        ShowAgencyAR(listServices(), QStringLiteral("AgencyARHistory"), long(kid));
    history->gridSearch->waitForLoad();
    ASSERT_EQ(history->gridSearch->rowCount(), 1);
    EXPECT_EQ(history->gridSearch->cellText(
                  0, history->gridSearch->columnIndex(QStringLiteral("Invoice"))),
              QStringLiteral("K-1"));
    lists::frmSearch *inquiry =
        ShowAgencyAR(listServices(), QStringLiteral("AgencyInquiry"), long(kid));
    EXPECT_EQ(inquiry->windowTitle(), QStringLiteral("Agencys - KID - KID name"));
    // For an agency that does not exist no window is made, so callers have to be ready for null.
    EXPECT_EQ(ShowAgencyAR(listServices(), QStringLiteral("AgencyAR"), 999999), nullptr);
    // None of these four is kept for later calls, so they are deleted here, before the fixture's
    // services go.
    for (QWidget *w : std::initializer_list<QWidget *>{first, second, history, inquiry})
        delete w;
}

// The client links its libraries piecemeal: only this call puts the list on the menu.
TEST(AgencyListRegistration, PutsTheListOnTheMenu)
{
    registerAgencyLists(test::programContext());
    EXPECT_TRUE(test::programContext().menu().has(QStringLiteral("mnuMaintAgency")));
    EXPECT_TRUE(test::programContext().forms().has(QStringLiteral("ShowAgencyList")));
    EXPECT_TRUE(test::programContext().forms().has(QStringLiteral("ShowAgencyUserGroups")));
    EXPECT_TRUE(test::programContext().forms().has(QStringLiteral("ShowAgencyAR")));
}

} // namespace
} // namespace quiv::test
