#pragma once

#include "dataserver/ServersFwd.h"

// The review of one agency order, above all one placed on the web portal: category rights,
// product and category limits and stock cut or delete its lines (each change audited), the order
// is stamped reviewed, the agency's credit and monthly limits are held to it with a Yes/No
// override, and a passing on-line order is confirmed to the agency by e-mail.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

namespace quiv::review {

class OrderReview
{
public:
    struct Services
    {
        clsDataServer *data = nullptr;
        Dialogs *dialogs = nullptr;
        // The clock; empty: the workstation's.
        std::function<QDateTime()> now;
        // Sends the confirmation of a passing on-line order; true only when it went out. Empty:
        // SendOOLEmailSTMP over the settings row's server.
        std::function<bool(long orderID, const QString &folder)> sendConfirmation;
    };

    explicit OrderReview(Services services);

    // ReviewOOLO. True when the order passed: limits skipped, within bounds or overridden, an
    // empty order accepted, or one storage type / one line reviewed (such a partial review
    // stamps nothing and asks no agency limit). False when the user declines the empty-order
    // question or an override, or after an error, which it reports itself. An on-line order that
    // passes takes `userName` + "-OOLO" as its clerk; with `useSmtpServer` only once its
    // confirmation was sent.
    bool ReviewOOLO(long orderID, bool commitProduct, bool skipLimits, const QString &path,
                    QString userName = {}, bool useSmtpServer = true, const QString &storage = {},
                    long orderDetID = 0);

    // The order workflow's review hook (Review button, pick with stock committed at pick
    // time): the review as the desk calls it, e-mail left to the caller.
    static std::function<bool(long orderID, bool commitProduct, bool skipLimits,
                              const QString &storage)>
    reviewHook(Services services, const QString &userName, const QString &path);

    static const QString kAuditCategory; // "**AFTER REVIEW OOLO PRODCAT NA DELETED**"
    static const QString kAuditNoneOnHand;
    static const QString kAuditPartial;
    static const QString kAuditNone;
    static const QString kAuditLimit;

private:
    struct Line;
    // Lowers the line (and its siblings of the same product and category) to every limit it is
    // over that allows no more; false after an error it reported.
    bool Check_ProductLimits(const Line &line);
    // True when neither monthly limit of the governing agency is reached.
    bool Check_MonthlyLimits(long orderID);
    void reviewLine(const Line &line, bool commitProduct, bool skipLimits, bool keepEntryPrice);
    void audit(const Line &line, long orderDetID, long before, long after, const QString &reason);
    QDateTime now() const;

    Services m_s;
    QString m_user;
};

} // namespace quiv::review
