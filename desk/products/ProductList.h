#pragma once

#include "desk/common/ClientContextFwd.h"
#include "desk/lists/SearchLogic.h"

#include <functional>

class QWidget;

namespace quiv::desk::lists {
class frmSearch;
}

namespace quiv::desk::products {

// The list key, key column, the four product queries with their captions and the entry form of
// the product list.
void setProductListProperties(lists::SearchLogic &list, const QString &connectData);

// A named statement of the receipt windows (key "LogLocations": the placements of a product not
// picked up, with its food-box stock) for a donor, receipt and product key.
using ReceiptSQL =
    std::function<QString(const QString &key, long donorID, long logID, long productID)>;

// Hands the product list the receipt statements; from then on the product inquiry (the window
// "Show_ProductList" opened with the mode "ProductInquiry") can be opened. Until then it is not
// offered.
void setReceiptSQL(common::ClientContext &context, ReceiptSQL receiptSQL);
bool productInquiryAvailable();

// The inquiry of one product: its row with its stock totals, under it its stock per warehouse
// and under each warehouse the product's placements there. The site's customer type "KELM" has
// a layout of its own.
QString productInquirySQL(long productID, const QString &customerType,
                          const ReceiptSQL &receiptSQL);

// The product list in the window kept for the program run, showing the active products under
// "Products". A later call brings the same window back and reloads that list. The mode
// "ProductInquiry" shows the inquiry of the product `productID` instead, under "Products - "
// + reference + " - " + name; the window's four lists stay as they are.
lists::frmSearch *Show_ProductList(const lists::SearchServices &services, QWidget *parent = nullptr,
                                   const QString &mode = {}, long productID = 0);

} // namespace quiv::desk::products
