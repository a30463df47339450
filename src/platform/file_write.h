// Whole-file writes that replace a file in one step: the bytes go to a
// temporary file in the same folder, which then takes the target's place, so
// a crash or a full disk never leaves a truncated or empty file behind.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace orvex::platform {

// A replacement written piece by piece. Begin creates the temporary file
// beside the target, Append adds bytes to it, Commit puts it in the target's
// place. On any failure, and when the writer is destroyed without a Commit,
// the target stays as it was and the temporary file is removed. A replaced
// file keeps its permission bits (POSIX) or its hidden and system attributes
// (Windows). Begin fails where opening the target for writing would: the
// target is a folder or read-only, or its folder cannot take a new file. A
// crash mid-write can leave a stray "<name>.tmp<pid>-<n>" beside the target,
// never a damaged target.
class AtomicFileWriter {
 public:
  AtomicFileWriter();
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  [[nodiscard]] bool Begin(const std::u16string& path);
  [[nodiscard]] bool Append(std::span<const std::uint8_t> bytes);
  // Flushes the bytes to disk and replaces the target; false when any step
  // since Begin failed.
  [[nodiscard]] bool Commit();
  // The system error (platform/system_error.h) of the last step that failed;
  // 0 when none failed or the system gave no reason.
  [[nodiscard]] std::uint32_t FailureCode() const noexcept { return failure_; }

 private:
  [[nodiscard]] bool Failed(std::uint32_t code) noexcept;
  void Discard() noexcept;
  struct State;
  std::unique_ptr<State> state_;
  std::uint32_t failure_ = 0;
};

// Creates or replaces `path` with exactly `bytes`, as one AtomicFileWriter;
// on failure `failureReason`, when given, receives the system's reason.
[[nodiscard]] bool WriteFileAtomically(const std::u16string& path, std::span<const std::uint8_t> bytes,
                                       std::u16string* failureReason = nullptr);

}  // namespace orvex::platform
