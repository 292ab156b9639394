#include "dataserver/DataServerCore.h"

#include "dataserver/ConnectionSecurity.h"
#include "dataserver/ConnectionString.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PutRst.h"
#include "dataserver/RecordLocks.h"
#include "dataserver/ServerBasics.h"
#include "dataserver/SharedConnections.h"
#include "dataserver/SqlLiteral.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/Paths.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <mutex>
#include <optional>
#include <utility>

namespace quiv {

// A connection record read once and handed to the next reader of the same record over the same
// system database within the same start-up scope; any later reader reads it again.
struct HandedSystemRecord
{
    quint64 scope = 0;
    QString systemConnect;
    long sysID = 0;
    Recordset record;

    bool fits(const QString &connect, long id) const
    {
        return scope != 0 && scope == connectionScopeId() && systemConnect == connect
               && sysID == id;
    }
};

namespace {

const QString kLogFile = QStringLiteral("QUIVdebug.txt");
const QString kIniFile = QStringLiteral("quivconsole.ini");

// The connection log holds one line: the latest attempt, passwords masked, readable by its owner
// alone (it names the server, the database and the user). Writing it is a courtesy; a read-only
// folder must not stop a connection.
void writeDebugLog(const QString &label, const QString &connect)
{
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QString dir = paths::userStateDir();
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + kLogFile);
    // Written over where it stands and cut to its line, not emptied first: a file emptied and
    // written again is sent to the disk at its closing, and the next start that empties it
    // would wait for that write.
    if (!f.open(QIODevice::ReadWrite | QIODevice::Text, ownerOnly))
        return;
    // A log written before keeps the permissions it had: made the owner's only before it is
    // written again.
    if (!f.setPermissions(ownerOnly))
        return;
    const QByteArray line = (nowLocal().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                             + QLatin1String(" Trying with ") + label
                             + QLatin1String(" and DBPath='") + ConnectionString::masked(connect)
                             + QLatin1String("'\n"))
                                .toUtf8();
    f.write(line);
    f.resize(line.size());
}

// First line of a connection file; false when the file is missing or unreadable.
bool readFirstLine(const QString &path, QString &line, QString *error = nullptr)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    line = QString::fromUtf8(f.readLine()).trimmed();
    return true;
}

QString textOf(const Recordset &r, const QString &column)
{
    return requiredField(r, column, DataServerCore::kSource).toString();
}

QString nullAsEmpty(const Recordset &r, const QString &column)
{
    return r.Fields(column).toString();
}

// `FileDSNPath`;`DBPath`;`Provider` of a connection record.
QString businessConnectOf(const Recordset &record)
{
    return nullAsEmpty(record, QStringLiteral("FileDSNPath")) + QLatin1Char(';')
           + nullAsEmpty(record, QStringLiteral("DBPath")) + QLatin1Char(';')
           + textOf(record, QStringLiteral("Provider"));
}

// `ClientFileDSNPath`;`ClientDBPath`;`Provider` of a connection record, without the
// workstation's user.
QString recordClientConnectOf(const Recordset &record)
{
    return nullAsEmpty(record, QStringLiteral("ClientFileDSNPath")) + QLatin1Char(';')
           + nullAsEmpty(record, QStringLiteral("ClientDBPath")) + QLatin1Char(';')
           + nullAsEmpty(record, QStringLiteral("Provider"));
}

const QString kSystemRecord = QStringLiteral("SELECT * FROM tblSystem1 WHERE SysID = $1");

// The one start-up's worker read ahead; written by that worker, taken on the start-up's thread.
std::mutex g_aheadMutex;
std::optional<HandedSystemRecord> g_recordAhead;

std::optional<Recordset> takeRecordAhead(const QString &connect, long sysID)
{
    const std::lock_guard<std::mutex> lock(g_aheadMutex);
    std::optional<HandedSystemRecord> ahead = std::exchange(g_recordAhead, std::nullopt);
    if (!ahead || !ahead->fits(connect, sysID))
        return std::nullopt;
    return std::move(ahead->record);
}

struct RefKind
{
    const char *name;
    const char *counter;
    const char *begin; // nullptr: the counter is its own begin value
    const char *ownerTable;
    const char *ownerColumn;
    bool ownerIsText;
};

const RefKind kRefKinds[] = {
    {"DONOR", "DonorRef", "DonorRefBegin", "tblDonor", "DonorRef", true},
    {"RECEIPT", "ReceiptRef", "ReceiptRefBegin", "tblLog", "LogRef", true},
    {"AGENCY", "AgencyRef", "AgencyRefBegin", "tblAgency", "AgencyRef", true},
    {"ORDER", "OrderRef", "OrderRefBegin", "tblOrder", "OrderRef", true},
    {"GRANT", "GrantRef", "GrantRefBegin", "tblGrant", "GrantRef", true},
    {"PRODUCT", "ProductRef", "ProductRefBegin", "tblProduct", "ProductRef", true},
    {"PALLETID", "PalletID", nullptr, "tblLogDetDet", "PalletID", false},
    {"OPALLETID", "OBPalletID", nullptr, "tblOBPallet", "OBPalletID", false},
    {"RO", "RORef", nullptr, "tblRO", "RORef", true},
    {"TRANSFER", "TransferRef", nullptr, "tblLogTransfer", "TransferRef", true},
};

} // namespace

DataServerCore::DataServerCore() = default;

DataServerCore::~DataServerCore()
{
    // Ending the object never raises.
    try {
        m_work.close();
        m_counters.reset();
        m_conn.reset(); // closes it unless start-up shares it still
    } catch (const std::exception &e) {
        qWarning().noquote() << kSource << "closing:" << QString::fromUtf8(e.what());
    }
}

void DataServerCore::Set_SysID(long lngSysID) { m_sysID = lngSysID == 0 ? 1 : lngSysID; }

void DataServerCore::Check_SysID()
{
    if (m_sysID == 0)
        Set_SysID(1);
}

bool DataServerCore::attempt(const QString &label, const QString &connect, DataServerError *failure)
{
    writeDebugLog(label, connect);
    if (connect.isEmpty()) {
        *failure = DataServerError(err::ConnectionFailed, kSource,
                                   QStringLiteral("The connection string is empty."));
        return false;
    }
    try {
        m_sysConnect = connect;
        m_handed.reset();
        const std::shared_ptr<PgConnection> sys = openShared(connect, 0);
        Check_SysID();
        // The worker that opened the session ahead has read the record over it already.
        std::optional<Recordset> ahead = takeRecordAhead(connect, m_sysID);
        m_work = ahead ? std::move(*ahead) : sys->query(kSystemRecord, {qint64(m_sysID)});
        if (m_work.eof())
            throw DataServerError(err::NoCurrentRecord, kSource,
                                  QStringLiteral("There is no connection record %1 in "
                                                 "tblSystem1.")
                                      .arg(m_sysID));
        m_provider = textOf(m_work, QStringLiteral("Provider"));
        m_businessConnect = ConnectionString::withUserOf(businessConnectOf(m_work), connect);
        m_clientConnect = ConnectionString::withUserOf(
            nullAsEmpty(m_work, QStringLiteral("ClientFileDSNPath")) + QLatin1Char(';')
                + nullAsEmpty(m_work, QStringLiteral("ClientDBPath")) + QLatin1Char(';')
                + m_provider,
            connect);
        m_storedPath = textOf(m_work, QStringLiteral("EXEPath"));
        m_storedRev = textOf(m_work, QStringLiteral("CurrentVersion"));
        m_handed = std::make_unique<HandedSystemRecord>(
            HandedSystemRecord{connectionScopeId(), connect, m_sysID, m_work});

        m_counters.reset();
        m_conn.reset();
        m_conn = openShared(m_businessConnect, 0);
        return true;
    } catch (const DataServerError &e) {
        *failure = e.withSource(kSource);
        return false;
    }
}

bool DataServerCore::OpenCon_Data()
{
    DataServerError failure(0, kSource, QString());

    // A system database reached that lacks the connection record is the cause worth telling
    // when no connection file is left to try: the missing file is only the last place looked.
    std::optional<DataServerError> noRecord;
    const auto noteNoRecord = [&] {
        if (failure.number() == err::NoCurrentRecord)
            noRecord = failure;
    };

    const QString registry = storedSystemConnect();
    if (attempt(QStringLiteral("Registry Entry"), registry, &failure))
        return true;
    noteNoRecord();
    // A server whose certificate does not verify may be another's: no other source, which may
    // check less, gets a try, and libpq's reason is what the caller shows. A server that wants
    // TLS is told as such, not as the failure of a source tried after it.
    if (isCertificateFailure(failure) || isRefusedWithoutTls(failure))
        throw failure;

    // The program's own file: beside it in a build tree, in the user's config folder when it is
    // installed.
    QString line;
    const QStringList own = paths::connectionFiles(paths::programDir()).mid(0, 2);
    for (const QString &file : own) {
        if (!QFileInfo::exists(file))
            continue;
        if (readFirstLine(file, line) && !line.isEmpty()
            && attempt(QStringLiteral("App Path"), line, &failure))
            return true;
        if (isCertificateFailure(failure) || isRefusedWithoutTls(failure))
            throw failure;
        noteNoRecord();
        break;
    }

    const QString fixed = paths::systemConfigDir() + QLatin1Char('/') + kIniFile;
    QString fileError;
    const bool read = readFirstLine(fixed, line, &fileError);
    if ((!read || line.isEmpty()) && noRecord)
        throw *noRecord;
    if (!read)
        throw DataServerError(53, kSource,
                              QStringLiteral("File not found: %1 (%2)").arg(fixed, fileError));
    if (line.isEmpty())
        throw DataServerError(
            err::InvalidProcedureCall, kSource,
            QStringLiteral("The connection file %1 holds no connection string.").arg(fixed));
    if (attempt(QStringLiteral("Hard Coded Path"), line, &failure))
        return true;
    throw failure;
}

void DataServerCore::openAhead(const StartUpReads &reads)
{
    openAhead(storedSystemConnect(), reads);
}

void DataServerCore::openAhead(const QString &systemConnect, const StartUpReads &reads,
                               bool recordClient)
{
    {
        const std::lock_guard<std::mutex> lock(g_aheadMutex);
        g_recordAhead.reset();
    }
    const quint64 scope = connectionScopeId();
    const QStringList business = reads.business;
    quiv::openAhead(
        {systemConnect, reads.system}, 0,
        [scope, systemConnect, business, recordClient](PgConnection &sys) {
            const Recordset record = sys.query(kSystemRecord, {qint64(1)});
            {
                const std::lock_guard<std::mutex> lock(g_aheadMutex);
                g_recordAhead = HandedSystemRecord{scope, systemConnect, 1, record};
            }
            QList<AheadSession> sessions;
            if (record.eof())
                return sessions;
            sessions.append(
                {ConnectionString::withUserOf(businessConnectOf(record), systemConnect), business});
            const QString client = recordClientConnectOf(record);
            if (recordClient && client != sessions.front().connectionString)
                sessions.append({client, {}});
            return sessions;
        });
}

std::optional<Recordset> DataServerCore::takeSystemRecord(const QString &systemConnect, long sysID)
{
    const std::unique_ptr<HandedSystemRecord> handed = std::move(m_handed);
    if (!handed || !handed->fits(systemConnect, sysID))
        return std::nullopt;
    return handed->record;
}

PgConnection &DataServerCore::connection()
{
    return heldConnection(m_conn, kSource, QStringLiteral("business"));
}

bool DataServerCore::isOpen() const { return m_conn && m_conn->isOpen(); }

Dialogs &DataServerCore::dialogs() const { return m_dialogs ? *m_dialogs : quiv::dialogs(); }

void DataServerCore::raiseWhenNested(const DataServerError &e)
{
    if (m_conn && m_conn->transactionDepth() > 0)
        throw e;
}

bool DataServerCore::GetRst_Static(const QString &strSQL, Recordset &rstData)
{
    return GetRst_Static(strSQL, rstData, {});
}

bool DataServerCore::GetRst_Static(const QString &strSQL, Recordset &rstData,
                                   const QList<Variant> &params)
{
    PgConnection &c = connection();
    try {
        rstData = c.query(strSQL, params);
        return true;
    } catch (const DataServerError &e) {
        // A second try is for a failure that passes (a lost connection, a deadlock) and only
        // for a statement that changes nothing: the first try may have done its work before it
        // failed. The second runs in a read-only transaction, which refuses any write; a
        // statement that writes gets the first failure. Inside the caller's transaction the work
        // so far is gone, so the failure goes to the caller.
        if (!e.isTransient() || c.transactionDepth() > 0)
            throw;
        try {
            Transaction readOnly(c);
            c.execute(QStringLiteral("SET TRANSACTION READ ONLY"));
            rstData = c.query(strSQL, params);
            readOnly.commit();
            return true;
        } catch (const DataServerError &second) {
            if (second.sqlState() == QLatin1String("25006"))
                throw e;
            throw;
        }
    }
}

bool DataServerCore::Execute_SQL(const QString &strSQL) { return Execute_SQL(strSQL, {}); }

bool DataServerCore::Execute_SQL(const QString &strSQL, const QList<Variant> &params)
{
    return underSource(kSource, [&] {
        connection().execute(strSQL, params);
        return true;
    });
}

bool DataServerCore::GetRst_Edit(const QString &, Variant &) { return false; }

Variant DataServerCore::Delay()
{
    // Until the next whole second after the rounded current second: half a second to one and a
    // half, worked out once so that midnight changes nothing. The thread's events go on
    // meanwhile (the window repaints); a thread without an event loop simply waits.
    const int ms = QTime::currentTime().msecsSinceStartOfDay();
    const int wait = ((ms + 500) / 1000 + 1) * 1000 - ms;
    if (QCoreApplication::instance() && QThread::currentThread()->eventDispatcher()) {
        QEventLoop loop;
        QTimer::singleShot(wait, &loop, &QEventLoop::quit);
        loop.exec();
    } else {
        QThread::msleep(wait);
    }
    return Variant();
}

Variant DataServerCore::PutRst(const QString &strSQL, const FieldList &varFields, int intFields,
                               const QString &strEditMode, const QStringList &strKeyFields,
                               int intKeyFields, QList<Variant> *varKeyFields)
{
    return underSource(kSource, [&] {
        return putRecord(connection(), kSource, strSQL, varFields, intFields, strEditMode,
                         strKeyFields, intKeyFields, varKeyFields);
    });
}

QString DataServerCore::SQLIif(const QString &strIf, const QString &strThen,
                               const QString &strElse) const
{
    return QLatin1String("(CASE WHEN ") + strIf + QLatin1String(" THEN ") + strThen
           + QLatin1String(" ELSE ") + strElse + QLatin1String(" END)");
}

QString DataServerCore::SQLDate(const QDateTime &dateIn, bool IncludeTime) const
{
    return IncludeTime ? sql::dateTime(dateIn) : sql::date(dateIn.date());
}

QString DataServerCore::SQLDate(const QDate &dateIn, bool IncludeTime) const
{
    return SQLDate(naiveDateTime(dateIn), IncludeTime);
}

QString DataServerCore::SQLFormat(const QString &strToFormat, const QString &strFormatType) const
{
    // Rounded to cents; no 8-digit ceiling, so a million still computes.
    if (strFormatType == QLatin1String("Money"))
        return QLatin1String("ROUND(CAST(") + strToFormat + QLatin1String(" AS NUMERIC), 2)");
    return {};
}

QString DataServerCore::SQLHourMin(const QString &DateField, const QString &InFunction) const
{
    if (InFunction == QLatin1String("HOUR"))
        return QLatin1String("CAST(EXTRACT(HOUR FROM ") + DateField
               + QLatin1String(") AS INTEGER)");
    if (InFunction == QLatin1String("MINUTE"))
        return QLatin1String("CAST(EXTRACT(MINUTE FROM ") + DateField
               + QLatin1String(") AS INTEGER)");
    return {};
}

QString DataServerCore::SQLBit(const QString &strVariable) const
{
    return strVariable + QLatin1String("*-1");
}

QString DataServerCore::SQLTitle(const QString &strTitle) const
{
    return sql::identifier(strTitle);
}

QString DataServerCore::SQLText(const QString &strText) const { return sql::text(strText); }

QString DataServerCore::CreateGUID() const
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

bool DataServerCore::ValidEmail(const QString &strCheck) const
{
    if (strCheck.contains(QLatin1Char('"')) || strCheck.contains(QLatin1String("..")))
        return false;
    static const QString forbidden = QStringLiteral("!#$%^&*()=+{}[]|\\;:'/?>,< ");
    for (QChar c : forbidden)
        if (strCheck.contains(c))
            return false;
    const int at = strCheck.indexOf(QLatin1Char('@'));
    if (at <= 0)
        return false;
    const QString domain = strCheck.mid(at + 1);
    if (domain.contains(QLatin1Char('@')))
        return false;
    const int dot = domain.indexOf(QLatin1Char('.'));
    if (dot < 0 || dot + 1 >= domain.size())
        return false;
    return !domain.startsWith(QLatin1Char('.'));
}

Variant DataServerCore::RecordLockAdd(const QString &strTable, QString &strUserName,
                                      const QString &strKeyField1, const QString &strKeyField2,
                                      const QString &strKeyField3)
{
    QString cleared;
    retryFailedReleases();
    const bool taken = underSource(kSource, [&] {
        return takeRecordLock(connection(), strTable, strUserName, strKeyField1, strKeyField2,
                              strKeyField3, &cleared);
    });
    tellLockCleared(cleared);
    return Variant(taken);
}

QString DataServerCore::liveLockHolder(const QString &strTable, const QString &strKeyField1,
                                       const QString &strExceptUser)
{
    const LiveLock found = underSource(kSource, [&] {
        return quiv::liveLockHolder(connection(), strTable, strKeyField1, strExceptUser);
    });
    tellLockCleared(found.cleared);
    return found.holder;
}

QString DataServerCore::liveLockHolder(const QString &strTable, const QString &strKeyField1,
                                       const QList<PgConnection::Statement> &then,
                                       QList<Recordset> &thenRows)
{
    const LiveLock found = underSource(kSource, [&] {
        return quiv::liveLockHolder(connection(), strTable, strKeyField1, then, thenRows);
    });
    tellLockCleared(found.cleared);
    return found.holder;
}

void DataServerCore::tellLockCleared(const QString &cleared)
{
    if (cleared.isEmpty())
        return;
    // Only once the clearing is stored: a transaction that rolls back has put the lock back.
    Dialogs *shown = &dialogs();
    connection().afterCommit([shown, cleared] {
        shown->inform(QStringLiteral("The lock of %1 on this record was cleared: that "
                                     "workstation is no longer connected.")
                          .arg(cleared),
                      {}, Dialogs::Icon::Information);
    });
}

Variant DataServerCore::RecordLockRemove(const QString &strTable, const QString &strUserName,
                                         const QString &strKeyField1, const QString &strKeyField2,
                                         const QString &strKeyField3)
{
    // Once more after a failure (a lost connection is opened again by the second try); a lock
    // left behind would keep everyone else out, so its holder is told, and it is given back again
    // at this data server's next lock call.
    retryFailedReleases();
    for (int attempt = 1;; ++attempt) {
        try {
            removeRecordLocks(connection(), strTable, strUserName, strKeyField1, strKeyField2,
                              strKeyField3);
            return Variant(true);
        } catch (const DataServerError &e) {
            if (attempt < 2 && (!m_conn || m_conn->transactionDepth() == 0))
                continue;
            raiseWhenNested(e);
            m_failedReleases.append(
                {strTable, strUserName, strKeyField1, strKeyField2, strKeyField3});
            dialogs().inform(QStringLiteral("The record lock could not be released (%1). It is "
                                            "released again with this workstation's next record "
                                            "lock, and another user takes it over once this "
                                            "workstation's connection is gone.")
                                 .arg(e.description()),
                             {}, Dialogs::Icon::Warning);
            return Variant(false);
        }
    }
}

void DataServerCore::retryFailedReleases()
{
    if (m_failedReleases.isEmpty() || !m_conn || m_conn->transactionDepth() > 0)
        return;
    QList<LockKey> still;
    for (const LockKey &k : std::as_const(m_failedReleases)) {
        try {
            removeRecordLocks(*m_conn, k.table, k.user, k.key1, k.key2, k.key3);
        } catch (const DataServerError &) {
            still.append(k); // told once already; tried again at the next call
        }
    }
    m_failedReleases = still;
}

bool DataServerCore::Get_NewRef(const QString &strRefName, Variant &strRefNo)
{
    const QStringList refs = Get_NewRefs(strRefName, 1);
    strRefNo = Variant(refs.isEmpty() ? QStringLiteral("NoRef") : refs.first());
    return true;
}

QStringList DataServerCore::Get_NewRefs(const QString &strRefName, int count)
{
    const RefKind *kind = nullptr;
    for (const RefKind &k : kRefKinds)
        if (strRefName == QLatin1String(k.name))
            kind = &k;
    if (!kind)
        throw DataServerError(err::InvalidProcedureCall, kSource,
                              QStringLiteral("Unknown reference kind '%1'.").arg(strRefName));
    if (count <= 0)
        return {};

    const QString counter = QLatin1String(kind->counter);
    const QString begin = kind->begin ? QLatin1String(kind->begin) : counter;
    // One atomic statement takes the numbers from the one settings row; numbers already used
    // in the owner table are skipped by taking as many more. With a second settings row
    // nothing is taken: which counter is the right one cannot be told.
    // The counter and its start are columns of the fixed list above; $1 is how many to take.
    const QString take =
        sql::compose(QStringLiteral("UPDATE tblFoodBank SET %1 = CASE WHEN %1 IS NULL THEN NULL "
                                    "WHEN %2 = -1 THEN %1 "
                                    "ELSE GREATEST(%1, %2) + $1::integer END "
                                    "WHERE (SELECT count(*) FROM tblFoodBank) = 1 "
                                    "RETURNING %1, %2, %1 IS NULL"),
                     {counter, begin});
    // A reference column is citext: the number is compared as one, so that the column's index
    // finds it (compared as text, every reference of the table would be read).
    const QString used =
        sql::compose(QStringLiteral("SELECT n FROM unnest($1::bigint[]) AS u(n) WHERE EXISTS "
                                    "(SELECT 1 FROM %1 WHERE %2 = u.n%3) ORDER BY n"),
                     {QLatin1String(kind->ownerTable), QLatin1String(kind->ownerColumn),
                      kind->ownerIsText ? QStringLiteral("::text::citext") : QString()});
    QStringList refs;
    try {
        PgConnection &c = connection();
        while (refs.size() < count) {
            const int wanted = count - int(refs.size());
            m_work = takeCounter(take, counter, wanted);
            if (m_work.eof()) {
                const qint64 rows =
                    c.query(QStringLiteral("SELECT count(*) FROM tblFoodBank")).Fields(0).toLong();
                if (rows > 1)
                    throw DataServerError(err::InvalidProcedureCall, kSource,
                                          QStringLiteral("tblFoodbank holds %1 settings rows; "
                                                         "it must hold one. No reference number "
                                                         "was taken.")
                                              .arg(rows));
                throw DataServerError(err::NoCurrentRecord, kSource,
                                      QStringLiteral("Cannot find a valid tblFoodbank record"));
            }
            if (m_work.Fields(2).toBool() || m_work.Fields(1).isNull())
                throw DataServerError(err::InvalidUseOfNull, kSource,
                                      QStringLiteral("Invalid use of Null (%1)").arg(counter));
            if (m_work.Fields(1).toLong() == -1)
                return {}; // numbered by hand
            const qint64 last = m_work.Fields(0).toLong();
            QStringList taken;
            for (qint64 n = last - wanted + 1; n <= last; ++n)
                taken << QString::number(n);
            // On the business connection: its own transaction's records count as used too.
            m_work = c.query(used, {QLatin1Char('{') + taken.join(QLatin1Char(',')) + QLatin1Char('}')});
            for (; !m_work.eof(); m_work.MoveNext())
                taken.removeOne(QString::number(m_work.Fields(0).toLong()));
            refs += taken;
        }
        return refs;
    } catch (const DataServerError &e) {
        raiseAs(e, kSource);
    }
}

Recordset DataServerCore::takeCounter(const QString &take, const QString &counter, int count)
{
    PgConnection &c = connection();
    const QList<Variant> wanted{count};
    if (c.transactionDepth() == 0)
        return c.queryPrepared(take, wanted);
    // Inside a transaction the counter row would stay locked until that transaction ends, and
    // every other workstation's numbers would wait for it: the number is taken in a short
    // transaction of its own on a second session. A transaction that has itself written the
    // settings row (its lock shows as a row-level lock of the table) already holds the row:
    // taking the number there keeps it from waiting on itself.
    const bool holdsRow =
        c.queryPrepared(QStringLiteral(
                            "SELECT EXISTS (SELECT 1 FROM pg_locks WHERE pid = pg_backend_pid() "
                            "AND locktype = 'relation' AND relation = to_regclass('tblfoodbank') "
                            "AND mode NOT IN ('AccessShareLock'))"))
            .Fields(0)
            .toBool();
    if (holdsRow)
        return c.queryPrepared(take, wanted);
    Recordset taken;
    try {
        if (!m_counters) {
            m_counters = PgConnection::connect(c.connectionString());
            m_countersSession = 0;
        }
        // A wait that long means a transaction that holds the row for longer than a number
        // takes (one that wrote the settings row, perhaps waiting on this one): then the
        // number is taken where a deadlock can be seen, in the running transaction.
        // A session setting: set again on each session the connection opens.
        if (m_countersSession != m_counters->sessionNumber()) {
            m_counters->execute(QStringLiteral("SET lock_timeout = '5s'"));
            m_countersSession = m_counters->sessionNumber();
        }
        taken = m_counters->queryPrepared(take, wanted);
    } catch (const DataServerError &e) {
        if (e.sqlState() != QLatin1String("55P03"))
            throw;
        return c.queryPrepared(take, wanted);
    }
    // Should the transaction roll back, the number goes back too unless another workstation
    // has taken one since (then it stays a gap in the numbers).
    if (!taken.eof() && !taken.Fields(0).isNull() && !taken.Fields(1).isNull()
        && taken.Fields(1).toLong() != -1) {
        const QString giveBack = sql::compose(
            QStringLiteral("UPDATE tblFoodBank SET %1 = %1 - $2::integer WHERE %1 = $1"),
            {counter});
        c.onRollback([counters = m_counters, giveBack, n = taken.Fields(0).toLong(), count] {
            counters->query(giveBack, {n, count});
        });
    }
    return taken;
}

void DataServerCore::openAsWorkerOf(const DataServerCore &source, Dialogs &dialogs)
{
    heldConnection(source.m_conn, kSource, QStringLiteral("business"));
    m_sysID = source.m_sysID;
    m_sysConnect = source.m_sysConnect;
    m_provider = source.m_provider;
    m_businessConnect = source.m_businessConnect;
    m_clientConnect = source.m_clientConnect;
    m_storedPath = source.m_storedPath;
    m_storedRev = source.m_storedRev;
    m_dialogs = &dialogs;
    try {
        m_conn = PgConnection::connect(source.m_conn->connectionString());
    } catch (const DataServerError &e) {
        throw e.withSource(kSource);
    }
}

} // namespace quiv
