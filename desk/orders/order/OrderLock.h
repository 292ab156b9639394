#pragma once

#include <QString>

namespace quiv {
class clsDataServer;
}

namespace quiv::desk::orders {

// Gives back the user's record lock on an order; a release that fails leaves a lock that is
// stale once the session has gone.
void giveBackLock(clsDataServer &data, const QString &user, long orderID);

// The record lock the order form holds: on one order at most, given back when the form takes
// another or lets the order go.
class OrderLock
{
public:
    long held() const { return m_held; }
    // The form now holds the lock of `orderID` (taken, or kept from before).
    void hold(long orderID) { m_held = orderID; }
    // The lock held is no longer the form's (given back by other means).
    void forget() { m_held = 0; }
    // Gives back the lock held, if any.
    void release(clsDataServer &data, const QString &user);
    // Gives back the lock of `previous` unless it is `keep`; when it was the one held, the form
    // holds none.
    void releaseUnless(clsDataServer &data, const QString &user, long previous, long keep);

private:
    long m_held = 0;
};

} // namespace quiv::desk::orders
