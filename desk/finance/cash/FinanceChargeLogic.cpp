/*
 * Works out finance charges from old agency balances and writes them as orders. calculate() runs
 * one grouped query and keeps its rows in m_calculated; Generate_FinanceCharges() later walks
 * those rows, so a calculation has to come first. Each slice of rows passes through drawNumbers(),
 * which draws order numbers before the writing transaction opens, then chargeSlice(), which writes
 * the slice in one transaction. If that raises a data server error, chargeOne() writes the same
 * rows one transaction at a time. Both writers share the SQL constants, so they lock agencies,
 * find earlier charges and fill an order alike.
 */
#include "desk/finance/cash/FinanceChargeLogic.h"

#include "dataserver/DataServerCore.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/RecordChanges.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/numbers/BoxNumber.h"
#include "platform/text/TextFormats.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace quiv::desk::finance::cash {
namespace {

using Icon = Dialogs::Icon;
const QString kTitle = QStringLiteral("Generate Finance Charges");

} // namespace

namespace {

// The columns a finance-charge order is written with, and the values of one from the rows k
// (r: reference, a: agency, c: charge) with $2 the user, $3 the day, $4 the warehouse.
const char *const kOrderColumns =
    "OrderRef, EnteredBy, EnteredDate, WarehouseID, AgencyID, ContactName, PickedUp, PickupDate, "
    "Void, Complete, BillToAgencyID, Balance, InvoiceDue, DiscountDue, DiscAmount, PostedARTrans, "
    "ShipViaID, SumMiscCost, PostToGLDate, ReviewedDate, ReleasedDate, PickedCompleteDate, "
    "ConfirmedDate, SelectedDate, DeliveredPUDate, ReviewedBy, ReleasedBy, PickedCompleteBy, "
    "ConfirmedBy, SelectedBy, DeliveredPUBy, EntryComplete, OrderType, SumWeight, SumPCost, "
    "SumSFee";
// The order has no product lines: its line totals are nothing from the start.
const char *const kOrderValues =
    "k.r, $2::text, $3::date, $4::integer, k.a, 'Finance Charge', 1, $3::date, 0, 0, k.a, "
    "round(k.c::numeric, 2), $3::date, $3::date, 0, 0, '**NONE**', round(k.c::numeric, 2), "
    "$3::date, $3::date, $3::date, $3::date, $3::date, $3::date, $3::date, $2::text, $2::text, "
    "$2::text, $2::text, $2::text, $2::text, 1, 'Order', 0, 0, 0";

// The agencies $1 (an array) and their parents, locked in key order as every writer locks them.
const char *const kLockAgencies =
    "SELECT AgencyID FROM tblAgency WHERE AgencyID = ANY ($1::integer[]) OR AgencyID IN (SELECT "
    "ParentAgencyID FROM tblAgency WHERE AgencyID = ANY ($1::integer[])) ORDER BY AgencyID "
    "FOR NO KEY UPDATE";
// The first finance charge of each agency of $1 dated $2, found by the agency's orders of that
// day.
const char *const kEarlierCharges =
    "SELECT DISTINCT ON (AgencyID) AgencyID, OrderRef FROM tblOrder WHERE AgencyID = ANY "
    "($1::integer[]) AND PickupDate >= $2::date AND PickupDate < $2::date + 1 AND "
    "right(OrderRef, 2) = 'FC' ORDER BY AgencyID, OrderID";
// Two workstations numbering by hand never take the same number.
const char *const kTypedNumberLock =
    "SELECT pg_advisory_xact_lock(hashtext(current_schema() || ':FCOrderRef'))";
// Takes the leading digits of references ending in "FC" and compares them as numbers, so 1000FC
// ranks above 999FC. A reference without leading digits counts as NULL and is left out of the
// maximum; with no usable reference the result is 0, and numbering by hand starts at 1.
const char *const kGreatestTypedNumber =
    "SELECT COALESCE(MAX(NULLIF(substring(OrderRef FROM '^[0-9]+'), '')::numeric), 0) FROM "
    "tblOrder WHERE right(OrderRef, 2) = 'FC'";

// Builds a PostgreSQL array literal for the $1::integer[] parameters: the keys 3 and 8 give
// "{3,8}". An empty list gives "{}", which matches no agency.
QString keyArray(const QList<qint64> &keys)
{
    QStringList parts;
    for (const qint64 k : keys)
        parts << QString::number(k);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

FinanceChargeLogic::FinanceChargeLogic(FinanceChargeServices s) : m_s(std::move(s)) {}

PgConnection &FinanceChargeLogic::c() const { return m_s.data->connection(); }

// Sets m_miscChargeID, which both writers put on the order line. Generate_FinanceCharges() calls
// this itself while that key is still 0.
void FinanceChargeLogic::Get_FCMiscCharge()
{
    // Made once: a concurrent first opening finds the row the other one made.
    const Recordset r = perform(c(), [&] {
        // The lock lasts until the transaction ends, so it covers the search and the insert
        // together. Without it two workstations could both find no row and both insert one.
        c().query(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('quiv FC misc charge'))"));
        Recordset found = c().query(QStringLiteral(
            "SELECT MiscChargeID, Rate FROM tblMiscCharge WHERE MiscChargeRef = 'FC' ORDER BY "
            "MiscChargeID LIMIT 1"));
        if (!found.eof())
            return found;
        // The new row stores a rate of 0 but hands back NULL, so the default rate stays empty for
        // a charge made just now rather than showing 0.
        return c().query(QStringLiteral(
            "INSERT INTO tblMiscCharge (MiscChargeRef, MiscChargeName, GLAcctID, CalcMethod, "
            "Rate, Comment) VALUES ('FC', 'Finance Charge', ' ', 'Fixed', 0, ' ') "
            "RETURNING MiscChargeID, NULL::double precision AS Rate"));
    });
    m_miscChargeID = long(r.Fields(0).toLong());
    m_defaultRate = r.Fields(1).isNull() ? QString() : r.Fields(1).toString();
}

Recordset FinanceChargeLogic::generated(const QDate &asOf)
{
    // The "FC" at the end of the reference is what marks an order as a finance charge. The join
    // gives one row per misc line, and the orders written here have one line each.
    return c().query(QStringLiteral(
                         "SELECT tblAgency.AgencyRef, tblAgency.AgencyName, tblOrder.OrderID, "
                         "tblOrder.OrderRef, tblOrderMisc.MiscCost FROM (tblAgency INNER JOIN "
                         "tblOrder ON tblAgency.AgencyID = tblOrder.AgencyID) INNER JOIN "
                         "tblOrderMisc ON tblOrder.OrderID = tblOrderMisc.OrderID WHERE "
                         "right(tblOrder.OrderRef, 2) = 'FC' AND tblOrder.PickupDate = $1::date "
                         "ORDER BY tblOrder.OrderRef"),
                     {asOf});
}

// True means that m_calculated holds at least one row to charge. When a box does not parse, the
// query is not run and m_calculated keeps the rows of the calculation before.
bool FinanceChargeLogic::calculate(const QDate &asOf, const QString &rateText,
                                   const QString &minimumText, const QString &daysText,
                                   bool onExistingCharges, bool byDueDate)
{
    Dialogs &dlg = *m_s.dialogs;
    // Never NaN, infinity or an exponent: a rate of "nan" would charge every agency NaN.
    const std::optional<double> rate = numbers::rate(rateText, numbers::Sign::Any);
    const std::optional<double> minimum = numbers::money(minimumText, numbers::Sign::Any);
    const std::optional<double> days = numbers::quantity(daysText, numbers::Sign::Any);
    // One message at a time: the first bad box in the order rate, minimum, days is named. The
    // parsed values serve as a check; the query below gets the trimmed texts and casts them to
    // numeric itself.
    if (!rate || !minimum || !days) {
        dlg.inform(!rate      ? QStringLiteral("Please enter the percentage as a number!")
                   : !minimum ? QStringLiteral("Please enter the minimum charge as a number!")
                              : QStringLiteral("Please enter the days as a number!"),
                   kTitle, Icon::Warning);
        return false;
    }
    // By due date, an order without one falls back to its pickup date, so it is still aged instead
    // of dropping out on a NULL comparison.
    const QString dated =
        byDueDate ? QStringLiteral("COALESCE(tblOrder.InvoiceDue, tblOrder.PickupDate)")
                  : QStringLiteral("tblOrder.PickupDate");
    // Balances are summed per agency first, so credits reduce the sum, and an agency that nets to
    // 0 or less is left out. With a rate of 0.015 and a minimum of 5, a sum of 200 gives 3 and is
    // raised to 5, while a sum of 1000 gives 15. The age limit is inclusive: as of March 31 with
    // 30 days, an order of March 1 counts and one of March 2 does not. Grouping by AgencyID gives
    // each agency one row, which chargeSlice() relies on.
    m_calculated = c().query(
        QStringLiteral("SELECT tblOrder.AgencyID, tblAgency.AgencyRef, tblAgency.AgencyName, "
                       "Sum(tblOrder.Balance) AS \"Net\", (CASE WHEN Sum(tblOrder.Balance) <= 0 "
                       "THEN 0 ELSE (CASE WHEN Sum(tblOrder.Balance) * $2::numeric < "
                       "$3::numeric THEN $3::numeric ELSE Sum(tblOrder.Balance) * $2::numeric "
                       "END) END) AS \"FinChg\" FROM tblOrder, tblAgency "
                       "WHERE tblOrder.AgencyID = tblAgency.AgencyID AND tblOrder.Balance <> 0 "
                       "AND tblAgency.LateCharge <> 0 AND tblOrder.PickedUp <> 0 "
                       "AND %1 <= $1::date %2"
                       "AND EXTRACT(EPOCH FROM ($1::date - %1)) / 86400 >= $4::numeric "
                       "GROUP BY tblOrder.AgencyID, tblAgency.AgencyRef, tblAgency.AgencyName "
                       "HAVING SUM(tblOrder.Balance) > 0 ORDER BY tblAgency.AgencyRef")
            .arg(dated, onExistingCharges
                            ? QString()
                            : QStringLiteral("AND right(tblOrder.OrderRef, 2) <> 'FC' ")),
        {asOf, rateText.trimmed(), minimumText.trimmed(), daysText.trimmed()});
    if (m_calculated.eof()) {
        dlg.inform(QStringLiteral("There are no Finance Charges to be made."), kTitle, Icon::None);
        return false;
    }
    // Said before the clerk is asked to write: a second run of the day charges these none.
    const QStringList charged = alreadyCharged(asOf);
    // A notice that changes nothing: the named agencies stay in m_calculated, and the writers look
    // for earlier charges again under their locks.
    if (!charged.isEmpty())
        dlg.inform(QStringLiteral("Already charged for %1, so Print Regstr writes no finance "
                                  "charge for:\n- ")
                           .arg(text::paddedDate(asOf))
                       + charged.join(QStringLiteral("\n- ")),
                   kTitle, Icon::Information);
    return true;
}

QStringList FinanceChargeLogic::alreadyCharged(const QDate &asOf)
{
    QStringList out;
    // Before the first calculation the recordset is not open, and there is nothing to look up.
    if (!m_calculated.isOpen() || m_calculated.RecordCount() == 0)
        return out;
    QList<qint64> calculated;
    const int col = m_calculated.fieldIndex(QStringLiteral("AgencyID"));
    for (int row = 0; row < m_calculated.RecordCount(); ++row)
        calculated << m_calculated.value(row, col).toLong();
    // The first charge of each agency for the day, as the generation finds it: by the agencies'
    // orders of the day, not among every order.
    Recordset earlier = c().query(
        QStringLiteral("SELECT e.AgencyID, a.AgencyRef, a.AgencyName, e.OrderRef FROM (%1) e "
                       "JOIN tblAgency a ON a.AgencyID = e.AgencyID ORDER BY e.AgencyID")
            .arg(QLatin1String(kEarlierCharges)),
        {keyArray(calculated), asOf});
    // One line per agency, for example "A12 Northside (order 1057FC)".
    for (; !earlier.eof(); earlier.MoveNext())
        out << earlier.Fields(1).toString() + QLatin1Char(' ') + earlier.Fields(2).toString()
                   + QStringLiteral(" (order %1)").arg(earlier.Fields(3).toString());
    return out;
}


// Takes no lock itself. chargeOne() calls it under the advisory lock, where the result can be
// relied on; drawNumbers() calls it without, so the number it derives is provisional and is
// checked again when the order is written.
qint64 FinanceChargeLogic::greatestTypedNumber()
{
    return c().query(QString::fromLatin1(kGreatestTypedNumber)).Fields(0).toLong();
}

// Fills number, counted and nothingDue in each row of `part`. The writers depend on all three, so
// this has to run before either of them.
bool FinanceChargeLogic::drawNumbers(QList<Charge> &part)
{
    // A drawn reference counts when it starts with digits, after optional spaces, that make a
    // number other than 0. "1057" and "1057A" count; "NoRef" and "0" do not.
    static const QRegularExpression leading(QStringLiteral("^\\s*([0-9]+)"));
    QStringList drawn;
    try {
        // The counter is taken in a statement of its own, for the whole slice at once; a site
        // numbering by hand gets none.
        drawn = m_s.data->Get_NewRefs(QStringLiteral("ORDER"), int(part.size()));
        for (qsizetype i = 0; i < part.size(); ++i) {
            Charge &row = part[i];
            // value() gives an empty text when fewer numbers came back than were asked for, and
            // such a row is then numbered like one typed by hand.
            row.number = drawn.isEmpty() ? QStringLiteral("NoRef") : drawn.value(i).trimmed();
            const QRegularExpressionMatch m = leading.match(row.number);
            // A run of digits too long for 64 bits converts to 0 and so does not count either.
            row.counted = m.hasMatch() && m.captured(1).toLongLong() != 0;
            if (!row.counted) {
                // The greatest number is read once per generation and counted up from there: after
                // 1057 the uncounted rows get 1058, 1059 and so on, across slices too.
                if (!m_fallback)
                    m_fallback = greatestTypedNumber();
                row.number = QString::number(++*m_fallback);
            }
            // Decided once here, so that both writers and the final report agree on which rows get
            // no order.
            row.nothingDue = row.charge.toMoney() == 0 || row.net.toMoney() <= 0;
        }
        return true;
    } catch (const DataServerError &e) {
        // The error is shown here, and false makes the generation stop. Slices written before stay
        // written and are still counted and reported.
        showError(*m_s.dialogs, e, Joiner::Comma);
        return false;
    }
}

void FinanceChargeLogic::chargeSlice(const QList<Charge> &part, const QDate &asOf,
                                     QStringList &why)
{
    const QString day = text::paddedDate(asOf);
    QList<qint64> agencies;
    bool typed = false;
    // Rows with nothing due are neither locked nor looked up. `typed` records whether a due row
    // lacks a counter number, since just then the number lock is needed.
    for (const Charge &row : part)
        if (!row.nothingDue) {
            agencies << row.agency;
            typed = typed || !row.counted;
        }
    const QString keys = keyArray(agencies);
    // Remembered so that a slice that is rolled back also gives back the numbers it took by hand.
    const std::optional<qint64> fallbackBefore = m_fallback;
    try {
        perform(c(), [&] {
            // What the body changes outside itself is set back first, so that running it again
            // starts from the same state.
            m_fallback = fallbackBefore;
            // One entry per row of `part`, also for rows with nothing due, because the caller
            // reads `why` by the row's index.
            why = QStringList(part.size(), QString());
            if (agencies.isEmpty())
                return;
            // One round trip: the agencies locked, then what the checks need under the locks.
            QList<PgConnection::Statement> checks{{QString::fromLatin1(kLockAgencies), {keys}}};
            // The lock goes before the read of the greatest number, so that the number is read
            // while no other workstation can take one. Both writers lock the agencies first and
            // the numbering second; reversing that in one of them could make two runs wait for
            // each other.
            if (typed)
                checks << PgConnection::Statement{QString::fromLatin1(kTypedNumberLock), {}}
                       << PgConnection::Statement{QString::fromLatin1(kGreatestTypedNumber), {}};
            // The results are picked by position: the greatest number at index 2 when `typed` is
            // set, the earlier charges last. A statement added in between moves these places.
            checks << PgConnection::Statement{QString::fromLatin1(kEarlierCharges), {keys, asOf}};
            const QList<Recordset> read = c().queryPreparedEach(checks);
            qint64 taken = typed ? read.at(2).Fields(0).toLong() : 0;
            QHash<qint64, QString> earlier;
            for (Recordset r = read.last(); !r.eof(); r.MoveNext())
                earlier.insert(r.Fields(0).toLong(), r.Fields(1).toString());

            // One object per order to write. The insert below joins the lines to their orders by
            // agency, so an agency may stand in a slice just once.
            QJsonArray rows;
            for (qsizetype i = 0; i < part.size(); ++i) {
                const Charge &row = part[i];
                if (row.nothingDue)
                    continue;
                // The agency is locked by now, so a charge found here is final. The number drawn
                // for the row goes unused.
                if (const auto e = earlier.constFind(row.agency); e != earlier.constEnd()) {
                    why[i] = QStringLiteral("already charged for %1 (order %2)").arg(day, *e);
                    continue;
                }
                QString ref = row.number;
                if (!row.counted) {
                    // Keeps the provisional number unless another run has passed it. With 1058 and
                    // 1059 provisional and 1060 stored by now, the rows get 1061 and 1062; with
                    // 1057 stored they keep 1058 and 1059.
                    taken = std::max(row.number.toLongLong(), taken + 1);
                    ref = QString::number(taken);
                    // Carries the number on to the next slice. m_fallback holds a value here,
                    // since drawNumbers() numbers each uncounted row from it.
                    m_fallback = std::max(*m_fallback, taken);
                }
                // The amounts travel as text and are cast to numeric in the query, so they do not
                // pass through a JSON floating-point number.
                rows.append(QJsonObject{{QStringLiteral("i"), int(i)},
                                        {QStringLiteral("r"), ref + QStringLiteral("FC")},
                                        {QStringLiteral("a"), qint64(row.agency)},
                                        {QStringLiteral("c"), row.charge.toString()},
                                        {QStringLiteral("n"), row.net.toString()}});
            }
            // Every due agency was charged before: nothing is inserted, and `why` already tells
            // the reason.
            if (rows.isEmpty())
                return;
            // The orders take their keys in the order of the rows, each with its one line.
            const Recordset made = c().query(
                QStringLiteral("WITH k AS (SELECT * FROM json_to_recordset($1::json) AS k(i "
                               "integer, r text, a integer, c text, n text)), "
                               "o AS (INSERT INTO tblOrder (%1) SELECT %2 FROM k ORDER BY k.i "
                               "RETURNING OrderID, AgencyID), "
                               "m AS (INSERT INTO tblOrderMisc (OrderID, LineID, MiscChargeID, "
                               "Quantity, MiscRate, MiscCost, OrderMiscRef, NetForFC, "
                               "PostedMiscCost) SELECT o.OrderID, 1, $5, 1, k.c::numeric, "
                               "k.c::numeric, k.r, k.n::numeric, 0 FROM o JOIN k ON k.a = "
                               "o.AgencyID) SELECT OrderID FROM o")
                    .arg(QLatin1String(kOrderColumns), QLatin1String(kOrderValues)),
                {QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)),
                 m_s.userName, asOf, qint64(m_s.warehouseID), qint64(m_miscChargeID)});
            // The balances are recomputed in the same transaction, so that an order is not stored
            // without its effect on the agency's balance.
            QList<qint64> orders;
            for (Recordset r = made; !r.eof(); r.MoveNext())
                orders << r.Fields(0).toLong();
            // The orders' balances, then each agency's balance and last payment once. A charge
            // order has no product lines, so there are no line sums, food boxes or availability
            // to recompute.
            c().queryPreparedEach(DataServerCore::orderBalancesStatements(orders));
        });
    } catch (...) {
        // The slice was rolled back, so its hand-given numbers are free again. The caller decides
        // whether to go on agency by agency.
        m_fallback = fallbackBefore;
        throw;
    }
}

// Makes the same checks as chargeSlice() in the same order, for one row. The lambda returns the
// reference of an earlier order, or an empty text when it wrote a new one.
QString FinanceChargeLogic::chargeOne(const Charge &row, const QDate &asOf)
{
    const QString day = text::paddedDate(asOf);
    const qint64 agency = row.agency;
    const QString existing = perform(c(), [&]() -> QString {
        // The agency and its parent first, in key order, as every writer locks them.
        const QString keys = keyArray({agency});
        c().query(QString::fromLatin1(kLockAgencies), {keys});
        // One charge per agency and day, however many runs or workstations.
        const Recordset earlier = c().query(QString::fromLatin1(kEarlierCharges), {keys, asOf});
        if (!earlier.eof())
            return earlier.Fields(1).toString();
        QString ref = row.number;
        if (!row.counted) {
            c().query(QString::fromLatin1(kTypedNumberLock));
            // The stored maximum is read again under the lock: with 1058 provisional and 1060
            // stored, the order becomes 1061FC.
            ref = QString::number(std::max(row.number.toLongLong(), greatestTypedNumber() + 1));
        }
        // Later runs recognise a finance charge by this suffix, both when they look for earlier
        // charges and when they look for the greatest number.
        ref += QStringLiteral("FC");
        // kOrderValues fixes $2, $3 and $4 as user, day and warehouse, so the reference, agency
        // and charge take $1, $5 and $6.
        const long orderID = long(
            c().query(QStringLiteral("WITH k AS (SELECT $1::text AS r, $5::integer AS a, "
                                     "$6::text AS c) INSERT INTO tblOrder (%1) SELECT %2 FROM k "
                                     "RETURNING OrderID")
                          .arg(QLatin1String(kOrderColumns), QLatin1String(kOrderValues)),
                      {ref, m_s.userName, asOf, qint64(m_s.warehouseID), agency,
                       row.charge.toString()})
                .Fields(0)
                .toLong());
        c().execute(QStringLiteral("INSERT INTO tblOrderMisc (OrderID, LineID, MiscChargeID, "
                                   "Quantity, MiscRate, MiscCost, OrderMiscRef, NetForFC, "
                                   "PostedMiscCost) VALUES ($1, 1, $2, 1, $3::numeric, "
                                   "$3::numeric, $4, $5::numeric, 0)"),
                    {qint64(orderID), qint64(m_miscChargeID), row.charge.toString(), ref,
                     row.net.toString()});
        // Called once the line is stored and before the transaction ends, so a failure here takes
        // the order back as well.
        m_s.data->Update_Sum_OrderDet(orderID);
        // Drops the "FC" again: 1061FC sets the last number to 1061, and the next uncounted row
        // starts from there.
        if (!row.counted)
            m_fallback = std::max(*m_fallback, ref.chopped(2).toLongLong());
        return {};
    });
    return existing.isEmpty()
               ? QString()
               : QStringLiteral("already charged for %1 (order %2)").arg(day, existing);
}

// Returns the number of orders written. Skipped agencies are gathered in m_skipped and shown in
// one message at the end.
int FinanceChargeLogic::Generate_FinanceCharges(const QDate &asOf)
{
    int written = 0;
    m_skipped.clear();
    m_fallback.reset();
    if (m_miscChargeID == 0)
        Get_FCMiscCharge();
    Recordset row = m_calculated;
    if (!row.isOpen() || row.RecordCount() == 0)
        return 0;
    QList<Charge> charges;
    // The rows are copied out before anything is written, and `who` is the agency's name as the
    // report of skipped rows shows it.
    for (row.MoveFirst(); !row.eof(); row.MoveNext()) {
        Charge ch;
        ch.agency = long(row.Fields(QStringLiteral("AgencyID")).toLong());
        ch.charge = row.Fields(QStringLiteral("FinChg"));
        ch.net = row.Fields(QStringLiteral("Net"));
        ch.who = row.Fields(QStringLiteral("AgencyRef")).toString() + QLatin1Char(' ')
                 + row.Fields(QStringLiteral("AgencyName")).toString();
        charges << ch;
    }
    // At least 1, because a step of 0 would keep the loop below on the same rows. With 250
    // agencies and slices of 100, the parts hold 100, 100 and 50.
    const qsizetype slice = std::max(1, m_s.agenciesPerSlice);
    bool stopped = false;
    for (qsizetype at = 0; at < charges.size() && !stopped; at += slice) {
        QList<Charge> part = charges.mid(at, slice);
        if (!drawNumbers(part))
            break;
        QStringList why;
        bool together = false;
        // With a slice of 1 there is nothing to gain from the joint path, and each row goes
        // straight to chargeOne().
        if (slice > 1) {
            try {
                chargeSlice(part, asOf, why);
                // Set after the slice has returned without an error. While it is false, the loop
                // below writes the rows itself.
                together = true;
            } catch (const DataServerError &) {
                // Agency by agency below: the run stops at the one that fails.
            }
        }
        for (qsizetype i = 0; i < part.size(); ++i) {
            const Charge &ch = part[i];
            // Has to come before the outcome is read: chargeSlice() leaves an empty `why` for such
            // a row, which would otherwise count as an order written.
            if (ch.nothingDue) {
                m_skipped << ch.who + QStringLiteral(": the charge is 0");
                continue;
            }
            QString passed;
            if (together) {
                passed = why.value(i);
            } else {
                try {
                    passed = chargeOne(ch, asOf);
                } catch (const DataServerError &e) {
                    showError(*m_s.dialogs, e, Joiner::Quote);
                    // The break leaves this slice and `stopped` ends the outer loop. Rows after
                    // the failing one are neither written nor listed as skipped.
                    stopped = true;
                    break;
                }
            }
            if (passed.isEmpty())
                ++written;
            else
                m_skipped << ch.who + QStringLiteral(": ") + passed;
        }
    }
    // Also reached after a run that stopped early, since the orders written until then are there
    // to be shown.
    if (written > 0) {
        // New orders, and the balances of their agencies.
        common::recordChanged(QStringLiteral("tblOrder"));
        common::recordChanged(QStringLiteral("tblAgency"));
    }
    if (!m_skipped.isEmpty())
        m_s.dialogs->inform(QStringLiteral("No finance charge was written for:\n- ")
                                + m_skipped.join(QStringLiteral("\n- ")),
                            kTitle, Icon::Information);
    return written;
}

} // namespace quiv::desk::finance::cash
