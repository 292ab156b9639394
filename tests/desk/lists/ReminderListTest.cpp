// Reminder lists over the test's business schema.
#include "desk/lists/ReminderLists.h"
#include "desk/lists/frmSearchIrop.h"
#include "desk/shell/FormRegistry.h"
#include "grid/GridView.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/ListServices.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::lists;

namespace {

// Every test starts from the same agency, donor and six reminders and sees the lists as the user
// o'hara. The apostrophe matters: pasted raw into a statement, the name would end the SQL text
// early, so a query has to quote or bind it.
class ReminderList : public test::CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        const qint64 agency = insert(QStringLiteral(
            "INSERT INTO tblAgency (AgencyRef, AgencyName) VALUES ('A-1', 'Hope Pantry') "
            "RETURNING AgencyID"));
        const qint64 donor = insert(QStringLiteral(
            "INSERT INTO tblDonor (DonorRef, DonorName) VALUES ('D-1', 'Acme Foods') "
            "RETURNING DonorID"));
        // TMEET is stored under another code type. The reminder "other type" carries it and is
        // expected in none of the lists, while open reminders with no action at all are listed.
        db.data_db().execute(QStringLiteral(
            "INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES "
            "('FollowUpAction', 'TCALL', 'Test call'), ('OtherType', 'TMEET', 'Meeting')"));
        // Synopsis names each reminder; due dates relative to the test's today.
        const struct
        {
            const char *synopsis;
            const char *user;
            int dueIn; // days from today
            // Picks which key column is filled: "agency" sets AgencyID, "donor" sets DonorID, and
            // an empty text leaves both null.
            const char *party;
            const char *action;
            int completed;
        } rows[] = {
            {"late call", "o'hara", -1, "agency", "TCALL", 0},
            {"tomorrow", "o'hara", 1, "donor", nullptr, 0},
            {"later", "o'hara", 2, "", nullptr, 0},
            {"bob's", "bob", 0, "", nullptr, 0},
            {"done", "o'hara", -3, "agency", "TCALL", 1},
            {"other type", "o'hara", 0, "", "TMEET", 0},
        };
        agencyID = agency;
        donorID = donor;
        // The factory notes the request and hands out the fixture's own widget, so a test can
        // compare the result with &entry, and nobody who receives it may delete it.
        registry.add(QStringLiteral("frmFollowUpEntry"), [this](const OpenRequest &r) -> QWidget * {
            entries.append(r);
            return &entry;
        });
        // Rows go in out of due order: "bob's" (day 0) follows "later" (day 2), so a list sorted
        // by date differs from one in order of entry.
        for (const auto &r : rows)
            db.data_db().execute(
                QStringLiteral("INSERT INTO tblFollowUp (Synopsis, FollowUpUser, TransDate, "
                               "AgencyID, DonorID, ActionID, Completed, Comment) VALUES "
                               "($1, $2, $3, $4, $5, $6, $7, 'note')"),
                {QString::fromLatin1(r.synopsis), QString::fromLatin1(r.user),
                 QDateTime(today.addDays(r.dueIn), QTime(0, 0)),
                 QByteArray(r.party) == "agency" ? Variant(agency) : Variant::null(),
                 QByteArray(r.party) == "donor" ? Variant(donor) : Variant::null(),
                 r.action ? Variant(QString::fromLatin1(r.action)) : Variant::null(), r.completed});
    }

    SearchServices listServices()
    {
        SearchServices s =
            test::listServicesOn(services(QStringLiteral("o'hara")), db, layouts, registry);
        return s;
    }

    // Returns the Synopsis column from top to bottom once the load has ended, so one comparison
    // checks the rows and their order. The column is found by name, which keeps this right if
    // columns move.
    QStringList synopses(frmSearchIrop &w)
    {
        w.gridInterop->waitForLoad();
        QStringList out;
        const int c = w.gridInterop->columnIndex(QStringLiteral("Synopsis"));
        for (int r = 0; r < w.gridInterop->rowCount(); ++r)
            out << w.gridInterop->cellText(r, c);
        return out;
    }

    // A fixed day passed to the lists, so the expected rows don't hang on the machine's clock.
    const QDate today{2025, 6, 10};
    QTemporaryDir layouts;
    FormRegistry registry;
    qint64 agencyID = 0;
    qint64 donorID = 0;
    QWidget entry;
    QList<OpenRequest> entries;
};

// With June 10 as today, "My Current" reaches to the next day: "late call" (June 9) and "tomorrow"
// (June 11) are in, "later" (June 12) is out. One day on, the limit moves to June 12 and "later"
// comes in.
TEST_F(ReminderList, OpenListsAreKeptAndTheirDatesFollowTheDay)
{
    frmSearchIrop *w = Show_Reminders(listServices(), today);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("My Current"));
    EXPECT_EQ(synopses(*w), (QStringList{QStringLiteral("late call"), QStringLiteral("tomorrow")}));
    const grid::GridView &g = *w->gridInterop;
    EXPECT_EQ(g.cellText(0, g.columnIndex(QStringLiteral("AgencyName"))),
              QStringLiteral("Hope Pantry"));
    EXPECT_EQ(g.cellText(0, g.columnIndex(QStringLiteral("Action"))), QStringLiteral("Test call"));
    EXPECT_EQ(g.cellText(1, g.columnIndex(QStringLiteral("DonorName"))),
              QStringLiteral("Acme Foods"));
    // This reminder belongs to a donor. Its agency cell is empty and the row is still listed,
    // which an inner join on the agency would prevent.
    EXPECT_EQ(g.cellText(1, g.columnIndex(QStringLiteral("AgencyName"))), QString());
    EXPECT_EQ(w->cmdAction[4]->text(), QStringLiteral("All Complete"));

    // "My" keeps o'hara's rows and "All" adds bob's; "Current" stops at tomorrow and "Active" has
    // no such limit; "Complete" turns the Completed test round, so only "done" is left.
    const struct
    {
        int button;
        const char *caption;
        QStringList rows;
    } queries[] = {
        {1, "All Current", {"late call", "bob's", "tomorrow"}},
        {2, "My Active", {"late call", "tomorrow", "later"}},
        {3, "All Active", {"late call", "bob's", "tomorrow", "later"}},
        {4, "All Complete", {"done"}},
    };
    for (const auto &q : queries) {
        w->cmdAction[size_t(q.button)]->click();
        EXPECT_EQ(w->windowTitle(), QString::fromLatin1(q.caption));
        EXPECT_EQ(synopses(*w), q.rows) << q.caption;
    }

    // Closed and opened again the next day: the same window, "My Current" of the new day.
    w->close();
    frmSearchIrop *again = Show_Reminders(listServices(), today.addDays(1));
    // close() has hidden the window without deleting it, so comparing with w is valid, and the
    // window has to leave its last query, "All Complete", for the first one.
    EXPECT_EQ(again, w);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(again->windowTitle(), QStringLiteral("My Current"));
    EXPECT_EQ(synopses(*again), (QStringList{QStringLiteral("late call"),
                                             QStringLiteral("tomorrow"), QStringLiteral("later")}));
    // Closing doesn't free a kept window, so the test deletes it before the fixture's registry and
    // layout folder go.
    delete again;
}

TEST_F(ReminderList, CompletedListHasTwoQueriesAndNoComment)
{
    frmSearchIrop *w = Show_CompletedReminders(listServices());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("My Complete"));
    EXPECT_EQ(synopses(*w), QStringList{QStringLiteral("done")});
    // -1 means that the list has no such column, although every seeded reminder has a comment.
    EXPECT_EQ(w->gridInterop->columnIndex(QStringLiteral("Comment")), -1);
    EXPECT_FALSE(w->cmdAction[0]->isHidden());
    EXPECT_FALSE(w->cmdAction[1]->isHidden());
    for (int i = 2; i < 5; ++i)
        EXPECT_TRUE(w->cmdAction[size_t(i)]->isHidden()) << i;
    delete w;
}

TEST_F(ReminderList, KeptWindowsLiveInTheMainWindowsArea)
{
    QMdiArea area;
    area.show();
    // The host puts each opened list in a frame of the area. It refers to a local, so the registry
    // must open nothing more once this test ends.
    registry.setHost([&area](QWidget *form) {
        QMdiSubWindow *sub = area.addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
    });
    frmSearchIrop *open = Show_Reminders(listServices(), today);
    frmSearchIrop *done = Show_CompletedReminders(listServices());
    for (frmSearchIrop *w : {open, done})
        EXPECT_NE(qobject_cast<QMdiSubWindow *>(w->parentWidget()), nullptr)
            << qPrintable(w->windowTitle());
    // Called again: the same window; after the user closed it, a new one in the same place.
    EXPECT_EQ(Show_Reminders(listServices(), today), open);
    EXPECT_EQ(area.subWindowList().size(), 2);
    // Deleting the frame deletes the list inside it, as closing would with WA_DeleteOnClose. The
    // kept window then has to count as gone, or the next call would return a dead pointer.
    delete open->parentWidget();
    open = Show_Reminders(listServices(), today);
    EXPECT_TRUE(open->isVisible());
    EXPECT_NE(qobject_cast<QMdiSubWindow *>(open->parentWidget()), nullptr);
    EXPECT_EQ(area.subWindowList().size(), 2);

    // The least size holds for the window itself, also when its frame is made smaller.
    const QSize least(8190 / 15, 5715 / 15);
    open->parentWidget()->resize(200, 100);
    QCoreApplication::processEvents();
    EXPECT_GE(open->width(), least.width());
    EXPECT_GE(open->height(), least.height());
}

TEST_F(ReminderList, NewReminderOnlyForAPartyOnFile)
{
    const struct
    {
        const char *key;
        // -1 and -2 stand for keys known only at run time and are replaced in the loop; 0 is no
        // party and 999999 a key without a row.
        qint64 party;
        const char *choice; // nullptr: nothing opens
    } cases[] = {
        {"NewDonorReminder", 0, nullptr},    {"NewAgencyReminder", 0, nullptr},
        {"NewOtherReminder", 1, nullptr},    {"NewDonorReminder", 999999, nullptr},
        {"NewDonorReminder", -1, "Donor"},   // the fixture's donor
        {"NewAgencyReminder", -2, "Agency"}, // the fixture's agency
    };
    for (const auto &c : cases) {
        const qint64 party = c.party == -1 ? donorID : c.party == -2 ? agencyID : c.party;
        entries.clear();
        QWidget *form = Show_NewReminder(listServices(), QString::fromLatin1(c.key), long(party));
        if (!c.choice) {
            EXPECT_EQ(form, nullptr) << c.key << party;
            EXPECT_TRUE(entries.isEmpty()) << c.key << party;
            continue;
        }
        ASSERT_EQ(entries.size(), 1) << c.key;
        const OpenRequest &r = entries[0];
        // Donor and agency share one marker for a new reminder; the kind of party travels in
        // PassChoice.
        EXPECT_EQ(r.selected.toString(), QStringLiteral("NewReminders"));
        EXPECT_EQ(r.pass.value(QStringLiteral("PassPeople")).toLongLong(), party);
        EXPECT_EQ(r.pass.value(QStringLiteral("PassTrans")).toLongLong(), 0);
        EXPECT_EQ(r.pass.value(QStringLiteral("PassChoice")).toString(),
                  QString::fromLatin1(c.choice));
        EXPECT_TRUE(r.pass.value(QStringLiteral("PassDate")).toDateTime().isValid());
    }
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(ReminderList, FollowUpEntryOnAReminderOrANewOne)
{
    const QDateTime on(today, QTime(9, 30));
    // 0 asks for a new reminder and 17 for an existing one. Both open with selected at 0; the
    // number travels in PassTrans.
    for (const qint64 followUp : {qint64(0), qint64(17)}) {
        entries.clear();
        pointer.clear();
        EXPECT_EQ(Show_FollowUpEntry(listServices(), long(agencyID), on, long(followUp),
                                     QStringLiteral("Agency")),
                  &entry);
        ASSERT_EQ(entries.size(), 1);
        const OpenRequest &r = entries[0];
        EXPECT_EQ(r.selected.toLong(), 0);
        EXPECT_EQ(r.pass.value(QStringLiteral("PassTrans")).toLongLong(), followUp);
        EXPECT_EQ(r.pass.value(QStringLiteral("PassPeople")).toLongLong(), agencyID);
        EXPECT_EQ(r.pass.value(QStringLiteral("PassDate")).toDateTime(), on);
        EXPECT_EQ(r.pass.value(QStringLiteral("PassChoice")).toString(), QStringLiteral("Agency"));
        // On, then off: the busy pointer is restored by the time the form is returned. The list is
        // cleared in each round, or the second would see four entries.
        EXPECT_EQ(pointer, (QList<bool>{true, false}));
    }
}

} // namespace
