// Whether a listed path may be written: repair never writes outside the base
// folder, whatever the list or the source holds.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvex::repair {

// By the path's text alone: false for an empty path, a drive or network path,
// ":" anywhere (a drive or a stream), a control character, a part that names a
// Windows device, a part other than "." and ".." that ends in a dot or a blank
// (Windows drops those, so "... " could become ".." and "data." another
// folder's name), and a ".." that climbs above the folder. Checked the same way in every build.
[[nodiscard]] bool StaysInFolder(std::u16string_view relativePath);

// The names on the way to the file, "." dropped and each ".." taking back the
// name before it ("new\.\f" and "x\..\new\f" give "new", "f"); empty when
// StaysInFolder is false.
[[nodiscard]] std::vector<std::u16string> NormalizedParts(std::u16string_view relativePath);

// Where a write of the file `parts` names below `baseFolder` goes: the base
// folder with every link followed, and the names below it with the links on
// the way that exist now followed (an existing file or link stands for its
// destination). The write walks these names from the base without following
// links, so a link that appears later is met, never followed.
struct WritePlace {
  std::u16string folder;
  std::vector<std::u16string> parts;
};

// False when the way, or the file itself where it exists, leads outside the
// base folder once links are followed, or that cannot be told. A base folder
// that does not exist yet is made from the deepest folder above it.
[[nodiscard]] bool PlaceInsideFolder(const std::u16string& baseFolder, std::span<const std::u16string> parts,
                                     WritePlace& place);

// PlaceInsideFolder for many files below one base folder: the base and each
// folder on the way are looked up (their links followed) once, not once per
// file; a file itself only where it is a link (or, where names fold case, to
// learn its name's spelling on disk). What it remembers can go stale as the
// folders change; the write's own walk, which follows no link, still meets
// whatever changed. A base folder missing at first is looked up each time.
class PlaceFinder {
 public:
  explicit PlaceFinder(std::u16string baseFolder) : base_(std::move(baseFolder)) {}
  [[nodiscard]] bool Find(std::span<const std::u16string> parts, WritePlace& place);

 private:
  struct Way {
    bool inside = false;  // leads nowhere outside the base
    bool exists = false;  // the folder is there (as a folder or not)
    std::vector<std::u16string> parts;  // below the real base, links followed
  };
  const Way& WayTo(std::span<const std::u16string> folders);

  const std::u16string base_;
  std::u16string realBase_;
  std::unordered_map<std::u16string, Way> ways_;  // by the folders' names joined with "\"
};

}  // namespace orvex::repair
