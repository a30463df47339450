// Folder listing and creation on POSIX systems.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/folder.h"
#include "platform/posix/path_posix.h"
#include "text/utf.h"

namespace orvex::platform {
namespace {

// One listing's walk: the root's real path, once, to tell where links lead.
struct Walk {
  bool recursive = false;
  // Comes from realpath, so it has no trailing slash unless it is "/" itself; LeadsInside relies
  // on that.
  std::string realRoot;
  std::vector<std::u16string>& out;
  // May be null, in which case left-out entries are dropped without a note.
  ListingNotes* notes;
};

// Resolves every link in `path` and accepts it only strictly below the root. With root "/a/b",
// "/a/b/c" passes; "/a/bc" fails because the character after the prefix is 'c', not '/'. The root
// itself fails too.
bool LeadsInside(const std::string& path, const std::string& realRoot) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return false;
  const std::string real = resolved;
  std::free(resolved);
  // This root already ends in its slash, so the test below would look for a second one at index 1
  // and turn down "/etc".
  if (realRoot == "/") return true;
  return real.size() > realRoot.size() && real.compare(0, realRoot.size(), realRoot) == 0 &&
         real[realRoot.size()] == '/';
}

// A symbolic link stands for a regular file inside the root; anything else is
// told and left out. Links to folders are never entered.
void TakeLink(const std::string& full, const std::u16string& relative, Walk& walk) {
  struct stat target {};
  LinkFacts facts;
  facts.resolves = ::stat(full.c_str(), &target) == 0;
  // errno still belongs to the stat above; the realpath in LeadsInside could overwrite it, so this
  // is read first.
  facts.loops = !facts.resolves && errno == ELOOP;
  facts.toFolder = facts.resolves && S_ISDIR(target.st_mode);
  facts.inside = facts.resolves && !facts.toFolder && LeadsInside(full, walk.realRoot);
  facts.toRegularFile = facts.resolves && S_ISREG(target.st_mode);
  if (const std::optional<LinkLeftOut> why = LinkRule(facts)) {
    if (walk.notes != nullptr) walk.notes->links.push_back({relative, *why});
  } else {
    walk.out.push_back(relative);
  }
}

// Walks depth first, appending to `walk.out` as it goes. `prefix` is empty or ends in a backslash.
// On false the entries found so far stay in `walk.out`, and ListSorted clears them.
bool ListInto(const std::string& folder, const std::u16string& prefix, Walk& walk) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  bool ok = true;
  while (const dirent* item = ::readdir(dir)) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    const std::string full = folder + "/" + name;
    struct stat info {};
    // lstat describes a link itself, not its target, so a link to a folder reaches TakeLink and
    // the recursion cannot run in circles through links.
    if (::lstat(full.c_str(), &info) != 0) {
      ok = false;
      break;
    }
    // FileNameFromBytes returns a value on every path, so the dereference holds even for names
    // that are not UTF-8.
    const std::u16string relative = prefix + *FileNameFromBytes(name);
    // A backslash is an ordinary character in a POSIX name, but here it separates folders:
    // ToNativePath would turn a file "a\b" into "b" inside "a". Such entries are left out, and
    // such folders are not entered.
    if (name.find('\\') != std::string::npos) {
      // Without recursion folders are not listed anyway, so leaving one out is not worth a note.
      if (walk.notes != nullptr && (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode) || (S_ISDIR(info.st_mode) && walk.recursive))) {
        walk.notes->backslashNames.push_back(relative);
      }
    } else if (S_ISDIR(info.st_mode)) {
      if (walk.recursive && !ListInto(full, relative + u"\\", walk)) {
        ok = false;
        break;
      }
    } else if (S_ISREG(info.st_mode)) {
      walk.out.push_back(relative);
    } else if (S_ISLNK(info.st_mode)) {
      TakeLink(full, relative, walk);
    }
  }
  ::closedir(dir);
  return ok;
}

bool ListSorted(const std::u16string& root, bool recursive, std::vector<std::u16string>& files,
                ListingNotes* notes) {
  files.clear();
  if (notes != nullptr) *notes = {};
  const std::string native = root.empty() ? std::string() : posix::ToNativePath(root);
  char* resolved = native.empty() ? nullptr : ::realpath(native.c_str(), nullptr);
  if (resolved == nullptr) return false;
  Walk walk {recursive, resolved, files, notes};
  std::free(resolved);
  // The walk opens the path as given; the resolved root serves only for judging links.
  if (!ListInto(native, u"", walk)) {
    files.clear();
    return false;
  }
  // readdir promises no order; sorting by UTF-16 code units makes the result repeatable.
  std::sort(files.begin(), files.end());
  return true;
}

// Seconds between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochGapSeconds = 11644473600;

// Counts 100-nanosecond steps since 1601: 1970-01-01 plus 250 ns gives 116444736000000000 + 2, the
// remainder being cut off.
std::uint64_t WindowsFileTime(const struct timespec& time) {
  const std::int64_t seconds = static_cast<std::int64_t>(time.tv_sec) + kEpochGapSeconds;
  // A time before 1601 becomes 0, as a negative count would wrap to a huge unsigned one.
  if (seconds < 0) return 0;
  return static_cast<std::uint64_t>(seconds) * 10000000u + static_cast<std::uint64_t>(time.tv_nsec) / 100u;
}

}  // namespace

// Lists one level only. Links are kept, with their own time and size rather than the target's, and
// a failed lstat skips the entry where ListInto would give up the whole listing.
bool ListFolderFileStamps(const std::u16string& folder, std::vector<FolderFileStamp>& files) {
  files.clear();
  const std::string native = folder.empty() ? std::string() : posix::ToNativePath(folder);
  DIR* dir = native.empty() ? nullptr : ::opendir(native.c_str());
  if (dir == nullptr) return false;
  while (const dirent* item = ::readdir(dir)) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    // An entry gone since the listing read it is simply not there.
    if (::lstat((native + "/" + name).c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
    files.push_back({text::Utf8ToUtf16(name), WindowsFileTime(info.st_mtim), static_cast<std::uint64_t>(info.st_size)});
  }
  ::closedir(dir);
  std::sort(files.begin(), files.end(), [](const FolderFileStamp& a, const FolderFileStamp& b) { return a.name < b.name; });
  return true;
}

bool ListFolderRecursive(const std::u16string& root, std::vector<std::u16string>& relativeFiles,
                         ListingNotes* notes) {
  return ListSorted(root, true, relativeFiles, notes);
}

bool ListFolderFiles(const std::u16string& folder, std::vector<std::u16string>& names, ListingNotes* notes) {
  return ListSorted(folder, false, names, notes);
}

bool CreateFolders(const std::u16string& path) {
  const std::string native = posix::ToNativePath(path);
  if (native.empty()) return false;
  // Makes each leading part in turn: "/a/b" gives "/a", then "/a/b". Starting at 1 keeps a leading
  // slash from yielding an empty part.
  for (std::size_t at = 1; at <= native.size(); ++at) {
    if (at != native.size() && native[at] != '/') continue;
    const std::string part = native.substr(0, at);
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  // EEXIST is also reported when a file holds the name, so only this check proves that the path
  // ends in a folder.
  struct stat info {};
  return ::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A lone surrogate for each byte, the way Windows can hand out a lone
// surrogate: a caller sees that the name cannot be written as text, instead of
// U+FFFD standing for a file that is not there.
std::optional<std::u16string> FileNameFromBytes(std::string_view bytes) {
  std::u16string decoded = text::Utf8ToUtf16(bytes);
  // Decoding counts only if it encodes back to the same bytes; otherwise the whole name is redone
  // byte by byte, its valid sequences included.
  if (text::Utf16ToUtf8(decoded) == bytes) return decoded;
  decoded.clear();
  for (const char byte : bytes) {
    const auto unit = static_cast<unsigned char>(byte);
    // ASCII stays as it is; byte 0xE9 becomes 0xDCE9, so the units fall in 0xDC80 to 0xDCFF.
    decoded.push_back(unit < 0x80 ? static_cast<char16_t>(unit) : static_cast<char16_t>(0xDC00 + unit));
  }
  return decoded;
}

}  // namespace orvex::platform
