// The checks that keep repair writes below the base folder.
#include "repair/path_check.h"

#include <algorithm>

#include "platform/file.h"
#include "platform/real_path.h"
#include "text/device_names.h"
#include "text/path_text.h"

namespace orvex::repair {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// The parts of `relativePath` as NormalizedParts gives them; false where
// StaysInFolder is false.
bool SplitInsideFolder(std::u16string_view relativePath, std::vector<std::u16string>& parts) {
  parts.clear();
  if (relativePath.empty() || text::IsAbsolutePath(relativePath) || text::NamesWindowsDevice(relativePath)) {
    return false;
  }
  std::size_t start = 0;
  for (std::size_t at = 0; at <= relativePath.size(); ++at) {
    if (at < relativePath.size()) {
      const char16_t c = relativePath[at];
      if (c < 0x20 || c == 0x7F || c == u':') return false;
      if (!IsSeparator(c)) continue;
    }
    const std::u16string_view part = relativePath.substr(start, at - start);
    start = at + 1;
    if (part.empty() || part == u".") continue;
    if (part == u"..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (part.back() == u'.' || part.back() == u' ') {
      return false;
    } else {
      parts.emplace_back(part);
    }
  }
  // A path that names the folder itself ("a\..") is no file inside it.
  return !parts.empty();
}

std::u16string Joined(const std::u16string& folder, std::span<const std::u16string> parts) {
  std::u16string path = folder;
  for (const std::u16string& part : parts) path += u"\\" + part;
  return path;
}

// A base folder not made yet: the deepest folder above it that exists, and
// the names of the base's way below that.
bool PlaceAboveBase(const std::u16string& baseFolder, std::span<const std::u16string> parts, WritePlace& place) {
  std::vector<std::u16string> missing;
  std::u16string probe = baseFolder;
  platform::FileAttributes attributes;
  while (!platform::GetAttributes(probe, attributes)) {
    std::u16string parent = text::ParentFolder(probe);
    if (parent.empty() || parent == probe) return false;
    missing.push_back(text::FileNamePart(probe));
    probe = std::move(parent);
  }
  if (!attributes.isDirectory || !platform::GetRealPath(probe, place.folder)) return false;
  place.parts.assign(missing.rbegin(), missing.rend());
  place.parts.insert(place.parts.end(), parts.begin(), parts.end());
  return true;
}

// The names that lead from `realBase` to `real`, which lies within it.
std::vector<std::u16string> PartsBelow(const std::u16string& realBase, const std::u16string& real) {
  std::vector<std::u16string> parts;
  std::size_t start = realBase.size();
  for (std::size_t at = start; at <= real.size(); ++at) {
    if (at < real.size() && !IsSeparator(real[at])) continue;
    if (at > start) parts.push_back(real.substr(start, at - start));
    start = at + 1;
  }
  return parts;
}

}  // namespace

bool StaysInFolder(std::u16string_view relativePath) {
  std::vector<std::u16string> parts;
  return SplitInsideFolder(relativePath, parts);
}

std::vector<std::u16string> NormalizedParts(std::u16string_view relativePath) {
  std::vector<std::u16string> parts;
  if (!SplitInsideFolder(relativePath, parts)) parts.clear();
  return parts;
}

bool PlaceInsideFolder(const std::u16string& baseFolder, std::span<const std::u16string> parts, WritePlace& place) {
  place = {};
  if (parts.empty()) return false;
  std::u16string realBase;
  if (!platform::GetRealPath(baseFolder, realBase)) {
    platform::FileAttributes attributes;
    return !platform::GetAttributes(baseFolder, attributes) && PlaceAboveBase(baseFolder, parts, place);
  }
  // From the file up, the first part that exists decides where the way really
  // leads; the write then walks there from the base folder itself.
  place.folder = realBase;
  for (std::size_t depth = parts.size(); depth > 0; --depth) {
    platform::FileAttributes attributes;
    const std::u16string path = Joined(baseFolder, parts.first(depth));
    if (!platform::GetAttributes(path, attributes)) continue;
    std::u16string real;
    if (!platform::GetRealPath(path, real) || !platform::RealPathIsWithin(real, realBase)) return false;
    // The file itself must be below the base, not the base; a folder on the way may be the base.
    const bool folderOnTheWay = attributes.isDirectory && depth < parts.size();
    if (!folderOnTheWay && platform::RealPathIsWithin(realBase, real)) return false;
    place.parts = PartsBelow(realBase, real);
    place.parts.insert(place.parts.end(), parts.begin() + static_cast<std::ptrdiff_t>(depth), parts.end());
    return true;
  }
  place.parts.assign(parts.begin(), parts.end());
  return true;
}

const PlaceFinder::Way& PlaceFinder::WayTo(std::span<const std::u16string> folders) {
  std::u16string key;
  for (const std::u16string& name : folders) key += (key.empty() ? u"" : u"\\") + name;
  if (const auto found = ways_.find(key); found != ways_.end()) return found->second;
  Way way;
  if (folders.empty()) {
    way.inside = way.exists = true;
  } else {
    way = WayTo(folders.first(folders.size() - 1));
    if (way.inside) way.parts.push_back(folders.back());
    const std::u16string path = Joined(base_, folders);
    platform::FileAttributes attributes;
    if (way.inside && way.exists) way.exists = platform::GetAttributes(path, attributes);
    if (way.exists && way.inside && platform::IsLink(path)) {
      // As PlaceInsideFolder: a link on the way may lead anywhere below the base, the base itself too.
      std::u16string real;
      way.inside = platform::GetRealPath(path, real) && platform::RealPathIsWithin(real, realBase_) &&
                   (attributes.isDirectory || !platform::RealPathIsWithin(realBase_, real));
      way.parts = way.inside ? PartsBelow(realBase_, real) : std::vector<std::u16string> {};
    }
  }
  return ways_.emplace(std::move(key), std::move(way)).first->second;
}

bool PlaceFinder::Find(std::span<const std::u16string> parts, WritePlace& place) {
  if (parts.empty()) return false;
  if (realBase_.empty() && !platform::GetRealPath(base_, realBase_)) {
    realBase_.clear();
    return PlaceInsideFolder(base_, parts, place);
  }
  const Way& way = WayTo(parts.first(parts.size() - 1));
  if (!way.inside) return false;
  // Where names fold case, the file's real path gives the spelling its name keeps.
  static const bool namesFoldCase = platform::NameComparisonKey(u"a") != u"a";
  const std::u16string path = Joined(base_, parts);
  platform::FileAttributes attributes;
  if (way.exists && (namesFoldCase || platform::IsLink(path)) && platform::GetAttributes(path, attributes)) {
    std::u16string real;
    if (!platform::GetRealPath(path, real) || !platform::RealPathIsWithin(real, realBase_) ||
        platform::RealPathIsWithin(realBase_, real)) {
      return false;
    }
    place = {realBase_, PartsBelow(realBase_, real)};
    return true;
  }
  place = {realBase_, way.parts};
  place.parts.push_back(parts.back());
  return true;
}

}  // namespace orvex::repair
