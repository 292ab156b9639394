/*
 * Adds a payment or misc charge to one order, or pays the balances of many orders in a single run.
 * Leaving the reference box looks the order up and keeps it in m_current, and the add buttons
 * write to that order, so the lookup has to come first. A single correction locks the order,
 * inserts its row, refreshes the order's sum and reads the order again within one transaction.
 * Balance Orders does the same kind of work on a worker connection, where one transaction covers
 * all orders. Results are told to the user after the transaction has ended.
 */
#include "console/maintenance/conversion/ARCorrectLogic.h"

#include "console/core/Program.h"
#include "console/maintenance/MaintenanceRun.h"
#include "console/maintenance/conversion/ConversionQueries.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "grid/RecordsetModel.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/Settings.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/LongRun.h"

#include <QRegularExpression>
#include <QSet>

namespace quiv::console::conversion {
namespace {

using text::kCrLf;
// addCorrection also compares a refusal with this text to tell that the order itself is gone.
const QString kNotFound = QStringLiteral("Cannot find order!");

// Why a correction was not written, said after the rollback.
struct Refused
{
    // Shown to the user as it stands. Throwing it inside perform is what abandons the transaction.
    QString text;
};

} // namespace

ARCorrectLogic::ARCorrectLogic(Services services) : m_services(std::move(services)) {}

QString ARCorrectLogic::correctionUser()
{
    const QString name = settings::getSetting(kProgramTitle, QStringLiteral("Settings"),
                                              QStringLiteral("CorrectionUserName"))
                             .trimmed();
    return name.isEmpty() ? QStringLiteral("CONVERSION") : name;
}

// A name given with the services goes before the setting, which is read again on each call.
QString ARCorrectLogic::user() const
{
    return m_services.correctionUser.isEmpty() ? correctionUser() : m_services.correctionUser;
}

// The amount stays text from the box to the query, so no binary rounding touches it. "1,234.50"
// becomes "1234.50", ".5" becomes "0.5", "5." becomes "5" and "+5" becomes "5"; "12,34" is refused
// because its comma does not part off three digits.
std::optional<QString> ARCorrectLogic::parseAmount(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral("0");
    // Digits grouped by threes as the box writes them, or not grouped at all.
    static const QRegularExpression number(
        QStringLiteral("^([+-]?)((?:\\d{1,3}(?:,\\d{3})+|\\d+)(?:\\.\\d*)?|\\.\\d+)$"));
    const QRegularExpressionMatch m = number.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    QString digits = m.captured(2).remove(QLatin1Char(','));
    if (digits.startsWith(QLatin1Char('.')))
        digits.prepend(QLatin1Char('0'));
    if (digits.endsWith(QLatin1Char('.')))
        digits.chop(1);
    return (m.captured(1) == QLatin1String("-") ? QStringLiteral("-") : QString()) + digits;
}

const QString &ARCorrectLogic::gridStatement() { return queries::kOrderGrid; }

void ARCorrectLogic::Text1_LostFocus()
{
    const QString ref = m_values.Text1[kOrderRef];
    // The question mark opens the grid and leaves the current order as it was.
    if (ref == QLatin1String("?")) {
        m_gridShown = true;
        if (m_view.showGrid)
            m_view.showGrid(true);
        return;
    }
    // An empty box asks for nothing: the user may be on the way to Balance Orders.
    if (ref.isEmpty()) {
        m_current.reset();
        return;
    }
    const Recordset row = m_services.data->connection().query(queries::kOrderByRef, {ref});
    // The order found before is dropped, or the next correction would go to it while the box shows
    // another reference.
    if (row.eof()) {
        m_current.reset();
        m_services.dialogs->inform(kNotFound, {}, Dialogs::Icon::Warning);
        call(m_view.focusOrderRef);
        return;
    }
    showOrder(row);
}

void ARCorrectLogic::showOrder(const Recordset &row)
{
    // A null pickup date is remembered here so that addCorrection can refuse a payment without
    // asking the database.
    m_current = Order{long(row.Fields(QStringLiteral("OrderID")).toLong()),
                      !row.Fields(QStringLiteral("PickUpDate")).isNull()};
    const QString balance = row.Fields(QStringLiteral("CorrBalance")).toString();
    // The conversion to double serves the display alone. The amount below is taken over as the
    // text the query gave, and so stays exact and readable by parseAmount.
    m_values.Text1[kBalance] =
        grid::formatValue(Variant(balance.toDouble()), grid::DisplayFormat::Currency);
    m_values.Text1[kAmount] = row.Fields(QStringLiteral("CorrAmount")).toString();
}

// Looks nothing up itself: the order becomes current when the focus leaves the reference box and
// Text1_LostFocus runs.
void ARCorrectLogic::pickOrder(const QString &orderRef)
{
    m_values.Text1[kOrderRef] = orderRef;
    m_gridShown = false;
    if (m_view.showGrid)
        m_view.showGrid(false);
    call(m_view.focusOrderRef);
}

void ARCorrectLogic::Command1_Click(int index)
{
    switch (index) {
    case kAddPayment:
        if (addCorrection(true))
            m_services.dialogs->inform(QStringLiteral("Payment Added!"), {}, Dialogs::Icon::None);
        call(m_view.focusOrderRef);
        break;
    case kAddMiscCharge:
        if (addCorrection(false))
            m_services.dialogs->inform(QStringLiteral("Misc Charge Added!"), {},
                                       Dialogs::Icon::None);
        call(m_view.focusOrderRef);
        break;
    case kBalanceOrders:
        BalanceOrders();
        break;
    default:
        break;
    }
}

// Returns true once the correction is committed. Each refusal has already been told to the user
// when it returns false, so the caller reports success only.
bool ARCorrectLogic::addCorrection(bool payment)
{
    Dialogs &dlg = *m_services.dialogs;
    if (!m_current) {
        dlg.inform(kNotFound, {}, Dialogs::Icon::Warning);
        return false;
    }
    // Applies to payments alone; a misc charge is accepted without a pickup date.
    if (payment && !m_current->hasPickUp) {
        dlg.inform(QStringLiteral("This order has no pickup date. A correction payment is dated "
                                  "on the pickup date, so none was added."),
                   {}, Dialogs::Icon::Warning);
        return false;
    }
    const std::optional<QString> amount = parseAmount(m_values.Text1[kAmount]);
    if (!amount) {
        dlg.inform(QStringLiteral("The amount is not a number."), {}, Dialogs::Icon::Warning);
        call(m_view.focusAmount);
        return false;
    }
    clsDataServer &data = *m_services.data;
    const qint64 orderID = m_current->orderID;
    Recordset after;
    try {
        // Lives inside the try block, so the normal cursor is back before a message from the
        // handlers opens.
        const ui::BusyCursor busy;
        PgConnection &c = data.connection();
        // perform may run this block again after a conflict, so it takes its input from values
        // fixed beforehand and overwrites `after` each time.
        perform(c, [&] {
            // The lock comes first, so that the inserted row and the refreshed sum belong to an
            // order nobody else changes in between. No row means the order has been deleted since
            // the lookup.
            if (data.LockOrderForWrite(long(orderID)).eof())
                throw Refused{kNotFound};
            if (payment) {
                // The query gives back a row when it has inserted the payment. The pickup date may
                // have been cleared since the lookup, so the earlier check on m_current is not
                // enough.
                if (c.query(queries::kAddPayment, {orderID, *amount, user()}).eof())
                    throw Refused{QStringLiteral("This order has no pickup date any more; no "
                                                 "payment was added.")};
                data.Update_Sum_Payment(long(orderID));
            } else {
                c.execute(queries::kAddMiscCharge,
                          {orderID, *amount, kMarker + QLatin1Char(' ') + user()});
                data.Update_Sum_OrderMisc(long(orderID));
            }
            // Read inside the transaction, where the new row and the refreshed sum are visible and
            // the order is still locked.
            after = c.query(queries::kOrderByID, {orderID});
        });
    } catch (const Refused &r) {
        // With the order gone, nothing may stay current. After the pickup date refusal the order
        // is still there and stays current.
        if (r.text == kNotFound)
            m_current.reset();
        dlg.inform(r.text, {}, Dialogs::Icon::Warning);
        return false;
    } catch (const DataServerError &e) {
        dlg.inform(e.display() + kCrLf + kCrLf + QStringLiteral("Nothing was added."), {},
                   Dialogs::Icon::Warning);
        return false;
    }
    // The order as the correction left it: its new balance, and that as the next amount.
    if (!after.eof())
        showOrder(after);
    return true;
}

void ARCorrectLogic::BalanceOrders()
{
    Dialogs &dlg = *m_services.dialogs;
    if (!dlg.askYesNo(QStringLiteral("Do you want to update the orders")))
        return;
    // The run reads its own orders: none stays current.
    m_current.reset();
    // User name and cut-off are copied before the run starts, so the worker does not read the
    // window's values while the user could change them.
    const QString who = user();
    const QDate cutOff = m_values.DTPicker1;
    qsizetype paid = 0;
    ui::RunOutcome outcome;
    {
        // The inner scope takes the busy cursor away before the outcome is told.
        const ui::BusyCursor busy;
        outcome = ui::runLong(
            QStringLiteral("Balance Orders"), QStringLiteral("Balancing orders ..."),
            [&](ui::RunProgress &progress) {
                MaintenanceRun run(*m_services.data, progress);
                PgConnection &c = run.connection();
                // One transaction for the whole list: a cancel or failure at the last order undoes
                // the payments of all. That is why the messages below can say that no order was
                // paid.
                perform(c, [&] {
                    // A repeated attempt must not keep the count of the one before.
                    paid = 0;
                    QSet<qint64> agencies;
                    // Agencies are locked before their orders, and their keys are kept to check
                    // the orders against.
                    for (Recordset a = c.query(queries::kLockBalanceAgencies, {cutOff}); !a.eof();
                         a.MoveNext())
                        agencies.insert(a.Fields(0).toLong());
                    QList<qint64> orders;
                    for (Recordset o = c.query(queries::kLockBalanceOrders, {cutOff}); !o.eof();
                         o.MoveNext()) {
                        // With agencies 3 and 8 locked, an order that now shows agency 5 raises
                        // SQLSTATE 40001, a serialization failure, which makes perform start over
                        // with fresh reads. Agency 0 is let through without a lock.
                        const qint64 agency = o.Fields(1).toLong();
                        // Moved to another agency between the two reads: run again.
                        if (agency != 0 && !agencies.contains(agency))
                            throw DataServerError(err::RowChanged, clsDataServer::kSource,
                                                  QStringLiteral("An order moved to another "
                                                                 "agency meanwhile."),
                                                  QStringLiteral("40001"));
                        orders.append(o.Fields(0).toLong());
                    }
                    // Leaves the count at 0, which the Done branch reports as no records selected.
                    if (orders.isEmpty())
                        return;
                    // One statement writes the payments for all the keys; the loop then refreshes
                    // the stored sum order by order, and that is the part the progress shows.
                    c.execute(queries::kBalancePayments, {keyArray(orders), who});
                    progress.setMaximum(orders.size());
                    for (qsizetype i = 0; i < orders.size(); ++i) {
                        // A cancel here leaves the transaction by exception, so payments already
                        // inserted are rolled back.
                        progress.checkpoint();
                        run.data().Update_Sum_Payment(long(orders.at(i)));
                        progress.setValue(i + 1);
                    }
                    // Set before the commit, so it counts only when the outcome is Done; the other
                    // two branches do not read it.
                    paid = orders.size();
                });
            });
    }
    switch (outcome.status) {
    case ui::RunOutcome::Status::Done:
        if (paid == 0)
            dlg.inform(QStringLiteral("No records selected!"), QStringLiteral("UPDATE AR"),
                       Dialogs::Icon::Information);
        else
            dlg.inform(QStringLiteral("All updated!"), {}, Dialogs::Icon::None);
        break;
    case ui::RunOutcome::Status::Cancelled:
        dlg.inform(QStringLiteral("Balance Orders was cancelled. No order was paid."), {},
                   Dialogs::Icon::Information);
        break;
    case ui::RunOutcome::Status::Failed:
        dlg.inform(ui::describeFailure(outcome.failure) + kCrLf + kCrLf
                       + QStringLiteral("Balance Orders was rolled back; no order was paid."),
                   {}, Dialogs::Icon::Warning);
        break;
    }
}

// Stores the text and no more: the lookup waits until the reference box is left, and the amount is
// checked when a correction is added. An index outside the three boxes is logged and ignored.
void ARCorrectLogic::Text1_Change(int index, const QString &text)
{
    if (index < 0 || index >= int(m_values.Text1.size())) {
        qWarning("ARCorrectLogic::Text1_Change: no box %d", index);
        return;
    }
    m_values.Text1[size_t(index)] = text;
}

} // namespace quiv::console::conversion
