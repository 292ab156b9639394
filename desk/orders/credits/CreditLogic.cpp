/*
 * Uses an agency's credits to pay down an order's balance due and works out an order's payment
 * discount. ApplyCredits reads the prompt mode from the settings row and hands over to applyAuto
 * or applyPrompt. Both list credits with the same statement and write through AddCreditPayment,
 * which trusts none of the figures they pass and reads the balances again under lock. Errors
 * travel as exceptions to ApplyCredits, which turns them into messages. Each application is a
 * transaction of its own, so credits applied before an error or a refusal stay applied. Menus
 * reach it through the hook registered at the end.
 */
#include "desk/orders/credits/CreditLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/ClientContext.h"
#include "desk/common/Numbers.h"
#include "desk/orders/credits/CreditQueries.h"
#include "desk/orders/credits/Registration.h"
#include "desk/shell/ContextCommands.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/numbers/BoxNumber.h"
#include "platform/text/TextFormats.h"

#include <QDateTime>
#include <QList>

#include <cmath>

namespace quiv::desk::orders {

namespace Q = CreditQueries;

namespace {

QString text(const Recordset &r, const char *column)
{
    return r.Fields(QLatin1String(column)).toString();
}

// A null or empty column counts as 0, so an order without a stored balance is treated as having
// nothing due and a missing charge adds nothing to a discount.
double amount(const Recordset &r, const char *column)
{
    const Variant v = r.Fields(QLatin1String(column));
    return v.isNull() || v.isEmpty() ? 0.0 : v.toDouble();
}

double cents(double value)
{
    return std::nearbyint(value * 100.0) / 100.0; // ties to even in the default rounding mode
}

// Thrown by applyPrompt when an answer can't be read as a number. It is caught in ApplyCredits, so
// such an answer ends the whole dialogue, whereas a number out of range only brings the list back.
struct TypeMismatch
{};

// The credit and the order it was to go to were found of two agencies once both were held.
struct OtherAgency
{};

// The credit was found void once it was held.
struct VoidCredit
{};

} // namespace

CreditLogic::CreditLogic(common::Services services) : m_s(std::move(services)) {}

QString CreditLogic::creditsSQL(long agencyID) { return Q::creditsSql(agencyID); }

bool CreditLogic::ApplyCredits(long orderID)
{
    clsDataServer &data = m_s.dataServer();
    try {
        const Recordset bank = Q::applyMode(data);
        // A missing settings row gives an empty mode, which is neither "0" nor "Auto" and
        // therefore leads to the prompt.
        const QString mode = bank.eof() ? QString() : text(bank, "CreditApplyPrompt");
        if (mode == QLatin1String("0"))
            return false;
        if (mode != QLatin1String("Auto"))
            return applyPrompt(orderID);
        // Only the automatic path needs the order here; applyPrompt reads it for itself.
        Recordset order;
        data.GetRst_Static(Q::orderSql(orderID), order);
        if (order.eof())
            throw DataServerError(err::NoCurrentRecord, clsDataServer::kSource,
                                  QStringLiteral("Either BOF or EOF is True, or the current "
                                                 "record has been deleted."));
        return applyAuto(orderID, amount(order, "BalanceDue"),
                         order.Fields(QStringLiteral("AgencyID")).toLong(),
                         text(order, "OrderRef"));
    } catch (const DataServerError &e) {
        showError(m_s.dlg(), e, Joiner::Quote);
    } catch (const TypeMismatch &) {
        m_s.dlg().inform(common::kNotANumber, {}, Dialogs::Icon::None);
    } catch (const OtherAgency &) {
        m_s.dlg().inform(QStringLiteral("This order is not for this agency!"), {},
                         Dialogs::Icon::None);
    } catch (const VoidCredit &) {
        m_s.dlg().inform(QStringLiteral("You cannot apply more than is available!"), {},
                         Dialogs::Icon::Information);
    }
    return false;
}

// Walks the credits in the order the statement returns them until the balance is covered. With 100
// due and credits of 60 and 70, it takes 60, then 40 of the second.
bool CreditLogic::applyAuto(long orderID, double balanceDue, long agencyID, const QString &orderRef)
{
    if (balanceDue <= 0)
        return true;
    double due = balanceDue;
    Recordset credits;
    m_s.dataServer().GetRst_Static(creditsSQL(agencyID), credits);
    for (; !credits.eof(); credits.MoveNext()) {
        if (due <= 0)
            return true;
        // Credits are stored as negative balances, so the sign is turned to get the amount on
        // offer.
        const double available = -amount(credits, "Balance");
        const double take = available >= due ? due : available;
        // Subtracts what was really applied, which can be less than asked for if the credit shrank
        // meanwhile. A result of 0 leaves the balance as it was and the next credit is tried.
        due -= AddCreditPayment(credits.Fields(QStringLiteral("OrderID")).toLong(),
                                text(credits, "OrderRef"), orderID, orderRef, take);
        // Without rounding, a binary remainder far below a cent could keep the balance above zero
        // and start another application.
        due = cents(due);
    }
    return true;
}

bool CreditLogic::applyPrompt(long orderID)
{
    clsDataServer &data = m_s.dataServer();
    const QString orderSQL = Q::orderSql(orderID);
    Recordset order;
    data.GetRst_Static(orderSQL, order);
    if (order.eof())
        throw DataServerError(err::NoCurrentRecord, clsDataServer::kSource,
                              QStringLiteral("Either BOF or EOF is True, or the current record "
                                             "has been deleted."));
    const QString orderRef = text(order, "OrderRef");
    const long agencyID = order.Fields(QStringLiteral("AgencyID")).toLong();
    double due = amount(order, "BalanceDue");
    for (;;) {
        // Can only be met on the first pass: later passes come from a refused entry, which leaves
        // the balance unchanged, or from an application that left something due.
        if (due <= 0) {
            m_s.dlg().inform(QStringLiteral("There is no Balance Due. You cannot apply Credits!"),
                             {}, Dialogs::Icon::Information);
            return true;
        }
        // Read anew on each pass, so a credit used in part is offered with what remains of it.
        Recordset credits;
        data.GetRst_Static(creditsSQL(agencyID), credits);
        if (credits.eof())
            return false;
        QString prompt = QStringLiteral("The following credits are available: \nSel\tOrder\tDate"
                                        "\t\tAmount Avail\n");
        // Numbers the lines from 1 in recordset order; the number typed is later used directly as
        // the row position.
        int n = 0;
        for (; !credits.eof(); credits.MoveNext())
            prompt += QString::number(++n) + QStringLiteral(")\t") + text(credits, "OrderRef")
                      + QLatin1Char('\t')
                      + text::usDate(credits.Fields(QStringLiteral("EnteredDate")).toDate())
                      + QLatin1Char('\t') + text::dollars(-amount(credits, "Balance"))
                      + QLatin1Char('\n');
        prompt += QStringLiteral("\nSelect the Credit or N for None: ");
        const QString title = QStringLiteral("Apply Credits to ") + orderRef
                              + QStringLiteral(" Balance = ") + text::dollars(due);
        const QString answer = m_s.dlg().input(prompt, title, QStringLiteral("N"));
        if (answer.trimmed().isEmpty()
            || answer.trimmed().compare(QLatin1String("N"), Qt::CaseInsensitive) == 0)
            return false;
        const auto chosen = numbers::wholeQuantity(answer, numbers::Sign::Any);
        if (!chosen)
            throw TypeMismatch{};
        const long index = *chosen;
        if (index < 1 || index > n) {
            m_s.dlg().inform(QStringLiteral("Not a valid Entry!"), {}, Dialogs::Icon::Information);
            continue;
        }
        // The listing loop left the recordset past its end, so it has to be moved back to the
        // chosen row before any column is read.
        credits.setAbsolutePosition(int(index));
        const double available = -amount(credits, "Balance");
        const QString creditRef = text(credits, "OrderRef");
        // Suggests the smaller of balance and credit, the largest amount that passes the checks
        // below.
        const double proposed = due < available ? due : available;
        const QString typed = m_s.dlg().input(
            QStringLiteral("Apply ") + creditRef + QStringLiteral(" to ") + orderRef,
            QStringLiteral("Apply Credits to ") + orderRef, text::fixedNumber(proposed, 2));
        // An empty amount returns to the list of credits; only an empty answer or N there ends the
        // dialogue.
        if (typed.trimmed().isEmpty())
            continue;
        const auto typedValue = numbers::money(typed, numbers::Sign::Any);
        if (!typedValue)
            throw TypeMismatch{};
        const double value = *typedValue;
        if (value <= 0)
            continue;
        if (value > due) {
            m_s.dlg().inform(QStringLiteral("You cannot over apply a credit!"), {},
                             Dialogs::Icon::Information);
            continue;
        }
        if (value > available) {
            m_s.dlg().inform(QStringLiteral("You cannot apply more than is available!"), {},
                             Dialogs::Icon::Information);
            continue;
        }
        // The returned amount isn't needed, since the balance is read back from the order
        // afterwards.
        AddCreditPayment(credits.Fields(QStringLiteral("OrderID")).toLong(), creditRef, orderID,
                         orderRef, value);
        Recordset again;
        data.GetRst_Static(orderSQL, again);
        // An order that is no longer found counts as having nothing due, which ends the loop.
        due = again.eof() ? 0 : amount(again, "BalanceDue");
        if (due <= 0)
            return true;
    }
}

double CreditLogic::AddCreditPayment(long creditOrderID, const QString &creditOrderRef,
                                     long orderID, const QString &orderRef, double value)
{
    clsDataServer &data = m_s.dataServer();
    PgConnection &c = data.connection();
    return perform(c, [&]() -> double {
        // Both orders are held until the application is in, in key order, and their balances
        // and agencies read under the lock: a credit another user has just used shows as used,
        // one voided meanwhile as void, and one of them moved to another agency meanwhile as no
        // longer the other's.
        const Recordset held = Q::lockOrders(c, creditOrderID, orderID);
        // An order the lock query doesn't return leaves its figure at 0, so the amount is cut to 0
        // and nothing is written.
        double available = 0, due = 0;
        bool creditVoid = false;
        QList<qint64> agencies;
        for (int r = 0; r < held.RecordCount(); ++r) {
            const long id = held.value(r, 0).toLong();
            const double balance = held.value(r, 1).isNull() ? 0 : held.value(r, 1).toDouble();
            if (id == creditOrderID) {
                available = -balance;
                creditVoid = held.value(r, 3).toLong() != 0;
            }
            if (id == orderID)
                due = balance;
            agencies << held.value(r, 2).toLong();
        }
        // Agencies can only be compared when two rows came back.
        if (agencies.size() == 2 && agencies.first() != agencies.last())
            throw OtherAgency{};
        if (creditVoid && creditOrderID != orderID)
            throw VoidCredit{};
        // Cut first to the credit, then to the balance due: 80 asked, with 50 left on the credit
        // and 30 due, becomes 50 and then 30.
        double applied = cents(value);
        applied = applied < available ? applied : cents(available);
        applied = applied < due ? applied : cents(due);
        // An order can't pay itself: the two payments would cancel each other out.
        if (applied <= 0 || creditOrderID == orderID)
            return 0.0;

        const Recordset flags = Q::ledgerInUse(c);
        // A missing row, a null or 0 lets the payments go in marked as posted; any other value
        // stores them with 0 in that column.
        const bool posted =
            flags.eof() || flags.Fields(0).isNull() || flags.Fields(0).toDouble() == 0;
        // Taken once, so both payments carry the same date and time even around midnight.
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime today = QDateTime(now.date(), QTime(0, 0));
        Q::insertCreditPayment(c,
                               {qint64(creditOrderID), today, QStringLiteral("CR to ") + orderRef,
                                -applied, m_s.userName, now, posted ? 1 : 0});
        Q::insertCreditPayment(c,
                               {qint64(orderID), today, QStringLiteral("CR From ") + creditOrderRef,
                                applied, m_s.userName, now, posted ? 1 : 0});
        // Throws instead of returning, so that the work doesn't end normally with payments written
        // but a sum out of date.
        if (!data.Update_Sum_Payment(creditOrderID) || !data.Update_Sum_Payment(orderID))
            throw DataServerError(err::StatementFailed, clsDataServer::kSource,
                                  QStringLiteral("The payment sums could not be recomputed."));
        return applied;
    });
}

// A positive discount on the first payment row returned wins and is given back as stored, without
// rounding. Otherwise the percentage is applied to the charges switched on in the settings. At 2
// percent, with service fees of 200 and product of 50.40 switched on, 4.00 plus 1.008 gives 5.01.
double CreditLogic::CalcDiscount(long orderID)
{
    clsDataServer &data = m_s.dataServer();
    const Recordset pay = Q::paymentDiscounts(data, orderID);
    if (!pay.eof()) {
        const Variant d = pay.Fields(QStringLiteral("Discount"));
        if (!d.isNull() && !d.isEmpty() && d.toDouble() > 0)
            return d.toDouble();
    }
    const Recordset bank = Q::discountSettings(data);
    const Recordset order = Q::orderCharges(data, orderID);
    // Without settings or charges there is nothing to calculate from, so the discount is 0.
    if (bank.eof() || order.eof())
        return 0;
    const double percent = amount(bank, "DiscountPercent") / 100.0;
    double discount = 0;
    if (amount(bank, "ServiceFees") != 0)
        discount += percent * amount(order, "SumSFee");
    if (amount(bank, "PurchasedProduct") != 0)
        discount += percent * amount(order, "SumPCost");
    if (amount(bank, "MiscCharges") != 0)
        discount += percent * amount(order, "SumMiscCost");
    return cents(discount);
}

// The hook keeps a reference to the context, which must therefore outlive it. Services are fetched
// at each call, so a command works with the values the context holds at that moment, and the
// result of ApplyCredits is dropped because it has already shown its messages.
void registerCreditHooks(common::ClientContext &context)
{
    addContextServices([&context](ContextServices &s) {
        s.applyCredits = [&context](long orderID) {
            CreditLogic(context.services()).ApplyCredits(orderID);
        };
    });
}

} // namespace quiv::desk::orders
