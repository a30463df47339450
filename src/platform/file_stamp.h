// What a quick check compares to tell that a file cannot have changed since it
// was last read: where it lives, which file it is, its size and its times, to
// the file system's full precision; and the wall clock those times are told in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvex::platform {

struct FileStamp {
  std::uint64_t volume = 0;   // device (POSIX) or volume serial number (Windows)
  std::uint64_t idLow = 0;    // inode, or the file ID (128 bits on ReFS)
  std::uint64_t idHigh = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;  // last write, nanoseconds since 1970-01-01 UTC
  std::int64_t changedNs = 0;   // last change of content or metadata (ctime, NTFS ChangeTime)
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the regular file a path leads to (links followed). False for
// anything that is no regular file, or that is not there.
[[nodiscard]] bool GetFileStamp(const std::u16string& path, FileStamp& stamp);

// The stamps of the regular files directly in `folder`, by name as the folder
// lists it (links left out: their own stamps say nothing of their files), in
// as few system calls as the system allows. False when the folder cannot be
// listed so; the caller then asks file by file.
struct NamedFileStamp {
  std::u16string name;
  FileStamp stamp;
};
[[nodiscard]] bool GetFolderFileStamps(const std::u16string& folder, std::vector<NamedFileStamp>& stamps);

// The wall clock in the file times' terms: nanoseconds since 1970-01-01 UTC.
[[nodiscard]] std::int64_t WallClockNanoseconds() noexcept;

// The program's folder among the user's caches, which it can rebuild:
// "%LOCALAPPDATA%\Orvex" on Windows; "$XDG_CACHE_HOME/orvex", else
// "~/.cache/orvex", elsewhere. It may not exist yet. False when the
// environment names no place for it.
[[nodiscard]] bool GetProgramCacheFolder(std::u16string& folder);

}  // namespace orvex::platform
