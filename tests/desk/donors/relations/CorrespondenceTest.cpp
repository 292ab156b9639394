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
        l->PassSelected = Variant(QStringLiteral("NewCorrespondence"));
        l->PassPeople = long(acme);
        l->PassTransType = QStringLiteral("FollowUp");
        l->PassTargetTrans = long(followUpID);
        l->PassTransDesc = QStringLiteral("Phone Call Log");
        l->PassChoice = QStringLiteral("Donor");
        l->PassTrans = 0;
        EXPECT_TRUE(l->Pop_frmForm()) << shown();
        return l;
    }
    std::unique_ptr<CorrespondenceLogic> opened(qint64 id, const QString &user)
    {
        auto l = correspondence(user);
        l->PassSelected = Variant(id);
        l->PassChoice = QStringLiteral("Donor");
        l->PassTrans = 0;
        EXPECT_TRUE(l->Pop_frmForm()) << shown();
        return l;
    }
};

TEST_F(CorrespondenceEntry, PhoneCallFromAReminder)
{
    const qint64 id = reminder(QStringLiteral("Donor"), acme);
    auto l = phoneCall(id, QStringLiteral("Ann"));
    const QDateTime when = l->PassDate;
    EXPECT_EQ(l->caption, QStringLiteral("Create Phone Call Log for ")
                              + QLocale().toString(when.date(), QLocale::ShortFormat)
                              + QLatin1Char(' ') + when.time().toString(QStringLiteral("hh:mm AP"))
                              + QStringLiteral(" for Acme Foods"));
    EXPECT_EQ(l->box.action, QStringLiteral("Phone Call Log"));
    EXPECT_EQ(l->box.enteredBy, QStringLiteral("ANN"));
    EXPECT_TRUE(l->transVisible);
    EXPECT_EQ(l->cmdAction_Click(CorrespondenceLogic::kTrans), CorrespondenceLogic::After::Stay);
    EXPECT_EQ(calls, QStringList{QStringLiteral("reminder:Donor:%1:%2").arg(acme).arg(id)});

    // Saved untouched: nothing written, the window hides.
    EXPECT_EQ(l->cmdAction_Click(CorrespondenceLogic::kSave), CorrespondenceLogic::After::Hide);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCorrespondence")), 0);

    // With a comment: one row, recorded by the user as signed in.
    l = phoneCall(id, QStringLiteral("Ann"));
    l->box.comment = QStringLiteral("Left a message");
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
    EXPECT_EQ(l->PassTrans, r.Fields(QStringLiteral("CorrespondenceID")).toLong());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRecordLocks")), 0);

    // A party's own contact has no reminder to show; a blank action is refused.
    auto own = correspondence(QStringLiteral("ann"));
    own->PassSelected = Variant(QStringLiteral("NewCorrespondence"));
    own->PassPeople = long(pantry);
    own->PassChoice = QStringLiteral("Agency");
    own->PassTransType.clear();
    own->PassTransDesc = QStringLiteral("Meeting Log");
    ASSERT_TRUE(own->Pop_frmForm());
    EXPECT_FALSE(own->transVisible);
    EXPECT_TRUE(own->caption.endsWith(QStringLiteral(" for Pantry")));
    own->box.action.clear();
    own->changed();
    EXPECT_EQ(own->cmdAction_Click(CorrespondenceLogic::kSave), CorrespondenceLogic::After::Stay);
    EXPECT_EQ(shown(), "Action cannot be blank!");
    EXPECT_TRUE(own->actionFocus);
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
        EXPECT_EQ(l->PassChoice, QLatin1String(c.kind)) << c.what;
        EXPECT_EQ(l->PassPeople, c.agency ? long(pantry) : long(acme)) << c.what;
        EXPECT_TRUE(l->caption.endsWith(QLatin1String(c.caption))) << l->caption.toStdString();

        // A save keeps the row with the party it was read as.
        l->box.comment = QStringLiteral("Met again");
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
    EXPECT_TRUE(ann->fieldsEnabled);
    EXPECT_TRUE(ann->caption.startsWith(QStringLiteral("Edit Meeting Log for ")));
    EXPECT_TRUE(ann->caption.contains(QStringLiteral(" 09:05 AM for Acme Foods")))
        << ann->caption.toStdString();

    auto bob = opened(id, QStringLiteral("bob"));
    EXPECT_EQ(shown(), "This record was locked by the user 'ann' on the PC 'unknown'.");
    EXPECT_TRUE(bob->viewOnly);
    EXPECT_FALSE(bob->fieldsEnabled);
    EXPECT_TRUE(bob->caption.startsWith(QStringLiteral("View ")));
    bob->box.comment = QStringLiteral("bob's");
    bob->changed();
    EXPECT_EQ(bob->cmdAction_Click(CorrespondenceLogic::kSave), CorrespondenceLogic::After::Hide);

    // The author's save checks the lock is still hers.
    dialogs.clear();
    db.data_db().execute(QStringLiteral("UPDATE tblRecordLocks SET UserName = 'bob'"));
    ann->box.comment = QStringLiteral("Met Pat and Sam");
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
    EXPECT_FALSE(other->fieldsEnabled);
    EXPECT_FALSE(other->viewOnly);
    dialogs.queueYes();
    EXPECT_EQ(other->cmdAction_Click(CorrespondenceLogic::kDelete),
              CorrespondenceLogic::After::Close);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCorrespondence")), 0);
    EXPECT_TRUE(other->Form_Unload());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRecordLocks")), 0);
    dialogs.clear();
    auto gone = correspondence(QStringLiteral("ann"));
    gone->PassSelected = Variant(id);
    EXPECT_FALSE(gone->Pop_frmForm());
    EXPECT_EQ(shown(), "Correspondence not on file!");
}

} // namespace
} // namespace quiv::test
