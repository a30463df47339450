// Where the tool's own files lie: every path is relative to the program's
// folder unless it is a drive path or a UNC path.
#pragma once

#include <string>
#include <string_view>

namespace orvex::config {

inline constexpr std::u16string_view kFileListName = u"Orvex_filelist.qpk";

// Empty `configured`: baseFolder + "\" + defaultName. A drive path ("D:..."
// of at least 2 characters) or a UNC path ("\\..."): `configured` unchanged.
// Anything else: baseFolder + "\" + configured, nothing normalised.
[[nodiscard]] std::u16string ResolvePath(std::u16string_view baseFolder, std::u16string_view configured,
                                         std::u16string_view defaultName);

}  // namespace orvex::config
