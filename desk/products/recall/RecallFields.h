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

// The form's own commands of its bar (cmdAction), after the shared ones (common::RecordCommand up
// to Search Grid); the scan station's Enter runs kProcess.
enum RecallCommand : int { kPrint = 5, kProcess = 6 };

} // namespace quiv::desk::products::recall
