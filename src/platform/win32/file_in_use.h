// Files that another program holds open: when an open or a replace fails for
// that reason, the system's Restart Manager is asked which process holds the
// file, and the failure's code becomes one that names it, so that the usual
// failure text (SystemErrorText) says "in use by Game.exe (process 4242):
// close it and try again", or "in use by another program".
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace orvex::platform::win32 {

// A sharing or lock violation: another program has the file open.
[[nodiscard]] bool IsSharingFailure(DWORD code) noexcept;

// The code to report for a failed open of `path`: for a sharing or lock
// violation an in-use code, naming the holder when the Restart Manager names
// one; any other code as it is.
[[nodiscard]] DWORD NameHolder(const std::u16string& path, DWORD code);
// The same for a failed replace of `name` in the held `folder`, where a file
// that another program holds open also shows as access denied: that code
// becomes an in-use code only when the manager names a holder.
[[nodiscard]] DWORD NameReplaceHolder(HANDLE folder, const std::u16string& name, DWORD code);

// Whether `code` came from NameHolder; then InUseText gives its words.
[[nodiscard]] bool IsInUseCode(DWORD code) noexcept;
[[nodiscard]] std::string InUseText(DWORD code);

// The words for a holder: its program's file name and process id, or an
// empty name when the system could not tell.
[[nodiscard]] std::string InUseReason(std::u16string_view program, std::uint32_t processId);

}  // namespace orvex::platform::win32
