#include "desk/products/ProductList.h"
#include "desk/receiving/lists/ReceiptViews.h"
#include "desk/shell/Globals.h"

namespace quiv::desk::receiving {

namespace {

// The product inquiry lists a product's placements through the receipt statements. Only
// quivdesk links this file; the product list's own tests hand it their statements.
const bool wired = [] {
    products::setReceiptSQL([](const QString &key, long donorID, long logID, long productID) {
        return Get_ReceiptSQL(*g().gDataServer, key, donorID, logID, productID);
    });
    return true;
}();

} // namespace

} // namespace quiv::desk::receiving
