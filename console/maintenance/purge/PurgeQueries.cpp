/*
 * Supplies the purge and the product inactivation with their SQL: plain selects that list
 * candidate keys in key order, and statements that then work on an array of those keys. The lists
 * take no row locks, so a listed key is only a candidate, and the statements that update or delete
 * test the conditions again. Orders and limits are removed together with their dependent rows in a
 * single statement, whose returned keys tell what really went. The record lock statements bind $2
 * to the lock name, whereas the updating and deleting ones bind it to the cut-off.
 */
#include "console/maintenance/purge/PurgeQueries.h"

namespace quiv::console::purge::queries {

// A product whose LastShipped is NULL is not listed, because the comparison then yields NULL
// rather than true.
const QString kInactiveCandidates =
    QStringLiteral("SELECT ProductID FROM tblProduct WHERE LastShipped <= $1::timestamp "
                   "AND Inactive = 0 ORDER BY ProductID");

// One receipt line with a positive SumOnHand is enough to keep a product active: lines of 0 and 5
// block it, lines of 0 and 0 do not.
const QString kSetInactive = QStringLiteral(R"(
UPDATE tblProduct p
   SET Inactive = 1
 WHERE p.ProductID = ANY ($1::integer[]) AND p.Inactive = 0 AND p.LastShipped <= $2::timestamp
   AND NOT EXISTS (SELECT 1 FROM tblLogDet d WHERE d.ProductID = p.ProductID AND d.SumOnHand > 0)
   AND NOT EXISTS (SELECT 1 FROM tblLogDet d JOIN tblLog l ON l.LogID = d.LogID
                    WHERE d.ProductID = p.ProductID AND l.LogDate > $2::timestamp)
   AND NOT EXISTS (SELECT 1 FROM tblOrderDet d JOIN tblOrder o ON o.OrderID = d.OrderID
                    WHERE d.ProductID = p.ProductID AND o.PickUpDate > $2::timestamp))");

// The balance must be exactly 0, so an order at -5 is not listed either. kDeleteOrders repeats
// these three conditions; a change to one belongs in both.
const QString kOrders =
    QStringLiteral("SELECT OrderID FROM tblOrder WHERE PickUpDate <= $1::timestamp "
                   "AND Balance = 0 AND PickedUp <> 0 ORDER BY OrderID");

// The date is the only test here, so being listed does not show that a receipt's stock is used up.
const QString kReceipts =
    QStringLiteral("SELECT LogID FROM tblLog WHERE LogDate <= $1::timestamp ORDER BY LogID");

// A limit without an expiration date is never listed, as NULL fails the comparison.
const QString kLimits =
    QStringLiteral("SELECT LimitID FROM tblLimit WHERE ExpirationDate <= $1::timestamp "
                   "ORDER BY LimitID");

// A lock of any user on the key, whatever its other key parts, keeps the row. A user who
// opens the row meanwhile waits for the run's lock and finds the row gone, or the run passes
// the row over. The locks carry the run's session ($4), as every lock does.
const QString kTakeLocks = QStringLiteral(R"(
INSERT INTO tblRecordLocks (TableName, KeyField1, UserName, DateLocked, SessionKey)
SELECT $2::citext, k::text, $3::citext, LOCALTIMESTAMP, $4::bigint
  FROM unnest($1::integer[]) AS k
 WHERE NOT EXISTS (SELECT 1 FROM tblRecordLocks r
                    WHERE r.TableName = $2::citext AND r.KeyField1 = k::text::citext)
ON CONFLICT DO NOTHING
RETURNING KeyField1::text::integer)");

// Neither user nor session is compared, so pass only keys that kTakeLocks returned. The integer
// keys are cast to text to match the column: 42 finds '42'.
const QString kReleaseLocks = QStringLiteral(R"(
DELETE FROM tblRecordLocks
 WHERE TableName = $2::citext AND KeyField1::text = ANY ($1::integer[]::text[])
   AND KeyField2 = '' AND KeyField3 = '')");

// The conditions are read again under the row lock: an order paid or changed since the list
// was read stays.
const QString kDeleteOrders = QStringLiteral(R"(
WITH t AS (SELECT o.OrderID FROM tblOrder o
            WHERE o.OrderID = ANY ($1::integer[]) AND o.PickUpDate <= $2::timestamp
              AND o.Balance = 0 AND o.PickedUp <> 0
              FOR UPDATE),
     lines AS (DELETE FROM tblOrderDet WHERE OrderID IN (SELECT OrderID FROM t)),
     charges AS (DELETE FROM tblOrderMisc WHERE OrderID IN (SELECT OrderID FROM t)),
     payments AS (DELETE FROM tblOrderPayments WHERE OrderID IN (SELECT OrderID FROM t)),
     bookings AS (DELETE FROM tblSchedule WHERE OrderID IN (SELECT OrderID FROM t)),
     -- The grant applications stay, but an allotment counts only what its agency's orders on
     -- file hold: its applied total lets go of the purged orders' part.
     applied AS (SELECT a.GrantID, o.AgencyID, SUM(a.Applied) AS Applied
                   FROM (SELECT g.GrantID, d.OrderID, g.Applied
                           FROM tblOrderDetGrant g JOIN tblOrderDet d ON d.OrderDetID = g.OrderDetID
                          WHERE d.OrderID IN (SELECT OrderID FROM t)
                         UNION ALL
                         SELECT g.GrantID, m.OrderID, g.Applied
                           FROM tblOrderMiscGrant g JOIN tblOrderMisc m ON m.OrderMiscID = g.OrderMiscID
                          WHERE m.OrderID IN (SELECT OrderID FROM t)) a
                   JOIN tblOrder o ON o.OrderID = a.OrderID
                  GROUP BY a.GrantID, o.AgencyID),
     allotments AS (UPDATE tblGrantXAgency x
                       SET SumApplied = x.SumApplied - applied.Applied,
                           Balance = COALESCE(x.InitialGrant, 0) + COALESCE(x.AccumInterest, 0)
                                     - (x.SumApplied - applied.Applied)
                      FROM applied
                     WHERE x.GrantID = applied.GrantID AND x.AgencyID = applied.AgencyID)
DELETE FROM tblOrder WHERE OrderID IN (SELECT OrderID FROM t) RETURNING OrderID)");

// The amounts and the limits are both deleted through t, so they cover the same keys. With keys 4
// and 7, where 7 has since been extended past the cut-off, only 4 and its amounts go, and only 4
// is returned.
const QString kDeleteLimits = QStringLiteral(R"(
WITH t AS (SELECT LimitID FROM tblLimit
            WHERE LimitID = ANY ($1::integer[]) AND ExpirationDate <= $2::timestamp
              FOR UPDATE),
     amounts AS (DELETE FROM tblLimitDet WHERE LimitID IN (SELECT LimitID FROM t))
DELETE FROM tblLimit WHERE LimitID IN (SELECT LimitID FROM t) RETURNING LimitID)");

} // namespace quiv::console::purge::queries
