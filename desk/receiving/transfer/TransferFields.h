#pragma once

namespace quiv::desk::receiving::transfer {

// The indexes of the warehouse transfer's control arrays (txtFields, cmbFields, chkFields).
enum TransferText : int {
    kTransferRef = 0,
    kTransferDate = 1,
    kEnteredBy = 2,
    kOutboundPallets = 3,
};

enum TransferCombo : int {
    kFromWarehouse = 0,
    kToWarehouse = 1,
    kToLocation = 2,
};

enum TransferCheck : int {
    kClosed = 0,
    kPickedComplete = 1,
};

// The form's own commands of its bar (cmdAction), among the shared ones (common::RecordCommand up
// to Search Grid, but for Delete).
enum TransferCommand : int {
    kTransferAll = 1,
    kPrintList = 5,
    kPrintTags = 6,
    kViewTags = 7,
};

} // namespace quiv::desk::receiving::transfer
