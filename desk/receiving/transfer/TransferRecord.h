#pragma once

#include <QString>

#include <array>

namespace quiv::desk::receiving::transfer {

// One warehouse transfer as the form's controls hold it, by the indexes of TransferFields.h.
struct TransferRecord
{
    std::array<QString, 4> txtFields; // Transfer Ref, Date, Entered By, OB Pallets
    std::array<bool, 2> chkFields{};  // Closed, Picked Complete
    long fromWarehouse = 0;
    long toWarehouse = 0;
    long toLocation = 0;
};

// What the transfer window shows and hides.
struct TransferLook
{
    bool warehousesEnabled = true;
    bool outboundVisible = true;
    QString transferCaption = QStringLiteral("Transfer ALL");
};

} // namespace quiv::desk::receiving::transfer
