/*
 * Builds and runs the SQL for reminders, correspondence entries, action codes and users. Inserts
 * and updates share one column list per table, which insertForParty and updateForParty turn into
 * numbered placeholders. Table and column names are spliced into the text while values are bound,
 * so a new column belongs in those lists and not in a statement. Nothing here opens a transaction;
 * a caller that needs several statements to stand together has to provide it.
 */
#include "desk/donors/relations/RelationsQueries.h"

#include "dataserver/PgConnection.h"

namespace quiv::desk::donors::relations::queries {
namespace {

// The party column with the key, the other one NULL: exactly one of the two is set.
QList<Variant> partyValues(const QString &kind, qint64 partyID)
{
    // Whatever is not "Donor" counts as an agency here, so callers have to check the kind with
    // isPartyKind() first.
    const bool donor = kind == QLatin1String("Donor");
    return {donor ? Variant(partyID) : Variant::null(), donor ? Variant::null() : Variant(partyID)};
}

// Columns a statement writes, each with its value; the names are this file's own, never a
// caller's text.
using Columns = QList<std::pair<QString, Variant>>;

// Adds a row for the party (its column set, the other NULL) and gives the row's new key.
qint64 insertForParty(PgConnection &conn, const QString &table, const QString &key,
                      const QString &partyKind, qint64 partyID, const Columns &columns)
{
    // The two party columns take $1 and $2. Each further value is appended before its placeholder
    // is numbered, so the first extra column finds three values and gets $3. Names, values and
    // places must grow together, or values would land in the wrong columns.
    QStringList names = {QStringLiteral("DonorID"), QStringLiteral("AgencyID")};
    QList<Variant> values = partyValues(partyKind, partyID);
    QStringList places = {QStringLiteral("$1"), QStringLiteral("$2")};
    for (const auto &[name, value] : columns) {
        names << name;
        values << value;
        places << QStringLiteral("$%1").arg(values.size());
    }
    // RETURNING hands back the new key from the insert itself, so no second query has to look for
    // the row.
    return conn
        .query(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                   .arg(table, names.join(QStringLiteral(", ")),
                        places.join(QStringLiteral(", ")), key),
               values)
        .Fields(0)
        .toLong();
}

// Rewrites the row with the key. Only the column of the party kind is written; the other
// keeps what it holds. False when the row is gone.
bool updateForParty(PgConnection &conn, const QString &table, const QString &key, qint64 id,
                    const QString &partyKind, qint64 partyID, const Columns &columns)
{
    // $1 is the row's key and $2 the party, so the first listed column becomes $3. The kind must
    // be a known one: partyColumn() gives an empty name for others and the SET list would not
    // parse.
    QList<Variant> values = {id, partyID};
    QStringList sets = {QStringLiteral("%1 = $2").arg(partyColumn(partyKind))};
    for (const auto &[name, value] : columns) {
        values << value;
        sets << QStringLiteral("%1 = $%2").arg(name).arg(values.size());
    }
    // The count of rows changed tells a written row from one that was deleted meanwhile.
    return conn.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = $1")
                            .arg(table, sets.join(QStringLiteral(", ")), key),
                        values)
           > 0;
}

// What an insert and an update of a reminder both write.
Columns followUpColumns(const FollowUpRow &row)
{
    // UserID is missing on purpose: an update then keeps the user who entered the reminder, and
    // insertFollowUp adds the column itself. SolicitorID is written as 0 by updates too, so
    // another value stored there does not survive a save.
    return {
        {QStringLiteral("TransDate"), Variant::dateOrNull(row.transDate)},
        {QStringLiteral("ActionID"), row.actionID.trimmed()},
        {QStringLiteral("Synopsis"), row.synopsis.trimmed()},
        {QStringLiteral("RealDate"), Variant::dateOrNull(row.realDate)},
        {QStringLiteral("Comment"), row.comment.trimmed()},
        {QStringLiteral("FollowUpUser"), row.followUpUser.trimmed()},
        {QStringLiteral("Completed"), Variant(row.completed ? 1 : 0)},
        {QStringLiteral("SolicitorID"), Variant(0)},
        {QStringLiteral("CCTo"), row.ccTo.trimmed()},
    };
}

// What an insert and an update of a correspondence entry both write.
Columns correspondenceColumns(const CorrespondenceRow &row)
{
    // UserID and DocumentPath are left to insertCorrespondence, so editing an entry changes
    // neither who recorded it nor its document path.
    return {
        {QStringLiteral("SentOn"), Variant::dateOrNull(row.sentOn)},
        {QStringLiteral("TransactionTypeID"), row.transactionType.trimmed()},
        {QStringLiteral("TransactionID"), Variant(row.transactionID)},
        {QStringLiteral("Document"), row.document.trimmed()},
        {QStringLiteral("Comment"), row.comment.trimmed()},
        {QStringLiteral("FunctionID"), row.functionID.trimmed()},
    };
}

} // namespace

// The match is exact, so "donor" gives an empty name. isPartyKind() relies on that empty result to
// refuse a kind.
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
    // The kind becomes part of the table and column names: "Donor" gives SELECT DonorName FROM
    // tblDonor WHERE DonorID = $1. The check above is what keeps other text out of the statement.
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

// Users are read over the connection passed as sys and filtered by SysID, so users of other
// connection records stay out of the list.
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
    // The cast to citext asks for a comparison that ignores case, so "ANNA" can find "Anna".
    // Callers should go on with the returned name, not the one they passed.
    const Recordset r = sys.query(
        QStringLiteral("SELECT UserName FROM tblUser WHERE SysID = $1 AND UserName = $2::citext"),
        {qint64(sysID), name});
    if (r.eof())
        return std::nullopt;
    return r.Fields(0).toString();
}

qint64 insertFollowUp(PgConnection &conn, const FollowUpRow &row)
{
    Columns columns = followUpColumns(row);
    columns.append({QStringLiteral("UserID"), row.userID.trimmed()});
    return insertForParty(conn, QStringLiteral("tblFollowUp"), QStringLiteral("FollowUpID"),
                          row.partyKind, row.partyID, columns);
}

bool updateFollowUp(PgConnection &conn, qint64 followUpID, const FollowUpRow &row)
{
    return updateForParty(conn, QStringLiteral("tblFollowUp"), QStringLiteral("FollowUpID"),
                          followUpID, row.partyKind, row.partyID, followUpColumns(row));
}

void deleteFollowUp(PgConnection &conn, qint64 followUpID)
{
    // The type is tested along with the key because TransactionID alone can also match a row of
    // another transaction type. These are two statements, so a caller that wants both or neither
    // runs them in one transaction.
    conn.execute(QStringLiteral("DELETE FROM tblCorrespondence WHERE TransactionTypeID = "
                                "'FollowUp' AND TransactionID = $1"),
                 {followUpID});
    conn.execute(QStringLiteral("DELETE FROM tblFollowUp WHERE FollowUpID = $1"), {followUpID});
}

qint64 insertCorrespondence(PgConnection &conn, const CorrespondenceRow &row)
{
    Columns columns = correspondenceColumns(row);
    columns.append({QStringLiteral("UserID"), row.userID.trimmed()});
    columns.append({QStringLiteral("DocumentPath"), row.documentPath.trimmed()});
    return insertForParty(conn, QStringLiteral("tblCorrespondence"),
                          QStringLiteral("CorrespondenceID"), row.partyKind, row.partyID, columns);
}

bool updateCorrespondence(PgConnection &conn, qint64 correspondenceID, const CorrespondenceRow &row)
{
    // False means that no row has the key any more, so nothing was written.
    return updateForParty(conn, QStringLiteral("tblCorrespondence"),
                          QStringLiteral("CorrespondenceID"), correspondenceID, row.partyKind,
                          row.partyID, correspondenceColumns(row));
}

bool deleteCorrespondence(PgConnection &conn, qint64 correspondenceID)
{
    return conn.execute(QStringLiteral("DELETE FROM tblCorrespondence WHERE CorrespondenceID = $1"),
                        {correspondenceID})
           > 0;
}

} // namespace quiv::desk::donors::relations::queries
