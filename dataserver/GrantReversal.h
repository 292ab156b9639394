#pragma once

#include "dataserver/PgConnection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace quiv {

class DataServerCore;

// Takes back the grant money applied to an order: for every line of the order (only line
// `OrderDetID` when it is not 0) one row per line, grant and cost type with the negated sum of
// what was applied, and with `OrderDetID` 0 the same for the order's misc charges; a group that
// nets to nothing already gets no row, so a second reversal adds nothing. New rows are not
// posted yet (PostedApplied 0), applied at `now`, dated for the ledger at the order's pickup date
// when `glOnPickupDate` (the settings' GrantPostDate "PickupDate"), else at `now`. Then the
// order's grant sums and the balances of the grants touched are recomputed for the order's
// agency. A ledger date on or before the settings' TransCloseDate moves to the day after it, so
// that no reversal posts into a closed period.
//
// One operation on the data server's connection (a step of a running transaction); raises
// DataServerError when a step fails, and then nothing has changed.
void reverseOrderGrants(DataServerCore &ds, long OrderID, long OrderDetID, const QString &userName,
                        bool glOnPickupDate, const QDateTime &now);

// Locks what a writer of an order's grant money holds, in the stock engine's lock order: the
// order's agency and its parent (by AgencyID), then the order; for an open order only the order,
// since its grants change no figure of the agency (AgencyHold). Grant and allotment rows come
// after every kind of that order (they are written last), by GrantID. Gives the order's agency
// as its row stands under the lock (0 when the order is not on file): the agency whose grants
// and allotments the writer reads and spends. An order found moved to another agency under the
// old agency's lock fails the write with a serialization failure, so that it runs again.
long lockOrderForGrants(PgConnection &c, long OrderID);

// The applied totals kept on the grants (tblGrant.SumApplied) and on the allotments of the
// orders' agencies (tblGrantXAgency.SumApplied), with the Balance of each row, moved by the
// application rows just written: `written` holds one row per application row, its GrantID,
// OrderID and Applied (as RETURNING GrantID, OrderID, Applied::text gives them). The grant rows and then
// the allotment rows are locked in key order first, as every writer of applications takes them;
// one round trip. Rows of an agency without an allotment of the grant move the grant alone.
void moveGrantTotals(PgConnection &c, Recordset written);
// The totals of the grants applied on an order's lines and misc charges moved by `sign` times
// what the order holds of each, for the agency the order has now: -1 before the order is moved to
// another agency, 1 after, so its allotments follow it. The order is locked first.
void moveOrderGrantTotals(PgConnection &c, long OrderID, int sign);
// The statements of that move, for rows given as the texts of their grant keys, order keys and
// amounts, to be sent with the statement that writes the rows.
QList<PgConnection::Statement> grantTotalStatements(const QStringList &grants,
                                                    const QStringList &orders,
                                                    const QStringList &amounts);

// The locks of a writer of an order's applications that reads the grants' totals, to be sent
// after the order's lock: the grants the order's lines (only line `OrderDetID` when it is not 0)
// and, for the whole order, its misc charges hold, with (`openGrants`) those the order's agency
// has open in the line's product category; then the allotments of the order's agency of them;
// each in key order.
QList<PgConnection::Statement> grantLocksOfOrder(long OrderID, long OrderDetID, bool openGrants);
// SQL: the CTEs (each after a comma) that move the totals of the grants and of the allotments of
// the order $1's agency by the rows of the CTE `rows` (GrantID, Applied). Those rows are locked
// first (grantLocksOfOrder).
QString grantTotalsMovedSql(const QString &rows);
// The statement that writes reverseOrderGrants's rows, with the totals moved by them, under the
// locks of grantLocksOfOrder; its one value is the number of rows written.
PgConnection::Statement reversalStatement(long OrderID, long OrderDetID, const QString &userName,
                                          bool glOnPickupDate, const QDateTime &now);

// The SQL expression of a grant row's ledger date: `date` (an expression), moved to the day after
// the settings' TransCloseDate when it falls on or before it.
QString grantLedgerDateSql(const QString &date);

} // namespace quiv
