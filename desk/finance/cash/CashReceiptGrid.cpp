// The Cash Receipt's distribution grid, its account prompts and the credit on a new order.
#include "desk/finance/cash/CashReceiptLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/gl/GLLookups.h"
#include "desk/common/Services.h"
#include "desk/orders/credits/CreditLogic.h"
#include "grid/EditableTreeModel.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"
#include "platform/ui/CommandGuard.h"

#include <QRegularExpression>

#include <cmath>

namespace quiv::desk::finance::cash {

// These keys are the column aliases of the statement in bindGrid, so both must change together.
// setField also uses Discount, Comment and GLARAcct directly as columns of tblOrderPayments; Grant
// and Project are mapped to other column names there.
const QString CashReceiptLogic::kOrderRef = QStringLiteral("Order Ref (?)");
const QString CashReceiptLogic::kAmount = QStringLiteral("Amount");
const QString CashReceiptLogic::kDiscount = QStringLiteral("Discount");
const QString CashReceiptLogic::kARAccount = QStringLiteral("GLARAcct");
const QString CashReceiptLogic::kGrant = QStringLiteral("Grant");
const QString CashReceiptLogic::kProject = QStringLiteral("Project");
const QString CashReceiptLogic::kComment = QStringLiteral("Comment");

namespace {

using Icon = Dialogs::Icon;
// Name of the value list that Load_OrderGrid rebuilds and the shownText hook looks up.
const QString kOrders = QStringLiteral("Orders");
const QString kPaymentID = QStringLiteral("PaymentID");
// Keys of the order list's two commands; 0 is misc cash.
constexpr qint64 kAddCredit = -1;
constexpr qint64 kAutoApply = -2;

// The order list keeps its keys as "#key", so that a pick from the list tells itself from a
// number typed into the cell (a reference, which is looked up first).
Variant listKey(qint64 key) { return Variant(QStringLiteral("#") + QString::number(key)); }

// Money as the grid hands it over; nothing for what is not a number.
std::optional<Money> typedMoney(const Variant &v)
{
    // A blank cell counts as zero, not as a failed entry: clearing an amount is accepted as zero,
    // while text that Money cannot parse makes editCell drop the entry.
    if (v.isNull() || v.isEmpty())
        return Money();
    if (v.type() == Variant::Type::String)
        return Money::parse(v.toString());
    return Money::fromUnits(v.currencyScaled());
}

// Fills a short account with zeros on the right up to nine characters: "1010" becomes "101000000".
// A longer one stays whole. Only typed accounts pass through here; those read from a table are
// used as stored.
QString padded(QString account)
{
    if (account.size() < 9)
        account = account.leftJustified(9, QLatin1Char('0'));
    return account;
}

// The statement of the agency's invoices (it and its child agencies), largest balance first.
QString invoicesFrom(long agencyID)
{
    // The text starts in the middle of the select list: the caller puts SELECT and its own leading
    // columns before it. Child agencies are followed one level down. Sorting by ABS puts a balance
    // of -500 before one of 300, so large credits also come near the top.
    return QStringLiteral("tblOrder.PickUpDate AS \"Date\", tblOrder.*, tblWarehouse.GLCashAcct "
                          "FROM tblOrder, tblWarehouse, tblAgency WHERE tblOrder.WarehouseID = "
                          "tblWarehouse.WarehouseID AND tblOrder.AgencyID = tblAgency.AgencyID ")
           + (agencyID != 0 ? QStringLiteral("AND tblOrder.PickedUp <> 0 AND (tblOrder.AgencyID "
                                             "= %1 OR tblAgency.ParentAgencyID = %1) ")
                                  .arg(sql::number(agencyID))
                            : QStringLiteral("AND tblOrder.AgencyID = 0 "))
           + QStringLiteral("ORDER BY ABS(tblOrder.Balance) DESC, OrderRef");
}

} // namespace

// Installs the two hooks through which the grid comes back to this class: edits go to editCell,
// and shownText changes only the text shown, not the value. Both hooks hold this, so the grid must
// not call them once this object is gone.
void CashReceiptLogic::setUpGrid()
{
    grid::EditableTreeModel::Hooks hooks;
    hooks.beforeCellUpdate = [this](const QModelIndex &row, const QString &key,
                                    const Variant &value) { return editCell(row, key, value); };
    // Money to the cent, as the totals show it.
    hooks.shownText = [this](const grid::BandColumn &column, const Variant &value,
                             const QString &text) {
        if (column.key == kOrderRef) {
            // Looked up at each call because Load_OrderGrid replaces the list, and there is none
            // before the first load. The cell holds the plain order number while the list has its
            // key with a hash: 123 is searched as "#123". An order that is not listed keeps the
            // grid's own text.
            const grid::ValueList *orders = m_grid->valueList(kOrders);
            const QString shown =
                orders && value.type() == Variant::Type::Long ? orders->textOf(listKey(value.toLong()))
                                                             : QString();
            return shown.isEmpty() ? text : shown;
        }
        if (column.key != kAmount && column.key != kDiscount)
            return text;
        return value.toMoney().inParentheses(true);
    };
    m_grid->setHooks(std::move(hooks));
}

// Shows the rows of the draft's check that still have an unposted part, plus the payments named by
// keptRows. AND binds before OR in SQL, so the kept rows appear whatever their date, check number,
// agency or posting state.
void CashReceiptLogic::bindGrid()
{
    grid::EditableTreeModel &g = *m_grid;
    g.setConnection(&c());
    // Without a valid date the comparison with NULL matches no row, which leaves only the kept
    // rows in the grid.
    const QString date =
        m_draft.depositDate.isValid() ? sql::date(m_draft.depositDate) : QStringLiteral("NULL");
    // The values go into one arg call, which replaces the markers in a single pass; with chained
    // calls a "%2" inside a check number would be taken for a marker. A payment whose OrderID
    // matches no order gets a null AgencyID from the left join, and that is how rows are found
    // when the draft has no agency.
    g.bind(QStringLiteral(
               "SELECT p.PaymentID AS \"PaymentID\", p.PayDate AS \"DateID\", p.CheckNo AS "
               "\"CheckID\", p.DepositRef AS \"DepositID\", o.AgencyID AS \"AgencyID\", "
               "p.OrderID AS \"Order Ref (?)\", p.GLAcctID AS \"GLAccount\", p.GLARAcct AS "
               "\"GLARAcct\", p.CreditRecord AS \"CreditRecord\", p.Discount AS \"Discount\", "
               "p.PostedDiscount AS \"DiscountID\", p.Amount AS \"Amount\", p.PostedAmount AS "
               "\"PostedID\", p.GrantID AS \"Grant\", p.ProjectID AS \"Project\", p.Comment AS "
               "\"Comment\", p.UserName AS \"UserID\" FROM tblOrderPayments p LEFT JOIN "
               "tblOrder o ON o.OrderID = p.OrderID WHERE p.PayDate::date = %1::date AND "
               "p.CheckNo = %2 AND (p.PostedDiscount <> p.Discount OR p.PostedAmount <> "
               "p.Amount) AND p.DepositRef = %3 AND %4 OR p.PaymentID = ANY(%5::integer[]) "
               "ORDER BY p.PaymentID")
               .arg(date, sql::text(m_draft.checkNo), sql::text(m_draft.depositRef),
                    m_draft.agencyID != 0
                        ? QStringLiteral("o.AgencyID = ") + sql::number(m_draft.agencyID)
                        : QStringLiteral("o.AgencyID IS NULL"),
                    sql::text(keptRows())));
    for (int i = 0; i < g.columnCount(0); ++i) {
        const QString key = g.columnKey(0, i);
        // The suffix alone decides. The statement names PayDate "DateID" and PostedAmount
        // "PostedID", which hides them here, while GrantID and ProjectID are named without the
        // suffix and escape this rule. A new alias ending in ID disappears from view.
        g.setColumnHidden(0, key, key.endsWith(QLatin1String("ID"), Qt::CaseInsensitive));
    }
    if (m_ledger) {
        // Each list is read on its own, so one that fails does not keep the others from becoming
        // drop-downs. Grants and projects are skipped when the ledger does not use them.
        for (const char *name : {"GLAccts", "GLGrants", "GLProjects"}) {
            QString list = QString::fromLatin1(name);
            if (list != QLatin1String("GLAccts") && !m_grantsProjects)
                continue;
            grid::ValueList values;
            try {
                for (const auto &[value, text] : gl::ledgerValueList(c(), list))
                    values.items.append({value, text});
            } catch (const DataServerError &) {
                continue; // a list that cannot be read leaves the column plain
            }
            g.setValueList(QString::fromLatin1(name), values);
            const QString column = list == QLatin1String("GLAccts")    ? kARAccount
                                   : list == QLatin1String("GLGrants") ? kGrant
                                                                       : kProject;
            g.setColumnValueList(0, column, QString::fromLatin1(name));
            g.setColumnStyle(0, column, grid::ColumnStyle::DropDown);
        }
    }
    g.setColumnWidth(0, kOrderRef, 240);
    g.addUnboundColumn(0, QStringLiteral("ExtraColumn"), QStringLiteral("  "));
    g.setColumnWidth(0, QStringLiteral("ExtraColumn"), 5);
    // Has to come last: it hides and shows columns on top of the suffix rule, and its locking loop
    // must also meet the extra column added just before.
    Load_OrderGrid();
}

// Rebuilds the order drop-down and the column layout for the draft's agency. It runs again after a
// switch to misc cash, a successful auto apply and a new order, because each changes what can be
// chosen or shown. The payment rows are not read again here.
void CashReceiptLogic::Load_OrderGrid()
{
    grid::EditableTreeModel &g = *m_grid;
    grid::ValueList orders;
    if (m_draft.agencyID == 0) {
        orders.items.append({listKey(0), QStringLiteral("Misc Cash")});
    } else {
        orders.items.append({listKey(kAddCredit), QStringLiteral("Add Credit")});
        orders.items.append({listKey(kAutoApply), QStringLiteral("Auto Apply")});
        // The first two fields are read by position because tblOrder.* brings OrderRef a second
        // time. An entry shows reference, date and balance with two spaces between them.
        for (Recordset r = c().query(QStringLiteral("SELECT tblOrder.OrderID AS ReturnID, "
                                                    "tblOrder.OrderRef, ")
                                     + invoicesFrom(m_draft.agencyID));
             !r.eof(); r.MoveNext())
            orders.items.append(
                {listKey(r.Fields(0).toLong()),
                 r.Fields(1).toString() + QStringLiteral("  ")
                     + text::paddedDate(r.Fields(QStringLiteral("Date")).toDate())
                     + QStringLiteral("  ")
                     + r.Fields(QStringLiteral("Balance")).toMoney().inParentheses(true)});
        // Rows of the Misc Cash command.
        orders.items.append({listKey(0), QStringLiteral("Misc Cash")});
    }
    // The old list is dropped before the new one takes its name, and the column is then attached
    // to it again.
    g.removeValueList(kOrders);
    g.setValueList(kOrders, orders);
    g.setColumnValueList(0, kOrderRef, kOrders);
    g.setColumnStyle(0, kOrderRef, grid::ColumnStyle::DropDown);
    // Misc cash: the account it goes to (and its grant and project) instead of the discount.
    const bool misc = m_draft.agencyID == 0 && m_draft.agencyName == QLatin1String("Misc Cash");
    // Agency 0 alone does not make misc cash: without that name the discount stays visible and the
    // account, grant and project stay hidden.
    g.setColumnHidden(0, QStringLiteral("GLAccount"), true);
    g.setColumnHidden(0, QStringLiteral("CreditRecord"), true);
    g.setColumnHidden(0, kARAccount, !misc);
    g.setColumnHidden(0, kGrant, !(misc && m_grantsProjects));
    g.setColumnHidden(0, kProject, !(misc && m_grantsProjects));
    g.setColumnHidden(0, kDiscount, misc);
    for (int i = 0; i < g.columnCount(0); ++i) {
        const QString key = g.columnKey(0, i);
        // The lock is decided anew for each column at every load, so the account opened for misc
        // cash is locked again once the draft has an agency. Order, amount and comment are open in
        // both layouts.
        g.setColumnLocked(0, key,
                          !(key == kOrderRef || key == kAmount || key == kComment
                            || (key == kDiscount && !misc)
                            || (misc && (key == kARAccount || key == kGrant || key == kProject))));
    }
}

// Both fields are needed, since Load_OrderGrid takes agency 0 for misc cash only together with
// this name. An unbound grid is left alone because bindGrid loads the layout itself.
void CashReceiptLogic::setMiscCash()
{
    m_draft.agencyID = 0;
    m_draft.agencyName = QStringLiteral("Misc Cash");
    m_draft.changed = true;
    if (m_grid->isBound())
        Load_OrderGrid();
}

// Meant for saved rows; the callers use 0 for a new row, which has no payment yet.
long CashReceiptLogic::rowPayment(const QModelIndex &row) const
{
    return long(m_grid->storedValue(row, kPaymentID).toLong());
}

// Adds up what is typed but not yet saved: new rows of 40 and 25 beside a saved one of 100 give
// 65. An amount that does not parse counts as zero.
Money CashReceiptLogic::pendingAmount() const
{
    Money sum;
    if (!m_grid->isBound())
        return Money();
    for (const QModelIndex &row : m_grid->allRows())
        if (m_grid->isNewRow(row))
            sum += typedMoney(m_grid->value(row, kAmount)).value_or(Money());
    return sum;
}

// Adds the row to the grid only. A payment is written later, when the row is left as misc cash
// (leaveRow) or an order is chosen for it (editCell, pickInvoice). An invalid index means that the
// check did not validate. The first call also binds the grid.
QModelIndex CashReceiptLogic::addDisbursement(bool miscCash)
{
    if (!Validate_Check())
        return {};
    if (!m_grid->isBound())
        bindGrid();
    grid::EditableTreeModel &g = *m_grid;
    const QModelIndex row = g.addRow(0);
    g.setValue(row, QStringLiteral("DateID"), Variant(m_draft.depositDate));
    g.setValue(row, QStringLiteral("CheckID"), Variant(m_draft.checkNo));
    g.setValue(row, QStringLiteral("DepositID"), Variant(m_draft.depositRef));
    g.setValue(row, QStringLiteral("PostedID"), Variant(qint64(0)));
    g.setValue(row, QStringLiteral("UserID"), Variant(m_s.userName));
    // Order 0 marks the row as misc cash. Without it the cell stays empty, and leaveRow does not
    // let go of the row once it has an amount.
    if (miscCash)
        g.setValue(row, kOrderRef, Variant(qint64(0)));
    g.setActiveRow(row);
    m_draft.changed = true;
    return row;
}

// Carries out the edit itself and returns false on every path. A new row takes the value through
// setValue, a saved one is written through setAmount or setField, and an entry in the order column
// acts as a command. Keys without a branch are ignored.
bool CashReceiptLogic::editCell(const QModelIndex &row, const QString &key, const Variant &value)
{
    grid::EditableTreeModel &g = *m_grid;
    const bool isNew = g.isNewRow(row);
    const long payment = isNew ? 0 : rowPayment(row);
    if (key == kOrderRef) {
        const QString raw = value.type() == Variant::Type::String ? value.toString().trimmed()
                                                                   : QString();
        bool listed = false;
        qint64 chosen = 1;
        if (raw.startsWith(QLatin1Char('#')))
            chosen = raw.mid(1).toLongLong(&listed);
        // Blank for a pick from the list, so the command words are compared with typed text only.
        const QString text = listed ? QString() : raw.toUpper();
        // A failed conversion leaves 0 in chosen, and 0 is the key of misc cash. The value 1 is
        // none of the special keys, and it is never passed on as an order because that happens
        // only for a listed entry.
        if (!listed)
            chosen = 1; // typed: the commands go by their words
        // Amount and account are read first, because cancelRowUpdate drops the new row together
        // with what was typed in it.
        const Money amount = typedMoney(g.value(row, kAmount)).value_or(Money());
        const QString account = g.value(row, kARAccount).toString();
        if (isNew)
            g.cancelRowUpdate(row); // the row the command was typed in
        if (text == QLatin1String("AUTO APPLY") || text == QLatin1String("AUTO")
            || chosen == kAutoApply) {
            if (Auto_Apply())
                Load_OrderGrid();
        } else if (text == QLatin1String("ADD CREDIT") || text == QLatin1String("MISC CASH")
                   || text == QLatin1String("MISC") || chosen == kAddCredit || chosen == 0) {
            // Add credit and misc cash share this path: Place_Remainder chooses between them by
            // the draft's agency, not by the word that was typed.
            Place_Remainder(account);
        } else {
            // A key of the list is a key; text typed is a reference first.
            applyToInvoice(listed ? QString::number(chosen) : value.toString(), amount, payment,
                           listed);
        }
        return false;
    }
    if (key == kAmount || key == kDiscount) {
        const std::optional<Money> typed = typedMoney(value);
        if (!typed)
            return false;
        // Rounded before it is stored, so that the value kept equals the one shown: 10.126 is kept
        // as 10.13.
        const Money m = typed->roundedToCent();
        m_draft.changed = true;
        if (isNew) {
            g.setValue(row, key, Variant(m.decimalText()));
            return false;
        }
        // A changed amount has its own path; a discount goes through setField, which holds it
        // against what the order owes.
        if (key == kAmount)
            setAmount(payment, m);
        else
            setField(payment, key, Variant(m.decimalText()));
        return false;
    }
    if (key == kComment || key == kARAccount || key == kGrant || key == kProject) {
        if (isNew)
            g.setValue(row, key, value);
        else
            setField(payment, key, value);
    }
    return false;
}

// Writes one cell of a saved payment. A discount changes what its order owes, so it is checked
// under the order's lock and followed by new order totals; the other columns are plain updates.
bool CashReceiptLogic::setField(long paymentID, const QString &key, const Variant &value)
{
    const bool keyColumn = key == kGrant || key == kProject;
    Variant v = value;
    if (keyColumn && !v.isNull() && v.type() == Variant::Type::String) {
        bool ok = false;
        // The table holds numeric keys but the cell may hand over text: " 12 " becomes 12, while a
        // name is refused before any write begins.
        v = Variant(qint64(v.toString().trimmed().toLongLong(&ok)));
        if (!ok) {
            dlg().inform(QStringLiteral("Please choose a ") + key.toLower()
                             + QStringLiteral(" from the list!"),
                         {}, Icon::Information);
            return false;
        }
    }
    // Only these two keys differ from their table columns. When cleared they are stored as 0, and
    // a cleared comment or account as an empty string, rather than as NULL.
    const QString column = key == kGrant     ? QStringLiteral("GrantID")
                           : key == kProject ? QStringLiteral("ProjectID")
                                             : key;
    return writeRows([&] {
        // The fields used below are the order, the amount and the discount of the row as it stands
        // in the database.
        const Recordset r = unpostedRow(paymentID);
        const long orderID = long(r.Fields(0).toLong());
        if (key == kDiscount) {
            if (orderID != 0)
                m_s.data->LockOrderForWrite(orderID);
            const Money discount = v.toMoney();
            // What the order owes without this row: a discount may be typed before the row's
            // amount is lowered to what is paid, but never above the invoice.
            const Money owed =
                c().query(QStringLiteral("SELECT Balance FROM tblOrder WHERE OrderID = $1"),
                          {qint64(orderID)})
                    .Fields(0)
                    .toMoney()
                + r.Fields(1).toMoney() + r.Fields(2).toMoney();
            // With a balance of 20 and a row of 70 plus 10 discount, the limit is 100. An overpaid
            // order counts as owing 0, so only a discount of 0 passes. The throw leaves the lambda
            // before the update and the totals below.
            if (discount < 0 || discount > std::max(owed, Money()))
                throw Refused{QStringLiteral("The discount cannot be below 0 or more than the "
                                             "order owes (")
                              + std::max(owed, Money()).shown() + QStringLiteral(").")};
            c().execute(QStringLiteral("UPDATE tblOrderPayments SET Discount = $2::numeric "
                                       "WHERE PaymentID = $1"),
                        {qint64(paymentID), discount.decimalText()});
            // Comes after the update, so that the order's totals include the new discount and the
            // next check starts from a current balance.
            m_s.data->Update_Sum_Payment(orderID);
            return;
        }
        // `column` is one of the grid's own column names, never typed text.
        c().execute(QStringLiteral("UPDATE tblOrderPayments SET %1 = $2 WHERE PaymentID = $1")
                        .arg(column),
                    {qint64(paymentID), v.isNull() || v.isEmpty()
                                            ? (keyColumn ? Variant(qint64(0)) : Variant(QString()))
                                            : v});
    });
}

// True lets the clerk go on, false keeps the row. Saved rows pass at once because editCell has
// already written them. A new row with no amount is dropped, and only misc cash is inserted here:
// choosing an invoice removes the new row and goes through applyToInvoice instead.
bool CashReceiptLogic::leaveRow(const QModelIndex &row)
{
    grid::EditableTreeModel &g = *m_grid;
    if (!row.isValid() || !g.isNewRow(row))
        return true;
    const Money amount = typedMoney(g.value(row, kAmount)).value_or(Money());
    const Variant order = g.value(row, kOrderRef);
    if (amount == 0) {
        g.cancelRowUpdate(row);
        return true;
    }
    if (order.isNull() || order.isEmpty() || order.toLong() != 0) {
        dlg().inform(QStringLiteral("Choose the invoice this amount pays, or Misc Cash."), {},
                     Icon::Information);
        return false;
    }
    // A misc-cash row of the Misc Cash command.
    const QString account = g.value(row, kARAccount).toString();
    const Variant grant = g.value(row, kGrant), project = g.value(row, kProject);
    const QString comment = g.value(row, kComment).toString();
    // The values are copied out above because the grid row goes before its payment is inserted.
    g.cancelRowUpdate(row);
    // insertRow takes no grant, project or comment, so they follow in a second statement within
    // the same write.
    return writeRows([&] {
        const long id = insertRow(0, amount, Money(), account);
        c().execute(QStringLiteral("UPDATE tblOrderPayments SET GrantID = $2, ProjectID = $3, "
                                   "Comment = $4 WHERE PaymentID = $1"),
                    {qint64(id), qint64(grant.toLong()), qint64(project.toLong()), comment});
    });
}

// Works out discount and amount of a saved row afresh: it takes the row out of the order's sums,
// looks at what is then due, and gives out the discount first and the payment second. A new row,
// or one without an order, returns false before any question.
bool CashReceiptLogic::discountPrompt(const QModelIndex &row)
{
    const long payment = row.isValid() && !m_grid->isNewRow(row) ? rowPayment(row) : 0;
    const long orderID = row.isValid() ? long(m_grid->value(row, kOrderRef).toLong()) : 0;
    if (payment == 0 || orderID <= 0)
        return false;
    if (!dlg().askYesNo(QStringLiteral("Do you want to Apply a Discount?")))
        return false;
    const common::Services cs = commonServices();
    return writeRows([&] {
        m_s.data->LockOrderForWrite(orderID);
        // Has to be read before the row is set to zero below: the part of the check this row used
        // is offered to it again.
        const Money own = unpostedRow(payment).Fields(1).toMoney();
        const Money calculated =
            Money::fromDouble(orders::CreditLogic(cs).CalcDiscount(orderID)).roundedToCent();
        // What the order owes without this row.
        c().execute(QStringLiteral("UPDATE tblOrderPayments SET Amount = 0, Discount = 0 WHERE "
                                   "PaymentID = $1"),
                    {qint64(payment)});
        // SumPayments enters the amount due, so it must be recomputed without this row before it
        // is read.
        m_s.data->Update_Sum_Payment(orderID);
        // Costs and fees, less the parts covered by grants and less the payments: 120 of costs
        // with 20 from grants and nothing paid leave 100.
        const Money due =
            c().query(QStringLiteral("SELECT (SumPCost + SumSFee + SumMiscCost) - "
                                     "(SumPCostGrant + SumSFeeGrant + SumMiscCostGrant + "
                                     "SumPayments) FROM tblOrder WHERE OrderID = $1"),
                      {qint64(orderID)})
                .Fields(0)
                .toMoney();
        // The discount never pays past what is due, the amount never past the check.
        const Money discount = std::clamp(calculated, Money(), std::max(due, Money()));
        // With 100 due, a calculated discount of 2, a remainder of 50 and 30 of its own, the row
        // gets discount 2 and the smaller of 98 and 80, so 80. The outer max turns a negative
        // result into 0. The discount's upper bound is raised to zero as well, because std::clamp
        // needs its bounds in order.
        const Money amount = std::max(Money(), std::min(due - discount, remainder() + own));
        c().execute(QStringLiteral("UPDATE tblOrderPayments SET Amount = $2::numeric, Discount "
                                   "= $3::numeric WHERE PaymentID = $1"),
                    {qint64(payment), amount.decimalText(), discount.decimalText()});
        m_s.data->Update_Sum_Payment(orderID);
    });
}

// The pick list counterpart of the order drop-down: it ends in applyToInvoice with the order key
// as text and the flag for a listed key, just as editCell does for a pick from the grid.
bool CashReceiptLogic::pickInvoice(const QModelIndex &row)
{
    if (m_draft.agencyID == 0) {
        if (row.isValid() && m_grid->isNewRow(row))
            m_grid->cancelRowUpdate(row);
        dlg().inform(QStringLiteral("Press the Misc Cash button or type MISC!"), {},
                     Icon::Information);
        return false;
    }
    // The pick list is an optional callback; without it there is nothing to choose from.
    if (!m_s.pickList)
        return false;
    const long chosen = m_s.pickList(QStringLiteral("Cash Receipts Orders"),
                                     QStringLiteral("SELECT tblOrder.OrderID AS ReturnID, "
                                                    "tblAgency.AgencyRef, tblOrder.OrderRef AS "
                                                    "Reference, ")
                                         + invoicesFrom(m_draft.agencyID));
    if (chosen == 0)
        return false;
    // A saved row is passed on by its payment key, while a new row contributes only its amount and
    // is dropped. Without a valid row both payment and amount are 0.
    const bool isNew = row.isValid() && m_grid->isNewRow(row);
    const long payment = row.isValid() && !isNew ? rowPayment(row) : 0;
    const Money amount =
        row.isValid() ? typedMoney(m_grid->value(row, kAmount)).value_or(Money()) : Money();
    if (isNew)
        m_grid->cancelRowUpdate(row);
    return applyToInvoice(QString::number(chosen), amount, payment, true);
}

// The account passed in counts for misc cash only; for an agency, Add_NewOrder takes it from the
// draft or the chosen warehouse.
bool CashReceiptLogic::Place_Remainder(const QString &account)
{
    if (!Validate_Check())
        return false;
    if (m_draft.agencyID == 0)
        return placeMiscCash(account);
    // Less than nothing left (over-distributed) is placed too: a negative credit row.
    if (remainder() == 0) {
        dlg().inform(QStringLiteral("There is nothing left of the check to place."), {},
                     Icon::Information);
        return false;
    }
    return Add_NewOrder();
}

// Places what is left of the check on a new order of the agency. The order is entered without
// costs, so the payment stands on it as a credit. The questions come before writeRows, so the
// locks taken there do not wait for the clerk; order, payment and totals then follow in one write.
bool CashReceiptLogic::Add_NewOrder()
{
    const QString title = QStringLiteral("Add New Order");
    if (dlg().askYesNoCancel(QStringLiteral("Do you wish to add a new order?"), title)
        != Dialogs::Answer::Yes)
        return false;
    QString ref = dlg()
                      .input(QStringLiteral("Enter Reference Number for New Order.\n(A for Auto "
                                            "Assign)"),
                             title)
                      .trimmed();
    if (ref.isEmpty())
        return false;
    const bool drawn = ref.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0;
    const QString inUse = QStringLiteral("This Order Ref is already in use. Please select another!");
    auto taken = [&](const QString &r) {
        return !c().query(QStringLiteral("SELECT 1 FROM tblOrder WHERE OrderRef = $1"), {r}).eof();
    };
    // An early check, so that the clerk hears of a used reference before the warehouse question. A
    // reference still to be drawn cannot be tested yet.
    if (!drawn && taken(ref)) {
        dlg().inform(inUse, {}, Icon::Warning);
        return false;
    }
    long warehouse = m_s.warehouseID;
    QString account = m_draft.arAccount;
    Recordset w = c().query(QStringLiteral(
        "SELECT WarehouseID, WarehouseName, GLARAcct FROM tblWarehouse ORDER BY WarehouseName"));
    // A single warehouse needs no question. Where its receivables account is NULL, the draft's
    // account stands, here and in the choice below.
    if (w.RecordCount() == 1) {
        if (!w.Fields(2).isNull())
            account = w.Fields(2).toString();
    } else if (w.RecordCount() > 1) {
        // Copies of a recordset share its cursor: each walk starts at the first row.
        QString prompt;
        for (w.MoveFirst(); !w.eof(); w.MoveNext())
            prompt += w.Fields(0).toString() + QStringLiteral(") ") + w.Fields(1).toString()
                      + QLatin1Char('\n');
        const QString answer = dlg().input(prompt, QStringLiteral("Select the correct Warehouse :"),
                                           QString::number(m_s.warehouseID));
        // Takes the number at the start of the answer and rounds it: "3) Main" gives 3 and "2.6"
        // gives 3. An answer that does not begin with a number, the empty one included, gives -1.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^\\s*([0-9]+(\\.[0-9]*)?)")).match(answer);
        const long picked = m.hasMatch() ? std::lround(m.captured(1).toDouble()) : -1;
        bool listed = false;
        for (w.MoveFirst(); !w.eof(); w.MoveNext())
            if (w.Fields(0).toLong() == picked) {
                listed = true;
                if (!w.Fields(2).isNull())
                    account = w.Fields(2).toString();
            }
        if (!listed) {
            dlg().inform(QStringLiteral("You made an incorrect entry. Please try again."), {},
                         Icon::Warning);
            return false;
        }
        warehouse = picked;
    }
    // Taken before the write, while the new payment is not yet part of the sum.
    const Money amount = remainder();
    const bool ok = writeRows([&] {
        // Typed and drawn references are taken one workstation at a time.
        c().execute(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('tblOrder.OrderRef'))"));
        // The advisory lock lasts until the transaction ends, so the draw, the check and the
        // insert must stay in the same transaction behind it.
        if (drawn) {
            Variant next;
            m_s.data->Get_NewRef(QStringLiteral("ORDER"), next);
            ref = next.toString();
        }
        // Checked again for typed and drawn references alike, since another workstation may have
        // used this one while the questions were open. The exception keeps the insert below from
        // running.
        if (taken(ref)) {
            throw DataServerError(err::RowChanged, title, inUse);
        }
        // The order is entered as picked up and complete, with the deposit date for all its dates.
        // PickedUp must be 1 for the order to appear in the drop-down, because invoicesFrom lists
        // only picked-up orders of an agency. The totals follow once the payment row exists.
        const long orderID = long(
            c().query(QStringLiteral("INSERT INTO tblOrder (OrderRef, EnteredBy, EnteredDate, "
                                     "PickUpDate, InvoiceDue, DiscountDue, PostToGLDate, "
                                     "ReviewedDate, ReleasedDate, PickedCompleteDate, "
                                     "ConfirmedDate, WarehouseID, AgencyID, BillToAgencyID, "
                                     "PickedUp, Complete, Void, PostedARTrans, Balance, "
                                     "DiscAmount, ShipViaID, OrderType) VALUES ($1, $2, $3::date, "
                                     "$3::date, $3::date, $3::date, $3::date, $3::date, "
                                     "$3::date, $3::date, $3::date, $4, $5, $5, 1, 1, 0, 0, 0, 0, "
                                     "'Cash Receipt', 'Order') RETURNING OrderID"),
                      {ref, m_s.userName, m_draft.depositDate, qint64(warehouse),
                       qint64(m_draft.agencyID)})
                .Fields(0)
                .toLong());
        insertRow(orderID, amount, Money(), account);
        m_s.data->Update_Sum_Payment(orderID);
    });
    if (ok) {
        // The draft takes the account only after the write succeeded, so a refused order leaves
        // the earlier one. The reload gives the new order a text in the drop-down.
        m_draft.arAccount = account;
        Load_OrderGrid();
    }
    return ok;
}

// Kind "BANK" gives the cash account of the session's warehouse, another kind its receivables
// account. The clerk is asked only when the row is absent or cannot be read, and a typed account
// is padded while a stored one is returned as it is. Nothing means that the answer was empty.
std::optional<QString> CashReceiptLogic::askAccount(const QString &title, const QString &kind)
{
    try {
        const Recordset w = c().query(QStringLiteral("SELECT GLCashAcct, GLARAcct FROM "
                                                     "tblWarehouse WHERE WarehouseID = $1"),
                                      {qint64(m_s.warehouseID)});
        if (!w.eof())
            return w.Fields(kind == QLatin1String("BANK") ? 0 : 1).toString();
    } catch (const DataServerError &e) {
        // As for a warehouse without a row: the clerk is asked for the account.
        ui::journal(QStringLiteral("Cash receipt %1 account of warehouse %2: ")
                        .arg(kind)
                        .arg(m_s.warehouseID)
                    + e.display());
    }
    const QString answer =
        dlg()
            .input(QStringLiteral("Warehouse does not exist. Warehouse ID = ")
                       + QString::number(m_s.warehouseID)
                       + QStringLiteral("\nPlease enter the ") + kind
                       + QStringLiteral(" account to use for distribution"),
                   title)
            .trimmed();
    if (answer.isEmpty())
        return std::nullopt;
    return padded(answer);
}

QString CashReceiptLogic::caption() const
{
    QString text = QStringLiteral("Cash Receipt Account: ") + m_draft.cashAccount;
    try {
        const Recordset r =
            c().query(QStringLiteral("SELECT CashAcctDesc FROM tblCashAcct WHERE CashAcct = $1"),
                      {m_draft.cashAccount});
        // A blank description adds nothing, so no dash is left hanging after the account.
        if (!r.eof() && !r.Fields(0).toString().trimmed().isEmpty())
            text += QStringLiteral(" - ") + r.Fields(0).toString().trimmed();
    } catch (const DataServerError &) {
        // The account alone, as before its description could be read.
    }
    return text;
}

// False means that the clerk gave an empty answer, true that the deposit can go on. An empty table
// keeps the draft's account, a single account is taken without asking, and with several the
// question returns until the answer is a whole number. Each round reads the table again.
bool CashReceiptLogic::chooseCashAccount()
{
    for (;;) {
        Recordset r;
        try {
            // The table is keyed by the account itself: the accounts are numbered in order.
            r = c().query(QStringLiteral("SELECT row_number() OVER (ORDER BY CashAcct), "
                                         "CashAcct, CashAcctDesc FROM tblCashAcct ORDER BY "
                                         "CashAcct"));
        } catch (const DataServerError &) {
            const QString answer =
                dlg()
                    .input(QStringLiteral("Can not read cash accounts.\nPlease enter the BANK "
                                          "account to use for distribution"),
                           QStringLiteral("Bank Account"))
                    .trimmed();
            if (answer.isEmpty())
                return false;
            // A typed account is brought to full length here, since no table row supplies it.
            m_draft.cashAccount = padded(answer);
            return true;
        }
        if (r.RecordCount() == 0)
            return true;
        if (r.RecordCount() == 1) {
            m_draft.cashAccount = r.Fields(1).toString();
            return true;
        }
        QString prompt = QStringLiteral("Select the number of the cash account for this "
                                        "deposit.\n");
        for (r.MoveFirst(); !r.eof(); r.MoveNext())
            prompt += r.Fields(0).toString() + QStringLiteral(") ") + r.Fields(1).toString()
                      + QStringLiteral(" - ") + r.Fields(2).toString() + QLatin1Char('\n');
        // The walk above ended past the last row; back at the first one, its number can be
        // proposed as the answer.
        r.MoveFirst();
        const QString answer = dlg().input(prompt, QStringLiteral("Pick an Account"),
                                           r.Fields(0).toString())
                                   .trimmed();
        // Cancel gives the empty answer: the form closes, as at the other account questions,
        // rather than asking for ever.
        if (answer.isEmpty())
            return false;
        bool ok = false;
        // The whole answer must be a number: "2" passes, while "2)" and "2.0" bring the question
        // back. The warehouse question is looser and takes the leading number.
        const qint64 picked = answer.toLongLong(&ok);
        if (!ok) {
            dlg().inform(QStringLiteral("Please select an account!"), {}, Icon::Information);
            continue;
        }
        m_draft.cashAccount = r.Fields(1).toString();
        // The answer is compared with the row number, not with the account: with accounts 1000 and
        // 1050, the answer 2 takes 1050.
        for (r.MoveFirst(); !r.eof(); r.MoveNext())
            if (r.Fields(0).toLong() == picked)
                m_draft.cashAccount = r.Fields(1).toString();
        return true;
    }
}

} // namespace quiv::desk::finance::cash
