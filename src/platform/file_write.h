// Whole-file writes that replace a file in one step: the bytes go to a
// temporary file in the same folder, which then takes the target's place, so
// a crash or a full disk never leaves a truncated or empty file behind.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace orvex::platform {

// What stood in a write's way, where the system's error code alone would not
// tell the user what to change.
enum class WriteObstacle {
  kNone,
  kLink,          // a link (or junction) where BeginBelow walks, or where the target should be
  kFolder,        // a folder stands where the file should be
  kFileOnTheWay,  // something that is no folder stands where a folder should be
  kDeviceName,    // Windows opens the name as a device ("CON", "aux.txt")
};

// A replacement written piece by piece. Begin creates the temporary file in
// the target's folder, Append adds bytes to it, Commit puts it in the
// target's place. On any failure, and when the writer is destroyed without a
// Commit, the target stays as it was and the temporary file is removed.
//
// What the target is decides how it is written: a regular file is replaced
// and keeps its permission bits (POSIX) or its hidden and system attributes
// (Windows); a FIFO, a character device or a socket is written through (opened
// for writing, nothing replaced), so "/dev/stdout" and "/dev/null" work; a
// symbolic link is followed and its destination replaced, the link stays. A
// folder, or on Windows a device name, is refused and nothing changes. Begin
// also fails where opening the target for writing would: a read-only target,
// or a folder that cannot take a new file.
//
// The temporary file's name is short whatever the target's length (".orvex=",
// a number, "-", a number), and holds the one character a hashed list's path
// never does, so it never takes a listed file's name. A crash mid-write can
// leave such a stray file beside the target, never a damaged target.
class AtomicFileWriter {
 public:
  AtomicFileWriter();
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  [[nodiscard]] bool Begin(const std::u16string& path);
  // Begins a replacement of the file `parts` names below `folder` (each part
  // one name, no "." or ".."), making the missing folders on the way. Each
  // folder is opened from the one above it without following links and held
  // open until the writer is done, and the temporary file and the final
  // rename go through the held folder, so a folder swapped for a link (or a
  // junction) meanwhile is met as kLink and never written through. On Windows
  // the held folders cannot be renamed or deleted meanwhile. Folders made here
  // are removed again when the write fails.
  [[nodiscard]] bool BeginBelow(const std::u16string& folder, std::span<const std::u16string> parts);
  // What BeginBelow would meet, with nothing made or written: a link, a
  // folder or a file in the wrong place, a target or folder that may not be
  // written (as far as the system tells without trying).
  [[nodiscard]] bool CheckBelow(const std::u16string& folder, std::span<const std::u16string> parts);
  [[nodiscard]] bool Append(std::span<const std::uint8_t> bytes);
  // Flushes the bytes to disk and replaces the target; false when any step
  // since Begin failed.
  [[nodiscard]] bool Commit();
  // The system error (platform/system_error.h) of the last step that failed;
  // 0 when none failed or the system gave no reason.
  [[nodiscard]] std::uint32_t FailureCode() const noexcept { return failure_; }
  [[nodiscard]] WriteObstacle Obstacle() const noexcept { return obstacle_; }

 private:
  [[nodiscard]] bool Failed(std::uint32_t code) noexcept;
  [[nodiscard]] bool Blocked(WriteObstacle obstacle, std::uint32_t code) noexcept;
  void Discard() noexcept;
  // Gives up a write begun before and forgets its failure.
  void Reset() noexcept;
  struct State;
  [[nodiscard]] bool Prepare(State& state, bool checkOnly);
  [[nodiscard]] bool Walk(State& state, const std::u16string& folder, std::span<const std::u16string> parts,
                          bool checkOnly);
  std::unique_ptr<State> state_;
  std::uint32_t failure_ = 0;
  WriteObstacle obstacle_ = WriteObstacle::kNone;
};

// Why a write failed, in words: the obstacle's, or the system's reason.
[[nodiscard]] std::string WriteFailureText(WriteObstacle obstacle, std::uint32_t code);

// Creates or replaces `path` with exactly `bytes`, as one AtomicFileWriter;
// on failure `failureReason`, when given, receives WriteFailureText.
[[nodiscard]] bool WriteFileAtomically(const std::u16string& path, std::span<const std::uint8_t> bytes,
                                       std::u16string* failureReason = nullptr);

}  // namespace orvex::platform
