// The path an open handle resolves to, with a fallback for drivers that
// cannot tell it.
#pragma once

#include <windows.h>

#include <string>

namespace orvex::platform::win32 {

// The final path of `handle` ("\\?\C:\..."), links and short names resolved.
// Some RAM-disk and image-mount drivers answer ERROR_INVALID_FUNCTION; the
// full form of `openedBy`, the path the handle was opened by, stands in then.
// Empty only when neither can be had.
[[nodiscard]] std::u16string FinalPathOf(HANDLE handle, const std::u16string& openedBy);

namespace test_seam {
// Makes every final-path query fail as those drivers' do, until set back.
void SetFinalPathsFail(bool fail);
}  // namespace test_seam

}  // namespace orvex::platform::win32
