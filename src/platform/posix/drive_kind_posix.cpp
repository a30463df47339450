// Drive kinds on Linux: network file systems by their type, spinning disks by
// the block device's "rotational" flag in sysfs.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/drive_kind.h"
#include "platform/posix/path_posix.h"

namespace orvex::platform {
namespace {

// File system types whose files come over the network (statfs f_type).
constexpr std::uint32_t kNetworkFileSystems[] = {
    0x6969,      // NFS
    0x517B,      // SMB
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x5346414F,  // AFS
    0x00C36400,  // Ceph
    0x73757245,  // Coda
};

bool IsNetworkFileSystem(const std::string& path) {
  struct statfs info {};
  if (statfs(path.c_str(), &info) != 0) return false;
  const auto type = static_cast<std::uint32_t>(info.f_type);
  for (const std::uint32_t network : kNetworkFileSystems) {
    if (type == network) return true;
  }
  return false;
}

// A virtual machine's paravirtual disk says "rotational" unless its host was
// told otherwise, whatever backs it: its flag tells nothing.
bool IsParavirtualDisk(const std::string& device) {
  char resolved[PATH_MAX];
  return realpath(device.c_str(), resolved) != nullptr && std::string(resolved).find("/virtio") != std::string::npos;
}

// "0" or "1" from a queue's rotational flag; nothing when it cannot be read.
std::string ReadFlag(const std::string& path) {
  std::ifstream file(path);
  std::string flag;
  file >> flag;
  return flag;
}

}  // namespace

DriveKind QueryDriveKind(const std::u16string& folder) {
  const std::string path = posix::ToNativePath(folder);
  if (IsNetworkFileSystem(path)) return DriveKind::kNetwork;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return DriveKind::kUnknown;
  // A whole disk has its queue; a partition's queue is its disk's, one level up.
  const std::string device =
      "/sys/dev/block/" + std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
  if (IsParavirtualDisk(device)) return DriveKind::kUnknown;
  std::string flag = ReadFlag(device + "/queue/rotational");
  if (flag.empty()) flag = ReadFlag(device + "/../queue/rotational");
  if (flag == "1") return DriveKind::kSeekPenalty;
  if (flag == "0") return DriveKind::kSolidState;
  return DriveKind::kUnknown;
}

}  // namespace orvex::platform
