#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"
#include "desk/common/MasterRecordQueries.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The statements of "Donor Maintenance". Every value from a box or a grid row reaches the
// database as a parameter; numbers pasted into the tab statements are keys read from the
// database, written in the C locale.
namespace quiv::desk::donors::queries {

// One entry of a combo's list: the key it binds and the name it shows.
using ListRow = common::ListRow;

// Donors by name (the parent donor's list).
QList<ListRow> donorNames(PgConnection &conn);
// Receipt types named after "*z", by name.
QList<ListRow> receiptTypes(PgConnection &conn);
// The codes of a type by name; `withSystemCodes` false leaves out the '**' codes.
QList<ListRow> codeList(PgConnection &conn, const QString &codeType, bool withSystemCodes);
// The codes of a type in the order the table gives them, system codes included (the drop-down
// lists of the tab grids).
QList<ListRow> gridCodes(PgConnection &conn, const QString &codeType);

Recordset donor(PgConnection &conn, qint64 donorID);
// The key of the first donor with this name (letter case ignored); none when no donor has it.
std::optional<qint64> donorNamed(PgConnection &conn, const QString &name);
// Whether another donor than `donorID` (0: any) has the reference, letter case ignored.
bool referenceInUse(PgConnection &conn, const QString &reference, qint64 donorID);

// The national network's name of a donor number; none when the number is not on file.
std::optional<QString> faDonorName(PgConnection &conn, const QString &faDonorRef);
// Adds a donor number with its name, dated now, unless it is on file already (two clerks adding
// the same number make one row). Part of the caller's transaction.
void addFADonor(PgConnection &conn, const QString &faDonorRef, const QString &name);

// Locks the donor row for the rest of the transaction; false when it is gone.
bool lockRow(PgConnection &conn, qint64 donorID);
// The audit row of the donor as it is stored now (the before-image of a save).
void writeAudit(PgConnection &conn, qint64 donorID, const QString &userName);
// Whether any receipt of any kind names the donor.
bool hasReceipts(PgConnection &conn, qint64 donorID);
// Removes the donor with its addresses, contacts, categories, types, memos, user codes and
// record locks. Audit rows, user-defined groups and values, agency pick-up links,
// correspondence and follow-ups stay. Part of the caller's transaction.
void deleteDonor(PgConnection &conn, qint64 donorID);

// The rows a detail tab shows (2 to 9) for a donor; empty for a tab without rows.
QString tabStatement(int tab, qint64 donorID);

// A before-image of a detail row: the audit table of tab 2 to 5 and the row's values in the
// order auditColumns() names them.
QStringList auditColumns(int tab);
void writeRowAudit(PgConnection &conn, int tab, const QString &userName, const QString &editMode,
                   const QList<Variant> &values);

} // namespace quiv::desk::donors::queries
