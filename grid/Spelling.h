#pragma once

#include <QHash>
#include <QString>

namespace quiv::grid {

// The letter case a statement writes its names in, by lower-case name; PostgreSQL folds
// unquoted names, so captions take their spelling back from the statement's text.
QHash<QString, QString> spellingOf(const QString &statement);

} // namespace quiv::grid
