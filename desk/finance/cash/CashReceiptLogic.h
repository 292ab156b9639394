#pragma once

#include "dataserver/Variant.h"
#include "dataserver/grants/GrantMoney.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace quiv {
class clsDataServer;
class Dialogs;
class PgConnection;
} // namespace quiv

namespace quiv::desk::finance::cash {

using grants::Money;

struct CashServices
{
    clsDataServer *data = nullptr;
    Dialogs *dialogs = nullptr;
    QString userName;
    long warehouseID = 0;
    bool transDatesOverride = false;
    QDate today;
};

// One distribution row of the check: a row of tblOrderPayments.
struct PaymentRow
{
    long paymentID = 0;
    long orderID = 0;
    QString orderRef;
    Money discount = 0;
    Money amount = 0;
    QString arAccount;
    QString comment;
};

// The Cash Receipt form without its widgets: one check of one bank deposit, its distribution
// over the agency's invoices, automatic application and the balance rule. Every write of rows
// and payment sums is one transaction; the check is held under a record lock while it is open.
class CashReceiptLogic
{
public:
    using ListRow = QHash<QString, Variant>; // cells of a row of the cash-receipts list
    enum class Mode { AddNew, Update };

    explicit CashReceiptLogic(CashServices s);
    ~CashReceiptLogic();
    CashReceiptLogic(const CashReceiptLogic &) = delete;
    CashReceiptLogic &operator=(const CashReceiptLogic &) = delete;

    clsDataServer &data() const { return *m_s.data; }
    Dialogs &dialogs() const { return *m_s.dialogs; }

    // Opens the form for a list row or the verb "New..."; false (after its message) when it
    // must not open.
    bool Pop_frmForm(const QString &passSelected, const ListRow &row);
    // Starts the next check of the same deposit.
    void Add_NewCheck();
    // Closes: false when the check does not balance (the form stays open).
    bool close();

    // Header. The agency by its reference; false with the look-up's message.
    bool setAgency(const QString &reference);
    bool Validate_Check();
    bool outsidePeriod(const QDate &date);

    // The check's unposted rows, read again.
    void Load_DisbursementGrid();
    const QList<PaymentRow> &rows() const { return m_rows; }
    // The check amount less the distribution.
    Money remainder() const;
    Money dayTotal();

    // The invoice rules for what was typed or chosen in the order column: a reference first,
    // then an order key. Writes the row: `amount` 0 takes what the order and the remainder allow.
    bool applyToInvoice(const QString &typed, Money amount = 0);
    // Spreads the remainder over the open invoices, oldest pickup first.
    bool Auto_Apply();
    // The remainder as one misc-cash row (a check without agency).
    bool placeMiscCash(const QString &arAccount);
    // Changes a row's amount; money rounded to the cent, half to even.
    bool setAmount(long paymentID, Money amount);
    // Deletes the check's unposted rows and recomputes their orders.
    bool deleteCheck();
    // The balance rule: the distribution equals the check amount; payment sums recomputed.
    bool Check_Balance();

    QString depositRef;
    QDate depositDate;
    QString checkNo;
    Money checkAmount = 0;
    long agencyID = 0;
    QString agencyName;
    QString cashAccount;
    QString arAccount;
    Mode editMode = Mode::AddNew;
    bool changed = false;
    bool headerLocked = false;
    bool newCheckVisible = true;

private:
    PgConnection &c() const;
    Dialogs &dlg() const;
    bool lockCheck();
    void releaseLock();
    long insertRow(long orderID, Money amount, Money discount, const QString &arAcct);
    // One transaction of row writes and payment sums; then the rows are read again.
    bool writeRows(const std::function<void()> &work);

    CashServices m_s;
    QList<PaymentRow> m_rows;
    QString m_lockKey;
};

} // namespace quiv::desk::finance::cash
