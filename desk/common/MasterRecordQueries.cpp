#include "desk/common/MasterRecordQueries.h"

#include "dataserver/PgConnection.h"

namespace quiv::desk::common {

QStringList stateCodes(PgConnection &sys)
{
    const Recordset r =
        sys.query(QStringLiteral("SELECT StateID FROM tblStateAbbr ORDER BY StateID"));
    QStringList list;
    for (int i = 0; i < r.RecordCount(); ++i)
        list.append(r.value(i, 0).toString());
    return list;
}

Recordset foodBankSettings(PgConnection &conn)
{
    return conn.query(QStringLiteral("SELECT * FROM tblFoodBank ORDER BY FoodBankID LIMIT 1"));
}

} // namespace quiv::desk::common
