// File stamps, the wall clock and the cache folder on Windows. A folder's
// stamps come from one directory query per buffer-full of entries.
#include <windows.h>

#include <cstring>
#include <memory>

#include "platform/environment.h"
#include "platform/file_stamp.h"
#include "platform/win32/folder_query.h"
#include "platform/win32/wide.h"

namespace orvex::platform {
namespace {

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kUnixEpochTicks = 116444736000000000;

std::int64_t Nanoseconds(std::int64_t ticks) { return (ticks - kUnixEpochTicks) * 100; }

std::int64_t Ticks(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

using win32::OpenForInformation;
using win32::UniqueHandle;

constexpr DWORD kNotAFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;

void SetId(FileStamp& stamp, const FILE_ID_EXTD_DIR_INFO& entry) {
  static_assert(sizeof entry.FileId.Identifier == 16);
  std::memcpy(&stamp.idLow, entry.FileId.Identifier, 8);
  std::memcpy(&stamp.idHigh, entry.FileId.Identifier + 8, 8);
}

void SetId(FileStamp& stamp, const FILE_ID_BOTH_DIR_INFO& entry) {
  stamp.idLow = static_cast<std::uint64_t>(entry.FileId.QuadPart);
}

// The stamp of a listed entry that is a regular file; links and other
// reparse points are asked one by one.
template <typename Entry>
void TakeStamp(const Entry& entry, DWORD volume, std::vector<NamedFileStamp>& stamps) {
  if ((entry.FileAttributes & (kNotAFile | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) return;
  NamedFileStamp named;
  named.name = win32::EntryName(entry);
  named.stamp.volume = volume;
  SetId(named.stamp, entry);
  named.stamp.size = static_cast<std::uint64_t>(entry.EndOfFile.QuadPart);
  named.stamp.modifiedNs = Nanoseconds(entry.LastWriteTime.QuadPart);
  named.stamp.changedNs = Nanoseconds(entry.ChangeTime.QuadPart);
  stamps.push_back(std::move(named));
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
  const UniqueHandle handle = win32::OpenFolderForListing(folder);
  BY_HANDLE_FILE_INFORMATION info {};
  if (!handle || !GetFileInformationByHandle(handle.get(), &info)) return false;
  // The 128-bit IDs GetFileStamp gives where the system lists them; else the
  // 64-bit ones, which are the same on NTFS.
  return win32::ListFolderEntries(handle.get(), [&](const auto& entry) {
    TakeStamp(entry, info.dwVolumeSerialNumber, stamps);
  });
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
