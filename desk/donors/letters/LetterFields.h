#pragma once

// The indexes of the letter forms' control arrays: the file name box of the merge file form
// (txtFields) and the document form's "use without asking" box (chkFields).
namespace quiv::desk::donors::letters {

enum FileText : int { kMergeFileName = 0 };
enum DocumentCheck : int { kUseWithoutAsking = 0 };

} // namespace quiv::desk::donors::letters
