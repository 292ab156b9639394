#pragma once

#include "dataserver/FieldList.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quiv {

class Dialogs;
class DataServerError;
struct HandedSystemRecord;

// What a caller that holds an order's lock read of it, so that its line sums leave out what has
// nothing to do on such an order: the credit memo's lines, the stamp of a confirmed order's
// stock, the food-box lines. Each true unless the caller knows otherwise.
// `lineHoldsStock`: the one line summed holds stock this transaction committed to it, so its
// sums are its stock's and the pricing of a line without stock is left out; false unless the
// caller knows.
struct OrderOfSums
{
    bool creditMemo = true;
    bool pickedUp = true;
    bool foodBoxLines = true;
    bool lineHoldsStock = false;
};

// The data server's own members over the business database of one connection record: the
// connection, statements, record locks, references, totals and prices. The label and stock
// members stand on it in their own libraries; clsDataServer (dataserver/facade/) gathers them.
class DataServerCore
{
public:
    static inline const QString kSource = QStringLiteral("QUIVDataServer");

    DataServerCore();
    // Virtual: the food-box stock routine finds the stock members of the data server it is given.
    virtual ~DataServerCore();
    DataServerCore(const DataServerCore &) = delete;
    DataServerCore &operator=(const DataServerCore &) = delete;

    // Connection record
    void Set_SysID(long lngSysID = 1);
    void Check_SysID();
    long sysID() const { return m_sysID; }
    bool OpenCon_Data();
    // For a start-up within a ConnectionScope: opens on a worker the two sessions that the
    // first OpenCon_Data of a new object asks for, the system database of the stored connection
    // string (or of `systemConnect`, the one start-up is about to store) and the business
    // database of connection record 1, and reads ahead over each the statements start-up will
    // read there (PgConnection::readAhead).
    struct StartUpReads
    {
        QStringList system;
        QStringList business;
    };
    static void openAhead(const StartUpReads &reads = {});
    // With `recordClient`, also the record's client session as the record gives it
    // (`ClientFileDSNPath`;`ClientDBPath`;`Provider`), over which the administration program's
    // check of the connection records reads the business database's settings row.
    static void openAhead(const QString &systemConnect, const StartUpReads &reads = {},
                          bool recordClient = false);
    QString Connect_String() const { return m_clientConnect; }
    QString StoredRev() const { return m_storedRev; }
    QString StoredPath() const { return m_storedPath; }
    // Business connection string of the record (`FileDSNPath`;`DBPath`;`Provider`).
    QString businessConnectString() const { return m_businessConnect; }
    QString systemConnectString() const { return m_sysConnect; }
    // The connection record the last OpenCon_Data connected with, once, for a reader within the
    // same start-up scope that would read the same record over the same system database; empty
    // otherwise, and for every later reader.
    std::optional<Recordset> takeSystemRecord(const QString &systemConnect, long sysID);

    // Recordsets and statements
    bool GetRst_Static(const QString &strSQL, Recordset &rstData);
    bool Execute_SQL(const QString &strSQL);
    // The same with the values of $1, $2, ... beside one statement's text.
    bool GetRst_Static(const QString &strSQL, Recordset &rstData, const QList<Variant> &params);
    bool Execute_SQL(const QString &strSQL, const QList<Variant> &params);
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
    // The user whose live lock keeps `strExceptUser` (anyone, when empty) from a record that the
    // caller checks without taking it; empty when none. A lock whose holder's session is gone is
    // cleared on the way, and the user told so once the running transaction has committed.
    QString liveLockHolder(const QString &strTable, const QString &strKeyField1,
                           const QString &strExceptUser = {});
    // The same for anyone, with reads of the caller's in the same round trip; their rows in
    // `thenRows`.
    QString liveLockHolder(const QString &strTable, const QString &strKeyField1,
                           const QList<PgConnection::Statement> &then, QList<Recordset> &thenRows);

    // Reference numbers
    bool Get_NewRef(const QString &strRefName, Variant &strRefNo);
    // `count` numbers of one kind at once, as many calls of Get_NewRef would give them (numbers
    // already used skipped); none when the kind is numbered by hand ("NoRef").
    QStringList Get_NewRefs(const QString &strRefName, int count);

    // ---- Stored totals, balances and prices (DataServerTotals.cpp, DataServerPrices.cpp)
    // A member touches any number of rows with a fixed number of statements; one that sends
    // several runs them in one Transaction (inside a caller's running one, a step of it).

    // Payments and balances
    bool Update_Sum_Payment(long OrderID);
    void Update_Order_Balance(long OrderID);
    bool Update_Agency_Balance(long AgencyID, long ParentAgencyID, QString &strSQL);
    bool Update_LogDetDet_PickedUp(const QString &strOrderLog, long ID);
    // Update_Agency_Balance for many agencies in one statement, each with its family's head
    // once; the agencies and heads locked first, in key order. Raises on failure.
    void updateAgencyBalances(const QList<qint64> &AgencyIDs);
    // Update_Order_Balance for many orders ($1 of each statement, an array of their keys): the
    // statements that write each order's balance and last payment from its stored totals, stamp
    // the stock of the picked-up ones and then write the balance and last payment of each
    // agency of a picked-up order (and its family's head) once. For a caller that sends them in
    // its own round trip, inside its transaction, with the agencies locked already.
    static QList<PgConnection::Statement> orderBalancesStatements(const QList<qint64> &OrderIDs);

    // Service fee (per pound) and purchase cost (per unit) of an order line; LogID 0: the stock
    // next in line to be committed.
    double Get_OrderServiceFee(const long &ServiceFeeID, const long &LogID, const long &ProductID,
                               const long &ProductCatID, const long &WarehouseID);
    double Get_OrderPurchCost(const long &AgencyMarkupID, const long &LogID, const long &ProductID,
                              const long &ProductCatID, const long &WarehouseID);

    // Order line totals; OrderDetID 0: every line of the order.
    bool Update_Sum_OrderDet(long OrderID, long OrderDetID = 0);
    // Update_Sum_OrderDet as a step that raises, followed in the same round trip by statements
    // of the caller's that read what the sums wrote; their rows, in order.
    // `availability`, when given, takes the place of the recompute of the line's product's
    // availability (a caller that moves it by the line's own change).
    // `order`: what the caller read of the order under its lock (see OrderOfSums).
    QList<Recordset>
    sumOrderDetThen(long OrderID, long OrderDetID, const QList<PgConnection::Statement> &then,
                    const std::optional<PgConnection::Statement> &availability = {},
                    const OrderOfSums &order = {});
    // Update_Sum_OrderDet for every line of many orders in one round trip, with the same
    // figures: the lines' sums, their products' availability once, the orders' totals and
    // balances, the stock of the picked-up ones stamped, then the balance and last payment of
    // each agency of a picked-up order (and its family's head) once, after all its orders. The
    // agencies are locked first; a caller that takes the orders' locks holds them already.
    // Raises on failure.
    void sumOrdersDet(const QList<qint64> &OrderIDs);

    // Receipt line cost, fee and donor values
    double Get_LogUnitCost(const long &lngProductID, const long &lngProductCatID,
                           long lngLogID = 0);
    double Get_LogServiceFee(long lngLogID, long lngProductID, long lngWarehouseID);
    double Get_DonorValuePerPound(long lngProductID, double &dblDonorValue);
    double Get_OrderDVPC(const long &lngLogID, const long &lngProductID,
                         const long &lngProductCatID, const long &lngWarehouseID);

    // Order misc charges
    bool Update_Sum_OrderMisc(long OrderID);
    void Update_MiscCostsByPercent(long lngOrderID, long lngProductCatID);
    short Update_MiscCostsByPercent2(long OrderID);
    long Get_OrderLines(const Variant &varOrderID);

    // Grant sums and balances; 0 means every grant, every allotment. The applied totals of the
    // grants and allotments in scope are summed again from the application rows, and each
    // Balance is the row's InitialGrant + AccumInterest less that total. Between recomputes the
    // writers of applications move the totals kept on the rows (SumApplied) by what they write.
    bool Update_Sum_Grant(const long &GrantID, const long &AgencyID);
    // The applied totals of a grant (0: of every grant) and of all its allotments summed again
    // from the application rows, and the balances from them; for the maintenance run.
    bool recomputeGrantTotals(long GrantID);
    bool Update_Sum_OrderGrant(long OrderID);

    // Receipt, donor and food-box totals
    bool Update_LastDonation(const long &lngDonorID);
    bool Update_Sum_LogDet(long LogID, long ProductID, long ProductCatID);
    // Update_Sum_FBO takes the stock lock of the order's box product, then the order and its
    // lines, as the stock members' lock order has it (DataServerStock.h).
    Variant Update_Sum_FBO(long &lngFBOID, const long &lngFBODetID = 0);

    // The client's food-box stock routine, run by Update_Sum_FBO for a completed order that has
    // no finished-box stock yet, with the data server that runs Update_Sum_FBO (its connection
    // and so its transaction: a caller's rollback takes the boxes back too) and copies of the
    // order key, pallet key 0 and the boxes to put into stock. Set once at start-up by the
    // client; the other programs leave it empty.
    using FoodBoxStockRoutine = std::function<void(DataServerCore &caller, long &lngFBOID,
                                                   long &lngPalletID, long &lngQuantity)>;
    static void setFoodBoxStockRoutine(FoodBoxStockRoutine routine);
    // ---- end of stored totals, balances and prices

    // The open business connection; raises when there is none. Multi-statement operations run in
    // a Transaction on it.
    PgConnection &connection();
    bool isOpen() const;

    // Questions and notices of the members.
    Dialogs &dialogs() const;
    void setDialogs(Dialogs *d) { m_dialogs = d; }
    // For a member that tells its own failure and returns false: inside a caller's transaction
    // the failure is raised again instead, so the whole operation rolls back and its caller
    // tells it once, after the rollback.
    void raiseWhenNested(const DataServerError &e);
    // The applied totals and balances of the grants and allotments in scope, from the rows.
    bool grantSums(long GrantID, long AgencyID);

    // The shared work recordset slot.
    Recordset &workRecordset() { return m_work; }

protected:
    // Makes this unopened data server a worker of `source`: the same connection record over
    // a business connection of its own, opened here; its members ask through `dialogs`.
    void openAsWorkerOf(const DataServerCore &source, Dialogs &dialogs);

private:
    bool attempt(const QString &label, const QString &connect, DataServerError *failure);
    void tellLockCleared(const QString &cleared);
    // A sum member's statements in one transaction of their own (a step of a caller's running
    // one): true when they committed. A failure inside a caller's transaction is raised again;
    // else it is told under the member's name ("Sum_Payment: " and the error) and gives false.
    bool summed(const QString &name, const std::function<void(PgConnection &)> &work);
    // Gives back the locks whose release failed before (a lost connection, a server restart);
    // outside a transaction, before each later lock call. One that fails again waits for the
    // next call.
    void retryFailedReleases();
    struct LockKey
    {
        QString table, user, key1, key2, key3;
    };
    QList<LockKey> m_failedReleases;
    // Runs a counter's update: at once outside a transaction, else in a short transaction of
    // its own, so the settings row is never held while the caller's work goes on; a number
    // of a transaction that rolls back is given back when it is still the counter's last.
    Recordset takeCounter(const QString &take, const QString &counter, int count = 1);
    // Update_Order_Balance's work inside the caller's transaction, its first statement sent in
    // one round trip after `before` (the caller's statements that lead up to it) and before
    // `after` (statements that read what it wrote), whose results it returns. The agency's
    // balance and last payment are recomputed when the order is confirmed or, unless the caller
    // says its change can touch no payment, always. With `lineTotals` the same statement first
    // sums the order's lines into its weight, cost and fee totals. The agency rows it writes are
    // locked first of all, before `before`; `mayBePickedUp` false (a caller that holds the order
    // and read it open) leaves that lock out when no payment changes.
    QList<Recordset> orderBalance(PgConnection &c, long OrderID,
                                  QList<PgConnection::Statement> before,
                                  const QList<PgConnection::Statement> &after,
                                  bool paymentsMayChange, bool lineTotals = false,
                                  bool mayBePickedUp = true);
    // Update_Sum_OrderDet's statements, with `then` in the same round trip; their results.
    QList<Recordset> sumOrderDet(PgConnection &c, long OrderID, long OrderDetID,
                                 const QList<PgConnection::Statement> &then,
                                 const std::optional<PgConnection::Statement> &availability = {},
                                 const OrderOfSums &order = {});

    long m_sysID = 0;
    QString m_sysConnect;
    QString m_provider;
    QString m_businessConnect;
    QString m_clientConnect;
    QString m_storedPath;
    QString m_storedRev;
    std::shared_ptr<PgConnection> m_conn;
    // The session that reference numbers are taken on while m_conn is inside a transaction;
    // opened at the first such number.
    std::shared_ptr<PgConnection> m_counters;
    quint64 m_countersSession = 0; // the session of m_counters its lock timeout is set on
    Recordset m_work;
    std::unique_ptr<HandedSystemRecord> m_handed;
    Dialogs *m_dialogs = nullptr;
};

} // namespace quiv
