/*
 * Gives back record locks through the data server and keeps m_held in step, with 0 meaning that no
 * lock is held.
 */
#include "desk/orders/order/OrderLock.h"

#include "dataserver/DataServerError.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/orders/order/OrderShared.h"

namespace quiv::desk::orders {

void giveBackLock(clsDataServer &data, const QString &user, long orderID)
{
    try {
        data.RecordLockRemove(orderform::kTable, user, QString::number(orderID));
    } catch (const DataServerError &) {
        // Stale once this session has gone.
    }
}

void OrderLock::release(clsDataServer &data, const QString &user)
{
    if (m_held == 0)
        return;
    giveBackLock(data, user, m_held);
    // Cleared even when the removal failed, since giveBackLock swallows the error.
    m_held = 0;
}

void OrderLock::releaseUnless(clsDataServer &data, const QString &user, long previous, long keep)
{
    if (previous == 0 || previous == keep)
        return;
    giveBackLock(data, user, previous);
    // A lock taken meanwhile on another order stays recorded.
    if (m_held == previous)
        m_held = 0;
}

} // namespace quiv::desk::orders
