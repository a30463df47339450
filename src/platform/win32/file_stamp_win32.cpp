// File stamps, the wall clock and the cache folder on Windows. A folder's
// stamps come from one directory query per buffer-full of entries.
#include <windows.h>

#include <cstring>
#include <memory>

#include "platform/environment.h"
#include "platform/file_stamp.h"
#include "platform/win32/native_path.h"
#include "platform/win32/wide.h"

namespace orvex::platform {
namespace {

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kUnixEpochTicks = 116444736000000000;

std::int64_t Nanoseconds(std::int64_t ticks) { return (ticks - kUnixEpochTicks) * 100; }

std::int64_t Ticks(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

struct HandleCloser {
  void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// Opened for its information (and a folder's listing) only, so a file
// another process writes opens too.
UniqueHandle OpenForInformation(const std::u16string& path, DWORD access, DWORD flags) {
  HANDLE handle = CreateFileW(win32::Wide(win32::NativePath(path)), access,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, flags,
                              nullptr);
  return UniqueHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

constexpr DWORD kNotAFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;

void SetId(FileStamp& stamp, const FILE_ID_EXTD_DIR_INFO& entry) {
  static_assert(sizeof entry.FileId.Identifier == 16);
  std::memcpy(&stamp.idLow, entry.FileId.Identifier, 8);
  std::memcpy(&stamp.idHigh, entry.FileId.Identifier + 8, 8);
}

void SetId(FileStamp& stamp, const FILE_ID_BOTH_DIR_INFO& entry) {
  stamp.idLow = static_cast<std::uint64_t>(entry.FileId.QuadPart);
}

enum class Listed { kAll, kFailed, kNotOffered };  // kNotOffered: lists nothing

// One folder's stamps through the directory query whose entries are `Entry`.
template <typename Entry>
Listed ListStamps(HANDLE folder, DWORD volume, FILE_INFO_BY_HANDLE_CLASS restart, FILE_INFO_BY_HANDLE_CLASS next,
                  std::vector<NamedFileStamp>& stamps) {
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
      // Links and other reparse points are asked one by one.
      if ((entry->FileAttributes & (kNotAFile | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
        NamedFileStamp named;
        named.name = win32::FromWide(std::wstring_view(entry->FileName, entry->FileNameLength / sizeof(wchar_t)));
        named.stamp.volume = volume;
        SetId(named.stamp, *entry);
        named.stamp.size = static_cast<std::uint64_t>(entry->EndOfFile.QuadPart);
        named.stamp.modifiedNs = Nanoseconds(entry->LastWriteTime.QuadPart);
        named.stamp.changedNs = Nanoseconds(entry->ChangeTime.QuadPart);
        stamps.push_back(std::move(named));
      }
      if (entry->NextEntryOffset == 0) break;
      offset += entry->NextEntryOffset;
    }
  }
}

}  // namespace

bool GetFileStamp(const std::u16string& path, FileStamp& stamp) {
  if (path.empty()) return false;
  const UniqueHandle file = OpenForInformation(path, FILE_READ_ATTRIBUTES, 0);
  BY_HANDLE_FILE_INFORMATION info {};
  FILE_BASIC_INFO basic {};
  if (!file || !GetFileInformationByHandle(file.get(), &info) ||
      !GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof basic) ||
      (info.dwFileAttributes & kNotAFile) != 0 || GetFileType(file.get()) != FILE_TYPE_DISK) {
    return false;
  }
  stamp.volume = info.dwVolumeSerialNumber;
  // The 128-bit ID where the system gives one (ReFS needs all of it); NTFS's
  // is its 64-bit index with zeros above, as the folder listing gives it.
  FILE_ID_INFO id {};
  if (GetFileInformationByHandleEx(file.get(), FileIdInfo, &id, sizeof id)) {
    static_assert(sizeof id.FileId.Identifier == 16);
    std::memcpy(&stamp.idLow, id.FileId.Identifier, 8);
    std::memcpy(&stamp.idHigh, id.FileId.Identifier + 8, 8);
  } else {
    stamp.idLow = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.idHigh = 0;
  }
  stamp.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  stamp.modifiedNs = Nanoseconds(basic.LastWriteTime.QuadPart);
  stamp.changedNs = Nanoseconds(basic.ChangeTime.QuadPart);
  return true;
}

bool GetFolderFileStamps(const std::u16string& folder, std::vector<NamedFileStamp>& stamps) {
  stamps.clear();
  const UniqueHandle handle = OpenForInformation(folder, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS);
  BY_HANDLE_FILE_INFORMATION info {};
  if (!handle || !GetFileInformationByHandle(handle.get(), &info)) return false;
  // The 128-bit IDs GetFileStamp gives where the system lists them; else the
  // 64-bit ones, which are the same on NTFS.
  switch (ListStamps<FILE_ID_EXTD_DIR_INFO>(handle.get(), info.dwVolumeSerialNumber, FileIdExtdDirectoryRestartInfo,
                                            FileIdExtdDirectoryInfo, stamps)) {
    case Listed::kAll: return true;
    case Listed::kFailed: return false;
    case Listed::kNotOffered: break;
  }
  return ListStamps<FILE_ID_BOTH_DIR_INFO>(handle.get(), info.dwVolumeSerialNumber, FileIdBothDirectoryRestartInfo,
                                           FileIdBothDirectoryInfo, stamps) == Listed::kAll;
}

std::int64_t WallClockNanoseconds() noexcept {
  FILETIME now {};
  GetSystemTimePreciseAsFileTime(&now);
  return Nanoseconds(Ticks(now));
}

bool GetProgramCacheFolder(std::u16string& folder) {
  if (!GetEnvironmentText(u"LOCALAPPDATA", folder) || folder.empty()) return false;
  folder += u"\\Orvex";
  return true;
}

}  // namespace orvex::platform
