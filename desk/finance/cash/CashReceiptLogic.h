#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"
#include "desk/finance/cash/CashDesk.h"
#include "grid/GridFwd.h"
#include "platform/money/Money.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quiv::desk::common {
struct Services;
}

namespace quiv::desk::finance::cash {

struct CashServices : CashDesk
{
    bool transDatesOverride = false;
    QDate today;
    // The shared pick list: the chosen row's key, 0 when the user chose none.
    std::function<long(const QString &name, const QString &sql)> pickList;
};

// One distribution row of the check: a row of tblOrderPayments.
struct PaymentRow
{
    long paymentID = 0;
    long orderID = 0;
    QString orderRef;
    Money discount;
    Money amount;
    QString arAccount;
    QString comment;
};

enum class CashReceiptMode { AddNew, Update };

// The check the Cash Receipt form edits: its deposit, number, amount and agency, the accounts,
// whether it changed and what of its header still takes input.
struct CashReceiptDraft
{
    QString depositRef;
    QDate depositDate;
    QString checkNo;
    Money checkAmount;
    long agencyID = 0;
    QString agencyName;
    QString agencyRef;
    QString cashAccount;
    QString arAccount;
    CashReceiptMode editMode = CashReceiptMode::AddNew;
    bool changed = false;
    bool headerLocked = false;
    bool newDeposit = false; // its reference and date are still typed
    bool newCheckVisible = true;
};

// The Cash Receipt form without its widgets: one check of one bank deposit, its distribution
// over the agency's invoices, automatic application and the balance rule. Every write of rows
// and payment sums is one transaction; the check is held under a record lock while it is open.
class CashReceiptLogic
{
public:
    using ListRow = QHash<QString, Variant>; // cells of a row of the cash-receipts list
    using Mode = CashReceiptMode;

    explicit CashReceiptLogic(CashServices s);
    ~CashReceiptLogic();
    CashReceiptLogic(const CashReceiptLogic &) = delete;
    CashReceiptLogic &operator=(const CashReceiptLogic &) = delete;

    clsDataServer &data() const { return *m_s.data; }
    Dialogs &dialogs() const { return *m_s.dialogs; }

    // Column keys of the distribution grid.
    static const QString kOrderRef, kAmount, kDiscount, kARAccount, kGrant, kProject, kComment;

    // Opens the form for a list row or the verb "New..."; false (after its message) when it
    // must not open.
    bool Pop_frmForm(const QString &passSelected, const ListRow &row);
    // Starts the next check of the same deposit.
    void Add_NewCheck();
    // Closes: false when the check does not balance (the form stays open).
    bool close();

    // Header. The agency by its reference (the shared agency look-up), "I" + an invoice
    // reference or "?" (the pick list); false with the look-up's message. A reference found
    // while the check is unchanged (loaded or balanced, nothing typed since) applies nothing.
    bool setAgency(const QString &reference);
    // Shows the agency of a key as the check's agency; false after "Agency ID .. does not
    // exist.".
    bool Show_Agency(long key);
    // The check without agency: misc cash.
    void setMiscCash();
    bool Validate_Check();
    // The deposit reference box is left: not empty, not beginning with "NEW".
    bool checkDepositRef(const QString &text);
    // The date picker is left: a date outside the open period is refused and becomes today.
    bool checkDepositDate(QDate &date);
    // Whether the deposit date lies outside the open period for this user, by the period as it
    // stands; `held`: inside a write's transaction, which then holds the period.
    bool outsidePeriod(const QDate &date, bool held = false);

    // The check's unposted rows, read again: a row written to an order of a child agency
    // (which the check may pay) is no longer among them.
    void Load_DisbursementGrid();
    const QList<PaymentRow> &rows() const { return m_rows; }
    // The check amount less the distribution.
    Money remainder() const;
    Money dayTotal();

    // The invoice rules for what was typed or chosen in the order column: a reference first,
    // then an order key (`byKey`: the key alone). Writes the row, or changes the order of the
    // row `paymentID`: `amount` 0 takes what the order and the remainder allow.
    bool applyToInvoice(const QString &typed, Money amount = Money(), long paymentID = 0,
                        bool byKey = false);
    // Spreads the remainder over the open invoices, oldest pickup first; true when it wrote.
    // A check without an agency has nothing applied, its invoice list read again and counts as
    // changed.
    bool Auto_Apply();
    // The remainder as one misc-cash row (a check without agency).
    bool placeMiscCash(const QString &arAccount);
    // The remainder in one row: a credit on a new order of the agency, or misc cash.
    bool Place_Remainder(const QString &arAccount = {});
    // Changes a row's amount; money rounded to the cent, half to even.
    bool setAmount(long paymentID, Money amount);
    // Changes a row's discount, comment, account, grant or project (grid column keys).
    bool setField(long paymentID, const QString &key, const Variant &value);
    // The deposit slip's selection: the 'CR' lines staged for this deposit reference on the
    // deposit's day, to its last second.
    QString depositSlipFormula() const;
    // Deletes the check's unposted rows and recomputes their orders.
    bool deleteCheck();
    // The balance rule: the distribution equals the check amount; payment sums recomputed.
    bool Check_Balance();

    // ---- the distribution grid: one row per unposted payment row of the check
    grid::EditableTreeModel &grid() const { return *m_grid; }
    // A new row for the user to fill; invalid when the check header is incomplete.
    QModelIndex addDisbursement(bool miscCash = false);
    // A cell typed or picked in the grid; false keeps the cell as it was.
    bool editCell(const QModelIndex &row, const QString &key, const Variant &value);
    // The row is left: a new misc-cash row with an amount is written, an empty new row dropped;
    // false (after a message) keeps the user in it.
    bool leaveRow(const QModelIndex &row);
    // "D" in the discount column: asks, then the order's discount and what is left to pay.
    bool discountPrompt(const QModelIndex &row);
    // "?" in the order column: the agency's invoices in the pick list.
    bool pickInvoice(const QModelIndex &row);
    // Ledger accounts, grants and projects are offered (the ledger in use).
    bool ledgerLists() const { return m_ledger; }
    bool grantsProjects() const { return m_grantsProjects; }
    // The window's caption: "Cash Receipt Account: " + the cash account, with " - " + its
    // description when the table of cash accounts knows it.
    QString caption() const;

    const CashReceiptDraft &draft() const { return m_draft; }
    // The header as the user typed it. Another date, check number or amount changes the check;
    // the deposit reference does not.
    void setDepositRef(const QString &ref) { m_draft.depositRef = ref; }
    void setDepositDate(const QDate &date) { changeTo(m_draft.depositDate, date); }
    void setCheckNo(const QString &checkNo) { changeTo(m_draft.checkNo, checkNo); }
    void setCheckAmount(Money amount) { changeTo(m_draft.checkAmount, amount); }
    // The agency box was typed in.
    void markChanged() { m_draft.changed = true; }
    void setCashAccount(const QString &account) { m_draft.cashAccount = account; }
    // The check's agency by its key alone; its name and reference stay as they are.
    void setAgencyID(long agencyID) { m_draft.agencyID = agencyID; }
    // The check counts as unchanged, as after a load.
    void markUnchanged() { m_draft.changed = false; }
    // A deposit stored without its cash account, or rows applied to invoices without their
    // receivables account, take the warehouse's accounts as they stand now; false after naming
    // the warehouse's account that is still empty.
    bool takeMissingAccounts();

private:
    // A write the check's state refuses: its message, told once the transaction is over.
    struct Refused
    {
        QString text;
    };

    template<class T>
    void changeTo(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        m_draft.changed = true;
    }
    PgConnection &c() const;
    // An account the warehouse lacks, asked for; empty when the user gave none.
    std::optional<QString> askAccount(const QString &title, const QString &kind);
    bool chooseCashAccount();
    bool Add_NewOrder();
    void setUpGrid();
    void bindGrid();
    void Load_OrderGrid();
    long rowPayment(const QModelIndex &row) const;
    Money pendingAmount() const;
    Dialogs &dlg() const;
    bool lockCheck();
    void releaseLock();
    // OrderID, Amount and Discount of a row of the check not posted yet; raises when it was
    // posted or deleted meanwhile.
    Recordset unpostedRow(long paymentID);
    // The check's rows as they stand, with every row written since the check was loaded: a
    // row paying a child agency's invoice stays in the distribution until it is loaded again.
    void readRows();
    // The rows written since the check was loaded, as an array literal of their keys.
    QString keptRows() const;
    common::Services commonServices() const;
    long insertRow(long orderID, Money amount, Money discount, const QString &arAcct);
    // Refuses (raising) a row that would reach no ledger account: the deposit without its cash
    // account, an invoice's row without its receivables account.
    void refuseBlankAccounts(long orderID, const QString &arAcct);
    // The message for the empty account `column` of warehouse `warehouseID`.
    QString missingAccountText(const QString &column, long warehouseID);
    // Refuses (raising) a write of a check that is on a deposit slip being posted; the first step
    // of every transaction that writes the check's rows.
    void refuseWhileOnSlip();
    // One transaction that writes the check's rows, refused while the check is on a slip being
    // posted; a refusal or failure is told, and false.
    bool writeOffSlip(const std::function<void()> &work);
    // One transaction of row writes and payment sums; then the rows are read again.
    bool writeRows(const std::function<void()> &work);

    CashServices m_s;
    CashReceiptDraft m_draft;
    QList<PaymentRow> m_rows;
    QList<long> m_kept; // keys of the rows in the distribution since it was loaded
    std::unique_ptr<grid::EditableTreeModel> m_grid;
    bool m_ledger = false;
    bool m_grantsProjects = false;
    QString m_lockKey;
};

} // namespace quiv::desk::finance::cash
