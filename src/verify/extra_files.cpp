// Extra files: the base folder's listing less every name the list resolves to.
#include "verify/extra_files.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/file.h"
#include "platform/folder.h"
#include "text/path_text.h"

namespace orvex::verify {
namespace {

// Finds files below a folder that a hash list does not name. ListedNames turns each listed path
// into a resolved, case-folded key in one shared buffer, and Contains resolves its argument the
// same way before a binary search, which needs Sort first. FindExtraFiles lists the folder, sorts
// its own copy of the names and keeps the files that match no key and are not the list file.
bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// The path's parts after "." and empty parts are dropped and ".." takes back
// the part before it, joined with "\" and case-folded as the file system
// folds names; nothing when the path leaves the folder it starts from.
std::optional<std::u16string> ResolvedKey(std::u16string_view path) {
  // "a/./b/../c" leaves the parts a and c; "a/../../b" gives nothing, because the second ".."
  // finds no part to take back.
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
    // When the last part ends at path.size(), this moves start one past it and ends the loop.
    start = end + 1;
  }
  std::u16string joined;
  for (const std::u16string_view part : parts) {
    if (!joined.empty()) joined += u'\\';
    joined += part;
  }
  return platform::NameComparisonKey(joined);
}

}  // namespace

void ListedNames::Add(std::u16string_view relativePath) {
  if (text::IsAbsolutePath(relativePath)) return;
  const std::optional<std::u16string> key = ResolvedKey(relativePath);
  if (!key) return;
  // Positions are stored rather than views, which would dangle when keys_ grows. Keys of 1 and 2
  // characters start at 0 and 2, with the first one's zero at 1.
  starts_.push_back(keys_.size());
  keys_ += *key;
  keys_ += u'\0';
}

std::u16string_view ListedNames::KeyAt(std::size_t start) const {
  return std::u16string_view(keys_).substr(start, keys_.find(u'\0', start) - start);
}

void ListedNames::Sort() {
  // Only the positions are moved; the key text stays where it is.
  std::sort(starts_.begin(), starts_.end(), [this](std::size_t a, std::size_t b) { return KeyAt(a) < KeyAt(b); });
}

bool ListedNames::Contains(std::u16string_view relativePath) const {
  const std::optional<std::u16string> key = ResolvedKey(relativePath);
  if (!key) return false;
  const auto found = std::lower_bound(starts_.begin(), starts_.end(), *key,
                                      [this](std::size_t start, const std::u16string& wanted) {
                                        return KeyAt(start) < std::u16string_view(wanted);
                                      });
  // The search gives the first key not less than the wanted one, which may be a different name, so
  // equality is still checked.
  return found != starts_.end() && KeyAt(*found) == *key;
}

bool FindExtraFiles(ListedNames listed, const std::u16string& baseFolder, const std::u16string& listPath,
                    std::vector<std::u16string>& extra) {
  extra.clear();
  std::vector<std::u16string> present;
  if (!platform::ListFolderRecursive(baseFolder, present)) return false;
  listed.Sort();
  platform::FileIdentity listFile;
  const bool listKnown = platform::GetFileIdentity(listPath, listFile);
  for (std::u16string& relative : present) {
    if (listed.Contains(relative)) continue;
    platform::FileIdentity candidate;
    // Only files the list does not name cost this identity look-up.
    if (listKnown && platform::GetFileIdentity(text::JoinToFolder(baseFolder, relative), candidate) &&
        candidate == listFile) {
      continue;
    }
    extra.push_back(std::move(relative));
  }
  return true;
}

}  // namespace orvex::verify
