#pragma once

// The indexes of the letter forms' control arrays: the file name box of the merge file form
// (txtFields), the document form's "use without asking" box (chkFields), and the "&OK" and
// "&Cancel" of both (cmdAct).
namespace quiv::desk::donors::letters {

enum FileText : int { kMergeFileName = 0 };
enum DocumentCheck : int { kUseWithoutAsking = 0 };
enum LetterCommand : int { kLetterOK = 0, kLetterCancel = 1 };

} // namespace quiv::desk::donors::letters
