#include "desk/donors/relations/RelationsQueries.h"

#include "dataserver/PgConnection.h"

namespace quiv::desk::donors::relations::queries {
namespace {

Variant dateOf(const QDateTime &d) { return d.isValid() ? Variant(d) : Variant::null(); }

// The party column with the key, the other one NULL: exactly one of the two is set.
QList<Variant> partyValues(const QString &kind, qint64 partyID)
{
    const bool donor = kind == QLatin1String("Donor");
    return {donor ? Variant(partyID) : Variant::null(), donor ? Variant::null() : Variant(partyID)};
}

} // namespace

QString partyColumn(const QString &partyKind)
{
    if (partyKind == QLatin1String("Donor"))
        return QStringLiteral("DonorID");
    if (partyKind == QLatin1String("Agency"))
        return QStringLiteral("AgencyID");
    return {};
}

bool isPartyKind(const QString &partyKind) { return !partyColumn(partyKind).isEmpty(); }

std::optional<QString> partyName(PgConnection &conn, const QString &partyKind, qint64 partyID)
{
    if (!isPartyKind(partyKind))
        return std::nullopt;
    const Recordset r = conn.query(
        QStringLiteral("SELECT %1Name FROM tbl%1 WHERE %1ID = $1").arg(partyKind), {partyID});
    if (r.eof())
        return std::nullopt;
    return r.Fields(0).toString();
}

Recordset followUp(PgConnection &conn, qint64 followUpID)
{
    return conn.query(QStringLiteral("SELECT * FROM tblFollowUp WHERE FollowUpID = $1"),
                      {followUpID});
}

Recordset correspondence(PgConnection &conn, qint64 correspondenceID)
{
    return conn.query(QStringLiteral("SELECT * FROM tblCorrespondence WHERE CorrespondenceID = $1"),
                      {correspondenceID});
}

Recordset actionCodes(PgConnection &conn)
{
    return conn.query(QStringLiteral("SELECT CodeID, CodeName FROM tblCode "
                                     "WHERE CodeTypeID = 'FollowUpAction' ORDER BY CodeName"));
}

QStringList userNames(PgConnection &sys, long sysID)
{
    QStringList names;
    for (Recordset r = sys.query(QStringLiteral("SELECT UserName FROM tblUser WHERE SysID = $1 "
                                                "ORDER BY UserName"),
                                 {qint64(sysID)});
         !r.eof(); r.MoveNext())
        names.append(r.Fields(0).toString());
    return names;
}

std::optional<QString> userNamed(PgConnection &sys, long sysID, const QString &name)
{
    const Recordset r = sys.query(
        QStringLiteral("SELECT UserName FROM tblUser WHERE SysID = $1 AND UserName = $2::citext"),
        {qint64(sysID), name});
    if (r.eof())
        return std::nullopt;
    return r.Fields(0).toString();
}

qint64 insertFollowUp(PgConnection &conn, const FollowUpRow &row)
{
    QList<Variant> values = partyValues(row.partyKind, row.partyID);
    values << dateOf(row.transDate) << row.actionID.trimmed() << row.synopsis.trimmed()
           << dateOf(row.realDate) << row.comment.trimmed() << row.followUpUser.trimmed()
           << Variant(row.completed ? 1 : 0) << row.ccTo.trimmed() << row.userID.trimmed();
    return conn
        .query(QStringLiteral("INSERT INTO tblFollowUp (DonorID, AgencyID, TransDate, ActionID, "
                              "Synopsis, RealDate, Comment, FollowUpUser, Completed, "
                              "SolicitorID, CCTo, UserID) VALUES ($1, $2, $3, $4, $5, $6, $7, "
                              "$8, $9, 0, $10, $11) RETURNING FollowUpID"),
               values)
        .Fields(0)
        .toLong();
}

bool updateFollowUp(PgConnection &conn, qint64 followUpID, const FollowUpRow &row)
{
    // Only the column of the party kind is written; the other keeps what it holds.
    const QString column = partyColumn(row.partyKind);
    return conn.execute(QStringLiteral("UPDATE tblFollowUp SET %1 = $2, TransDate = $3, "
                                       "ActionID = $4, Synopsis = $5, RealDate = $6, "
                                       "Comment = $7, FollowUpUser = $8, Completed = $9, "
                                       "SolicitorID = 0, CCTo = $10 WHERE FollowUpID = $1")
                            .arg(column),
                        {followUpID, row.partyID, dateOf(row.transDate), row.actionID.trimmed(),
                         row.synopsis.trimmed(), dateOf(row.realDate), row.comment.trimmed(),
                         row.followUpUser.trimmed(), Variant(row.completed ? 1 : 0),
                         row.ccTo.trimmed()})
           > 0;
}

void deleteFollowUp(PgConnection &conn, qint64 followUpID)
{
    conn.execute(QStringLiteral("DELETE FROM tblCorrespondence WHERE TransactionTypeID = "
                                "'FollowUp' AND TransactionID = $1"),
                 {followUpID});
    conn.execute(QStringLiteral("DELETE FROM tblFollowUp WHERE FollowUpID = $1"), {followUpID});
}

qint64 insertCorrespondence(PgConnection &conn, const CorrespondenceRow &row)
{
    QList<Variant> values = partyValues(row.partyKind, row.partyID);
    values << dateOf(row.sentOn) << row.userID.trimmed() << row.transactionType.trimmed()
           << row.transactionID << row.document.trimmed() << row.comment.trimmed()
           << row.functionID.trimmed() << row.documentPath.trimmed();
    return conn
        .query(QStringLiteral("INSERT INTO tblCorrespondence (DonorID, AgencyID, SentOn, UserID, "
                              "TransactionTypeID, TransactionID, Document, Comment, FunctionID, "
                              "DocumentPath) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) "
                              "RETURNING CorrespondenceID"),
               values)
        .Fields(0)
        .toLong();
}

bool updateCorrespondence(PgConnection &conn, qint64 correspondenceID, const CorrespondenceRow &row)
{
    const QString column = partyColumn(row.partyKind);
    return conn.execute(QStringLiteral("UPDATE tblCorrespondence SET %1 = $2, "
                                       "TransactionTypeID = $3, TransactionID = $4, "
                                       "FunctionID = $5, Document = $6, Comment = $7, "
                                       "SentOn = $8 WHERE CorrespondenceID = $1")
                            .arg(column),
                        {correspondenceID, row.partyID, row.transactionType.trimmed(),
                         row.transactionID, row.functionID.trimmed(), row.document.trimmed(),
                         row.comment.trimmed(), dateOf(row.sentOn)})
           > 0;
}

bool deleteCorrespondence(PgConnection &conn, qint64 correspondenceID)
{
    return conn.execute(QStringLiteral("DELETE FROM tblCorrespondence WHERE CorrespondenceID = $1"),
                        {correspondenceID})
           > 0;
}

} // namespace quiv::desk::donors::relations::queries
