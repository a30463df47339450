// InputFile ownership rules, the same on every platform: one owner per handle,
// closed on destruction, moved by hand-over; the size is read once, at opening.
#include "platform/file.h"

namespace orvex::platform {

InputFile::~InputFile() { Close(); }

InputFile::InputFile(InputFile&& other) noexcept : handle_(other.handle_), size_(other.size_) {
  other.handle_ = kInvalid;
}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    size_ = other.size_;
    other.handle_ = kInvalid;
  }
  return *this;
}

bool InputFile::GetSize(std::uint64_t& size) const {
  if (!IsOpen()) return false;
  size = size_;
  return true;
}

}  // namespace orvex::platform
