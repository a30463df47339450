// The file-system services the portable core needs from the operating system.
// Paths are Windows-style UTF-16 text; the POSIX build maps "\" to "/".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::platform {

struct FileAttributes {
  bool isDirectory = false;
  std::uint64_t size = 0;  // a file's size in bytes
};

// False when nothing exists at the path (or it cannot be queried).
[[nodiscard]] bool GetAttributes(const std::u16string& path, FileAttributes& attributes);

// Whether the path's last name is a symbolic link (POSIX) or a reparse point
// (Windows), itself, whatever it leads to.
[[nodiscard]] bool IsLink(const std::u16string& path);

// The permission bits of the file at the path (POSIX, links followed); false
// where the system keeps none (Windows) or nothing is there.
[[nodiscard]] bool GetPermissionBits(const std::u16string& path, std::uint32_t& bits);

// Which file a path leads to: two spellings of one file's path ("d\..\d\f" and
// "d\f", another letter case on Windows, a linked folder) give equal identities.
// A file ID is compared only where the file system vouches for it; some give
// every file the ID 0 or one that changes (network and cloud drives, shared
// folders of virtual machines), and there the resolved paths are compared.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t idLow = 0;   // inode, or the file ID (128 bits on Windows)
  std::uint64_t idHigh = 0;
  bool idStable = false;     // the ID names this file alone while it exists
  std::u16string finalPath;  // where the ID is not stable: the resolved path
};
// Whether two identities are of one file; an identity with neither a stable
// ID nor a resolved path equals none.
[[nodiscard]] bool operator==(const FileIdentity& a, const FileIdentity& b);
// A hash that agrees with ==, for sets of identities.
struct FileIdentityHash {
  [[nodiscard]] std::size_t operator()(const FileIdentity& identity) const;
};

// False when nothing exists at the path (or it cannot be queried).
[[nodiscard]] bool GetFileIdentity(const std::u16string& path, FileIdentity& identity);

// Whether the path's last name reaches a file only as that file's short (8.3)
// name ("DATA~1.PAK" for "database_backup.pak", Windows): a listed name that
// does so names a file that is not there. False on systems without short
// names, and when nothing is there.
[[nodiscard]] bool IsShortNameOfAnother(const std::u16string& path);

// A file name in the form this platform's file systems compare names in:
// upper-cased on Windows, where letter case does not tell files apart; as it
// stands elsewhere.
[[nodiscard]] std::u16string NameComparisonKey(std::u16string_view name);

// A regular file opened for reading. On Windows other processes may read it
// meanwhile but not write it, so a file held open for writing cannot be opened.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Fails for folders, devices, pipes and anything else that is no regular
  // file, and for anything that is not there.
  [[nodiscard]] bool Open(const std::u16string& path);
  [[nodiscard]] bool IsOpen() const noexcept { return handle_ != kInvalid; }
  // The size the file had when it was opened.
  [[nodiscard]] bool GetSize(std::uint64_t& size) const;
  [[nodiscard]] bool Seek(std::uint64_t offset);
  // Reads up to `capacity` bytes; `bytesRead` is 0 at the end of the file.
  [[nodiscard]] bool Read(void* buffer, std::size_t capacity, std::size_t& bytesRead);
  void Close() noexcept;
  // Why the last Open or Read failed, in words: what stands there instead of
  // a regular file ("Is a directory"), or the system's reason.
  [[nodiscard]] std::string FailureText() const;

 private:
  // What an Open met that is there but no regular file.
  enum class NotAFile { kNone, kFolder, kPipe, kDevice, kOther };
  bool Failed(std::uint32_t code, NotAFile found = NotAFile::kNone) noexcept;

  static constexpr std::intptr_t kInvalid = -1;
  std::intptr_t handle_ = kInvalid;
  std::uint64_t size_ = 0;
  std::uint32_t failure_ = 0;
  NotAFile notAFile_ = NotAFile::kNone;
};

// The whole file; fails when it cannot be opened or read, or does not fit in
// memory. Then `failureText`, when given, receives the reason in words.
[[nodiscard]] bool ReadWholeFile(const std::u16string& path, std::vector<std::uint8_t>& bytes,
                                 std::string* failureText = nullptr);

}  // namespace orvex::platform
