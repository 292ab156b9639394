#pragma once

#include <QString>

namespace quiv::grid {

// The heading of a result column. The server folds unquoted names to lower case; such a name
// is shown as the table definitions spell it ("connectionname" as "ConnectionName"). A name
// with capitals or blanks (an alias) is shown as it is, and so is a name no table defines.
QString columnCaption(const QString &fieldName);

// What the table definitions make every column of a name hold; Unknown when no table has such
// a column or two tables make it different things. A result column keeps the name of the
// column it reads, so this tells a flag or an amount the server reports as a number.
enum class DeclaredKind { Unknown, Flag, Money, Whole, Number, Date, Text };
DeclaredKind declaredKind(const QString &fieldName);

// The header a user reads for a caption: a column name written in one word gets its blanks
// ("CoversServiceFees" "Covers Service Fees", "AgencyID" "Agency ID", "Detail_Comments"
// "Detail Comments"), and one in lower case its words as well ("onhandweight" "On Hand
// Weight"). A caption that has blanks or signs in it already is a caption and stays.
QString shownCaption(const QString &caption);

} // namespace quiv::grid
