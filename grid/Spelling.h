#pragma once

#include <QHash>
#include <QString>

namespace quiv::grid {

// The letter case a statement writes its names in, by lower-case name; PostgreSQL folds
// unquoted names, so captions take their spelling back from the statement's text.
QHash<QString, QString> spellingOf(const QString &statement);

// The table columns a statement shows under other names ("RP AS [Retail Pickup]",
// "l.LogConfirmed AS Confirmed"): the name shown, in lower case, to the column's name. A name
// given to an expression is not among them.
QHash<QString, QString> aliasSources(const QString &statement);

} // namespace quiv::grid
