/*
 * Declares two separate servers that each keep a record number, a connection string and a
 * connection. Each has to be opened before use: until then the system server has no connection to
 * work on, and the report getters return empty strings.
 */
#pragma once

#include "dataserver/FieldList.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"

#include <memory>

namespace quiv {

// The system server: the system database (users, menu rights, connection records).
class clsSYSServer
{
public:
    static inline const QString kSource = QStringLiteral("VAZUZORIdivud");

    // Zero stands for no choice and becomes 1; other numbers are kept as given, negative ones
    // included.
    void Set_SysID(long lngSysID = 1) { m_sysID = lngSysID == 0 ? 1 : lngSysID; }
    long sysID() const { return m_sysID; }
    QString Connect_String() const { return m_connect; }
    bool OpenCon_SYS();
    Variant PutRst(const QString &strSQL, const FieldList &varFields, int intFields,
                   const QString &strEditMode, const QStringList &strKeyFields = {},
                   int intKeyFields = 0, QList<Variant> *varKeyFields = nullptr);
    bool GetRst_Edit(const QString &strSQL, Recordset &rstData);
    bool GetRst_SYS(const QString &strSQL, Recordset &rstData);
    bool Execute_SQL(const QString &strSQL);

    PgConnection &connection();
    // Can be asked before OpenCon_SYS, since a null connection gives false without being followed.
    bool isOpen() const { return m_conn && m_conn->isOpen(); }

private:
    long m_sysID = 0;
    QString m_connect;
    std::shared_ptr<PgConnection> m_conn;
};

// The report server: report connection text and report folders of the connection record.
class clsReportServer
{
public:
    static inline const QString kSource = QStringLiteral("ROZORAZAvuvav");

    void Set_SysID(long lngSysID = 1) { m_sysID = lngSysID == 0 ? 1 : lngSysID; }
    // Fills in record 1 only when no number was set, so an earlier Set_SysID(3) stays 3.
    void Check_SysID()
    {
        if (m_sysID == 0)
            Set_SysID(1);
    }
    long sysID() const { return m_sysID; }
    bool OpenCon_Rpt();
    QString Connect_Reports() const { return m_reportsDSN; }
    QString Reports_Path() const { return m_reportsPath; }
    QString Custom_Reports_Path() const { return m_customReportsPath; }

private:
    long m_sysID = 0;
    QString m_connect;
    std::shared_ptr<PgConnection> m_conn;
    // Holds the whole connection record as read by OpenCon_Rpt; the three texts below are taken
    // from it.
    Recordset m_record;
    QString m_reportsDSN;
    QString m_reportsPath;
    QString m_customReportsPath;
};

} // namespace quiv
