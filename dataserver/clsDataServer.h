#pragma once

#include "dataserver/FieldList.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

namespace quiv {

class Dialogs;
class DataServerError;

// The data server: the business database of one connection record.
class clsDataServer
{
public:
    static inline const QString kSource = QStringLiteral("QUIVDataServer");

    clsDataServer();
    ~clsDataServer();
    clsDataServer(const clsDataServer &) = delete;
    clsDataServer &operator=(const clsDataServer &) = delete;

    // Connection record
    void Set_SysID(long lngSysID = 1);
    void Check_SysID();
    long sysID() const { return m_sysID; }
    bool OpenCon_Data();
    QString Connect_String() const { return m_clientConnect; }
    QString StoredRev() const { return m_storedRev; }
    QString StoredPath() const { return m_storedPath; }
    // Business connection string of the record (`FileDSNPath`;`DBPath`;`Provider`).
    QString businessConnectString() const { return m_businessConnect; }
    QString systemConnectString() const { return m_sysConnect; }

    // Recordsets and statements
    bool GetRst_Static(const QString &strSQL, Recordset &rstData);
    bool Execute_SQL(const QString &strSQL);
    bool GetRst_Edit(const QString &strRefName, Variant &strRefNo);
    Variant Delay();

    // Single-record write
    Variant PutRst(const QString &strSQL, const FieldList &varFields, int intFields,
                   const QString &strEditMode, const QStringList &strKeyFields = {},
                   int intKeyFields = 0, QList<Variant> *varKeyFields = nullptr);

    // SQL literal members and small utilities
    QString SQLIif(const QString &strIf, const QString &strThen, const QString &strElse) const;
    QString SQLDate(const QDateTime &dateIn, bool IncludeTime = false) const;
    QString SQLDate(const QDate &dateIn, bool IncludeTime = false) const;
    QString SQLFormat(const QString &strToFormat, const QString &strFormatType) const;
    QString SQLHourMin(const QString &DateField, const QString &InFunction) const;
    short SQLBoolean(bool booVar) const { return booVar ? 1 : 0; }
    QString SQLBit(const QString &strVariable) const;
    QString SQLTitle(const QString &strTitle) const;
    // 'text' with apostrophes doubled.
    QString SQLText(const QString &strText) const;
    QString CreateGUID() const;
    bool ValidEmail(const QString &strCheck) const;

    // Record locks
    Variant RecordLockAdd(const QString &strTable, QString &strUserName,
                          const QString &strKeyField1, const QString &strKeyField2 = {},
                          const QString &strKeyField3 = {});
    Variant RecordLockRemove(const QString &strTable, const QString &strUserName = {},
                             const QString &strKeyField1 = {}, const QString &strKeyField2 = {},
                             const QString &strKeyField3 = {});

    // Reference numbers
    bool Get_NewRef(const QString &strRefName, Variant &strRefNo);

    // The open business connection; raises when there is none. Multi-statement operations run in
    // a Transaction on it.
    PgConnection &connection();
    bool isOpen() const;

    // Questions and notices of the members.
    Dialogs &dialogs() const;
    void setDialogs(Dialogs *d) { m_dialogs = d; }

    // The shared work recordset slot.
    Recordset &workRecordset() { return m_work; }

private:
    QString Get_LocationName(long lngLocationID);
    bool attempt(const QString &label, const QString &connect, DataServerError *failure);

    long m_sysID = 0;
    QString m_sysConnect;
    QString m_provider;
    QString m_businessConnect;
    QString m_clientConnect;
    QString m_storedPath;
    QString m_storedRev;
    std::shared_ptr<PgConnection> m_conn;
    Recordset m_work;
    Dialogs *m_dialogs = nullptr;
};

} // namespace quiv
