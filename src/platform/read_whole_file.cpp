// Whole-file reading on top of InputFile, shared by both platforms.
#include <new>

#include "platform/file.h"

namespace orvex::platform {

// Sizes the buffer from the file's reported length, then fills it in as many reads as it takes.
// Every failure goes through `fail`, which empties `bytes`, so no partial content is returned.
bool ReadWholeFile(const std::u16string& path, std::vector<std::uint8_t>& bytes, std::string* failureText) {
  bytes.clear();
  const auto fail = [&](std::string why) {
    if (failureText != nullptr) *failureText = std::move(why);
    bytes.clear();
    return false;
  };
  InputFile file;
  std::uint64_t size = 0;
  if (!file.Open(path) || !file.GetSize(size)) return fail(file.FailureText());
  if (size > bytes.max_size()) return fail("too large to read into memory");
  try {
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return fail("too large to read into memory");
  }
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    std::size_t got = 0;
    if (!file.Read(bytes.data() + filled, bytes.size() - filled, got)) return fail(file.FailureText());
    // A read of zero bytes means the file shrank after GetSize; without this exit the loop would
    // never end.
    if (got == 0) return fail("it ended before its size was read");
    filled += got;
  }
  return true;
}

}  // namespace orvex::platform
