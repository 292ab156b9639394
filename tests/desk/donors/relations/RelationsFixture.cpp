/*
 * Fills the test database with a small cast of users, codes and parties, and builds the reminder,
 * correspondence and command services around it. The callbacks set here don't open windows; they
 * write a line to calls or set selectedID, which tests then compare. The helpers that return a
 * ready logic object build on these services, and reminder() and count() go straight to the
 * tables.
 */
#include "tests/desk/donors/relations/RelationsFixture.h"

#include "dataserver/PgConnection.h"

namespace quiv::test {

using namespace desk::donors::relations;

void RelationsDb::SetUp()
{
    // The base fixture goes first; the users and rows below are added on top of what it sets up.
    CommonDb::SetUp();
    addUser(QStringLiteral("ann"), QStringLiteral("STAFF"));
    addUser(QStringLiteral("bob"), QStringLiteral("STAFF"));
    // The codes may be in the table already; the conflict clause then leaves the existing rows
    // alone instead of failing the setup.
    db.data_db().execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES "
                                        "('FollowUpAction', 'Call', 'Call'), "
                                        "('FollowUpAction', 'EMail', 'EMail') "
                                        "ON CONFLICT DO NOTHING"));
    acme = insert(QStringLiteral("INSERT INTO tblDonor (DonorRef, DonorName) VALUES ('D100', "
                                 "'Acme Foods') RETURNING DonorID"));
    pantry = insert(QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName) VALUES "
                                   "('A100', 'Pantry') RETURNING AgencyID"));
}

// The callbacks capture this and the desktop is a pointer to a member, so the services and any
// logic built from them must not outlive the fixture.
FollowUpLogic::Services RelationsDb::followUpServices(const QString &user)
{
    FollowUpLogic::Services s;
    s.common = services(user);
    s.common.desktop = &desktop;
    s.setSelectedID = [this](long id) { selectedID = id; };
    s.popUpMenu = [this](const QString &context) {
        calls.append(QStringLiteral("menu:") + context);
    };
    s.openParty = [this](long id, const QString &kind) {
        // Kind comes before id: donor 7 is recorded as "party:Donor:7".
        calls.append(QStringLiteral("party:%1:%2").arg(kind).arg(id));
    };
    return s;
}

std::unique_ptr<FollowUpLogic> RelationsDb::followUp(const QString &user)
{
    auto logic = std::make_unique<FollowUpLogic>(followUpServices(user));
    // The lists are loaded before the logic is handed out, so callers can open a reminder straight
    // away.
    logic->loadLists();
    return logic;
}

std::unique_ptr<FollowUpLogic> RelationsDb::newReminder(const QString &user)
{
    auto l = followUp(user);
    // EXPECT is used because ASSERT can't return from a function with a result. A refused opening
    // is reported, but the logic is still returned.
    EXPECT_TRUE(openWith(*l, [&](auto &o) {
        o.PassSelected = Variant(QStringLiteral("NewReminders"));
        o.PassPeople = long(acme);
        o.PassChoice = QStringLiteral("Donor");
        o.PassDate = QDateTime(QDate(2026, 12, 18), QTime(9, 0));
    }));
    typeInto(*l, [&](auto &b) {
        b.action = QStringLiteral("Call");
        b.synopsis = QStringLiteral("Ask about pallets");
    });
    // Filling the boxes doesn't set the changed flag, so it is raised separately here.
    l->changed();
    return l;
}

std::unique_ptr<FollowUpLogic> RelationsDb::openedReminder(qint64 id, const QString &user)
{
    auto l = followUp(user);
    EXPECT_TRUE(openWith(*l, [&](auto &o) {
        o.PassSelected = Variant(id);
        o.PassTrans = 0;
        o.PassChoice = QStringLiteral("Donor");
    })) << shown();
    return l;
}

CorrespondenceLogic::Services RelationsDb::correspondenceServices(const QString &user)
{
    CorrespondenceLogic::Services s;
    s.common = services(user);
    s.openParty = [this](long id, const QString &kind) {
        calls.append(QStringLiteral("party:%1:%2").arg(kind).arg(id));
    };
    // The date is left out of the record: party 7 with follow-up 12 gives "reminder:Donor:7:12".
    s.showFollowUp = [this](long party, const QDateTime &, long followUpID, const QString &kind) {
        calls.append(QStringLiteral("reminder:%1:%2:%3").arg(kind).arg(party).arg(followUpID));
    };
    return s;
}

std::unique_ptr<CorrespondenceLogic> RelationsDb::correspondence(const QString &user)
{
    return std::make_unique<CorrespondenceLogic>(correspondenceServices(user));
}

CommandServices RelationsDb::commands(const QString &user)
{
    CommandServices s;
    s.common = services(user);
    s.common.desktop = &desktop;
    s.newCorrespondence = [this](long party, const QString &transType, long transKey,
                                 const QString &description, const QString &kind) {
        // The record starts with the kind, although it is the last parameter; the rest keep their
        // order.
        calls.append(QStringLiteral("entry:%1:%2:%3:%4:%5")
                         .arg(kind)
                         .arg(party)
                         .arg(transType)
                         .arg(transKey)
                         .arg(description));
    };
    return s;
}

qint64 RelationsDb::reminder(const QString &kind, qint64 party, const QString &user, bool completed)
{
    // The kind is pasted into the column name, "Donor" giving DonorID and "Agency" giving
    // AgencyID, so it must be one of these. The $ placeholders are untouched by arg() and bound
    // afterwards. Tests rely on the fixed synopsis "Ring them".
    return insert(QStringLiteral("INSERT INTO tblFollowUp (%1ID, TransDate, ActionID, Synopsis, "
                                 "FollowUpUser, UserID, Completed) VALUES ($1, '2026-12-18', "
                                 "'Call', 'Ring them', $2, $2, $3) RETURNING FollowUpID")
                      .arg(kind),
                  {party, user, completed ? 1 : 0});
}

qint64 RelationsDb::count(const QString &sql, const QList<Variant> &params)
{
    return dataValue(sql, params).toLong();
}

} // namespace quiv::test
