/*
 * Turns menu commands on a party or a reminder into letters, e-mails and correspondence rows.
 * commandServices() gathers what the commands need from the client context. FollowUp_Popup_Action
 * finds the reminder's party and passes an e-mail command to Send_Email_Correspondence, which ends
 * in Add_Correspondence once the message is built. Phone call and meeting commands go to the
 * correspondence entry instead, and the letter command goes to a callback that
 * setFollowUpLetterRun must have stored before the services are built.
 */
#include "desk/donors/relations/RelationsCommands.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/ClientContext.h"
#include "desk/common/EmailList.h"
#include "desk/donors/relations/RelationsQueries.h"
#include "desk/lists/CorrespondenceLists.h"
#include "desk/lists/PickListLogic.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv::desk::donors::relations {

qint64 Add_Correspondence(const common::Services &s, long partyKey, const QString &transType,
                          long transKey, const QString &document, const QString &comment,
                          const QString &function, const QString &documentPath,
                          const QString &partyKind)
{
    // The insert would not notice a wrong kind: it files whatever is not "Donor" under AgencyID.
    // Without this check a misspelt kind would log the contact against an agency that happens to
    // have the same key.
    if (!queries::isPartyKind(partyKind))
        throw DataServerError(err::InvalidProcedureCall, QStringLiteral("Add_Correspondence"),
                              QStringLiteral("The party kind '") + partyKind
                                  + QStringLiteral("' is neither Donor nor Agency."));
    queries::CorrespondenceRow row;
    row.partyKind = partyKind;
    row.partyID = partyKey;
    row.sentOn = QDateTime::currentDateTime();
    row.userID = s.userName;
    row.transactionType = transType;
    row.transactionID = transKey;
    row.document = document;
    row.comment = comment;
    row.functionID = function;
    row.documentPath = documentPath;
    return queries::insertCorrespondence(s.dataServer().connection(), row);
}

namespace {

// The one letter run, shared by the setter and commandServices(). As a local static it is built on
// first use, so the setter works however early it is called.
std::function<void(const QString &, const QString &)> &followUpLetterRun()
{
    static std::function<void(const QString &, const QString &)> run;
    return run;
}

} // namespace

void setFollowUpLetterRun(std::function<void(const QString &, const QString &)> run)
{
    followUpLetterRun() = std::move(run);
}

CommandServices commandServices(common::ClientContext &context)
{
    CommandServices s;
    s.common = context.services();
    // Read when the command runs, not when the services are built, so the e-mail uses the
    // condition the pick list holds at that moment.
    s.groupCondition = [] { return lists::PickListLogic::shared().opening().PassSQL0; };
    s.newCorrespondence = [&context](long partyID, const QString &transType, long transKey,
                                     const QString &description, const QString &partyKind) {
        lists::Show_CorrespondenceEntry(lists::searchServices(context), partyID,
                                        Variant(QStringLiteral("NewCorrespondence")), transType,
                                        transKey, description, partyKind);
    };
    // A copy of the run as it is now: services built before setFollowUpLetterRun was called keep
    // an empty function, which FollowUp_Popup_Action tests before calling.
    s.followUpLetter = followUpLetterRun();
    return s;
}

void Send_Email_Correspondence(const CommandServices &s, long partyKey, const QString &transType,
                               long transKey, const QString &partyKind, bool mainContact)
{
    const common::Services &c = s.common;
    const bool agency = partyKind == QLatin1String("Agency");
    // An unknown kind ends the command silently here, while Add_Correspondence throws for it. It
    // has to stop before partyColumn(), which would give an empty column name.
    if (!queries::isPartyKind(partyKind))
        return;
    const QString contact =
        agency ? QStringLiteral("tblAgencyContact") : QStringLiteral("tblDonorContact");
    // Both variants name their columns SelectedRef, SelectedName and EMail, so the code that reads
    // the rows need not know the party kind. The inner join on tblCode drops contacts whose
    // RecordType is not a known code.
    QString statement =
        agency ? QStringLiteral("SELECT DISTINCT AgencyRef AS SelectedRef, AgencyName AS "
                                "SelectedName, tblAgencyContact.EMail FROM tblAgencyContact "
                                "INNER JOIN tblCode ON tblAgencyContact.RecordType = "
                                "tblCode.CodeID INNER JOIN tblAgency ON tblAgency.AgencyID = "
                                "tblAgencyContact.AgencyID ")
               : QStringLiteral("SELECT DISTINCT DonorRef AS SelectedRef, DonorName AS "
                                "SelectedName, tblDonorContact.EMail FROM tblDonorContact "
                                "INNER JOIN tblCode ON tblDonorContact.RecordType = "
                                "tblCode.CodeID INNER JOIN tblDonor ON tblDonor.DonorID = "
                                "tblDonorContact.DonorID ");
    if (partyKey != 0) {
        // One party: for donor 42 this adds WHERE tblDonorContact.DonorID = 42 AND
        // tblDonorContact.RecordType = 'Receipt EMail'. An agency is looked up by its 'OOL Order'
        // contacts instead.
        statement +=
            QStringLiteral(" WHERE %1.%2 = %3 AND %1.RecordType = %4")
                .arg(contact, queries::partyColumn(partyKind), sql::number(qint64(partyKey)),
                     agency ? QStringLiteral("'OOL Order'") : QStringLiteral("'Receipt EMail'"));
    } else {
        // The pick list builds its condition from known columns and the literal helpers.
        const QString condition = s.groupCondition ? s.groupCondition() : QString();
        // A main contact send without a WHERE condition leaves the statement empty. The contact
        // checks below are then skipped and Build_EmailList is called with the empty statement and
        // mainContact set. A condition that brings its own WHERE is continued with AND.
        if (!condition.startsWith(QLatin1String(" WHERE")) && mainContact)
            statement.clear();
        else
            statement +=
                condition
                + QStringLiteral(" AND %1.EMail <> '' AND %1.EMail IS NOT NULL").arg(contact);
    }

    if (!statement.isEmpty()) {
        Recordset rows;
        c.dataServer().GetRst_Static(statement, rows);
        if (rows.eof()) {
            c.setPointer(false);
            c.dlg().inform(
                agency
                    ? QStringLiteral("There are no OOL Order Contacts for this ") + partyKind
                    : QStringLiteral("There are no Receipt EMail Contacts for this ") + partyKind,
                QStringLiteral("SendEmail Contacts"), Dialogs::Icon::Information);
            return;
        }
        // The statement for one party does not filter on the address, so a contact can come back
        // with a blank one. The group statement has already left those out.
        if (rows.Fields(QStringLiteral("EMail")).toString().trimmed().isEmpty()) {
            c.setPointer(false);
            c.dlg().inform(QStringLiteral("This ") + partyKind
                               + QStringLiteral(" does not have an email address!"),
                           c.programTitle, Dialogs::Icon::Warning);
            return;
        }
    }

    c.setPointer(false);
    const QString subject = c.dlg().input(QStringLiteral("Subject line for email"), c.programTitle);
    // An empty subject ends the command before a message is built or a row logged.
    if (subject.isEmpty())
        return;
    // A message the mail client did not take was not sent, so it is not logged.
    if (!common::Build_EmailList(c, partyKey, partyKind, subject, statement, mainContact))
        return;
    // For a reminder the type "FollowUp" gives "FollowUp - Sent Email". The subject line is kept
    // as the comment of the log row.
    const QString function = transType.isEmpty()
                                 ? QStringLiteral("Sent Email")
                                 : transType + QStringLiteral(" - ") + QStringLiteral("Sent Email");
    Add_Correspondence(c, partyKey, transType, transKey, {}, subject, function, {}, partyKind);
}

void FollowUp_Popup_Action(const CommandServices &s, const QString &key, long followUpID)
{
    if (followUpID == 0)
        return;
    // The row is read afresh, so the party is the one stored now and not the one on screen when
    // the menu opened.
    const Recordset reminder =
        queries::followUp(s.common.dataServer().connection(), qint64(followUpID));
    if (reminder.eof())
        return;
    const Variant donor = reminder.Fields(QStringLiteral("DonorID"));
    const Variant agency = reminder.Fields(QStringLiteral("AgencyID"));
    const long id = long(reminder.Fields(QStringLiteral("FollowUpID")).toLong());
    // This type and the reminder's id mark the rows logged below as belonging to the reminder.
    // queries::deleteFollowUp looks for the same text, so changing it here alone would leave those
    // rows behind when the reminder is deleted.
    const QString followUp = QStringLiteral("FollowUp");

    if (key == QLatin1String("PopUpFollowUpLetter")) {
        if (s.followUpLetter)
            s.followUpLetter(QStringLiteral("Reminder Letter"),
                             QStringLiteral("Select FollowUpID as TransID, AgencyID, DonorID from "
                                            "tblFollowUp where FollowUpID=")
                                 + sql::number(qint64(id)));
        return;
    }
    if (key == QLatin1String("PopUpFollowUpEmail")) {
        // Two separate tests, not an either-or: a reminder that holds both keys asks for a subject
        // and logs a message once for each party.
        if (!donor.isNull())
            Send_Email_Correspondence(s, long(donor.toLong()), followUp, id,
                                      QStringLiteral("Donor"), false);
        if (!agency.isNull())
            Send_Email_Correspondence(s, long(agency.toLong()), followUp, id,
                                      QStringLiteral("Agency"), false);
        return;
    }
    QString description;
    // The description also decides whether the command is known; any other key returns without
    // opening an entry.
    if (key == QLatin1String("PopUpFollowUpPhoneCall"))
        description = QStringLiteral("Phone Call Log");
    else if (key == QLatin1String("PopUpFollowUpMeeting"))
        description = QStringLiteral("Meeting Log");
    else
        return;
    if (!s.newCorrespondence)
        return;
    if (!donor.isNull())
        s.newCorrespondence(long(donor.toLong()), followUp, id, description,
                            QStringLiteral("Donor"));
    if (!agency.isNull())
        s.newCorrespondence(long(agency.toLong()), followUp, id, description,
                            QStringLiteral("Agency"));
}

} // namespace quiv::desk::donors::relations
