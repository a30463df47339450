// The hashed list: one "relative path=SHA-256 digest" line per file, "//"
// comments, and an optional "ReadSize=" setting that limits hashing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::verify {

struct HashListEntry {
  std::u16string relativePath;  // "/" already turned into "\"; not trimmed; never absolute
  std::u16string digest;        // A-Z lower-cased; otherwise as written
};

struct HashList {
  std::vector<HashListEntry> entries;  // file order, duplicates kept
  std::uint64_t readSize = 0;          // 0: whole files; N: first N bytes of each
};

enum class ListRead {
  kRead,        // at least one entry
  kCannotRead,  // missing, no access, a folder, or too large for memory
  kNoEntries,   // read, but empty or without one entry line
};

// One line of a list as ReadHashList takes it: true, with `entry` set, for an
// entry; a read-size line sets `readSize`. A line with a drive, network or
// rooted name is no entry: a list names files below its base folder.
[[nodiscard]] bool ParseListLine(std::u16string_view line, HashListEntry& entry, std::uint64_t& readSize);

// Empties `list`, then reads the file at `path`.
[[nodiscard]] ListRead ReadHashList(HashList& list, const std::u16string& path);

// ReadHashList as a yes/no: empties `list`, then reads the file at `path`. True when at least one entry
// was read; false for a missing, unreadable or empty file and for a file
// without entry lines (the list is then empty).
[[nodiscard]] bool ParseHashList(HashList& list, const std::u16string& path);

// The same parse over bytes already in memory.
[[nodiscard]] bool ParseHashListBytes(HashList& list, std::span<const std::uint8_t> bytes);

}  // namespace orvex::verify
