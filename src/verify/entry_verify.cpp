// Entry verification: locate, hash and compare one listed file.
#include "verify/entry_verify.h"

#include "platform/file.h"
#include "text/path_text.h"

namespace orvex::verify {

FileResult VerifyEntry(HashListEntry entry, std::uint64_t readSize, const std::u16string& baseFolder,
                       FileHasher& hasher, const ProgressCallback& callback) {
  FileResult result;
  const std::u16string fullPath = text::JoinToFolder(baseFolder, entry.relativePath);
  result.relativePath = std::move(entry.relativePath);
  result.expectedDigest = std::move(entry.digest);

  // A listed name that is only another file's short name must not read that file.
  if (platform::IsShortNameOfAnother(fullPath)) return result;
  FileDigest digest = hasher.Hash(fullPath, readSize, callback);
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

FileResult VerifyListEntry(const HashList& list, const std::u16string& baseFolder, std::size_t index,
                           FileHasher& hasher, const ProgressCallback& callback) {
  if (index >= list.entries.size()) return FileResult();
  return VerifyEntry(list.entries[index], list.readSize, baseFolder, hasher, callback);
}

}  // namespace orvex::verify
