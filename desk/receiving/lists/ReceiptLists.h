#pragma once

#include "desk/lists/ListWindowsFwd.h"
#include "desk/lists/SearchLogic.h"

#include <QDate>
#include <QString>

class QWidget;

namespace quiv {
class clsDataServer;
}

// The receipt lists in the standard list window: the tabbed receipt list with its modes (a
// donor's, an agency's or a product's receipts, a product's stock and adjustments), the inquiry
// of one receipt, the pre-receipts, the purchase orders and those waiting for approval. The
// receipt list, pre-receipt, purchase-order and approval windows are kept for the program run;
// each inquiry is a window of its own. Rows and New open the receipt form (kReceiptForm).
namespace quiv::desk::receiving {

inline const QString kReceiptForm = QStringLiteral("frmReceipt");

// The four receipt tabs counted from `today`: open receipts and debit memos, then confirmed ones
// of the last 90 days (no upper limit), 91 to 180 and 181 to 365 days ago.
void setReceiptTabs(lists::SearchLogic &list, clsDataServer &data, const QDate &today);

// A mode's window caption, list name (empty: unchanged) and query for the record `key`; false,
// after a message, when the record is not on file. The empty mode gives none of them.
struct ReceiptMode
{
    QString caption;
    QString listName;
    QString query;
};
bool receiptModeOf(clsDataServer &data, Dialogs &dialogs, const QString &mode, long key,
                   ReceiptMode &out);

// The two tabs of a receipt's inquiry: headers with their lines, and lines with the placement
// rows agency orders took from them. False, after a message, when the receipt is not on file.
bool setInquiryTabs(lists::SearchLogic &list, clsDataServer &data, Dialogs &dialogs, long logID);

lists::frmSearch *Show_ReceiptSearch(const lists::SearchServices &services,
                                     const QString &mode = {}, long selectedID = 0,
                                     const QDate &today = QDate::currentDate(),
                                     QWidget *parent = nullptr);
lists::frmSearch *Show_ReceiptInquiry(const lists::SearchServices &services, long logID,
                                      QWidget *parent = nullptr);
lists::frmSearch *Show_PreReceipts(const lists::SearchServices &services,
                                   QWidget *parent = nullptr);
lists::frmSearch *Show_POs(const lists::SearchServices &services, QWidget *parent = nullptr);
lists::frmSearch *Show_POApproval(const lists::SearchServices &services, QWidget *parent = nullptr);

} // namespace quiv::desk::receiving
