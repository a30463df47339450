// The whole-buffer form of the atomic writer, the same on every platform.
#include "platform/file_write.h"

#include "platform/system_error.h"

namespace orvex::platform {

bool WriteFileAtomically(const std::u16string& path, std::span<const std::uint8_t> bytes,
                         std::u16string* failureReason) {
  AtomicFileWriter writer;
  if (writer.Begin(path) && writer.Append(bytes) && writer.Commit()) return true;
  if (failureReason != nullptr) *failureReason = writer.FailureReason();
  return false;
}

bool AtomicFileWriter::Fail(int code) {
  failure_ = SystemErrorText(code);
  Discard();
  return false;
}

}  // namespace orvex::platform
