// Paths of more than 260 characters through every tool that touches the file
// system: verify, make --recursive, --extra and qpk extract. Windows refuses
// such paths unless they reach it in their extended form; the emulator these
// tests run under on Linux machines does not enforce that limit, so there
// this proves only that the extended forms work end to end (the conversion
// itself has a table of its own).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "cli/qpk_cli.h"
#include "support/temp_dir.h"
#include "support/test_strings.h"
#include "text/utf.h"

namespace orvex::cli {
namespace {

using test::CliRun;
using test::RunCli;

using orvex::test::kAbc;

using orvex::test::Utf8;

using orvex::test::Contains;

int Qpk(const std::vector<std::string>& args) {
  CliIo io;
  io.writeOut = [](std::string_view) {};
  io.writeErr = [](std::string_view) {};
  QpkEnvironment env;
  env.getEnv = [](std::u16string_view, std::u16string&) { return false; };
  env.readHidden = [](std::string_view, std::u16string&) { return false; };
  std::vector<std::u16string> wide;
  for (const auto& a : args) wide.push_back(text::Utf8ToUtf16(a));
  return RunQpkCli(wide, io, env);
}

// Eight folders of 48 characters: a relative path of about 400 characters.
std::string DeepFolder() {
  std::string path;
  for (char c = 'a'; c < 'i'; ++c) path += std::string(48, c) + "/";
  return path;
}

TEST(LongPaths, EveryToolReachesFilesBeyond260Characters) {
  test::TempDir dir;
  const std::string deep = DeepFolder();
  const std::u16string leaf = dir.Write("game/" + deep + "leaf.bin", "abc");
  dir.Write("game/top.bin", "abc");
  ASSERT_GT(leaf.size(), 400u);
  std::string deepListed = deep + "leaf.bin";
  for (char& c : deepListed) c = c == '/' ? '\\' : c;

  const std::string game = Utf8(dir.Join("game"));
  const std::string list = Utf8(dir.Join("list.txt"));
  const CliRun made = RunCli({"make", game, "-o", list, "--recursive"});
  ASSERT_EQ(made.code, 0) << made.err;
  EXPECT_TRUE(Contains(dir.Read("list.txt"), deepListed + "=" + kAbc + "\r\n"));

  const CliRun verified = RunCli({"verify", list, "--base", game});
  EXPECT_EQ(verified.code, 0) << verified.out;
  EXPECT_TRUE(Contains(verified.out, "match : " + deepListed + "\n")) << verified.out;

  dir.Write("game/" + deep + "extra.bin", "abc");
  const CliRun extra = RunCli({"verify", list, "--base", game, "--extra"});
  std::string deepExtra = deepListed.substr(0, deepListed.size() - 8) + "extra.bin";
  EXPECT_TRUE(Contains(extra.out, "[EXTRA]     " + deepExtra + "\n")) << extra.out;

  const std::string pack = Utf8(dir.Join("game.qpk"));
  ASSERT_EQ(Qpk({"create", pack, "--version", "1", game}), 0);
  const std::string out = Utf8(dir.Join("out/" + deep));
  ASSERT_EQ(Qpk({"extract", pack, out}), 0);
  EXPECT_EQ(dir.Read("out/" + deep + deep + "leaf.bin"), "abc");
}

}  // namespace
}  // namespace orvex::cli
