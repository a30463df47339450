// Entry verification: locate, hash and compare one listed file.
#include "verify/entry_verify.h"

#include "platform/file.h"

namespace orvex::verify {

std::u16string ResolveEntryPath(const std::u16string& baseFolder, const std::u16string& relativePath) {
  const bool standsAlone = relativePath.size() >= 2 &&
                           (relativePath[1] == u':' || (relativePath[0] == u'\\' && relativePath[1] == u'\\'));
  if (standsAlone) return relativePath;
  return baseFolder + u'\\' + relativePath;
}

FileResult VerifyListEntry(const HashList& list, const std::u16string& baseFolder, std::size_t index,
                           ProgressCallback callback) {
  FileResult result;
  if (index >= list.entries.size()) return result;
  const HashListEntry& entry = list.entries[index];
  result.relativePath = entry.relativePath;
  result.expectedDigest = entry.digest;

  const std::u16string fullPath = ResolveEntryPath(baseFolder, entry.relativePath);
  platform::FileAttributes attributes;
  if (!platform::GetAttributes(fullPath, attributes)) return result;

  result.exists = true;
  result.actualDigest = ComputeFileSha256(fullPath, list.readSize, std::move(callback));
  result.match = result.actualDigest == result.expectedDigest;
  return result;
}

}  // namespace orvex::verify
