// Writing "Orvex.dat" replaces the file in one step: a write that fails
// leaves the old file as it was and no temporary file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "config/app_ini.h"
#include "config/text_file.h"
#include "platform/file_write.h"
#include "platform/system_error.h"
#include "text/utf.h"
#include "support/temp_dir.h"

namespace orvex::config {
namespace {

namespace fs = std::filesystem;

// Exercises the atomic write at three levels: the ini functions, the one-call helpers, and
// AtomicFileWriter with its order of Begin, Append and Commit. After each attempt the tests
// compare the target's content and the folder listing, where a leftover temporary file would
// appear as an extra name. The listing is sorted because directory iteration has no fixed order.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicWrite, ReplacesAndLeavesNoTemporaryFile) {
  test::TempDir dir;
  const std::u16string path = dir.Write("Orvex.dat", "old content");
  ASSERT_TRUE(WriteUtf8File(path, u"new"));
  // WriteUtf8File puts the mark in front; WriteFileAtomically, used below, stores the bytes as
  // given.
  EXPECT_EQ(dir.Read("Orvex.dat"), "\xEF\xBB\xBFnew");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string> {"Orvex.dat"});
}

TEST(AtomicWrite, CreatesANewFile) {
  test::TempDir dir;
  const std::vector<std::uint8_t> bytes = test::PatternBytes(300000);
  ASSERT_TRUE(platform::WriteFileAtomically(dir.Join("big.bin"), bytes));
  const std::string back = dir.Read("big.bin");
  // The characters are converted one by one, so bytes above 127 compare as unsigned values.
  EXPECT_EQ(std::vector<std::uint8_t>(back.begin(), back.end()), bytes);
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string> {"big.bin"});
}

TEST(AtomicWrite, EmptyContent) {
  test::TempDir dir;
  const std::u16string path = dir.Write("f.bin", "something");
  // No bytes is valid content: the target ends up with length 0 and the call succeeds.
  ASSERT_TRUE(platform::WriteFileAtomically(path, {}));
  EXPECT_EQ(fs::file_size(dir.Path() / "f.bin"), 0u);
}

TEST(AtomicWrite, FailedReplaceKeepsTheOldTarget) {
  // A folder stands where the file should go: the replace step fails after
  // the temporary file was written, and everything stays as it was.
  test::TempDir dir;
  // Makes Orvex.dat a folder with a file in it, which a file cannot replace.
  dir.Write("Orvex.dat/inside.txt", "keep");
  AppIni ini;
  ini.iniPath = IniPathFor(dir.Text());
  EXPECT_FALSE(WriteIniTemplate(ini));
  std::u16string reason;
  // The same failure one level down, where the reason can be asked for.
  EXPECT_FALSE(platform::WriteFileAtomically(ini.iniPath, std::vector<std::uint8_t>(10, 'x'), &reason));
  EXPECT_FALSE(reason.empty()) << "the system's reason is handed on";
  EXPECT_EQ(dir.Read("Orvex.dat/inside.txt"), "keep");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string> {"Orvex.dat"});
}

TEST(AtomicWrite, MissingFolderFailsWithoutCreatingAnything) {
  test::TempDir dir;
  platform::AtomicFileWriter writer;
  EXPECT_FALSE(writer.Begin(dir.Join("missing/f.bin")));
  // The code stays readable after the failed Begin and is used again below for the comparison of
  // the texts.
  EXPECT_NE(writer.FailureCode(), 0u);
  std::u16string reason;
  EXPECT_FALSE(platform::WriteFileAtomically(dir.Join("missing/f.bin"), std::vector<std::uint8_t>(3, 'x'), &reason));
  EXPECT_EQ(text::Utf16ToUtf8(reason), platform::SystemErrorText(writer.FailureCode())) << "the same failure, the same words";
  EXPECT_TRUE(Names(dir.Path()).empty());
  EXPECT_FALSE(platform::WriteFileAtomically(u"", std::vector<std::uint8_t>(3, 'x')));
}

TEST(AtomicWrite, PiecesTakeTheTargetsPlaceOnlyOnCommit) {
  test::TempDir dir;
  const std::u16string path = dir.Write("report.json", "old");
  const std::vector<std::uint8_t> piece = test::PatternBytes(70000);
  {
    // The inner scope ends the writer's life before the final listing, so its destructor has run
    // by then.
    platform::AtomicFileWriter writer;
    ASSERT_TRUE(writer.Begin(path));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(writer.Append(piece));
    EXPECT_EQ(dir.Read("report.json"), "old") << "nothing replaced before the commit";
    // The two names are the old target and the temporary file.
    EXPECT_EQ(Names(dir.Path()).size(), 2u) << "the temporary file sits beside the target";
    ASSERT_TRUE(writer.Commit());
  }
  // Three pieces of 70000 bytes give 210000, so the pieces are appended and do not overwrite each
  // other.
  EXPECT_EQ(fs::file_size(dir.Path() / "report.json"), 3 * piece.size());
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string> {"report.json"});
}

TEST(AtomicWrite, AWriterGivenUpLeavesTheTargetAndNoTemporaryFile) {
  test::TempDir dir;
  const std::u16string path = dir.Write("report.json", "old");
  {
    platform::AtomicFileWriter writer;
    ASSERT_TRUE(writer.Begin(path));
    // The scope ends without a Commit, which leaves the clean-up to the destructor.
    ASSERT_TRUE(writer.Append(test::PatternBytes(100)));
  }
  EXPECT_EQ(dir.Read("report.json"), "old");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string> {"report.json"});

  platform::AtomicFileWriter unused;
  EXPECT_FALSE(unused.Append(test::PatternBytes(1))) << "no Begin";
  EXPECT_FALSE(unused.Commit()) << "no Begin";
  platform::AtomicFileWriter again;
  ASSERT_TRUE(again.Begin(path));
  ASSERT_TRUE(again.Begin(dir.Join("other.json"))) << "a second Begin gives up the first";
  // Commits with nothing appended, which still creates other.json. The first target, report.json,
  // keeps its place and its file.
  ASSERT_TRUE(again.Commit());
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string> {"other.json", "report.json"}));
}

}  // namespace
}  // namespace orvex::config
