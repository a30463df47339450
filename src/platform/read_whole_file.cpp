// Whole-file reading on top of InputFile, shared by both platforms.
#include <new>

#include "platform/file.h"

namespace orvex::platform {

bool ReadWholeFile(const std::u16string& path, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  InputFile file;
  std::uint64_t size = 0;
  if (!file.Open(path) || !file.GetSize(size)) return false;
  if (size > bytes.max_size()) return false;
  try {
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    std::size_t got = 0;
    if (!file.Read(bytes.data() + filled, bytes.size() - filled, got) || got == 0) {
      bytes.clear();
      return false;
    }
    filled += got;
  }
  return true;
}

}  // namespace orvex::platform
