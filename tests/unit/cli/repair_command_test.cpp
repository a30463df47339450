// `orvex repair` run in-process: broken, missing and missing-folder files put
// back from a folder, a plain or compressed pack and an encrypted pack; wrong
// copies left unused; a dry run that writes nothing; the report; the refusals.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "pack/pack_format.h"
#include "pack/pack_writer.h"
#include "support/temp_dir.h"
#include "support/test_strings.h"
#include "text/utf.h"
#include "verify/digest_oracle.h"

namespace orvex::cli {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::RunCli;

using orvex::test::Utf8;
using orvex::test::Bytes;
// Runs the command inside the test process on a small temporary tree, then compares the exit code,
// both output streams and the files left on disk. The fixture writes good copies to source/, a
// damaged install to game/ and a list that ties each path to its digest; a test changes one of
// these, or packs the good copies first, and then starts a run. The expected exit codes are 0 when
// the listed files end up intact, 1 when some do not, and 2 when the run is refused before any
// repair. The order of `good` sets the order of the list, and so of the expected report lines.
std::string Digest(const std::string& content) { return Utf8(verify::ExpectedDigest(Bytes(content))); }

// Names are relative to `root` with forward slashes, and a folder ends in "/", so a folder where a
// file belongs shows up as a difference. Comparing whole sets also catches extra entries, such as
// a leftover temporary file. `root` must exist, or the iterator throws.
std::set<std::string> Tree(const fs::path& root) {
  std::set<std::string> names;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    names.insert(item.path().lexically_relative(root).generic_string() + (item.is_directory() ? "/" : ""));
  }
  return names;
}

// game/ holds the list, an OK file, a broken one and misses two (one in a
// missing folder); source/ holds the good copies.
class RepairCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string big(300000, 'b');
    // A vector keeps this order: the list is written in it, the expected reports follow it, and
    // the JSON test finds its files by index, so a new entry belongs at the end or those places
    // shift.
    good = {{"data/ok.pak", "fine"}, {"data/broken.pak", "good broken"}, {"data/missing.pak", "good missing"},
            {"new/deep/file.pak", big}};
    // The comment line must not count as an entry: the reports expect a total of 4, one for each
    // element of `good`.
    std::string list = "// a list\r\n";
    for (const auto& [path, content] : good) {
      list += path + "=" + Digest(content) + "\r\n";
      dir.Write("source/" + path, content);
    }
    listPath = Utf8(dir.Write("game/list.txt", list));
    dir.Write("game/data/ok.pak", "fine");
    dir.Write("game/data/broken.pak", "damaged");
  }

  // Packs the whole of `good` in memory and returns the path of the written pack. The file name is
  // fixed, so a second call in one test replaces the first pack.
  std::string MakePack(std::uint16_t flags, bool compress) {
    pack::PackWriteOptions options;
    options.flags = flags;
    // The password is set only with the flag. It must stay equal to the one that the encrypted
    // test supplies through the environment and right.txt.
    if ((flags & pack::kFlagEncrypted) != 0) options.password = u"s3cret";
    pack::PackWriter writer(options);
    for (const auto& [path, content] : good) {
      std::u16string name = text::Utf8ToUtf16(path);
      // Pack names use backslashes here, so "new/deep/file.pak" is stored as "new\deep\file.pak"
      // while `good` keeps forward slashes for the disk paths.
      for (char16_t& c : name) c = c == u'/' ? u'\\' : c;
      writer.Add({.name = name, .content = Bytes(content), .compress = compress});
    }
    std::vector<std::uint8_t> bytes;
    // ASSERT_TRUE needs a function returning void, so a failed build is only recorded here and the
    // test goes on with whatever `bytes` holds.
    EXPECT_TRUE(writer.Build(bytes)) << writer.Error();
    return Utf8(dir.Write("repair.qpk", bytes));
  }

  // Expects a run that started from the state SetUp leaves. data/ok.pak was intact, so it gets no
  // line of its own but still counts in the result: 1 intact and 3 repaired give OK: 4.
  void ExpectRepaired(const CliRun& run, const std::string& what) {
    EXPECT_EQ(run.code, 0) << what << "\n" << run.err;
    EXPECT_EQ(run.out,
              "[REPAIRED]  data\\broken.pak\n"
              "[REPAIRED]  data\\missing.pak\n"
              "[REPAIRED]  new\\deep\\file.pak\n"
              "\n"
              "[Repair] 3 repaired, 0 not repaired\n"
              "[Result] OK: 4  /  Broken: 0  /  Not Found: 0  /  Total: 4\n")
        << what;
    for (const auto& [path, content] : good) EXPECT_EQ(dir.Read("game/" + path), content) << what << " " << path;
    // The contents alone would not show a stray file, so the whole tree is compared too.
    EXPECT_EQ(Tree(dir.Path() / "game"), kRepairedTree) << what;
  }

  // Holds folders as well as files: "new/" and "new/deep/" do not exist after SetUp and must be
  // made by the repair.
  const std::set<std::string> kRepairedTree = {"list.txt",        "data/", "data/ok.pak", "data/broken.pak",
                                               "data/missing.pak", "new/",  "new/deep/",   "new/deep/file.pak"};
  // GoogleTest makes a new fixture object for each test, so what one test changes below this
  // folder does not reach the next.
  test::TempDir dir;
  std::vector<std::pair<std::string, std::string>> good;
  std::string listPath;
};

TEST_F(RepairCommandTest, FromAFolder) {
  ExpectRepaired(RunCli({"repair", listPath, "--from", Utf8(dir.Join("source")), "--jobs", "2"}), "folder");
  // Run again: nothing needs repair.
  const CliRun again = RunCli({"repair", listPath, "--from", Utf8(dir.Join("source"))});
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(again.out,
            "\n[Repair] 0 repaired, 0 not repaired\n[Result] OK: 4  /  Broken: 0  /  Not Found: 0  /  Total: 4\n");
}

TEST_F(RepairCommandTest, FromAPlainPack) {
  ExpectRepaired(RunCli({"repair", listPath, "--from", MakePack(0, false)}), "plain pack");
}

TEST_F(RepairCommandTest, FromACompressedPack) {
  ExpectRepaired(RunCli({"repair", listPath, "--from", MakePack(0, true)}), "compressed pack");
}

// The steps build on each other: two refused runs must leave the damaged files alone, so that the
// run with the environment's password still finds 3 to repair. The tree is then damaged again for
// the password file.
TEST_F(RepairCommandTest, FromAnEncryptedPack) {
  const std::string packPath = MakePack(pack::kFlagEncrypted | pack::kFlagIndexEncrypted, false);
  const std::string wrong = Utf8(dir.Write("wrong.txt", "not it\n"));
  const CliRun refused = RunCli({"repair", listPath, "--from", packPath, "--password-file", wrong});
  EXPECT_EQ(refused.code, 2);
  // The whole message is compared. One wording covers both a wrong password and a damaged pack.
  EXPECT_EQ(refused.err, "orvex repair: the source cannot be opened: cannot open '" + packPath +
                             "': wrong password, or the pack is damaged\n");
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(dir.Read("game/data/broken.pak"), "damaged");

  // No password file and nothing else to ask: refused before anything is written.
  CliIo io;
  std::string err;
  io.writeOut = [](std::string_view) {};
  io.writeErr = [&](std::string_view s) { err += s; };
  const std::vector<std::u16string> args = {u"repair", text::Utf8ToUtf16(listPath), u"--from",
                                            text::Utf8ToUtf16(packPath)};
  // `args` starts with the command word, which RunRepairCommand does not take, so subspan(1)
  // passes only the list path, "--from" and the pack path.
  EXPECT_EQ(RunRepairCommand(std::span(args).subspan(1), io, QpkEnvironment {}), 2);
  EXPECT_NE(err.find("is encrypted and a password is needed"), std::string::npos) << err;

  // The password from the environment, then from a file.
  QpkEnvironment env;
  // Fills `value` for whatever name is asked but returns true for QPK_PASSWORD alone, so the
  // result, not the string, tells whether the variable is set.
  env.getEnv = [](std::u16string_view name, std::u16string& value) {
    value = u"s3cret";
    return name == u"QPK_PASSWORD";
  };
  std::string out;
  // Replaces the callback that discarded output, as this run's report is checked.
  io.writeOut = [&](std::string_view s) { out += s; };
  EXPECT_EQ(RunRepairCommand(std::span(args).subspan(1), io, env), 0);
  EXPECT_NE(out.find("[Repair] 3 repaired, 0 not repaired"), std::string::npos) << out;

  // Undoes the previous repair. Without this the next run would find 4 intact files and report 0
  // repaired, and ExpectRepaired would fail.
  fs::remove_all(dir.Path() / "game" / "new");
  fs::remove(dir.Path() / "game" / "data" / "missing.pak");
  dir.Write("game/data/broken.pak", "damaged");
  // The pack's password has no line ending, so this run can succeed only if the trailing "\r\n" is
  // not taken as part of it.
  const std::string right = Utf8(dir.Write("right.txt", "s3cret\r\n"));
  ExpectRepaired(RunCli({"repair", listPath, "--from", packPath, "--password-file", right}), "encrypted pack");
}

// Leaves one good copy of the three needed. The result then counts ok.pak and missing.pak as OK,
// broken.pak as still broken and file.pak as not found, and the partial success exits with 1.
TEST_F(RepairCommandTest, WrongCopiesAreLeftUnused) {
  dir.Write("source/data/broken.pak", "not the listed content");
  fs::remove_all(dir.Path() / "source" / "new");
  const CliRun run = RunCli({"repair", listPath, "--from", Utf8(dir.Join("source"))});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out,
            "[NOT REPAIRED] data\\broken.pak\n"
            "  the source differs from the list\n"
            "[REPAIRED]  data\\missing.pak\n"
            "[NOT REPAIRED] new\\deep\\file.pak\n"
            "  no source file\n"
            "\n"
            "[Repair] 1 repaired, 2 not repaired\n"
            "[Result] OK: 2  /  Broken: 1  /  Not Found: 1  /  Total: 4\n");
  EXPECT_EQ(dir.Read("game/data/broken.pak"), "damaged");
  // "new/" is absent: no folder may be made for a file that has no source.
  EXPECT_EQ(Tree(dir.Path() / "game"),
            (std::set<std::string> {"list.txt", "data/", "data/ok.pak", "data/broken.pak", "data/missing.pak"}));
}

// The result line counts the disk as it is, not as it would be: 2 files could be repaired, yet it
// still says OK: 1, Broken: 1, Not Found: 2, and the exit code is 1.
TEST_F(RepairCommandTest, DryRunWritesNothing) {
  dir.Write("source/data/missing.pak", "a wrong copy");
  const std::set<std::string> before = Tree(dir.Path() / "game");
  const CliRun run = RunCli({"repair", listPath, "--from", Utf8(dir.Join("source")), "--dry-run"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out,
            "[WOULD REPAIR] data\\broken.pak\n"
            "[NOT REPAIRED] data\\missing.pak\n"
            "  the source differs from the list\n"
            "[WOULD REPAIR] new\\deep\\file.pak\n"
            "\n"
            "[Repair] 2 would be repaired, 1 not repaired (dry run: nothing written)\n"
            "[Result] OK: 1  /  Broken: 1  /  Not Found: 2  /  Total: 4\n");
  EXPECT_EQ(Tree(dir.Path() / "game"), before);
  EXPECT_EQ(dir.Read("game/data/broken.pak"), "damaged");
}

TEST_F(RepairCommandTest, EntriesLeavingTheFolderAreNeverWritten) {
  const std::string content = "planted";
  // Both planted copies match their listed digests, so the refusal must come from the path and not
  // from an absent or differing source.
  dir.Write("deep/escaped.pak", content);  // what "..\escaped.pak" names in the source
  dir.Write("deep/source/aux.pak", content);
  // Replaces the fixture's list at the same path, so `listPath` now names these two entries. The
  // damaged broken.pak is no longer listed and must stay as it is.
  dir.Write("game/list.txt", "../escaped.pak=" + Digest(content) + "\r\naux.pak=" + Digest(content) + "\r\n");
  const CliRun run = RunCli({"repair", listPath, "--from", Utf8(dir.Join("deep/source"))});
  EXPECT_EQ(run.code, 1);
  // Windows opens "aux.pak" as a device, which verify finds broken; elsewhere it is missing.
  EXPECT_EQ(run.out.substr(0, run.out.find("[Result]")),
            "[NOT REPAIRED] ..\\escaped.pak\n"
            "  the path leaves the folder\n"
            "[NOT REPAIRED] aux.pak\n"
            "  the path leaves the folder\n"
            "\n"
            "[Repair] 0 repaired, 2 not repaired\n");
  // This is where "..\escaped.pak" would land when taken from game/.
  EXPECT_FALSE(fs::exists(dir.Path() / "escaped.pak"));
  EXPECT_EQ(Tree(dir.Path() / "game"), (std::set<std::string> {"list.txt", "data/", "data/ok.pak", "data/broken.pak"}));
}

TEST_F(RepairCommandTest, ATargetThatCannotBeReplacedIsReportedAndKept) {
  // The file has to go first, since a folder cannot be made under a name that a file holds. The
  // folder inside keeps the target from being empty.
  fs::remove(dir.Path() / "game" / "data" / "broken.pak");
  dir.MakeFolder("game/data/broken.pak/inside");
  const CliRun run = RunCli({"repair", listPath, "--from", Utf8(dir.Join("source"))});
  EXPECT_EQ(run.code, 1);
  // rfind with position 0 tests for a prefix. The text after "cannot write: " is left open, as it
  // depends on the system.
  EXPECT_EQ(run.out.rfind("[NOT REPAIRED] data\\broken.pak\n  cannot write: ", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("[Repair] 2 repaired, 1 not repaired\n[Result] OK: 3  /  Broken: 1"), std::string::npos)
      << run.out;
  EXPECT_TRUE(fs::is_directory(dir.Path() / "game" / "data" / "broken.pak" / "inside"));
}

// Two entries naming one file: the file is written once and counts as
// repaired for both, whichever entry's result the threads deliver first.
TEST_F(RepairCommandTest, EntriesNamingOneFileGiveTheSameOutputForEveryThreadCount) {
  const std::string content = "the one file";
  dir.Write("source/one.pak", content);
  // On POSIX systems "sub/../one.pak" resolves only while "sub" exists, so the folder is needed
  // for both entries to name the same file.
  dir.MakeFolder("game/sub");
  struct Row {
    const char* name;
    std::string list;
    int code;
    std::string out;
  };
  // In the second row the file can satisfy only one entry. It ends up with the content the first
  // one lists, so the other, which wants the digest of "another", counts as broken: OK: 1, Broken:
  // 1, exit code 1.
  const Row rows[] = {
      {"the same digest",
       "one.pak=" + Digest(content) + "\r\nsub/../one.pak=" + Digest(content) + "\r\n", 0,
       "[REPAIRED]  one.pak\n"
       "[REPAIRED]  sub\\..\\one.pak\n"
       "\n"
       "[Repair] 2 repaired, 0 not repaired\n"
       "[Result] OK: 2  /  Broken: 0  /  Not Found: 0  /  Total: 2\n"},
      {"another digest",
       "one.pak=" + Digest(content) + "\r\nsub/../one.pak=" + Digest("another") + "\r\n", 1,
       "[REPAIRED]  one.pak\n"
       "[NOT REPAIRED] sub\\..\\one.pak\n"
       "  another entry of the list names this file and put it back\n"
       "\n"
       "[Repair] 1 repaired, 1 not repaired\n"
       "[Result] OK: 1  /  Broken: 1  /  Not Found: 0  /  Total: 2\n"},
  };
  for (const Row& row : rows) {
    const std::string list = Utf8(dir.Write("game/one.txt", row.list));
    for (const std::string jobs : {"1", "2", "3"}) {
      // Each run needs the file missing again. One left from the previous thread count would
      // already be intact and get no [REPAIRED] line.
      fs::remove(dir.Path() / "game" / "one.pak");
      const CliRun run = RunCli({"repair", list, "--from", Utf8(dir.Join("source")), "--jobs", jobs});
      EXPECT_EQ(run.code, row.code) << row.name << ", --jobs " << jobs;
      EXPECT_EQ(run.out, row.out) << row.name << ", --jobs " << jobs;
      EXPECT_EQ(dir.Read("game/one.pak"), content) << row.name;
    }
  }
}

TEST_F(RepairCommandTest, JsonReportCarriesEachRepair) {
  dir.Write("source/data/broken.pak", "not the listed content");
  const CliRun run = RunCli({"repair", listPath, "--from", Utf8(dir.Join("source")), "--json", "-"});
  EXPECT_EQ(run.code, 1);
  // The last argument turns exceptions off: bad input gives a discarded value, which the next
  // check reports together with the text.
  const nlohmann::json report = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_FALSE(report.is_discarded()) << run.out;
  EXPECT_EQ(report["source"], Utf8(dir.Join("source")));
  EXPECT_EQ(report["dryRun"], false);
  const auto& files = report["files"];
  // Stops the test here on a wrong size, because the checks below index the array without a bounds
  // check.
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0]["status"], "ok");
  EXPECT_FALSE(files[0].contains("repair"));
  EXPECT_EQ(files[1]["status"], "broken");
  EXPECT_EQ(files[1]["repair"]["outcome"], "not repaired");
  EXPECT_EQ(files[1]["repair"]["reason"], "the source differs from the list");
  // The status is the one after the repair: missing.pak was absent before the run and is "ok"
  // here. Only the "repair" object shows that it was put back, with a null reason.
  EXPECT_EQ(files[2]["status"], "ok");
  EXPECT_EQ(files[2]["repair"]["outcome"], "repaired");
  EXPECT_TRUE(files[2]["repair"]["reason"].is_null());
  EXPECT_EQ(report["counts"]["ok"], 3);
}

TEST_F(RepairCommandTest, RefusalsExitTwoAndWriteNothing) {
  const std::string source = Utf8(dir.Join("source"));
  const std::string notAPack = Utf8(dir.Write("notapack.qpk", "just text"));
  // `says` is a part of the expected error text, not the whole of it.
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{"repair", listPath}, "--from SOURCE is needed"},
      {{"repair", "--from", source}, "no LIST given"},
      {{"repair", listPath, "--from"}, "--from needs a folder or a pack"},
      {{"repair", listPath, "--from", source, "--jobs", "0"}, "--jobs: '0' is no whole number"},
      {{"repair", listPath, "--from", source, "--password", "x"}, "unknown option '--password'"},
      {{"repair", Utf8(dir.Join("game/none.txt")), "--from", source}, "cannot be read"},
      {{"repair", listPath, "--from", Utf8(dir.Join("nowhere"))}, "cannot be found"},
      {{"repair", listPath, "--from", notAPack}, "is not a pack archive"},
      {{"repair", listPath, "--from", source, "--json", Utf8(dir.Join("no/such/folder/r.json"))},
       "cannot write the report"},
      // A mistyped base must not receive a whole new install.
      {{"repair", listPath, "--from", source, "--base", Utf8(dir.Join("game/dta"))},
       "the base folder '" + Utf8(dir.Join("game/dta")) +
           "' does not exist; add --create-base to make it and put every listed file there\n"},
      {{"repair", listPath, "--from", source, "--base", Utf8(dir.Join("game/dta")), "--create-base", "--dry-run"},
       "the base folder '" + Utf8(dir.Join("game/dta")) +
           "' does not exist; a run without --dry-run and with --create-base makes it\n"},
      // Nothing is made before the source opens.
      {{"repair", listPath, "--from", Utf8(dir.Join("nowhere")), "--base", Utf8(dir.Join("game/dta")),
        "--create-base"},
       "cannot be found"},
      {{"repair", listPath, "--from", source, "--base", listPath},
       "the base folder '" + listPath + "' is no folder"},
  };
  // One snapshot serves the whole table, since no case may change the folder. A difference after
  // the loop shows that some case wrote, but not which one.
  const std::set<std::string> before = Tree(dir.Path() / "game");
  for (const Case& c : cases) {
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.code, 2) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.says << "\n" << run.err;
    EXPECT_EQ(run.out, "") << c.says;
  }
  EXPECT_EQ(Tree(dir.Path() / "game"), before);
}

// A deleted install comes back in one step with --create-base.
TEST_F(RepairCommandTest, CreateBaseRestoresADeletedInstall) {
  // Neither "gone" nor "install" exists, so two levels must be made. The list stays in game/ and
  // only --base points here.
  const std::string gone = Utf8(dir.Join("gone/install"));
  const CliRun run = RunCli({"repair", listPath, "--from", Utf8(dir.Join("source")), "--base", gone, "--create-base"});
  EXPECT_EQ(run.code, 0) << run.err;
  for (const auto& [path, content] : good) EXPECT_EQ(dir.Read("gone/install/" + path), content) << path;
  // All 4 count as put back, not 3 as in the other tests, because the new base has no intact
  // ok.pak either.
  EXPECT_EQ(run.err, "All 4 files are intact now: 4 were put back.\n");
}

// With the report on standard output, the reasons are there, not "above".
TEST_F(RepairCommandTest, ClosingSentenceOfAJsonRunPointsToTheReport) {
  // The source folder exists but is empty, so the run is not refused. Each repair fails instead,
  // which leaves the 1 broken and 2 missing files of SetUp.
  const CliRun run = RunCli({"repair", listPath, "--from", Utf8(dir.MakeFolder("empty source")), "--json", "-"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "1 file is still broken and 2 are still missing: see the reasons in the report.\n");
  EXPECT_NE(run.out.find("\"reason\""), std::string::npos) << run.out;
}

}  // namespace
}  // namespace orvex::cli
