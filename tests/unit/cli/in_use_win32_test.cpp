// Windows: a file that another program holds open (a second process of the
// tests, as a running game) is told as in use, by name where the Restart
// Manager names the holder, in the reason line and in the JSON report; the
// verdict stays that of a file that cannot be read. Wine's Restart Manager
// names no holder, so there the reason is "in use by another program".
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "cli/cli_run.h"
#include "support/file_holder.h"
#include "support/temp_dir.h"
#include "support/test_strings.h"

namespace orvex::cli {
namespace {

using orvex::test::kAbcDigest;

TEST(InUseWin32, VerifyTellsWhoHoldsTheFile) {
  test::TempDir dir;
  const std::u16string target = dir.Write("game/data/a.pak", "abc");
  const std::u16string list = dir.Write("game/list.txt", std::string("data\\a.pak=") + kAbcDigest + "\r\n");
  test::HeldFile game(target);
  ASSERT_TRUE(game.Held()) << "file_holder.exe did not start (ORVEX_FILE_HOLDER)";
  const std::string named =
      "in use by file_holder.exe (process " + std::to_string(game.ProcessId()) + "): close it and try again";

  const test::CliRun run = test::RunCli({"verify", text::Utf16ToUtf8(list)});
  EXPECT_EQ(run.code, 1) << "broken, as a file that cannot be read";
  const bool toldInUse = run.out.find("  Cannot be read: " + named + "\n") != std::string::npos ||
                         run.out.find("  Cannot be read: in use by another program\n") != std::string::npos;
  EXPECT_TRUE(toldInUse) << run.out;

  const test::CliRun json = test::RunCli({"verify", text::Utf16ToUtf8(list), "--json", "-"});
  EXPECT_NE(json.out.find("\"status\":\"unreadable\""), std::string::npos) << json.out;
  const bool reasonInUse = json.out.find("\"reason\":\"" + named + "\"") != std::string::npos ||
                           json.out.find("\"reason\":\"in use by another program\"") != std::string::npos;
  EXPECT_TRUE(reasonInUse) << json.out;
}

}  // namespace
}  // namespace orvex::cli
