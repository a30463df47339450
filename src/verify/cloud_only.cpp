// Cloud-only entries found by folder listings, and the gate that leaves them unread.
#include "verify/cloud_only.h"

#include <algorithm>
#include <utility>

#include "platform/cloud_files.h"
#include "platform/file.h"
#include "text/path_text.h"

namespace orvex::verify {
namespace {

// The cloud-only files of the folder listed last, by name comparison key. A
// list's entries of one folder mostly come together, so one folder kept is
// enough; a folder met again is listed again.
class CloudOnlyFolder {
 public:
  // Whether the file at `path` is only in the cloud, and then its size.
  [[nodiscard]] bool Find(const std::u16string& path, std::uint64_t& size) {
    const std::u16string folder = text::ParentFolder(path);
    if (!listed_ || folder != folder_) List(folder);
    const std::u16string key = platform::NameComparisonKey(text::FileNamePart(path));
    const auto at = std::lower_bound(files_.begin(), files_.end(), key,
                                     [](const Named& named, const std::u16string& k) { return named.key < k; });
    if (at == files_.end() || at->key != key) return false;
    size = at->size;
    return true;
  }

 private:
  struct Named {
    std::u16string key;
    std::uint64_t size = 0;
  };

  void List(const std::u16string& folder) {
    folder_ = folder;
    listed_ = true;
    files_.clear();
    std::vector<platform::ListedAttributes> entries;
    if (!platform::ListFolderAttributes(folder, entries)) return;
    for (const platform::ListedAttributes& entry : entries) {
      if (platform::IsCloudOnly(entry.attributes)) files_.push_back({platform::NameComparisonKey(entry.name), entry.size});
    }
    std::sort(files_.begin(), files_.end(), [](const Named& a, const Named& b) { return a.key < b.key; });
  }

  std::u16string folder_;
  bool listed_ = false;
  std::vector<Named> files_;
};

}  // namespace

bool CloudOnlyEntries::Holds(std::size_t index) const {
  return std::binary_search(indices.begin(), indices.end(), index);
}

CloudOnlyEntries FindCloudOnlyEntries(EntrySource& source, const std::u16string& baseFolder) {
  CloudOnlyEntries found;
  if (!platform::MayHoldCloudOnlyFiles()) return found;
  CloudOnlyFolder folder;
  HashListEntry entry;
  for (std::size_t index = 0; source.Next(entry); ++index) {
    std::uint64_t size = 0;
    if (!folder.Find(text::JoinToFolder(baseFolder, entry.relativePath), size)) continue;
    found.indices.push_back(index);
    found.bytes += size;
  }
  return found;
}

FileResult NotDownloaded(HashListEntry entry) {
  FileResult result;
  result.relativePath = std::move(entry.relativePath);
  result.expectedDigest = std::move(entry.digest);
  result.exists = true;
  result.leftUnread = true;
  result.reason = kNotDownloadedReason;
  return result;
}

EntryGate LeaveCloudOnlyUnread(const CloudOnlyEntries& cloud, EntryGate gate) {
  return [&cloud, gate = std::move(gate)](const HashListEntry& entry, std::size_t index, const EntryRead& read) {
    if (cloud.Holds(index)) return NotDownloaded(entry);
    return gate ? gate(entry, index, read) : read();
  };
}

}  // namespace orvex::verify
