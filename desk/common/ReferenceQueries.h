#pragma once

#include <QString>

namespace quiv {
class PgConnection;
}

// The statements around the typed or counted reference of a record (an order's OrderRef, a
// receipt's LogRef): its uniqueness test and the lock a save holds while it chooses one.
namespace quiv::desk::common {

// Where a kind of record keeps its reference: the table, the key and the reference column.
struct ReferenceColumn
{
    const char *table;
    const char *key;
    const char *reference;
};

// Whether another record than `exceptID` carries the reference (letter case ignored, as the
// column's own comparison has it).
bool referenceTaken(PgConnection &c, const ReferenceColumn &column, const QString &reference,
                    qint64 exceptID);

// One reference of the kind at a time until the transaction ends: the check and the write of a
// reference cannot interleave with another workstation's. Every writer of the column takes the
// same lock, named "table.reference".
void lockReferences(PgConnection &c, const ReferenceColumn &column);

} // namespace quiv::desk::common
