// Layout detection and the reading of a whole list in any layout.
#include "verify/list_layout.h"

#include <algorithm>
#include <new>

#include "platform/file.h"
#include "text/utf.h"
#include "verify/bsd_list_line.h"
#include "verify/gnu_list_line.h"
#include "verify/hex.h"
#include "verify/list_lines.h"
#include "verify/orvex_list_line.h"

namespace orvex::verify {
namespace {

struct LayoutName {
  ListLayout layout;
  std::u16string_view name;
};
constexpr LayoutName kLayoutNames[] = {
    {ListLayout::kOrvex, u"orvex"}, {ListLayout::kSha256sum, u"sha256sum"}, {ListLayout::kBsd, u"bsd"}};

// The program's own lines told in the shape the other layouts' readers give.
ListLine ParseOwnLine(std::u16string_view line, HashList& list) {
  OrvexLine own = ParseOrvexLine(line);
  if (own.readSize) list.readSize = *own.readSize;
  ListLine parsed;
  if (own.kind == OrvexLine::Kind::kNotAnEntry) parsed.problem = LineProblem::kNotAnEntry;
  if (own.kind != OrvexLine::Kind::kEntry) return parsed;
  parsed.isEntry = true;
  if (!IsSha256Hex(own.entry.digest)) parsed.problem = LineProblem::kDigestNotHex;
  parsed.entry = std::move(own.entry);
  return parsed;
}

ListLine ParseLineAs(ListLayout layout, std::u16string_view line, HashList& list, GnuSeparator& separator) {
  switch (layout) {
    case ListLayout::kSha256sum: return ParseGnuLine(line, separator);
    case ListLayout::kBsd: return ParseBsdLine(line);
    case ListLayout::kOrvex: break;
  }
  return ParseOwnLine(line, list);
}

// A line fits a layout when that layout reads it as an entry, or as a line of
// its own kind that holds a fault (a short digest, another hash's tag).
bool Fits(const ListLine& parsed) {
  return parsed.isEntry || (parsed.problem != LineProblem::kNone && parsed.problem != LineProblem::kNotAnEntry);
}

}  // namespace

// Tag lines first: they may hold "=" in their names and so look like the
// program's own entries; the GNU layout's names may hold "=" too. A "#" line
// decides nothing: the other layouts' comment, which may hold "="; nor does a
// line with a zero byte.
std::optional<ListLayout> LayoutOfLine(std::u16string_view line) {
  if (HoldsZeroByte(line)) return std::nullopt;
  if (Fits(ParseBsdLine(line))) return ListLayout::kBsd;
  GnuSeparator undecided = GnuSeparator::kUndecided;
  if (Fits(ParseGnuLine(line, undecided))) return ListLayout::kSha256sum;
  if (line.find(u'=') != std::u16string_view::npos && !line.starts_with(u"//") && !line.starts_with(u'#')) {
    return ListLayout::kOrvex;
  }
  return std::nullopt;
}

namespace {

ListLayout DetectLayout(std::u16string_view text) {
  std::optional<ListLayout> found;
  ForEachListLine(text, [&found](std::u16string_view line, std::size_t) {
    if (!found) found = LayoutOfLine(line);
  });
  return found.value_or(ListLayout::kOrvex);
}

// A parsed entry's name as the program takes it: never an absolute one, which
// would reach outside the base folder (and be written there by a repair).
void SettleName(ListLine& parsed) {
  if (!parsed.isEntry) return;
  if (IsAbsoluteListName(parsed.entry.relativePath)) {
    parsed.isEntry = false;
    parsed.problem = LineProblem::kAbsoluteName;
  } else if (!SettleListEntry(parsed.entry)) {
    parsed.problem = LineProblem::kNameNotUtf8;
  }
}

}  // namespace

void ReadListLine(std::u16string_view line, std::size_t number, HashList& list, LayoutListRead& read) {
  const bool strictLayout = read.layout != ListLayout::kOrvex;
  {
    ListLine parsed;
    if (HoldsZeroByte(line)) {
      parsed.problem = LineProblem::kZeroByte;
    } else {
      parsed = ParseLineAs(read.layout, line, list, read.separator);
      SettleName(parsed);
    }
    if (parsed.problem == LineProblem::kNoDigest) parsed.detail = parsed.entry.relativePath;
    if (parsed.isEntry) list.entries.push_back(std::move(parsed.entry));
    if (parsed.problem == LineProblem::kNone) return;
    if (strictLayout && parsed.problem == LineProblem::kNotAnEntry) {
      if (const auto other = LayoutOfLine(line); other && *other != read.layout) {
        parsed.problem = LineProblem::kOtherLayout;
        parsed.detail.assign(text::Ascii(ListLayoutName(*other)));
      }
    }
    // An entry without a digest is the window maker's own way of writing a
    // file it could not hash: read, and told.
    const bool isError = parsed.problem == LineProblem::kAbsoluteName ||
                         (strictLayout && parsed.problem != LineProblem::kNoDigest);
    read.notes.push_back({number, parsed.problem, std::move(parsed.detail), isError});
  }
}

namespace {

void ReadLines(std::u16string_view text, HashList& list, LayoutListRead& read) {
  ForEachListLine(text, [&](std::u16string_view line, std::size_t number) { ReadListLine(line, number, list, read); });
}

}  // namespace

std::optional<ListLayout> ListLayoutNamed(std::u16string_view name) noexcept {
  for (const LayoutName& known : kLayoutNames) {
    if (known.name == name) return known.layout;
  }
  return std::nullopt;
}

std::string_view ListLayoutName(ListLayout layout) noexcept {
  switch (layout) {
    case ListLayout::kSha256sum: return "sha256sum";
    case ListLayout::kBsd: return "bsd";
    case ListLayout::kOrvex: break;
  }
  return "orvex";
}

bool LayoutListRead::HasErrors() const noexcept {
  return std::any_of(notes.begin(), notes.end(), [](const ListNote& note) { return note.isError; });
}

LayoutListRead ParseListInAnyLayout(HashList& list, std::span<const std::uint8_t> bytes,
                                    std::optional<ListLayout> forced) {
  list.entries.clear();
  list.readSize = 0;
  LayoutListRead read;
  try {
    const std::u16string text = DecodeListText(bytes);
    read.layout = forced.value_or(DetectLayout(text));
    ReadLines(text, list, read);
  } catch (const std::bad_alloc&) {
    list.entries.clear();
    list.readSize = 0;
    read.notes.clear();
    read.status = ListRead::kCannotRead;
    return read;
  }
  read.status = list.entries.empty() ? ListRead::kNoEntries : ListRead::kRead;
  return read;
}

LayoutListRead ReadListInAnyLayout(HashList& list, const std::u16string& path, std::optional<ListLayout> forced) {
  list.entries.clear();
  list.readSize = 0;
  std::vector<std::uint8_t> bytes;
  LayoutListRead read;
  if (!platform::ReadWholeFile(path, bytes, &read.failureText)) {
    read.status = ListRead::kCannotRead;
    return read;
  }
  return ParseListInAnyLayout(list, bytes, forced);
}

std::string ListNoteText(const ListNote& note, ListLayout layout) {
  std::string text = "list line " + std::to_string(note.line) + ": ";
  switch (note.problem) {
    case LineProblem::kNotAnEntry:
      text += "not an entry";
      break;
    case LineProblem::kDigestNotHex:
      text += "the digest is not 64 hexadecimal digits";
      if (!note.detail.empty()) text += " (it has " + text::Utf16ToUtf8(note.detail) + ")";
      break;
    case LineProblem::kOtherAlgorithm:
      text += "the tag " + text::Utf16ToUtf8Escaped(note.detail) + " names another hash; only SHA256 can be checked";
      break;
    case LineProblem::kBadEscape:
      text += "the escaped name holds a '\\' that is not \\\\, \\n or \\r";
      break;
    case LineProblem::kOtherLayout:
      text += "a line of the " + text::Utf16ToUtf8(note.detail) + " layout in a list of the " +
              std::string(ListLayoutName(layout)) + " layout";
      break;
    case LineProblem::kNoDigest:
      text += "no digest: the file could not be hashed when the list was made";
      break;
    case LineProblem::kZeroByte:
      text += "holds a zero byte";
      break;
    case LineProblem::kAbsoluteName:
      text += "an absolute name; a list names files relative to its base folder";
      break;
    case LineProblem::kNameNotUtf8:
      text += "the name is not UTF-8 and cannot be decoded";
      break;
    case LineProblem::kNone:
      break;
  }
  const bool skipped = note.problem == LineProblem::kNotAnEntry || note.problem == LineProblem::kZeroByte;
  if (!note.isError && skipped) text += ", skipped";
  return text;
}

std::u16string ListFileStart(ListLayout layout) {
  return layout == ListLayout::kOrvex ? std::u16string(1, u'\uFEFF') : std::u16string();
}

std::u16string ListLineText(ListLayout layout, std::u16string_view path, std::u16string_view digest) {
  switch (layout) {
    case ListLayout::kSha256sum: return GnuLineText(path, digest);
    case ListLayout::kBsd: return BsdLineText(path, digest);
    case ListLayout::kOrvex: break;
  }
  return std::u16string(path) + u"=" + std::u16string(digest) + u"\r\n";
}

}  // namespace orvex::verify
