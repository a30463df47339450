// Atomic file replacement on Windows: write a sibling temporary file, flush
// it, then MoveFileExW it over the target.
#include <windows.h>

#include <atomic>
#include <string>

#include "platform/file_write.h"
#include "platform/system_error.h"
#include "platform/win32/native_path.h"
#include "platform/win32/wide.h"

namespace orvex::platform {
namespace {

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

}  // namespace

struct AtomicFileWriter::State {
  std::u16string target;
  std::u16string temp;
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD attributes = INVALID_FILE_ATTRIBUTES;  // the replaced file's
  bool ok = true;
};

AtomicFileWriter::AtomicFileWriter() = default;

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

bool AtomicFileWriter::Begin(const std::u16string& path) {
  Discard();
  failure_ = 0;
  if (path.empty()) return Failed(ERROR_PATH_NOT_FOUND);
  auto state = std::make_unique<State>();
  state->target = path;
  state->attributes = GetFileAttributesW(win32::Wide(win32::NativePath(path)));
  // MoveFileExW would replace a read-only file's name; opening it for writing
  // would not, and neither does this.
  if (state->attributes != INVALID_FILE_ATTRIBUTES &&
      (state->attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return Failed(ERROR_ACCESS_DENIED);
  }

  static std::atomic<unsigned> counter {0};
  for (int attempt = 0; attempt < 100 && state->file == INVALID_HANDLE_VALUE; ++attempt) {
    const std::string tag = ".tmp" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
    state->temp = path + std::u16string(tag.begin(), tag.end());
    state->file = CreateFileW(win32::Wide(win32::NativePath(state->temp)), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (state->file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return Failed(LastSystemError());
  }
  if (state->file == INVALID_HANDLE_VALUE) return Failed(ERROR_FILE_EXISTS);
  state_ = std::move(state);
  return true;
}

bool AtomicFileWriter::Append(std::span<const std::uint8_t> bytes) {
  if (!state_ || !state_->ok) return false;
  state_->ok = WriteAll(state_->file, bytes);
  return state_->ok || Failed(LastSystemError());
}

bool AtomicFileWriter::Commit() {
  if (!state_) return false;
  State& state = *state_;
  bool ok = state.ok && (FlushFileBuffers(state.file) != 0 || Failed(LastSystemError()));
  if (!CloseHandle(state.file)) ok = ok && Failed(LastSystemError());
  state.file = INVALID_HANDLE_VALUE;
  if (ok && state.attributes != INVALID_FILE_ATTRIBUTES) {
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if ((state.attributes & kKept) != 0) SetFileAttributesW(win32::Wide(win32::NativePath(state.temp)), state.attributes & kKept);
  }
  if (ok) {
    ok = MoveFileExW(win32::Wide(win32::NativePath(state.temp)), win32::Wide(win32::NativePath(state.target)),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0 ||
         Failed(LastSystemError());
  }
  if (!ok) {
    Discard();
    return false;
  }
  state_.reset();
  return true;
}

bool AtomicFileWriter::Failed(std::uint32_t code) noexcept {
  failure_ = code;
  return false;
}

void AtomicFileWriter::Discard() noexcept {
  if (!state_) return;
  if (state_->file != INVALID_HANDLE_VALUE) CloseHandle(state_->file);
  DeleteFileW(win32::Wide(win32::NativePath(state_->temp)));
  state_.reset();
}

}  // namespace orvex::platform
