// InputFile ownership rules, the same on every platform: one owner per handle,
// closed on destruction, moved by hand-over.
#include "platform/file.h"

namespace orvex::platform {

InputFile::~InputFile() { Close(); }

InputFile::InputFile(InputFile&& other) noexcept : handle_(other.handle_) { other.handle_ = kInvalid; }

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = kInvalid;
  }
  return *this;
}

}  // namespace orvex::platform
