// The real `orvex repair` and `qpk extract` with a fault put at a known step
// of a batch by a shim around fsync: an interrupt while the batch is flushed
// or once it is in place, a folder moved away meanwhile, and the program
// killed outright. What each program says is what is on disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "cli/spawn_posix.h"
#include "support/temp_dir.h"
#include "text/utf.h"
#include "verify/digest_oracle.h"

namespace orvex::cli {
namespace {

namespace fs = std::filesystem;

// The shim's settings, with what an address-sanitized program needs to take it.
std::vector<std::string> Shim(const std::string& at, const std::string& action, int nth = 1) {
  return {std::string("LD_PRELOAD=") + ORVEX_FSYNC_SHIM_PATH, "ORVEX_SHIM_AT=" + at, "ORVEX_SHIM_DO=" + action,
          "ORVEX_SHIM_NTH=" + std::to_string(nth), "ASAN_OPTIONS=verify_asan_link_order=0"};
}

// Every file below `root`, relative, "/" between folders.
std::set<std::string> Files(const fs::path& root) {
  std::set<std::string> names;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (!item.is_directory()) names.insert(item.path().lexically_relative(root).generic_string());
  }
  return names;
}

// The writer's temporary files below `root` (".orvex=" and numbers).
std::size_t Temporaries(const fs::path& root) {
  const std::set<std::string> files = Files(root);
  return static_cast<std::size_t>(std::count_if(files.begin(), files.end(), [](const std::string& name) {
    const std::string file = fs::path(name).filename().string();
    return file.starts_with(".orvex=") && file.find('-') != std::string::npos;
  }));
}

// A game folder whose list names `count` files under "new/" that are missing
// there, a source folder with all of them, and a pack of the same files.
struct MissingFiles {
  explicit MissingFiles(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      const std::string name = "new/part" + std::to_string(i) + ".dat";
      const std::string content = "part " + std::to_string(i);
      dir.Write("source/" + name, content);
      names.insert(name);
      const std::u16string digest = verify::ExpectedDigest(std::vector<std::uint8_t>(content.begin(), content.end()));
      text += "new\\part" + std::to_string(i) + ".dat=" + text::Utf16ToUtf8(digest) + "\r\n";
    }
    list = text::Utf16ToUtf8(dir.Write("game/list.txt", text));
    dir.MakeFolder("logs");
    const test::CliRun made = test::RunQpk({"create", Path("files.qpk"), Path("source")});
    EXPECT_EQ(made.code, 0) << made.err;
  }
  [[nodiscard]] std::string Path(const std::string& relative) const { return text::Utf16ToUtf8(dir.Join(relative)); }
  [[nodiscard]] std::vector<std::string> Repair() const { return {"repair", list, "--from", Path("source")}; }
  [[nodiscard]] std::vector<std::string> Extract() const { return {"extract", Path("files.qpk"), Path("game")}; }
  // The listed files now in the game folder.
  [[nodiscard]] std::set<std::string> Present() const {
    std::set<std::string> present = Files(dir.Path() / "game");
    present.erase("list.txt");
    return present;
  }
  [[nodiscard]] std::string Out() const { return dir.Read("logs/out.txt"); }
  [[nodiscard]] std::string Err() const { return dir.Read("logs/err.txt"); }

  test::TempDir dir;
  std::string list;
  std::set<std::string> names;
};

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// `qpk extract` replaces regular files only: a named pipe where an entry
// should go is named, and nothing is written into it.
TEST(WriteFaults, ExtractOntoANamedPipeIsRefused) {
  const MissingFiles files(2);
  files.dir.MakeFolder("game/new");
  const fs::path fifo = files.dir.Path() / "game" / "new" / "part1.dat";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Open at both ends, so that the old behaviour shows as a write, not a hang.
  const int held = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(held, 0);
  const test::CliRun run = test::RunQpk(files.Extract());
  char byte = 0;
  EXPECT_EQ(::read(held, &byte, 1), -1) << "nothing arrived through the pipe";
  ::close(held);
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.err.starts_with("qpk: cannot write '") &&
              run.err.ends_with("part1.dat': a named pipe stands where the file should be\n"))
      << run.err;
  EXPECT_NE(run.out.find("Extracted 1 of 2 entries"), std::string::npos) << run.out;
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
}

// An interrupt while a batch's files are flushed gives the whole batch up;
// one that comes once the batch is in place (while its folder is flushed)
// leaves it there, and the programs say so exactly.
TEST(WriteFaults, AnInterruptDuringTheFlushGivesUpTheBatch) {
  struct Row {
    const char* name;
    const char* at;  // the fsync the interrupt comes in
    bool inPlace;
  };
  const Row rows[] = {{"while the files are flushed", "file", false}, {"once they are in place", "folder", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    {
      const MissingFiles files(3);
      const pid_t pid = test::StartProgram(ORVEX_CLI_PATH, files.Repair(), files.dir.Path() / "logs",
                                           Shim(row.at, "interrupt"));
      ASSERT_GT(pid, 0);
      EXPECT_EQ(test::WaitForProgram(pid), 130) << files.Err();
      EXPECT_EQ(files.Present(), row.inPlace ? files.names : std::set<std::string> {});
      EXPECT_EQ(Count(files.Out(), "[REPAIRED]"), row.inPlace ? 3u : 0u) << files.Out();
      EXPECT_EQ(Temporaries(files.dir.Path() / "game"), 0u);
    }
    {
      const MissingFiles files(3);
      const pid_t pid = test::StartProgram(QPK_CLI_PATH, files.Extract(), files.dir.Path() / "logs",
                                           Shim(row.at, "interrupt"));
      ASSERT_GT(pid, 0);
      EXPECT_EQ(test::WaitForProgram(pid), 130) << files.Err();
      EXPECT_EQ(files.Present(), row.inPlace ? files.names : std::set<std::string> {});
      const std::string said = std::string("qpk: interrupted after ") + (row.inPlace ? "3" : "0") + " extracted entries\n";
      EXPECT_EQ(files.Err(), said);
      EXPECT_EQ(Temporaries(files.dir.Path() / "game"), 0u);
    }
  }
}

// A folder that the batch writes into, or one above it, moved out of the
// game folder while the batch is flushed: nothing is written below it, the
// repair says why, and the batch's other files, in folders that share the
// way down with it, are put back.
TEST(WriteFaults, AFolderMovedOutDuringTheFlushIsNotWrittenInto) {
  struct Row {
    const char* moved;                  // below "game"
    std::set<std::string> notRepaired;  // as the list names them
  };
  const Row rows[] = {{"sub/a", {"sub\\a\\f"}}, {"sub", {"sub\\a\\f", "sub\\b\\f"}}};
  const std::string listed[][2] = {{"sub/a/f", "sub\\a\\f"}, {"sub/b/f", "sub\\b\\f"}, {"g", "g"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.moved);
    test::TempDir dir;
    dir.MakeFolder("outside");
    std::string list;
    for (const auto& [path, name] : listed) {
      if (path != "g") dir.Write("game/" + path, "broken");
      dir.Write("source/" + path, "good");
      list += name + "=" +
              text::Utf16ToUtf8(verify::ExpectedDigest(std::vector<std::uint8_t> {'g', 'o', 'o', 'd'})) + "\r\n";
    }
    const std::string listPath = text::Utf16ToUtf8(dir.Write("game/list.txt", list));
    dir.MakeFolder("logs");
    const std::string moved = fs::path(row.moved).filename().string();
    const std::string move =
        "move:" + (dir.Path() / "game" / row.moved).string() + ":" + (dir.Path() / "outside" / moved).string();
    const pid_t pid = test::StartProgram(ORVEX_CLI_PATH,
                                         {"repair", listPath, "--from", text::Utf16ToUtf8(dir.Join("source"))},
                                         dir.Path() / "logs", Shim("file", move));
    ASSERT_GT(pid, 0);
    EXPECT_EQ(test::WaitForProgram(pid), 1) << dir.Read("logs/err.txt");
    const std::string out = dir.Read("logs/out.txt");
    for (const auto& [path, name] : listed) {
      const std::string said = row.notRepaired.contains(name)
                                   ? "[NOT REPAIRED] " + name + "\n  cannot write: the folder was moved during the repair\n"
                                   : "[REPAIRED]  " + name + "\n";
      EXPECT_NE(out.find(said), std::string::npos) << said << out;
    }
    const std::set<std::string> outside = Files(dir.Path() / "outside");
    EXPECT_EQ(outside.size(), row.notRepaired.size());
    for (const std::string& file : outside) {
      EXPECT_EQ(dir.Read("outside/" + file), "broken") << "nothing written outside: " << file;
    }
    EXPECT_EQ(dir.Read("game/g"), "good");
  }
}

// Whether this system's syncfs tells a failed flush, so that the programs
// flush a batch's file system once instead of each file.
bool FlushesFileSystems() {
  utsname system {};
  unsigned major = 0, minor = 0;
  return ::uname(&system) == 0 && std::sscanf(system.release, "%u.%u", &major, &minor) == 2 &&
         (major > 5 || (major == 5 && minor >= 17));
}

// A batch's bytes reach the disk with one flush of the file system where it
// tells its failures; when that flush fails, each file is flushed by itself
// and told its own outcome, so a flush that failed is never a repair.
TEST(WriteFaults, AFailedFileSystemFlushIsNeverARepair) {
  struct Row {
    const char* name;
    const char* failing;  // ORVEX_SHIM_FAIL
    std::size_t fileSyncs, fileFsyncs;
    bool written;
  };
  const bool together = FlushesFileSystems();
  const Row rows[] = {
      {"one flush for the batch", "", together ? 1u : 0u, together ? 0u : 3u, true},
      {"a failing syncfs: each file flushed by itself", "syncfs", together ? 1u : 0u, 3u, true},
      {"no flush works: nothing is put in place", "syncfs,fsync", together ? 1u : 0u, 3u, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const bool repair : {true, false}) {
      SCOPED_TRACE(repair ? "orvex repair" : "qpk extract");
      const MissingFiles files(3);
      const std::string log = files.Path("logs/flushes.txt");
      std::vector<std::string> environment = Shim("none", "none");
      environment.push_back(std::string("ORVEX_SHIM_FAIL=") + row.failing);
      environment.push_back("ORVEX_SHIM_LOG=" + log);
      const pid_t pid = test::StartProgram(repair ? ORVEX_CLI_PATH : QPK_CLI_PATH,
                                           repair ? files.Repair() : files.Extract(), files.dir.Path() / "logs",
                                           environment);
      ASSERT_GT(pid, 0);
      EXPECT_EQ(test::WaitForProgram(pid), row.written ? 0 : 1) << files.Err();
      const std::string flushes = files.dir.Read("logs/flushes.txt");
      EXPECT_EQ(Count(flushes, "syncfs file\n"), row.fileSyncs) << flushes;
      EXPECT_EQ(Count(flushes, "fsync file\n"), row.fileFsyncs) << flushes;
      EXPECT_EQ(files.Present(), row.written ? files.names : std::set<std::string> {});
      EXPECT_EQ(Temporaries(files.dir.Path() / "game"), 0u);
      if (repair) {
        EXPECT_EQ(Count(files.Out(), "[REPAIRED]"), row.written ? 3u : 0u) << files.Out();
        EXPECT_EQ(Count(files.Out(), "  cannot write: Input/output error\n"), row.written ? 0u : 3u) << files.Out();
      } else {
        EXPECT_NE(files.Out().find(row.written ? "Extracted 3 of 3" : "Extracted 0 of 3"), std::string::npos)
            << files.Out();
      }
    }
  }
}

// The open-file limit most systems set: a batch of files, each in its own
// chain of new folders, holds few enough descriptors to stay under it, and
// every file is written.
TEST(WriteFaults, DeepNewFoldersStayUnderTheOpenFileLimit) {
  const int kFiles = 128;
  test::TempDir dir;
  std::string list;
  for (int i = 0; i < kFiles; ++i) {
    const std::string way = "d" + std::to_string(i) + "/a/b/c/d/e/f/g/file" + std::to_string(i);
    const std::string content = "file " + std::to_string(i);
    dir.Write("source/" + way, content);
    std::string name = way;
    std::replace(name.begin(), name.end(), '/', '\\');
    list += name + "=" +
            text::Utf16ToUtf8(verify::ExpectedDigest(std::vector<std::uint8_t>(content.begin(), content.end()))) +
            "\r\n";
  }
  const std::string listPath = text::Utf16ToUtf8(dir.Write("game/list.txt", list));
  ASSERT_EQ(test::RunQpk({"create", text::Utf16ToUtf8(dir.Join("files.qpk")), text::Utf16ToUtf8(dir.Join("source"))}).code,
            0);
  rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  rlimit lowered = before;
  lowered.rlim_cur = std::min<rlim_t>(before.rlim_cur, 1024);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  const test::CliRun repair = test::RunCli({"repair", listPath, "--from", text::Utf16ToUtf8(dir.Join("source"))});
  const test::CliRun extract =
      test::RunQpk({"extract", text::Utf16ToUtf8(dir.Join("files.qpk")), text::Utf16ToUtf8(dir.Join("extracted"))});
  ::setrlimit(RLIMIT_NOFILE, &before);
  EXPECT_EQ(repair.code, 0) << repair.err;
  EXPECT_NE(repair.out.find("[Repair] 128 repaired, 0 not repaired"), std::string::npos) << repair.out;
  EXPECT_EQ(extract.code, 0) << extract.err;
  EXPECT_NE(extract.out.find("Extracted 128 of 128 entries"), std::string::npos) << extract.out;
}

// A run killed outright while its batch is flushed leaves its temporary
// files; `verify --extra` names them apart from the user's extra files, and
// the next run that writes into their folder removes them.
TEST(WriteFaults, AKilledRunsTemporaryFilesGoWithTheNextRun) {
  struct Row {
    const char* name;
    const char* program;
    bool repair;  // else extract
  };
  const Row rows[] = {{"orvex repair", ORVEX_CLI_PATH, true}, {"qpk extract", QPK_CLI_PATH, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const MissingFiles files(20);
    files.dir.Write("game/new/mine.txt", "the user's");
    files.dir.Write("game/new/.orvex=notes", "the user's too: no temporary file's name");
    const pid_t pid = test::StartProgram(row.program, row.repair ? files.Repair() : files.Extract(),
                                         files.dir.Path() / "logs", Shim("file", "kill"));
    ASSERT_GT(pid, 0);
    ASSERT_EQ(test::WaitForProgram(pid), 128 + SIGKILL);
    EXPECT_EQ(Temporaries(files.dir.Path() / "game"), 20u) << "the batch's files were all written";

    const test::CliRun verify = test::RunCli({"verify", files.list, "--extra"});
    EXPECT_EQ(Count(verify.out, "[LEFTOVER]  new\\.orvex="), 20u) << verify.out;
    EXPECT_NE(verify.out.find("[EXTRA]     new\\.orvex=notes\n[EXTRA]     new\\mine.txt\n"), std::string::npos)
        << verify.out;
    EXPECT_NE(verify.out.find("[Extra] 2 files not in the list\n[Leftover] 20 temporary files of an Orvex run that "
                              "was stopped; the next repair or make into their folders removes them\n"),
              std::string::npos)
        << verify.out;

    const test::CliRun again = row.repair ? test::RunCli(files.Repair()) : test::RunQpk(files.Extract());
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(Temporaries(files.dir.Path() / "game"), 0u);
    std::set<std::string> expected = files.names;
    expected.insert({"new/mine.txt", "new/.orvex=notes"});
    EXPECT_EQ(files.Present(), expected);
  }
}

}  // namespace
}  // namespace orvex::cli
