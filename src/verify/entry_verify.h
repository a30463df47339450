// The decision for one hashed-list entry: OK, Broken or Not Found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "verify/file_hash.h"
#include "verify/hash_list.h"

namespace orvex::verify {

struct FileResult {
  std::u16string relativePath;
  bool exists = false;  // anything is there, a folder too
  bool match = false;   // read through, and actualDigest == expectedDigest
  std::u16string expectedDigest;
  std::u16string actualDigest;  // empty: not found, or no digest could be computed
  bool readThrough = false;     // opened and read to its end (or to the list's read size)
  std::uint64_t size = 0;       // the file's size; 0 when it could not be opened
  std::u16string reason {};     // why it is unreadable ("Is a directory"); else empty
  // False for a file a quick check counted as OK without reading it; then
  // `whyRead` is empty. A quick check's read file carries why it was read.
  bool contentRead = true;
  std::u16string_view whyRead {};
  // Never opened, as the user asked (a file only in the cloud): neither OK
  // nor a file to put back.
  bool leftUnread = false;

  [[nodiscard]] bool IsOk() const noexcept { return exists && match; }
  [[nodiscard]] bool IsBroken() const noexcept { return exists && !match; }
  [[nodiscard]] bool IsNotFound() const noexcept { return !exists; }
  // There, but it could not be opened or read through (no access, held open
  // for writing, a folder, a device, a failed read). Reports that tell this
  // apart from Broken use it; the result log counts it as Broken.
  [[nodiscard]] bool IsUnreadable() const noexcept { return exists && !readThrough; }
};

// The entry's path is joined to `baseFolder` unless it is a drive or network
// path; with a `readSize`, only the first that many bytes are hashed.
[[nodiscard]] FileResult VerifyEntry(HashListEntry entry, std::uint64_t readSize, const std::u16string& baseFolder,
                                     FileHasher& hasher, const ProgressCallback& callback);

// VerifyEntry of the list's entry `index`. An index outside the list gives an
// empty Not Found result.
[[nodiscard]] FileResult VerifyListEntry(const HashList& list, const std::u16string& baseFolder,
                                         std::size_t index, FileHasher& hasher, const ProgressCallback& callback);

}  // namespace orvex::verify
