// Fuzz target: the list reader of every layout over arbitrary bytes. The first
// byte picks the layout to force (or none), the rest is the file.
// Run: cmake --preset linux-fuzz && cmake --build --preset linux-fuzz &&
//      build/linux-fuzz/tests/fuzz/list_layout_fuzz tests/fuzz/corpus/list_layout
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "text/utf.h"
#include "verify/list_layout.h"

namespace {

using orvex::verify::HashList;
using orvex::verify::HashListEntry;
using orvex::verify::ListLayout;

HashList Parse(std::string_view bytes, std::optional<ListLayout> forced, orvex::verify::LayoutListRead& read) {
  HashList list;
  read = orvex::verify::ParseListInAnyLayout(list, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                                             forced);
  return list;
}

// An entry of the checksum tools' layouts is written and read back unchanged.
bool RoundTrips(ListLayout layout, const HashListEntry& entry) {
  const std::string line =
      orvex::text::Utf16ToUtf8KeepingBytes(orvex::verify::ListLineText(layout, entry.relativePath, entry.digest));
  orvex::verify::LayoutListRead read;
  const HashList again = Parse(line, std::nullopt, read);
  return read.layout == layout && read.notes.empty() && again.entries.size() == 1 &&
         again.entries[0].relativePath == entry.relativePath && again.entries[0].digest == entry.digest;
}

bool IsSha256Text(const std::u16string& digest) {
  return digest.size() == 64 && digest.find_first_not_of(u"0123456789abcdef") == std::u16string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::optional<ListLayout> forced;
  if (data[0] % 4 != 0) forced = static_cast<ListLayout>(data[0] % 4 - 1);
  orvex::verify::LayoutListRead read;
  const HashList list = Parse({reinterpret_cast<const char*>(data) + 1, size - 1}, forced, read);
  // Invariants: a read list has entries; no entry path keeps a forward slash;
  // notes come in line order; the checksum tools' layouts keep only SHA-256
  // digests (or none: the window maker's unhashed files), which round-trip.
  if ((read.status == orvex::verify::ListRead::kRead) == list.entries.empty()) __builtin_trap();
  std::size_t lastLine = 0;
  for (const auto& note : read.notes) {
    if (note.line <= lastLine) __builtin_trap();
    lastLine = note.line;
  }
  for (const HashListEntry& entry : list.entries) {
    if (entry.relativePath.find(u'/') != std::u16string::npos) __builtin_trap();
    if (read.layout == ListLayout::kOrvex || entry.digest.empty()) continue;
    if (!IsSha256Text(entry.digest) || !RoundTrips(read.layout, entry)) __builtin_trap();
  }
  return 0;
}
