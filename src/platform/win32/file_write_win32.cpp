// Atomic file replacement on Windows: a temporary file made relative to a
// held folder handle, flushed, then renamed over the target relative to the
// same handle. The native create call is the one that takes a folder handle
// as the root of a name; ntdll exports it on every Windows version.
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/file.h"
#include "platform/file_write.h"
#include "platform/recent_items.h"
#include "platform/system_error.h"
#include "platform/temporary_names.h"
#include "platform/win32/file_in_use.h"
#include "platform/win32/native_path.h"
#include "platform/win32/reparse.h"
#include "platform/win32/wide.h"
#include "platform/work_spread.h"
#include "text/device_names.h"
#include "text/path_text.h"

namespace orvex::platform {
namespace {

// Held folders: others may read and write in them, but not rename or delete
// them, so the way down cannot be moved while the file is written.
constexpr DWORD kFolderShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr ACCESS_MASK kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr ULONG kFolderOptions = FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT;

bool WriteAll(HANDLE file, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t left = bytes.size() - done;
    const DWORD request = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD wrote = 0;
    if (!WriteFile(file, bytes.data() + done, request, &wrote, nullptr) || wrote == 0) return false;
    done += wrote;
  }
  return true;
}

// `name` in the held `folder`, as the native calls take it.
class NameIn {
 public:
  NameIn(HANDLE folder, const std::u16string& name) {
    text_.Buffer = const_cast<PWSTR>(win32::Wide(name));
    text_.Length = static_cast<USHORT>(name.size() * sizeof(char16_t));
    text_.MaximumLength = text_.Length;
    InitializeObjectAttributes(&attributes_, &text_, OBJ_CASE_INSENSITIVE, folder, nullptr);
  }
  NameIn(const NameIn&) = delete;
  NameIn& operator=(const NameIn&) = delete;
  [[nodiscard]] OBJECT_ATTRIBUTES* Get() noexcept { return &attributes_; }

 private:
  UNICODE_STRING text_ {};
  OBJECT_ATTRIBUTES attributes_ {};
};

// Opens `name` in the held `folder`; the Win32 error code, 0 on success.
DWORD OpenIn(HANDLE folder, const std::u16string& name, ACCESS_MASK access, ULONG share, ULONG disposition,
             ULONG options, HANDLE& opened) {
  opened = INVALID_HANDLE_VALUE;
  NameIn object(folder, name);
  IO_STATUS_BLOCK io {};
  HANDLE handle = nullptr;
  const NTSTATUS status = NtCreateFile(&handle, access, object.Get(), &io, nullptr, FILE_ATTRIBUTE_NORMAL, share,
                                       disposition, options, nullptr, 0);
  if (status < 0) return RtlNtStatusToDosError(status);
  opened = handle;
  return 0;
}

// The attributes of `name` in `folder` as it stands, a link not followed,
// with the reparse mark on links only (a cloud placeholder or a deduplicated
// file is replaced as the file it is); INVALID_FILE_ATTRIBUTES with `code`
// set when it cannot be told.
DWORD AttributesIn(HANDLE folder, const std::u16string& name, DWORD& code) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  code = OpenIn(folder, name, FILE_READ_ATTRIBUTES | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                FILE_OPEN, FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, handle);
  if (code != 0) return INVALID_FILE_ATTRIBUTES;
  const DWORD attributes = win32::LinkMarkedAttributesOf(handle);
  code = attributes != INVALID_FILE_ATTRIBUTES ? 0 : GetLastError();
  CloseHandle(handle);
  return attributes;
}

// The attributes a new file takes over from the one it replaces (a
// read-only one's only once it has replaced it).
// Scanners, indexers and backup agents open a file that was just written or
// hashed for a moment, and a replace meanwhile is refused: it is tried again
// after short, growing waits (1.55 s in all) before it is reported.
constexpr DWORD kFirstReplaceWaitMs = 50;
constexpr DWORD kLastReplaceWaitMs = 800;

bool MayBeABriefHold(NTSTATUS status) noexcept {
  const DWORD code = RtlNtStatusToDosError(status);
  return code == ERROR_ACCESS_DENIED || win32::IsSharingFailure(code);
}

constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

void SetAttributes(HANDLE file, DWORD attributes) {
  FILE_BASIC_INFO basic {};  // times of 0 stay as they are
  basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
}

void SetAttributesIn(HANDLE folder, const std::u16string& name, DWORD attributes) {
  HANDLE file = INVALID_HANDLE_VALUE;
  if (OpenIn(folder, name, FILE_WRITE_ATTRIBUTES | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
             FILE_OPEN, FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, file) != 0) {
    return;
  }
  SetAttributes(file, attributes);
  CloseHandle(file);
}

bool IsMissing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

// Windows' own path handling drops trailing dots and blanks from a name; the
// native calls do not, so the name is cut the same way here.
std::u16string AsWin32Names(std::u16string name) {
  while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.pop_back();
  return name;
}

std::u16string TemporaryName() {
  const std::string name = NewTemporaryName();
  return std::u16string(name.begin(), name.end());
}

// Removes the temporary files that writers which are gone left in `folder`.
void RemoveLeftovers(HANDLE folder) {
  std::vector<std::u16string> leftovers;
  alignas(8) std::uint8_t buffer[16384];
  for (FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
       GetFileInformationByHandleEx(folder, kind, buffer, sizeof buffer); kind = FileIdBothDirectoryInfo) {
    for (std::size_t at = 0;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + at);
      const std::u16string name(reinterpret_cast<const char16_t*>(entry->FileName),
                                entry->FileNameLength / sizeof(char16_t));
      const bool plainFile = (entry->FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
      if (plainFile && IsTemporaryName(name) && IsLeftoverName(std::string(name.begin(), name.end()))) {
        leftovers.push_back(name);
      }
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
  for (const std::u16string& name : leftovers) {
    HANDLE file = INVALID_HANDLE_VALUE;
    if (OpenIn(folder, name, DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
               FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_DELETE_ON_CLOSE | FILE_SYNCHRONOUS_IO_NONALERT,
               file) == 0) {
      CloseHandle(file);
    }
  }
}

// The file a path leads to once a link or junction at its end is followed.
bool FollowLink(std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(win32::Wide(win32::NativePath(path)));
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return true;
  HANDLE handle = CreateFileW(win32::Wide(win32::NativePath(path)), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  std::vector<wchar_t> buffer(32768);
  const DWORD length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(handle);
  if (length == 0 || length >= buffer.size()) return false;
  path = win32::FromWide(std::wstring_view(buffer.data(), length));
  return true;
}

// A folder held open by handle, shared by the writes that go through it.
struct HeldFolder {
  HANDLE handle;
  explicit HeldFolder(HANDLE folder) : handle(folder) {}
  ~HeldFolder() { CloseHandle(handle); }
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
};
using Held = std::shared_ptr<const HeldFolder>;

// Marks a folder made here for removal once its last handle is closed; a
// folder that is not empty stays.
void RemoveWhenClosed(HANDLE folder) {
  FILE_DISPOSITION_INFO remove {TRUE};
  SetFileInformationByHandle(folder, FileDispositionInfo, &remove, sizeof remove);
}

}  // namespace

struct HeldFolders::Cache {
  // More folders than this are not kept open between writes: a write that
  // needs one let go walks to it again from the deepest one held. As many
  // as a wide tree has, so that a list that goes round them opens each
  // once, as one that goes folder by folder does.
  static constexpr std::size_t kMostHeld = 4096;
  // By the top folder's path with "\" and each name after it, in the
  // platform's comparison form.
  RecentItems<std::u16string, Held> open {kMostHeld};
  struct Made {
    Held folder;
    std::u16string key;
  };
  std::vector<Made> made;
  // The folders written into whose leftover temporary files are gone.
  std::unordered_set<std::u16string> cleaned;

  void Keep(const std::u16string& key, const Held& folder) { open.Put(key, folder); }
};

HeldFolders::HeldFolders() : cache_(std::make_unique<Cache>()) {}

HeldFolders::~HeldFolders() = default;

void HeldFolders::RemoveEmptyMadeFolders() noexcept {
  // Deepest first, each let go of before its parent is tried: a folder is
  // removed only when its last handle closes.
  for (auto at = cache_->made.rbegin(); at != cache_->made.rend(); ++at) {
    RemoveWhenClosed(at->folder->handle);
    cache_->open.Erase(at->key);
    at->folder.reset();
  }
  cache_->made.clear();
}

struct AtomicFileWriter::State {
  std::vector<Held> folders;    // the held way down, the target's folder last
  std::vector<bool> made;       // per held folder: made here, and taken back on failure
  bool missingFolders = false;  // CheckBelow: a folder on the way would be made
  std::u16string name;          // the target's name in its folder
  HANDLE file = INVALID_HANDLE_VALUE;
  bool temporary = false;  // `file` is the temporary file, removed unless renamed
  DWORD attributes = INVALID_FILE_ATTRIBUTES;  // the replaced file's
  bool below = false;  // BeginBelow's: a read-only file is replaced too
  bool ok = true;

  [[nodiscard]] HANDLE Folder() const { return folders.back()->handle; }
  ~State() {
    if (file != INVALID_HANDLE_VALUE) {
      FILE_DISPOSITION_INFO remove {TRUE};
      if (temporary) SetFileInformationByHandle(file, FileDispositionInfo, &remove, sizeof remove);
      CloseHandle(file);
    }
    for (std::size_t at = folders.size(); at-- > 0;) {
      if (made[at]) RemoveWhenClosed(folders[at]->handle);
      folders[at].reset();
    }
  }
  void Hold(Held folder, bool madeHere) {
    folders.push_back(std::move(folder));
    made.push_back(madeHere);
  }
};

AtomicFileWriter::AtomicFileWriter() = default;

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

bool AtomicFileWriter::Begin(const std::u16string& path) {
  Reset();
  if (path.empty()) return Failed(ERROR_PATH_NOT_FOUND);
  std::u16string target = path;
  if (!FollowLink(target)) return Failed(LastSystemError());
  std::u16string folder = text::ParentFolder(target);
  if (folder.empty()) folder = u".";
  else if (folder.size() == 2 && folder[1] == u':') folder += u"\\";  // "C:" alone is the drive's current folder
  auto state = std::make_unique<State>();
  state->name = AsWin32Names(text::FileNamePart(target));
  if (state->name.empty()) return Blocked(WriteObstacle::kFolder, ERROR_ACCESS_DENIED);
  HANDLE held = CreateFileW(win32::Wide(win32::NativePath(folder)), kFolderAccess, kFolderShare, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (held == INVALID_HANDLE_VALUE) return Failed(LastSystemError());
  state->Hold(std::make_shared<const HeldFolder>(held), false);
  RemoveLeftovers(held);
  if (!Prepare(*state, false)) return false;
  state_ = std::move(state);
  return true;
}

bool AtomicFileWriter::BeginBelow(const std::u16string& folder, std::span<const std::u16string> parts) {
  Reset();
  auto state = std::make_unique<State>();
  if (!Walk(*state, folder, parts, false, nullptr) || !Prepare(*state, false)) return false;
  state_ = std::move(state);
  return true;
}

bool AtomicFileWriter::BeginBelow(const std::u16string& folder, std::span<const std::u16string> parts,
                                  HeldFolders& held) {
  Reset();
  auto state = std::make_unique<State>();
  if (!Walk(*state, folder, parts, false, held.cache_.get()) || !Prepare(*state, false)) return false;
  state_ = std::move(state);
  return true;
}

bool AtomicFileWriter::CheckBelow(const std::u16string& folder, std::span<const std::u16string> parts,
                                  HeldFolders* held) {
  Reset();
  State state;
  return Walk(state, folder, parts, true, held != nullptr ? held->cache_.get() : nullptr) &&
         (state.missingFolders || Prepare(state, true));
}

bool AtomicFileWriter::Walk(State& state, const std::u16string& folder, std::span<const std::u16string> parts,
                            bool checkOnly, HeldFolders::Cache* held) {
  if (parts.empty()) return Blocked(WriteObstacle::kFolder, ERROR_ACCESS_DENIED);
  state.below = true;
  for (const std::u16string& part : parts) {
    if (text::NamesWindowsDevice(AsWin32Names(part))) return Blocked(WriteObstacle::kDeviceName, ERROR_INVALID_NAME);
  }
  const std::span<const std::u16string> way = parts.first(parts.size() - 1);
  // keys[d]: the folder d names below the top, as `held` knows it.
  std::vector<std::u16string> keys {NameComparisonKey(folder)};
  std::size_t start = 0;
  if (held != nullptr) {
    for (const std::u16string& part : way) keys.push_back(keys.back() + u"\\" + NameComparisonKey(AsWin32Names(part)));
    for (std::size_t depth = keys.size(); depth-- > 0;) {
      const Held* found = held->open.Find(keys[depth]);
      if (found == nullptr) continue;
      state.Hold(*found, false);
      start = depth;
      break;
    }
  }
  if (state.folders.empty()) {
    HANDLE top = CreateFileW(win32::Wide(win32::NativePath(folder)), kFolderAccess, kFolderShare, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (top == INVALID_HANDLE_VALUE) return Failed(LastSystemError());
    state.Hold(std::make_shared<const HeldFolder>(top), false);
    if (held != nullptr) held->Keep(keys[0], state.folders.back());
  }
  for (std::size_t depth = start; depth < way.size(); ++depth) {
    const std::u16string name = AsWin32Names(way[depth]);
    HANDLE next = INVALID_HANDLE_VALUE;
    DWORD code = OpenIn(state.Folder(), name, kFolderAccess, kFolderShare, FILE_OPEN, kFolderOptions, next);
    bool made = false;
    if (IsMissing(code)) {
      if (checkOnly) {
        state.missingFolders = true;
        return true;
      }
      code = OpenIn(state.Folder(), name, kFolderAccess | DELETE, kFolderShare, FILE_CREATE, kFolderOptions, next);
      made = code == 0;
    }
    if (code == 0) {
      // Held now, the name can no longer be renamed or removed.
      const Held opened = std::make_shared<const HeldFolder>(next);
      // With `held`, a folder made here is taken back by RemoveEmptyMadeFolders.
      state.Hold(opened, made && held == nullptr);
      const DWORD attributes = win32::LinkMarkedAttributesOf(next);
      if (attributes == INVALID_FILE_ATTRIBUTES) return Failed(LastSystemError());
      if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return Blocked(WriteObstacle::kLink, ERROR_CANT_ACCESS_FILE);
      if (held != nullptr) {
        if (made) held->made.push_back({opened, keys[depth + 1]});
        held->Keep(keys[depth + 1], opened);
      }
      continue;
    }
    DWORD kindCode = 0;
    const DWORD attributes = AttributesIn(state.Folder(), name, kindCode);
    if (attributes == INVALID_FILE_ATTRIBUTES) return Failed(code);
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return Blocked(WriteObstacle::kLink, code);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return Blocked(WriteObstacle::kFileOnTheWay, ERROR_DIRECTORY);
    return Failed(code);
  }
  state.name = AsWin32Names(parts.back());
  if (!checkOnly && held != nullptr && held->cleaned.insert(keys.back()).second) RemoveLeftovers(state.Folder());
  if (!checkOnly && held == nullptr) RemoveLeftovers(state.Folder());
  return true;
}

bool AtomicFileWriter::Prepare(State& state, bool checkOnly) {
  if (state.name.empty()) return Blocked(WriteObstacle::kFolder, ERROR_ACCESS_DENIED);
  if (text::NamesWindowsDevice(state.name)) return Blocked(WriteObstacle::kDeviceName, ERROR_INVALID_NAME);
  DWORD code = 0;
  const DWORD attributes = AttributesIn(state.Folder(), state.name, code);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return Blocked(WriteObstacle::kLink, ERROR_CANT_ACCESS_FILE);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Blocked(WriteObstacle::kFolder, ERROR_ACCESS_DENIED);
    // A file named by the user is not replaced where opening it for writing
    // would fail; a listed file is put back, read-only as it may be.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0 && !state.below) return Failed(ERROR_ACCESS_DENIED);
    state.attributes = attributes;
  } else if (!IsMissing(code)) {
    return Failed(code);
  }
  if (checkOnly) return true;
  for (int attempt = 0; attempt < 100 && state.file == INVALID_HANDLE_VALUE; ++attempt) {
    code = OpenIn(state.Folder(), TemporaryName(), GENERIC_WRITE | DELETE | SYNCHRONIZE, 0, FILE_CREATE,
                  FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, state.file);
    state.temporary = code == 0;
    if (code != 0 && code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) return Failed(code);
  }
  return state.file != INVALID_HANDLE_VALUE || Failed(ERROR_FILE_EXISTS);
}

bool AtomicFileWriter::Append(std::span<const std::uint8_t> bytes) {
  if (!state_ || !state_->ok) return false;
  state_->ok = WriteAll(state_->file, bytes);
  return state_->ok || Failed(LastSystemError());
}

void AtomicFileWriter::StartFlush() noexcept {}

// Windows has no flush of a whole volume that a user may ask for: each file
// flushes its own bytes, many at once.
std::vector<char> AtomicFileWriter::FlushAllBytes(std::span<AtomicFileWriter* const> writers, WorkPool& pool,
                                                  unsigned threads) {
  std::vector<char> flushed(writers.size(), 0);
  pool.Spread(writers.size(), std::max(threads, kFewestFlushThreads),
              [&](std::size_t i) { flushed[i] = writers[i]->FlushBytes() ? 1 : 0; });
  return flushed;
}

bool AtomicFileWriter::FlushBytes() {
  if (!state_ || !state_->ok) return false;
  State& state = *state_;
  if (FlushFileBuffers(state.file) == 0) return Failed(LastSystemError());
  if (state.attributes != INVALID_FILE_ATTRIBUTES && (state.attributes & kKeptAttributes) != 0) {
    SetAttributes(state.file, state.attributes & kKeptAttributes);
  }
  return true;
}

bool AtomicFileWriter::Replace() {
  State& state = *state_;
  // The new name is given relative to the held folder, never as a path.
  // FILE_RENAME_INFO has the native call's layout; the native call is used
  // because not every system's Win32 layer hands a root folder on.
  const std::size_t nameBytes = state.name.size() * sizeof(char16_t);
  std::vector<std::uint8_t> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = state.Folder();
  rename->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(rename->FileName, state.name.data(), nameBytes);
  // A read-only file's name is not taken over: it gives up the attribute
  // for the rename, and the new file takes it on afterwards.
  const bool readOnly = state.attributes != INVALID_FILE_ATTRIBUTES && (state.attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly) SetAttributesIn(state.Folder(), state.name, state.attributes & ~DWORD {FILE_ATTRIBUTE_READONLY});
  const auto tryRename = [&] {
    IO_STATUS_BLOCK io {};
    return NtSetInformationFile(state.file, &io, rename, static_cast<ULONG>(buffer.size()), FileRenameInformation);
  };
  NTSTATUS status = tryRename();
  for (DWORD wait = kFirstReplaceWaitMs; status < 0 && MayBeABriefHold(status) && wait <= kLastReplaceWaitMs;
       wait *= 2) {
    Sleep(wait);
    status = tryRename();
  }
  if (status < 0) {
    if (readOnly) SetAttributesIn(state.Folder(), state.name, state.attributes);
    return Failed(win32::NameReplaceHolder(state.Folder(), state.name, RtlNtStatusToDosError(status)));
  }
  if (readOnly) SetAttributes(state.file, state.attributes & (kKeptAttributes | FILE_ATTRIBUTE_READONLY));
  state.temporary = false;
  state.made.assign(state.made.size(), false);
  return true;
}

// The file system journals a folder's names itself; a folder is not flushed.
// Windows offers no flush of a folder: none waits for one.
struct FolderFlushes::Folders {};

FolderFlushes::FolderFlushes() : folders_(std::make_unique<Folders>()) {}

FolderFlushes::~FolderFlushes() = default;

bool FolderFlushes::Done(const Ticket&) const noexcept { return true; }

void FolderFlushes::Flush(std::span<const Ticket>, WorkPool&, unsigned) {}

void FolderFlushes::FlushAll(WorkPool&, unsigned) {}

std::uint64_t FolderFlushCount() noexcept { return 0; }

FolderFlushes::Ticket AtomicFileWriter::NoteFolders(FolderFlushes::Folders&) noexcept { return {}; }

// The held folders cannot be renamed or deleted while the write is open.
void AtomicFileWriter::DropMovedFolders(std::span<AtomicFileWriter* const>, std::vector<char>&) noexcept {}

void AtomicFileWriter::Discard() noexcept { state_.reset(); }

std::size_t WritesAtOnce(std::size_t most) noexcept { return most; }

}  // namespace orvex::platform
