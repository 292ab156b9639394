#pragma once

// What this folder adds to the client's registries (forms by name, menu commands). desk/main.cpp
// calls each once at start-up; a test that opens these windows by name calls the ones it needs.

#include "desk/common/ClientContextFwd.h"

namespace quiv::desk::orders::foodbox {

// The bill of materials form "frmBOM" (frmBOM.cpp).
void registerBOMForm(common::ClientContext &context);

// The food-box order form "frmFBO" (frmFBO.cpp).
void registerFBOForm(common::ClientContext &context);

// The client's finished food-box stock routine: the data server's recompute of a completed
// order puts its boxes into stock through it, on that same data server and as the signed-in
// user (frmFBO.cpp).
void registerFoodBoxStock(common::ClientContext &context);

// The menu commands of the bills and food-box order lists (FoodBoxLists.cpp).
void registerFoodBoxLists(common::ClientContext &context);

} // namespace quiv::desk::orders::foodbox
