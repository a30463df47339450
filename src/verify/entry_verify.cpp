// Entry verification: locate, hash and compare one listed file.
#include "verify/entry_verify.h"

#include "platform/file.h"
#include "text/path_text.h"

namespace orvex::verify {

FileResult VerifyListEntry(const HashList& list, const std::u16string& baseFolder, std::size_t index,
                           FileHasher& hasher, const ProgressCallback& callback) {
  FileResult result;
  if (index >= list.entries.size()) return result;
  const HashListEntry& entry = list.entries[index];
  result.relativePath = entry.relativePath;
  result.expectedDigest = entry.digest;

  const std::u16string fullPath = text::JoinToFolder(baseFolder, entry.relativePath);
  FileDigest digest = hasher.Hash(fullPath, list.readSize, callback);
  // Only a file that cannot be opened needs the question whether anything is
  // there at all; the common case costs no extra look-up.
  platform::FileAttributes attributes;
  result.exists = digest.outcome != FileDigest::Outcome::kCannotOpen || platform::GetAttributes(fullPath, attributes);
  if (!result.exists) return result;
  result.readThrough = digest.outcome == FileDigest::Outcome::kComplete;
  result.size = digest.size;
  result.actualDigest = std::move(digest.digest);
  if (!result.readThrough) result.reason = std::move(digest.reason);
  // A file that could not be read to its end has no digest to compare; an
  // empty expected digest must not make it match.
  result.match = result.readThrough && result.actualDigest == result.expectedDigest;
  return result;
}

}  // namespace orvex::verify
