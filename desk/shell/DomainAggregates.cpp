/*
 * Counts rows of system-database tables through one assembled SELECT statement, with
 * menuChildCount being a DCount over a fixed range of MenuID texts.
 */
#include "desk/shell/DomainAggregates.h"

#include "dataserver/Recordset.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/clsSYSServer.h"

namespace quiv::desk {

long DCount(clsSYSServer &sys, const QString &expression, const QString &table,
            const QString &criteria)
{
    QString sql =
        QStringLiteral("SELECT Count(") + expression + QStringLiteral(") As Data FROM ") + table;
    if (!criteria.isEmpty())
        sql += QStringLiteral(" WHERE ") + criteria;
    try {
        Recordset rst;
        if (!sys.GetRst_SYS(sql, rst) || rst.eof())
            return 0;
        return long(rst.Fields(QStringLiteral("Data")).toLong());
    } catch (...) {
        // A thrown error counts as no rows, so a caller can't tell a failed statement from an
        // empty table.
        return 0;
    }
}

long menuChildCount(clsSYSServer &sys, const QString &menuID)
{
    // For "12" the range is '121' to '129'; in text order '1215' also falls inside it, '1295' does
    // not.
    return DCount(sys, QStringLiteral("MenuID"), QStringLiteral("tblMenu"),
                  QStringLiteral("MenuID >= ") + sql::text(menuID + u'1')
                      + QStringLiteral(" AND MenuID <= ") + sql::text(menuID + u'9')
                      + QStringLiteral(" AND MenuID <> '154' AND MenuID <> '181'"));
}

} // namespace quiv::desk
