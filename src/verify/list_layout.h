// Lists in any of the three layouts the console reads and writes: the
// program's own "path=digest", the GNU checksum layout and the BSD tag layout.
// A file's layout is that of its first entry line unless one is forced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "verify/gnu_list_line.h"
#include "verify/hash_list.h"
#include "verify/list_line.h"

namespace orvex::verify {

enum class ListLayout { kOrvex, kSha256sum, kBsd };

// "orvex", "sha256sum", "bsd": the names the --format option takes.
[[nodiscard]] std::optional<ListLayout> ListLayoutNamed(std::u16string_view name) noexcept;
[[nodiscard]] std::string_view ListLayoutName(ListLayout layout) noexcept;

// A line that is not read as it stands. Errors make the list unusable (the
// checksum tools' layouts, where a line that cannot be read may hide a file);
// in the program's own layout every note is a warning, and the run goes on as
// the window's runs do.
struct ListNote {
  std::size_t line = 0;  // from 1
  LineProblem problem = LineProblem::kNone;
  std::u16string detail;  // kOtherAlgorithm: the tag; kDigestNotHex: its length; kOtherLayout: its name;
                          // kNoDigest: the entry's path
  bool isError = false;
};

struct LayoutListRead {
  ListRead status = ListRead::kNoEntries;
  ListLayout layout = ListLayout::kOrvex;  // also when no line fits any layout
  std::vector<ListNote> notes;             // in line order
  std::string failureText;                 // why the file cannot be read
  GnuSeparator separator = GnuSeparator::kUndecided;  // the sha256sum layout's, set by its first entry

  [[nodiscard]] bool HasErrors() const noexcept;
};

// Empties `list`, then reads the file at `path` / the bytes.
[[nodiscard]] LayoutListRead ReadListInAnyLayout(HashList& list, const std::u16string& path,
                                                 std::optional<ListLayout> forced);
[[nodiscard]] LayoutListRead ParseListInAnyLayout(HashList& list, std::span<const std::uint8_t> bytes,
                                                  std::optional<ListLayout> forced);

// The layout one line shows, if any: the first line that shows one decides a
// list's layout.
[[nodiscard]] std::optional<ListLayout> LayoutOfLine(std::u16string_view line);

// Reads line `number` in `read.layout`: its entry, if any, appended to `list`,
// a note on it to `read.notes`, a "ReadSize=" setting into `list.readSize`.
void ReadListLine(std::u16string_view line, std::size_t number, HashList& list, LayoutListRead& read);

// "list line 7: not an entry, skipped" and the like, in UTF-8.
[[nodiscard]] std::string ListNoteText(const ListNote& note, ListLayout layout);

// The written list: what comes before the first line (a byte order mark in
// the program's own layout) and each line with its line end.
[[nodiscard]] std::u16string ListFileStart(ListLayout layout);
[[nodiscard]] std::u16string ListLineText(ListLayout layout, std::u16string_view path, std::u16string_view digest);

}  // namespace orvex::verify
