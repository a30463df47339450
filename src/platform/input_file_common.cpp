// InputFile ownership rules, the same on every platform: one owner per handle,
// closed on destruction, moved by hand-over; the size is read once, at opening.
#include "platform/file.h"

#include "platform/system_error.h"

namespace orvex::platform {

InputFile::~InputFile() { Close(); }

InputFile::InputFile(InputFile&& other) noexcept
    : handle_(other.handle_), size_(other.size_), failure_(other.failure_), notAFile_(other.notAFile_) {
  other.handle_ = kInvalid;
}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    size_ = other.size_;
    failure_ = other.failure_;
    notAFile_ = other.notAFile_;
    other.handle_ = kInvalid;
  }
  return *this;
}

bool InputFile::GetSize(std::uint64_t& size) const {
  if (!IsOpen()) return false;
  size = size_;
  return true;
}

bool InputFile::Failed(std::uint32_t code, NotAFile found) noexcept {
  failure_ = code;
  notAFile_ = found;
  return false;
}

// The same words on every platform for what the system has no error for.
std::string InputFile::FailureText() const {
  switch (notAFile_) {
    case NotAFile::kFolder: return "Is a directory";
    case NotAFile::kPipe: return "Is a named pipe";
    case NotAFile::kDevice: return "Is a device";
    case NotAFile::kOther: return "Is not a regular file";
    case NotAFile::kNone: break;
  }
  return failure_ == 0 ? std::string("the system gave no reason") : SystemErrorText(failure_);
}

}  // namespace orvex::platform
