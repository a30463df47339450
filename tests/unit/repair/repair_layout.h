// A game folder with broken and missing files, a source folder, and packs made
// from that source, for the repair tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pack/pack_archive.h"
#include "pack/pack_format.h"
#include "pack/pack_writer.h"
#include "repair/entry_repair.h"
#include "support/temp_dir.h"
#include "text/utf.h"
#include "verify/digest_oracle.h"
#include "verify/entry_verify.h"

namespace orvex::repair::test {

using orvex::test::TempDir;

inline std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }
inline std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Every file below `root` (relative, "/" between folders) and every folder.
inline std::set<std::string> Tree(const std::filesystem::path& root) {
  std::set<std::string> names;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
    names.insert(item.path().lexically_relative(root).generic_string() + (item.is_directory() ? "/" : ""));
  }
  return names;
}

enum class SourceKind { kFolder, kPack, kCompressedPack, kEncryptedPack };

inline const char* Name(SourceKind kind) {
  switch (kind) {
    case SourceKind::kFolder: return "folder";
    case SourceKind::kPack: return "pack";
    case SourceKind::kCompressedPack: return "compressed pack";
    case SourceKind::kEncryptedPack: return "encrypted pack";
  }
  return "?";
}

// "game" is the base folder, "src/inner" the source folder; packs are made from
// the source's files under the same names.
class RepairLayout {
 public:
  // Writes `content` into the source (folder and packs).
  void Source(const std::string& path, const std::string& content) {
    dir.Write("src/inner/" + path, content);
    sourceFiles.emplace_back(path, content);
  }
  void Target(const std::string& path, const std::string& content) { dir.Write("game/" + path, content); }
  [[nodiscard]] std::u16string Base() const { return dir.Join("game"); }

  // The source of `kind`; packs are written next to "game" and opened in `archive`.
  [[nodiscard]] RepairSource Open(SourceKind kind, pack::PackArchive& archive) const {
    if (kind == SourceKind::kFolder) return {dir.Join("src/inner"), nullptr};
    pack::PackWriteOptions options;
    options.version = 3;
    if (kind == SourceKind::kEncryptedPack) {
      options.flags = pack::kFlagEncrypted | pack::kFlagIndexEncrypted;
      options.password = u"repair-pw";
    }
    pack::PackWriter writer(options);
    for (const auto& [path, content] : sourceFiles) {
      writer.Add({.name = text::Utf8ToUtf16(path), .content = Bytes(content),
                  .compress = kind == SourceKind::kCompressedPack});
    }
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(writer.Build(bytes)) << writer.Error();
    const std::u16string packPath = dir.Write("repair.qpk", bytes);
    EXPECT_TRUE(archive.Open(packPath, options.password)) << Name(kind);
    return {u"", &archive};
  }

  // Verifies entry `index` and repairs it when it is not OK.
  RepairResult Repair(EntryRepairer& repairer, std::size_t index) {
    verify::FileResult verified = verify::VerifyListEntry(list, Base(), index, hasher, nullptr);
    return repairer.Repair(index, std::move(verified), nullptr);
  }

  TempDir dir;
  verify::HashList list;
  verify::FileHasher hasher;
  std::vector<std::pair<std::string, std::string>> sourceFiles;
};

}  // namespace orvex::repair::test
