// File services on Windows.
#include <windows.h>

#include <cstring>

#include "platform/file.h"
#include "platform/win32/file_in_use.h"
#include "platform/win32/final_path.h"
#include "platform/win32/native_path.h"
#include "platform/win32/reparse.h"
#include "platform/win32/wide.h"
#include "text/path_text.h"

namespace orvex::platform {
namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Whether the file system keeps IDs one can open a file by, which it then
// keeps unique and stable (NTFS, ReFS); others may give 0 or IDs that change.
bool VolumeKeepsFileIds(HANDLE handle) {
  DWORD flags = 0;
  return GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
         (flags & FILE_SUPPORTS_OPEN_BY_FILE_ID) != 0;
}

FileIdentity IdentityOf(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& info, const std::u16string& path) {
  FileIdentity identity;
  // The 128-bit ID where the system gives one (ReFS's 64-bit index is not unique).
  FILE_ID_INFO id {};
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
    static_assert(sizeof id.FileId.Identifier == 16);
    identity.volume = id.VolumeSerialNumber;
    std::memcpy(&identity.idLow, id.FileId.Identifier, 8);
    std::memcpy(&identity.idHigh, id.FileId.Identifier + 8, 8);
  } else {
    identity.volume = info.dwVolumeSerialNumber;
    identity.idLow = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  }
  identity.idStable = (identity.idLow != 0 || identity.idHigh != 0) && VolumeKeepsFileIds(handle);
  if (!identity.idStable) identity.finalPath = win32::FinalPathOf(handle, path);
  return identity;
}

}  // namespace

bool GetAttributes(const std::u16string& path, FileAttributes& attributes) {
  if (path.empty()) return false;
  WIN32_FILE_ATTRIBUTE_DATA data {};
  if (!GetFileAttributesExW(win32::Wide(win32::NativePath(path)), GetFileExInfoStandard, &data)) return false;
  attributes.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  attributes.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

bool IsLink(const std::u16string& path) { return win32::IsLinkAt(path); }

bool GetPermissionBits(const std::u16string&, std::uint32_t&) { return false; }

bool GetFileIdentity(const std::u16string& path, FileIdentity& identity) {
  if (path.empty()) return false;
  // No access rights are asked for: only the file's information is read, so
  // the open succeeds even while another process writes the file.
  HANDLE handle = CreateFileW(win32::Wide(win32::NativePath(path)), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info {};
  const bool ok = GetFileInformationByHandle(handle, &info) != 0;
  if (ok) identity = IdentityOf(handle, info, path);
  CloseHandle(handle);
  return ok;
}

bool IsShortNameOfAnother(const std::u16string& path) {
  const std::u16string name = text::FileNamePart(path);
  // Every short name the system makes up holds a tilde; other names cost no look-up.
  if (name.find(u'~') == std::u16string::npos) return false;
  const std::u16string native = win32::NativePath(path);
  const DWORD needed = GetLongPathNameW(win32::Wide(native), nullptr, 0);
  if (needed == 0) return false;
  std::wstring buffer(needed, L'\0');
  const DWORD length = GetLongPathNameW(win32::Wide(native), buffer.data(), needed);
  if (length == 0 || length >= needed) return false;
  const std::u16string longName = text::FileNamePart(win32::FromWide(std::wstring_view(buffer.data(), length)));
  return NameComparisonKey(longName) != NameComparisonKey(name);
}

std::u16string NameComparisonKey(std::u16string_view name) {
  const std::u16string source(name);
  if (source.empty() || source.size() > 0x7FFFFFFF) return source;
  // The invariant upper-case mapping, one code unit for one: the way NTFS
  // folds names, independent of the user's language.
  std::u16string key(source.size(), u'\0');
  const int length = static_cast<int>(source.size());
  const int mapped = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, win32::Wide(source), length,
                                   reinterpret_cast<wchar_t*>(key.data()), length, nullptr, nullptr, 0);
  return mapped == length ? key : source;
}

bool InputFile::Open(const std::u16string& path) {
  Close();
  failure_ = 0;
  notAFile_ = NotAFile::kNone;
  if (path.empty()) return Failed(ERROR_FILE_NOT_FOUND);
  // Every sharing allowed: a game may keep its files open for writing (and
  // open them so while we read), and a file that changes while it is read is
  // reported as it was read. Only a holder that shares nothing keeps us out.
  // Folders cannot be opened without FILE_FLAG_BACKUP_SEMANTICS, so they fail
  // here as they should.
  HANDLE handle = CreateFileW(win32::Wide(win32::NativePath(path)), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                              nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = win32::NameHolder(path, GetLastError());
    const DWORD attributes = GetFileAttributesW(win32::Wide(win32::NativePath(path)));
    const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Callers may read the reason as the last error.
    SetLastError(code);
    return Failed(code, folder ? NotAFile::kFolder : NotAFile::kNone);
  }
  // Only files on disk: a device name ("NUL", "CON", "COM1") or a pipe opens
  // too, but reads as empty, waits for input or never ends.
  LARGE_INTEGER size {};
  const DWORD type = GetFileType(handle);
  if (type != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size) || size.QuadPart < 0) {
    const DWORD code = GetLastError();
    CloseHandle(handle);
    if (type == FILE_TYPE_PIPE) return Failed(0, NotAFile::kPipe);
    if (type == FILE_TYPE_CHAR) return Failed(0, NotAFile::kDevice);
    return Failed(code, type != FILE_TYPE_DISK ? NotAFile::kOther : NotAFile::kNone);
  }
  handle_ = reinterpret_cast<std::intptr_t>(handle);
  size_ = static_cast<std::uint64_t>(size.QuadPart);
  return true;
}

bool InputFile::Seek(std::uint64_t offset) {
  if (!IsOpen() || offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
  LARGE_INTEGER distance {};
  distance.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(AsHandle(handle_), distance, nullptr, FILE_BEGIN) != 0;
}

bool InputFile::Read(void* buffer, std::size_t capacity, std::size_t& bytesRead) {
  bytesRead = 0;
  if (!IsOpen()) return false;
  // ReadFile takes a DWORD count; larger requests are served partly, as read() does.
  const DWORD request = capacity > 0x7FFFFFFFu ? 0x7FFFFFFFu : static_cast<DWORD>(capacity);
  DWORD got = 0;
  if (!ReadFile(AsHandle(handle_), buffer, request, &got, nullptr)) return Failed(GetLastError());
  bytesRead = got;
  return true;
}

void InputFile::Close() noexcept {
  if (IsOpen()) CloseHandle(AsHandle(handle_));
  handle_ = kInvalid;
}

}  // namespace orvex::platform
