#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The statements of the reminders and the correspondence log. Values reach the database as
// parameters; the party column comes from partyColumn(), never from a caller's text.
namespace quiv::desk::donors::relations::queries {

// "DonorID" for "Donor", "AgencyID" for "Agency"; empty for any other kind.
QString partyColumn(const QString &partyKind);
bool isPartyKind(const QString &partyKind);

// The party's name; none when the kind is unknown or no row has the key.
std::optional<QString> partyName(PgConnection &conn, const QString &partyKind, qint64 partyID);

Recordset followUp(PgConnection &conn, qint64 followUpID);
Recordset correspondence(PgConnection &conn, qint64 correspondenceID);

// Follow-up action codes: CodeID, CodeName by name.
Recordset actionCodes(PgConnection &conn);
// The users of a connection record, by name.
QStringList userNames(PgConnection &sys, long sysID);
// The stored spelling of a user of the connection record; none when there is no such user.
std::optional<QString> userNamed(PgConnection &sys, long sysID, const QString &name);

struct FollowUpRow
{
    QString partyKind;
    qint64 partyID = 0;
    QDateTime transDate;
    QString actionID;
    QString synopsis;
    QDateTime realDate;
    QString comment;
    QString followUpUser;
    bool completed = false;
    QString ccTo;
    QString userID; // written only by an insert
};

qint64 insertFollowUp(PgConnection &conn, const FollowUpRow &row);
// False when the row is gone.
bool updateFollowUp(PgConnection &conn, qint64 followUpID, const FollowUpRow &row);
// The reminder's own correspondence rows, then the reminder.
void deleteFollowUp(PgConnection &conn, qint64 followUpID);

struct CorrespondenceRow
{
    QString partyKind;
    qint64 partyID = 0;
    QDateTime sentOn;
    QString userID; // written only by an insert
    QString transactionType;
    qint64 transactionID = 0;
    QString document;
    QString documentPath; // written only by an insert
    QString comment;
    QString functionID;
};

qint64 insertCorrespondence(PgConnection &conn, const CorrespondenceRow &row);
bool updateCorrespondence(PgConnection &conn, qint64 correspondenceID,
                          const CorrespondenceRow &row);
bool deleteCorrespondence(PgConnection &conn, qint64 correspondenceID);

} // namespace quiv::desk::donors::relations::queries
