#pragma once

// The indexes of the recurring-order batch form's control arrays.
namespace quiv::desk::orders::recurring {

// txtFields
enum ROText { kCreatedBy = 0, kRORef = 1, kROTexts = 2 };

// dtpFields
enum RODate { kCreated = 0, kBatchDate = 1, kRODates = 2 };

// chkFields: the three step boxes and the completed flag.
enum ROCheck { kFBOsBox = 0, kOrdersBox = 1, kCompletedBox = 2, kLinesBox = 3, kROChecks = 4 };

// cmdAction: the bar (common::RecordCommand), then Copy RO beside the header.
enum ROCommand { kCopyRO = 6, kROCommands = 7 };

} // namespace quiv::desk::orders::recurring
