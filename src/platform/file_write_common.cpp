// The whole-buffer form of the atomic writer, the same on every platform.
#include "platform/file_write.h"

namespace orvex::platform {

bool WriteFileAtomically(const std::u16string& path, std::span<const std::uint8_t> bytes) {
  AtomicFileWriter writer;
  return writer.Begin(path) && writer.Append(bytes) && writer.Commit();
}

}  // namespace orvex::platform
