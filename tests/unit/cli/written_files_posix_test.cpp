// POSIX: the files the console tool writes, where the target is no plain
// file: a report into a FIFO arrives there and the FIFO stays one, a list
// made through a link replaces the link's destination and the link stays, a
// folder is refused with the reason and kept.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "support/temp_dir.h"
#include "text/utf.h"

namespace orvex::cli {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::RunCli;

constexpr char kAbc[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

bool IsFifo(const fs::path& path) { return fs::is_fifo(fs::symlink_status(path)); }

TEST(WrittenFilesPosix, ReportsAndListsGoWhereTheTargetLeads) {
  test::TempDir dir;
  dir.Write("game/a.txt", "abc");
  const std::string list = text::Utf16ToUtf8(dir.Write("game/list.txt", std::string("a.txt=") + kAbc + "\r\n"));
  const std::string source = text::Utf16ToUtf8(dir.MakeFolder("source"));
  const fs::path fifo = dir.Path() / "report.fifo";

  for (const std::string command : {"verify", "repair"}) {
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The read end opened first and without waiting, so a writer never blocks
    // and a run that replaced the FIFO cannot hang the test.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::vector<std::string> args = {command, list, "--json", fifo.string()};
    if (command == "repair") args.insert(args.end(), {"--from", source});
    const CliRun run = RunCli(args);
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
    ::close(reader);
    EXPECT_EQ(run.code, 0) << command << "\n" << run.err;
    EXPECT_EQ(got.rfind("{", 0), 0u) << command << ": the report arrives through the FIFO\n" << got;
    EXPECT_TRUE(IsFifo(fifo)) << command << ": the FIFO stays a FIFO";
    fs::remove(fifo);
  }

  dir.Write("lists/real.qpk", "old");
  fs::create_symlink(dir.Path() / "lists" / "real.qpk", dir.Path() / "made.qpk");
  const CliRun made = RunCli({"make", text::Utf16ToUtf8(dir.Join("game")), "-o", text::Utf16ToUtf8(dir.Join("made.qpk"))});
  EXPECT_EQ(made.code, 0) << made.err;
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "made.qpk")) << "the link stays a link";
  EXPECT_NE(dir.Read("lists/real.qpk").find(kAbc), std::string::npos) << "the link's destination holds the list";

  dir.Write("report.json/inside", "keep");
  const CliRun folder = RunCli({"verify", list, "--json", text::Utf16ToUtf8(dir.Join("report.json"))});
  EXPECT_EQ(folder.code, 2);
  EXPECT_NE(folder.err.find("a folder stands where the file should be"), std::string::npos) << folder.err;
  EXPECT_EQ(dir.Read("report.json/inside"), "keep");
}

}  // namespace
}  // namespace orvex::cli
