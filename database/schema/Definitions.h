#pragma once

#include "database/schema/Catalog.h"

#include <QString>
#include <QStringList>

namespace quiv {
class PgConnection;
}

namespace quiv::schema {

// The table definition files compiled into the program: folders "business", "business/seed"
// and "system", each a set of *.sql files run in name order.
QStringList definitionFiles(const QString &folder);
QString definitionText(const QString &folder, const QString &file);

// Lower-case names of the tables that the folder's files create.
QStringList definedTables(const QString &folder);

// The catalog of what the folder's files create: they run in a scratch schema inside a
// transaction that is rolled back, so nothing of it stays. The result is kept for the life of the
// process (the files cannot change while it runs). A file that fails raises DataServerError
// naming the file as its statement.
Catalog referenceCatalog(PgConnection &conn, const QString &folder);

} // namespace quiv::schema
