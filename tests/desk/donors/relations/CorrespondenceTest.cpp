#include "tests/desk/donors/relations/RelationsFixture.h"

#include <QLocale>

namespace quiv::test {
namespace {

using namespace desk::donors::relations;

class CorrespondenceEntry : public RelationsDb
{
protected:
    // A new phone call of Acme Foods about a reminder, as the reminder command opens it.
    std::unique_ptr<CorrespondenceLogic> phoneCall(qint64 followUpID, const QString &user)
    {
        auto l = correspondence(user);
        EXPECT_TRUE(openWith(*l, [&](auto &o) {
            o.PassSelected = Variant(QStringLiteral("NewCorrespondence"));
            o.PassPeople = long(acme);
            o.PassTransType = QStringLiteral("FollowUp");
            o.PassTargetTrans = long(followUpID);
            o.PassTransDesc = QStringLiteral("Phone Call Log");
            o.PassChoice = QStringLiteral("Donor");
            o.PassTrans = 0;
        })) << shown();
        return l;
    }
    std::unique_ptr<CorrespondenceLogic> opened(qint64 id, const QString &user)
    {
        auto l = correspondence(user);
        EXPECT_TRUE(openWith(*l, [&](auto &o) {
            o.PassSelected = Variant(id);
            o.PassChoice = QStringLiteral("Donor");
            o.PassTrans = 0;
        })) << shown();
        return l;
    }
};

TEST_F(CorrespondenceEntry, PhoneCallFromAReminder)
{
    const qint64 id = reminder(QStringLiteral("Donor"), acme);
    auto l = phoneCall(id, QStringLiteral("Ann"));
    const QDateTime when = l->opening().PassDate;
    EXPECT_EQ(l->view().caption, QStringLiteral("Create Phone Call Log for ")
                                     + QLocale().toString(when.date(), QLocale::ShortFormat)
                                     + QLatin1Char(' ')
                                     + when.time().toString(QStringLiteral("hh:mm AP"))
                                     + QStringLiteral(" for Acme Foods"));
    EXPECT_EQ(l->view().box.action, QStringLiteral("Phone Call Log"));
    EXPECT_EQ(l->view().box.enteredBy, QStringLiteral("ANN"));
    EXPECT_TRUE(l->view().transVisible);
    EXPECT_EQ(l->cmdAction_Click(CorrespondenceLogic::kTrans), CorrespondenceLogic::After::Stay);
    EXPECT_EQ(calls, QStringList{QStringLiteral("reminder:Donor:%1:%2").arg(acme).arg(id)});

    // Saved untouched: nothing written, the window hides.
    EXPECT_EQ(l->cmdAction_Click(CorrespondenceLogic::kSave), CorrespondenceLogic::After::Hide);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCorrespondence")), 0);

    // With a comment: one row, recorded by the user as signed in.
    l = phoneCall(id, QStringLiteral("Ann"));
    typeInto(*l, [&](auto &b) { b.comment = QStringLiteral("Left a message"); });
    l->changed();
    EXPECT_EQ(l->cmdAction_Click(CorrespondenceLogic::kSave), CorrespondenceLogic::After::Hide);
    const Recordset r = db.data_db().query(QStringLiteral("SELECT * FROM tblCorrespondence"));
    ASSERT_EQ(r.RecordCount(), 1);
    EXPECT_EQ(r.Fields(QStringLiteral("UserID")).toString(), QStringLiteral("Ann"));
    EXPECT_EQ(r.Fields(QStringLiteral("TransactionTypeID")).toString(), QStringLiteral("FollowUp"));
    EXPECT_EQ(r.Fields(QStringLiteral("TransactionID")).toLong(), id);
    EXPECT_EQ(r.Fields(QStringLiteral("FunctionID")).toString(), QStringLiteral("Phone Call Log"));
    EXPECT_EQ(r.Fields(QStringLiteral("DonorID")).toLong(), acme);
    EXPECT_TRUE(r.Fields(QStringLiteral("AgencyID")).isNull());
    EXPECT_EQ(r.Fields(QStringLiteral("Document")).toString(), QString());
    EXPECT_EQ(l->opening().PassTrans, r.Fields(QStringLiteral("CorrespondenceID")).toLong());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRecordLocks")), 0);

    // A party's own contact has no reminder to show; a blank action is refused.
    auto own = correspondence(QStringLiteral("ann"));
    ASSERT_TRUE(openWith(*own, [&](auto &o) {
        o.PassSelected = Variant(QStringLiteral("NewCorrespondence"));
        o.PassPeople = long(pantry);
        o.PassChoice = QStringLiteral("Agency");
        o.PassTransType.clear();
        o.PassTransDesc = QStringLiteral("Meeting Log");
    }));
    EXPECT_FALSE(own->view().transVisible);
    EXPECT_TRUE(own->view().caption.endsWith(QStringLiteral(" for Pantry")));
    typeInto(*own, [&](auto &b) { b.action.clear(); });
    own->changed();
    EXPECT_EQ(own->cmdAction_Click(CorrespondenceLogic::kSave), CorrespondenceLogic::After::Stay);
    EXPECT_EQ(shown(), "Action cannot be blank!");
    EXPECT_TRUE(own->view().actionFocus);
}

TEST_F(CorrespondenceEntry, AStoredRowIsThePartysWhoseKeyItHoldsAndTheAgencysWhenBoth)
{
    const struct
    {
        const char *what;
        bool donor, agency;
        const char *kind;
        const char *caption; // how the caption ends
    } cases[] = {
        {"a donor's", true, false, "Donor", " for Acme Foods"},
        {"an agency's", false, true, "Agency", " for Pantry"},
        {"both keys", true, true, "Agency", " for Pantry"},
    };
    for (const auto &c : cases) {
        const qint64 id = insert(
            QStringLiteral("INSERT INTO tblCorrespondence (DonorID, AgencyID, SentOn, UserID, "
                           "TransactionTypeID, TransactionID, FunctionID, Comment) VALUES ($1, "
                           "$2, '2026-12-18 09:05', 'ann', '', 0, 'Meeting Log', 'Met') "
                           "RETURNING CorrespondenceID"),
            {c.donor ? Variant(acme) : Variant::null(),
             c.agency ? Variant(pantry) : Variant::null()});
        auto l = opened(id, QStringLiteral("ann"));
        EXPECT_EQ(l->opening().PassChoice, QLatin1String(c.kind)) << c.what;
        EXPECT_EQ(l->opening().PassPeople, c.agency ? long(pantry) : long(acme)) << c.what;
        EXPECT_TRUE(l->view().caption.endsWith(QLatin1String(c.caption)))
            << l->view().caption.toStdString();

        // A save keeps the row with the party it was read as.
        typeInto(*l, [&](auto &b) { b.comment = QStringLiteral("Met again"); });
        l->changed();
        EXPECT_EQ(l->cmdAction_Click(CorrespondenceLogic::kSave), CorrespondenceLogic::After::Hide)
            << c.what;
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCorrespondence WHERE "
                                       "CorrespondenceID = $1 AND Comment = 'Met again' AND %1 = "
                                       "$2")
                            .arg(c.agency ? QStringLiteral("AgencyID") : QStringLiteral("DonorID")),
                        {id, c.agency ? pantry : acme}),
                  1)
            << c.what;
    }
}

TEST_F(CorrespondenceEntry, LocksAuthorsAndDeletion)
{
    const qint64 id = insert(
        QStringLiteral(
            "INSERT INTO tblCorrespondence (DonorID, SentOn, UserID, TransactionTypeID, "
            "TransactionID, FunctionID, Comment) VALUES ($1, '2026-12-18 09:05', 'ann', '', 0, "
            "'Meeting Log', 'Met Pat') RETURNING CorrespondenceID"),
        {acme});
    auto ann = opened(id, QStringLiteral("ann"));
    EXPECT_TRUE(ann->view().fieldsEnabled);
    EXPECT_TRUE(ann->view().caption.startsWith(QStringLiteral("Edit Meeting Log for ")));
    EXPECT_TRUE(ann->view().caption.contains(QStringLiteral(" 09:05 AM for Acme Foods")))
        << ann->view().caption.toStdString();

    auto bob = opened(id, QStringLiteral("bob"));
    EXPECT_EQ(shown(), "This record was locked by the user 'ann' on the PC 'unknown'.");
    EXPECT_TRUE(bob->view().viewOnly);
    EXPECT_FALSE(bob->view().fieldsEnabled);
    EXPECT_TRUE(bob->view().caption.startsWith(QStringLiteral("View ")));
    typeInto(*bob, [&](auto &b) { b.comment = QStringLiteral("bob's"); });
    bob->changed();
    EXPECT_EQ(bob->cmdAction_Click(CorrespondenceLogic::kSave), CorrespondenceLogic::After::Hide);

    // The author's save checks the lock is still hers.
    dialogs.clear();
    db.data_db().execute(QStringLiteral("UPDATE tblRecordLocks SET UserName = 'bob'"));
    typeInto(*ann, [&](auto &b) { b.comment = QStringLiteral("Met Pat and Sam"); });
    ann->changed();
    EXPECT_EQ(ann->cmdAction_Click(CorrespondenceLogic::kSave), CorrespondenceLogic::After::Stay);
    EXPECT_EQ(shown(), "This record was locked by the user 'bob'.");
    db.data_db().execute(QStringLiteral("UPDATE tblRecordLocks SET UserName = 'ann'"));
    dialogs.clear();
    EXPECT_EQ(ann->cmdAction_Click(CorrespondenceLogic::kSave), CorrespondenceLogic::After::Hide);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCorrespondence WHERE Comment = "
                                   "'Met Pat and Sam' AND UserID = 'ann'")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRecordLocks")), 0);

    // Another user's row opens disabled and may be deleted; a gone key is refused.
    auto other = opened(id, QStringLiteral("bob"));
    EXPECT_FALSE(other->view().fieldsEnabled);
    EXPECT_FALSE(other->view().viewOnly);
    dialogs.queueYes();
    EXPECT_EQ(other->cmdAction_Click(CorrespondenceLogic::kDelete),
              CorrespondenceLogic::After::Close);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCorrespondence")), 0);
    EXPECT_TRUE(other->Form_Unload());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRecordLocks")), 0);
    dialogs.clear();
    auto gone = correspondence(QStringLiteral("ann"));
    EXPECT_FALSE(openWith(*gone, [&](auto &o) { o.PassSelected = Variant(id); }));
    EXPECT_EQ(shown(), "Correspondence not on file!");
}

} // namespace
} // namespace quiv::test
