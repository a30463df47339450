// The whole-buffer form of the atomic writer, the same on every platform.
#include "platform/file_write.h"

#include "platform/system_error.h"
#include "text/utf.h"

namespace orvex::platform {

bool WriteFileAtomically(const std::u16string& path, std::span<const std::uint8_t> bytes,
                         std::u16string* failureReason) {
  AtomicFileWriter writer;
  if (writer.Begin(path) && writer.Append(bytes) && writer.Commit()) return true;
  if (failureReason != nullptr) *failureReason = text::Utf8ToUtf16(SystemErrorText(writer.FailureCode()));
  return false;
}

}  // namespace orvex::platform
