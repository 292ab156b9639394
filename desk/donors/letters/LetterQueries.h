#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"

#include <QList>
#include <QString>

// The statements of the letter run: the workstation's selection of reminders and the exports
// behind the merge data file. Host names and keys go in as parameters.
namespace quiv::desk::donors::letters::queries {

inline const QString kDonorSort = QStringLiteral("qrySDonor.DonorName");
inline const QString kAgencySort = QStringLiteral("qrySAgency.AgencyName");

struct Selected
{
    qint64 transID = 0;
    Variant donorID;
    Variant agencyID;
};

// This workstation's reminder selection replaced by `rows` in one transaction; rows of other
// workstations are not touched.
void replaceSelection(PgConnection &conn, const QString &machineName, const QList<Selected> &rows);
void clearSelection(PgConnection &conn, const QString &machineName);
qint64 selectionCount(PgConnection &conn, const QString &machineName);

// The export of a kind ("Donor", "Agency" or "FollowUp") under a condition over its tables,
// ordered by the sort column (kDonorSort or kAgencySort). The condition of "FollowUp" reads
// tblTransSelect.MachineName; its values come as $1, $2, ...
QString exportStatement(const QString &exportKind, const QString &condition,
                        const QString &sortColumn);

// The condition of this workstation's selection, its host name as parameter $1.
inline const QString kSelectionCondition = QStringLiteral("tblTransSelect.MachineName = $1");

} // namespace quiv::desk::donors::letters::queries
