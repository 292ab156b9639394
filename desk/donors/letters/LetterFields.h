#pragma once

namespace quiv::desk::donors::letters {

// The indexes of the letter forms' control arrays: the file name box of the merge file form
// (txtFields) and the document form's "use without asking" box (chkFields).
enum FileText : int {
    kMergeFileName = 0,
};

enum DocumentCheck : int {
    kUseWithoutAsking = 0,
};

} // namespace quiv::desk::donors::letters
