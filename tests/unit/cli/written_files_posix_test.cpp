// POSIX: the files the console tool writes, where the target is no plain
// file: a report into a FIFO arrives there and the FIFO stays one, a list
// made through a link replaces the link's destination and the link stays, a
// folder is refused with the reason and kept, and a name of the program's own
// descriptor (/dev/stdout, /dev/fd/N, >(...)) is written through it.
#include <fcntl.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "support/temp_dir.h"
#include "support/test_strings.h"
#include "text/utf.h"

namespace orvex::cli {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::RunCli;

using orvex::test::kAbc;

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

// Runs `script` in bash with $ORVEX the real program, in `dir`; its exit status.
int RunShell(const fs::path& dir, const std::string& script) {
  const fs::path file = dir / "run.sh";
  {
    std::ofstream(file) << "cd '" << dir.string() << "' || exit 99\nORVEX='" << ORVEX_CLI_PATH << "'\n" << script;
  }
  const int status = std::system(("bash '" + file.string() + "'").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Run by the real program through a real shell: the descriptor's name
// resolves to "pipe:[...]" (or to the file the shell opened), which must be
// written through the descriptor, neither opened by that name nor replaced.
TEST(WrittenFilesPosix, NamesOfOwnDescriptorsAreWrittenThrough) {
  test::TempDir dir;
  dir.Write("game/a.txt", "abc");
  dir.Write("game/list.txt", std::string("a.txt=") + kAbc + "\r\n");
  const char* const names[] = {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"};
  for (const std::string name : names) {
    // Through a pipe: the report and the lines arrive, the run's status is 0.
    ASSERT_EQ(RunShell(dir.Path(), "\"$ORVEX\" verify game/list.txt --json " + name +
                                       " 2> err.txt | cat > piped.txt; exit ${PIPESTATUS[0]}"),
              0)
        << name << ": " << dir.Read("err.txt");
    const std::string piped = dir.Read("piped.txt");
    EXPECT_NE(piped.find("\"files\": ["), std::string::npos) << name << piped;
    EXPECT_NE(piped.find("match : a.txt"), std::string::npos) << name << piped;
    // Into a file the shell opened: the lines and the report both stay in it.
    ASSERT_EQ(RunShell(dir.Path(), "\"$ORVEX\" verify game/list.txt --json " + name + " > both.txt 2> err.txt"), 0)
        << name << ": " << dir.Read("err.txt");
    const std::string both = dir.Read("both.txt");
    EXPECT_NE(both.find("\"files\": ["), std::string::npos) << name << both;
    EXPECT_NE(both.find("[Result] OK: 1"), std::string::npos) << name << ": the log was lost\n" << both;
  }
  // A process substitution, the shell's own /dev/fd/N.
  ASSERT_EQ(RunShell(dir.Path(), "\"$ORVEX\" verify game/list.txt --json >(cat > substituted.json) > /dev/null "
                                 "2> err.txt; code=$?; wait $!; exit $code"),
            0)
      << dir.Read("err.txt");
  EXPECT_NE(dir.Read("substituted.json").find("\"files\": ["), std::string::npos) << dir.Read("substituted.json");
  // A list made into a pipe.
  ASSERT_EQ(RunShell(dir.Path(), "\"$ORVEX\" make game -o /dev/stdout 2> err.txt | cat > made.txt; exit ${PIPESTATUS[0]}"),
            0)
      << dir.Read("err.txt");
  EXPECT_NE(dir.Read("made.txt").find(std::string("a.txt=") + kAbc), std::string::npos) << dir.Read("made.txt");
}

}  // namespace
}  // namespace orvex::cli
