// The view of an agency that has just signed in: header, hours and its four lists.
#include "dataserver/PgConnection.h"
#include "desk/agencies/signin/AgencySignInLogic.h"
#include "desk/agencies/signin/frmAgencySignIn.h"
#include "desk/shell/FormRegistry.h"
#include "grid/BandTreeModel.h"
#include "grid/BandTreeView.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/ProgramContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::agencies::signin;

namespace quiv::test {
namespace {

// Every test starts from the same four rows: a warehouse, the agency parent, child that names it
// as ParentAgencyID, and other, which has no parent. A test adds its orders, grants or contacts,
// then opens the form through view() and reads the result from the controls or the grid model.
// Rows go in before the tab that lists them is shown, because showing a tab is what reads its
// list.
class SignInView : public CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        warehouse = insert(QStringLiteral(
            "INSERT INTO tblWarehouse (WarehouseName) VALUES ('Main') RETURNING WarehouseID"));
        // HeaderAndHoursShowTheRowAsStored reads these values back, so they are chosen to differ
        // in form: a phone number with its punctuation, a fax number of ten bare digits, one
        // half-day open and one closed, and a MonTo that is NULL.
        parent = insert(QStringLiteral(
            "INSERT INTO tblAgency (AgencyRef, AgencyName, Phone, FaxNumber, State, OpenMonAM, "
            "OpenMonPM, MonFrom, MonTo, Open24, HoursComments) VALUES ('A1', 'Hope', "
            "'(555)123-4567', '5551234567', 'OH', 1, 0, '08:00', NULL, 0, 'Back door') "
            "RETURNING AgencyID"));
        child = insert(QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName, "
                                      "ParentAgencyID) VALUES ('A2', 'Hope North', $1) "
                                      "RETURNING AgencyID"),
                       {Variant(parent)});
        // No parent links this agency to the others, so an order of its own that turns up in
        // parent's lists shows that the family filter failed.
        other = insert(
            QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName) VALUES ('B1', 'Else') "
                           "RETURNING AgencyID"));
    }

    // PickedUp is stored as a number, hence the 1 or 0. The pick-up date is the database server's
    // current day, whether or not the order was picked up.
    qint64 order(const QString &ref, qint64 agency, bool pickedUp, double balance)
    {
        return insert(QStringLiteral("INSERT INTO tblOrder (OrderRef, AgencyID, WarehouseID, "
                                     "PickedUp, Balance, PickUpDate) VALUES ($1, $2, $3, $4, $5, "
                                     "CURRENT_DATE) RETURNING OrderID"),
                      {ref, Variant(agency), Variant(warehouse), Variant(pickedUp ? 1 : 0),
                       Variant(balance)});
    }

    // The agency has to be set before Form_Load, which fills the form for it. The load is called
    // directly and the form is not shown on screen, so a visibility check has to ask relative to
    // the form.
    std::unique_ptr<frmAgencySignIn> view(qint64 agency)
    {
        auto f = std::make_unique<frmAgencySignIn>(AgencySignInLogic::Services{services()});
        f->setPassSelected(Variant(agency));
        f->Form_Load();
        return f;
    }

    // The values of a column over band 0's rows.
    static QStringList column(frmAgencySignIn &f, const QString &key)
    {
        grid::BandTreeModel *m = f.gridModel();
        QStringList out;
        for (int i = 0; i < m->topRowCount(); ++i)
            out.append(m->value(m->topRow(i), key).toString());
        // Sorting frees the expectations from the order of the grid's rows, but it also breaks the
        // tie between columns: entry 0 of two calls need not come from the same row. The order is
        // that of text, not of numbers.
        out.sort();
        return out;
    }

    qint64 warehouse = 0, parent = 0, child = 0, other = 0;
};

TEST_F(SignInView, HeaderAndHoursShowTheRowAsStored)
{
    auto f = view(parent);
    EXPECT_EQ(f->txtFields[0]->text(), QStringLiteral("A1"));
    EXPECT_EQ(f->txtFields[1]->text(), QStringLiteral("Hope"));
    EXPECT_EQ(f->cmbFields1->currentText(), QStringLiteral("OH"));
    EXPECT_EQ(f->mskFields[0]->text(), QStringLiteral("(555)123-4567"));
    // A number outside the mask leaves the box empty.
    EXPECT_EQ(f->logic().view().mskFields[1], QString());
    EXPECT_TRUE(f->chkFields[5]->isChecked());   // Monday AM
    EXPECT_FALSE(f->chkFields[13]->isChecked()); // Monday PM
    EXPECT_FALSE(f->chkFields[19]->isChecked());
    EXPECT_EQ(f->txtFields[9]->text(), QStringLiteral("08:00"));
    EXPECT_EQ(f->txtFields[22]->text(), QString()); // NULL time
    EXPECT_EQ(f->txtComments->toPlainText(), QStringLiteral("Back door"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Agency Sign In"));

    // An agency that is not there: everything empty, no message.
    auto none = view(999999);
    // No row was inserted with this ID, so the lookup comes back empty and the flag says so; the
    // text boxes alone could not tell a missing agency from one with blank fields.
    EXPECT_FALSE(none->logic().view().found);
    EXPECT_EQ(none->txtFields[1]->text(), QString());
    EXPECT_EQ(none->gridModel()->topRowCount(), 0);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(SignInView, OpenOrdersAreTheFamilysOrdersNotPickedUp)
{
    // O1 and O2 make the expected count of 2. O3 falls out as picked up and O4 as another
    // family's, while O2 with its zero balance stays: the balance does not decide.
    order(QStringLiteral("O1"), parent, false, 10);
    order(QStringLiteral("O2"), child, false, 0);
    order(QStringLiteral("O3"), parent, true, 5);
    order(QStringLiteral("O4"), other, false, 7);
    auto f = view(parent);
    EXPECT_EQ(f->currentTab(), AgencySignInLogic::kOpenOrders);
    EXPECT_EQ(f->gridModel()->topRowCount(), 2);
    // The hours hide the list; coming back reads it anew.
    f->showTab(AgencySignInLogic::kHours);
    // isVisibleTo answers whether the grid would appear if the form were shown. Plain isVisible
    // would be false on either tab here and prove nothing.
    EXPECT_FALSE(f->gridOpen->isVisibleTo(f.get()));
    // Written while the list is hidden, so the count can rise from 2 to 3 only if showTab queries
    // again.
    order(QStringLiteral("O5"), child, false, 1);
    f->showTab(AgencySignInLogic::kOpenOrders);
    EXPECT_EQ(f->gridModel()->topRowCount(), 3);
}

TEST_F(SignInView, ReceivablesGroupTheFamilyUnderItsTopAgency)
{
    // The total due comes to 150: 100 from O1 and 50 from the child's O2. O3's 30 is not picked
    // up, and O4's 70 belongs to another family.
    order(QStringLiteral("O1"), parent, true, 100);
    order(QStringLiteral("O2"), child, true, 50);
    order(QStringLiteral("O3"), parent, false, 30); // not picked up: listed, not summed
    order(QStringLiteral("O4"), other, true, 70);
    auto f = view(parent);
    f->showTab(AgencySignInLogic::kAR);
    grid::BandTreeModel *m = f->gridModel();
    // Asserted rather than expected, since the steps below index into these bands and rows.
    ASSERT_EQ(m->bandCount(), 4);
    ASSERT_EQ(m->topRowCount(), 1);
    const QModelIndex top = m->topRow(0);
    EXPECT_DOUBLE_EQ(m->value(top, QStringLiteral("Total Due")).toDouble(), 150.0);
    // Under it the agency and its child; under the agency both open invoices.
    ASSERT_EQ(m->childRowCount(top, 1), 2);
    QStringList invoices;
    for (int i = 0; i < 2; ++i) {
        const QModelIndex agency = m->childRow(top, i, 1);
        // The order of the two agencies is not assumed; the child, whose invoice is O2, is passed
        // over by its reference.
        if (m->value(agency, QStringLiteral("Reference")).toString() != QLatin1String("A1"))
            continue;
        for (int o = 0; o < m->childRowCount(agency, 2); ++o) {
            const QModelIndex invoice = m->childRow(agency, o, 2);
            // Reference and Confirmed are joined so that one comparison checks both: the picked-up
            // O1 gives "O1Y", the other "O3N".
            invoices.append(m->value(invoice, QStringLiteral("Invoice")).toString()
                            + m->value(invoice, QStringLiteral("Confirmed")).toString());
        }
    }
    invoices.sort();
    EXPECT_EQ(invoices, (QStringList{QStringLiteral("O1Y"), QStringLiteral("O3N")}));
    // The ID columns are hidden in every band.
    for (int b = 0; b < m->bandCount(); ++b) {
        for (int c = 0; c < m->bandColumnCount(b); ++c) {
            const grid::BandTreeModel::Column *column = m->columnAt(b, c);
            // The test is on the last two letters in either case, so a visible column with a
            // caption such as "Paid" would fail here too.
            if (column->caption.endsWith(QLatin1String("ID"), Qt::CaseInsensitive)) {
                EXPECT_TRUE(column->hidden) << column->caption.toStdString();
            }
        }
    }
}

TEST_F(SignInView, GrantsAreTheActiveUnexpiredOnesWithPooledAmountsFromTheGrant)
{
    // One grant for each outcome: pooled without expiry, own with ten days left, expired
    // yesterday, and inactive.
    db.data_db().execute(QStringLiteral(
        "INSERT INTO tblGrant (GrantID, GrantRef, GrantName, AgencyPooled, Active, Expires, "
        "InitialGrant, AccumInterest, Balance) VALUES "
        "(1, 'POOL', 'Pooled', 1, 1, NULL, 1000, 0, 400), "
        "(2, 'OWN', 'Own', 0, 1, CURRENT_DATE + 10, 900, 0, 900), "
        "(3, 'OLD', 'Expired', 0, 1, CURRENT_DATE - 1, 100, 0, 100), "
        "(4, 'OFF', 'Inactive', 0, 0, NULL, 100, 0, 100)"));
    // POOL's agency row expired 30 days ago and holds 5, yet the grant must be listed with 400, so
    // the grant's own row counts. OWN must show the agency's 150, not the grant's 900. OLD has no
    // expiry on the agency row and is still dropped by the grant's date.
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblGrantXAgency (GrantID, AgencyID, InitialGrant, "
                       "AccumInterest, Balance, Expires) VALUES (1, $1, 10, 0, 5, CURRENT_DATE "
                       "- 30), (2, $1, 200, 0, 150, NULL), (3, $1, 1, 0, 1, NULL), "
                       "(4, $1, 1, 0, 1, NULL)"),
        {Variant(parent)});
    auto f = view(parent);
    f->showTab(AgencySignInLogic::kGrants);
    EXPECT_EQ(column(*f, QStringLiteral("GrantRef")),
              (QStringList{QStringLiteral("OWN"), QStringLiteral("POOL")}));
    // Sorted apart from the references: 150 stands first because its text sorts before that of
    // 400, although it belongs to OWN.
    QStringList balances = column(*f, QStringLiteral("Balance"));
    ASSERT_EQ(balances.size(), 2);
    EXPECT_DOUBLE_EQ(balances[0].toDouble(), 150.0);
    EXPECT_DOUBLE_EQ(balances[1].toDouble(), 400.0);
}

TEST_F(SignInView, ContactsHideThePasswordAndTheViewOpensByName)
{
    db.data_db().execute(QStringLiteral("INSERT INTO tblAgencyContact (AgencyID, Name, Phone, "
                                        "OnlinePassword) VALUES ($1, 'Ann', '5551112222', "
                                        "'secret')"),
                         {Variant(parent)});
    auto f = view(parent);
    f->showTab(AgencySignInLogic::kContacts);
    grid::BandTreeModel *m = f->gridModel();
    ASSERT_EQ(m->topRowCount(), 1);
    // The password column is still part of the model and is merely marked hidden, so the index
    // lookup by name has to succeed.
    EXPECT_TRUE(m->columnAt(0, m->columnIndex(0, QStringLiteral("OnlinePassword")))->hidden);
    const int phone = m->columnIndex(0, QStringLiteral("Phone"));
    // text() gives the cell as displayed, here ten stored digits put into phone format.
    EXPECT_EQ(m->text(m->topRow(0), phone), QStringLiteral("(555) 111-2222"));
    // A window that fails no statement of its own writes nothing.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT count(*) FROM tblAgencyContact")).toLong(), 1);

    registerAgencySignIn(test::programContext());
    EXPECT_TRUE(test::programContext().forms().has(QStringLiteral("frmAgencySignIn")));
}

} // namespace
} // namespace quiv::test
