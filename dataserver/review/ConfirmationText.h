#pragma once

#include <QDate>
#include <QString>

namespace quiv {
class clsDataServer;
}

namespace quiv::review {

// The confirmation of one order in its two forms: the fixed-column text (CR LF line ends) that
// is the body of the confirmation e-mails, and the HTML page sent with them.
struct OrderConfirmation
{
    QString text;
    QString html;
    QString orderRef;
};

// Reads the settings row, the order, its lines and (when the portal setting asks for them) the
// agency's available grants, and builds both forms. `today` dates the grant list. Raises a
// DataServerError when the order, the settings row or the portal settings are not there.
OrderConfirmation buildOrderConfirmation(clsDataServer &data, long orderID,
                                         const QDate &today = QDate::currentDate());

// GetOOLOEmailText: builds the confirmation and writes its page, in UTF-8, as "Order.html" in a
// new folder of its own under `folder` (the temporary folder when empty), so that two sends
// never share or overwrite a page. Returns the text; the page's path goes to `htmlPath`.
QString GetOOLOEmailText(clsDataServer &data, long orderID, const QString &folder,
                         QString *htmlPath = nullptr);

// GetOOLOEmailText as outside programs call it: the page goes to "Order.html" in `folder` itself
// (the temporary folder when empty), replacing an earlier one, where their SendEmail attaches it.
QString GetOOLOEmailTextInFolder(clsDataServer &data, long orderID, const QString &folder);

// Number forms of the confirmation, fixed once for every field.
namespace confirmation {
QString number(double value, int decimals); // grouped: 1,500 and 1,234.50
QString plain(double value);                // without a pattern: 1500, 125.4, 0
} // namespace confirmation

} // namespace quiv::review
