// The download area on Windows: a folder of a random name under the user's
// temporary folder, sparse files written at offsets, and a removal that walks
// the folder from held handles, deleting a link itself, never what it names.
#include <windows.h>
#include <bcrypt.h>
#include <winioctl.h>

#include <vector>

#include "platform/scratch_file.h"
#include "platform/win32/folder_query.h"
#include "platform/win32/native_path.h"
#include "platform/win32/reparse.h"
#include "platform/win32/wide.h"

namespace orvex::platform {
namespace {

using win32::UniqueHandle;

// FileDispositionInfoEx, which the headers show only to builds for Windows 10
// 1709 on; older systems refuse it and the classic kind is used.
constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// 16 random bytes as hex: a name nobody can guess ahead to put something there.
bool RandomName(std::u16string& name) {
  unsigned char bytes[16] = {};
  if (BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG) < 0) {
    SetLastError(ERROR_GEN_FAILURE);
    return false;
  }
  constexpr char16_t kDigits[] = u"0123456789abcdef";
  for (const unsigned char byte : bytes) {
    name += kDigits[byte >> 4];
    name += kDigits[byte & 15];
  }
  return true;
}

bool MarkForDeletion(HANDLE handle) {
  // The name goes at once, even while a file is still open elsewhere, so its
  // folder can go too (Windows 10 on, NTFS); else when the last handle closes.
  FILE_DISPOSITION_INFO_EX now {};
  now.Flags = FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
              FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE;
  if (SetFileInformationByHandle(handle, kDispositionInfoEx, &now, sizeof now)) return true;
  FILE_DISPOSITION_INFO disposition {};
  disposition.DeleteFile = TRUE;
  if (SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition)) return true;
  // A read-only file is deleted once the mark is off.
  FILE_BASIC_INFO basic {};
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) &&
         SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
}

// Opened as it stands, a link not followed, for deletion. The handle of a
// folder shares no deletion: while it is held, nobody can move the folder or
// put a link in its place, so the names below it stay where they were listed.
UniqueHandle OpenForRemoval(const std::u16string& path) {
  HANDLE handle = CreateFileW(win32::Wide(win32::NativePath(path)), DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES |
                                                                        FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // A file still open elsewhere (a scratch file not yet closed) shares deletion only.
    handle = CreateFileW(win32::Wide(win32::NativePath(path)), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                         kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  }
  return UniqueHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// Removes what `handle` (opened by OpenForRemoval at `path`) holds: a link
// or a file at once, a folder after everything in it.
void RemoveOpened(HANDLE handle, const std::u16string& path) {
  const DWORD attributes = win32::LinkMarkedAttributesOf(handle);
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  const bool isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (!isLink && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    std::vector<std::u16string> names;
    win32::ListFolderEntries(handle, [&](const auto& entry) {
      std::u16string name = win32::EntryName(entry);
      if (name != u"." && name != u"..") names.push_back(std::move(name));
    });
    for (const std::u16string& name : names) {
      const std::u16string below = path + u'\\' + name;
      const UniqueHandle child = OpenForRemoval(below);
      if (child) RemoveOpened(child.get(), below);
    }
  }
  MarkForDeletion(handle);  // takes effect when the handle closes
}

}  // namespace

bool ScratchFolder::Create(std::u16string_view prefix) {
  Remove();
  wchar_t base[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(static_cast<DWORD>(std::size(base)), base);
  if (length == 0 || length > MAX_PATH) return false;
  std::u16string path = win32::FromWide(std::wstring_view(base, length));
  if (!path.empty() && path.back() != u'\\') path += u'\\';
  path += prefix;
  // The user's temporary folder is the user's own; the new folder inherits
  // its access rules.
  if (!RandomName(path) || !CreateDirectoryW(win32::Wide(win32::NativePath(path)), nullptr)) return false;
  path_ = std::move(path);
  return true;
}

void ScratchFolder::Remove() noexcept {
  if (path_.empty()) return;
  if (const UniqueHandle folder = OpenForRemoval(path_)) RemoveOpened(folder.get(), path_);
  path_.clear();
}

bool ScratchFile::Create(const std::u16string& path, std::uint64_t size) {
  Close();
  // Shared for reading (the check reads the bytes back) and deletion (the
  // folder's removal may come while the file is open).
  HANDLE file = CreateFileW(win32::Wide(win32::NativePath(path)), GENERIC_READ | GENERIC_WRITE | DELETE,
                            FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Refused by file systems without holes (FAT): the file is then written in full.
  DWORD returned = 0;
  DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  FILE_END_OF_FILE_INFO end {};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end)) {
    const DWORD error = GetLastError();
    MarkForDeletion(file);
    CloseHandle(file);
    SetLastError(error);
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  return true;
}

bool ScratchFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) const {
  // Each call carries its own offset, so threads never share a file position.
  while (!bytes.empty()) {
    OVERLAPPED at {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD request = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
    DWORD wrote = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(handle_), bytes.data(), request, &wrote, &at)) return false;
    if (wrote == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    bytes = bytes.subspan(wrote);
    offset += wrote;
  }
  return true;
}

void ScratchFile::Close() noexcept {
  if (handle_ == kInvalid) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kInvalid;
}

}  // namespace orvex::platform
