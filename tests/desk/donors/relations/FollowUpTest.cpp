#include "dataserver/PgConnection.h"
#include "desk/common/Access.h"
#include "tests/desk/common/PublishedTables.h"
#include "tests/desk/donors/relations/RelationsFixture.h"

namespace quiv::test {
namespace {

using namespace desk::donors::relations;

class ReminderEntry : public RelationsDb
{};

TEST_F(ReminderEntry, SavesAndDeletesTellTheOpenListsWhatChanged)
{
    // The reminder and correspondence lists read again what a save or a delete wrote.
    PublishedTables told;
    const auto take = [&] { return told.take(); };
    const QSet<QString> reminders{QStringLiteral("tblfollowup")};
    const QSet<QString> logs{QStringLiteral("tblcorrespondence")};

    auto l = newReminder();
    ASSERT_TRUE(l->SaveFollowUp()) << shown();
    EXPECT_EQ(take(), reminders);
    typeInto(*l, [&](auto &b) { b.completed = true; }); // done: logged as correspondence too
    l->changed();
    ASSERT_TRUE(l->SaveFollowUp()) << shown();
    EXPECT_EQ(take(), reminders + logs);
    dialogs.queueYes();
    EXPECT_EQ(l->cmdAction_Click(FollowUpLogic::kDelete), FollowUpLogic::After::Close);
    EXPECT_EQ(take(), reminders + logs);

    auto c = correspondence();
    ASSERT_TRUE(openWith(*c, [&](auto &o) {
        o.PassSelected = Variant(QStringLiteral("NewCorrespondence"));
        o.PassPeople = long(acme);
        o.PassTransType = QString();
        o.PassChoice = QStringLiteral("Donor");
        o.PassTrans = 0;
    })) << shown();
    typeInto(*c, [&](auto &b) {
        b.action = QStringLiteral("Thank-you letter");
        b.comment = QStringLiteral("Thanked them");
    });
    c->changed();
    ASSERT_TRUE(c->Save_Correspondence()) << shown();
    EXPECT_EQ(take(), logs);
    dialogs.queueYes();
    EXPECT_EQ(c->cmdAction_Click(CorrespondenceLogic::kDelete), CorrespondenceLogic::After::Close);
    EXPECT_EQ(take(), logs);
}

TEST_F(ReminderEntry, CompletedReminderWithCopiesIsOneUnitAndTheWindowHoldsItsRow)
{
    struct Case
    {
        const char *ccTo;
        QStringList copies; // users the copies go to; empty with a refusal
        const char *refusal;
    };
    const Case cases[] = {
        {"ann;bob;", {QStringLiteral("ann"), QStringLiteral("bob")}, nullptr},
        {"ann;bob", {QStringLiteral("ann")}, nullptr},
        {" ann ;; BOB;", {QStringLiteral("ann"), QStringLiteral("bob")}, nullptr},
        {"ann;;zed;", {}, "The CC To user 'zed' is not on file!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ccTo);
        db.data_db().execute(QStringLiteral("DELETE FROM tblCorrespondence"));
        db.data_db().execute(QStringLiteral("DELETE FROM tblFollowUp"));
        dialogs.clear();
        auto l = newReminder();
        typeInto(*l, [&](auto &b) {
            b.ccTo = QString::fromLatin1(c.ccTo);
            b.comment = QStringLiteral("Spoke to Pat");
            b.completed = true;
        });
        if (c.refusal) {
            EXPECT_FALSE(l->SaveFollowUp());
            EXPECT_EQ(shown(), c.refusal);
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFollowUp")), 0);
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCorrespondence")), 0);
            EXPECT_TRUE(l->addingNewReminder());
            continue;
        }
        ASSERT_TRUE(l->SaveFollowUp()) << shown();
        const Recordset rows = db.data_db().query(QStringLiteral(
            "SELECT f.FollowUpID, f.FollowUpUser, f.UserID, f.DonorID, f.AgencyID, "
            "c.FunctionID, c.Comment, c.TransactionTypeID, c.DonorID AS CorrDonor "
            "FROM tblFollowUp f JOIN tblCorrespondence c ON c.TransactionID = f.FollowUpID "
            "ORDER BY f.FollowUpID"));
        ASSERT_EQ(rows.RecordCount(), 1 + c.copies.size());
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCorrespondence")),
                  1 + c.copies.size());
        QStringList users;
        qint64 last = 0;
        for (Recordset r = rows; !r.eof(); r.MoveNext()) {
            users.append(r.Fields(QStringLiteral("FollowUpUser")).toString());
            EXPECT_EQ(r.Fields(QStringLiteral("UserID")).toString(), users.last());
            EXPECT_EQ(r.Fields(QStringLiteral("DonorID")).toLong(), acme);
            EXPECT_TRUE(r.Fields(QStringLiteral("AgencyID")).isNull());
            EXPECT_EQ(r.Fields(QStringLiteral("FunctionID")).toString(),
                      QStringLiteral("Ask about pallets"));
            EXPECT_EQ(r.Fields(QStringLiteral("Comment")).toString(),
                      QStringLiteral("Spoke to Pat"));
            EXPECT_EQ(r.Fields(QStringLiteral("TransactionTypeID")).toString(),
                      QStringLiteral("FollowUp"));
            EXPECT_EQ(r.Fields(QStringLiteral("CorrDonor")).toLong(), acme);
            last = r.Fields(QStringLiteral("FollowUpID")).toLong();
        }
        EXPECT_EQ(users, QStringList{QStringLiteral("ann")} + c.copies);
        EXPECT_EQ(l->opening().PassTrans, last);
        EXPECT_EQ(selectedID, last);

        // A second save updates the reminder the window holds: no new rows, no new log.
        typeInto(*l, [&](auto &b) { b.comment = QStringLiteral("Called again"); });
        l->changed();
        ASSERT_TRUE(l->SaveFollowUp()) << shown();
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFollowUp")), 1 + c.copies.size());
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCorrespondence")),
                  1 + c.copies.size());
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFollowUp WHERE FollowUpID = $1 "
                                       "AND Comment = 'Called again'"),
                        {l->recordKey()}),
                  1);
        l->Form_Unload();
    }
}

TEST_F(ReminderEntry, RefusedSavesAndTheRightClickSave)
{
    auto l = newReminder();
    typeInto(*l, [&](auto &b) { b.action.clear(); });
    l->rightClick();
    EXPECT_EQ(shown(), "Action cannot be blank!");
    EXPECT_EQ(l->view().focus, FollowUpLogic::Focus::Action);
    EXPECT_TRUE(calls.isEmpty()) << "no menu after a refused save";

    dialogs.clear();
    typeInto(*l, [&](auto &b) {
        b.action = QStringLiteral("Call");
        b.noteTo.clear();
    });
    EXPECT_EQ(l->cmdAction_Click(FollowUpLogic::kSave), FollowUpLogic::After::Stay);
    EXPECT_EQ(shown(), "Who cannot be blank!");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFollowUp")), 0);

    // The right click saves and raises the reminder commands; Save and Close then leaves the
    // one row, with what was typed since.
    dialogs.clear();
    typeInto(*l, [&](auto &b) { b.noteTo = QStringLiteral("bob"); });
    l->rightClick();
    EXPECT_EQ(calls, QStringList{QStringLiteral("menu:RemCorrespondence")});
    EXPECT_GT(l->opening().PassTrans, 0);
    typeInto(*l, [&](auto &b) { b.synopsis = QStringLiteral("Pallets on Friday"); });
    l->changed();
    EXPECT_EQ(l->cmdAction_Click(FollowUpLogic::kSave), FollowUpLogic::After::Close);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFollowUp")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFollowUp WHERE Synopsis = "
                                   "'Pallets on Friday' AND FollowUpUser = 'bob'")),
              1);
    EXPECT_EQ(shown(), "");
}

TEST_F(ReminderEntry, AFailureAtTheSecondCopyLeavesNothing)
{
    db.data_db().execute(QStringLiteral(
        "CREATE FUNCTION refuse_bob() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF NEW.FollowUpUser = 'bob' THEN RAISE EXCEPTION 'no copy for bob'; END IF; "
        "RETURN NEW; END $$"));
    db.data_db().execute(QStringLiteral("CREATE TRIGGER refuse_bob BEFORE INSERT ON tblFollowUp "
                                        "FOR EACH ROW EXECUTE FUNCTION refuse_bob()"));
    auto l = newReminder();
    typeInto(*l, [&](auto &b) {
        b.ccTo = QStringLiteral("ann;bob;");
        b.completed = true;
    });
    EXPECT_FALSE(l->SaveFollowUp());
    EXPECT_NE(shown().find("-2147217900 ' no copy for bob"), std::string::npos) << shown();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFollowUp")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCorrespondence")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRecordLocks")), 0);

    // The form kept its values and mode: the next try writes everything once.
    db.data_db().execute(QStringLiteral("DROP TRIGGER refuse_bob ON tblFollowUp"));
    ASSERT_TRUE(l->SaveFollowUp()) << shown();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFollowUp")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCorrespondence")), 3);
}

TEST_F(ReminderEntry, LocksAuthorsAndDeletion)
{
    const qint64 id = reminder(QStringLiteral("Donor"), acme, QStringLiteral("ANN"));
    db.data_db().execute(QStringLiteral("INSERT INTO tblCorrespondence (DonorID, SentOn, "
                                        "TransactionTypeID, TransactionID, FunctionID) VALUES "
                                        "($1, LOCALTIMESTAMP, 'FollowUp', $2, 'Ring them'), "
                                        "($1, LOCALTIMESTAMP, '', 0, 'Sent Email')"),
                         {acme, id});
    // The author, in other letter case, edits; a second user sees it locked and view-only.
    auto ann = openedReminder(id, QStringLiteral("ann"));
    EXPECT_TRUE(ann->view().inputsEnabled);
    EXPECT_FALSE(ann->view().readOnly);
    EXPECT_TRUE(ann->view().caption.startsWith(QStringLiteral("Edit Reminder for ")))
        << ann->view().caption.toStdString();
    EXPECT_TRUE(ann->view().caption.endsWith(QStringLiteral(" for Acme Foods")));

    auto bob = openedReminder(id, QStringLiteral("bob"));
    EXPECT_EQ(shown(), "This record was locked by the user 'ann' on the PC 'unknown'.");
    EXPECT_TRUE(bob->view().readOnly);
    EXPECT_TRUE(bob->view().caption.startsWith(QStringLiteral("View ")))
        << bob->view().caption.toStdString();
    typeInto(*bob, [&](auto &b) { b.synopsis = QStringLiteral("bob was here"); });
    bob->changed();
    EXPECT_EQ(bob->cmdAction_Click(FollowUpLogic::kSave), FollowUpLogic::After::Close);
    EXPECT_EQ(bob->cmdAction_Click(FollowUpLogic::kDelete), FollowUpLogic::After::Stay);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFollowUp WHERE Synopsis = "
                                   "'Ring them'")),
              1);

    // A save checks that its user still holds the lock.
    dialogs.clear();
    db.data_db().execute(QStringLiteral("UPDATE tblRecordLocks SET UserName = 'bob'"));
    typeInto(*ann, [&](auto &b) { b.synopsis = QStringLiteral("ann's change"); });
    ann->changed();
    EXPECT_FALSE(ann->SaveFollowUp());
    EXPECT_EQ(shown(), "This record was locked by the user 'bob'.");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFollowUp WHERE Synopsis = "
                                   "'Ring them'")),
              1);
    db.data_db().execute(QStringLiteral("DELETE FROM tblRecordLocks"));

    // Another author's reminder opens disabled and may still be deleted, with its own log.
    dialogs.clear();
    auto other = openedReminder(id, QStringLiteral("bob"));
    EXPECT_FALSE(other->view().inputsEnabled);
    EXPECT_FALSE(other->view().readOnly);
    EXPECT_TRUE(other->view().caption.startsWith(QStringLiteral("Edit ")));
    dialogs.queueYes();
    EXPECT_EQ(other->cmdAction_Click(FollowUpLogic::kDelete), FollowUpLogic::After::Close);
    EXPECT_EQ(shown(), "Do you want to delete?");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFollowUp")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCorrespondence")), 1);
    EXPECT_TRUE(other->Form_Unload());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRecordLocks")), 0);
}

TEST_F(ReminderEntry, OpeningsAndTheCompletionLog)
{
    // A key that names no reminder is refused.
    auto gone = followUp();
    EXPECT_FALSE(openWith(*gone, [&](auto &o) { o.PassSelected = Variant(qint64(999)); }));
    EXPECT_EQ(shown(), "Reminder not on file!");
    dialogs.clear();
    EXPECT_FALSE(openWith(*gone, [&](auto &o) {
        o.PassSelected = Variant(qint64(0));
        o.PassTrans = 999;
    }));
    EXPECT_EQ(shown(), "Reminder not on file!");

    // An agency reminder opened by its key takes its party from the row; becoming completed
    // logs once, and saving it again logs nothing more.
    dialogs.clear();
    const qint64 id = reminder(QStringLiteral("Agency"), pantry);
    auto l = followUp();
    ASSERT_TRUE(openWith(*l, [&](auto &o) {
        o.PassSelected = Variant(qint64(0));
        o.PassTrans = long(id);
        o.PassChoice = QStringLiteral("Donor");
    }));
    EXPECT_EQ(l->opening().PassChoice, QStringLiteral("Agency"));
    EXPECT_EQ(l->opening().PassPeople, pantry);
    EXPECT_EQ(selectedID, id);
    for (int save = 0; save < 2; ++save) {
        typeInto(*l, [&](auto &b) {
            b.completed = true;
            b.comment = QStringLiteral("done %1").arg(save);
        });
        l->changed();
        ASSERT_TRUE(l->SaveFollowUp()) << shown();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCorrespondence WHERE AgencyID = $1 "
                                   "AND DonorID IS NULL AND TransactionID = $2 AND Comment = "
                                   "'done 0'"),
                    {pantry, id}),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCorrespondence")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFollowUp WHERE DonorID IS NULL")), 1);

    // The window's lock goes when it closes.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRecordLocks")), 1);
    EXPECT_TRUE(l->Form_Unload());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRecordLocks")), 0);
}

TEST_F(ReminderEntry, CloseQuestionsAndTheCCChooser)
{
    auto l = newReminder();
    typeInto(*l, [&](auto &b) { b.ccTo = QStringLiteral("typed;"); });
    l->ccChosen({});
    EXPECT_EQ(l->view().box.ccTo, QStringLiteral("typed;"));
    l->ccChosen({QStringLiteral("ann"), QStringLiteral("bob")});
    EXPECT_EQ(l->view().box.ccTo, QStringLiteral("ann;bob;"));

    dialogs.queueAnswer(Dialogs::Answer::Cancel);
    EXPECT_FALSE(l->Form_Unload());
    typeInto(*l, [&](auto &b) { b.action.clear(); });
    dialogs.queueYes();
    EXPECT_FALSE(l->Form_Unload());
    EXPECT_EQ(shown(), "Do you want to save changes?|Do you want to save changes?|"
                       "Action cannot be blank!");
    dialogs.queueNo();
    EXPECT_TRUE(l->Form_Unload());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFollowUp")), 0);
}

} // namespace
} // namespace quiv::test
