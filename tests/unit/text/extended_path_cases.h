// The extended-length conversion's table, shared by the text test and, in the
// Windows build, by the test that holds each row against GetFullPathNameW.
#pragma once

#include <string>
#include <vector>

#include "text/path_text.h"

namespace orvex::text {

// A table of paths and the text that the extended-length conversion must make of each, with a name
// to show when a row fails. Short paths and forms that cannot take the prefix stand unchanged.
// Long drive and network paths get the prefix and are tidied in the text itself, because Windows
// no longer resolves dots or forward slashes behind it.
struct ExtendedPathCase {
  const char* name;
  std::u16string path, expected;
};

inline std::vector<ExtendedPathCase> ExtendedPathCases() {
  // `pad(n, prefix)` is `prefix` followed by "\x..." so that the whole path has n characters.
  const auto pad = [](std::size_t length, std::u16string prefix) {
    // The separator counts toward the length: for 247 and "C:\g" the prefix grows to 5 characters
    // and 242 x's follow. The length must not be below the grown prefix, or the unsigned
    // subtraction wraps.
    prefix += u"\\";
    prefix += std::u16string(length - prefix.size(), u'x');
    return prefix;
  };
  // At 300 characters this one name takes a path past the limit of 248, so rows that use it test
  // the long form.
  const std::u16string tail(300, u'y');
  return {
      {"short drive path stands", u"C:\\Game\\a.pak", u"C:\\Game\\a.pak"},
      {"short path keeps its dots", u"C:\\Game\\.\\x\\..\\a.pak", u"C:\\Game\\.\\x\\..\\a.pak"},
      {"247 characters stand", pad(247, u"C:\\g"), pad(247, u"C:\\g")},
      {"248 characters are extended", pad(248, u"C:\\g"), u"\\\\?\\" + pad(248, u"C:\\g")},
      {"259 characters", pad(259, u"C:\\g"), u"\\\\?\\" + pad(259, u"C:\\g")},
      {"260 characters", pad(260, u"C:\\g"), u"\\\\?\\" + pad(260, u"C:\\g")},
      {"261 characters", pad(261, u"C:\\g"), u"\\\\?\\" + pad(261, u"C:\\g")},
      {"forward slashes", u"D:/game/" + tail + u"/a.pak", u"\\\\?\\D:\\game\\" + tail + u"\\a.pak"},
      {"dot, dot-dot and doubled separators", u"C:\\g\\.\\x\\..\\\\" + tail + u"\\a.pak",
       u"\\\\?\\C:\\g\\" + tail + u"\\a.pak"},
      {"dot-dot never leaves the drive", u"C:\\..\\..\\" + tail, u"\\\\?\\C:\\" + tail},
      {"trailing separators dropped", u"C:\\g\\" + tail + u"\\\\", u"\\\\?\\C:\\g\\" + tail},
      {"drive root keeps its separator", u"C:\\" + tail + u"\\..", u"\\\\?\\C:\\"},
      {"wildcard pattern kept", u"C:\\g\\" + tail + u"\\*", u"\\\\?\\C:\\g\\" + tail + u"\\*"},
      // Windows trims dots and blanks from names in normal paths; without the
      // same here a long path would name another file than a short one.
      {"a folder's trailing dot", u"C:\\g\\data.\\" + tail + u"\\file", u"\\\\?\\C:\\g\\data\\" + tail + u"\\file"},
      {"a folder loses one trailing dot only", u"C:\\g\\data..\\" + tail, u"\\\\?\\C:\\g\\data.\\" + tail},
      {"a folder keeps its trailing blanks", u"C:\\g\\data \\" + tail, u"\\\\?\\C:\\g\\data \\" + tail},
      {"a folder's dot after a blank", u"C:\\g\\data .\\" + tail, u"\\\\?\\C:\\g\\data \\" + tail},
      {"the last name's dots and blanks", u"C:\\g\\" + tail + u"\\file. .", u"\\\\?\\C:\\g\\" + tail + u"\\file"},
      {"the last name's dot before a separator", u"C:\\g\\" + tail + u"\\file.\\",
       u"\\\\?\\C:\\g\\" + tail + u"\\file"},
      {"the last name's blank before a separator stays", u"C:\\g\\" + tail + u"\\file \\",
       u"\\\\?\\C:\\g\\" + tail + u"\\file "},
      {"a last name of dots and blanks goes", u"C:\\g\\" + tail + u"\\. .", u"\\\\?\\C:\\g\\" + tail},
      {"dot-dot after a trimmed folder", u"C:\\g\\data.\\..\\" + tail, u"\\\\?\\C:\\g\\" + tail},
      {"a dotted name keeps its inner dots", u"C:\\g\\" + tail + u"\\a.b.pak", u"\\\\?\\C:\\g\\" + tail + u"\\a.b.pak"},
      {"network path", u"\\\\server\\share\\" + tail, u"\\\\?\\UNC\\server\\share\\" + tail},
      {"network path with slashes", u"//server/share/" + tail, u"\\\\?\\UNC\\server\\share\\" + tail},
      {"dot-dot never leaves the share", u"\\\\server\\share\\..\\..\\" + tail,
       u"\\\\?\\UNC\\server\\share\\" + tail},
      {"network path's trailing dot", u"\\\\server\\share\\" + tail + u"\\file.",
       u"\\\\?\\UNC\\server\\share\\" + tail + u"\\file"},
      {"already extended", u"\\\\?\\C:\\g\\.\\" + tail, u"\\\\?\\C:\\g\\.\\" + tail},
      {"device path", u"\\\\.\\C:\\" + tail, u"\\\\.\\C:\\" + tail},
      {"relative path", u"g\\" + tail, u"g\\" + tail},
      {"drive-relative path", u"C:g\\" + tail, u"C:g\\" + tail},
      {"rooted path without a drive", u"\\g\\" + tail, u"\\g\\" + tail},
  };
}

}  // namespace orvex::text
