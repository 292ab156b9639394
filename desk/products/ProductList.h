#pragma once

#include "desk/lists/SearchLogic.h"

class QWidget;

namespace quiv::desk::lists {
class frmSearch;
}

namespace quiv::desk::products {

// The list key, key column, the four product queries with their captions and the entry form of
// the product list.
void setProductListProperties(lists::SearchLogic &list, const QString &connectData);

// The product list in the window kept for the program run, showing the active products under
// "Products". A later call brings the same window back and reloads that list.
lists::frmSearch *Show_ProductList(const lists::SearchServices &services,
                                   QWidget *parent = nullptr);

} // namespace quiv::desk::products
