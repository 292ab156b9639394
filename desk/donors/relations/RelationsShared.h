#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "desk/common/Services.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace quiv {
class DataServerError;
class PgConnection;
} // namespace quiv

// What the reminder and correspondence windows share.
namespace quiv::desk::donors::relations {

// A save refused inside its transaction, with the message to show after the rollback.
struct Refusal
{
    QString message;
};

// A record key from a Pass property: a number, or digits in a text; 0 for anything else.
qint64 keyOf(const Variant &value);

// Tells that the record to open is gone; false, for the opener.
bool notOnFile(const common::Services &s, const QString &message);

// Which party a stored row that names both a donor and an agency belongs to.
enum class BothKeys { Donor, Agency };

// The party of a stored row: the one of its two keys that is set, `both` when it names both;
// kind and key left as they are when the row names neither.
void partyOfRow(const Recordset &row, BothKeys both, QString &partyKind, long &partyID);

// "Create" for a new entry, "Edit" for a stored one, "View" when another user holds it.
QString modeWord(bool adding, bool viewOnly);
// The workstation's short date.
// The refusal of a save whose lock another user took.
QString lockedBy(const QString &holder);

// Asks "Do you want to delete?" and runs the removal as one transaction; false when the user
// said No or the removal failed (after its message).
bool confirmDelete(const common::Services &s, const std::function<void(PgConnection &)> &remove);
// The message of a failed save, the pointer back to the arrow first.
void showSaveError(const common::Services &s, const DataServerError &e);

} // namespace quiv::desk::donors::relations
