// For tests only: a hook between repair's path checks and its write, where
// another program could change the folders on the way. The programs never set it.
#pragma once

namespace orvex::repair::test_seam {

// `hook` runs after an entry's place was checked and before its folders are
// opened for the write; null removes it.
void SetBeforeWrite(void (*hook)());

}  // namespace orvex::repair::test_seam
