// Entry verification: locate, hash and compare one listed file.
#include "verify/entry_verify.h"

#include "platform/file.h"
#include "text/path_text.h"

namespace orvex::verify {

FileResult VerifyListEntry(const HashList& list, const std::u16string& baseFolder, std::size_t index,
                           ProgressCallback callback) {
  FileResult result;
  if (index >= list.entries.size()) return result;
  const HashListEntry& entry = list.entries[index];
  result.relativePath = entry.relativePath;
  result.expectedDigest = entry.digest;

  const std::u16string fullPath = text::JoinToFolder(baseFolder, entry.relativePath);
  platform::FileAttributes attributes;
  if (!platform::GetAttributes(fullPath, attributes)) return result;

  result.exists = true;
  result.actualDigest = ComputeFileSha256(fullPath, list.readSize, std::move(callback));
  result.match = result.actualDigest == result.expectedDigest;
  return result;
}

}  // namespace orvex::verify
