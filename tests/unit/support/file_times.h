// A file's access and modification times read and put back at the file
// system's full precision, as `touch -r` does (std::filesystem drops the
// fraction of a second under MinGW).
#pragma once

#include <cstdint>
#include <filesystem>

namespace orvex::test {

struct FileTimes {
  std::int64_t accessed = 0;  // the platform's own units
  std::int64_t modified = 0;
};

[[nodiscard]] FileTimes GetFileTimes(const std::filesystem::path& path);
void SetFileTimes(const std::filesystem::path& path, const FileTimes& times);

}  // namespace orvex::test
