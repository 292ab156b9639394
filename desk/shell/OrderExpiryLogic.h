#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

#include <functional>

namespace quiv {
class Dialogs;
class clsDataServer;
} // namespace quiv

namespace quiv::desk {

// The tray form's timed job: voids the web-portal orders whose entry the agency never finished
// once their lifetime (the portal settings' OrderLetLive, in hours) has run out, purges agency
// bookings of that age that carry no order, and tells whether finished portal orders await
// review. Several clients run it; one statement claims a run, so one client voids at a time, and
// a claim left by a run that stopped is taken over after 20 minutes.
class OrderExpiryLogic
{
public:
    struct Services
    {
        clsDataServer *data = nullptr; // a connection of the job's own
        Dialogs *dialogs = nullptr;
        QString userName; // the signed-in user: the stock journal of the releases
        // The settings row's GrantPostDate, as the program holds it.
        std::function<QString()> grantPostDate;
        std::function<QDateTime()> now; // the workstation's clock; default: the real one
        // gAutoVoidRunning: true while this client holds the claim.
        std::function<void(bool running)> setRunning;
    };

    enum class VoidResult {
        Voided,
        NotDue, // voided, finished or reviewed meanwhile, or not old enough
        Locked, // someone has the order open
    };

    explicit OrderExpiryLogic(Services services);

    // One tick (Timer1): the voiding run when this client may claim it, then whether finished
    // portal orders await review. Failures are reported, each once, and never stop the timer.
    bool Timer1();

    // The voiding run when the claim is this client's: the number of orders voided, -1 when
    // another client runs or expiry is off.
    int runExpiry();

    // Voids one order, all or nothing, after checking it is still due; raises when it fails.
    VoidResult voidOrder(long OrderID);

    // Dates the order's grant applications not yet posted to the ledger.
    void Grant_Date(long OrderID, const QDateTime &date);

    // Finished, unreviewed portal orders exist.
    bool ordersAwaitingReview();

private:
    QDateTime now() const;
    void setRunning(bool running);
    void reportOnce(const QString &text);

    Services m_s;
    bool m_inTick = false;
    QSet<QString> m_reported;
    bool m_lastAwaiting = false;
};

} // namespace quiv::desk
