#pragma once

#include "desk/lists/InteropListLogic.h"
#include "desk/lists/ListWindowsFwd.h"
#include "desk/lists/SearchLogic.h"

class QWidget;

namespace quiv::desk::orders::foodbox {

// The list key, key column, queries with their captions and the entry form of the two lists.
void setBOMListProperties(lists::SearchLogic &list, const QString &connectData);
void setFBOListProperties(lists::SearchLogic &list, const QString &connectData);

// The bills of materials (the food-box products and the products with lines), in the interop
// list window kept for the program run: the active ones; a later call brings the same window
// back with them.
lists::frmSearchIrop *Show_BOMList(const lists::InteropServices &services,
                                   QWidget *parent = nullptr);

// The food-box orders, each with its lines and the stock committed to them, in the list window
// kept for the program run; a later call brings the same window back, reloaded.
lists::frmSearch *ShowFBOList(const lists::SearchServices &services, QWidget *parent = nullptr);

} // namespace quiv::desk::orders::foodbox
