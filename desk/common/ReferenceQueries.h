#pragma once

#include <QString>

#include <optional>

namespace quiv {
class PgConnection;
}

// The statements around the typed or counted reference of a record (an order's OrderRef, a
// receipt's LogRef): its uniqueness test, the lock a save holds while it chooses one, and the
// caption that names the record by it.
namespace quiv::desk::common {

// Where a kind of record keeps its reference: the table, the key, the reference column and,
// where a caption names the record, the name column.
struct ReferenceColumn
{
    const char *table;
    const char *key;
    const char *reference;
    const char *name = nullptr;
};

inline constexpr ReferenceColumn kAgencyReference{"tblAgency", "AgencyID", "AgencyRef",
                                                  "AgencyName"};
inline constexpr ReferenceColumn kProductReference{"tblProduct", "ProductID", "ProductRef",
                                                   "ProductName"};
inline constexpr ReferenceColumn kGrantReference{"tblGrant", "GrantID", "GrantRef", "GrantName"};

// Whether another record than `exceptID` carries the reference (letter case ignored, as the
// column's own comparison has it).
bool referenceTaken(PgConnection &c, const ReferenceColumn &column, const QString &reference,
                    qint64 exceptID);

// One reference of the kind at a time until the transaction ends: the check and the write of a
// reference cannot interleave with another workstation's. Every writer of the column takes the
// same lock, named "table.reference".
void lockReferences(PgConnection &c, const ReferenceColumn &column);

// "REF - NAME" of the record (a Null one as empty text); nothing when the record is gone.
std::optional<QString> refAndName(PgConnection &c, const ReferenceColumn &column, qint64 id);

} // namespace quiv::desk::common
