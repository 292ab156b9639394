#pragma once

#include "dataserver/Recordset.h"

#include <QStringList>

namespace quiv {
class PgConnection;
} // namespace quiv

// What the agency and donor forms read alike when they load.
namespace quiv::desk::common {

// The state abbreviations of the system database, in order.
QStringList stateCodes(PgConnection &sys);

// The settings row (tblFoodBank); an empty recordset when there is none.
Recordset foodBankSettings(PgConnection &conn);

} // namespace quiv::desk::common
