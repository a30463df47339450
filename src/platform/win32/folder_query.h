// A folder's entries through the directory queries of
// GetFileInformationByHandleEx: a few hundred entries per system call.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/win32/native_path.h"
#include "platform/win32/wide.h"

namespace orvex::platform::win32 {

struct HandleCloser {
  void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// Opened for its information (and a folder's listing) only, so a file
// another process writes opens too.
inline UniqueHandle OpenForInformation(const std::u16string& path, DWORD access, DWORD flags) {
  HANDLE handle = CreateFileW(Wide(NativePath(path)), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, flags, nullptr);
  return UniqueHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

inline UniqueHandle OpenFolderForListing(const std::u16string& folder) {
  return OpenForInformation(folder, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS);
}

// A listed entry's name.
template <typename Entry>
std::u16string EntryName(const Entry& entry) {
  return FromWide(std::wstring_view(entry.FileName, entry.FileNameLength / sizeof(wchar_t)));
}

enum class Listed { kAll, kFailed, kNotOffered };  // kNotOffered: lists nothing

// Calls `take(entry)` for every entry of the open `folder` that the query
// whose entries are `Entry` gives (FILE_ID_EXTD_DIR_INFO, FILE_ID_BOTH_DIR_INFO).
template <typename Entry, typename Take>
Listed ForEachFolderEntry(HANDLE folder, FILE_INFO_BY_HANDLE_CLASS restart, FILE_INFO_BY_HANDLE_CLASS next,
                          Take&& take) {
  // 64 KiB: a few hundred entries per call. The first query restarts the
  // listing; each later one goes on from where the last stopped.
  constexpr DWORD kBufferSize = 64 * 1024;
  const auto buffer = std::make_unique<std::uint64_t[]>(kBufferSize / sizeof(std::uint64_t));
  for (bool first = true;; first = false) {
    if (!GetFileInformationByHandleEx(folder, first ? restart : next, buffer.get(), kBufferSize)) {
      const DWORD code = GetLastError();
      if (code == ERROR_NO_MORE_FILES) return Listed::kAll;
      // Refused at once: a system or file system without this query.
      return first ? Listed::kNotOffered : Listed::kFailed;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.get());
    for (DWORD offset = 0;;) {
      const auto* entry = reinterpret_cast<const Entry*>(bytes + offset);
      take(*entry);
      if (entry->NextEntryOffset == 0) break;
      offset += entry->NextEntryOffset;
    }
  }
}

// Both queries where the system has them: the newer one, else the older.
template <typename Take>
bool ListFolderEntries(HANDLE folder, Take&& take) {
  switch (ForEachFolderEntry<FILE_ID_EXTD_DIR_INFO>(folder, FileIdExtdDirectoryRestartInfo, FileIdExtdDirectoryInfo,
                                                    take)) {
    case Listed::kAll: return true;
    case Listed::kFailed: return false;
    case Listed::kNotOffered: break;
  }
  return ForEachFolderEntry<FILE_ID_BOTH_DIR_INFO>(folder, FileIdBothDirectoryRestartInfo, FileIdBothDirectoryInfo,
                                                   take) == Listed::kAll;
}

}  // namespace orvex::platform::win32
