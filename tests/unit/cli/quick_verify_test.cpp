// `orvex verify --quick` on a small real install: every change the next
// quick run must catch (the file is read), what must not make it read, the
// record refused whole when it cannot be trusted, and the quick run's lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

#include "cli/cli_run.h"
#include "platform/file_stamp.h"
#include "quick/test_seam.h"
#include "support/file_times.h"
#include "support/temp_dir.h"
#include "support/test_strings.h"
#include "text/utf.h"

namespace orvex::cli {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using test::CliRun;
using test::RunCli;

// The clock of the quick check an hour ahead: the files a test has just
// written are then as settled as an install's, outside the racy window.
std::int64_t SettledClock() { return platform::WallClockNanoseconds() + 3600LL * 1'000'000'000; }

// A clock stopped at a moment a test chose.
std::int64_t stoppedClockAt = 0;
std::int64_t StoppedClock() { return stoppedClockAt; }

#ifdef _WIN32
constexpr char kCacheVariable[] = "LOCALAPPDATA";
void SetCacheVariable(const std::u16string& value) {
  SetEnvironmentVariableW(L"LOCALAPPDATA", reinterpret_cast<const wchar_t*>(value.c_str()));
}
#else
constexpr char kCacheVariable[] = "XDG_CACHE_HOME";
void SetCacheVariable(const std::u16string& value) { ::setenv(kCacheVariable, text::Utf16ToUtf8(value).c_str(), 1); }
#endif

using orvex::test::Utf8;

// The cases' tables reach into the fixture, so all of it is public.
class QuickVerifyTest : public testing::Test {
 public:
  void SetUp() override {
    const char* old = std::getenv(kCacheVariable);
    if (old != nullptr) savedCache = text::Utf8ToUtf16(old);
    SetCacheVariable(dir.MakeFolder("cache"));
    quick::test_seam::SetClock(SettledClock);
    LayOut("game");
    list = Utf8(dir.Join("game/Orvex_filelist.qpk"));
  }
  void TearDown() override {
    quick::test_seam::SetClock(nullptr);
    SetCacheVariable(savedCache);
  }

  void LayOut(const std::string& folder) {
    dir.Write(folder + "/data/a.pak", "alpha");
    dir.Write(folder + "/data/b.pak", "bravo");
    dir.Write(folder + "/c.txt", "charlie");
    ASSERT_EQ(RunCli({"make", Utf8(dir.Join(folder)), "--recursive"}).code, 0);
  }

  // A quick run of `listPath`: each file's path, status and whether it was read.
  struct Seen {
    std::map<std::string, std::string> status;
    std::set<std::string> read;
  };
  Seen Quick(const std::string& listPath) {
    const CliRun run = RunCli({"verify", listPath, "--quick", "--json", "-"});
    Seen seen;
    const Json report = Json::parse(run.out, nullptr, false);
    EXPECT_FALSE(report.is_discarded()) << run.out << run.err;
    if (report.is_discarded()) return seen;
    for (const Json& file : report["files"]) {
      seen.status[file["path"]] = file["status"];
      if (file["read"].get<bool>()) seen.read.insert(file["path"]);
    }
    return seen;
  }

  // The install checked in full once, then a quick run that reads nothing.
  void Settle(const std::string& listPath) {
    EXPECT_EQ(Quick(listPath).read.size(), 3u);
    EXPECT_EQ(Quick(listPath).read, std::set<std::string>()) << "an untouched install is read again";
  }

  // The one record file of the cache folder that is not in `others`.
  fs::path RecordFile(const std::set<fs::path>& others = {}) {
    for (const auto& item : fs::recursive_directory_iterator(dir.Path() / "cache")) {
      if (item.is_regular_file() && !others.contains(item.path())) return item.path();
    }
    ADD_FAILURE() << "no record in the cache folder";
    return {};
  }

  // Rewrites a file with the same size and puts its modification time back.
  void RewriteKeepingTimes(const std::string& relative, const std::string& bytes) {
    const test::FileTimes times = test::GetFileTimes(dir.Path() / relative);
    dir.Write(relative, bytes);
    test::SetFileTimes(dir.Path() / relative, times);
  }

  test::TempDir dir;
  std::string list;
  std::u16string savedCache;
};

const std::set<std::string> kAll = {"c.txt", "data\\a.pak", "data\\b.pak"};

TEST_F(QuickVerifyTest, EveryChangeIsRead) {
  struct Case {
    const char* name;
    void (*change)(QuickVerifyTest&);
    std::set<std::string> read;
    std::string broken;  // the file found broken, if any
  };
  const Case cases[] = {
      {"content changed, size and modification time put back",
       [](QuickVerifyTest& t) { t.RewriteKeepingTimes("game/data/a.pak", "alphb"); }, {"data\\a.pak"}, "data\\a.pak"},
      {"replaced through a rename by a file of the same size and times",
       [](QuickVerifyTest& t) {
         const fs::path target = t.dir.Path() / "game/data/a.pak";
         t.dir.Write("game/data/new.tmp", "alphx");
         test::SetFileTimes(t.dir.Path() / "game/data/new.tmp", test::GetFileTimes(target));
         fs::rename(t.dir.Path() / "game/data/new.tmp", target);
       },
       {"data\\a.pak"}, "data\\a.pak"},
      // The previous check runs in the second the files were written (its
      // clock stopped then, however long the writes and the check take on a
      // busy machine): none of them is trusted after it.
      {"written in the second of the previous check",
       [](QuickVerifyTest& t) {
         stoppedClockAt = platform::WallClockNanoseconds();
         quick::test_seam::SetClock(StoppedClock);
         for (const char* name : {"game/c.txt", "game/data/a.pak"}) t.dir.Write(name, t.dir.Read(name));
         t.dir.Write("game/data/b.pak", "bravo");
         EXPECT_EQ(t.Quick(t.list).status.at("data\\b.pak"), "ok");
         t.RewriteKeepingTimes("game/data/b.pak", "bravO");
       },
       kAll, "data\\b.pak"},
      {"truncated and rewritten",
       [](QuickVerifyTest& t) {
         const test::FileTimes times = test::GetFileTimes(t.dir.Path() / "game/c.txt");
         fs::resize_file(t.dir.Path() / "game/c.txt", 0);
         t.dir.Write("game/c.txt", "charlid");
         test::SetFileTimes(t.dir.Path() / "game/c.txt", times);
       },
       {"c.txt"}, "c.txt"},
      {"a list entry's digest changed",
       [](QuickVerifyTest& t) {
         std::string text = t.dir.Read("game/Orvex_filelist.qpk");
         const std::size_t at = text.find("b.pak=") + 6;
         text[at] = text[at] == '0' ? '1' : '0';
         t.dir.Write("game/Orvex_filelist.qpk", text);
       },
       {"data\\b.pak"}, "data\\b.pak"},
      {"the record damaged",
       [](QuickVerifyTest& t) {
         const fs::path record = t.RecordFile();
         std::fstream file(record, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(static_cast<std::streamoff>(fs::file_size(record) / 2));
         file.put('\x7f');
       },
       kAll, ""},
      {"the record truncated",
       [](QuickVerifyTest& t) {
         const fs::path record = t.RecordFile();
         fs::resize_file(record, fs::file_size(record) - 40);
       },
       kAll, ""},
      {"the record replaced by garbage",
       [](QuickVerifyTest& t) {
         std::ofstream(t.RecordFile(), std::ios::binary | std::ios::trunc) << std::string(500, 'g');
       },
       kAll, ""},
      {"the record copied from another install",
       [](QuickVerifyTest& t) {
         const fs::path own = t.RecordFile();
         t.LayOut("other");
         t.Settle(Utf8(t.dir.Join("other/Orvex_filelist.qpk")));
         // Copied by hand: MinGW's copy_file does not overwrite.
         std::ifstream from(t.RecordFile({own}), std::ios::binary);
         std::ofstream(own, std::ios::binary | std::ios::trunc) << from.rdbuf();
       },
       kAll, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir.Path() / "cache");
    LayOut("game");
    Settle(list);
    c.change(*this);
    quick::test_seam::SetClock(SettledClock);
    const Seen seen = Quick(list);
    EXPECT_EQ(seen.read, c.read);
    for (const auto& [path, status] : seen.status) EXPECT_EQ(status, path == c.broken ? "broken" : "ok") << path;
    // Once read in full again, the file is trusted like the others.
    if (c.broken.empty()) {
      EXPECT_EQ(Quick(list).read, std::set<std::string>());
    }
  }
}

// A copy of an install, times and all, inherits nothing from the original's record.
TEST_F(QuickVerifyTest, AnInstallCopiedElsewhereIsReadInFull) {
  Settle(list);
  fs::copy(dir.Path() / "game", dir.Path() / "copy", fs::copy_options::recursive);
  for (const char* file : {"data/a.pak", "data/b.pak", "c.txt", "Orvex_filelist.qpk"}) {
    test::SetFileTimes(dir.Path() / "copy" / file, test::GetFileTimes(dir.Path() / "game" / file));
  }
  EXPECT_EQ(Quick(Utf8(dir.Join("copy/Orvex_filelist.qpk"))).read, kAll);
  EXPECT_EQ(Quick(list).read, std::set<std::string>()) << "the original's record stays its own";
}

// An access time that moves is no field the check compares: the file stamps'
// own test shows a read that moves it leaves the stamp as it was.
TEST_F(QuickVerifyTest, WhatIsNotRead) {
  struct Case {
    const char* name;
    void (*act)(QuickVerifyTest&);
  };
  const Case cases[] = {
      {"an untouched install", [](QuickVerifyTest&) {}},
      {"a file only read by another program",
       [](QuickVerifyTest& t) { EXPECT_EQ(t.dir.Read("game/data/a.pak"), "alpha"); }},
  };
  Settle(list);
  for (const Case& c : cases) {
    c.act(*this);
    EXPECT_EQ(Quick(list).read, std::set<std::string>()) << c.name;
  }
}

TEST_F(QuickVerifyTest, LinesOfAQuickRun) {
  const CliRun first = RunCli({"verify", list, "--quick", "--verbose"});
  EXPECT_EQ(first.code, 0);
  EXPECT_EQ(first.out,
            "match : c.txt\n"
            "  Read: no full read of it is on record\n"
            "match : data\\a.pak\n"
            "  Read: no full read of it is on record\n"
            "match : data\\b.pak\n"
            "  Read: no full read of it is on record\n"
            "\n"
            "[Result] OK: 3  /  Broken: 0  /  Not Found: 0  /  Total: 3\n"
            "[Quick] 0 files unchanged since their last full read, 3 read\n");
  EXPECT_EQ(first.err, "Quick check: all 3 files are intact.\n");
  dir.Write("game/data/a.pak", "alphA");
  const CliRun second = RunCli({"verify", list, "--quick", "--verbose"});
  EXPECT_EQ(second.code, 1);
  // Every line of a normal run stays; the read file says why, and the counts follow the summary.
  std::string withoutWhy = second.out;
  const std::size_t why = withoutWhy.find("  Read: its ");
  ASSERT_NE(why, std::string::npos) << second.out;
  withoutWhy.erase(why, withoutWhy.find('\n', why) + 1 - why);
  EXPECT_EQ(withoutWhy, RunCli({"verify", list}).out +
                            "[Quick] 2 files unchanged since their last full read, 1 read\n");
  EXPECT_LT(second.out.find("  Actual:   "), why);
  EXPECT_EQ(second.err, "Quick check: 1 file is broken: run `orvex repair` with a source to put it back.\n");
}

// Repair checks quickly too; a file it put back is read by the next quick check.
TEST_F(QuickVerifyTest, RepairChecksQuickly) {
  LayOut("source");
  Settle(list);
  dir.Write("game/data/a.pak", "alphZ");
  const CliRun run = RunCli({"repair", list, "--quick", "--from", Utf8(dir.Join("source"))});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("[REPAIRED]  data\\a.pak\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("[Quick] 2 files unchanged since their last full read, 1 read\n"), std::string::npos);
  EXPECT_EQ(run.err.rfind("Quick check: all 3 files are intact now", 0), 0u) << run.err;
  EXPECT_EQ(Quick(list).read, std::set<std::string> {"data\\a.pak"});
  EXPECT_EQ(Quick(list).read, std::set<std::string>());
}

TEST_F(QuickVerifyTest, FullEveryZeroReadsEveryFile) {
  Settle(list);
  const CliRun run = RunCli({"verify", list, "--quick", "--full-every", "0"});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.out.find("[Quick] 0 files unchanged since their last full read, 3 read"), std::string::npos);
}

TEST_F(QuickVerifyTest, QuickOptionErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{"--full-every", "7"}, "orvex verify: --full-every needs --quick"},
      {{"--verbose"}, "orvex verify: --verbose needs --quick"},
      {{"--quick", "--full-every", "-1"}, "'-1' is no whole number of days"},
      {{"--quick", "--full-every", "x"}, "'x' is no whole number of days"},
      {{"--quick", "--full-every", "36501"}, "'36501' is no whole number of days"},
  };
  const CliRun repair = RunCli({"repair", list, "--from", Utf8(dir.Join("game")), "--full-every", "3"});
  EXPECT_EQ(repair.code, 2);
  EXPECT_NE(repair.err.find("orvex repair: --full-every needs --quick"), std::string::npos);
  for (const Case& c : cases) {
    std::vector<std::string> args = {"verify", list};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.code, 2) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
}

// No cache folder to keep a record in: the run is a full one and says so.
TEST_F(QuickVerifyTest, ARecordThatCannotBeWrittenIsSaid) {
  dir.Write("cachefile", "x");
  SetCacheVariable(dir.Join("cachefile"));
  const CliRun run = RunCli({"verify", list, "--quick"});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.err.find("orvex verify: the quick check's record cannot be written"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Quick check: all 3 files are intact."), std::string::npos);
}

}  // namespace
}  // namespace orvex::cli
