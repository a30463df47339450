// `orvex make` run in-process on real folders: the list's exact bytes, the
// round trip through `orvex verify`, which files are listed, and every way the
// run refuses without writing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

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
constexpr char kAbd[] = "a52d159f262b2c6ddb724a61840befc36eb30c88877a4030b65cbe86298449c9";
constexpr char kEmpty[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
constexpr char kBom[] = "\xEF\xBB\xBF";
constexpr char kListName[] = "game/Orvex_filelist.qpk";

using orvex::test::Utf8;

using orvex::test::Contains;

class MakeCommandTest : public testing::Test {
 protected:
  std::string Game() const { return Utf8(dir.Join("game")); }
  std::string DefaultList() const { return Game() + "\\Orvex_filelist.qpk"; }
  CliRun Make(std::vector<std::string> options = {}, bool errIsTerminal = false) const {
    options.insert(options.begin(), {"make", Game()});
    return RunCli(options, errIsTerminal);
  }
  bool Exists(std::string_view relative) const {
    return fs::exists(dir.Path() / fs::path(std::u8string(relative.begin(), relative.end())));
  }
  test::TempDir dir;
};

TEST_F(MakeCommandTest, ListIsSortedByCodeUnitWithBomAndCrLf) {
  // U+1F600 is stored as surrogates (D83D...) and so sorts before U+FF21,
  // unlike in a sort by code point or by UTF-8 bytes.
  dir.Write("game/a.txt", "abd");
  dir.Write("game/Z.txt", "abc");
  dir.Write("game/sub.txt", "");
  dir.Write("game/sub/c.txt", "abc");
  dir.Write("game/\xF0\x9F\x98\x80.txt", "abc");
  dir.Write("game/\xEF\xBC\xA1.txt", "abd");
  const CliRun run = Make({"--recursive"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "6 files listed in " + DefaultList() + "\n");
  EXPECT_EQ(run.err, "");
  const std::string expected = std::string(kBom) + "Z.txt=" + kAbc + "\r\na.txt=" + kAbd + "\r\nsub.txt=" + kEmpty +
                               "\r\nsub\\c.txt=" + kAbc + "\r\n\xF0\x9F\x98\x80.txt=" + kAbc +
                               "\r\n\xEF\xBC\xA1.txt=" + kAbd + "\r\n";
  EXPECT_EQ(dir.Read(kListName), expected);
}

TEST_F(MakeCommandTest, VerifyAcceptsEveryListedFile) {
  struct Case {
    std::vector<std::string> options;
    int listed;
    std::string leftOut;  // the second run finds the first one's list
  };
  // Without --recursive the summary tells of the files below, and how to list them.
  const std::vector<Case> cases = {{{}, 3, "; its subfolders hold 2 files more, not listed: add --recursive to list them"},
                                   {{"--recursive"}, 5, ", 1 left out"}};
  dir.Write("game/\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB 1.txt", "abc");  // "ファイル 1.txt"
  dir.Write("game/donn\xC3\xA9" "es.bin", test::PatternBytes(200'000));           // several hash chunks
  dir.Write("game/empty", "");
  dir.Write("game/sub dir/\xC3\x9F.dat", "abd");
  dir.Write("game/sub dir/deeper/x", "x");
  for (const Case& c : cases) {
    const CliRun made = Make(c.options);
    ASSERT_EQ(made.code, 0) << made.err;
    EXPECT_EQ(made.out, std::to_string(c.listed) + " files listed in " + DefaultList() + c.leftOut + "\n");
    const CliRun verified = RunCli({"verify", DefaultList()});
    EXPECT_EQ(verified.code, 0) << verified.out;
    const std::string count = std::to_string(c.listed);
    EXPECT_TRUE(Contains(verified.out, "[Result] OK: " + count + "  /  Broken: 0  /  Not Found: 0  /  Total: " + count))
        << verified.out;
  }
}

TEST_F(MakeCommandTest, WithoutRecursiveSubfoldersAreNotEntered) {
  // A sub-folder's name with "=" does not matter when the folder is not listed.
  dir.Write("game/a.txt", "abc");
  dir.Write("game/x=y/b.txt", "abd");
  dir.Write("game/sub/c.txt", "abd");
  const CliRun run = Make();
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(dir.Read(kListName), std::string(kBom) + "a.txt=" + kAbc + "\r\n");
}

TEST_F(MakeCommandTest, TheListIsNeverListedItself) {
  // Each case runs twice, the second time over the list the first run left,
  // named with the second spelling; every run lists the same two files.
  struct Case {
    std::string list;  // relative to the test folder
    std::vector<std::string> firstOptions;
    std::vector<std::string> secondOptions;
  };
  const std::string mine = Utf8(dir.Join("game/mine.lst"));
  std::vector<Case> cases = {
      {kListName, {}, {}},
      {kListName, {}, {"-o", Utf8(dir.Join("game/sub/../Orvex_filelist.qpk"))}},
      {"game/mine.lst", {"-o", mine}, {"-o", mine}},
      {"game/mine.lst", {"-o", mine}, {"-o", Utf8(dir.Join("game/sub/../mine.lst"))}},
  };
#ifdef _WIN32
  cases.push_back({"game/mine.lst", {"-o", mine}, {"-o", Utf8(dir.Join("GAME/MINE.LST"))}});
#endif
  dir.Write("game/a.txt", "abc");
  dir.Write("game/sub/b.txt", "abd");
  const std::string expected = std::string(kBom) + "a.txt=" + kAbc + "\r\nsub\\b.txt=" + kAbd + "\r\n";
  for (const Case& c : cases) {
    for (std::vector<std::string> options : {c.firstOptions, c.secondOptions}) {
      options.push_back("--recursive");
      const CliRun run = Make(options);
      ASSERT_EQ(run.code, 0) << run.err;
      EXPECT_TRUE(run.out.starts_with("2 files listed in ")) << run.out;
      EXPECT_EQ(dir.Read(c.list), expected) << testing::PrintToString(options);
    }
    fs::remove(dir.Path() / fs::path(c.list));
  }
}

TEST_F(MakeCommandTest, NamesThatCannotStandInAListStopTheRun) {
  struct Case {
    std::string file;
    std::vector<std::string> options;
    std::string named;
    std::string why;
  };
  std::vector<Case> cases = {
      {"game/a=b.txt", {}, "'a=b.txt'", "'='"},
      {"game/x=y/c.txt", {"--recursive"}, "'x=y\\c.txt'", "'='"},
  };
#ifndef _WIN32
  cases.push_back({"game/two\nlines.txt", {}, "'two\nlines.txt'", "line break"});
  // Bytes that are not UTF-8 would be written as U+FFFD, naming a file that is not there.
  cases.push_back({"game/caf\xE9.bin", {}, "'caf\\uDCE9.bin'", "not valid Unicode"});
  // Windows drops these endings from normal paths, so the lines would name other files there.
  cases.push_back({"game/file.", {}, "'file.'", "ends in '.' or a blank"});
  cases.push_back({"game/file ", {}, "'file '", "ends in '.' or a blank"});
  cases.push_back({"game/data./c.txt", {"--recursive"}, "'data.\\c.txt'", "ends in '.' or a blank"});
  cases.push_back({"game/data /c.txt", {"--recursive"}, "'data \\c.txt'", "ends in '.' or a blank"});
  // A list's paths use "\\" between names, so the line would name another file.
  cases.push_back({"game/back\\slash.txt", {}, "'back\\slash.txt'", "a name with '\\'"});
  cases.push_back({"game/sub\\dir/c.txt", {"--recursive"}, "'sub\\dir'", "a name with '\\'"});
#endif
  for (const Case& c : cases) {
    test::TempDir fresh;
    fresh.Write("game/ok.txt", "abc");
    // Written by its bytes: a name that is no UTF-8 has no text form.
    const fs::path file = fresh.Path() / fs::path(c.file);
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "abd";
    const std::string game = Utf8(fresh.Join("game"));
    std::vector<std::string> args = {"make", game};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // Once with no list yet, once over the list of an earlier run.
    for (const bool listExists : {false, true}) {
      if (listExists) fresh.Write(kListName, "earlier list");
      const CliRun run = RunCli(args);
      EXPECT_EQ(run.code, 2) << c.named;
      EXPECT_TRUE(Contains(run.err, "cannot list " + c.named)) << run.err;
      EXPECT_TRUE(Contains(run.err, c.why)) << run.err;
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(fresh.Read(kListName), listExists ? "earlier list" : "") << c.named;
      EXPECT_EQ(fs::exists(fresh.Path() / "game" / "Orvex_filelist.qpk"), listExists) << c.named;
    }
  }
}

// Keeps one file of the folder from being hashed while it lives.
class UnreadableFile {
 public:
#ifdef _WIN32
  // Held open with no sharing: the one holder that keeps the hasher out.
  explicit UnreadableFile(const test::TempDir& dir) : name_("held.bin") {
    const std::u16string path = dir.Write("game/held.bin", "abc");
    holder_ = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  ~UnreadableFile() {
    if (holder_ != INVALID_HANDLE_VALUE) CloseHandle(holder_);
  }
  UnreadableFile(const UnreadableFile&) = delete;
  UnreadableFile& operator=(const UnreadableFile&) = delete;
#else
  // No file mode keeps a superuser from reading a file.
  explicit UnreadableFile(const test::TempDir& dir) : name_("held.bin") {
    dir.Write("game/held.bin", "abc");
    fs::permissions(dir.Path() / "game" / "held.bin", fs::perms::none);
  }
  [[nodiscard]] static bool Possible() { return ::geteuid() != 0; }
#endif
  [[nodiscard]] const std::string& Name() const { return name_; }

 private:
  std::string name_;
#ifdef _WIN32
  HANDLE holder_ = INVALID_HANDLE_VALUE;
#endif
};

TEST_F(MakeCommandTest, AFileThatCannotBeReadStopsTheRun) {
  dir.Write("game/a.txt", "abc");
  dir.Write("game/z.txt", "abd");
  const UnreadableFile unreadable(dir);
#ifndef _WIN32
  if (!UnreadableFile::Possible()) GTEST_SKIP() << "every file is readable to the superuser";
#endif
  for (const bool listExists : {false, true}) {
    if (listExists) dir.Write(kListName, "earlier list");
    const CliRun run = Make();
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(Contains(run.err, "cannot read '" + unreadable.Name() + "': ")) << run.err << ": with the reason";
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(dir.Read(kListName), listExists ? "earlier list" : "");
  }
}

TEST_F(MakeCommandTest, UnwritableListsExitTwoAndLeaveThePlaceAsItWas) {
  dir.Write("game/a.txt", "abc");
  dir.MakeFolder("game/sub");
  const std::vector<std::string> targets = {Utf8(dir.Join("missing/list.qpk")), Utf8(dir.Join("game/sub")),
                                            Utf8(dir.Join("game/a.txt/list.qpk"))};
  for (const std::string& target : targets) {
    const CliRun run = Make({"-o", target});
    EXPECT_EQ(run.code, 2) << target;
    EXPECT_TRUE(Contains(run.err, "cannot write the list '" + target + "'")) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_FALSE(Exists("missing"));
  EXPECT_TRUE(fs::is_directory(dir.Path() / "game" / "sub"));
  EXPECT_EQ(dir.Read("game/a.txt"), "abc");
}

TEST_F(MakeCommandTest, FoldersThatCannotBeListedExitTwo) {
  struct Case {
    std::string folder;
    std::vector<std::string> options;
    std::string message;
    std::string after;  // what follows the folder's name
  };
  dir.Write("game/file.txt", "abc");
  dir.MakeFolder("game/nothing/deeper");
  dir.Write("game/mk2/sub/deeper/f.txt", "abc");
  const std::string hint = " (its subfolders hold files: add --recursive)";
  const std::vector<Case> cases = {
      {"game/missing", {}, "no folder", ""},
      {"game/file.txt", {}, "no folder", ""},
      {"game/nothing", {}, "no files to list in", "; nothing was written"},
      {"game/nothing", {"--recursive"}, "no files to list in", "; nothing was written"},
      {"game/mk2", {}, "no files to list in", hint + "; nothing was written"},
  };
  for (const Case& c : cases) {
    const std::string folder = Utf8(dir.Join(c.folder));
    std::vector<std::string> args = {"make", folder};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.code, 2) << c.folder;
    EXPECT_TRUE(Contains(run.err, c.message + " '" + folder + "'" + c.after + "\n")) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_FALSE(Exists("game/nothing/Orvex_filelist.qpk"));
}

TEST_F(MakeCommandTest, ProgressLineOnlyOnATerminal) {
  dir.Write("game/a.txt", "abc");
  dir.Write("game/b.txt", "abd");
  EXPECT_EQ(Make({}, false).err, "");
  const CliRun run = Make({}, true);
  EXPECT_EQ(run.code, 0);
  EXPECT_TRUE(Contains(run.err, "[1/2] ")) << run.err;
  EXPECT_TRUE(Contains(run.err, " a.txt")) << run.err;
  EXPECT_EQ(run.err.back(), '\r') << "the line is erased before the result";
  EXPECT_EQ(run.out, "2 files listed in " + DefaultList() + ", 1 left out\n") << "the first run's list";
}

}  // namespace
}  // namespace orvex::cli
