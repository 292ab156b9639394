#pragma once

#include "desk/lists/SearchLogic.h"

class QWidget;

namespace quiv::desk::lists {
class frmSearchIrop;
}

namespace quiv::desk::products::recall {

// The recall list in the interop list window kept for the program run: "Recall List" (active
// recalls) and "Inactive Recalls"; its rows and "   &New Recall" open "frmRecallList".
lists::frmSearchIrop *Show_RecallList(const lists::SearchServices &services,
                                      QWidget *parent = nullptr);

} // namespace quiv::desk::products::recall
