// Windows: `orvex repair` reports a target held open without sharing with the
// system's reason, leaves it as it was and leaves no temporary file.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "cli/cli_run.h"
#include "support/temp_dir.h"
#include "text/utf.h"
#include "verify/digest_oracle.h"

namespace orvex::cli {
namespace {

namespace fs = std::filesystem;

// A damaged game/data/a.pak and its listed content in source/.
struct DamagedTarget {
  DamagedTarget() {
    dir.Write("source/data/a.pak", content);
    target = dir.Write("game/data/a.pak", "damaged");
    const std::u16string digest = verify::ExpectedDigest({content.begin(), content.end()});
    list = dir.Write("game/list.txt", "data\\a.pak=" + text::Utf16ToUtf8(digest) + "\r\n");
  }
  [[nodiscard]] test::CliRun Repair() const {
    return test::RunCli({"repair", text::Utf16ToUtf8(list), "--from", text::Utf16ToUtf8(dir.Join("source"))});
  }

  test::TempDir dir;
  const std::string content = "the listed content";
  std::u16string target;
  std::u16string list;
};

TEST(RepairCommandWin32, TargetHeldOpenWithoutSharingIsKept) {
  DamagedTarget game;
  test::TempDir& dir = game.dir;
  const std::u16string& target = game.target;
  HANDLE held = CreateFileW(reinterpret_cast<const wchar_t*>(target.c_str()), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const test::CliRun run = game.Repair();
  CloseHandle(held);
  EXPECT_EQ(run.code, 1);
  // A file nobody may share is not even readable: verify finds it broken, the write cannot replace it.
  EXPECT_EQ(run.out.rfind("[NOT REPAIRED] data\\a.pak\n  cannot write: ", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("[Repair] 0 repaired, 1 not repaired"), std::string::npos) << run.out;
  EXPECT_EQ(dir.Read("game/data/a.pak"), "damaged");
  std::size_t entries = 0;
  for (const auto& item : fs::recursive_directory_iterator(dir.Path() / "game")) entries += item.is_regular_file();
  EXPECT_EQ(entries, 2u);  // the list and the kept file
}

// A program that opens a file for a moment (a scanner, an indexer, a backup
// agent), sharing reading and writing but not deletion, refuses its replace
// while it holds it: the replace waits a brief hold out, and a hold that
// lasts is told as in use, never only as access denied.
TEST(RepairCommandWin32, AReplaceWaitsOutABriefHolder) {
  struct Case {
    DWORD holdMs;  // 0: held until the run ends
    bool repaired;
  };
  for (const Case c : {Case {300, true}, Case {0, false}}) {
    SCOPED_TRACE(c.holdMs);
    const DamagedTarget game;
    HANDLE held = CreateFileW(reinterpret_cast<const wchar_t*>(game.target.c_str()), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::thread holder;
    if (c.holdMs != 0) {
      holder = std::thread([&] {
        Sleep(c.holdMs);
        CloseHandle(held);
      });
    }
    const test::CliRun run = game.Repair();
    if (holder.joinable()) {
      holder.join();
    } else {
      CloseHandle(held);
    }
    if (c.repaired) {
      EXPECT_EQ(run.code, 0) << run.out << run.err;
      EXPECT_EQ(game.dir.Read("game/data/a.pak"), game.content);
    } else {
      EXPECT_EQ(run.code, 1);
      EXPECT_EQ(run.out.rfind("[NOT REPAIRED] data\\a.pak\n  cannot write: in use by ", 0), 0u) << run.out;
      EXPECT_EQ(game.dir.Read("game/data/a.pak"), "damaged");
    }
  }
}

// A listed name that is only another file's short name: that file is neither
// read as the entry nor replaced by it.
TEST(RepairCommandWin32, AnotherFilesShortNameIsNotWrittenThrough) {
  test::TempDir dir;
  const std::u16string other = dir.Write("game/database_backup.pak", "the player's backup");
  wchar_t shortPath[MAX_PATH] {};
  const DWORD length = GetShortPathNameW(reinterpret_cast<const wchar_t*>(other.c_str()), shortPath, MAX_PATH);
  ASSERT_GT(length, 0u);
  const std::string shortName = fs::path(std::wstring(shortPath, length)).filename().string();
  if (shortName == "database_backup.pak") GTEST_SKIP() << "this volume makes no short names";
  const std::string content = "the listed content";
  dir.Write("source/" + shortName, content);
  const std::string digest = text::Utf16ToUtf8(verify::ExpectedDigest({content.begin(), content.end()}));
  const std::u16string list = dir.Write("game/list.txt", shortName + "=" + digest + "\r\n");
  const test::CliRun run =
      test::RunCli({"repair", text::Utf16ToUtf8(list), "--from", text::Utf16ToUtf8(dir.Join("source"))});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out.rfind("[NOT REPAIRED] " + shortName + "\n  cannot write: the name is another file's short name\n", 0),
            0u)
      << run.out;
  EXPECT_EQ(dir.Read("game/database_backup.pak"), "the player's backup");
}

// Two entries naming one file in another letter case: written once, repaired
// for both, the same output for every thread count.
TEST(RepairCommandWin32, LetterCaseVariantsOfOneFile) {
  test::TempDir dir;
  const std::string content = "the one file";
  dir.Write("source/one.pak", content);
  const std::string digest = text::Utf16ToUtf8(verify::ExpectedDigest({content.begin(), content.end()}));
  const std::u16string list = dir.Write("game/list.txt", "one.pak=" + digest + "\r\nONE.PAK=" + digest + "\r\n");
  for (const std::string jobs : {"1", "2"}) {
    fs::remove(dir.Path() / "game" / "one.pak");
    const test::CliRun run = test::RunCli(
        {"repair", text::Utf16ToUtf8(list), "--from", text::Utf16ToUtf8(dir.Join("source")), "--jobs", jobs});
    EXPECT_EQ(run.code, 0) << jobs;
    EXPECT_EQ(run.out,
              "[REPAIRED]  one.pak\n"
              "[REPAIRED]  ONE.PAK\n"
              "\n"
              "[Repair] 2 repaired, 0 not repaired\n"
              "[Result] OK: 2  /  Broken: 0  /  Not Found: 0  /  Total: 2\n")
        << "--jobs " << jobs;
  }
}

}  // namespace
}  // namespace orvex::cli
