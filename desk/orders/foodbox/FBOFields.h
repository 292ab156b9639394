#pragma once

// The indexes of the food-box order form's control arrays.
namespace quiv::desk::orders::foodbox {

// txtFields
enum FBOText {
    kFBORef = 0,
    kProductName = 1,
    kQuantity = 2,
    kShipped = 3,
    kAvailable = 4,
    kStatus = 5,
    kTotalWeight = 6,
    kFBOTexts = 7
};

// cmbFields
enum FBOCombo { kWarehouse = 0, kFoodBox = 1, kFBOCombos = 2 };

// cmdAction: the bar (common::RecordCommand up to Search Grid), then the process row.
enum FBOCommand {
    kHiddenPickList = 5,
    kBuild = 6,
    kAnalyze = 7,
    kCommit = 8,
    kPickList = 9,
    kTransform = 10,
    kComplete = 11,
    kFBOCommands = 12
};

} // namespace quiv::desk::orders::foodbox
