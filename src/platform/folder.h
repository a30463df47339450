// Folder services: listing (one level or recursive) and creation. Paths are Windows-style
// UTF-16 text, as everywhere in the core.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::platform {

// Links met by a listing: a symbolic link (on Windows any reparse point, a
// junction too) stands for what it leads to when that is a regular file
// inside the listed folder, and is listed under its own name. Every other
// link is left out and told here. Links to folders are never entered, so a
// listing never loops and never leaves the folder.
enum class LinkLeftOut {
  kOutside,   // it leads to a file outside the folder
  kFolder,    // it leads to a folder
  kBroken,    // nothing is there where it leads
  kLoop,      // it leads round in a loop of links
  kNotAFile,  // it leads to a pipe, a device or the like
};
struct LeftOutLink {
  std::u16string relativePath;
  LinkLeftOut why = LinkLeftOut::kBroken;
};

// What the system told of one link, and the rule above applied to it: why it
// is left out, or nothing when it stands for its file. The same in every
// build, so that one table proves both.
struct LinkFacts {
  bool resolves = false;       // something is there where it leads
  bool loops = false;          // it does not resolve because links lead round in a loop
  bool toFolder = false;
  bool inside = false;         // where it leads lies below the listed folder
  bool toRegularFile = false;
};
[[nodiscard]] std::optional<LinkLeftOut> LinkRule(const LinkFacts& facts) noexcept;

// What a listing met besides the files it lists, each in the listing's order.
struct ListingNotes {
  std::vector<LeftOutLink> links;
  // Names holding "\" (possible on POSIX systems only), left out: a path of
  // the core uses "\" between folders, so such a name would name another file.
  std::vector<std::u16string> backslashNames;
};

// Every regular file below `root`, as paths relative to it with "\" between
// folders, sorted by code unit; links as told above. Other special files are
// skipped. False when `root` is no readable folder or a sub-folder cannot be
// read. `notes`, when given, receives what was left out.
[[nodiscard]] bool ListFolderRecursive(const std::u16string& root, std::vector<std::u16string>& relativeFiles,
                                       ListingNotes* notes = nullptr);

// The names of the regular files directly in `folder`, sorted by code unit,
// links as above; sub-folders are not entered, so one that cannot be read does
// not matter. False when `folder` is no readable folder.
[[nodiscard]] bool ListFolderFiles(const std::u16string& folder, std::vector<std::u16string>& names,
                                   ListingNotes* notes = nullptr);

// One entry of a folder as a watch sees it.
struct FolderFileStamp {
  std::u16string name;
  std::uint64_t lastWrite = 0;  // 100-nanosecond intervals since 1601-01-01, UTC
  std::uint64_t size = 0;
  friend bool operator==(const FolderFileStamp&, const FolderFileStamp&) = default;
};

// Every entry directly in `folder` that is not a folder (hidden, system and
// linked files too), with its last-write time and size, sorted by name code
// unit. False when `folder` cannot be listed; `files` is then empty.
[[nodiscard]] bool ListFolderFileStamps(const std::u16string& folder, std::vector<FolderFileStamp>& files);

// One name (no separator) given as bytes, as the listings above would give
// it: on POSIX systems, where a name is bytes, a name that is not UTF-8 keeps
// each of its bytes from 0x80 up as a lone surrogate (U+DC80 to U+DCFF), and
// opening that text opens the same file; on Windows, where names are UTF-16,
// nothing when the bytes are not UTF-8.
[[nodiscard]] std::optional<std::u16string> FileNameFromBytes(std::string_view bytes);

// Creates the folder and every missing parent. True when it exists afterwards.
[[nodiscard]] bool CreateFolders(const std::u16string& path);

}  // namespace orvex::platform
