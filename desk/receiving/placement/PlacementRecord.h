#pragma once

#include "dataserver/Variant.h"

#include <QDate>
#include <QString>

#include <array>

namespace quiv::desk::receiving::placement {

// One placement as Location Maintenance's controls hold it, by the indexes of PlacementFields.h.
struct PlacementRecord
{
    static constexpr int kTexts = 15;

    std::array<QString, kTexts> txtFields;
    Variant location; // cmbFields(0): LocationID, Null when none
    Variant reason;   // cmbFields(1): CodeID, Null when none
    bool onHold = false;
    QDate expireDate; // null: no date
};

// What Location Maintenance shows beside the boxes, and which of them it shows.
struct PlacementLook
{
    std::array<bool, PlacementRecord::kTexts> txtEnabled{};
    QString productRef, productName, logRef, orderRef = QStringLiteral("0");
    QString donorValue = QStringLiteral("$0.00");
    QString caption = QStringLiteral("Location Maintenance");
    QString qtyCaption = QStringLiteral("Qty Per Pallet");
    QString weightCaption = QStringLiteral("Box Weight");
    bool barcodeFieldsVisible = false; // expiry date and hold box
    bool reasonVisible = false;        // reason and comment
};

} // namespace quiv::desk::receiving::placement
