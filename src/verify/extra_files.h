// Files present below the base folder that the hashed list does not name.
#pragma once

#include <string>
#include <string_view>
#include <vector>


namespace orvex::verify {

// The names a list's entries give, as FindExtraFiles matches them, kept in one
// buffer: each name's matching form and 8 bytes for its place, with no object
// of its own.
class ListedNames {
 public:
  // Entries are matched as the verify run opens them: "/" and "\" alike, "."
  // and repeated separators ignored, ".." taken back, and letter case as the
  // platform's file systems treat it; an entry with a drive or network path
  // names no file below the base.
  void Add(std::u16string_view relativePath);
  // Made ready for Contains once every name is in.
  void Sort();
  // Whether a name that was added matches the file at `relativePath`; only after Sort.
  [[nodiscard]] bool Contains(std::u16string_view relativePath) const;

 private:
  [[nodiscard]] std::u16string_view KeyAt(std::size_t start) const;

  std::u16string keys_;             // each name's key, each ended by a zero (no name holds one)
  std::vector<std::size_t> starts_;  // where each key begins in keys_
};

// Every regular file at any depth below `baseFolder` that `listed` does not
// name, as relative paths with "\" between folders, sorted by code unit. The
// file at `listPath` is never reported, whatever spelling names it. False
// when the base or a folder below it cannot be read; `extra` is then empty.
[[nodiscard]] bool FindExtraFiles(ListedNames listed, const std::u16string& baseFolder,
                                  const std::u16string& listPath, std::vector<std::u16string>& extra);

}  // namespace orvex::verify
