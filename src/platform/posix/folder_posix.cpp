// Folder listing and creation on POSIX systems.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/folder.h"
#include "platform/posix/path_posix.h"
#include "text/utf.h"

namespace orvex::platform {
namespace {

bool ListInto(const std::string& folder, const std::u16string& prefix, bool recursive,
              std::vector<std::u16string>& out) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  bool ok = true;
  while (const dirent* item = ::readdir(dir)) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    const std::string full = folder + "/" + name;
    struct stat info {};
    if (::lstat(full.c_str(), &info) != 0) {
      ok = false;
      break;
    }
    const std::u16string relative = prefix + text::Utf8ToUtf16(name);
    if (S_ISDIR(info.st_mode)) {
      if (recursive && !ListInto(full, relative + u"\\", true, out)) {
        ok = false;
        break;
      }
    } else if (S_ISREG(info.st_mode)) {
      out.push_back(relative);
    }
  }
  ::closedir(dir);
  return ok;
}

bool ListSorted(const std::u16string& root, bool recursive, std::vector<std::u16string>& files) {
  files.clear();
  if (root.empty() || !ListInto(posix::ToNativePath(root), u"", recursive, files)) {
    files.clear();
    return false;
  }
  std::sort(files.begin(), files.end());
  return true;
}

}  // namespace

bool ListFolderRecursive(const std::u16string& root, std::vector<std::u16string>& relativeFiles) {
  return ListSorted(root, true, relativeFiles);
}

bool ListFolderFiles(const std::u16string& folder, std::vector<std::u16string>& names) {
  return ListSorted(folder, false, names);
}

bool CreateFolders(const std::u16string& path) {
  const std::string native = posix::ToNativePath(path);
  if (native.empty()) return false;
  for (std::size_t at = 1; at <= native.size(); ++at) {
    if (at != native.size() && native[at] != '/') continue;
    const std::string part = native.substr(0, at);
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  struct stat info {};
  return ::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool RemoveEmptyFolder(const std::u16string& path) {
  return !path.empty() && ::rmdir(posix::ToNativePath(path).c_str()) == 0;
}

}  // namespace orvex::platform
