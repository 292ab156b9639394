#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "desk/common/Services.h"

#include <QDateTime>
#include <QString>

namespace quiv::desk::common {

// The date moved by a count of "Day"/"D"/"Day(s)", "Week"/"W"/"Week(s)", "Month"/"M"/"Month(s)"
// or "Year"/"Y"/"Year(s)" (exact spelling); a day the target month lacks becomes its last day.
// A count of 0 gives the date as it is; any other unit the date without its time of day.
QDateTime Add_Interval(const QDateTime &date, long count, const QString &unit);

// Every occurrence of `find`, letter case ignored, replaced in one pass from the start.
void Replace_Text(QString &text, const QString &find, const QString &replacement);

// The heading of a donor letter: the food bank's block (from the settings row, read afresh),
// the donor's address block from the donor row and "Dear: " with the donor's contact.
void Make_Salutation(const Services &s, const Recordset &donor, QString &heading);

// A zip code as an address may carry it: none, five digits, or five and four more (12345-6789,
// 123456789); blanks around it allowed.
bool validZip(const QString &text);
inline const QString kZipRefused =
    QStringLiteral("Zip must be 5 digits or 5+4 digits (12345 or 12345-6789)!");

// Kept for the correspondence windows that call them; they do nothing.
inline void Trace(const QString &) {}
inline Variant Get_Empty() { return Variant(); }

} // namespace quiv::desk::common
