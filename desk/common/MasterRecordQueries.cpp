/*
 * Holds SQL that master-record forms share, and turns two-column results into combo entries. The
 * caller supplies the recordset or connection, and nothing is kept between calls.
 */
#include "desk/common/MasterRecordQueries.h"

#include "dataserver/PgConnection.h"

namespace quiv::desk::common {

QList<ListRow> listRows(const Recordset &r)
{
    QList<ListRow> rows;
    // Column 1 is the key and column 0 the name: a row ("North", 7) gives key "7" and name
    // "North".
    for (int i = 0; i < r.RecordCount(); ++i)
        rows.append({r.value(i, 1).toString(), r.value(i, 0).toString()});
    return rows;
}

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

void linkAutoAddGroups(PgConnection &conn, qint64 entityID, const QString &entityType)
{
    // The join yields a row per definition, so DISTINCT leaves one link for a group with three
    // definitions of the type; a group with none gets no link.
    conn.execute(
        QStringLiteral("INSERT INTO tblEntityXUserDefinedGroup (EntityID, UserDefinedGroupID, "
                       "UserDefinedType) "
                       "SELECT DISTINCT $1::integer, g.UserDefinedGroupID, $2::citext "
                       "FROM tblUserDefinedGroup g JOIN tblUserDefined d "
                       "ON d.UserDefinedGroupID = g.UserDefinedGroupID "
                       "WHERE d.UserDefinedType = $2::citext AND g.AutoAdd <> 0 "
                       "ON CONFLICT DO NOTHING"),
        {entityID, entityType});
}

} // namespace quiv::desk::common
