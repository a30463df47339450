// `orvex verify` over listed files that are only in the cloud, marked so by
// the folder listings' seam (no system under test has such files): the line
// said before the run, and with --no-recall those files left unopened, told
// as not downloaded and counted as broken (and not put back by repair).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "platform/cloud_files.h"
#include "support/temp_dir.h"
#include "support/test_strings.h"
#include "text/path_text.h"

namespace orvex::cli {
namespace {

using orvex::test::Contains;
using orvex::test::kAbcDigest;

// SHA-256 of "xyz": what reading c.pak would find.
constexpr char kXyzDigest[] = "3608bca1e44ea6c4d268eb6db02260269892c0b42b86bbf1e77a6fa16c3c9282";

// Builds a small game whose list gives all four files the digest of "abc", though c.pak holds
// "xyz". The files are really on disk, and just the folder listing claims that some are in the
// cloud. That makes reading visible: if c.pak is opened, the digest of "xyz" appears in the
// output, and if it is left alone, no digest does. Tests call MarkCloudOnly before RunCli, and may
// call it again to change the marks.
class CloudRecallTest : public testing::Test {
 protected:
  void SetUp() override {
    dir.Write("game/readme.txt", "abc");
    dir.Write("game/data/a.pak", "abc");
    dir.Write("game/data/b.pak", "abc");
    // Listed as "abc": read, it is broken; left unread, no digest of it shows.
    dir.Write("game/data/c.pak", "xyz");
    list = test::Utf8(dir.Write("game/list.txt", std::string("readme.txt=") + kAbcDigest + "\ndata\\a.pak=" +
                                                   kAbcDigest + "\ndata\\b.pak=" + kAbcDigest +
                                                   "\ndata\\c.pak=" + kAbcDigest + "\n"));
  }
  // The hook is set through a free function and outlives the fixture, so it is taken off here;
  // otherwise later tests in the same process would still get these listings.
  void TearDown() override { platform::test_seam::SetFolderAttributes(nullptr); }

  // Every folder lists `names` as placeholders in the cloud, 1 MiB each.
  static void MarkCloudOnly(std::vector<std::u16string> names) {
    // names is captured by copy because the listing is asked for after MarkCloudOnly has returned.
    // The folder argument is ignored, so a name counts as marked wherever it is looked up. The
    // sizes in the messages come from here, not from the three-byte files on disk: two names make
    // "2 MiB".
    platform::test_seam::SetFolderAttributes([names](const std::u16string&, auto& entries) {
      for (const std::u16string& name : names) entries.push_back({name, 0x00400420, 1024 * 1024});
      // An entry without the cloud mark, which must not add to the number of files or the size in
      // the message.
      entries.push_back({u"readme.txt", 0x20, 3});
      return true;
    });
  }

  test::TempDir dir;
  std::string list;
};

TEST_F(CloudRecallTest, SaysBeforeTheRunWhatReadingDownloads) {
  MarkCloudOnly({u"b.pak", u"c.pak"});
  const test::CliRun run = test::RunCli({"verify", list});
  EXPECT_EQ(run.code, 1);
  const std::string line =
      "orvex verify: 2 files (2 MiB) are only in the cloud: reading them downloads them; --no-recall leaves them unread\n";
  // Comparing the start of the error output, not searching it, shows that the line comes ahead of
  // whatever else is written there.
  EXPECT_EQ(run.err.substr(0, line.size()), line) << run.err;
  // b.pak is marked too but holds "abc", so it is read and found OK. With readme.txt and a.pak
  // that makes 3 OK, and c.pak is the one broken file.
  EXPECT_TRUE(Contains(run.out, std::string("  Actual:   ") + kXyzDigest + "\n")) << "read as today: " << run.out;
  EXPECT_TRUE(Contains(run.out, "[Result] OK: 3  /  Broken: 1  /  Not Found: 0  /  Total: 4\n")) << run.out;

  // The new listing replaces the old one, so now one file is counted and the wording turns to the
  // singular.
  MarkCloudOnly({u"c.pak"});
  const std::string one =
      "orvex verify: 1 file (1 MiB) is only in the cloud: reading it downloads it; --no-recall leaves it unread\n";
  EXPECT_EQ(test::RunCli({"verify", list}).err.substr(0, one.size()), one);

  // A cloud file that the list does not name will not be read, so there is nothing to announce.
  MarkCloudOnly({u"other.pak"});
  const test::CliRun none = test::RunCli({"verify", list});
  EXPECT_FALSE(Contains(none.err, "cloud")) << none.err;
}

// b.pak would pass if it were read, yet it is counted as broken like c.pak: a file that was not
// checked must not be taken for OK. That leaves readme.txt and a.pak as the 2 OK.
TEST_F(CloudRecallTest, NoRecallLeavesThemUnopenedAndToldAsNotDownloaded) {
  MarkCloudOnly({u"b.pak", u"c.pak"});
  const test::CliRun run = test::RunCli({"verify", list, "--no-recall", "--jobs", "2"});
  EXPECT_EQ(run.code, 1) << "a file left unread is not OK";
  const std::string line = "orvex verify: 2 files (2 MiB) are only in the cloud: they are left unread (--no-recall) "
                           "and told as not downloaded\n";
  EXPECT_EQ(run.err.substr(0, line.size()), line) << run.err;
  // The block keeps its usual shape with an empty digest after "Actual:", and the reason follows
  // on a line of its own.
  for (const std::string name : {"b.pak", "c.pak"}) {
    EXPECT_TRUE(Contains(run.out, "[BROKEN]    data\\" + name + "\n  Detected a broken file.\n  Expected: " +
                                      kAbcDigest + "\n  Actual:   \n  Cannot be read: not downloaded\n"))
        << name << ": " << run.out;
  }
  // The empty "Actual:" could hide a digest that was worked out and not shown there, so its
  // absence is checked in the whole output.
  EXPECT_FALSE(Contains(run.out, kXyzDigest)) << "c.pak was read: " << run.out;
  EXPECT_TRUE(Contains(run.out, "match : data\\a.pak\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "[Result] OK: 2  /  Broken: 2  /  Not Found: 0  /  Total: 4\n")) << run.out;

  const test::CliRun json = test::RunCli({"verify", list, "--no-recall", "--json", "-"});
  EXPECT_TRUE(Contains(json.out, "\"reason\":\"not downloaded\"")) << json.out;
  EXPECT_FALSE(Contains(json.out, kXyzDigest)) << json.out;
}

// The source holds a good copy of c.pak, so a repair is possible in both runs and the flag alone
// makes the difference. The run with --no-recall has to come first, because the second one
// replaces the "xyz" on disk.
TEST_F(CloudRecallTest, RepairLeavesThemAsTheyAreWithNoRecall) {
  dir.Write("source/data/c.pak", "abc");
  const std::string source = test::Utf8(dir.Join("source"));
  MarkCloudOnly({u"c.pak"});
  const test::CliRun unread = test::RunCli({"repair", list, "--from", source, "--no-recall"});
  EXPECT_EQ(unread.code, 1) << unread.err;
  const std::string line =
      "orvex repair: 1 file (1 MiB) is only in the cloud: it is left unread (--no-recall) and told as not downloaded\n";
  EXPECT_EQ(unread.err.substr(0, line.size()), line) << unread.err;
  EXPECT_TRUE(Contains(unread.out, "[BROKEN]    data\\c.pak\n  Detected a broken file.\n  Expected: " +
                                       std::string(kAbcDigest) + "\n  Actual:   \n  Cannot be read: not downloaded\n"))
      << unread.out;
  EXPECT_FALSE(Contains(unread.out, "REPAIRED")) << unread.out;
  EXPECT_EQ(dir.Read("game/data/c.pak"), "xyz") << "a file left unread is not put back";

  // Exits with 0 because c.pak was the one file not matching the list, and it has now been put
  // back.
  const test::CliRun read = test::RunCli({"repair", list, "--from", source});
  EXPECT_EQ(read.code, 0) << read.out << read.err;
  const std::string recall =
      "orvex repair: 1 file (1 MiB) is only in the cloud: reading it downloads it; --no-recall leaves it unread\n";
  EXPECT_EQ(read.err.substr(0, recall.size()), recall) << read.err;
  EXPECT_EQ(dir.Read("game/data/c.pak"), "abc");
}

TEST_F(CloudRecallTest, HelpTellsNoRecall) {
  for (const char* command : {"verify", "repair"}) {
    const test::CliRun help = test::RunCli({command, "--help"});
    EXPECT_TRUE(Contains(help.out, "--no-recall")) << help.out;
  }
}

}  // namespace
}  // namespace orvex::cli
