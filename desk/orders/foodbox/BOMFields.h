#pragma once

// The indexes of the bill-of-materials form's control arrays.
namespace quiv::desk::orders::foodbox {

// txtFields: the parent product's reference and name.
enum BOMText { kBOMRef = 0, kBOMName = 1, kBOMTexts = 2 };

} // namespace quiv::desk::orders::foodbox
