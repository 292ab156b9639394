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

} // namespace quiv::desk::receiving::transfer
