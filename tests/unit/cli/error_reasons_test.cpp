// Every console error about a file the system refused names the system's
// reason after the path: lists, reports, passwords, packs and inputs that are
// missing, are folders, or lie in folders that are not there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "support/temp_dir.h"
#include "support/test_strings.h"
#include "text/utf.h"

namespace orvex::cli {
namespace {

using test::CliRun;

using orvex::test::kAbc;

using orvex::test::Utf8;

// Every case runs one command on paths below the same temporary folder and compares the whole
// error output, so a lost reason, a changed path or an additional line fails it.
TEST(ErrorReasons, EveryRefusedPathSaysWhy) {
  test::TempDir dir;
  // The report cases need a list that can be read, with its file beside it, so that the path of
  // the report is the only thing left to complain about.
  const std::string list = Utf8(dir.Write("game/list.qpk", std::string("a.txt=") + kAbc + "\r\n"));
  dir.Write("game/a.txt", "abc");
  const std::string game = Utf8(dir.Join("game"));
  const std::string folder = Utf8(dir.MakeFolder("inst"));
  const std::string missing = Utf8(dir.Join("nosuch.txt"));
  // The folder `nonexist` is never made, so writing here fails on the folder and not just on the
  // file. Systems tell these two apart, which is why some cases accept two reasons.
  const std::string inMissingFolder = Utf8(dir.Join("nonexist/x.qpk"));
  struct Case {
    const char* name;
    // True runs the arguments through RunQpk, false through RunCli.
    bool qpk;
    std::vector<std::string> args;
    std::string says;
    // Left empty, only `says` is accepted.
    std::string orSays = {};  // the same told with the other "not there" reason
  };
  // Reading a folder must give "Is a directory" on every platform, while writing over one gives a
  // sentence of the program's own, so neither text comes from a test constant as the "not there"
  // reasons do.
  const Case cases[] = {
      {"a list that is a folder", false, {"verify", folder},
       "orvex verify: the list '" + folder + "' cannot be read: Is a directory\n"},
      {"a list that is not there", false, {"repair", missing, "--from", game},
       "orvex repair: the list '" + missing + "' cannot be read: " + test::kNoSuchFileText + "\n"},
      {"a report in a folder that is not there", false, {"verify", list, "--json", inMissingFolder},
       "orvex verify: cannot write the report '" + inMissingFolder + "': " + test::kNoSuchPathText + "\n",
       "orvex verify: cannot write the report '" + inMissingFolder + "': " + test::kNoSuchFileText + "\n"},
      {"a report where a folder is", false, {"verify", list, "--json", folder},
       "orvex verify: cannot write the report '" + folder + "': a folder stands where the file should be\n"},
      {"a made list in a folder that is not there", false, {"make", game, "-o", inMissingFolder},
       "orvex make: cannot write the list '" + inMissingFolder + "': " + test::kNoSuchFileText + "\n",
       "orvex make: cannot write the list '" + inMissingFolder + "': " + test::kNoSuchPathText + "\n"},
      {"a made list where a folder is", false, {"make", game, "-o", folder},
       "orvex make: cannot write the list '" + folder + "': a folder stands where the file should be\n"},
      {"a password file that is not there", true, {"create", Utf8(dir.Join("p.qpk")), "--encrypt",
                                                   "--password-file", missing, game},
       "qpk: cannot read the password file '" + missing + "': " + test::kNoSuchFileText + "\n"},
      {"a password file that is a folder", true, {"create", Utf8(dir.Join("p.qpk")), "--encrypt",
                                                  "--password-file", folder, game},
       "qpk: cannot read the password file '" + folder + "': Is a directory\n"},
      {"a pack input that is not there", true, {"create", Utf8(dir.Join("p.qpk")), missing},
       "qpk: cannot find '" + missing + "': " + test::kNoSuchFileText + "\n"},
      {"a pack that is not there", true, {"list", missing},
       "qpk: cannot open '" + missing + "': " + test::kNoSuchFileText + "\n"},
      {"a pack that is a folder", true, {"list", folder}, "qpk: cannot open '" + folder + "': Is a directory\n"},
      {"a source that is not there", false, {"repair", list, "--from", missing},
       "orvex repair: the source '" + missing + "' cannot be found: " + test::kNoSuchFileText + "\n"},
  };
  for (const Case& c : cases) {
    const CliRun run = c.qpk ? test::RunQpk(c.args) : test::RunCli(c.args);
    EXPECT_NE(run.code, 0) << c.name;
    // The second wording is tried first, and a run that matches it needs no further check; all
    // else is compared with `says`, which a failure then prints. The test for empty matters:
    // without it, a run that printed no error at all would equal an unset `orSays` and pass.
    if (c.orSays.empty() || run.err != c.orSays) {
      EXPECT_EQ(run.err, c.says) << c.name;
    }
  }
}

}  // namespace
}  // namespace orvex::cli
