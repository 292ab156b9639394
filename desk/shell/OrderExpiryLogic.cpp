#include "desk/shell/OrderExpiryLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/GrantReversal.h"
#include "dataserver/PgConnection.h"
#include "dataserver/RecordLocks.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/AvailabilityRefresh.h"
#include "desk/shell/OrderExpiryQueries.h"
#include "platform/dialogs/Dialogs.h"

#include <QStringList>

namespace quiv::desk {

namespace Q = OrderExpiryQueries;

namespace {

DataServerError stepFailed(const QString &step)
{
    return DataServerError(err::InvalidProcedureCall, clsDataServer::kSource,
                           QStringLiteral("%1 failed.").arg(step));
}

} // namespace

OrderExpiryLogic::OrderExpiryLogic(Services services) : m_s(std::move(services)) {}

QDateTime OrderExpiryLogic::now() const
{
    return m_s.now ? m_s.now() : QDateTime::currentDateTime();
}

void OrderExpiryLogic::setRunning(bool running)
{
    if (m_s.setRunning)
        m_s.setRunning(running);
}

void OrderExpiryLogic::reportOnce(const QString &text)
{
    // The job ticks every 25 seconds: a failure that stays is told once, not on every tick.
    if (m_reported.contains(text))
        return;
    m_reported.insert(text);
    if (m_s.dialogs)
        m_s.dialogs->inform(text, QStringLiteral("On-line order expiry"), Dialogs::Icon::Warning);
}

bool OrderExpiryLogic::Timer1()
{
    // A tick that comes while this client's run waits on a message only shows the picture.
    if (!m_inTick) {
        m_inTick = true;
        try {
            runExpiry();
        } catch (const DataServerError &e) {
            reportOnce(e.display());
        }
        m_inTick = false;
    }
    try {
        m_lastAwaiting = ordersAwaitingReview();
    } catch (const DataServerError &e) {
        reportOnce(e.display());
    }
    return m_lastAwaiting;
}

int OrderExpiryLogic::runExpiry()
{
    PgConnection &c = m_s.data->connection();
    const Recordset claimed = c.query(Q::claim());
    if (claimed.eof())
        return -1;
    const QString claimTime = claimed.Fields(0).toString();
    setRunning(true);
    int voided = 0;
    try {
        const Recordset due = c.query(Q::dueOrders());
        QList<long> orders;
        for (Recordset r = due; !r.eof(); r.MoveNext())
            orders << long(r.Fields(0).toLong());
        for (long order : orders) {
            try {
                if (voidOrder(order) == VoidResult::Voided)
                    ++voided;
            } catch (const DataServerError &e) {
                // Nothing of that order changed; the others go on, and the next run tries it
                // again. Without a connection the run ends here.
                if (e.kind() == ErrorKind::ConnectionLost)
                    throw;
                reportOnce(
                    QStringLiteral("Order %1 could not be voided: %2").arg(order).arg(e.display()));
            }
        }
        c.execute(Q::purgeBookings());
    } catch (...) {
        setRunning(false);
        try {
            c.execute(Q::release(), {claimTime});
        } catch (const DataServerError &) {
            // The claim then goes stale and the next client takes it over.
        }
        throw;
    }
    setRunning(false);
    c.execute(Q::release(), {claimTime});
    return voided;
}

OrderExpiryLogic::VoidResult OrderExpiryLogic::voidOrder(long OrderID)
{
    clsDataServer &ds = *m_s.data;
    PgConnection &c = ds.connection();
    const QDateTime stamp = now();
    const QDate today = stamp.date();
    const bool glOnPickupDate =
        m_s.grantPostDate && m_s.grantPostDate() == QLatin1String("PickupDate");
    const QString key = QString::number(OrderID);

    return perform(c, [&] {
        // Still due, read under the order's row lock: a second client waits here and then
        // finds the order void.
        const Recordset order = c.query(Q::dueOrder(), {qint64(OrderID)});
        if (order.eof())
            return VoidResult::NotDue;
        // The record lock for the time of the void: an order someone has open stays, and
        // nobody opens this one until it is done.
        QString holder = Q::kSystemUser;
        if (!takeRecordLock(c, QStringLiteral("tblOrder"), holder, key, {}, {}))
            return VoidResult::Locked;

        reverseOrderGrants(ds, OrderID, 0, m_s.userName, glOnPickupDate, stamp);

        QList<qint64> lines, products;
        for (Recordset r = c.query(Q::orderLines(), {qint64(OrderID)}); !r.eof(); r.MoveNext()) {
            lines << r.Fields(0).toLong();
            products << r.Fields(1).toLong();
        }
        c.execute(QStringLiteral("DELETE FROM tblOrderDetShip WHERE OrderDetID IN (SELECT "
                                 "OrderDetID FROM tblOrderDet WHERE OrderID = $1)"),
                  {qint64(OrderID)});
        for (qint64 line : lines) {
            // The limits are given back while the line still exists.
            c.execute(QStringLiteral("CALL Alloc_Limit_Remove($1)"), {line});
            ds.UnAllocate(m_s.userName, long(line), 0);
        }
        for (const char *table : {"tblOrderDet", "tblOrderMisc", "tblSchedule"})
            c.execute(QStringLiteral("DELETE FROM %1 WHERE OrderID = $1").arg(QLatin1String(table)),
                      {qint64(OrderID)});

        c.execute(QStringLiteral("UPDATE tblOrder SET Notes = COALESCE(Notes, '') || $2, "
                                 "SumWeight = 0, SumPCost = 0, SumSFee = 0, SumMiscCost = 0, "
                                 "SumPCostGrant = 0, SumSFeeGrant = 0, SumMiscCostGrant = 0, "
                                 "PickedUp = 1, PickUpDate = $3::date, ReviewedDate = $3::date, "
                                 "ReleasedDate = $3::date, PickedCompleteDate = $3::date, "
                                 "ConfirmedDate = $3::date, PostToGLDate = $3::date, Void = 1, "
                                 "EntryComplete = 1, EnteredBy = $4 WHERE OrderID = $1"),
                  {qint64(OrderID), Q::kMarker, today.toString(Qt::ISODate), Q::kSystemUser});
        if (glOnPickupDate)
            Grant_Date(OrderID, stamp);
        c.execute(QStringLiteral("INSERT INTO tblOrderAudit (UserName, AuditDate, EditMode, "
                                 "OrderID, OrderRef) VALUES ($1, $2, 'Voided', $3, $4)"),
                  {Q::kSystemUser, stamp, qint64(OrderID), order.Fields(1)});
        if (!ds.Update_Sum_Payment(OrderID))
            throw stepFailed(QStringLiteral("Update_Sum_Payment"));
        // Every lock on the order, this job's own included.
        removeRecordLocks(c, QStringLiteral("tblOrder"), {}, key, {}, {});
        if (!lines.isEmpty())
            stock::refreshAvailabilityOf(c, order.Fields(3), products);
        return VoidResult::Voided;
    });
}

void OrderExpiryLogic::Grant_Date(long OrderID, const QDateTime &date)
{
    PgConnection &c = m_s.data->connection();
    perform(c, [&] {
        for (const char *table : {"tblOrderDetGrant", "tblOrderMiscGrant"})
            c.execute(QStringLiteral("UPDATE %1 SET GLDate = $2::date WHERE OrderID = $1 AND "
                                     "Applied <> PostedApplied")
                          .arg(QLatin1String(table)),
                      {qint64(OrderID), date.date().toString(Qt::ISODate)});
    });
}

bool OrderExpiryLogic::ordersAwaitingReview()
{
    return m_s.data->connection().query(Q::ordersAwaitingReview()).Fields(0).toBool();
}

} // namespace quiv::desk
