// Windows-style path text helpers.
#include "text/path_text.h"

#include <vector>

namespace orvex::text {
namespace {

// Sorts paths into drive, network and device paths by their text alone, and takes them apart,
// joins them and rewrites them without asking the file system. The longest path through the code
// is ExtendedLengthPath, which uses the drive and network checks to choose a prefix and SplitParts
// to rebuild the rest. Windows takes a path behind that prefix literally, so the clean-up it does
// for ordinary paths is done here beforehand.
constexpr std::u16string_view kSeparators = u"\\/";

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsDrivePath(std::u16string_view path) {
  return path.size() >= 3 && path[1] == u':' && IsSeparator(path[2]) &&
         ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

// Device paths also begin with two separators, so they have to be ruled out explicitly.
bool IsNetworkPath(std::u16string_view path) {
  return path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]) &&
         !IsDevicePath(path);
}

// The parts between separators, empty ones left out.
std::vector<std::u16string_view> SplitParts(std::u16string_view path) {
  std::vector<std::u16string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of(kSeparators, start);
    if (end == std::u16string_view::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

bool IsDevicePath(std::u16string_view path) {
  return path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && (path[2] == u'?' || path[2] == u'.') &&
         IsSeparator(path[3]);
}

std::u16string ParentFolder(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(kSeparators);
  if (slash == std::u16string_view::npos) return {};
  // A separator at the very front is kept, so the parent of "\a" is "\" and not an empty text.
  return std::u16string(path.substr(0, slash == 0 ? 1 : slash));
}

std::u16string FileNamePart(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(kSeparators);
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

bool IsAbsolutePath(std::u16string_view path) {
  return path.size() >= 2 && (path[1] == u':' || path.starts_with(u"\\\\"));
}

std::u16string JoinToFolder(std::u16string_view folder, std::u16string_view path) {
  if (IsAbsolutePath(path)) return std::u16string(path);
  std::u16string joined(folder);
  joined += u'\\';
  joined += path;
  return joined;
}

void DropTrailingSeparators(std::u16string& folder) {
  // Stops at a lone separator and at a drive's root: "C:\\" loses one separator and stays "C:\".
  while (folder.size() > 1 && IsSeparator(folder.back()) && !(folder.size() == 3 && folder[1] == u':')) {
    folder.pop_back();
  }
}

bool IsFullPath(std::u16string_view path) {
  return IsDrivePath(path) || IsNetworkPath(path) || IsDevicePath(path);
}

bool HasPartWindowsTrims(std::u16string_view path) {
  for (std::u16string_view part : SplitParts(path)) {
    // SplitParts gives no empty parts, so back() has a character to look at.
    if (part != u"." && part != u".." && (part.back() == u'.' || part.back() == u' ')) return true;
  }
  return false;
}

std::u16string ExtendedLengthPath(std::u16string_view path) {
  const bool drive = IsDrivePath(path);
  // A path that already has the extended prefix is a device path, neither drive nor network, and
  // so is not prefixed twice.
  if (path.size() < kExtendedPathThreshold || !(drive || IsNetworkPath(path))) return std::u16string(path);
  const std::vector<std::u16string_view> parts = SplitParts(path);
  const bool endsInSeparator = IsSeparator(path.back());
  std::u16string result;
  std::size_t rootParts = 0;
  if (drive) {
    result = u"\\\\?\\";
    rootParts = 1;  // "C:"
  } else {
    result = u"\\\\?\\UNC\\";
    rootParts = 2;  // server and share
  }
  std::vector<std::u16string_view> kept;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::u16string_view part = parts[i];
    if (kept.size() >= rootParts) {
      if (part == u".") continue;
      if (part == u"..") {
        // The root parts cannot be climbed out of: "C:\a\..\..\b" ends as "C:\b" behind the
        // prefix.
        if (kept.size() > rootParts) kept.pop_back();
        continue;
      }
      // Windows' own trimming, in its order: the last part of a path without a
      // trailing separator loses every trailing dot and blank, any other part
      // one trailing dot.
      if (i + 1 == parts.size() && !endsInSeparator) {
        while (!part.empty() && (part.back() == u'.' || part.back() == u' ')) part.remove_suffix(1);
        // A last part such as "..." is trimmed to nothing; keeping it would leave a stray
        // separator at the end.
        if (part.empty()) continue;
      } else if (part.back() == u'.') {
        // Cannot become empty, as "." was dropped above; "b.." turns into "b.".
        part.remove_suffix(1);
      }
    }
    kept.push_back(part);
  }
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) result += u'\\';
    result += kept[i];
  }
  if (drive && kept.size() == 1) result += u'\\';  // the drive's root keeps its separator
  return result;
}

}  // namespace orvex::text
