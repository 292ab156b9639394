// Correspondence lists and the jumps to the entry, donor and agency forms.
#include "desk/lists/CorrespondenceLists.h"
#include "desk/lists/frmSearch.h"
#include "desk/shell/FormRegistry.h"
#include "grid/GridView.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/ListServices.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::lists;

namespace {

// Runs the correspondence list and the form-opening functions against a test database, with a
// registry whose forms only note what they were asked for. A test inserts its rows, calls the
// function with the services built here, then reads the window that comes back, the messages in
// dialogs or the requests in opened. Forms have to be recorded before the call that should reach
// them, since a name the registry lacks ends in a message instead.
class CorrespondenceList : public test::CommonDb
{
protected:
    SearchServices listServices()
    {
        // The showForm callback is emptied, so it puts no window on screen and the test works on
        // the one it gets back.
        SearchServices s = test::listServicesOn(services(), db, layouts, registry);
        s.showForm = [](QWidget *, bool) {};
        return s;
    }
    // The factory hands out the address of the fixture's own dummy, so whoever receives it must
    // not delete it, and the captured this ties the registered factories to the fixture's
    // lifetime.
    void record(const QString &form)
    {
        registry.add(form, [this, form](const OpenRequest &r) -> QWidget * {
            opened.append({form, r});
            return &dummy;
        });
    }

    QTemporaryDir layouts;
    FormRegistry registry;
    QList<QPair<QString, OpenRequest>> opened;
    QWidget dummy;
};

TEST_F(CorrespondenceList, ListsThePartysPlainCorrespondenceAndOpensItsRows)
{
    const qint64 agency = insert(QStringLiteral(
        "INSERT INTO tblAgency (AgencyRef, AgencyName) VALUES ('A-1', 'Hope Pantry') "
        "RETURNING AgencyID"));
    const qint64 letter = insert(
        QStringLiteral("INSERT INTO tblCorrespondence (AgencyID, SentOn, UserID, "
                       "TransactionTypeID, Document, Comment) VALUES ($1, '2024-05-01', 'ann', "
                       "'', 'Welcome.odt', 'sent') RETURNING CorrespondenceID"),
        {agency});
    // Three rows that must stay out of the list: one with a type, one whose type is NULL, and one
    // with an empty type that belongs to the next agency key. That leaves the letter, which the
    // sender ann then identifies.
    db.data_db().execute(
        QStringLiteral(
            "INSERT INTO tblCorrespondence (AgencyID, SentOn, TransactionTypeID) VALUES "
            "($1, '2024-05-02', 'FollowUp'), ($1, '2024-05-03', NULL), ($1 + 1, '2024-05-04', '')"),
        {agency});

    std::unique_ptr<frmSearch> w(
        Show_Correspondence(listServices(), QStringLiteral("ViewAgeCorrespondence"), long(agency)));
    // The unique_ptr owns the window, so deletion on close is switched off; otherwise a close
    // would free it a second time.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->gridSearch->waitForLoad();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("View Correspondences For Hope Pantry"));
    ASSERT_EQ(w->gridSearch->rowCount(), 1);
    EXPECT_EQ(w->gridSearch->cellText(0, w->gridSearch->columnIndex(QStringLiteral("SentBy"))),
              QStringLiteral("ann"));
    // isHidden tells that a button was hidden itself, while isVisible is also false for children
    // of a window that is not on screen.
    for (QPushButton *b : w->cmdAction)
        EXPECT_TRUE(b->isHidden());

    record(QStringLiteral("frmCorrespondenceEntry"));
    // Return acts on the active row, so one is set first. The entry form was recorded after the
    // list opened, which is enough because the registry is asked when the row is opened.
    w->gridSearch->setActiveRow(0);
    QTest::keyClick(w->gridSearch, Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].second.selected.toLong(), letter);
    EXPECT_EQ(opened[0].second.pass.value(QStringLiteral("PassChoice")), QStringLiteral("Agency"));

    EXPECT_EQ(Show_Correspondence(listServices(), QStringLiteral("ViewOther"), 1), nullptr);
}

TEST_F(CorrespondenceList, EntryAndPartyFormsAreOpenedByNameOrSaidMissing)
{
    Show_CorrespondenceEntry(listServices(), 12, QStringLiteral("NewCorrespondence"),
                             QStringLiteral("FollowUp"), 77, QStringLiteral("Phone Call Log"),
                             QStringLiteral("Donor"));
    Open_AgencyOrDonor(listServices(), Variant(12), QStringLiteral("Agency"));
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("No form available!"),
                                            QStringLiteral("No form available!")}));

    record(QStringLiteral("frmCorrespondenceEntry"));
    record(QStringLiteral("frmDonor"));
    Show_CorrespondenceEntry(listServices(), 12, QStringLiteral("NewCorrespondence"),
                             QStringLiteral("FollowUp"), 77, QStringLiteral("Phone Call Log"),
                             QStringLiteral("Donor"));
    Open_AgencyOrDonor(listServices(), Variant(12), QStringLiteral("Donor"));
    // Vendor is neither party: it adds no request, so opened stays at two, and no message, so
    // dialogs still holds the two texts from the calls made before the forms were recorded.
    Open_AgencyOrDonor(listServices(), Variant(12), QStringLiteral("Vendor"));
    ASSERT_EQ(opened.size(), 2);
    const QVariantMap &p = opened[0].second.pass;
    EXPECT_EQ(opened[0].second.selected.toString(), QStringLiteral("NewCorrespondence"));
    EXPECT_EQ(p.value(QStringLiteral("PassTargetTrans")).toInt(), 77);
    EXPECT_EQ(p.value(QStringLiteral("PassTransType")), QStringLiteral("FollowUp"));
    EXPECT_EQ(p.value(QStringLiteral("PassTransDesc")), QStringLiteral("Phone Call Log"));
    EXPECT_EQ(p.value(QStringLiteral("PassPeople")).toInt(), 12);
    EXPECT_EQ(p.value(QStringLiteral("PassChoice")), QStringLiteral("Donor"));
    EXPECT_EQ(opened[1].first, QStringLiteral("frmDonor"));
    EXPECT_EQ(opened[1].second.selected.toLong(), 12);
    EXPECT_EQ(dialogs.texts().size(), 2);
    ASSERT_FALSE(pointer.isEmpty());
    EXPECT_FALSE(pointer.last());
}

} // namespace
