#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"

#include <QStringList>

namespace quiv {
class PgConnection;
} // namespace quiv

// What the master-record forms (agency, donor, product) read and write alike.
namespace quiv::desk::common {

// One entry of a combo's list: the key it binds and the name it shows.
struct ListRow
{
    QString key;
    QString name;
};

// The rows of a list read as (name, key), in the order read.
QList<ListRow> listRows(const Recordset &r);

// The state abbreviations of the system database, in order.
QStringList stateCodes(PgConnection &sys);

// The settings row (tblFoodBank); an empty recordset when there is none.
Recordset foodBankSettings(PgConnection &conn);

// Links a new record to every user-defined group of its kind that is added by itself ("AutoAdd");
// entityType: "UserDefAgency", "UserDefDonor", "UserDefProduct". A link it has already stays.
void linkAutoAddGroups(PgConnection &conn, qint64 entityID, const QString &entityType);

} // namespace quiv::desk::common
