// Each extended-length row held against Windows' own clean-up: for a long full
// path, the conversion must name what GetFullPathNameW makes of it.
#include <gtest/gtest.h>

#include <windows.h>

#include "text/extended_path_cases.h"
#include "text/path_text.h"
#include "text/utf.h"

namespace orvex::text {
namespace {

std::u16string FullPathName(const std::u16string& path) {
  std::wstring full(32768, L'\0');
  const DWORD size = GetFullPathNameW(reinterpret_cast<const wchar_t*>(path.c_str()),
                                      static_cast<DWORD>(full.size()), full.data(), nullptr);
  return std::u16string(reinterpret_cast<const char16_t*>(full.data()), size);
}

// What the extended form of Windows' full path reads: the prefix, "UNC" for a
// network path, and no trailing separator but a drive root's.
std::u16string ExtendedFormOf(std::u16string full) {
  while (full.size() > 3 && full.back() == u'\\') full.pop_back();
  if (full.starts_with(u"\\\\")) return u"\\\\?\\UNC\\" + full.substr(2);
  return u"\\\\?\\" + full;
}

TEST(PathTextWin32, ExtendedRowsNameWhatWindowsNames) {
  for (const ExtendedPathCase& c : ExtendedPathCases()) {
    // Only rows that the conversion extends: a path Windows takes as it stands
    // is cleaned by Windows itself.
    if (c.path.starts_with(u"\\\\?\\") || !c.expected.starts_with(u"\\\\?\\")) continue;
    EXPECT_EQ(Utf16ToUtf8(ExtendedFormOf(FullPathName(c.path))), Utf16ToUtf8(c.expected)) << c.name;
  }
}

}  // namespace
}  // namespace orvex::text
