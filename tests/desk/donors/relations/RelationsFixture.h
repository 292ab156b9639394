#pragma once

#include "desk/donors/relations/CorrespondenceLogic.h"
#include "desk/donors/relations/FollowUpLogic.h"
#include "desk/donors/relations/RelationsCommands.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/RecordingDesktop.h"

#include <memory>

namespace quiv::test {

// Opens an entry form's logic as its opener does: the Pass properties `set` names, the others
// as the last opening left them.
template<class Logic, class Set>
bool openWith(Logic &logic, const Set &set)
{
    typename Logic::Opening opening = logic.opening();
    set(opening);
    return logic.Pop_frmForm(opening);
}

// The user types into an entry form's boxes; its changed flag is the caller's, as the window's.
template<class Logic, class Edit>
void typeInto(Logic &logic, const Edit &edit)
{
    typename Logic::Boxes boxes = logic.view().box;
    edit(boxes);
    logic.setBoxes(boxes);
}

// A desktop whose mail client may refuse a message.
class MailDesktop : public RecordingDesktop
{
public:
    bool composeMail(const QString &mailtoUrl) override
    {
        mails.append(mailtoUrl);
        return mailTaken;
    }
    bool mailTaken = true;
};

// Users ann and bob of the connection, the follow-up actions Call and EMail, donor Acme Foods
// and agency Pantry, and the reminder and correspondence logic for a user, recording what they
// ask of the program.
class RelationsDb : public CommonDb
{
protected:
    void SetUp() override;

    desk::donors::relations::FollowUpLogic::Services
    followUpServices(const QString &user = QStringLiteral("ann"));
    desk::donors::relations::CorrespondenceLogic::Services
    correspondenceServices(const QString &user = QStringLiteral("ann"));
    std::unique_ptr<desk::donors::relations::FollowUpLogic>
    followUp(const QString &user = QStringLiteral("ann"));
    // A new reminder of Acme Foods, Action Call, with its changed flag set.
    std::unique_ptr<desk::donors::relations::FollowUpLogic>
    newReminder(const QString &user = QStringLiteral("ann"));
    std::unique_ptr<desk::donors::relations::FollowUpLogic>
    openedReminder(qint64 id, const QString &user = QStringLiteral("ann"));
    std::unique_ptr<desk::donors::relations::CorrespondenceLogic>
    correspondence(const QString &user = QStringLiteral("ann"));
    desk::donors::relations::CommandServices commands(const QString &user = QStringLiteral("ann"));

    // A stored reminder of a party ("Donor" or "Agency").
    qint64 reminder(const QString &kind, qint64 party, const QString &user = QStringLiteral("ann"),
                    bool completed = false);
    qint64 count(const QString &sql, const QList<Variant> &params = {});
    std::string shown() const { return dialogs.texts().join(QLatin1Char('|')).toStdString(); }

    qint64 acme = 0;
    qint64 pantry = 0;
    QStringList calls; // what the logic asked of the program
    long selectedID = -1;
    MailDesktop desktop;
};

} // namespace quiv::test
