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

// The commands of the form's bar (cmdAction).
enum TransferCommand : int {
    kSaveAndClose = 0,
    kTransferAll = 1,
    kNewTransfer = 2,
    kUnDo = 3,
    kSearchGrid = 4,
    kPrintList = 5,
    kPrintTags = 6,
    kViewTags = 7,
};

} // namespace quiv::desk::receiving::transfer
