// Naming the process that holds a file, through the Restart Manager.
#include "platform/win32/file_in_use.h"

#include <restartmanager.h>

#include <iterator>
#include <mutex>
#include <vector>

#include "platform/win32/native_path.h"
#include "platform/win32/wide.h"
#include "text/utf.h"

namespace orvex::platform::win32 {

bool IsSharingFailure(DWORD code) noexcept { return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION; }

namespace {

// Bit 29 marks a code as the application's own, never the system's; bit 28
// marks ours as "in use". The low bits number the holder, 0 for nobody known.
constexpr DWORD kInUseMark = 0x30000000;
constexpr DWORD kHolderBits = 0x00FFFFFF;
// Holders told apart at once: enough for every program a player runs.
constexpr std::size_t kMostHolders = 4096;

struct Holder {
  std::u16string program;
  DWORD processId = 0;
};

// The holders named so far, numbered from 1, so that a code can carry one.
class Holders {
 public:
  DWORD Number(Holder holder) {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t i = 0; i < holders_.size(); ++i) {
      if (holders_[i].processId == holder.processId && holders_[i].program == holder.program) {
        return static_cast<DWORD>(i + 1);
      }
    }
    if (holders_.size() >= kMostHolders) return 0;
    holders_.push_back(std::move(holder));
    return static_cast<DWORD>(holders_.size());
  }

  Holder Find(DWORD number) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (number == 0 || number > holders_.size()) return {};
    return holders_[number - 1];
  }

 private:
  std::mutex mutex_;
  std::vector<Holder> holders_;
};

Holders& KnownHolders() {
  static Holders holders;
  return holders;
}

// The file name of a process's program, or empty when it cannot be read.
std::u16string ProgramOf(DWORD processId) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (process == nullptr) return {};
  wchar_t image[MAX_PATH * 4] = {};
  DWORD length = static_cast<DWORD>(std::size(image));
  const bool read = QueryFullProcessImageNameW(process, 0, image, &length) != 0;
  CloseHandle(process);
  if (!read) return {};
  const std::u16string path = FromWide(std::wstring_view(image, length));
  const std::size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The first process that the Restart Manager finds holding `path`.
bool FindHolder(const std::u16string& path, Holder& holder) {
  DWORD session = 0;
  wchar_t key[CCH_RM_SESSION_KEY + 1] = {};
  if (RmStartSession(&session, 0, key) != ERROR_SUCCESS) return false;
  const std::u16string native = NativePath(path);
  LPCWSTR files[] = {Wide(native)};
  std::vector<RM_PROCESS_INFO> found(4);
  UINT count = 0;
  if (RmRegisterResources(session, 1, files, 0, nullptr, 0, nullptr) == ERROR_SUCCESS) {
    // The list may grow between the two calls; a few tries are enough.
    for (int attempt = 0; attempt < 3; ++attempt) {
      UINT needed = 0;
      count = static_cast<UINT>(found.size());
      DWORD reasons = 0;
      const DWORD result = RmGetList(session, &needed, &count, found.data(), &reasons);
      if (result == ERROR_SUCCESS) break;
      count = 0;
      if (result != ERROR_MORE_DATA) break;
      found.resize(needed);
    }
  }
  RmEndSession(session);
  if (count == 0) return false;
  const RM_PROCESS_INFO& first = found[0];
  holder.processId = first.Process.dwProcessId;
  holder.program = ProgramOf(holder.processId);
  if (holder.program.empty()) holder.program = FromWide(first.strAppName);
  return true;
}

// The code for a failure of `code` on the file at `path`, which may be held.
DWORD Named(const std::u16string& path, DWORD code) {
  Holder holder;
  if (!path.empty() && FindHolder(path, holder)) return kInUseMark | KnownHolders().Number(std::move(holder));
  return IsSharingFailure(code) ? kInUseMark : code;
}

// The path of a held folder in its plain form ("C:\games"), which the
// Restart Manager takes; empty when the system does not tell it.
std::u16string FolderPath(HANDLE folder) {
  wchar_t buffer[MAX_PATH * 4] = {};
  const DWORD length = GetFinalPathNameByHandleW(folder, buffer, static_cast<DWORD>(std::size(buffer)), 0);
  if (length == 0 || length >= std::size(buffer)) return {};
  std::u16string path = FromWide(std::wstring_view(buffer, length));
  if (path.starts_with(u"\\\\?\\UNC\\")) return u"\\" + path.substr(7);
  if (path.starts_with(u"\\\\?\\")) return path.substr(4);
  return path;
}

bool HeldAgainstDeletion(const std::u16string& path) {
  HANDLE file = CreateFileW(Wide(NativePath(path)), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace

DWORD NameHolder(const std::u16string& path, DWORD code) {
  return IsSharingFailure(code) ? Named(path, code) : code;
}

DWORD NameReplaceHolder(HANDLE folder, const std::u16string& name, DWORD code) {
  if (!IsSharingFailure(code) && code != ERROR_ACCESS_DENIED) return code;
  const std::u16string folderPath = FolderPath(folder);
  if (folderPath.empty()) return IsSharingFailure(code) ? kInUseMark : code;
  const std::u16string path = folderPath + u"\\" + name;
  // A rename over a file that another program holds open fails as access
  // denied; so does one that rights forbid. Held means that nobody may ask
  // to delete it now.
  if (code == ERROR_ACCESS_DENIED && !HeldAgainstDeletion(path)) return code;
  return Named(path, ERROR_SHARING_VIOLATION);
}

bool IsInUseCode(DWORD code) noexcept { return (code & ~kHolderBits) == kInUseMark; }

std::string InUseText(DWORD code) {
  const Holder holder = KnownHolders().Find(code & kHolderBits);
  return InUseReason(holder.program, holder.processId);
}

std::string InUseReason(std::u16string_view program, std::uint32_t processId) {
  if (program.empty()) return "in use by another program";
  return "in use by " + text::Utf16ToUtf8(program) + " (process " + std::to_string(processId) +
         "): close it and try again";
}

}  // namespace orvex::platform::win32
