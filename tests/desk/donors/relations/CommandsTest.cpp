#include "dataserver/DataServerError.h"
#include "tests/desk/donors/relations/RelationsFixture.h"

namespace quiv::test {
namespace {

using namespace desk::donors::relations;

class ReminderCommands : public RelationsDb
{
protected:
    void contact(const QString &kind, qint64 party, const QString &recordType, const QString &email)
    {
        db.data_db().execute(
            QStringLiteral("INSERT INTO tbl%1Contact (%1ID, RecordType, EMail) VALUES ($1, $2, $3)")
                .arg(kind),
            {party, recordType, email});
    }
    qint64 logged(const QString &condition, const QList<Variant> &params = {})
    {
        return count(QStringLiteral("SELECT count(*) FROM tblCorrespondence WHERE ") + condition,
                     params);
    }
};

TEST_F(ReminderCommands, ReminderEmailGoesToItsPartyAndIsLoggedOnceTaken)
{
    db.data_db().execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) "
                                        "VALUES ('AgencyAddrType', 'OOL Order', 'OOL Order')"));
    contact(QStringLiteral("Agency"), pantry, QStringLiteral("OOL Order"),
            QStringLiteral("pat@pantry.org"));
    contact(QStringLiteral("Agency"), pantry, QStringLiteral("OOL Order"),
            QStringLiteral("pat@pantry.org"));
    const qint64 id = reminder(QStringLiteral("Agency"), pantry);

    dialogs.queueInput(QStringLiteral("Pickup times"));
    FollowUp_Popup_Action(commands(), QStringLiteral("PopUpFollowUpEmail"), long(id));
    ASSERT_EQ(desktop.mails,
              QStringList{QStringLiteral("mailto:pat@pantry.org;?Subject=Pickup%20times")});
    EXPECT_EQ(logged(QStringLiteral("AgencyID = $1 AND DonorID IS NULL AND TransactionTypeID = "
                                    "'FollowUp' AND TransactionID = $2 AND FunctionID = "
                                    "'FollowUp - Sent Email' AND Comment = 'Pickup times' AND "
                                    "UserID = 'ann'"),
                     {pantry, id}),
              1);

    // The party's own e-mail; a cancelled subject or a mail client that did not take the
    // message logs nothing.
    dialogs.queueInput(QStringLiteral("News"));
    Send_Email_Correspondence(commands(), long(pantry), {}, 0, QStringLiteral("Agency"), false);
    EXPECT_EQ(logged(QStringLiteral("FunctionID = 'Sent Email' AND TransactionID = 0 AND "
                                    "TransactionTypeID = ''")),
              1);
    Send_Email_Correspondence(commands(), long(pantry), {}, 0, QStringLiteral("Agency"), false);
    desktop.mailTaken = false;
    dialogs.queueInput(QStringLiteral("Lost"));
    Send_Email_Correspondence(commands(), long(pantry), {}, 0, QStringLiteral("Agency"), false);
    EXPECT_EQ(desktop.mails.size(), 3);
    EXPECT_EQ(logged(QStringLiteral("TRUE")), 2);
    EXPECT_EQ(dialogs.shown().last().text,
              QStringLiteral("-2147467259 - The default mail client could not be started."));
}

TEST_F(ReminderCommands, EmailRefusals)
{
    struct Case
    {
        const char *kind;
        const char *email; // nullptr: no contact
        const char *message;
        const char *title;
    };
    db.data_db().execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) "
                                        "VALUES ('X', 'OOL Order', 'OOL Order'), "
                                        "('X', 'Receipt EMail', 'Receipt EMail')"));
    const Case cases[] = {
        {"Donor", nullptr, "There are no Receipt EMail Contacts for this Donor",
         "SendEmail Contacts"},
        {"Agency", nullptr, "There are no OOL Order Contacts for this Agency",
         "SendEmail Contacts"},
        {"Agency", " ", "This Agency does not have an email address!", "quivdesk"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        dialogs.clear();
        const QString kind = QString::fromLatin1(c.kind);
        const qint64 party = kind == QLatin1String("Donor") ? acme : pantry;
        if (c.email)
            contact(kind, party,
                    kind == QLatin1String("Donor") ? QStringLiteral("Receipt EMail")
                                                   : QStringLiteral("OOL Order"),
                    QString::fromLatin1(c.email));
        Send_Email_Correspondence(commands(), long(party), {}, 0, kind, false);
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown()[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(dialogs.shown()[0].title, QString::fromLatin1(c.title));
    }
    // Another party kind is refused before the database: nothing asked, nothing written.
    dialogs.clear();
    Send_Email_Correspondence(commands(), long(acme), {}, 0, QStringLiteral("Vendor"), false);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_THROW(Add_Correspondence(services(), long(acme), {}, 0, {}, {}, QStringLiteral("x"), {},
                                    QStringLiteral("donor")),
                 DataServerError);
    EXPECT_TRUE(desktop.mails.isEmpty());
    EXPECT_EQ(logged(QStringLiteral("TRUE")), 0);

    // The group e-mail of main addresses only asks for the subject at once and logs one row
    // for party 0.
    db.data_db().execute(QStringLiteral("UPDATE tblDonor SET EMail = 'info@acme.com', Contact = "
                                        "'Pat'"));
    CommandServices s = commands();
    s.groupCondition = [] { return QStringLiteral(")"); };
    dialogs.queueInput(QStringLiteral("Thanks"));
    Send_Email_Correspondence(s, 0, {}, 0, QStringLiteral("Donor"), true);
    EXPECT_EQ(desktop.mails, QStringList{QStringLiteral("mailto:info@acme.com;?Subject=Thanks")});
    EXPECT_EQ(logged(QStringLiteral("DonorID = 0 AND FunctionID = 'Sent Email'")), 1);
}

TEST_F(ReminderCommands, ReminderCommands)
{
    const qint64 donorReminder = reminder(QStringLiteral("Donor"), acme);
    const qint64 agencyReminder = reminder(QStringLiteral("Agency"), pantry);
    FollowUp_Popup_Action(commands(), QStringLiteral("PopUpFollowUpPhoneCall"),
                          long(donorReminder));
    FollowUp_Popup_Action(commands(), QStringLiteral("PopUpFollowUpMeeting"), long(agencyReminder));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("entry:Donor:%1:FollowUp:%2:Phone Call Log")
                                      .arg(acme)
                                      .arg(donorReminder),
                                  QStringLiteral("entry:Agency:%1:FollowUp:%2:Meeting Log")
                                      .arg(pantry)
                                      .arg(agencyReminder)}));

    // Keys in other letter case, unknown keys, key 0 and a reminder gone do nothing.
    calls.clear();
    for (const auto &[key, id] : {std::pair{"popupfollowupphonecall", donorReminder},
                                  std::pair{"PopUpFollowUpFax", donorReminder},
                                  std::pair{"PopUpFollowUpMeeting", qint64(0)},
                                  std::pair{"PopUpFollowUpMeeting", qint64(999)}})
        FollowUp_Popup_Action(commands(), QString::fromLatin1(key), long(id));
    EXPECT_TRUE(calls.isEmpty());

    // The letter selects the one reminder for the letter run.
    CommandServices s = commands();
    s.followUpLetter = [this](const QString &mergeType, const QString &selection) {
        calls.append(mergeType + QLatin1Char('|') + selection);
    };
    FollowUp_Popup_Action(s, QStringLiteral("PopUpFollowUpLetter"), long(donorReminder));
    FollowUp_Popup_Action(s, QStringLiteral("PopUpFollowUpLetter"), long(donorReminder));
    const QString expected = QStringLiteral("Reminder Letter|Select FollowUpID as TransID, "
                                            "AgencyID, DonorID from tblFollowUp where "
                                            "FollowUpID=%1")
                                 .arg(donorReminder);
    EXPECT_EQ(calls, (QStringList{expected, expected}));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

} // namespace
} // namespace quiv::test
