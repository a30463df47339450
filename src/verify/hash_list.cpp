// Parser of the hashed list format.
#include "verify/hash_list.h"

#include <new>
#include <string_view>

#include "platform/file.h"
#include "verify/hash_list_stream.h"
#include "verify/list_lines.h"
#include "verify/orvex_list_line.h"

namespace orvex::verify {
namespace {

void ParseLine(HashList& list, std::u16string_view line) {
  HashListEntry entry;
  if (ParseListLine(line, entry, list.readSize)) list.entries.push_back(std::move(entry));
}

ListRead ParseInto(HashList& list, std::span<const std::uint8_t> bytes) {
  list.entries.clear();
  list.readSize = 0;
  try {
    ForEachListLine(DecodeListText(bytes), [&list](std::u16string_view line, std::size_t) { ParseLine(list, line); });
  } catch (const std::bad_alloc&) {
    list.entries.clear();
    list.readSize = 0;
    return ListRead::kCannotRead;
  }
  return list.entries.empty() ? ListRead::kNoEntries : ListRead::kRead;
}

}  // namespace

// A line that holds a zero byte is passed over: a damaged line, never the end
// of the list. So is an entry whose name is absolute: the console refuses it,
// and opening a network name would sign in to that host with the user's
// credentials.
bool ParseListLine(std::u16string_view line, HashListEntry& entry, std::uint64_t& readSize) {
  if (HoldsZeroByte(line)) return false;
  OrvexLine parsed = ParseOrvexLine(line);
  if (parsed.readSize) readSize = *parsed.readSize;
  if (parsed.kind != OrvexLine::Kind::kEntry || IsAbsoluteListName(parsed.entry.relativePath)) return false;
  (void)SettleListEntry(parsed.entry);
  entry = std::move(parsed.entry);
  return true;
}

// Line by line from the file: no more than a line of it is held at a time.
ListRead ReadHashList(HashList& list, const std::u16string& path) {
  list.entries.clear();
  list.readSize = 0;
  try {
    HashListStream stream;
    if (!stream.Open(path)) return ListRead::kCannotRead;
    HashListEntry entry;
    while (stream.Next(entry)) list.entries.push_back(std::move(entry));
    if (stream.Failed()) {
      list = HashList();
      return ListRead::kCannotRead;
    }
    list.readSize = stream.ReadSize();
  } catch (const std::bad_alloc&) {
    list = HashList();
    return ListRead::kCannotRead;
  }
  return list.entries.empty() ? ListRead::kNoEntries : ListRead::kRead;
}

bool ParseHashList(HashList& list, const std::u16string& path) { return ReadHashList(list, path) == ListRead::kRead; }

bool ParseHashListBytes(HashList& list, std::span<const std::uint8_t> bytes) {
  return ParseInto(list, bytes) == ListRead::kRead;
}

}  // namespace orvex::verify
