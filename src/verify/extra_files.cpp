// Extra files: the base folder's listing less every name the list resolves to.
#include "verify/extra_files.h"

#include <optional>
#include <string_view>
#include <unordered_set>

#include "platform/file.h"
#include "platform/folder.h"
#include "text/path_text.h"

namespace orvex::verify {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// The path's parts after "." and empty parts are dropped and ".." takes back
// the part before it, joined with "\" and case-folded as the file system
// folds names; nothing when the path leaves the folder it starts from.
std::optional<std::u16string> ResolvedKey(std::u16string_view path) {
  std::vector<std::u16string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::u16string_view part = path.substr(start, end - start);
    if (part == u"..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::u16string joined;
  for (const std::u16string_view part : parts) {
    if (!joined.empty()) joined += u'\\';
    joined += part;
  }
  return platform::NameComparisonKey(joined);
}

std::unordered_set<std::u16string> ListedKeys(const HashList& list) {
  std::unordered_set<std::u16string> keys;
  keys.reserve(list.entries.size());
  for (const HashListEntry& entry : list.entries) {
    if (text::IsAbsolutePath(entry.relativePath)) continue;
    if (auto key = ResolvedKey(entry.relativePath)) keys.insert(std::move(*key));
  }
  return keys;
}

}  // namespace

bool FindExtraFiles(const HashList& list, const std::u16string& baseFolder, const std::u16string& listPath,
                    std::vector<std::u16string>& extra) {
  extra.clear();
  std::vector<std::u16string> present;
  if (!platform::ListFolderRecursive(baseFolder, present)) return false;
  const std::unordered_set<std::u16string> listed = ListedKeys(list);
  platform::FileIdentity listFile;
  const bool listKnown = platform::GetFileIdentity(listPath, listFile);
  for (std::u16string& relative : present) {
    if (listed.contains(*ResolvedKey(relative))) continue;
    platform::FileIdentity candidate;
    if (listKnown && platform::GetFileIdentity(text::JoinToFolder(baseFolder, relative), candidate) &&
        candidate == listFile) {
      continue;
    }
    extra.push_back(std::move(relative));
  }
  return true;
}

}  // namespace orvex::verify
