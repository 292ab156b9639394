#pragma once

// What this folder adds to the client's registries (forms by name, menu commands, context
// hooks, batch routines). desk/main.cpp calls each once at start-up; a test that opens these
// windows by name calls the ones it needs.

#include "desk/common/ClientContextFwd.h"

namespace quiv::desk::products {

// The product list "frmProductList" and its menu key (ProductList.cpp).
void registerProductList(common::ClientContext &context);
// The product form "frmProduct" (frmProduct.cpp).
void registerProductForm(common::ClientContext &context);
// The product information label "frmProductInfo" (frmProductLabel.cpp).
void registerProductLabel(common::ClientContext &context);

} // namespace quiv::desk::products
