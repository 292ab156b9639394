#pragma once

#include "desk/common/ClientContextFwd.h"
#include "desk/common/Services.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace quiv::desk::orders {

// What the order e-mail needs beyond the common services.
struct OrderMailServices : common::Services
{
    // The default mail client: a new message with the main recipient, the copies, subject,
    // body and attachments; false when it could not be started. Empty: the desktop's mail
    // program (xdg-email).
    std::function<bool(const QStringList &to, const QStringList &cc, const QString &subject,
                       const QString &body, const QStringList &attachments)>
        mailClient;
};

// The client's order e-mail: the order to the agency's "OOL Order" contacts that have an
// address and a name, over SMTP with a PDF copy and the page as HTML body when the site has an
// SMTP account, else through the default mail client with the text and the page attached.
class OrderMailLogic
{
public:
    explicit OrderMailLogic(OrderMailServices services);

    // SendOOLEmail: true when the e-mail went out (or was handed to the mail client); false after
    // the message that says why. `folder` takes the order's page (the user's folder when empty).
    bool SendOOLEmail(long orderID, const QString &folder = {});

    // ExportOrderPDF: the order's hard copy as "<OrderRef>.PDF" in the user's folder and the
    // line "A PDF of Order <ref> is attached."; empty path and message when there is no such
    // order or the report did not run (it showed its own message).
    QString ExportOrderPDF(long orderID, QString &message);

    // The PDF file name of an order reference: path separators and ".." cannot leave the folder.
    static QString pdfFileName(const QString &orderRef);

private:
    OrderMailServices m_s;
};

// The order e-mail with the running client's services and the signed-in user's folder: the call
// for the order form's E-Mail Order and Review buttons and the batch review.
bool SendOOLEmail(common::ClientContext &context, long orderID);

} // namespace quiv::desk::orders
