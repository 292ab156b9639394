/*
 * Both servers here start from the stored system connection string and run their database work
 * inside underSource with their own kSource. The system server gets its connection from openShared
 * and uses it for queries, statements and record writes. The report server opens one for itself
 * and reads its connection record once, while opening.
 */
#include "dataserver/clsSYSServer.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PutRst.h"
#include "dataserver/ServerBasics.h"
#include "dataserver/SharedConnections.h"

namespace quiv {

namespace {

constexpr int kSystemTimeout = 5;

} // namespace

bool clsSYSServer::OpenCon_SYS()
{
    m_connect = storedSystemConnect();
    return underSource(kSource, [&] {
        m_conn = openShared(m_connect, kSystemTimeout);
        return true;
    });
}

PgConnection &clsSYSServer::connection()
{
    return heldConnection(m_conn, kSource, QStringLiteral("system"));
}

Variant clsSYSServer::PutRst(const QString &strSQL, const FieldList &varFields, int intFields,
                             const QString &strEditMode, const QStringList &strKeyFields,
                             int intKeyFields, QList<Variant> *varKeyFields)
{
    return underSource(kSource, [&] {
        return putRecord(connection(), kSource, strSQL, varFields, intFields, strEditMode,
                         strKeyFields, intKeyFields, varKeyFields);
    });
}

// Refuses every call and leaves the recordset untouched.
bool clsSYSServer::GetRst_Edit(const QString &, Recordset &) { return false; }

bool clsSYSServer::GetRst_SYS(const QString &strSQL, Recordset &rstData)
{
    return underSource(kSource, [&] {
        rstData = connection().query(strSQL);
        return true;
    });
}

bool clsSYSServer::Execute_SQL(const QString &strSQL)
{
    return underSource(kSource, [&] {
        connection().execute(strSQL);
        return true;
    });
}

bool clsReportServer::OpenCon_Rpt()
{
    m_connect = storedSystemConnect();
    return underSource(kSource, [&] {
        auto c = std::make_shared<PgConnection>();
        c->open(m_connect, kSystemTimeout);
        m_conn = c;
        // Must come before the query: a SysID still at 0 becomes 1 here, and that number is bound
        // as $1.
        Check_SysID();
        m_record = c->query(QStringLiteral("SELECT * FROM tblSystem1 WHERE SysID = $1"),
                            {qint64(m_sysID)});
        auto text = [this](const char *column) {
            return requiredField(m_record, QLatin1String(column), kSource).toString();
        };
        // The three texts are copied into members, so the getters need no further query.
        m_reportsDSN = text("ReportsDSN");
        m_reportsPath = text("ReportsPath");
        m_customReportsPath = text("CustomReportsPath");
        return true;
    });
}

} // namespace quiv
