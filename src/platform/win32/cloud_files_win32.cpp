// Cloud-only files on Windows: the attributes of a folder's entries, from the
// directory queries the quick check's stamps come from.
#include <windows.h>

#include "platform/cloud_files.h"
#include "platform/win32/folder_query.h"
#include "platform/win32/wide.h"

namespace orvex::platform::system_query {

bool ListFolderAttributes(const std::u16string& folder, std::vector<ListedAttributes>& entries) {
  const win32::UniqueHandle handle = win32::OpenFolderForListing(folder);
  if (!handle) return false;
  return win32::ListFolderEntries(handle.get(), [&](const auto& entry) {
    if ((entry.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return;
    ListedAttributes listed;
    listed.name = win32::EntryName(entry);
    listed.attributes = entry.FileAttributes;
    listed.size = static_cast<std::uint64_t>(entry.EndOfFile.QuadPart);
    entries.push_back(std::move(listed));
  });
}

bool MayHoldCloudOnlyFiles() noexcept { return true; }

}  // namespace orvex::platform::system_query
