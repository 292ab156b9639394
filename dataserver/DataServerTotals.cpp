// Stored totals and balances of orders, agencies, grants, receipts, donors and food-box orders.
// Each member recomputes from the detail rows with a fixed number of statements, whatever the
// number of rows, inside one transaction (a caller's running one is joined), so a failure leaves
// the stored figures as they were.
#include "dataserver/AgencyLock.h"
#include "dataserver/DataServerCore.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/KeyArray.h"
#include "dataserver/OrderSums.h"
#include "dataserver/PriceRules.h"
#include "dataserver/ServerBasics.h"
#include "dataserver/SqlLiteral.h"
#include "platform/dialogs/Dialogs.h"

#include <QDebug>

#include <cmath>

namespace quiv {
namespace {

// The fixed statements of the totals are prepared once per connection and sent with their
// values apart, so the server plans each of them once. Failures as Execute_SQL reports them.
qint64 run(PgConnection &c, const QString &statement, const QList<Variant> &values)
{
    return underSource(DataServerCore::kSource,
                       [&] { return c.executePrepared(statement, values); });
}

// Failures as GetRst_Static reports them.
Recordset rows(PgConnection &c, const QString &statement, const QList<Variant> &values)
{
    return c.queryPrepared(statement, values);
}

// Statements of one step that need nothing back from each other, in one round trip; failures
// as run() reports them.
void runAll(PgConnection &c, const QList<PgConnection::Statement> &statements)
{
    underSource(DataServerCore::kSource, [&] { c.queryPreparedBatch(statements); });
}

// A statement's text with its values in place of $1, $2, ..., as the members hand it back.
QString withValues(QString statement, const QList<long> &values)
{
    for (qsizetype i = values.size(); i > 0; --i)
        statement.replace(QLatin1Char('$') + QString::number(i), sql::number(values.at(i - 1)));
    return statement;
}

DataServerError noCurrentRecord()
{
    return DataServerError(err::NoCurrentRecord, DataServerCore::kSource,
                           QStringLiteral("Either BOF or EOF is True, or the current record has "
                                          "been deleted. Requested operation requires a current "
                                          "record."));
}

DataServerCore::FoodBoxStockRoutine &foodBoxStockRoutine()
{
    static DataServerCore::FoodBoxStockRoutine routine;
    return routine;
}

// A step whose failure the member passes over. Inside a transaction it is a nested one, so that
// the failed statement does not spoil the rest of the work.
template<typename Work>
bool passOver(PgConnection &c, Work &&work)
{
    try {
        if (c.transactionDepth() == 0) {
            work();
            return true;
        }
        Transaction step(c);
        work();
        step.commit();
        return true;
    } catch (const DataServerError &) {
        return false;
    }
}

// Runs a routine of the business database (one of the code's own names) on `values`, its
// arguments $1, $2, ... as `arguments` writes them. The routines may have been created as
// procedures or as functions; either form runs. Failures as Execute_SQL reports them.
void runRoutine(PgConnection &c, const QString &routine, const QString &arguments,
                const QList<Variant> &values)
{
    underSource(DataServerCore::kSource, [&] {
        const Recordset kind = c.queryPrepared(
            QStringLiteral("SELECT p.prokind = 'p' FROM pg_proc p "
                           "JOIN pg_namespace s ON s.oid = p.pronamespace "
                           "WHERE p.proname = $1 AND s.nspname = ANY (current_schemas(false)) "
                           "LIMIT 1"),
            {routine.toLower()});
        const bool procedure = !kind.eof() && kind.Fields(0).toBool();
        c.executePrepared((procedure ? QStringLiteral("CALL ") : QStringLiteral("SELECT "))
                              + routine + QLatin1Char('(') + arguments + QLatin1Char(')'),
                          values);
    });
}

// The next line number of an order: product and misc-charge lines share one numbering.
// `orderId` is the order key's placeholder or value in the statement.
QString nextLineNumber(const QString &orderId)
{
    return sql::compose(QStringLiteral("(COALESCE(GREATEST((SELECT MAX(LineID) FROM tblOrderDet "
                                       "WHERE OrderID = %1), (SELECT MAX(LineID) FROM "
                                       "tblOrderMisc WHERE OrderID = %1)), 0) + 1)"),
                        {orderId});
}

// New line numbers of one order are taken one writer at a time.
const QString kLockOrder = QStringLiteral("SELECT 1 FROM tblOrder WHERE OrderID = $1 FOR UPDATE");

// Rounds to cents with halves to the even digit.
double roundCentsHalfEven(double value) { return std::nearbyint(value * 100.0) / 100.0; }

} // namespace

void DataServerCore::setFoodBoxStockRoutine(FoodBoxStockRoutine routine)
{
    foodBoxStockRoutine() = std::move(routine);
}

bool DataServerCore::summed(const QString &name, const std::function<void(PgConnection &)> &work)
{
    try {
        PgConnection &c = connection();
        // Run again whole when the database gives it up (an order's agency found changed under
        // its lock among others); inside a caller's transaction that is the caller's to do.
        perform(c, [&] { work(c); });
        return true;
    } catch (const DataServerError &e) {
        raiseWhenNested(e);
        dialogs().inform(name + QStringLiteral(": ") + numberedText(e, QStringLiteral(" - ")), {},
                         Dialogs::Icon::None);
        return false;
    }
}

// ---- Payments and balances

bool DataServerCore::Update_Sum_Payment(long OrderID)
{
    if (OrderID == 0)
        return true;
    return summed(QStringLiteral("Sum_Payment"), [&](PgConnection &c) {
        orderBalance(
            c, OrderID,
            {{QStringLiteral("UPDATE tblOrder SET SumPayments = COALESCE((SELECT "
                             "SUM(COALESCE(Amount, 0) + COALESCE(Discount, 0)) "
                             "FROM tblOrderPayments WHERE OrderID = $1), 0) WHERE OrderID = $1"),
              {qint64(OrderID)}}},
            {}, true);
    });
}

void DataServerCore::Update_Order_Balance(long OrderID)
{
    PgConnection &c = connection();
    perform(c, [&] { orderBalance(c, OrderID, {}, {}, true); });
}

namespace {

// What an order's balance is worked out from: its stored totals, or the totals its lines sum
// to now, written with it (one row version instead of two); of one order ($1) or, from the
// lines, of many ($1 an array); or from their stored totals, of many. With the row sums, many
// orders' misc, grant and payment sums and last payment are summed again from their rows as
// well and written in the same row version, the balance taking them.
enum class BalanceOf {
    StoredTotals,
    LineTotals,
    ManyLineTotals,
    ManyStoredTotals,
    ManyLineAndRowTotals
};

// The misc, grant and payment sums of each order of $1 (an array) from its rows, one row r
// per order; an order without such rows sums to 0, its last payment empty. Payments whose
// amount and discount add up to 0 do not count.
const QString kOrderRowSums = QStringLiteral(
    "(SELECT k.OrderID, "
    "(SELECT SUM(m.MiscCost) FROM tblOrderMisc m WHERE m.OrderID = k.OrderID) AS MiscCost, "
    "(SELECT SUM(g.Applied) FROM tblOrderDet d JOIN tblOrderDetGrant g "
    "ON g.OrderDetID = d.OrderDetID WHERE d.OrderID = k.OrderID "
    "AND g.CostType = 'Purchase Cost') AS PCostGrant, "
    "(SELECT SUM(g.Applied) FROM tblOrderDet d JOIN tblOrderDetGrant g "
    "ON g.OrderDetID = d.OrderDetID WHERE d.OrderID = k.OrderID "
    "AND g.CostType = 'Service Fee') AS SFeeGrant, "
    "(SELECT SUM(g.Applied) FROM tblOrderMisc m JOIN tblOrderMiscGrant g "
    "ON g.OrderMiscID = m.OrderMiscID WHERE m.OrderID = k.OrderID) AS MiscCostGrant, "
    "p.Payments, p.LastPayment "
    "FROM unnest($1::integer[]) AS k(OrderID) "
    "LEFT JOIN LATERAL (SELECT SUM(COALESCE(Amount, 0)) + SUM(COALESCE(Discount, 0)) "
    "AS Payments, date_trunc('day', MAX(PayDate)) AS LastPayment FROM tblOrderPayments "
    "WHERE OrderID = k.OrderID AND COALESCE(Amount, 0) + COALESCE(Discount, 0) <> 0 "
    "HAVING COUNT(*) > 0) p ON TRUE) r");

// The statement that writes an order's balance and last payment, and gives back what the
// agency's figures need: whether it is picked up, its agency and its family's head.
QString orderBalanceText(BalanceOf of)
{
    const bool rowSums = of == BalanceOf::ManyLineAndRowTotals;
    const bool many = of == BalanceOf::ManyLineTotals || rowSums;
    const bool fromLines = of == BalanceOf::LineTotals || many;
    const QString cost = fromLines ? QStringLiteral("t.c") : QStringLiteral("o.SumPCost");
    const QString fee = fromLines ? QStringLiteral("t.f") : QStringLiteral("o.SumSFee");
    const QString number = QStringLiteral("numeric(19,4)");
    // The misc, grant and payment sums the balance takes: the stored ones, or those written
    // with it, each as its column stores it.
    QList<sql::Assignment> rows;
    if (rowSums)
        rows = {
            {QStringLiteral("SumMiscCost"), QStringLiteral("COALESCE(r.MiscCost, 0)"), number},
            {QStringLiteral("SumPCostGrant"), QStringLiteral("COALESCE(r.PCostGrant, 0)"), number},
            {QStringLiteral("SumSFeeGrant"), QStringLiteral("COALESCE(r.SFeeGrant, 0)"), number},
            {QStringLiteral("SumMiscCostGrant"), QStringLiteral("COALESCE(r.MiscCostGrant, 0)"),
             number},
            {QStringLiteral("SumPayments"), QStringLiteral("COALESCE(r.Payments, 0)"), number}};
    const auto rowSum = [&](int i, const char *stored) {
        return rowSums ? QStringLiteral("CAST(") + rows.at(i).value + QStringLiteral(" AS ")
                             + number + QLatin1Char(')')
                       : QLatin1String(stored) + QString();
    };
    const QString totals =
        many
            ? QStringLiteral("FROM (SELECT k.OrderID, SUM(d.SumWeight) AS w, SUM(d.SumPCost) AS c, "
                             "SUM(d.SumSFee) AS f FROM unnest($1::integer[]) AS k(OrderID) "
                             "LEFT JOIN tblOrderDet d ON d.OrderID = k.OrderID "
                             "GROUP BY k.OrderID) t")
                  + (rowSums ? QStringLiteral(", ") + kOrderRowSums : QString())
                  + QStringLiteral(" WHERE o.OrderID = t.OrderID ")
                  + (rowSums ? QStringLiteral("AND r.OrderID = t.OrderID ") : QString())
        : fromLines ? QStringLiteral("FROM (SELECT SUM(SumWeight) AS w, SUM(SumPCost) AS c, "
                                     "SUM(SumSFee) AS f FROM tblOrderDet "
                                     "WHERE OrderID = $1) t WHERE o.OrderID = $1 ")
        : of == BalanceOf::ManyStoredTotals
            ? QStringLiteral("WHERE o.OrderID = ANY ($1::integer[]) ")
            : QStringLiteral("WHERE o.OrderID = $1 ");
    QList<sql::Assignment> set;
    if (fromLines)
        set = {{QStringLiteral("SumWeight"), QStringLiteral("COALESCE(t.w, 0)"),
                QStringLiteral("double precision")},
               {QStringLiteral("SumPCost"), QStringLiteral("COALESCE(t.c, 0)"), number},
               {QStringLiteral("SumSFee"), QStringLiteral("COALESCE(t.f, 0)"), number}};
    set.append(rows);
    set.append({QStringLiteral("Balance"),
                sql::compose(QStringLiteral("ROUND((COALESCE(%1, 0) + COALESCE(%2, 0) + "
                                            "COALESCE(%3, 0)) - (COALESCE(%4, 0) + "
                                            "COALESCE(%5, 0) + COALESCE(%6, 0) + "
                                            "COALESCE(%7, 0)), 2)"),
                             {cost, fee, rowSum(0, "o.SumMiscCost"), rowSum(1, "o.SumPCostGrant"),
                              rowSum(2, "o.SumSFeeGrant"), rowSum(3, "o.SumMiscCostGrant"),
                              rowSum(4, "o.SumPayments")}),
                number});
    // The last payment summed with the row sums is the one the payments give, empty without
    // any; otherwise a payment found keeps a date stored before.
    set.append({QStringLiteral("LastPayment"),
                rowSums ? QStringLiteral("r.LastPayment")
                        : QStringLiteral("COALESCE((SELECT date_trunc('day', MAX(p.PayDate)) "
                                         "FROM tblOrderPayments p WHERE p.OrderID = o.OrderID "
                                         "AND COALESCE(p.Amount, 0) + COALESCE(p.Discount, 0) "
                                         "<> 0), o.LastPayment)"),
                QStringLiteral("timestamp(3)")});
    // Many orders' rows already right are left as they are; one order's row is written
    // whatever it holds, its figures read back below.
    return QStringLiteral("UPDATE tblOrder o SET ") + sql::assignments(set) + QLatin1Char(' ')
           + totals
           + (many ? QStringLiteral("AND ") + sql::changes(QStringLiteral("o"), set)
                         + QLatin1Char(' ')
                   : QString())
           + QStringLiteral(
               "RETURNING COALESCE(o.PickedUp, 0) AS PickedUp, "
               "COALESCE(o.AgencyID, 0) AS AgencyID, "
               "COALESCE((SELECT a.ParentAgencyID FROM tblAgency a "
               "WHERE a.AgencyID = o.AgencyID), 0) AS ParentAgencyID, "
               "EXISTS (SELECT 1 FROM tblAgency a WHERE a.ParentAgencyID = o.AgencyID) "
               "AS IsParent")
           + (many ? QStringLiteral(", o.OrderID") : QString());
}

} // namespace

QList<Recordset> DataServerCore::orderBalance(PgConnection &c, long OrderID,
                                              QList<PgConnection::Statement> before,
                                              const QList<PgConnection::Statement> &after,
                                              bool paymentsMayChange, bool lineTotals,
                                              bool mayBePickedUp)
{
    static const QString balance = orderBalanceText(BalanceOf::StoredTotals);
    static const QString totalsAndBalance = orderBalanceText(BalanceOf::LineTotals);
    // The order's agency and its family's head, before the order and whatever the caller's
    // statements take, when the write ends in their figures (below): a writer that holds them
    // and then asks for the order no longer waits on one that holds the order and asks for them.
    // A caller that holds them already takes them again without waiting.
    static const QString agencies =
        agencyLocksText(QStringLiteral("SELECT AgencyID FROM tblOrder WHERE OrderID = $1 "
                                       "AND (PickedUp <> 0 OR $2::boolean)"));
    // The same agencies read again once the order is held, last in the round trip.
    static const QString agenciesNow =
        agencyFamilyText(QStringLiteral("SELECT AgencyID FROM tblOrder WHERE OrderID = $1"));
    const bool locksAgencies = paymentsMayChange || mayBePickedUp;
    if (locksAgencies)
        before.prepend({agencies, {qint64(OrderID), Variant(paymentsMayChange)}});
    const qsizetype at = before.size();
    before.append({lineTotals ? totalsAndBalance : balance, {qint64(OrderID)}});
    before.append(after);
    if (locksAgencies)
        before.append({agenciesNow, {qint64(OrderID)}});
    const QList<Recordset> results =
        underSource(kSource, [&] { return c.queryPreparedEach(before); });
    const Recordset &r = results.at(at);
    if (r.eof())
        throw noCurrentRecord();
    const long agency = long(r.Fields(QStringLiteral("AgencyID")).toLong());
    long parent = long(r.Fields(QStringLiteral("ParentAgencyID")).toLong());
    const bool pickedUp = r.Fields(QStringLiteral("PickedUp")).toLong() != 0;
    if (parent == 0 && r.Fields(QStringLiteral("IsParent")).toBool())
        parent = agency;
    // The agencies were found before the order was held: the ones its figures end in now must
    // be among them.
    if (locksAgencies && (pickedUp || paymentsMayChange))
        requireAgenciesHeld(results.at(0), results.last());
    // The line sums' round trip stamped the stock already, before its availability.
    if (pickedUp && !lineTotals)
        Update_LogDetDet_PickedUp(QStringLiteral("Order"), OrderID);
    // An agency's balance sums its confirmed orders only, and its last payment date its
    // payments: neither moves with an open order's figures.
    if (pickedUp || paymentsMayChange) {
        QString strSQL;
        Update_Agency_Balance(agency, parent, strSQL);
    }
    return results.mid(at + 1, after.size());
}

bool DataServerCore::Update_Agency_Balance(long AgencyID, long ParentAgencyID, QString &strSQL)
{
    PgConnection &c = connection();
    Transaction tx(c);
    // The agency rows are locked before their orders are summed: a second writer of the same
    // family waits here, and its sums then see this one's committed orders. The statements go
    // together, each run after the one before it.
    QList<PgConnection::Statement> batch{
        {QStringLiteral("SELECT 1 FROM tblAgency WHERE AgencyID IN ($1, $2) ORDER BY AgencyID "
                        "FOR NO KEY UPDATE"),
         {qint64(AgencyID), qint64(ParentAgencyID)}}};
    // The agency is $1, the parent $2 (or $1 when the agency is the parent itself). A family's
    // figures are summed agency by agency, each agency's orders found through the order index,
    // so the work follows the family's orders, not the whole history.
    const QString parent = ParentAgencyID == AgencyID ? QStringLiteral("$1") : QStringLiteral("$2");
    const auto values = [&](const QString &statement) {
        QList<Variant> v{qint64(AgencyID)};
        if (statement.contains(QLatin1String("$2")))
            v << qint64(ParentAgencyID);
        return v;
    };
    const auto send = [&](const QString &statement) {
        strSQL = withValues(statement, {AgencyID, ParentAgencyID});
        batch.append({statement, values(statement)});
    };
    // The agency `agency` and the children of the agencies `parents`, each once.
    const auto family = [](const QString &agency, const QString &parents) {
        return sql::compose(QStringLiteral("(SELECT %1::integer UNION SELECT AgencyID FROM "
                                           "tblAgency WHERE ParentAgencyID IN (%2)) f(AgencyID)"),
                            {agency, parents});
    };
    // Last paid: the agency's own orders (and its siblings'); a parent's covers the whole family,
    // its own orders included. Each member's latest payment is found once for both.
    const QString members =
        ParentAgencyID != 0
            ? sql::compose(QStringLiteral("SELECT AgencyID, bool_or(Child) AS Child FROM (SELECT "
                                          "$1::integer AS AgencyID, false AS Child UNION ALL "
                                          "SELECT %1::integer, false UNION ALL SELECT AgencyID, "
                                          "true FROM tblAgency WHERE ParentAgencyID = %1) x "
                                          "GROUP BY AgencyID"),
                           {parent})
            : QStringLiteral("SELECT $1::integer AS AgencyID, false AS Child");
    const auto lastPaid = [](const QString &agency) {
        return sql::compose(QStringLiteral("SELECT %1::integer AS AgencyID, (SELECT "
                                           "date_trunc('day', MAX(m.d)) FROM m WHERE "
                                           "m.AgencyID = %1 OR m.Child) AS d"),
                            {agency});
    };
    QStringList targets;
    if (ParentAgencyID == 0 || ParentAgencyID != AgencyID)
        targets << lastPaid(QStringLiteral("$1"));
    if (ParentAgencyID != 0)
        targets << lastPaid(parent);
    send(QStringLiteral("UPDATE tblAgency a SET LastPaid = v.d FROM (WITH m AS MATERIALIZED "
                        "(SELECT f.AgencyID, f.Child, (SELECT MAX(p.PayDate) FROM tblOrder o "
                        "JOIN tblOrderPayments p ON p.OrderID = o.OrderID "
                        "WHERE o.AgencyID = f.AgencyID "
                        "AND COALESCE(p.Amount, 0) + COALESCE(p.Discount, 0) <> 0) AS d FROM (")
         + members + QStringLiteral(") f) ") + targets.join(QStringLiteral(" UNION ALL "))
         + QStringLiteral(") v WHERE a.AgencyID = v.AgencyID AND v.d IS NOT NULL"));

    send(QStringLiteral("UPDATE tblAgency SET Balance = COALESCE((SELECT SUM(Balance) "
                        "FROM tblOrder WHERE AgencyID = $1 AND PickedUp <> 0), 0) "
                        "WHERE AgencyID = $1"));

    // The parent's balance: its own orders and those of the children of the parent and of the
    // agency.
    if (ParentAgencyID != 0)
        send(QStringLiteral("UPDATE tblAgency SET Balance = COALESCE((SELECT SUM(x.b) FROM ")
             + family(parent, parent + QStringLiteral(", $1"))
             + sql::compose(QStringLiteral(" CROSS JOIN LATERAL (SELECT SUM(o.Balance) AS b FROM "
                                           "tblOrder o WHERE o.AgencyID = f.AgencyID AND "
                                           "o.PickedUp <> 0) x), 0) WHERE AgencyID = %1"),
                            {parent}));
    runAll(c, batch);
    tx.commit();
    return false;
}

namespace {

// Update_Agency_Balance for every agency of `agencies` (as above) in one statement: the balance
// of each from its picked-up orders and its last payment from its own payments, of a child's
// from its own and its siblings'; its family's head, once, the balance and last payment of the
// whole family. Each agency's orders are summed once, whatever the number of targets they
// count for.
QString agencyBalancesText(const QString &agencies)
{
    return sql::compose(
        QStringLiteral(
            "WITH k AS MATERIALIZED (SELECT a.AgencyID, CASE WHEN COALESCE(a.ParentAgencyID, 0) "
            "<> 0 THEN a.ParentAgencyID WHEN EXISTS (SELECT 1 FROM tblAgency c "
            "WHERE c.ParentAgencyID = a.AgencyID) THEN a.AgencyID ELSE 0 END AS Head "
            "FROM tblAgency a WHERE a.AgencyID IN (%1)), "
            // the agencies written: each agency that heads no family, and each head
            "t AS (SELECT AgencyID, Head FROM k WHERE Head <> AgencyID "
            "UNION SELECT Head, Head FROM k WHERE Head <> 0), "
            // the agencies each one's figures take in; Bal: also for its balance
            "m AS (SELECT AgencyID AS Target, AgencyID AS Member, true AS Bal FROM t "
            "UNION ALL SELECT t.AgencyID, c.AgencyID, t.Head = t.AgencyID FROM t "
            "JOIN tblAgency c ON c.ParentAgencyID = t.Head "
            "WHERE t.Head <> 0 AND c.AgencyID <> t.AgencyID), "
            "s AS MATERIALIZED (SELECT f.Member, (SELECT SUM(o.Balance) FROM tblOrder o "
            "WHERE o.AgencyID = f.Member AND o.PickedUp <> 0) AS b, "
            "(SELECT MAX(p.PayDate) FROM tblOrder o JOIN tblOrderPayments p "
            "ON p.OrderID = o.OrderID WHERE o.AgencyID = f.Member "
            "AND COALESCE(p.Amount, 0) + COALESCE(p.Discount, 0) <> 0) AS d "
            "FROM (SELECT DISTINCT Member FROM m) f), "
            "v AS (SELECT m.Target, SUM(s.b) FILTER (WHERE m.Bal) AS b, "
            "date_trunc('day', MAX(s.d)) AS d FROM m JOIN s ON s.Member = m.Member "
            "GROUP BY m.Target) "
            "UPDATE tblAgency a SET Balance = COALESCE(v.b, 0), "
            "LastPaid = COALESCE(v.d, a.LastPaid) FROM v WHERE a.AgencyID = v.Target"),
        {agencies});
}

const QString kAgencyKeys = QStringLiteral("SELECT unnest($1::integer[]) AS AgencyID");
// The agencies of the picked-up orders among $1: an open order's figures do not count in its
// agency's balance.
const QString kPickedUpOrdersAgencies =
    QStringLiteral("SELECT DISTINCT AgencyID FROM tblOrder WHERE OrderID = ANY ($1::integer[]) "
                   "AND PickedUp <> 0 AND AgencyID IS NOT NULL");

// Stock of the picked-up orders among $1 not stamped yet, as Update_LogDetDet_PickedUp stamps
// it with the day $2.
const QString kStampPickedUpOrders = QStringLiteral(
    "UPDATE tblLogDetDet SET PickedUp = $2::date, PickedQty = Quantity "
    "WHERE PickedUp IS NULL AND OrderDetID <> 0 AND OrderDetID IN (SELECT d.OrderDetID "
    "FROM tblOrderDet d JOIN tblOrder o ON o.OrderID = d.OrderID "
    "WHERE o.OrderID = ANY ($1::integer[]) AND o.PickedUp <> 0)");

// The same for the one order $1, found from the order's row: an open order's lines and stock
// are not read at all.
const QString kStampPickedUpOrder =
    QStringLiteral("UPDATE tblLogDetDet dd SET PickedUp = $2::date, PickedQty = dd.Quantity "
                   "FROM tblOrder o JOIN tblOrderDet d ON d.OrderID = o.OrderID "
                   "WHERE o.OrderID = $1 AND o.PickedUp <> 0 AND dd.OrderDetID = d.OrderDetID "
                   "AND dd.PickedUp IS NULL AND dd.OrderDetID <> 0");

} // namespace

void DataServerCore::updateAgencyBalances(const QList<qint64> &AgencyIDs)
{
    if (AgencyIDs.isEmpty())
        return;
    static const QString lock = agencyLocksText(kAgencyKeys);
    static const QString balances = agencyBalancesText(kAgencyKeys);
    const QList<Variant> keys{sql::keyArray(AgencyIDs)};
    PgConnection &c = connection();
    Transaction tx(c);
    runAll(c, {{lock, keys}, {balances, keys}});
    tx.commit();
}

bool DataServerCore::Update_LogDetDet_PickedUp(const QString &strOrderLog, long ID)
{
    try {
        PgConnection &c = connection();
        // Only stock not stamped yet is stamped: a recompute keeps the day it went out and
        // the quantity picked.
        const bool order = strOrderLog == QLatin1String("Order");
        const QString statement =
            order ? QStringLiteral("UPDATE tblLogDetDet SET PickedUp = $2::date, "
                                   "PickedQty = Quantity WHERE PickedUp IS NULL "
                                   "AND OrderDetID <> 0 AND OrderDetID IN (SELECT OrderDetID "
                                   "FROM tblOrderDet WHERE OrderID = $1)")
                  : QStringLiteral("UPDATE tblLogDetDet SET PickedUp = NULL "
                                   "WHERE LogID = $1 AND OrderDetID = 0");
        QList<Variant> values{qint64(ID)};
        if (order)
            values << QDate::currentDate().toString(Qt::ISODate); // the day, no time of day
        c.executePrepared(statement, values);
    } catch (const DataServerError &e) {
        // Stock left unstamped would count as on hand: inside an operation the whole of it fails.
        raiseWhenNested(e);
    }
    return false;
}

// ---- Order line totals

bool DataServerCore::Update_Sum_OrderDet(long OrderID, long OrderDetID)
{
    return summed(QStringLiteral("Sum_OrderDet"),
                  [&](PgConnection &c) { sumOrderDet(c, OrderID, OrderDetID, {}); });
}

QList<Recordset> DataServerCore::sumOrderDetThen(
    long OrderID, long OrderDetID, const QList<PgConnection::Statement> &then,
    const std::optional<PgConnection::Statement> &availability, const OrderOfSums &order)
{
    PgConnection &c = connection();
    Transaction tx(c);
    const QList<Recordset> after = sumOrderDet(c, OrderID, OrderDetID, then, availability, order);
    tx.commit();
    return after;
}

namespace {

// Which lines Update_Sum_OrderDet's statements recompute: one line of an order ($1, the line
// $2), every line of an order ($1; $2 is 0), or every line of many orders ($1 an array, no $2).
enum class SumLines { OneLine, WholeOrder, ManyOrders };

// What the stock committed to a line (placement rows s) gives its sums: weight w, purchase cost
// c and service fee f.
const QString kLineStock = QStringLiteral("SUM(s.Quantity * s.Weight) AS w, "
                                          "SUM(s.Quantity * s.PurchCost) AS c, "
                                          "SUM(s.Quantity * s.Weight * s.ServiceFee) AS f "
                                          "FROM tblLogDetDet s");

// The sums of the one line $2 of the order $1 when it holds stock: its stock's weight, cost and
// fee, its price and fee kept, as the line sums of orderDetSumTexts give such a line; the
// pricing of lines without stock, which that statement carries for every line, is left out.
QString stockLineSumText(const DataServerCore &core)
{
    const QString money = QStringLiteral("Money");
    const QString number = QStringLiteral("numeric(19,4)");
    const QList<sql::Assignment> sums{
        {QStringLiteral("SumWeight"), QStringLiteral("COALESCE(st.w, 0)"),
         QStringLiteral("double precision")},
        {QStringLiteral("SumPCost"), core.SQLFormat(QStringLiteral("COALESCE(st.c, 0)"), money),
         number},
        {QStringLiteral("SumSFee"), core.SQLFormat(QStringLiteral("COALESCE(st.f, 0)"), money),
         number}};
    return QStringLiteral("UPDATE tblOrderDet d SET ") + sql::assignments(sums)
           // The line's rows found through its key as a value the plan cannot see: on a site
           // whose placement rows are all free, a plan for the key itself looks far cheaper
           // than the one the statement keeps, and would be made again at every save.
           + QStringLiteral(" FROM tblOrder o, (SELECT ") + kLineStock
           + QStringLiteral(" WHERE s.OrderDetID = (SELECT $2::integer)) st WHERE d.OrderID = $1 "
                            "AND d.OrderDetID = $2 AND o.OrderID = d.OrderID "
                            "AND o.OrderType IS DISTINCT FROM 'CreditMemo' AND ")
           + sql::changes(QStringLiteral("d"), sums);
}

// The texts of Update_Sum_OrderDet's statements before the orders' totals and balances: the
// memo's lines, the other orders' lines, availability and food-box lines.
QStringList orderDetSumTexts(const DataServerCore &core, SumLines lines)
{
    QStringList texts;
    const bool oneLine = lines == SumLines::OneLine;
    // Many orders' line statements give back the order of each line they wrote.
    const QString returning =
        lines == SumLines::ManyOrders ? QStringLiteral(" RETURNING d.OrderID") : QString();
    const QString orderIs = lines == SumLines::ManyOrders ? QStringLiteral("= ANY ($1::integer[])")
                                                          : QStringLiteral("= $1");

    // Every line of a memo, from its stored price and fee; mixed products keep their weight.
    // Here and below, a line whose figures come out as they are is not written (its indexes
    // hold the sums).
    const QString number = QStringLiteral("numeric(19,4)");
    const QList<sql::Assignment> memoSums{
        {QStringLiteral("SumWeight"), QStringLiteral("w.SumWeight"),
         QStringLiteral("double precision")},
        {QStringLiteral("SumPCost"), QStringLiteral("d.Quantity * d.SellPrice"), number},
        {QStringLiteral("SumSFee"), QStringLiteral("w.SumWeight * d.ServiceFee"), number}};
    texts.append(
        QStringLiteral("UPDATE tblOrderDet d SET ") + sql::assignments(memoSums)
        + QStringLiteral(" FROM (SELECT d2.OrderDetID, CASE WHEN p.ProductID IS NOT NULL "
                       "AND p.MixedProduct = 0 THEN d2.Quantity * COALESCE(p.UnitWeight, 0) "
                       "ELSE d2.SumWeight END AS SumWeight FROM tblOrder o "
                       "JOIN tblOrderDet d2 ON d2.OrderID = o.OrderID "
                       "LEFT JOIN tblProduct p ON p.ProductID = d2.ProductID "
                       "WHERE o.OrderID ")
        + orderIs
        + QStringLiteral(" AND o.OrderType = 'CreditMemo') w "
                         "WHERE d.OrderDetID = w.OrderDetID AND ")
        + sql::changes(QStringLiteral("d"), memoSums) + returning);

    // The other orders' lines. One text for one line and one for the whole order: a filter
    // that served both would be planned again at every call, its kept plan unable to find the
    // line by key.
    // Many orders' keys are a set to join, so that their rows too are found by key and their
    // lines counted as many as they are: a filter on the lines alone had their rows read from
    // a hash of the whole order table at every call.
    const QString lineFilter = oneLine ? QStringLiteral("d.OrderID = $1 AND d.OrderDetID = $2")
                               : lines == SumLines::WholeOrder
                                   ? QStringLiteral("d.OrderID = $1 AND $2::integer = 0")
                                   : QStringLiteral("d.OrderID IN (SELECT unnest($1::integer[]))");
    const QString notMemo = QStringLiteral(" AND o.OrderType IS DISTINCT FROM 'CreditMemo'");
    // Lines priced by the rules: no committed stock, and not a mixed product unless the web
    // portal wrote the order.
    const QString priced = QStringLiteral("(c.Web OR NOT c.Mixed)");
    const auto inputs = [&](const char *level) {
        return sql::compose(QStringLiteral("SELECT OrderDetID AS k, %1 AS LevelID, 0 AS LogID, "
                                           "ProductID, ProductCatID, WarehouseID FROM l "
                                           "WHERE NOT HasStock AND (Web OR NOT Mixed)"),
                            {QString::fromLatin1(level)});
    };
    const QString money = QStringLiteral("Money");
    const QList<sql::Assignment> lineSums{
        {QStringLiteral("SumWeight"),
         QStringLiteral("CASE WHEN c.HasStock THEN COALESCE(c.StockWeight, 0) "
                        "WHEN NOT c.Mixed THEN d.Quantity * c.UnitWeight "
                        "WHEN c.Web THEN d.Quantity * c.gw ELSE d.SumWeight END"),
         QStringLiteral("double precision")},
        {QStringLiteral("SumPCost"),
         QStringLiteral("CASE WHEN c.HasStock THEN ")
             + core.SQLFormat(QStringLiteral("COALESCE(c.StockCost, 0)"), money)
             + sql::compose(QStringLiteral(" WHEN NOT c.Mixed AND d.ChangedSellPrice <> 0 THEN "
                                           "d.SellPrice * d.Quantity WHEN %1 THEN "),
                            {priced})
             + core.SQLFormat(QStringLiteral("d.Quantity * c.p"), money)
             + QStringLiteral(" ELSE d.SellPrice * d.Quantity END"),
         number},
        {QStringLiteral("SellPrice"),
         sql::compose(QStringLiteral("CASE WHEN c.HasStock THEN d.SellPrice "
                                     "WHEN NOT c.Mixed AND d.ChangedSellPrice <> 0 THEN "
                                     "d.SellPrice WHEN %1 THEN c.p ELSE d.SellPrice END"),
                      {priced}),
         number},
        {QStringLiteral("SumSFee"),
         QStringLiteral("CASE WHEN c.HasStock THEN ")
             + core.SQLFormat(QStringLiteral("COALESCE(c.StockFee, 0)"), money)
             + QStringLiteral(" WHEN NOT c.Mixed AND d.ChangedSFee <> 0 THEN "
                              "d.ServiceFee * (d.Quantity * c.UnitWeight) WHEN NOT c.Mixed THEN ")
             + core.SQLFormat(QStringLiteral("d.Quantity * c.UnitWeight * c.f"), money)
             + QStringLiteral(" WHEN c.Web THEN ROUND(CAST(d.Quantity * c.gw * c.f AS NUMERIC), 2)"
                              " ELSE d.ServiceFee * d.SumWeight END"),
         number},
        {QStringLiteral("ServiceFee"),
         sql::compose(QStringLiteral("CASE WHEN c.HasStock THEN d.ServiceFee "
                                     "WHEN NOT c.Mixed AND d.ChangedSFee <> 0 THEN "
                                     "d.ServiceFee WHEN %1 THEN c.f ELSE d.ServiceFee END"),
                      {priced}),
         number}};
    const QString statement =
        QStringLiteral("WITH l AS (SELECT d.OrderDetID, d.ProductID, d.ProductCatID, "
                       "COALESCE(a.MarkupID, 0) AS MarkupID, COALESCE(a.ServiceFeeID, 0) AS "
                       "ServiceFeeID, o.WarehouseID, COALESCE(p.UnitWeight, 0) AS UnitWeight, "
                       "COALESCE(p.MixedProduct, 0) <> 0 AS Mixed, "
                       "COALESCE(o.EnteredBy = 'OOL ORDER', false) AS Web, "
                       "st.n > 0 AS HasStock, st.w, st.c, st.f "
                       "FROM tblOrderDet d JOIN tblOrder o ON o.OrderID = d.OrderID "
                       "LEFT JOIN tblAgency a ON a.AgencyID = o.AgencyID "
                       "LEFT JOIN tblProduct p ON p.ProductID = d.ProductID "
                       // The line's stock read once: whether it has any, and its sums.
                       "CROSS JOIN LATERAL (SELECT count(*) AS n, ")
        + kLineStock + QStringLiteral(" WHERE s.OrderDetID = d.OrderDetID) st WHERE ")
        // Each price is worked out once per line, whatever the plan joins them by (a plan kept
        // for the prepared statement does not know the number of lines).
        + lineFilter + notMemo + QStringLiteral("), cost AS MATERIALIZED (")
        + prices::purchaseCostQuery(inputs("MarkupID")) + QStringLiteral("), fee AS MATERIALIZED (")
        + prices::serviceFeeQuery(inputs("ServiceFeeID"))
        + QStringLiteral("), calc AS (SELECT l.OrderDetID, l.UnitWeight, l.Mixed, l.Web, "
                         "l.HasStock, l.w AS StockWeight, l.c AS StockCost, l.f AS StockFee, "
                         "ROUND(CAST(pc.v AS NUMERIC), 2) AS p, sf.v AS f, "
                         "CASE WHEN l.Web AND l.Mixed AND NOT l.HasStock THEN "
                         "Get_Weight(l.ProductID, l.WarehouseID) END AS gw "
                         "FROM l LEFT JOIN cost pc ON pc.k = l.OrderDetID "
                         "LEFT JOIN fee sf ON sf.k = l.OrderDetID) "
                         "UPDATE tblOrderDet d SET ")
        + sql::assignments(lineSums) + QStringLiteral(
            " FROM calc c WHERE d.OrderDetID = c.OrderDetID AND ")
        + sql::changes(QStringLiteral("d"), lineSums) + returning;
    texts.append(statement);

    // Availability of the products of the lines recomputed (orders), in one call.
    texts.append(QStringLiteral("SELECT procUpdateAvailableSet(array_agg(a.WarehouseID), "
                                "array_agg(a.ProductID), 2) FROM (SELECT DISTINCT o.WarehouseID, "
                                "d.ProductID FROM tblOrderDet d JOIN tblOrder o "
                                "ON o.OrderID = d.OrderID WHERE ")
                 + lineFilter + notMemo
                 + QStringLiteral(" AND o.WarehouseID IS NOT NULL "
                                  "AND d.ProductID IS NOT NULL) a"));

    // Food-box lines of the whole order: weight from the unit weight, and the product's
    // override cost and fee where it has them.
    const QList<sql::Assignment> boxSums{
        {QStringLiteral("SumWeight"), QStringLiteral("d.Quantity * f.UnitWeight"),
         QStringLiteral("double precision")},
        {QStringLiteral("SumPCost"),
         QStringLiteral("CASE WHEN f.UseOverrideUnitCost <> 0 THEN ")
             + core.SQLFormat(QStringLiteral("d.Quantity * COALESCE(f.OverrideUnitCost, 0)"),
                              money)
             + QStringLiteral(" ELSE d.SumPCost END"),
         number},
        {QStringLiteral("SumSFee"),
         QStringLiteral("CASE WHEN f.UseOverride <> 0 THEN ")
             + core.SQLFormat(QStringLiteral("(d.Quantity * f.UnitWeight) * "
                                             "COALESCE(f.OverrideAmount, 0)"),
                              money)
             + QStringLiteral(" ELSE d.SumSFee END"),
         number}};
    texts.append(
        QStringLiteral("UPDATE tblOrderDet d SET ") + sql::assignments(boxSums)
        + QStringLiteral(" FROM (SELECT d2.OrderDetID, "
                         "COALESCE(p.UnitWeight, 0) AS UnitWeight, p.UseOverrideUnitCost, "
                         "p.OverrideUnitCost, x.UseOverride, x.OverrideAmount FROM tblOrderDet d2 "
                         "JOIN tblOrder o ON o.OrderID = d2.OrderID "
                         "JOIN tblProductCat pc ON pc.ProductCatID = d2.ProductCatID "
                         "AND pc.ProductCatName = 'Food Box' "
                         "JOIN tblProduct p ON p.ProductID = d2.ProductID "
                         "LEFT JOIN tblAgency a ON a.AgencyID = o.AgencyID "
                         "LEFT JOIN tblProductXServFee x ON x.ProductID = d2.ProductID "
                         "AND x.ServiceFeeID = a.ServiceFeeID WHERE d2.OrderID ")
        + orderIs + notMemo + QStringLiteral(") f WHERE d.OrderDetID = f.OrderDetID AND ")
        + sql::changes(QStringLiteral("d"), boxSums) + returning);
    return texts;
}

} // namespace

QList<Recordset> DataServerCore::sumOrderDet(
    PgConnection &c, long OrderID, long OrderDetID, const QList<PgConnection::Statement> &then,
    const std::optional<PgConnection::Statement> &availability, const OrderOfSums &shape)
{
    // The order is $1, the one line to recompute $2 (0: every line). Which statements apply
    // (a credit memo's, a web order's pricing) is decided by the order's row in each of them, so
    // that they all go in one round trip: the lines' sums, their products' availability, the
    // order's totals and its balance, in this order. The texts are the same at every call.
    static const QStringList oneLine = orderDetSumTexts(*this, SumLines::OneLine);
    static const QStringList wholeOrder = orderDetSumTexts(*this, SumLines::WholeOrder);
    static const QString stockLine = stockLineSumText(*this);
    const QStringList &texts = OrderDetID != 0 ? oneLine : wholeOrder;
    const QList<Variant> keys{qint64(OrderID), qint64(OrderDetID)};
    const QList<Variant> order{qint64(OrderID)};
    // The stock of a confirmed order is stamped shipped before the availability counts what is
    // still on the shelves (a row stamped after it would still count there), and after the
    // lines' sums, which read no stamp: order lines before placements, as the lock order has it.
    // A statement that finds nothing to do on the order as the caller read it is left out.
    QList<PgConnection::Statement> sums;
    if (shape.creditMemo)
        sums.append({texts.at(0), order});
    sums.append({OrderDetID != 0 && shape.lineHoldsStock ? stockLine : texts.at(1), keys});
    if (shape.pickedUp)
        sums.append(
            {kStampPickedUpOrder, {qint64(OrderID), QDate::currentDate().toString(Qt::ISODate)}});
    sums.append(availability ? *availability : PgConnection::Statement{texts.at(2), keys});
    if (shape.foodBoxLines)
        sums.append({texts.at(3), order});
    // The order's totals with its balance, and the caller's statements, follow in the same
    // round trip. The lines' sums change no payment, so the agency's figures move only with a
    // confirmed order.
    return orderBalance(c, OrderID, sums, then, false, true, shape.pickedUp);
}

namespace {

// sumOrdersDet's round trip, with the agency lock before the orders' statements and the
// agencies' figures after them, where given; the products' availability left out where the
// caller refreshes it itself; the orders' rows written by `totals` (orderBalanceText of many
// orders). Gives back the orders whose row or lines it wrote (some more than once).
QList<qint64> sumOrders(DataServerCore &ds, const QList<qint64> &OrderIDs,
                        const std::optional<PgConnection::Statement> &lockAgencies,
                        const std::optional<PgConnection::Statement> &agencies,
                        const QString &totals, bool availability = true)
{
    if (OrderIDs.isEmpty())
        return {};
    static const QStringList texts = orderDetSumTexts(ds, SumLines::ManyOrders);
    const QList<Variant> keys{sql::keyArray(OrderIDs)};
    PgConnection &c = ds.connection();
    Transaction tx(c);
    // One round trip: the agencies first, as the lock order has them; then the lines, the stamp
    // of the confirmed orders' stock (before the availability, as for one order), the
    // availability of their products once, the orders' totals and balances; the agencies'
    // figures last, from the balances just written.
    QList<PgConnection::Statement> batch;
    if (lockAgencies)
        batch.append(*lockAgencies);
    // The statements that write the orders' lines and rows, by their place in the batch.
    QList<qsizetype> writers{batch.size(), batch.size() + 1};
    batch.append(
        {{texts.at(0), keys},
         {texts.at(1), keys},
         {kStampPickedUpOrders, {keys.at(0), QDate::currentDate().toString(Qt::ISODate)}}});
    if (availability)
        batch.append({texts.at(2), keys});
    writers << batch.size() << batch.size() + 1;
    batch.append({{texts.at(3), keys}, {totals, keys}});
    if (agencies)
        batch.append(*agencies);
    QList<Recordset> results =
        underSource(DataServerCore::kSource, [&] { return c.queryPreparedEach(batch); });
    tx.commit();
    QList<qint64> written;
    for (const qsizetype at : std::as_const(writers)) {
        Recordset &r = results[at];
        const int key = r.FieldCount() - 1; // the order's key comes last
        for (; !r.eof(); r.MoveNext())
            written.append(r.Fields(key).toLong());
    }
    return written;
}

} // namespace

void DataServerCore::sumOrdersDet(const QList<qint64> &OrderIDs)
{
    static const QString lockAgencies = agencyLocksText(kPickedUpOrdersAgencies);
    static const QString agencies = agencyBalancesText(kPickedUpOrdersAgencies);
    static const QString totals = orderBalanceText(BalanceOf::ManyLineTotals);
    const Variant keys = sql::keyArray(OrderIDs);
    sumOrders(*this, OrderIDs, PgConnection::Statement{lockAgencies, {keys}},
              PgConnection::Statement{agencies, {keys}}, totals);
}

QList<qint64> sumOrdersSettling(DataServerCore &ds, const QList<qint64> &OrderIDs,
                                const QList<qint64> &AgencyIDs)
{
    static const QString lockAgencies = agencyLocksText(kAgencyKeys);
    static const QString agencies = agencyBalancesText(kAgencyKeys);
    static const QString totals = orderBalanceText(BalanceOf::ManyLineAndRowTotals);
    if (AgencyIDs.isEmpty())
        return sumOrders(ds, OrderIDs, std::nullopt, std::nullopt, totals, false);
    const Variant keys = sql::keyArray(AgencyIDs);
    return sumOrders(ds, OrderIDs, PgConnection::Statement{lockAgencies, {keys}},
                     PgConnection::Statement{agencies, {keys}}, totals, false);
}

QList<PgConnection::Statement>
DataServerCore::orderBalancesStatements(const QList<qint64> &OrderIDs)
{
    static const QString balances = orderBalanceText(BalanceOf::ManyStoredTotals);
    static const QString agencies = agencyBalancesText(kPickedUpOrdersAgencies);
    const QList<Variant> keys{sql::keyArray(OrderIDs)};
    return {{balances, keys},
            {kStampPickedUpOrders, {keys.at(0), QDate::currentDate().toString(Qt::ISODate)}},
            {agencies, keys}};
}

// ---- Order misc charges

long DataServerCore::Get_OrderLines(const Variant &varOrderID)
{
    // The key enters the statement as a number, whatever the variant holds.
    if (varOrderID.isNull() || !varOrderID.isNumeric())
        return 0;
    long highest = 0;
    try {
        PgConnection &c = connection();
        passOver(c, [&] {
            Recordset r = c.queryPrepared(QStringLiteral("SELECT ")
                                              + nextLineNumber(QStringLiteral("$1::integer"))
                                              + QStringLiteral(" - 1"),
                                          {qint64(varOrderID.toLong())});
            highest = long(r.Fields(0).toLong());
        });
    } catch (const DataServerError &e) {
        // Every failure is passed over: the highest number seen so far, 0 when none.
        qWarning().noquote() << kSource << "Get_OrderLines:" << e.display();
    }
    return highest;
}

bool DataServerCore::Update_Sum_OrderMisc(long OrderID)
{
    return summed(QStringLiteral("Sum_OrderMisc"), [&](PgConnection &c) {
        // Charges change no payment: the agency's figures move only with a confirmed order.
        orderBalance(
            c, OrderID,
            {{QStringLiteral("UPDATE tblOrder SET SumMiscCost = COALESCE((SELECT SUM(MiscCost) "
                             "FROM tblOrderMisc WHERE OrderID = $1), 0) WHERE OrderID = $1"),
              {qint64(OrderID)}}},
            {}, false);
    });
}

void DataServerCore::Update_MiscCostsByPercent(long lngOrderID, long lngProductCatID)
{
    PgConnection &c = connection();
    Transaction tx(c);
    const QList<Variant> keys{qint64(lngOrderID), qint64(lngProductCatID)};
    // The order is locked first (new line numbers), in the same round trip as the read.
    Recordset r = c.queryPreparedBatch(
        {{kLockOrder, {qint64(lngOrderID)}},
         {QStringLiteral(
              "SELECT c.MiscChargeID, COALESCE(m.Rate, 0)::float8 AS Rate, "
              "COALESCE(SUM(d.SumPCost), 0)::float8 AS Base, "
              "(SELECT MIN(om.OrderMiscID) FROM tblOrderMisc om WHERE om.OrderID = $1 "
              "AND om.MiscChargeID = c.MiscChargeID) AS OrderMiscID "
              "FROM tblOrderDet d JOIN tblProductCat c ON c.ProductCatID = d.ProductCatID "
              "JOIN tblMiscCharge m ON m.MiscChargeID = c.MiscChargeID "
              "WHERE d.OrderID = $1 AND d.ProductCatID = $2 AND c.ChargeTax <> 0 "
              "GROUP BY c.MiscChargeID, m.Rate"),
          keys}});
    if (r.eof()) {
        // The category no longer charges on this order: its line stays, at nothing.
        const qint64 changed = c.executePrepared(
            QStringLiteral("UPDATE tblOrderMisc SET Quantity = 0, MiscCost = 0 WHERE OrderID = $1 "
                           "AND MiscChargeID = (SELECT MiscChargeID FROM tblProductCat "
                           "WHERE ProductCatID = $2)"),
            keys);
        if (changed == 0) {
            tx.commit();
            return;
        }
    } else {
        const double rate = r.Fields(QStringLiteral("Rate")).toDouble();
        const double base = r.Fields(QStringLiteral("Base")).toDouble();
        // The numbers go as the text they had in the statement.
        const QString cost = sql::number(roundCentsHalfEven(rate / 100.0 * base));
        const Variant existing = r.Fields(QStringLiteral("OrderMiscID"));
        if (existing.isNull())
            run(c,
                sql::compose(QStringLiteral("INSERT INTO tblOrderMisc (OrderID, LineID, "
                                            "MiscChargeID, Quantity, MiscRate, MiscCost) "
                                            "VALUES ($1, %1, $2, $3, $4, $5)"),
                             {nextLineNumber(QStringLiteral("$1"))}),
                {qint64(lngOrderID), r.Fields(QStringLiteral("MiscChargeID")).toLong(),
                 sql::number(base), sql::number(rate), cost});
        else
            run(c,
                QStringLiteral("UPDATE tblOrderMisc SET Quantity = $1, MiscCost = $2 "
                               "WHERE OrderMiscID = $3"),
                {sql::number(base), cost, existing.toLong()});
    }
    // A failed total has been reported; the charge lines go back with it.
    if (!Update_Sum_OrderMisc(lngOrderID))
        return;
    tx.commit();
}

short DataServerCore::Update_MiscCostsByPercent2(long OrderID)
{
    PgConnection &c = connection();
    Transaction tx(c);
    Recordset r = rows(c,
                       QStringLiteral("SELECT o.AgencyID FROM tblOrder o WHERE o.OrderID = $1 "
                                      "AND EXISTS (SELECT 1 FROM tblAgencyXMiscCharge x "
                                      "WHERE x.AgencyID = o.AgencyID) FOR UPDATE"),
                       {qint64(OrderID)});
    if (r.eof()) {
        tx.commit();
        return 0;
    }
    // The order is $1, its agency $2.
    const QList<Variant> keys{qint64(OrderID), r.Fields(0).toLong()};
    // Only an order without any misc-charge line gets the agency's charges, all of them on one
    // new line number; an order that has one (a hand-entered freight line) gets none.
    run(c,
        sql::compose(
            QStringLiteral(
                "INSERT INTO tblOrderMisc (OrderID, LineID, MiscChargeID, Quantity, MiscRate, "
                "MiscCost) SELECT $1, %1, x.MiscChargeID, 0, m.Rate, 0 FROM tblAgencyXMiscCharge "
                "x JOIN tblMiscCharge m ON m.MiscChargeID = x.MiscChargeID WHERE x.AgencyID = "
                "$2 AND NOT EXISTS (SELECT 1 FROM tblOrderMisc om WHERE om.OrderID = $1)"),
            {nextLineNumber(QStringLiteral("$1"))}),
        keys);
    run(c,
        QStringLiteral("UPDATE tblOrderMisc om SET Quantity = t.q, "
                       "MiscCost = ROUND(t.q * COALESCE(om.MiscRate, 0) / 100, 2) "
                       "FROM (SELECT COALESCE(SumSFee, 0) + COALESCE(SumPCost, 0) AS q "
                       "FROM tblOrder WHERE OrderID = $1) t WHERE om.OrderID = $1 "
                       "AND om.MiscChargeID IN (SELECT x.MiscChargeID FROM tblAgencyXMiscCharge x "
                       "JOIN tblMiscCharge m ON m.MiscChargeID = x.MiscChargeID "
                       "WHERE x.AgencyID = $2 AND m.CalcMethod = 'Percent')"),
        keys);
    if (!Update_Sum_OrderMisc(OrderID))
        return 0;
    tx.commit();
    return 0;
}

// ---- Grants

bool DataServerCore::Update_Sum_OrderGrant(long OrderID)
{
    return summed(QStringLiteral("Sum_OrderGrant"), [&](PgConnection &c) {
        // The lines' rows summed in one pass for both cost types, sent with the balance.
        const PgConnection::Statement sums{
            QStringLiteral("UPDATE tblOrder o SET SumPCostGrant = COALESCE(l.Cost, 0), "
                           "SumSFeeGrant = COALESCE(l.Fee, 0), SumMiscCostGrant = "
                           "COALESCE((SELECT SUM(g.Applied) FROM tblOrderMiscGrant g JOIN "
                           "tblOrderMisc m ON m.OrderMiscID = g.OrderMiscID WHERE m.OrderID = "
                           "$1), 0) FROM (SELECT SUM(g.Applied) FILTER (WHERE g.CostType = "
                           "'Purchase Cost') AS Cost, SUM(g.Applied) FILTER (WHERE g.CostType = "
                           "'Service Fee') AS Fee FROM tblOrderDetGrant g JOIN tblOrderDet d ON "
                           "d.OrderDetID = g.OrderDetID WHERE d.OrderID = $1) l WHERE "
                           "o.OrderID = $1"),
            {qint64(OrderID)}};
        // Grants change no payment: the agency's figures move only with a confirmed order.
        orderBalance(c, OrderID, {sums}, {}, false);
    });
}

namespace {

// The grant rows, then the allotments, locked in key order as every writer of applications
// takes them: one grant ($1) or all; the allotments of one agency ($2) or of all.
QList<PgConnection::Statement> grantLocks(long GrantID, long AgencyID)
{
    const QList<Variant> keys{qint64(GrantID), qint64(AgencyID)};
    return {{QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM tblGrant WHERE ($1::integer = "
                            "0 OR GrantID = $1) ORDER BY GrantID FOR UPDATE) g"),
             {keys.at(0)}},
            {QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM tblGrantXAgency WHERE "
                            "($1::integer = 0 OR GrantID = $1) AND ($2::integer = 0 OR AgencyID = "
                            "$2) ORDER BY GrantID, AgencyID FOR UPDATE) x"),
             keys}};
}

} // namespace

bool DataServerCore::Update_Sum_Grant(const long &GrantID, const long &AgencyID)
{
    return grantSums(GrantID, AgencyID);
}

bool DataServerCore::recomputeGrantTotals(long GrantID) { return grantSums(GrantID, 0); }

bool DataServerCore::grantSums(long GrantID, long AgencyID)
{
    try {
        PgConnection &c = connection();
        Transaction tx(c);
        QList<PgConnection::Statement> batch = grantLocks(GrantID, AgencyID);
        // What a grant applied, on every agency's orders; what it applied on the orders of an
        // allotment's agency, through their lines and charges: one statement per scope, the
        // totals kept on the rows set to the sums, so the writers' deltas go on from them.
        // A row already right is left as it is.
        const auto sums = [](const QString &row) {
            const QString number = QStringLiteral("numeric(19,4)");
            return QList<sql::Assignment>{
                {QStringLiteral("SumApplied"), QStringLiteral("s.Applied"), number},
                {QStringLiteral("Balance"),
                 sql::compose(QStringLiteral("COALESCE(%1.InitialGrant, 0) + "
                                             "COALESCE(%1.AccumInterest, 0) - s.Applied"),
                              {row}),
                 number}};
        };
        static const QList<sql::Assignment> grant = sums(QStringLiteral("g"));
        static const QList<sql::Assignment> allotment = sums(QStringLiteral("x"));
        batch.append(
            {QStringLiteral("UPDATE tblGrant g SET ") + sql::assignments(grant)
                 + QStringLiteral(
                 " FROM (SELECT g2.GrantID, (COALESCE((SELECT SUM(a.Applied) FROM "
                 "tblOrderDetGrant a WHERE a.GrantID = g2.GrantID), 0) + COALESCE((SELECT "
                 "SUM(a.Applied) FROM tblOrderMiscGrant a WHERE a.GrantID = g2.GrantID), 0))"
                 "::numeric(19,4) AS Applied FROM tblGrant g2 WHERE ($1::integer = 0 OR "
                 "g2.GrantID = $1)) s WHERE g.GrantID = s.GrantID AND ")
                 + sql::changes(QStringLiteral("g"), grant),
             {qint64(GrantID)}});
        batch.append(
            {QStringLiteral("UPDATE tblGrantXAgency x SET ") + sql::assignments(allotment)
                 + QStringLiteral(
                 " FROM (SELECT x2.GrantID, x2.AgencyID, (COALESCE((SELECT SUM(a.Applied) "
                 "FROM tblOrderDetGrant a JOIN tblOrderDet d ON d.OrderDetID = a.OrderDetID "
                 "JOIN tblOrder o ON o.OrderID = d.OrderID WHERE a.GrantID = x2.GrantID AND "
                 "o.AgencyID = x2.AgencyID), 0) + COALESCE((SELECT SUM(a.Applied) FROM "
                 "tblOrderMiscGrant a JOIN tblOrderMisc m ON m.OrderMiscID = a.OrderMiscID "
                 "JOIN tblOrder o ON o.OrderID = m.OrderID WHERE a.GrantID = x2.GrantID AND "
                 "o.AgencyID = x2.AgencyID), 0))::numeric(19,4) AS Applied FROM "
                 "tblGrantXAgency x2 WHERE ($1::integer = 0 OR x2.GrantID = $1) AND "
                 "($2::integer = 0 OR x2.AgencyID = $2)) s WHERE x.GrantID = s.GrantID AND "
                 "x.AgencyID = s.AgencyID AND ")
                 + sql::changes(QStringLiteral("x"), allotment),
             {qint64(GrantID), qint64(AgencyID)}});
        c.queryPreparedEach(batch);
        tx.commit();
        return true;
    } catch (const DataServerError &e) {
        raiseWhenNested(e);
        dialogs().inform(QStringLiteral("Grants did not Balance correctly!"), {},
                         Dialogs::Icon::Warning);
        dialogs().inform(numberedText(e, QStringLiteral(" - ")), {}, Dialogs::Icon::None);
        return false;
    }
}

// ---- Receipts, donors and food boxes

bool DataServerCore::Update_LastDonation(const long &lngDonorID)
{
    // One statement: a donor with no received line ends at Null.
    QList<Variant> values;
    if (lngDonorID != 0)
        values << qint64(lngDonorID);
    run(connection(),
        QStringLiteral("UPDATE tblDonor dn SET LastDonation = (SELECT MAX(d.ReceivedDate) "
                       "FROM tblLogDet d JOIN tblLog g ON g.LogID = d.LogID "
                       "WHERE g.DonorID = dn.DonorID AND d.QuantityReceived > 0 "
                       "AND COALESCE(g.LogType, '') NOT IN ('PO', 'PreReceipt'))")
            + (lngDonorID != 0 ? QStringLiteral(" WHERE dn.DonorID = $1") : QString()),
        values);
    return true;
}

bool DataServerCore::Update_Sum_LogDet(long LogID, long ProductID, long)
{
    try {
        runRoutine(connection(), QStringLiteral("procUpdateSumLogDet"),
                   QStringLiteral("$1::integer, $2::integer"), {qint64(LogID), qint64(ProductID)});
        return true;
    } catch (const DataServerError &e) {
        raiseWhenNested(e);
        dialogs().inform(QStringLiteral("Error update log summaries\n") + e.description(), {},
                         Dialogs::Icon::None);
        return false;
    }
}

Variant DataServerCore::Update_Sum_FBO(long &lngFBOID, const long &lngFBODetID)
{
    PgConnection &c = connection();
    Transaction tx(c);
    if (lngFBODetID != 0) {
        Recordset line = rows(c, QStringLiteral("SELECT FBOID FROM tblFBODet WHERE FBODetID = $1"),
                              {qint64(lngFBODetID)});
        if (line.eof())
            throw noCurrentRecord();
        lngFBOID = long(line.Fields(0).toLong());
    }
    const QList<Variant> key{qint64(lngFBOID)};

    // In the stock engine's lock order: the stock lock of the box product in the order's
    // warehouse (its availability row is written below under it), then the order, then its
    // lines in key order. A stock member that ends here holds that stock lock already.
    const Recordset locked = rows(
        c,
        QStringLiteral("WITH h AS MATERIALIZED (SELECT f.FBOID FROM tblFBO f CROSS JOIN LATERAL "
                       "pg_advisory_xact_lock(Get_StockLockKey(f.WarehouseID, f.ParentProductID)) "
                       "lk WHERE f.FBOID = $1 FOR NO KEY UPDATE OF f), "
                       "l AS MATERIALIZED (SELECT d.FBODetID FROM tblFBODet d WHERE d.FBOID IN "
                       "(SELECT h.FBOID FROM h) ORDER BY d.FBODetID FOR NO KEY UPDATE OF d) "
                       "SELECT (SELECT count(*) FROM h) AS Found, (SELECT count(*) FROM l) AS "
                       "Lines"),
        key);
    if (locked.Fields(QStringLiteral("Found")).toLong() == 0)
        throw noCurrentRecord();

    // Lines with committed stock; a line without keeps its figures.
    run(c,
        QStringLiteral("UPDATE tblFBODet f SET AllocatedQuantity = s.Allocated, "
                       "ShippedQuantity = s.Shipped, SumWeight = s.Weight, SumDV = s.DV "
                       "FROM (SELECT s.FBODetID, SUM(s.Quantity) AS Allocated, SUM(")
            + SQLIif(QStringLiteral("s.OrderDetID <> 0"), QStringLiteral("s.Quantity"),
                     QStringLiteral("0"))
            + QStringLiteral(") AS Shipped, SUM(s.Weight * s.Quantity) AS Weight, COALESCE(SUM(")
            + SQLIif(QStringLiteral("c.UseDVPerPound <> 0"),
                     QStringLiteral("s.Weight * s.Quantity * d.DVPerPound"),
                     QStringLiteral("s.Quantity * d.DonorValue"))
            + QStringLiteral(
                "), 0) AS DV FROM tblLogDetDet s JOIN tblLogDet d ON d.LogID = s.LogID "
                "AND d.ProductID = s.ProductID AND d.ProductCatID = s.ProductCatID "
                "JOIN tblProductCat c ON c.ProductCatID = d.ProductCatID "
                "WHERE s.FBODetID IN (SELECT FBODetID FROM tblFBODet WHERE FBOID = $1) "
                "GROUP BY s.FBODetID) s WHERE f.FBODetID = s.FBODetID"),
        key);

    // Boxes shipped from the first required line in line order, in whole boxes; a line with
    // nothing allocated has shipped none.
    Recordset head = rows(
        c,
        QStringLiteral(
            "UPDATE tblFBO f SET ShippedQuantity = COALESCE((SELECT CASE "
            "WHEN COALESCE(l.AllocatedQuantity, 0) > 0 THEN (f.OrderQuantity::bigint * "
            "COALESCE(l.ShippedQuantity, 0)) / l.AllocatedQuantity ELSE 0 END FROM tblFBODet l "
            "WHERE l.FBOID = f.FBOID AND l.RequiredQuantity > 0 ORDER BY l.FBODetID LIMIT 1), 0), "
            "SumWeight = COALESCE((SELECT SUM(SumWeight) FROM tblFBODet "
            "WHERE FBOID = f.FBOID), 0), "
            "SumDV = COALESCE((SELECT SUM(SumDV) FROM tblFBODet WHERE FBOID = f.FBOID), 0) "
            "WHERE f.FBOID = $1 RETURNING f.WarehouseID, f.ParentProductID, "
            "(f.Status = '6-Completed' AND NOT EXISTS (SELECT 1 FROM tblFoodBoxInv b "
            "WHERE b.FBOID = f.FBOID)) AS Complete, "
            "COALESCE(f.OrderQuantity, 0) - COALESCE(f.ShippedQuantity, 0) AS Boxes"),
        key);
    if (head.eof())
        throw noCurrentRecord();
    const bool complete = head.Fields(QStringLiteral("Complete")).toBool();
    const long boxes = long(head.Fields(QStringLiteral("Boxes")).toLong());
    const QList<Variant> pair{head.Fields(QStringLiteral("WarehouseID")).toLong(),
                              head.Fields(QStringLiteral("ParentProductID")).toLong()};
    c.executePrepared(QStringLiteral("SELECT procUpdateAvailable($1::integer, $2::integer, 4)"),
                      pair);
    tx.commit();

    // After the sums are in: the stock routine runs its own work (and may ask the user things)
    // and recomputes this order again, which then has its stock row.
    if (complete && foodBoxStockRoutine()) {
        long fbo = lngFBOID;
        long pallet = 0;
        long quantity = boxes;
        foodBoxStockRoutine()(*this, fbo, pallet, quantity);
    }
    return Variant();
}

} // namespace quiv
