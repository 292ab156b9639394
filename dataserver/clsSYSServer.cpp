#include "dataserver/clsSYSServer.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PutRst.h"
#include "dataserver/SharedConnections.h"
#include "platform/settings/Settings.h"

namespace quiv {
namespace {

QString registryConnectString()
{
    return settings::getSetting(QStringLiteral("QUIVDataServer"), QStringLiteral("Settings"),
                                QStringLiteral("SYSDBPath"));
}

[[noreturn]] void rethrow(const DataServerError &e, const QString &source)
{
    if (e.source() == source)
        throw e;
    throw e.withSource(source);
}

constexpr int kSystemTimeout = 5;

} // namespace

bool clsSYSServer::OpenCon_SYS()
{
    m_connect = registryConnectString();
    try {
        m_conn = openShared(m_connect, kSystemTimeout);
        return true;
    } catch (const DataServerError &e) {
        rethrow(e, kSource);
    }
}

PgConnection &clsSYSServer::connection()
{
    if (!m_conn)
        throw DataServerError(err::ConnectionFailed, kSource,
                              QStringLiteral("The system database is not open."),
                              QStringLiteral("08003"));
    return *m_conn;
}

Variant clsSYSServer::PutRst(const QString &strSQL, const FieldList &varFields, int intFields,
                             const QString &strEditMode, const QStringList &strKeyFields,
                             int intKeyFields, QList<Variant> *varKeyFields)
{
    try {
        return putRecord(connection(), kSource, strSQL, varFields, intFields, strEditMode,
                         strKeyFields, intKeyFields, varKeyFields);
    } catch (const DataServerError &e) {
        rethrow(e, kSource);
    }
}

bool clsSYSServer::GetRst_Edit(const QString &, Recordset &) { return false; }

bool clsSYSServer::GetRst_SYS(const QString &strSQL, Recordset &rstData)
{
    try {
        rstData = connection().query(strSQL);
        return true;
    } catch (const DataServerError &e) {
        rethrow(e, kSource);
    }
}

bool clsSYSServer::Execute_SQL(const QString &strSQL)
{
    try {
        connection().execute(strSQL);
        return true;
    } catch (const DataServerError &e) {
        rethrow(e, kSource);
    }
}

bool clsReportServer::OpenCon_Rpt()
{
    m_connect = registryConnectString();
    try {
        auto c = std::make_shared<PgConnection>();
        c->open(m_connect, kSystemTimeout);
        m_conn = c;
        Check_SysID();
        m_record = c->query(QStringLiteral("SELECT * FROM tblSystem1 WHERE SysID = $1"),
                            {qint64(m_sysID)});
        auto text = [this](const char *column) {
            const Variant v = m_record.Fields(QLatin1String(column));
            if (v.isNull())
                throw DataServerError(
                    err::InvalidUseOfNull, kSource,
                    QStringLiteral("Invalid use of Null (%1)").arg(QLatin1String(column)));
            return v.toString();
        };
        m_reportsDSN = text("ReportsDSN");
        m_reportsPath = text("ReportsPath");
        m_customReportsPath = text("CustomReportsPath");
        return true;
    } catch (const DataServerError &e) {
        rethrow(e, kSource);
    }
}

} // namespace quiv
