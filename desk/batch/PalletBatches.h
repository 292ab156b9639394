#pragma once

#include "desk/batch/BatchFrame.h"

class QWidget;

namespace quiv::desk::lists {
class frmSearch;
}

// The pallet batches of the Actions and Maintenance menus: the pallet tags of flagged receipt
// lines, and pallet labels for the stock of retail-pickup and food-drive pre-receipts.
namespace quiv::desk::batch {

// "Print Pallet Tags": the receipt lines with pallets whose tags are still to be printed.
lists::frmSearch *List_PrintPalletTags(const BatchServices &s, QWidget *parent = nullptr);
// Prints the tags of up to 200 ticked receipts in the layout the clerk chooses and clears the
// flag of exactly the lines printed; under the bar-code option it only clears them.
bool Run_PrintPalletTags(const BatchServices &s, lists::frmSearch &list);

// "Mass PreReceipt Set Number of Pallets": per warehouse and product what the open pre-receipts
// of the chosen kind hold off pallets, with a number of labels to type.
lists::frmSearch *List_MassPickupPallets(const BatchServices &s, QWidget *parent = nullptr);
// Makes and prints the typed number of pallet labels of each row.
bool Run_PrintPalletLabels(const BatchServices &s, lists::frmSearch &list);

} // namespace quiv::desk::batch
