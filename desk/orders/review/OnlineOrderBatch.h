#pragma once

// The batch review of the orders agencies placed on the web portal: the list of complete,
// unreviewed orders and the review of the ticked ones, one after another, stopping at the first
// order the review refuses.

#include "desk/common/Services.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace quiv::desk::orders {

class OnlineOrderBatch
{
public:
    struct Services
    {
        common::Services common;
        // The review of one order (ReviewOOLO with the limits held, the user's folder, no
        // e-mail of its own); true when it passed.
        std::function<bool(long orderID, bool commitProduct)> reviewOrder;
        // Applies the agency's grants to one order line; empty: no grants are applied.
        std::function<bool(long orderID, long agencyID, long orderDetID)> allocateGrants;
        // E-mails the order to the agency (the client's order e-mail).
        std::function<bool(long orderID)> sendOrderEmail;
        // The clock; empty: the workstation's.
        std::function<QDateTime()> now;
    };

    // One row of the review list.
    struct Row
    {
        bool ticked = false;
        long orderID = 0;
        long agencyID = 0;
    };

    explicit OnlineOrderBatch(Services services);

    // The statement of the review list: every order whose entry is complete and that nobody has
    // reviewed yet.
    static QString listSQL(const QString &orderHdrSum);

    // ReviewSelectedOOLOrders: reviews the ticked rows in list order. True, after "Done
    // Reviewing Orders!", when the walk reached the end; false at the first refused review
    // (whose own messages said why: no message of this routine, later rows untouched) or after
    // an error it reports.
    bool ReviewSelectedOOLOrders(const QList<Row> &rows);

private:
    void applyGrants(long orderID, long agencyID);
    Services m_s;
};

} // namespace quiv::desk::orders
