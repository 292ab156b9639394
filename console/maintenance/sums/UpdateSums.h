#pragma once

#include <QDate>
#include <QString>

#include <stdexcept>

namespace quiv::console {
class MaintenanceRun;
}

namespace quiv::console::sums {

// A recomputation that stopped at a failure: its message as the window shows it, the
// routine's failure text ("Order did not update correctly!"), the error and the statement on
// lines of their own.
class RoutineFailed : public std::runtime_error
{
public:
    explicit RoutineFailed(QString message);
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// What a recomputation did: the rows of its kind that it looked at, and those of them whose
// stored values it changed (a row changed twice counts once). A second run straight after the
// first changes none.
struct Changed
{
    qsizetype visited = 0;
    qsizetype changed = 0;
    qsizetype left = 0; // rows left as they were for want of what they need (donors: a type)
};

// The recomputations of stored summary columns from the rows they sum, each over its driving
// list a slice of `slice` rows at a time (0: the routine's own size), each slice one
// transaction. Status texts count the rows of the driving list still to do ("Agency " + n).
// A failure raises RoutineFailed; what earlier slices wrote stays, and a second run redoes
// the whole list. Rows of a driving list without a key are passed over.

// Every agency: LastSold and LastPickUp from its orders of all dates, then its balance and
// last payment (and its parent's) through the data server. Counts agencies.
Changed UpdateAgencySums(MaintenanceRun &run, qsizetype slice = 0);
// The orders entered since `start`, by agency: misc, grant and payment sums (0 where there is
// nothing to sum), then the line sums, totals and balance through the data server; the step
// dates of every picked-up order of those agencies. The balance and last payment of an agency
// with a picked-up order among them are written once, after its last order (also when the run
// stops between its orders). Counts orders, those of other dates whose step dates it filled
// among them. The slices run on `workers` connections at once (0: the routine's own number);
// a stop leaves those that committed, which need not be the first ones.
Changed UpdateOrderSums(MaintenanceRun &run, const QDate &start, qsizetype slice, int workers);
Changed UpdateOrderSums(MaintenanceRun &run, const QDate &start, qsizetype slice = 0);
// Donors without a receipt type take one of their receipts' types, the rest the first type by
// name that does not begin with "*"; without such a type those donors stay without one and are
// counted as left. Counts the donors without a type, and those given one.
Changed UpdateDonorReceiptTypes(MaintenanceRun &run, qsizetype slice = 0);
// The stock sums of every receipt dated since `start` (of a donor), by donor. Counts receipts
// (a receipt changed when its header or a line changed).
Changed UpdateReceiptSums(MaintenanceRun &run, const QDate &start, qsizetype slice = 0);
// Every grant's and allotment's balance: its amount and interest less what was applied.
// Shows no status. Counts grants (a grant changed when it or one of its allotments changed).
Changed UpdateGrantSums(MaintenanceRun &run, qsizetype slice = 0);
// LastShipped of the products on lines of orders picked up since `start`: the latest pick-up
// of all dates. Counts products.
Changed UpdateProductSums(MaintenanceRun &run, const QDate &start, qsizetype slice = 0);

} // namespace quiv::console::sums
