// Room for downloaded bytes until they are checked and put in place: a
// private folder under the system's temporary folder, and files in it that
// several threads write at any offset at once.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orvex::platform {

// A folder made fresh (a new name that nothing else holds, readable by its
// owner only where the system has owners) under the user's temporary folder
// (the Windows one; elsewhere TMPDIR, else the program's cache folder, since
// /tmp is often memory, else /tmp). The destructor removes it with
// everything in it, never following a link out of it.
class ScratchFolder {
 public:
  ScratchFolder() = default;
  ~ScratchFolder() { Remove(); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // `prefix` starts the folder's name ("orvex-download-"). False with the
  // system's error when it cannot be made.
  [[nodiscard]] bool Create(std::u16string_view prefix);
  [[nodiscard]] const std::u16string& Path() const noexcept { return path_; }
  // Removes the folder and its contents now; nothing when none was made.
  void Remove() noexcept;

 private:
  std::u16string path_;
};

// A new file of a given size whose bytes are written at any offset, from
// several threads at once; parts never written read as zeros and take no
// room where the file system can leave holes (sparse files on Windows).
class ScratchFile {
 public:
  ScratchFile() = default;
  ~ScratchFile() { Close(); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Creates `path` (which must not exist yet) at `size` bytes. False with the
  // system's error when it cannot.
  [[nodiscard]] bool Create(const std::u16string& path, std::uint64_t size);
  // Writes all of `bytes` at `offset`; false with the system's error.
  [[nodiscard]] bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) const;
  void Close() noexcept;

 private:
  static constexpr std::intptr_t kInvalid = -1;
  std::intptr_t handle_ = kInvalid;
};

}  // namespace orvex::platform
