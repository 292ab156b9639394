#pragma once

namespace quiv::desk::products::recall {

// Control indexes of "Recall Maintenance".
enum RecallText {
    kUPC = 0,
    kDescription = 1,
    kManufacturer = 2,
    kResult = 3,
    kEmail = 4,
    kScan = 5
};
enum RecallDate { kRecallDate = 0, kUseByDate = 1, kProductionDate = 2, kExpireDate = 3 };
enum RecallCheck { kInactive = 0, kLockScreen = 1 };

// The commands of the form's bar (cmdAction); the scan station's Enter runs kProcess.
enum RecallCommand : int {
    kSaveAndClose = 0,
    kDelete = 1,
    kNewRecall = 2,
    kUnDo = 3,
    kSearchGrid = 4,
    kPrint = 5,
    kProcess = 6,
};

} // namespace quiv::desk::products::recall
