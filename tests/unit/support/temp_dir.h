// A private temporary folder per test, removed afterwards, with helpers to lay
// out files in it. Paths come back as the UTF-16 text the core takes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& Path() const { return root_; }
  // The folder as core text (no trailing separator).
  [[nodiscard]] std::u16string Text() const;
  // Writes `bytes` at `relative` (folders created) and returns the full path as core text.
  std::u16string Write(std::string_view relative, std::string_view bytes) const;
  std::u16string Write(std::string_view relative, const std::vector<std::uint8_t>& bytes) const;
  std::u16string MakeFolder(std::string_view relative) const;
  [[nodiscard]] std::u16string Join(std::string_view relative) const;
  // The whole content of the file at `relative`; empty when it cannot be read.
  [[nodiscard]] std::string Read(std::string_view relative) const;

 private:
  std::filesystem::path root_;
};

// Deterministic filler bytes for data files.
[[nodiscard]] std::vector<std::uint8_t> PatternBytes(std::size_t size, std::uint8_t seed = 1);

[[nodiscard]] std::u16string ToCoreText(const std::filesystem::path& path);

}  // namespace orvex::test
