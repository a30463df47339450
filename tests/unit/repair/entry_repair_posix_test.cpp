// POSIX: a link on the way that leads out of the base folder is never
// written through, not even one swapped in between the check and the write;
// one that stays inside is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <grp.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "repair/repair_text.h"
#include "repair/test_seam.h"

#include "repair_layout.h"

namespace orvex::repair::test {
namespace {

namespace fs = std::filesystem;

TEST(EntryRepairLinks, LinksLeadingOutAreRefused) {
  RepairLayout layout;
  const std::string content = "content";
  layout.dir.MakeFolder("outside");
  layout.dir.MakeFolder("game/real");
  fs::create_directory_symlink(layout.dir.Path() / "outside", layout.dir.Path() / "game" / "out");
  fs::create_directory_symlink(layout.dir.Path() / "game" / "real", layout.dir.Path() / "game" / "in");
  layout.dir.Write("outside/file.pak", "old");
  fs::create_symlink(layout.dir.Path() / "outside" / "file.pak", layout.dir.Path() / "game" / "file.pak");
  const std::u16string digest = verify::ExpectedDigest(Bytes(content));
  struct LinkCase {
    std::u16string path;
    RepairOutcome outcome;
  };
  const LinkCase cases[] = {
      {u"out\\a.pak", RepairOutcome::kLeavesFolder},
      {u"out\\new\\deep\\a.pak", RepairOutcome::kLeavesFolder},
      {u"file.pak", RepairOutcome::kLeavesFolder},
      {u"in\\a.pak", RepairOutcome::kRepaired},
  };
  for (const LinkCase& c : cases) {
    std::string sourcePath = text::Utf16ToUtf8(c.path);
    std::replace(sourcePath.begin(), sourcePath.end(), '\\', '/');
    layout.Source(sourcePath, content);
    layout.list.entries.push_back({c.path, digest});
  }
  pack::PackArchive unused;
  EntryRepairer repairer(layout.list, layout.Base(), layout.Open(SourceKind::kFolder, unused), false);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(layout.Repair(repairer, i).outcome, cases[i].outcome) << text::Utf16ToUtf8(cases[i].path);
  }
  EXPECT_EQ(Tree(layout.dir.Path() / "outside"), (std::set<std::string> {"file.pak"}));
  EXPECT_EQ(layout.dir.Read("outside/file.pak"), "old");
  EXPECT_EQ(layout.dir.Read("game/real/a.pak"), content);
}

// What runs between the check and the write, as another program might.
std::function<void()> swap;

struct SwapHook {
  explicit SwapHook(std::function<void()> action) {
    swap = std::move(action);
    test_seam::SetBeforeWrite([] { swap(); });
  }
  ~SwapHook() {
    test_seam::SetBeforeWrite(nullptr);
    swap = nullptr;
  }
  SwapHook(const SwapHook&) = delete;
  SwapHook& operator=(const SwapHook&) = delete;
};

TEST(EntryRepairLinks, AFolderSwappedForALinkAfterTheCheckIsNeverWrittenThrough) {
  struct Row {
    const char* name;
    std::u16string listed;
    std::string existing;  // a file laid out in the game folder beforehand ("" for none)
    std::string swapped;   // the folder that becomes a link to "outside"
    std::set<std::string> tree;  // the game folder before, and after once the swap is undone
  };
  const Row rows[] = {
      {"the target's folder", u"data\\a.pak", "data/keep.pak", "data", {"data/", "data/keep.pak"}},
      {"a folder higher up", u"data\\sub\\b.pak", "data/sub/keep.pak", "data",
       {"data/", "data/sub/", "data/sub/keep.pak"}},
      {"a folder deeper down", u"data\\sub\\c.pak", "data/sub/keep.pak", "data/sub",
       {"data/", "data/sub/", "data/sub/keep.pak"}},
      {"a folder the write would make", u"new\\deep\\d.pak", "", "new", {}},
  };
  for (const Row& row : rows) {
    RepairLayout layout;
    layout.dir.MakeFolder("game");
    layout.dir.MakeFolder("outside");
    if (!row.existing.empty()) layout.Target(row.existing, "kept");
    std::string sourcePath = text::Utf16ToUtf8(row.listed);
    std::replace(sourcePath.begin(), sourcePath.end(), '\\', '/');
    layout.Source(sourcePath, "content");
    layout.list.entries = {{row.listed, verify::ExpectedDigest(Bytes("content"))}};
    const fs::path game = layout.dir.Path() / "game";
    const fs::path swapped = game / row.swapped;
    const fs::path aside = layout.dir.Path() / "aside";
    pack::PackArchive unused;
    EntryRepairer repairer(layout.list, layout.Base(), layout.Open(SourceKind::kFolder, unused), false);
    RepairResult result;
    {
      const SwapHook hook([&] {
        if (fs::exists(swapped)) fs::rename(swapped, aside);
        fs::create_directory_symlink(layout.dir.Path() / "outside", swapped);
      });
      result = layout.Repair(repairer, 0);
    }
    EXPECT_EQ(result.outcome, RepairOutcome::kLeavesFolder) << row.name;
    EXPECT_EQ(RepairLines(row.listed, result).at(1), u"  the path leaves the folder") << row.name;
    EXPECT_TRUE(Tree(layout.dir.Path() / "outside").empty()) << row.name << ": nothing written outside";
    // Nothing left behind: no temporary file and no folder made, in the folder moved aside either.
    fs::remove(swapped);
    if (fs::exists(aside)) fs::rename(aside, swapped);
    EXPECT_EQ(Tree(game), row.tree) << row.name;
  }
}

// A link that leads out is met the same way by a dry run and a real run.
TEST(EntryRepairLinks, DryRunAndRealRunAgreeOnALinkLeadingOut) {
  for (const bool dryRun : {true, false}) {
    RepairLayout layout;
    layout.dir.MakeFolder("outside");
    layout.dir.MakeFolder("game");
    fs::create_directory_symlink(layout.dir.Path() / "outside", layout.dir.Path() / "game" / "out");
    layout.Source("out/a.pak", "content");
    layout.list.entries = {{u"out\\a.pak", verify::ExpectedDigest(Bytes("content"))}};
    pack::PackArchive unused;
    EntryRepairer repairer(layout.list, layout.Base(), layout.Open(SourceKind::kFolder, unused), dryRun);
    EXPECT_EQ(layout.Repair(repairer, 0).outcome, RepairOutcome::kLeavesFolder) << dryRun;
    EXPECT_TRUE(Tree(layout.dir.Path() / "outside").empty());
  }
}

// Something at a listed file's place that is no regular file is an obstacle
// named in the reason, in a dry run as in a real run: nothing is opened for
// writing there, and it stays what it was.
TEST(EntryRepairSpecialFiles, ANamedPipeOrASocketIsNeverWrittenThrough) {
  struct Row {
    const char* name;
    std::function<int(const fs::path&)> make;  // a descriptor to close afterwards, or -1
    std::u16string reason;
  };
  const Row rows[] = {
      {"a named pipe",
       [](const fs::path& at) {
         EXPECT_EQ(::mkfifo(at.c_str(), 0600), 0);
         // Held open for reading and writing, so that a writer would not wait
         // for a reader and the old behaviour shows as a repair, not a hang.
         return ::open(at.c_str(), O_RDWR | O_NONBLOCK);
       },
       u"  cannot write: a named pipe stands where the file should be"},
      {"a socket",
       [](const fs::path& at) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address {};
         address.sun_family = AF_UNIX;
         at.native().copy(address.sun_path, sizeof address.sun_path - 1);
         EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         return fd;
       },
       u"  cannot write: a socket stands where the file should be"},
  };
  for (const Row& row : rows) {
    for (const bool dryRun : {true, false}) {
      SCOPED_TRACE(std::string(row.name) + (dryRun ? ", dry run" : ", real run"));
      RepairLayout layout;
      layout.Source("data/a.pak", "content");
      layout.dir.MakeFolder("game/data");
      const fs::path target = layout.dir.Path() / "game" / "data" / "a.pak";
      const int held = row.make(target);
      layout.list.entries = {{u"data\\a.pak", verify::ExpectedDigest(Bytes("content"))}};
      pack::PackArchive unused;
      EntryRepairer repairer(layout.list, layout.Base(), layout.Open(SourceKind::kFolder, unused), dryRun);
      const RepairResult result = layout.Repair(repairer, 0);
      EXPECT_EQ(result.outcome, RepairOutcome::kCannotWrite);
      EXPECT_EQ(RepairLines(u"data\\a.pak", result).at(1), row.reason);
      EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(target))) << "it stays where it was";
      EXPECT_EQ(Tree(layout.dir.Path() / "game"), (std::set<std::string> {"data/", "data/a.pak"}));
      if (held >= 0) ::close(held);
    }
  }
}

// The mode a restored file gets: a missing file takes its source file's
// (less the umask), a replaced file keeps its own, and a missing file from a
// pack, which keeps no modes, gets a new file's usual 0666 less the umask.
TEST(EntryRepairModes, FromTheSourceFileOrTheReplacedFile) {
  struct Row {
    const char* name;
    SourceKind kind;
    mode_t source;
    mode_t replaced;  // 0: the target is missing
    mode_t after;
  };
  const Row rows[] = {
      {"an executable", SourceKind::kFolder, 0755, 0, 0755},
      {"a plain file", SourceKind::kFolder, 0644, 0, 0644},
      {"a private file", SourceKind::kFolder, 0600, 0, 0600},
      {"less the umask", SourceKind::kFolder, 0777, 0, 0755},
      {"the replaced file's kept", SourceKind::kFolder, 0755, 0640, 0640},
      {"a pack's missing file", SourceKind::kCompressedPack, 0755, 0, 0644},
      {"a pack's replaced file", SourceKind::kPack, 0644, 0700, 0700},
  };
  const mode_t mask = ::umask(022);
  for (const Row& row : rows) {
    RepairLayout layout;
    layout.Source("bin/run", "#!/bin/sh\n");
    fs::permissions(layout.dir.Path() / "src" / "inner" / "bin" / "run", static_cast<fs::perms>(row.source));
    layout.dir.MakeFolder("game/bin");
    if (row.replaced != 0) {
      layout.Target("bin/run", "broken");
      fs::permissions(layout.dir.Path() / "game" / "bin" / "run", static_cast<fs::perms>(row.replaced));
    }
    layout.list.entries = {{u"bin\\run", verify::ExpectedDigest(Bytes("#!/bin/sh\n"))}};
    pack::PackArchive archive;
    EntryRepairer repairer(layout.list, layout.Base(), layout.Open(row.kind, archive), false);
    EXPECT_EQ(layout.Repair(repairer, 0).outcome, RepairOutcome::kRepaired) << row.name;
    struct stat info {};
    ASSERT_EQ(::stat((layout.dir.Path() / "game" / "bin" / "run").c_str(), &info), 0) << row.name;
    EXPECT_EQ(info.st_mode & 07777, row.after) << row.name;
  }
  ::umask(mask);
}

// Runs `check` as an ordinary user where the tests run as root, whom no
// permission bit stops, with `owned` handed to that user; its answer comes
// back through the exit status of a child process.
bool AsOrdinaryUser(const fs::path& owned, const std::function<bool()>& check) {
  if (::geteuid() != 0) return check();
  constexpr uid_t kNobody = 65534;
  for (const auto& item : fs::recursive_directory_iterator(owned)) (void)::lchown(item.path().c_str(), kNobody, kNobody);
  (void)::lchown(owned.c_str(), kNobody, kNobody);
  const pid_t child = ::fork();
  if (child == 0) {
    const bool ok = ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 && check();
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A broken file its owner may not write, or not even read, in a folder the
// owner may write: put back, with its mode kept (readable by its owner).
TEST(EntryRepairModes, ReadOnlyAndUnreadableFilesAreReplaced) {
  struct Row {
    mode_t before;
    mode_t after;
  };
  for (const Row row : {Row {0444, 0444}, Row {0000, 0400}, Row {0600, 0600}}) {
    SCOPED_TRACE(row.before);
    RepairLayout layout;
    layout.Source("data/f.pak", "content");
    layout.Target("data/f.pak", "broken");
    const fs::path target = layout.dir.Path() / "game" / "data" / "f.pak";
    ASSERT_EQ(::chmod(target.c_str(), row.before), 0);
    layout.list.entries = {{u"data\\f.pak", verify::ExpectedDigest(Bytes("content"))}};
    pack::PackArchive unused;
    const RepairSource source = layout.Open(SourceKind::kFolder, unused);
    EXPECT_TRUE(AsOrdinaryUser(layout.dir.Path(), [&] {
      EntryRepairer repairer(layout.list, layout.Base(), source, false);
      verify::FileResult verified;
      verified.relativePath = u"data\\f.pak";
      verified.exists = true;
      verified.expectedDigest = layout.list.entries[0].digest;
      const RepairResult result = repairer.Repair(0, verified, nullptr);
      if (result.outcome != RepairOutcome::kRepaired) std::fprintf(stderr, "%s\n", result.reason.c_str());
      return result.outcome == RepairOutcome::kRepaired;
    }));
    EXPECT_EQ(layout.dir.Read("game/data/f.pak"), "content");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, row.after);
  }
}

// A list that goes round the folders costs the folder flushes of one that goes
// folder by folder: each folder is flushed about once per run, not once per
// batch that wrote into it, and no result is handed on before a flush.
TEST(EntryRepairBatch, FolderFlushesDoNotDependOnTheListsOrder) {
  constexpr std::size_t kFolders = 15;
  constexpr std::size_t kFiles = 300;  // more than two batches
  for (const bool roundRobin : {true, false}) {
    RepairLayout layout;
    for (std::size_t i = 0; i < kFiles; ++i) {
      const std::size_t folder = roundRobin ? i % kFolders : i / (kFiles / kFolders);
      const std::string path = "d" + std::to_string(folder) + "/f" + std::to_string(i);
      layout.Source(path, "file " + std::to_string(i));
      layout.list.entries.push_back({text::Utf8ToUtf16("d" + std::to_string(folder) + "\\f" + std::to_string(i)),
                                     verify::ExpectedDigest(Bytes("file " + std::to_string(i)))});
    }
    layout.dir.MakeFolder("game");
    pack::PackArchive unused;
    EntryRepairer repairer(layout.list, layout.Base(), layout.Open(SourceKind::kFolder, unused), false);
    repairer.SetThreads(2);
    const std::uint64_t before = platform::FolderFlushCount();
    std::vector<std::size_t> order;
    std::uint64_t flushesAtFirstResult = 0;
    const EntryRepairer::ResultSink sink = [&](std::size_t index, RepairResult&& result, bool) {
      EXPECT_EQ(result.outcome, RepairOutcome::kRepaired) << index;
      if (order.empty()) flushesAtFirstResult = platform::FolderFlushCount() - before;
      order.push_back(index);
    };
    for (std::size_t i = 0; i < kFiles; ++i) {
      repairer.Add(i, verify::VerifyListEntry(layout.list, layout.Base(), i, layout.hasher, nullptr), sink, nullptr);
    }
    repairer.Finish(sink, nullptr);
    const std::uint64_t flushes = platform::FolderFlushCount() - before;
    // Each folder once, and "game" once for each of the three batches that
    // made folders in it (going round them, 45 folder flushes and more).
    EXPECT_LE(flushes, kFolders + 3) << (roundRobin ? "round robin" : "folder by folder");
    EXPECT_GE(flushesAtFirstResult, 1u) << "a result handed on before its folder was flushed";
    ASSERT_EQ(order.size(), kFiles);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(layout.dir.Read("game/d3/f" + std::to_string(roundRobin ? 3 : 60)),
              "file " + std::to_string(roundRobin ? 3 : 60));
  }
}

}  // namespace
}  // namespace orvex::repair::test
