#pragma once

#include "dataserver/FieldList.h"
#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace quiv {

class PgConnection;

// A reduced data server for the general-ledger connection, on a connection of its own taken
// from connection record 1 of the system database: record locks, recordsets, statements and
// single-record writes. It keeps its connection strings to itself; the program's business
// connection string is not touched.
class clsRIVariServer
{
public:
    // `systemConnect`: the system connection string; the one the programs stored
    // ("QUIVDataServer" / "Settings" / "SYSDBPath") when empty.
    explicit clsRIVariServer(QString systemConnect = {});
    ~clsRIVariServer();
    clsRIVariServer(const clsRIVariServer &) = delete;
    clsRIVariServer &operator=(const clsRIVariServer &) = delete;

    // True, or False with the holder's name in strUserName; any failure gives False.
    Variant RecordLockAdd(const QString &strTable, QString &strUserName,
                          const QString &strKeyField1, const QString &strKeyField2 = {},
                          const QString &strKeyField3 = {});
    // Always True; failures are ignored.
    Variant RecordLockRemove(const QString &strTable, const QString &strUserName = {},
                             const QString &strKeyField1 = {}, const QString &strKeyField2 = {},
                             const QString &strKeyField3 = {});
    // The client connection string of record 1, after OpenCon_Data.
    QString Connect_String() const { return m_clientConnect; }
    QString StoredRev() const { return m_storedRev; }
    QString StoredPath() const { return m_storedPath; }
    // Opens the class's connection from connection record 1; raises every failure.
    bool OpenCon_Data();
    // As the data server's, with no "Where" required; failures reach the caller unchanged.
    Variant PutRst(const QString &strSQL, const FieldList &varFields, int intFields,
                   const QString &strEditMode, const QStringList &strKeyFields = {},
                   int intKeyFields = 0, QList<Variant> *varKeyFields = nullptr);
    // False on failure (with an unopened recordset), nothing raised.
    bool GetRst_Static(const QString &strSQL, Recordset &rstData);
    bool Execute_SQL(const QString &strSQL);

private:
    PgConnection &connection();

    QString m_systemConnect;
    QString m_provider;
    QString m_clientConnect;
    QString m_storedPath;
    QString m_storedRev;
    Recordset m_record;
    std::shared_ptr<PgConnection> m_conn;
};

} // namespace quiv
