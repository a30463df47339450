// Folder listing and creation on Windows.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/folder.h"
#include "platform/real_path.h"
#include "platform/win32/native_path.h"
#include "platform/win32/reparse.h"
#include "platform/win32/wide.h"
#include "text/utf.h"

namespace orvex::platform {
namespace {

// One listing's walk: the root's real path, once, to tell where links lead.
struct Walk {
  bool recursive = false;
  // Must be filled by ListSorted before ListInto starts, because TakeLink compares every resolved
  // file link against it.
  std::u16string realRoot;
  std::vector<std::u16string>& out;
  ListingNotes* notes;
};

// A link (a symbolic link, a junction) stands for a regular file
// inside the root; anything else is told and left out. Links to folders are
// never entered.
void TakeLink(const std::u16string& full, const std::u16string& relative, DWORD attributes, Walk& walk) {
  LinkFacts facts;
  std::u16string real;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    // A junction or a folder link: what it leads to is never looked into.
    facts.resolves = facts.toFolder = true;
  } else if (GetRealPath(full, real)) {
    const DWORD target = GetFileAttributesW(win32::Wide(real));
    facts.resolves = target != INVALID_FILE_ATTRIBUTES;
    facts.toFolder = facts.resolves && (target & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // The size check drops a target that is the root itself, so only names strictly below the root
    // count as inside.
    facts.inside = RealPathIsWithin(real, walk.realRoot) && real.size() != walk.realRoot.size();
    facts.toRegularFile = facts.resolves && !facts.toFolder;
  } else {
    // When the open inside GetRealPath fails, its error code is still the last one here, so no
    // other system call may come in between.
    facts.loops = GetLastError() == ERROR_CANT_RESOLVE_FILENAME;
  }
  if (const std::optional<LinkLeftOut> why = LinkRule(facts)) {
    if (walk.notes != nullptr) walk.notes->links.push_back({relative, *why});
  } else {
    walk.out.push_back(relative);
  }
}

// Walks depth first. `prefix` is empty or ends in a backslash, so prefix plus name is the path
// relative to the root. One unreadable subfolder fails the whole walk; the names gathered until
// then stay in `walk.out` for ListSorted to clear.
bool ListInto(const std::u16string& folder, const std::u16string& prefix, Walk& walk) {
  WIN32_FIND_DATAW found {};
  const std::u16string pattern = folder + u"\\*";
  HANDLE search = FindFirstFileW(win32::Wide(win32::NativePath(pattern)), &found);
  // A drive root has no "." entry, so an empty one reports that no file was found; that counts as
  // an empty listing, not a failure.
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  bool ok = true;
  do {
    const std::u16string name = win32::FromWide(found.cFileName);
    if (name == u"." || name == u"..") continue;
    const std::u16string full = folder + u"\\" + name;
    // A listing's dwReserved0 holds the reparse tag.
    if (win32::IsLinkReparse(found.dwFileAttributes, found.dwReserved0)) {
      // Tested before the folder case: a junction carries the directory attribute too, and
      // entering it could leave the root or go round in a circle.
      TakeLink(full, prefix + name, found.dwFileAttributes, walk);
    } else if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      // With root C:\r, the subfolder a is walked as C:\r\a with prefix a\, and its file b.txt is
      // stored as a\b.txt. This level's search handle stays open meanwhile.
      if (walk.recursive && !ListInto(full, prefix + name + u"\\", walk)) {
        ok = false;
        break;
      }
    } else {
      walk.out.push_back(prefix + name);
    }
  } while (FindNextFileW(search, &found));
  // The loop also ends when FindNextFileW fails midway, and only this code tells that from a
  // normal end. It has to be read before FindClose, which may change it.
  if (ok && GetLastError() != ERROR_NO_MORE_FILES) ok = false;
  FindClose(search);
  return ok;
}

bool ListSorted(const std::u16string& root, bool recursive, std::vector<std::u16string>& files,
                ListingNotes* notes) {
  files.clear();
  if (notes != nullptr) *notes = {};
  const DWORD attributes = root.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(win32::Wide(win32::NativePath(root)));
  Walk walk {recursive, {}, files, notes};
  // The order matters: the real root is resolved before the walk that uses it. On failure the
  // files are cleared, but notes already taken stay.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      !GetRealPath(root, walk.realRoot) || !ListInto(root, u"", walk)) {
    files.clear();
    return false;
  }
  // Sorts by UTF-16 code unit, so the result does not hang on the file system's own order; B.txt
  // comes before a.txt.
  std::sort(files.begin(), files.end());
  return true;
}

// Widened before the shift, since shifting a 32-bit value by 32 is undefined. High 1 and low 5
// give 4294967301.
std::uint64_t Join(DWORD high, DWORD low) { return (std::uint64_t {high} << 32) | low; }

}  // namespace

bool ListFolderFileStamps(const std::u16string& folder, std::vector<FolderFileStamp>& files) {
  files.clear();
  if (folder.empty()) return false;
  WIN32_FIND_DATAW found {};
  const std::u16string pattern = folder + u"\\*";
  HANDLE search = FindFirstFileW(win32::Wide(win32::NativePath(pattern)), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    files.push_back({win32::FromWide(found.cFileName),
                     Join(found.ftLastWriteTime.dwHighDateTime, found.ftLastWriteTime.dwLowDateTime),
                     Join(found.nFileSizeHigh, found.nFileSizeLow)});
  } while (FindNextFileW(search, &found));
  const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  // A listing cut short is thrown away whole, so the caller never takes a missing name for a
  // missing file.
  if (!complete) {
    files.clear();
    return false;
  }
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
  if (path.empty()) return false;
  std::u16string native = path;
  std::replace(native.begin(), native.end(), u'/', u'\\');
  // Skip the root part ("C:\", "\\server\share\") that cannot be created.
  std::size_t start = 0;
  if (native.size() >= 2 && native[1] == u':') start = 3;
  else if (native.rfind(u"\\\\", 0) == 0) {
    const std::size_t share = native.find(u'\\', 2);
    start = share == std::u16string::npos ? native.size() : native.find(u'\\', share + 1);
    if (start == std::u16string::npos) start = native.size();
  }
  // Runs up to and including the size, so the last folder is made without a closing backslash.
  // C:\a\b starts at 3 and makes C:\a, then C:\a\b.
  for (std::size_t at = start; at <= native.size(); ++at) {
    if (at != native.size() && native[at] != u'\\') continue;
    // A path that begins with a single backslash has an empty first part, which is nothing to
    // create.
    if (at == 0) continue;
    const std::u16string part = native.substr(0, at);
    if (!CreateDirectoryW(win32::Wide(win32::NativePath(part)), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  // ERROR_ALREADY_EXISTS is also what a plain file of that name gives, so the end result is
  // checked to be a folder.
  const DWORD attributes = GetFileAttributesW(win32::Wide(win32::NativePath(native)));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::u16string> FileNameFromBytes(std::string_view bytes) {
  std::u16string decoded = text::Utf8ToUtf16(bytes);
  // Bytes that do not survive the round trip would name a different file than the one given, so
  // they yield no name.
  if (text::Utf16ToUtf8(decoded) != bytes) return std::nullopt;
  return decoded;
}

}  // namespace orvex::platform
