#pragma once

namespace quiv::console::checkcon {

// The indexes of the connection records editor's text boxes and check boxes, each a column of
// tblSystem1 (CheckConLogic::kTextColumns, kCheckColumns).
enum CheckConText : int {
    kFileDSNPath = 0,
    kDBPath = 1,
    kProvider = 2,
    kReportsPath = 3,
    kReportsDSN = 4,
    kCurrentVersion = 5,
    kEXEPath = 6,
    kClientDBPath = 7,
    kClientFileDSNPath = 8,
    kCustomReportsPath = 9,
    kWebDSNPath = 10,
    kPasswordMinChars = 11,
    kPasswordChangeDays = 12,
    kPasswordCaps = 13,
    kPasswordSpecialChars = 14,
    kPasswordNumbers = 15,
};

enum CheckConCheck : int { kInactive = 0, kRequirePasswordChange = 1 };

// The form's own command of its bar (cmdAction), after Save and Close (client::RecordCommand).
enum CheckConCommand : int { kCheckConnection = 1 };

} // namespace quiv::console::checkcon
