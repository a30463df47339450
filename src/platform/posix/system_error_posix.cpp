// System error texts on POSIX: strerror's message.
#include <cerrno>
#include <cstring>

#include "platform/system_error.h"
#include "text/utf.h"

namespace orvex::platform {

int LastSystemError() noexcept { return errno; }

std::u16string SystemErrorText(int code) { return text::Utf8ToUtf16(std::strerror(code)); }

}  // namespace orvex::platform
