#pragma once

// The indexes of the bill-of-materials form's control arrays.
namespace quiv::desk::orders::foodbox {

// txtFields: the parent product's reference and name.
enum BOMText { kBOMRef = 0, kBOMName = 1, kBOMTexts = 2 };

// cmdAction: the bar (common::RecordCommand up to Search Grid, then Print BOM), then "Copy BOM"
// beside the parent product.
enum BOMCommand { kPrintBOM = 5, kCopyBOM = 6, kBOMCommands = 7 };

} // namespace quiv::desk::orders::foodbox
