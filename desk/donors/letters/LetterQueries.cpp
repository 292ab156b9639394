/*
 * Builds the SQL of a letter run and keeps its working selection in tblTransSelect. Selection rows
 * are marked 'FollowUp' and carry the host name, so workstations share the table without seeing
 * each other's reminders. A run first fills the selection, then exports through a statement that
 * joins it to tblFollowUp, and clears it once the letters are logged. exportStatement only returns
 * text; the caller runs it and binds the values of the condition.
 */
#include "desk/donors/letters/LetterQueries.h"

#include "dataserver/PgConnection.h"

namespace quiv::desk::donors::letters::queries {
namespace {

// Header name of the data file, then its source; the names are the templates' merge fields.
struct Column
{
    const char *header;
    const char *source;
};

constexpr Column kReminder[] = {
    {"Reminder Date", "tblFollowUp.TransDate"},
    {"Synopsis", "tblFollowUp.Synopsis"},
    {"Action", "tblCode.CodeName"},
    {"Comment", "tblFollowUp.Comment"},
};

// DonorID and FollowUpID are more than merge fields: LetterRun::logLetters reads both by these
// names to log each letter, so renaming or dropping them breaks the logging after the merge.
constexpr Column kDonorReminder[] = {
    {"DonorRef", "qrySDonor.DonorRef"},
    {"ParentDonorRef", "qrySDonor.ParentDonorRef"},
    {"ASHDonorID", "qrySDonor.ASHDonorID"},
    {"LastDonation", "qrySDonor.LastDonation"},
    {"DonorName", "qrySDonor.DonorName"},
    {"NextDonation", "qrySDonor.NextDonation"},
    {"Addr1", "qrySDonor.Addr1"},
    {"City", "qrySDonor.City"},
    {"Addr2", "qrySDonor.Addr2"},
    {"State", "qrySDonor.State"},
    {"Zip", "qrySDonor.Zip"},
    {"FaxNumber", "qrySDonor.FaxNumber"},
    {"Phone", "qrySDonor.Phone"},
    {"CarrierRoute", "qrySDonor.CarrierRoute"},
    {"Contact", "qrySDonor.Contact"},
    {"EMail", "qrySDonor.EMail"},
    {"Suspended", "qrySDonor.Suspended"},
    {"AnonymousDonations", "qrySDonor.AnonymousDonations"},
    {"CountyID", "qrySDonor.CountyID"},
    {"LastVisit", "qrySDonor.LastVisit"},
    {"Comments", "qrySDonor.Comments"},
    {"DonorID", "qrySDonor.DonorID"},
    {"FollowUpID", "tblFollowUp.FollowUpID"},
};

constexpr Column kAgencyReminder[] = {
    {"FollowUpID", "tblFollowUp.FollowUpID"},
    {"AgencyID", "qrySAgency.AgencyID"},
    {"AgencyRef", "qrySAgency.AgencyRef"},
    {"AgencyName", "qrySAgency.AgencyName"},
    {"Addr1", "qrySAgency.Addr1"},
    {"Addr2", "qrySAgency.Addr2"},
    {"City", "qrySAgency.City"},
    {"State", "qrySAgency.State"},
    {"Zip", "qrySAgency.Zip"},
    {"Phone", "qrySAgency.Phone"},
    {"CarrierRoute", "qrySAgency.CarrierRoute"},
    {"FaxNumber", "qrySAgency.FaxNumber"},
    {"Contact", "qrySAgency.Contact"},
    {"EMail", "qrySAgency.EMail"},
};

template<std::size_t N>
void addColumns(QStringList &list, const Column (&columns)[N])
{
    // The quotes around the header keep its capitals and spaces, as in tblFollowUp.TransDate AS
    // "Reminder Date"; PostgreSQL would fold an unquoted name to lower case.
    for (const Column &c : columns)
        list.append(
            QStringLiteral("%1 AS \"%2\"").arg(QLatin1String(c.source), QLatin1String(c.header)));
}

} // namespace

void replaceSelection(PgConnection &conn, const QString &machineName, const QList<Selected> &rows)
{
    perform(conn, [&] {
        // Two runs under one host name take turns, so the selection is one run's, never both.
        conn.query(
            QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('tblTransSelect ' || $1))"),
            {machineName});
        // Deleting after the lock is taken matters: a second run under this host name waits until
        // the first commits, then removes that run's rows before adding its own. With no rows to
        // insert, the old selection is still emptied.
        clearSelection(conn, machineName);
        for (const Selected &r : rows)
            conn.executePrepared(
                QStringLiteral("INSERT INTO tblTransSelect (DonorID, AgencyID, TransID, "
                               "MachineName, TransTypeID) VALUES ($1, $2, $3, $4, 'FollowUp')"),
                {r.donorID, r.agencyID, r.transID, machineName});
    });
}

void clearSelection(PgConnection &conn, const QString &machineName)
{
    conn.execute(QStringLiteral("DELETE FROM tblTransSelect WHERE TransTypeID = 'FollowUp' AND "
                                "MachineName = $1"),
                 {machineName});
}

qint64 selectionCount(PgConnection &conn, const QString &machineName)
{
    return conn
        .query(QStringLiteral("SELECT count(*) FROM tblTransSelect WHERE TransTypeID = "
                              "'FollowUp' AND MachineName = $1"),
               {machineName})
        .Fields(0)
        .toLong();
}

QString exportStatement(const QString &exportKind, const QString &condition,
                        const QString &sortColumn)
{
    // A sort column other than kDonorSort counts as the agency sort, so the caller's text never
    // enters the SQL. For the "Donor" and "Agency" kinds the sort has to match the kind, because
    // each of those statements joins only its own view.
    const bool donors = sortColumn == kDonorSort;
    const QString order = QStringLiteral(" ORDER BY ") + (donors ? kDonorSort : kAgencySort);
    if (exportKind == QLatin1String("Donor"))
        return QStringLiteral("SELECT qrySDonor.* FROM qrySDonor INNER JOIN tblDonor ON "
                              "qrySDonor.DonorID = tblDonor.DonorID WHERE ")
               + condition + order;
    if (exportKind == QLatin1String("Agency"))
        return QStringLiteral("SELECT qrySAgency.* FROM qrySAgency INNER JOIN tblAgency ON "
                              "qrySAgency.AgencyID = tblAgency.AgencyID WHERE ")
               + condition + order;
    // Any kind not handled above gets the reminder export, so callers check the kind first, as
    // Merge_Export does.
    QStringList columns;
    addColumns(columns, kReminder);
    if (donors)
        addColumns(columns, kDonorReminder);
    else
        addColumns(columns, kAgencyReminder);
    const QString party = donors ? QStringLiteral("qrySDonor ON tblFollowUp.DonorID = "
                                                  "qrySDonor.DonorID")
                                 : QStringLiteral("qrySAgency ON tblFollowUp.AgencyID = "
                                                  "qrySAgency.AgencyID");
    // The WHERE tests on tblCode and tblTransSelect discard rows whose outer join found no
    // partner, since a comparison with NULL is not true. A reminder therefore needs both a
    // 'FollowUpAction' code and a selection row to be exported. The parentheses around the
    // condition keep an OR inside it from bypassing these tests.
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
           + QStringLiteral(" FROM tblFollowUp LEFT OUTER JOIN tblTransSelect ON "
                            "tblFollowUp.FollowUpID = tblTransSelect.TransID LEFT OUTER JOIN ")
           + party
           + QStringLiteral(" LEFT OUTER JOIN tblCode ON tblFollowUp.ActionID = tblCode.CodeID "
                            "WHERE (tblCode.CodeTypeID = 'FollowUpAction' AND "
                            "tblTransSelect.TransTypeID = 'FollowUp') AND (")
           + condition + QLatin1Char(')') + order;
}

} // namespace quiv::desk::donors::letters::queries
