// Temporary folders and files for unit tests.
#include "support/temp_dir.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <random>

namespace orvex::test {
namespace fs = std::filesystem;

// Gives each test a folder of its own below the system's temporary folder and removes it with the
// object. Relative names are resolved against that folder, and full paths go back through
// ToCoreText, which drops trailing separators.
std::u16string ToCoreText(const fs::path& path) {
  // The loop below keeps at least one character, so the root "/" does not become empty.
  std::u16string text = path.u16string();
  while (text.size() > 1 && (text.back() == u'/' || text.back() == u'\\')) text.pop_back();
  return text;
}

TempDir::TempDir() {
  static std::atomic<unsigned> counter {0};
  std::random_device random;
  // The random part separates processes, the counter the folders within one.
  const auto tag = std::to_string(random()) + "-" + std::to_string(counter++);
  root_ = fs::temp_directory_path() / ("orvex-test-" + tag);
  fs::create_directories(root_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The overload with an error code reports failure without throwing, as a destructor must not
  // throw.
  fs::remove_all(root_, ignored);
}

std::u16string TempDir::Text() const { return ToCoreText(root_); }

std::u16string TempDir::Write(std::string_view relative, std::string_view bytes) const {
  // Going through u8string makes the path read the bytes as UTF-8 and not in the system's narrow
  // encoding.
  const fs::path target = root_ / fs::path(std::u8string(relative.begin(), relative.end()));
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return ToCoreText(target);
}

std::u16string TempDir::Write(std::string_view relative, const std::vector<std::uint8_t>& bytes) const {
  return Write(relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::u16string TempDir::MakeFolder(std::string_view relative) const {
  const fs::path target = root_ / fs::path(std::u8string(relative.begin(), relative.end()));
  fs::create_directories(target);
  return ToCoreText(target);
}

std::u16string TempDir::Join(std::string_view relative) const {
  return ToCoreText(root_ / fs::path(std::u8string(relative.begin(), relative.end())));
}

std::string TempDir::Read(std::string_view relative) const {
  std::ifstream in(root_ / fs::path(std::u8string(relative.begin(), relative.end())), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> PatternBytes(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(size);
  // Unsigned arithmetic wraps, so the same seed gives the same bytes everywhere; seed 0 starts
  // from 1.
  std::uint32_t state = seed * 2654435761u + 1u;
  for (auto& b : bytes) {
    state = state * 1103515245u + 12345u;
    // Takes the top byte, because the low bits of such a generator repeat after few steps.
    b = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

}  // namespace orvex::test
