#pragma once

#include <QString>

// The expiry key of every ordering of stock (what is taken, moved, priced or described first):
// the receipt line's expiry date, earliest first, and a line without one after every dated line.
// A fixed stand-in date for "no date" would ship undated stock ahead of dated stock once that
// date had passed. Ties are each ordering's own.
namespace quiv::stockorder {

// The key as an ORDER BY term over the receipt line (tblLogDet) of the alias given.
inline QString expiryFirst(const QString &receiptLine = QStringLiteral("ld"))
{
    return receiptLine + QStringLiteral(".ExpireDate ASC NULLS LAST");
}

// The same key the other way round, for the orderings that take the latest expiry first (the
// pick location): a line without a date before every dated line.
inline QString latestExpiryFirst(const QString &receiptLine = QStringLiteral("ld"))
{
    return receiptLine + QStringLiteral(".ExpireDate DESC NULLS FIRST");
}

} // namespace quiv::stockorder
