// One rule for links in both tools that list a folder, and what verify makes
// of the same links: a link to a regular file inside the folder is listed
// under its own name; links outside, to folders, broken or in a loop are
// named on standard error and left out; links to folders are never entered.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli_run.h"
#include "support/temp_dir.h"
#include "support/test_strings.h"
#include "text/utf.h"

namespace orvex::cli {
namespace {

namespace fs = std::filesystem;
using test::CliRun;

using orvex::test::kAbc;

using orvex::test::Utf8;

using orvex::test::Contains;

struct LinkCase {
  const char* name;     // the link's name below game/
  const char* target;   // what it points to, relative to the link
  bool toFolder;
  const char* skipped;  // why make and qpk create leave it out; null: listed
  const char* verified; // the first line verify prints for it when the list names it
};

// Every kind of link; the verify column keeps what a verify run has always
// done: it reads through a link to a file wherever the file lies.
const LinkCase kCases[] = {
    {"inside.txt", "real.txt", false, nullptr, "match : inside.txt"},
    {"deep.txt", "sub/inner.txt", false, nullptr, "match : deep.txt"},
    {"outside.txt", "../outside.txt", false, "it points outside the folder", "match : outside.txt"},
    {"folder", "sub", true, "it points to a folder", "[BROKEN]    folder"},
    {"up", "..", true, "it points to a folder", "[BROKEN]    up"},
    {"broken.txt", "nothing.txt", false, "it is broken", "[NOT FOUND] broken.txt"},
    {"loop-a", "loop-b", false, "it leads round in a loop", "[NOT FOUND] loop-a"},
    {"loop-b", "loop-a", false, "it leads round in a loop", "[NOT FOUND] loop-b"},
};

class LinksTest : public testing::Test {
 protected:
  // False when this system cannot make symbolic links (Wine without the
  // right, say); the table of texts is then proven by the Linux build.
  bool LayOut() {
    dir.Write("game/real.txt", "abc");
    dir.Write("game/sub/inner.txt", "abc");
    dir.Write("outside.txt", "abc");
    for (const LinkCase& c : kCases) {
      std::error_code error;
      const fs::path link = dir.Path() / "game" / c.name;
      if (c.toFolder) {
        fs::create_directory_symlink(c.target, link, error);
      } else {
        fs::create_symlink(c.target, link, error);
      }
      if (error) return false;
    }
    return true;
  }
  std::string Game() const { return Utf8(dir.Join("game")); }
  test::TempDir dir;
};

TEST_F(LinksTest, MakeListsLinksToFilesInsideAndNamesTheOthers) {
  if (!LayOut()) GTEST_SKIP() << "symbolic links cannot be made here";
  const std::string list = Utf8(dir.Join("list.qpk"));
  const CliRun run = test::RunCli({"make", Game(), "--recursive", "-o", list});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(dir.Read("list.qpk"), std::string("\xEF\xBB\xBF") + "deep.txt=" + kAbc + "\r\ninside.txt=" + kAbc +
                                      "\r\nreal.txt=" + kAbc + "\r\nsub\\inner.txt=" + kAbc + "\r\n")
      << "no folder link entered, so nothing twice and no loop";
  for (const LinkCase& c : kCases) {
    const std::string said = std::string("orvex make: skipped link '") + c.name + "': ";
    if (c.skipped == nullptr) {
      EXPECT_FALSE(Contains(run.err, said)) << c.name;
    } else {
      EXPECT_TRUE(Contains(run.err, said + c.skipped + "\n")) << c.name << "\n" << run.err;
    }
  }
}

TEST_F(LinksTest, QpkCreatePacksWhatMakeLists) {
  if (!LayOut()) GTEST_SKIP() << "symbolic links cannot be made here";
  const std::string pack = Utf8(dir.Join("game.qpk"));
  const CliRun made = test::RunQpk({"create", pack, Game()});
  ASSERT_EQ(made.code, 0) << made.err;
  for (const LinkCase& c : kCases) {
    const std::string said = "qpk: skipped link '" + Game() + "\\" + c.name + "': ";
    if (c.skipped == nullptr) {
      EXPECT_FALSE(Contains(made.err, said)) << c.name;
    } else {
      EXPECT_TRUE(Contains(made.err, said + c.skipped + "\n")) << c.name << "\n" << made.err;
    }
  }
  const CliRun listed = test::RunQpk({"list", pack});
  ASSERT_EQ(listed.code, 0) << listed.err;
  for (const char* name : {"deep.txt", "inside.txt", "real.txt", "inner.txt"}) {
    EXPECT_TRUE(Contains(listed.out, name)) << name << "\n" << listed.out;
  }
  for (const LinkCase& c : kCases) {
    if (c.skipped != nullptr) {
      EXPECT_FALSE(Contains(listed.out, c.name)) << c.name << "\n" << listed.out;
    }
  }
}

TEST_F(LinksTest, VerifyReadsThroughLinksToFiles) {
  if (!LayOut()) GTEST_SKIP() << "symbolic links cannot be made here";
  std::string body;
  for (const LinkCase& c : kCases) body += std::string(c.name) + "=" + kAbc + "\r\n";
  const std::string list = Utf8(dir.Write("game/list.qpk", body));
  const CliRun run = test::RunCli({"verify", list});
  EXPECT_EQ(run.code, 1);
  for (const LinkCase& c : kCases) EXPECT_TRUE(Contains(run.out, std::string(c.verified) + "\n")) << c.name;
  EXPECT_TRUE(Contains(run.out, "[BROKEN]    folder\n  Detected a broken file.\n  Expected: " + std::string(kAbc) +
                                    "\n  Actual:   \n  Cannot be read: Is a directory\n"))
      << run.out;
}

}  // namespace
}  // namespace orvex::cli
