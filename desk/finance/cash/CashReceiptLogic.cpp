/*
 * Spreads one check of a bank deposit over an agency's invoices or miscellaneous cash, as rows of
 * tblOrderPayments. Pop_frmForm fills m_draft for a new or existing check; the edits then run
 * inside writeOffSlip, deletion directly and the others by way of writeRows, which reads the
 * stored rows back into m_rows. m_kept holds the keys of rows that stay shown whatever their
 * agency or amount, and m_lockKey the record lock on the open check. Rows are stored as they are
 * entered, so Check_Balance only compares them with the check amount, and close() refuses to leave
 * an edited check that does not balance.
 */
#include "desk/finance/cash/CashReceiptLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/gl/CashPosting.h"
#include "dataserver/gl/GLLookups.h"
#include "dataserver/gl/GLStaging.h"
#include "desk/common/Lookups.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/SaveSettings.h"
#include "desk/common/Services.h"
#include "grid/EditableTreeModel.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"
#include "platform/ui/CommandGuard.h"
#include "reports/SelectionFormula.h"

namespace quiv::desk::finance::cash {
namespace {

using Icon = Dialogs::Icon;
const QString kLockTable = QStringLiteral("tblOrderPayments");

// The payment rows of a check changed, and with them the balances of its orders and agencies:
// the deposit, order and receivables lists read them again.
void paymentsChanged()
{
    common::recordChanged(kLockTable);
    common::recordChanged(QStringLiteral("tblOrder"));
    common::recordChanged(QStringLiteral("tblAgency"));
}

// Case matters here, while the checks on a typed deposit reference refuse "new" in any case, so no
// reference accepted there can be taken for this prefix.
bool startsNew(const QString &s) { return s.size() >= 3 && s.startsWith(QLatin1String("New")); }

// The check's own rows: its deposit, check number and agency (none: misc cash).
const char *const kCheckRows =
    "FROM tblOrderPayments p LEFT JOIN tblOrder o ON o.OrderID = p.OrderID "
    "WHERE p.PayDate::date = $1::date AND p.CheckNo = $2 AND p.DepositRef = $3 "
    "AND (($4 <> 0 AND o.AgencyID = $4) OR ($4 = 0 AND o.AgencyID IS NULL)) ";

} // namespace

CashReceiptLogic::CashReceiptLogic(CashServices s)
    : m_s(std::move(s)), m_grid(std::make_unique<grid::EditableTreeModel>())
{
    setUpGrid();
}

// releaseLock() catches database errors itself, so a failed removal does not throw out of the
// destructor.
CashReceiptLogic::~CashReceiptLogic() { releaseLock(); }

PgConnection &CashReceiptLogic::c() const { return m_s.data->connection(); }
Dialogs &CashReceiptLogic::dlg() const { return *m_s.dialogs; }

// The close date itself is already closed and the end date is still open. With a close date of
// January 31 and an end date of December 31, January 31 is refused, while February 1 and December
// 31 pass. A date that is not set puts no limit on its side. The held form is the one writeRows
// uses within its write; the screens' early checks use the plain read.
bool CashReceiptLogic::outsidePeriod(const QDate &date, bool held)
{
    if (m_s.transDatesOverride)
        return false;
    common::SaveSettings fb({QStringLiteral("TransCloseDate"), QStringLiteral("TransEndDate")});
    if (held)
        fb.hold(c());
    else
        fb.read(c());
    const QDate close = fb.date(QStringLiteral("TransCloseDate")).date();
    const QDate end = fb.date(QStringLiteral("TransEndDate")).date();
    return (close.isValid() && date <= close) || (end.isValid() && date > end);
}

// Handles three cases: a "New..." string starts a check, a deposit row without a check number adds
// a check to that deposit, and a row with one opens that check for editing. False means that
// nothing was opened, because the user cancelled or a message has already given the reason.
bool CashReceiptLogic::Pop_frmForm(const QString &passSelected, const ListRow &row)
{
    // Only this exact string resets the deposit. Another string beginning with "New" keeps the
    // reference, date and cash account of the draft, so the next check goes into the same deposit.
    if (passSelected == QLatin1String("NewCash Receipts")) {
        m_draft.cashAccount.clear();
        m_draft.depositRef = QStringLiteral("A");
        m_draft.depositDate = m_s.today;
        m_draft.newDeposit = true;
    } else if (!startsNew(passSelected)) {
        m_draft.newDeposit = false;
    }
    // Looked up again at each opening; the grants and projects setting is asked for only when a
    // ledger is in use.
    m_ledger = gl::ledgerInUse(c());
    m_grantsProjects = m_ledger && gl::Use_GLGrantsProjects(c());
    if (startsNew(passSelected)) {
        Add_NewCheck();
        // Blank after the reset above, or when the kept deposit never got an account; otherwise
        // the user is not asked a second time for the same deposit.
        if (m_draft.cashAccount.isEmpty()) {
            const std::optional<QString> bank =
                askAccount(QStringLiteral("Bank Account"), QStringLiteral("BANK"));
            if (!bank)
                return false;
            m_draft.cashAccount = *bank;
            if (m_ledger && !chooseCashAccount())
                return false;
            // A deposit without its cash account could never be posted.
            if (m_draft.cashAccount.trimmed().isEmpty()) {
                dlg().inform(missingAccountText(QStringLiteral("GLCashAcct"), m_s.warehouseID),
                             {}, Icon::Warning);
                return false;
            }
        }
        return true;
    }
    // A null or empty flag counts as open; only the value 1 marks the deposit as history and
    // refuses it.
    const Variant closed = row.value(QStringLiteral("ARClosed"));
    if (!closed.isNull() && !closed.isEmpty() && closed.toLong() == 1) {
        dlg().inform(QStringLiteral("Cannot Edit Historical Cash Receipts"),
                     QStringLiteral("Deposit History"), Icon::Critical);
        return false;
    }
    const QDate date = row.value(QStringLiteral("Deposit Date")).toDate().date();
    m_draft.cashAccount = row.value(QStringLiteral("Cash Account")).toString();
    m_draft.depositRef = row.value(QStringLiteral("Deposit No")).toString();
    m_draft.depositDate = date;
    // A deposit stored without its cash account takes the warehouse's, where it has one now;
    // else the message says where to fill it in, and the check can still be seen or deleted.
    if (m_draft.cashAccount.trimmed().isEmpty())
        takeMissingAccounts();
    // A deposit's own line in the list has no check number, either because the column is absent or
    // because it is blank.
    if (!row.contains(QStringLiteral("Check No"))
        || row.value(QStringLiteral("Check No")).toString().isEmpty()) {
        // A check added to this deposit.
        if (outsidePeriod(date)) {
            dlg().inform(QStringLiteral("Deposit date is less than Close date or greater than "
                                        "End date. You can't add a check to Deposit ")
                             + passSelected + QLatin1Char('!'),
                         {}, Icon::Warning);
            return false;
        }
        if (!dlg().askYesNo(QStringLiteral("Do you want to add a new check for Deposit ")
                            + passSelected + QStringLiteral(" ?")))
            return false;
        const std::optional<QString> ar =
            askAccount(QStringLiteral("AR Account"), QStringLiteral("AR"));
        if (!ar)
            return false;
        m_draft.arAccount = *ar;
        // Called only after the questions are answered. It clears the check, agency and rows but
        // leaves the deposit reference, date and both accounts set above, which the new check
        // shares.
        Add_NewCheck();
        m_draft.headerLocked = false;
        return true;
    }
    // An existing check.
    m_draft.checkNo = row.value(QStringLiteral("Check No")).toString();
    m_draft.checkAmount = row.value(QStringLiteral("Amount")).toMoney();
    // Agency 0 stands for miscellaneous cash throughout: it selects rows without an agency in the
    // queries and rules out applying to invoices.
    m_draft.agencyID = long(row.value(QStringLiteral("AgencyID")).toLong());
    m_draft.agencyName = m_draft.agencyID == 0
                             ? QStringLiteral("Misc Cash")
                             : row.value(QStringLiteral("Agency Name")).toString();
    m_draft.agencyRef.clear();
    if (m_draft.agencyID != 0) {
        const Recordset a =
            c().query(QStringLiteral("SELECT AgencyRef FROM tblAgency WHERE AgencyID = $1"),
                      {qint64(m_draft.agencyID)});
        if (!a.eof())
            m_draft.agencyRef = a.Fields(0).toString();
    }
    if (row.contains(QStringLiteral("AR Account")))
        m_draft.arAccount = row.value(QStringLiteral("AR Account")).toString();
    // The lock key is made of the deposit date, reference, check number and agency, so all four
    // must be in the draft by now. The rows are loaded only once the lock is held, so that a check
    // open on another workstation is not shown for editing.
    if (!lockCheck())
        return false;
    m_draft.editMode = Mode::Update;
    m_draft.headerLocked = true;
    // An existing check can be opened outside the period, but no further check may be started from
    // it there.
    m_draft.newCheckVisible = !outsidePeriod(date);
    Load_DisbursementGrid();
    // Cleared after the load, since setAgency and close() take this flag as the sign of an edit.
    m_draft.changed = false;
    return true;
}

// Puts the draft into the state of an empty check in the current deposit. The lock of the previous
// check goes first, as its number and agency are about to be cleared. No lock is taken here,
// because the new check has no number yet; Validate_Check takes it before rows are applied.
void CashReceiptLogic::Add_NewCheck()
{
    releaseLock();
    m_draft.editMode = Mode::AddNew;
    m_draft.checkNo.clear();
    m_draft.checkAmount = Money();
    m_draft.agencyID = 0;
    m_draft.agencyName.clear();
    m_draft.agencyRef.clear();
    m_rows.clear();
    m_kept.clear();
    bindGrid();
    m_draft.changed = false;
    m_draft.headerLocked = false;
}

// The balance is tested only after an edit, so a check that was merely looked at closes even when
// its rows do not add up. When the test fails the lock is kept, because the check stays open.
bool CashReceiptLogic::close()
{
    if (m_draft.changed && !Check_Balance())
        return false;
    releaseLock();
    return true;
}

// Makes sure this workstation holds the lock on the check now in the draft. For deposit A of
// 2024-03-05, check 1001 and agency 42, the two parts are "2024-03-05|A" and "1001|42", remembered
// together as "2024-03-05|A#1001|42". When the number, agency or deposit has changed since, the
// old lock is given up before the new one is asked for, so after a refusal none is held.
bool CashReceiptLogic::lockCheck()
{
    const QString key =
        m_draft.depositDate.toString(Qt::ISODate) + QLatin1Char('|') + m_draft.depositRef;
    const QString check = m_draft.checkNo + QLatin1Char('|') + QString::number(m_draft.agencyID);
    if (m_lockKey == key + QLatin1Char('#') + check)
        return true;
    releaseLock();
    // Goes in as this user's name and is read after a refusal as the name of whoever has the check
    // open.
    QString holder = m_s.userName;
    if (!m_s.data->RecordLockAdd(kLockTable, holder, key, check).toBool()) {
        dlg().inform(QStringLiteral("Check ") + m_draft.checkNo + QStringLiteral(" of Deposit ")
                         + m_draft.depositRef + QStringLiteral(" is open on ") + holder
                         + QStringLiteral("'s workstation!"),
                     {}, Icon::Warning);
        return false;
    }
    m_lockKey = key + QLatin1Char('#') + check;
    return true;
}

// Does nothing when no lock is held, so callers need not test first. The remembered key is cleared
// even when the removal fails, so it is tried once and the next lockCheck starts afresh.
void CashReceiptLogic::releaseLock()
{
    if (m_lockKey.isEmpty())
        return;
    const qsizetype at = m_lockKey.indexOf(QLatin1Char('#'));
    try {
        m_s.data->RecordLockRemove(kLockTable, m_s.userName, m_lockKey.left(at),
                                   m_lockKey.mid(at + 1));
    } catch (const DataServerError &e) {
        // A lock left behind goes with its session; nothing the clerk can do here.
        ui::journal(QStringLiteral("Cash receipt lock %1 not given back: ").arg(m_lockKey)
                    + e.display());
    }
    m_lockKey.clear();
}

// Accepts "?" to choose from a list, "I" followed by an invoice reference, or an agency reference.
// "I1005" looks for order reference "1005" and goes on with the reference of its agency; when
// there is no such invoice, the text "I1005" itself is tried as an agency. A cancelled list, or
// none supplied, gives 0 and returns false without a message.
bool CashReceiptLogic::setAgency(const QString &reference)
{
    QString ref = reference.trimmed();
    if (ref.startsWith(QLatin1Char('?'))) {
        const long chosen = m_s.pickList
                                ? m_s.pickList(QStringLiteral("Cash Receipt Agencies"),
                                               QStringLiteral(
                                                   "SELECT tblAgency.AgencyID AS ReturnID, "
                                                   "tblAgency.AgencyRef, tblAgency.AgencyName, "
                                                   "tblAgency.Contact, tblAgency.CreditLimit, "
                                                   "tblAgency.Balance, tblAgency.OrderComments "
                                                   "FROM tblAgency"))
                                : 0;
        return chosen != 0 && Show_Agency(chosen);
    }
    // "I" and an invoice reference: that invoice's agency.
    if (ref.startsWith(QLatin1Char('I'), Qt::CaseInsensitive)) {
        Recordset inv;
        try {
            inv = c().query(QStringLiteral("SELECT a.AgencyRef FROM tblAgency a JOIN tblOrder o "
                                           "ON o.AgencyID = a.AgencyID WHERE o.OrderRef = $1 "
                                           "ORDER BY o.OrderID LIMIT 1"),
                            {ref.mid(1)});
        } catch (const DataServerError &) {
            dlg().inform(QStringLiteral("Error getting invoice"), {}, Icon::Warning);
            return false;
        }
        if (inv.eof())
            dlg().inform(QStringLiteral("Invoice not on file!, Trying as Agency ..."), {},
                         Icon::Warning);
        else
            ref = inv.Fields(0).toString();
    }
    // The shared look-up: a number as a five-digit reference first, then the reference, then an
    // alternate one; an inactive agency or one standing for a warehouse is refused with its
    // reason.
    long key = 0;
    if (!common::Find_Agency(commonServices(), ref, key)) {
        dlg().inform(QStringLiteral("Agency not on file!"), {}, Icon::Warning);
        return false;
    }
    // Nothing edited since the check was loaded or balanced: the box applies nothing.
    if (!m_draft.changed)
        return true;
    return Show_Agency(key);
}

// The draft is changed only after the agency has been read, so a failed query or an unknown key
// leaves the former agency in place.
bool CashReceiptLogic::Show_Agency(long key)
{
    Recordset a;
    try {
        a = c().query(QStringLiteral("SELECT AgencyRef, AgencyName FROM tblAgency WHERE AgencyID "
                                     "= $1"),
                      {qint64(key)});
    } catch (const DataServerError &e) {
        // Told as an agency that does not exist, below; the journal keeps the cause.
        ui::journal(QStringLiteral("Cash receipt agency %1: ").arg(key) + e.display());
    }
    // After a failed query the recordset was never opened, so that is tested before eof().
    if (!a.isOpen() || a.eof()) {
        dlg().inform(QStringLiteral("Agency ID ") + QString::number(key)
                         + QStringLiteral(" does not exist."),
                     {}, Icon::None);
        return false;
    }
    // Rows already stored are not touched by a change of agency. The agency is part of the lock
    // key, so the next Validate_Check moves the lock to the new one.
    m_draft.agencyID = key;
    m_draft.agencyRef = a.Fields(0).toString();
    m_draft.agencyName = a.Fields(1).toString();
    m_draft.changed = true;
    Load_OrderGrid();
    return true;
}

common::Services CashReceiptLogic::commonServices() const
{
    common::Services cs;
    cs.data = m_s.data;
    cs.dialogs = m_s.dialogs;
    cs.userName = m_s.userName;
    cs.warehouseID = m_s.warehouseID;
    return cs;
}

// Every way of applying the check passes through here before it writes. The tests stop at the
// first failure, so one message is shown at a time. A zero amount is refused, a negative one is
// not. The lock comes last because its key needs the deposit reference and check number tested
// above; while the header is unchanged, taking it again costs nothing.
bool CashReceiptLogic::Validate_Check()
{
    const struct
    {
        bool empty;
        const char *text;
    } fields[] = {{m_draft.depositRef.trimmed().isEmpty(), "Must Enter a Deposit Reference Number"},
                  {m_draft.checkNo.trimmed().isEmpty(), "Must Enter a Check Reference Number"},
                  {m_draft.checkAmount == 0, "Must Enter an Amount"}};
    for (const auto &f : fields)
        if (f.empty) {
            dlg().inform(QString::fromLatin1(f.text), {}, Icon::None);
            return false;
        }
    // "New..." opens a new deposit in the list protocol: no deposit may be called so.
    if (m_draft.depositRef.trimmed().startsWith(QLatin1String("NEW"), Qt::CaseInsensitive)) {
        dlg().inform(QStringLiteral("Deposit ref cannot start with the characters 'NEW'!"), {},
                     Icon::Information);
        return false;
    }
    // Another chance for a draft without a cash account: the warehouse may have received one since
    // the check was opened.
    if (m_draft.cashAccount.trimmed().isEmpty() && !takeMissingAccounts())
        return false;
    return lockCheck();
}

// Tests text only and leaves the draft alone. Surrounding blanks are ignored and case does not
// matter, so " new-1" is refused just like "NEW-1".
bool CashReceiptLogic::checkDepositRef(const QString &text)
{
    const QString ref = text.trimmed();
    const char *refusal = ref.isEmpty() ? "Deposit Ref cannot be blank!"
                          : ref.startsWith(QLatin1String("NEW"), Qt::CaseInsensitive)
                              ? "Deposit ref cannot start with the characters 'NEW'!"
                              : nullptr;
    if (refusal)
        dlg().inform(QString::fromLatin1(refusal), {}, Icon::Information);
    return !refusal;
}

// The date is an in-out argument: a refused date is replaced by today's, and the result is still
// false so that the caller knows its value has changed.
bool CashReceiptLogic::checkDepositDate(QDate &date)
{
    if (!outsidePeriod(date))
        return true;
    dlg().inform(QStringLiteral("Deposit date is less than Close date or greater than End date. "
                                "Please fix this!"),
                 {}, Icon::Warning);
    date = m_s.today;
    return false;
}

// Emptying m_kept first makes this a fresh load: only the check's own rows with something unposted
// come back. Calling readRows() alone, as writeRows does, also keeps the rows shown so far.
void CashReceiptLogic::Load_DisbursementGrid()
{
    m_kept.clear();
    readRows();
}

// Loads the check's own rows whose amount or discount differs from what was posted, and any row
// whose key is in m_kept. AND binds tighter than OR, so a kept row needs no other match. That
// keeps a row whose amount was set to 0, which no longer differs from its posted 0, and a row
// paying a child agency's invoice.
void CashReceiptLogic::readRows()
{
    m_rows.clear();
    const Recordset r = c().query(
        QStringLiteral("SELECT p.PaymentID, COALESCE(p.OrderID, 0), o.OrderRef, p.Discount, "
                       "p.Amount, p.GLARAcct, p.Comment ")
            + QLatin1String(kCheckRows)
            + QStringLiteral("AND (p.PostedDiscount <> p.Discount OR p.PostedAmount <> "
                             "p.Amount) OR p.PaymentID = ANY($5::integer[]) ORDER BY "
                             "p.PaymentID"),
        {m_draft.depositDate, m_draft.checkNo, m_draft.depositRef, qint64(m_draft.agencyID),
         keptRows()});
    for (Recordset row = r; !row.eof(); row.MoveNext()) {
        m_rows << PaymentRow{long(row.Fields(0).toLong()), long(row.Fields(1).toLong()),
                             row.Fields(2).toString(),     row.Fields(3).toMoney(),
                             row.Fields(4).toMoney(),      row.Fields(5).toString(),
                             row.Fields(6).toString()};
        // Each row shown once is remembered, so a later edit cannot make it drop out of the grid.
        // A key whose row has been deleted matches nothing and does no harm.
        if (!m_kept.contains(m_rows.last().paymentID))
            m_kept << m_rows.last().paymentID;
    }
    bindGrid();
}

// Gives a PostgreSQL array literal such as "{7,9}". With no keys it is "{}", for which "= ANY" is
// false and "<> ALL" is true for each row, so both queries using it work without a special case.
QString CashReceiptLogic::keptRows() const
{
    QStringList keys;
    for (long k : m_kept)
        keys << QString::number(k);
    return QLatin1Char('{') + keys.join(QLatin1Char(',')) + QLatin1Char('}');
}

// What is left of the check to place. A check of 500 with rows of 200 and 150 and nothing pending
// leaves 150; rows of 600 leave -100. It counts the rows in m_rows as last read, not the database,
// so rows inserted within a running write are not in it until readRows() has run.
Money CashReceiptLogic::remainder() const
{
    Money sum;
    for (const PaymentRow &r : m_rows)
        sum += r.amount;
    return m_draft.checkAmount - sum - pendingAmount();
}

// The rest of the deposit, without the open check. A misc-cash row of another check is counted:
// its check number differs, and false AND NULL is false, which NOT turns into true. SUM without
// GROUP BY returns one row even when nothing matches, so Fields(0) is read without testing eof().
Money CashReceiptLogic::dayTotal()
{
    // The rows of this check and agency are not counted, nor misc-cash rows with this check
    // number: they have no agency, so the comparison is not true. Nor are rows shown in this
    // check's distribution (a row paying a child agency's invoice): the check amount holds them.
    return c()
        .query(QStringLiteral("SELECT SUM(p.Amount) FROM tblOrderPayments p LEFT JOIN tblOrder "
                              "o ON o.OrderID = p.OrderID WHERE p.PayDate::date = $1::date "
                              "AND p.DepositRef = $2 AND NOT (p.CheckNo = $3 AND o.AgencyID "
                              "= $4) AND p.PaymentID <> ALL($5::integer[])"),
               {m_draft.depositDate, m_draft.depositRef, m_draft.checkNo, qint64(m_draft.agencyID),
                keptRows()})
        .Fields(0)
        .toMoney();
}

// Must run inside writeRows, which catches the refusal and reads the new row into the grid.
// PostedAmount starts at 0, which marks the amount as unposted. The order's totals are not updated
// here; callers that pay an invoice call Update_Sum_Payment afterwards.
long CashReceiptLogic::insertRow(long orderID, Money amount, Money discount,
                                 const QString &arAcct)
{
    refuseBlankAccounts(orderID, arAcct);
    // The row joins the distribution whatever agency its order has (a child agency's invoice).
    // A rolled back write leaves a key that no row has.
    const long id =
        long(c().query(QStringLiteral("INSERT INTO tblOrderPayments (PayDate, CheckNo, "
                                      "DepositRef, OrderID, Amount, Discount, GLAcctID, "
                                      "GLARAcct, CreditRecord, Comment, UserName, "
                                      "PostedAmount) VALUES ($1::date, $2, $3, $4, "
                                      "$5::numeric, $6::numeric, $7, $8, 0, '', $9, 0) "
                                      "RETURNING PaymentID"),
                       {m_draft.depositDate, m_draft.checkNo, m_draft.depositRef, qint64(orderID),
                        amount.decimalText(), discount.decimalText(), m_draft.cashAccount, arAcct,
                        m_s.userName})
                 .Fields(0)
                 .toLong());
    // Without this key readRows() would leave out a row whose order belongs to a child agency, or
    // has no agency while the check has one.
    m_kept << id;
    return id;
}

// Adds a row for an invoice when paymentID is 0, otherwise moves that row to the invoice. An
// amount of 0 means that it is worked out from the invoice's balance and what is left of the
// check. The tests before writeRows give an early answer; those that another workstation can upset
// are made again under the order's lock.
bool CashReceiptLogic::applyToInvoice(const QString &typed, Money amount, long paymentID,
                                      bool byKey)
{
    if (!Validate_Check())
        return false;
    const QString text = typed.trimmed();
    // The joins are inner ones, so an order without a matching warehouse or agency is reported as
    // an invalid invoice number.
    const QString head = QStringLiteral(
        "SELECT o.AgencyID, o.OrderID, o.OrderRef, o.PickedUp, COALESCE(o.DiscAmount, 0), "
        "w.GLARAcct, a.ParentAgencyID FROM tblOrder o JOIN tblWarehouse w ON w.WarehouseID = "
        "o.WarehouseID JOIN tblAgency a ON a.AgencyID = o.AgencyID ");
    // A reference first: a key typed as a number is taken only when no order has it as its
    // reference. A key from a list is a key.
    Recordset order;
    if (!byKey)
        order = c().query(head + QStringLiteral("WHERE o.OrderRef = $1"), {text});
    // Text that is not a number leaves isKey false and no second query is made. With byKey set the
    // recordset was then never opened, hence the isOpen() test below.
    bool isKey = false;
    const qint64 key = text.toLongLong(&isKey);
    if ((byKey || order.eof()) && isKey)
        order = c().query(head + QStringLiteral("WHERE o.OrderID = $1"), {key});
    if (!order.isOpen() || order.eof()) {
        dlg().inform(QStringLiteral("Invalid Invoice No"), {}, Icon::None);
        return false;
    }
    const long orderAgency = long(order.Fields(0).toLong());
    const long parent = long(order.Fields(6).toLong());
    // The invoice must belong to the check's agency or to a direct child of it. Agency 0 is
    // refused first, so a misc-cash check is not compared with the agency or its parent.
    if (m_draft.agencyID == 0 || (orderAgency != m_draft.agencyID && parent != m_draft.agencyID)) {
        dlg().inform(QStringLiteral("This Order is not for this Agency!"), {}, Icon::Warning);
        return false;
    }
    if (order.Fields(3).toLong() == 0) {
        dlg().inform(QStringLiteral("This Order is NOT confirmed!"), {}, Icon::Warning);
        return false;
    }
    const long orderID = long(order.Fields(1).toLong());
    // The invoice's warehouse decides the receivables account, and the draft's account stands in
    // only when that column is null. A value that is merely blank is not replaced and is refused
    // by refuseBlankAccounts.
    const QString arAcct =
        order.Fields(5).isNull() ? m_draft.arAccount : order.Fields(5).toString();
    // The row's own amount and discount are out of the balance while it changes its order.
    Money own;
    for (const PaymentRow &r : std::as_const(m_rows))
        if (r.paymentID == paymentID)
            own = r.amount;
    return writeRows([&] {
        long before = 0;
        if (paymentID != 0) {
            // Throws when the row has been posted or deleted meanwhile. The result is the order
            // the row pays now, 0 for misc cash.
            before = long(unpostedRow(paymentID).Fields(0).toLong());
            if (!m_kept.contains(paymentID))
                m_kept << paymentID; // it stays shown when it moves to a child's invoice
        }
        // Both orders in key order, as every writer takes them; the invoice read again under its
        // lock, as another workstation may have voided, reopened or moved it since.
        for (long o : {std::min(before, orderID), std::max(before, orderID)}) {
            if (o == 0)
                continue;
            const Recordset now = m_s.data->LockOrderForWrite(o);
            if (o != orderID)
                continue;
            if (now.eof() || now.Fields(QStringLiteral("Void")).toLong() != 0)
                throw Refused{QStringLiteral("Invoice %1 was voided on another workstation; the "
                                             "check was not applied to it.")
                                  .arg(order.Fields(2).toString())};
            if (now.Fields(QStringLiteral("PickedUp")).toLong() == 0)
                throw Refused{QStringLiteral("This Order is NOT confirmed!")};
            if (long(now.Fields(QStringLiteral("AgencyID")).toLong()) != orderAgency)
                throw Refused{QStringLiteral("This Order is not for this Agency!")};
        }
        // The row is emptied and its order's figures are refreshed before the balance is read.
        // Otherwise a row staying on the same invoice would count its own payment against it: with
        // 60 of 100 paid by this row, only 40 would seem to be open.
        if (paymentID != 0) {
            c().execute(QStringLiteral("UPDATE tblOrderPayments SET Amount = 0, Discount = 0 "
                                       "WHERE PaymentID = $1"),
                        {qint64(paymentID)});
            m_s.data->Update_Sum_Payment(before);
            if (before != orderID)
                m_s.data->Update_Sum_Payment(orderID);
        }
        const Recordset o = c().query(
            QStringLiteral("SELECT Balance, COALESCE(DiscAmount, 0) FROM tblOrder WHERE "
                           "OrderID = $1"),
            {qint64(orderID)});
        const Money balance = o.Fields(0).toMoney();
        // An amount typed is kept; else the balance when it is below what is left of the
        // check, else what is left (0 when nothing is, less than 0 when over-distributed).
        const Money left = remainder() + own;
        // m_rows still holds the row's old amount, which is why own is added back. For a check of
        // 500 with rows of 300, 100 of them this row's, remainder() is 200 and left is 300: a
        // balance of 250 is taken whole, one of 400 gets 300. A typed amount is not limited by
        // either figure.
        const Money take = (amount != 0 ? amount : balance < left ? balance : left).roundedToCent();
        // The order's discount is granted besides the amount.
        const Money discount = o.Fields(1).toMoney().roundedToCent();
        if (paymentID == 0) {
            insertRow(orderID, take, discount, arAcct);
        } else {
            // insertRow makes this test itself, so only the branch that updates a row needs it
            // here.
            refuseBlankAccounts(orderID, arAcct);
            c().execute(QStringLiteral("UPDATE tblOrderPayments SET OrderID = $2, Amount = "
                                       "$3::numeric, Discount = $4::numeric, GLAcctID = $5, "
                                       "GLARAcct = $6, CreditRecord = 0, Comment = '' WHERE "
                                       "PaymentID = $1"),
                        {qint64(paymentID), qint64(orderID), take.decimalText(),
                         discount.decimalText(), m_draft.cashAccount, arAcct});
        }
        m_s.data->Update_Sum_Payment(orderID);
    });
}

// The last test before a row is stored; it throws Refused, which writeOffSlip turns into a
// warning. The cash account is needed by each row. The receivables account is demanded for
// invoices only, so a misc-cash row may be stored without one.
void CashReceiptLogic::refuseBlankAccounts(long orderID, const QString &arAcct)
{
    if (m_draft.cashAccount.trimmed().isEmpty())
        throw Refused{missingAccountText(QStringLiteral("GLCashAcct"), m_s.warehouseID)};
    if (orderID == 0 || !arAcct.trimmed().isEmpty())
        return;
    // A misc-cash row takes the account the user types into it; an invoice's row the
    // receivables account of the invoice's warehouse.
    const Recordset o = c().query(
        QStringLiteral("SELECT WarehouseID FROM tblOrder WHERE OrderID = $1"), {qint64(orderID)});
    throw Refused{missingAccountText(QStringLiteral("GLARAcct"),
                                     o.eof() ? 0 : long(o.Fields(0).toLong()))};
}

// Builds the message for either account of a warehouse. The name is a convenience: when the query
// fails or finds no name, the text shows the key instead, such as "#3", so the reason for a
// refusal still reaches the user.
QString CashReceiptLogic::missingAccountText(const QString &column, long warehouseID)
{
    QString name = QLatin1Char('#') + QString::number(warehouseID);
    try {
        const Recordset w = c().query(
            QStringLiteral("SELECT WarehouseName FROM tblWarehouse WHERE WarehouseID = $1"),
            {qint64(warehouseID)});
        if (!w.eof() && !w.Fields(0).toString().trimmed().isEmpty())
            name = w.Fields(0).toString().trimmed();
    } catch (const DataServerError &) {
        // The key names the warehouse.
    }
    const QString kind = column == QLatin1String("GLCashAcct") ? QStringLiteral("cash (bank)")
                                                                : QStringLiteral("receivables");
    return QStringLiteral("The %1 account (%2) of warehouse \"%3\" is not filled in, so this "
                          "deposit could not be posted to the general ledger.\nFill it in with "
                          "quivconsole, Setup > Warehouse-Locations, then try again.")
        .arg(kind, column, name);
}

// Fills blank accounts on the unposted rows of the whole deposit, not just those of the open
// check, and takes the cash account into the draft. It returns true only when a cash account is
// known and no invoice row is still without a receivables account. In the other cases a message
// has been shown.
bool CashReceiptLogic::takeMissingAccounts()
{
    QString cash = m_draft.cashAccount.trimmed();
    long missingAR = -1; // the warehouse whose receivables account an invoice's row still lacks
    bool taken = false;
    try {
        if (cash.isEmpty()) {
            const Recordset w = c().query(
                QStringLiteral("SELECT GLCashAcct FROM tblWarehouse WHERE WarehouseID = $1"),
                {qint64(m_s.warehouseID)});
            cash = w.eof() ? QString() : w.Fields(0).toString().trimmed();
        }
        // Without a cash account nothing is written, not even receivables accounts, and missingAR
        // stays -1 so that only the cash message appears.
        if (!cash.isEmpty())
            perform(c(), [&] {
                // As every write of the deposit's checks: the day first, then its rows in key
                // order.
                gl::lockDepositDay(c(), m_draft.depositDate, false);
                // Shared by the statements below, so each of them covers the same rows. It uses $1
                // and $2 for the day and the reference, which leaves $3 for the cash account. A
                // row of 100 with 100 posted is left as it is, while one with 0 posted is filled
                // in.
                const QString rows = QStringLiteral(
                    "p.PayDate::date = $1::date AND p.DepositRef = $2 AND (COALESCE(p.Amount, 0) "
                    "<> COALESCE(p.PostedAmount, 0) OR COALESCE(p.Discount, 0) <> "
                    "COALESCE(p.PostedDiscount, 0)) ");
                const QList<Variant> deposit{m_draft.depositDate, m_draft.depositRef};
                // Run for its row locks alone; the result is not used. NULLIF with btrim turns an
                // account of blanks into NULL, so it counts as missing like a null one.
                c().query(QStringLiteral("SELECT p.PaymentID FROM tblOrderPayments p WHERE ")
                              + rows
                              + QStringLiteral("AND (NULLIF(btrim(p.GLAcctID), '') IS NULL OR "
                                               "NULLIF(btrim(p.GLARAcct), '') IS NULL) ORDER BY "
                                               "p.PaymentID FOR UPDATE"),
                          deposit);
                const qint64 cashRows = c().execute(
                    QStringLiteral("UPDATE tblOrderPayments p SET GLAcctID = $3 WHERE ") + rows
                        + QStringLiteral("AND NULLIF(btrim(p.GLAcctID), '') IS NULL"),
                    {m_draft.depositDate, m_draft.depositRef, cash});
                // Each row takes the account of its own invoice's warehouse, which need not be the
                // user's. Warehouses with a blank account are left out, so a blank is not written
                // over a blank and counted as a change.
                const qint64 arRows = c().execute(
                    QStringLiteral("UPDATE tblOrderPayments p SET GLARAcct = w.GLARAcct FROM "
                                   "tblOrder o JOIN tblWarehouse w ON w.WarehouseID = "
                                   "o.WarehouseID WHERE o.OrderID = p.OrderID AND ")
                        + rows
                        + QStringLiteral("AND NULLIF(btrim(p.GLARAcct), '') IS NULL AND "
                                         "NULLIF(btrim(w.GLARAcct), '') IS NOT NULL"),
                    deposit);
                taken = cashRows + arRows > 0;
                // Invoice rows still blank after the update are those whose warehouse had nothing
                // to give. The inner join leaves out misc-cash rows, whose account the user types.
                // Only the first is reported, so several warehouses come up one after another as
                // each is filled in.
                const Recordset lacking = c().query(
                    QStringLiteral("SELECT o.WarehouseID FROM tblOrderPayments p JOIN tblOrder o "
                                   "ON o.OrderID = p.OrderID WHERE ")
                        + rows
                        + QStringLiteral("AND NULLIF(btrim(p.GLARAcct), '') IS NULL ORDER BY "
                                         "p.PaymentID LIMIT 1"),
                    deposit);
                missingAR = lacking.eof() ? -1 : long(lacking.Fields(0).toLong());
            });
    } catch (const DataServerError &e) {
        showError(dlg(), e, Icon::Critical);
        return false;
    }
    // Announced only after perform() has returned, so that lists reading again find the stored
    // accounts, and only if a row was changed.
    if (taken)
        paymentsChanged();
    if (cash.isEmpty()) {
        dlg().inform(missingAccountText(QStringLiteral("GLCashAcct"), m_s.warehouseID), {},
                     Icon::Warning);
        return false;
    }
    // Taken even when a receivables account is still missing below, as the cash account has been
    // settled by then.
    m_draft.cashAccount = cash;
    if (missingAR >= 0) {
        dlg().inform(missingAccountText(QStringLiteral("GLARAcct"), missingAR), {},
                     Icon::Warning);
        return false;
    }
    return true;
}

// Spreads what is left of the check over the open invoices of the agency and its direct children.
// Existing rows stay as they are, so a second run places only what the first left over. Anything
// beyond the open balances stays unplaced, and close() will then refuse until the user places it.
bool CashReceiptLogic::Auto_Apply()
{
    if (!dlg().askYesNo(
            QStringLiteral("Do you wish to automatically apply check to open orders?"),
            QStringLiteral("Automatic Application")))
        return false;
    if (m_draft.agencyID == 0) {
        // Nothing to apply to: the invoice list and the totals are shown again all the same.
        if (m_grid->isBound())
            Load_OrderGrid();
        m_draft.changed = true;
        return false;
    }
    if (!Validate_Check())
        return false;
    return writeRows([&] {
        // The agencies first, then their orders in key order, as every writer takes them.
        c().query(QStringLiteral("SELECT AgencyID FROM tblAgency WHERE AgencyID = $1 OR "
                                 "ParentAgencyID = $1 ORDER BY AgencyID FOR NO KEY UPDATE"),
                  {qint64(m_draft.agencyID)});
        // Run for its locks alone. The query below goes through the orders by pickup date, which
        // could lock them in a different order from other writers, so the locks are taken here
        // first by key. "OF o" limits them to the orders. Rounding keeps a balance of 0.004 from
        // counting as open.
        c().query(QStringLiteral("SELECT o.OrderID FROM tblOrder o JOIN tblAgency a ON "
                                 "a.AgencyID = o.AgencyID WHERE o.PickedUp <> 0 AND "
                                 "(a.AgencyID = $1 OR a.ParentAgencyID = $1) AND "
                                 "ROUND(o.Balance, 2) > 0 ORDER BY o.OrderID FOR UPDATE OF o"),
                  {qint64(m_draft.agencyID)});
        // Oldest pickup first. An order whose balance is above what is left takes what is
        // left, so an over-distributed check (less than nothing left) places its negative
        // remainder on the first open order. The order's discount is granted besides.
        Money left = remainder();
        for (Recordset o = c().query(
                 QStringLiteral("SELECT o.OrderID, o.Balance, COALESCE(o.DiscAmount, 0), "
                                "w.GLARAcct FROM tblOrder o JOIN tblWarehouse w ON "
                                "w.WarehouseID = o.WarehouseID JOIN tblAgency a ON "
                                "a.AgencyID = o.AgencyID WHERE o.PickedUp <> 0 AND "
                                "(a.AgencyID = $1 OR a.ParentAgencyID = $1) AND "
                                "ROUND(o.Balance, 2) > 0 ORDER BY o.PickUpDate, o.OrderRef"),
                 {qint64(m_draft.agencyID)});
             !o.eof(); o.MoveNext()) {
            const long orderID = long(o.Fields(0).toLong());
            const Money balance = o.Fields(1).toMoney();
            Money amount;
            // With 500 left and balances of 200, 250 and 100, the first two are paid in full,
            // leaving 50; the third is above that, takes the 50 and ends the loop. When nothing is
            // left at the start, the first order gets an amount of 0, for which no row is written.
            if (balance > left) {
                amount = left.roundedToCent();
                left = Money();
            } else {
                amount = balance.roundedToCent();
                left -= amount;
            }
            if (amount != 0)
                insertRow(orderID, amount, o.Fields(2).toMoney().roundedToCent(),
                          o.Fields(3).isNull() ? QString() : o.Fields(3).toString());
            m_s.data->Update_Sum_Payment(orderID);
            if (left == 0)
                break;
        }
    });
}

// Places all that is left on a single row without an order, so there is no discount to grant and
// no order total to update. The remainder may be negative and is then placed as such; only zero is
// turned away.
bool CashReceiptLogic::placeMiscCash(const QString &arAcct)
{
    if (!Validate_Check())
        return false;
    if (remainder() == 0) {
        dlg().inform(QStringLiteral("There is nothing left of the check to place."), {},
                     Icon::Information);
        return false;
    }
    const Money left = remainder();
    return writeRows([&] { insertRow(0, left, Money(), arAcct); });
}

// Changes the amount and leaves the discount alone. The amount is not held to the invoice's
// balance or the check's remainder; an excess shows up as a negative remainder, which
// Check_Balance refuses. An amount of 0 does not delete the row, and it stays in the grid through
// m_kept.
bool CashReceiptLogic::setAmount(long paymentID, Money amount)
{
    amount = amount.roundedToCent();
    return writeRows([&] {
        // Asked before the update so that a row posted or deleted meanwhile raises an error
        // instead of being overwritten or silently missed.
        const long orderID = long(unpostedRow(paymentID).Fields(0).toLong());
        if (orderID != 0)
            m_s.data->LockOrderForWrite(orderID);
        c().execute(QStringLiteral("UPDATE tblOrderPayments SET Amount = $2::numeric WHERE "
                                   "PaymentID = $1"),
                    {qint64(paymentID), amount.decimalText()});
        m_s.data->Update_Sum_Payment(orderID);
    });
}

// Goes through writeOffSlip and not writeRows: a check on a deposit slip is still protected, but
// the period test for added checks does not apply and there are no rows to read back.
bool CashReceiptLogic::deleteCheck()
{
    if (!dlg().askYesNo(QStringLiteral("Do you want to delete this ENTIRE check?"),
                        QStringLiteral("Delete")))
        return false;
    const bool deleted = writeOffSlip([&] {
        // The subquery is there because the check is found through a LEFT JOIN to its orders,
        // which DELETE cannot make on its own target table. Rows with anything posted are left.
        // RETURNING hands back the order of each deleted row, so that the totals can be refreshed
        // although the rows are gone.
        const Recordset gone = c().query(
            QStringLiteral("DELETE FROM tblOrderPayments t USING (SELECT p.PaymentID ")
                + QLatin1String(kCheckRows)
                + QStringLiteral("AND p.PostedAmount = 0 AND p.PostedDiscount = 0) d WHERE "
                                 "t.PaymentID = d.PaymentID RETURNING COALESCE(t.OrderID, "
                                 "0)"),
            {m_draft.depositDate, m_draft.checkNo, m_draft.depositRef, qint64(m_draft.agencyID)});
        for (Recordset r = gone; !r.eof(); r.MoveNext())
            m_s.data->Update_Sum_Payment(long(r.Fields(0).toLong()));
    });
    if (!deleted)
        return false;
    // Reached only when the deletion went through; after a refusal the draft, rows and lock stay
    // as they were. With changed cleared, close() asks for no balance.
    m_draft.checkAmount = Money();
    m_rows.clear();
    m_draft.changed = false;
    releaseLock();
    paymentsChanged();
    return true;
}

// Selects the ledger entries of one deposit. The range runs to 11:59:59 PM because TranDate may
// carry a time of day, which a comparison with the bare date would miss. The same reference can be
// used on different days, hence both conditions.
QString CashReceiptLogic::depositSlipFormula() const
{
    // The day in the month/day/year form the formula reads, whatever the workstation's own.
    const QString day = text::paddedDate(m_draft.depositDate);
    return QStringLiteral("({tblGLInterface.TranDate} in #") + day + QStringLiteral("# to #") + day
           + QStringLiteral(" 11:59:59 PM # AND {tblGLInterface.RefNo} = ")
           + reports::formulaText(m_draft.depositRef)
           + QStringLiteral(" AND {tblGLInterface.TranCode} = 'CR')");
}

// Reads the order, amount and discount of a row that may still change. This is stricter than the
// filter of readRows(): a row of 80 with 50 posted is listed, but refused here. The exception
// leaves the running write and is shown by writeOffSlip.
Recordset CashReceiptLogic::unpostedRow(long paymentID)
{
    Recordset r = c().query(QStringLiteral("SELECT COALESCE(OrderID, 0), Amount, Discount FROM "
                                           "tblOrderPayments WHERE PaymentID = $1 AND "
                                           "PostedAmount = 0 AND PostedDiscount = 0"),
                            {qint64(paymentID)});
    if (r.eof())
        throw DataServerError(err::RowChanged, QStringLiteral("Cash Receipt"),
                              QStringLiteral("The distribution row was posted or deleted "
                                             "meanwhile."));
    return r;
}

// Covers the check's own rows and those in m_kept, so a payment on a child agency's invoice that
// is already staged also blocks the change. It must come first in the write, as the lock on the
// deposit day is what keeps the answer true until the write ends.
void CashReceiptLogic::refuseWhileOnSlip()
{
    // Taken before the check's rows are read: a slip staged or posted meanwhile waits for this
    // write, or this write for it and then sees its rows.
    gl::lockDepositDay(c(), m_draft.depositDate, false);
    const Recordset staged = c().query(
        QStringLiteral("SELECT 1 FROM tblGLInterfaceSrc s JOIN tblOrderPayments p ON "
                       "p.PaymentID = s.SrcID LEFT JOIN tblOrder o ON o.OrderID = p.OrderID WHERE "
                       "s.SrcKind IN (6, 7) AND ((p.PayDate::date = $1::date AND p.CheckNo = $2 "
                       "AND p.DepositRef = $3 AND (($4 <> 0 AND o.AgencyID = $4) OR ($4 = 0 AND "
                       "o.AgencyID IS NULL))) OR p.PaymentID = ANY($5::integer[])) LIMIT 1"),
        {m_draft.depositDate, m_draft.checkNo, m_draft.depositRef, qint64(m_draft.agencyID),
         keptRows()});
    if (staged.eof())
        return;
    // May be empty when nobody is recorded as posting; the message then leaves out the "by" part.
    const QString holder = gl::postingFlagHolder(c());
    throw Refused{QStringLiteral("Check %1 of Deposit %2 is on a deposit slip being posted%3; it "
                                 "cannot change until that posting ends.")
                      .arg(m_draft.checkNo, m_draft.depositRef,
                           holder.isEmpty() ? QString() : QStringLiteral(" by ") + holder)};
}

// Runs the work as one write, after the slip test. The work gives up by throwing: Refused carries
// a finished sentence for the user and is shown as a warning, a DataServerError is shown as an
// error. Either way the result is false, and the caller must not update the draft as if rows had
// been stored.
bool CashReceiptLogic::writeOffSlip(const std::function<void()> &work)
{
    try {
        perform(c(), [&] {
            refuseWhileOnSlip();
            work();
        });
    } catch (const Refused &r) {
        dlg().inform(r.text, {}, Icon::Warning);
        return false;
    } catch (const DataServerError &e) {
        showError(dlg(), e, Joiner::Comma, Icon::Critical);
        return false;
    }
    return true;
}

// The way in for each change that leaves the check open. The period is tested only in AddNew mode,
// so a check stored earlier can still be corrected after its period has closed. The test is made
// inside the write because the settings may have changed since the check was begun.
bool CashReceiptLogic::writeRows(const std::function<void()> &work)
{
    if (!writeOffSlip([&] {
            // A check being added to a deposit the period closed over meanwhile is refused as
            // its opening would have been.
            if (m_draft.editMode == Mode::AddNew && outsidePeriod(m_draft.depositDate, true))
                throw Refused{m_draft.newDeposit
                                  ? QStringLiteral("Deposit date is less than Close date or "
                                                   "greater than End date. Please fix this!")
                                  : QStringLiteral("Deposit date is less than Close date or "
                                                   "greater than End date. You can't add a "
                                                   "check to Deposit ")
                                        + m_draft.depositRef + QLatin1Char('!')};
            work();
        }))
        return false;
    // Set only after the write has succeeded, and from then on close() demands a balanced check.
    // The rows are read back rather than patched, so the grid and remainder() show what was really
    // stored.
    m_draft.changed = true;
    readRows();
    // The deposit lists show the check's rows.
    paymentsChanged();
    return true;
}

// Stores nothing, as the rows are already in the database. An exact match is needed: too much is
// refused just like too little. On success a new check becomes an existing one, so its header is
// locked, later writes skip the period test, and an agency typed before the next edit is looked up
// but not applied.
bool CashReceiptLogic::Check_Balance()
{
    if (remainder() != 0) {
        dlg().inform(QStringLiteral("The Check Amount does not match the disbursement amount!"),
                     {}, Icon::Information);
        return false;
    }
    m_draft.headerLocked = true;
    m_draft.newDeposit = false;
    m_draft.editMode = Mode::Update;
    m_draft.changed = false;
    return true;
}

} // namespace quiv::desk::finance::cash
