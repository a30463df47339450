// The decision for one hashed-list entry: OK, Broken or Not Found.
#pragma once

#include <cstddef>
#include <string>

#include "verify/file_hash.h"
#include "verify/hash_list.h"

namespace orvex::verify {

struct FileResult {
  std::u16string relativePath;
  bool exists = false;  // anything is there, a folder too
  bool match = false;   // actualDigest == expectedDigest
  std::u16string expectedDigest;
  std::u16string actualDigest;  // empty: not found, or no digest could be computed

  [[nodiscard]] bool IsOk() const noexcept { return exists && match; }
  [[nodiscard]] bool IsBroken() const noexcept { return exists && !match; }
  [[nodiscard]] bool IsNotFound() const noexcept { return !exists; }
};

// The entry's path is joined to `baseFolder` unless it is a drive or network
// path. An index outside the list gives an empty Not Found result.
[[nodiscard]] FileResult VerifyListEntry(const HashList& list, const std::u16string& baseFolder,
                                         std::size_t index, ProgressCallback callback);

}  // namespace orvex::verify
