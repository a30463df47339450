// The decision and the write for one listed file, from a folder and from
// plain, compressed and encrypted packs: used only when it matches, written
// in one step, never outside the base folder, nothing left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>

#include "repair/repair_text.h"
#include "repair/test_seam.h"
#include "repair_layout.h"

namespace orvex::repair::test {
namespace {

namespace fs = std::filesystem;

// Puts listed files through a repair in a temporary folder and checks the outcome, the bytes on
// disk and the names left behind. A test fills a RepairLayout with sources, targets and list
// entries, opens the source, builds an EntryRepairer and then asks for entries by their index. The
// sources must be laid out before the source is opened, because a pack is built at that moment
// from the files known so far. Single entries go through RepairLayout::Repair, which verifies
// first; the batch tests feed Add and then call Finish, and collect results through a sink. The
// table of cases runs once per source kind, for a real run and a dry run.
constexpr char kMissing[] = "\x01(missing)";

// One row of the table. The defaults stand for absence: a row without `after` expects no file at
// the target, and a row that sets `target` to kMissing has nothing written there beforehand.
struct Case {
  const char* name;
  std::string path;                   // as listed
  std::string target = kMissing;      // on disk before
  std::optional<std::string> source;  // the source's copy
  RepairOutcome outcome;
  std::string after = kMissing;  // on disk afterwards
};

// 1,048,576 + 4,321 = 1,052,897 bytes, so the content does not end on a round block size. It is
// built anew on every call, and the tests rely on equal bytes each time.
std::string Good() { return Text(orvex::test::PatternBytes((1 << 20) + 4321, 3)); }

// The position of a row is also the index of its list entry. A new row that leaves a file or
// folder in "game" must be added to the expected tree in DecisionAndResultPerEntry too.
std::vector<Case> Cases() {
  const std::string good = Good();
  return {
      {"broken, source matches", "data/a.pak", "broken", good, RepairOutcome::kRepaired, good},
      {"missing, source matches", "data/b.pak", kMissing, good, RepairOutcome::kRepaired, good},
      {"missing folders are made", "new/deep/c.pak", kMissing, good, RepairOutcome::kRepaired, good},
      {"other letter case in the source", "data/Case.pak", "broken", good, RepairOutcome::kRepaired, good},
      {"no source file", "data/d.pak", "broken", std::nullopt, RepairOutcome::kNoSource, "broken"},
      {"no source, no folder made", "none/e.pak", kMissing, std::nullopt, RepairOutcome::kNoSource},
      {"source differs", "data/f.pak", "broken", "not it", RepairOutcome::kSourceDiffers, "broken"},
      {"source differs, folder taken back", "made/g.pak", kMissing, "not it", RepairOutcome::kSourceDiffers},
      {"source is a prefix", "data/h.pak", "broken", good.substr(0, 1000), RepairOutcome::kSourceDiffers, "broken"},
      {"climbs out", "../outside.pak", kMissing, good, RepairOutcome::kLeavesFolder},
      {"climbs out in the middle", "data/../../outside.pak", kMissing, good, RepairOutcome::kLeavesFolder},
      {"device name", "data/aux.pak", kMissing, good, RepairOutcome::kLeavesFolder},
      {"drive path", "C:/windows/x.pak", kMissing, good, RepairOutcome::kLeavesFolder},
      {"network path", "\\\\server\\share\\x.pak", kMissing, good, RepairOutcome::kLeavesFolder},
  };
}

// The layout and the archive live as long as one test run. The source returned for a pack points
// at `archive`, so the archive has to be a member and not a local of the helper that opens it.
class EntryRepairTest : public testing::TestWithParam<SourceKind> {
 protected:
  // Lays out every case, lists them all with the good content's digest.
  void LayOut(const std::vector<Case>& cases) {
    // Appends one entry for every case without skipping, which keeps case i and entry i together
    // for RepairEach.
    for (const Case& c : cases) {
      // A missing target writes nothing, not even its parent folder, so "new/deep/c.pak" starts
      // with no "new" at all.
      if (c.target != kMissing) layout.Target(c.path, c.target);
      // The source's name differs in letter case only where the case says so.
      if (c.source && c.path.find("Case") != std::string::npos) layout.Source("data/case.pak", *c.source);
      else if (c.source && c.outcome != RepairOutcome::kLeavesFolder) layout.Source(c.path, *c.source);
      // The list gets backslashes while the files on disk are laid out with slashes: "data/a.pak"
      // is listed as data\a.pak. The climbing and drive paths are converted in the same way.
      std::u16string path = text::Utf8ToUtf16(c.path);
      for (char16_t& ch : path) ch = ch == u'/' ? u'\\' : ch;
      // The digest is that of the good content in every row, also where the source holds "not it";
      // that mismatch is what makes the source differ.
      layout.list.entries.push_back({path, verify::ExpectedDigest(Bytes(Good()))});
    }
  }
  // Repairs every case in list order and hands each result to `check`. Folder
  // sources find another letter case only where the file system folds case.
  template <typename Check>
  void RepairEach(const std::vector<Case>& cases, bool dryRun, Check check) {
    // Packs are built here from the files registered so far, so a call to layout.Source after this
    // point would not reach them.
    const RepairSource source = layout.Open(GetParam(), archive);
    EntryRepairer repairer(layout.list, layout.Base(), source, dryRun);
    for (std::size_t i = 0; i < cases.size(); ++i) {
#ifndef _WIN32
      // The skipped case is still checked from packs. Its broken target was laid out anyway, so
      // data/Case.pak belongs to the expected tree even when the repair is not run.
      if (GetParam() == SourceKind::kFolder && cases[i].path.find("Case") != std::string::npos) continue;
#endif
      check(cases[i], layout.Repair(repairer, i));
    }
  }
  // Members are destroyed in reverse order: the archive goes first, then the layout whose
  // temporary folder holds the pack file.
  RepairLayout layout;
  pack::PackArchive archive;
};

TEST_P(EntryRepairTest, DecisionAndResultPerEntry) {
  const std::vector<Case> cases = Cases();
  LayOut(cases);
  // LayOut gives the escaping rows no source. Without this copy a repairer that ignored the climb
  // could stop at a missing source, and the check for outside.pak would prove little. It has to
  // come before RepairEach, which builds the pack.
  layout.Source("../outside.pak", Good());  // the source has what the climbing entries name
  RepairEach(cases, false, [&](const Case& c, const RepairResult& result) {
    EXPECT_EQ(result.outcome, c.outcome) << c.name << " / " << Name(GetParam());
    // An escaping path is not followed to look at its target, since it may lead outside the
    // temporary folder. The outcome, the outside.pak check and the tree cover these rows.
    if (c.outcome != RepairOutcome::kLeavesFolder) {
      const fs::path target = layout.dir.Path() / "game" / c.path;
      const std::string after = fs::exists(target) ? layout.dir.Read("game/" + c.path) : kMissing;
      // Compared as a plain condition so that a failure prints the case and the source kind, not a
      // megabyte of content.
      EXPECT_TRUE(after == c.after) << c.name << " / " << Name(GetParam());
    }
    // The verification result after the repair is OK exactly when the file was replaced; a refused
    // or failed repair must not carry an OK one.
    EXPECT_EQ(result.after.IsOk(), c.outcome == RepairOutcome::kRepaired) << c.name;
  });
  // Both climbing rows lead here: game/../outside.pak and game/data/../../outside.pak are the same
  // file beside "game".
  EXPECT_FALSE(fs::exists(layout.dir.Path() / "outside.pak"));
  // Only the repaired files and the folders they needed: no temporary file, no folder of a failed repair.
  const std::set<std::string> expected = {"data/",      "data/a.pak", "data/b.pak", "data/Case.pak",
                                          "data/d.pak", "data/f.pak", "data/h.pak", "new/",
                                          "new/deep/",  "new/deep/c.pak"};
  // The folders "none" and "made" must be absent, while d, f and h are present because their
  // broken files were kept.
  EXPECT_EQ(Tree(layout.dir.Path() / "game"), expected) << Name(GetParam());
}

// Uses the same rows as the real run and changes one expectation: kRepaired becomes kWouldRepair.
// The refusals must come out the same.
TEST_P(EntryRepairTest, DryRunChecksTheSourceAndWritesNothing) {
  const std::vector<Case> cases = Cases();
  LayOut(cases);
  // Taken after LayOut, so it holds the laid out targets. Packs are written beside "game" and do
  // not disturb the comparison.
  const std::set<std::string> before = Tree(layout.dir.Path() / "game");
  RepairEach(cases, true, [&](const Case& c, const RepairResult& result) {
    const RepairOutcome expected = c.outcome == RepairOutcome::kRepaired ? RepairOutcome::kWouldRepair : c.outcome;
    EXPECT_EQ(result.outcome, expected) << c.name << " / " << Name(GetParam());
    EXPECT_FALSE(result.after.IsOk()) << c.name;
  });
  EXPECT_EQ(Tree(layout.dir.Path() / "game"), before);
  // The tree compares names alone, so the content of one repairable file is read as well.
  EXPECT_EQ(layout.dir.Read("game/data/a.pak"), "broken");
}

INSTANTIATE_TEST_SUITE_P(Sources, EntryRepairTest,
                         testing::Values(SourceKind::kFolder, SourceKind::kPack, SourceKind::kCompressedPack,
                                         SourceKind::kEncryptedPack));

// With a read size, the candidate is checked on its first bytes, as the entry
// is, and then copied whole.
TEST(EntryRepairReadSize, PrefixDecidesAndTheWholeFileIsCopied) {
  RepairLayout layout;
  const std::string good = Good();
  // The first 1,024 bytes equal the good content and 12 others follow, giving 1,036 bytes. The
  // whole file would not match the good digest, but its checked prefix does.
  const std::string sameStart = good.substr(0, 1024) + "another tail";
  layout.Source("same-start.pak", sameStart);
  // Same length as the good content with a changed first byte, so the difference lies inside the
  // checked prefix.
  layout.Source("other-start.pak", "X" + good.substr(1));
  // At 100 bytes this file ends before the read size, so its listed digest covers the file as a
  // whole.
  layout.Source("short.pak", good.substr(0, 100));
  layout.list.readSize = 1024;
  const std::u16string prefixDigest = verify::ExpectedDigest(Bytes(good), 1024);
  layout.list.entries = {{u"same-start.pak", prefixDigest},
                         {u"other-start.pak", prefixDigest},
                         {u"short.pak", verify::ExpectedDigest(Bytes(good.substr(0, 100)))}};
  pack::PackArchive unused;
  const RepairSource source = layout.Open(SourceKind::kFolder, unused);
  // The dry run comes first because the real run replaces the files, after which the entries would
  // verify as OK and leave nothing to decide.
  for (const bool dryRun : {true, false}) {
    EntryRepairer repairer(layout.list, layout.Base(), source, dryRun);
    EXPECT_EQ(layout.Repair(repairer, 0).outcome, dryRun ? RepairOutcome::kWouldRepair : RepairOutcome::kRepaired);
    EXPECT_EQ(layout.Repair(repairer, 1).outcome, RepairOutcome::kSourceDiffers);
    EXPECT_EQ(layout.Repair(repairer, 2).outcome, dryRun ? RepairOutcome::kWouldRepair : RepairOutcome::kRepaired);
  }
  // All 1,036 bytes must arrive; a copy cut off at the read size would have 1,024.
  EXPECT_EQ(layout.dir.Read("game/same-start.pak"), sameStart);
  EXPECT_EQ(layout.dir.Read("game/short.pak"), good.substr(0, 100));
  EXPECT_FALSE(fs::exists(layout.dir.Path() / "game" / "other-start.pak"));
}

TEST(EntryRepairWrite, AFolderInTheTargetsPlaceIsReportedAndKept) {
  RepairLayout layout;
  layout.Source("data/x.pak", "content");
  // The source matches the digest, so the folder at the target is the one thing that stops this
  // repair.
  layout.dir.MakeFolder("game/data/x.pak");
  layout.list.entries = {{u"data\\x.pak", verify::ExpectedDigest(Bytes("content"))}};
  pack::PackArchive unused;
  EntryRepairer repairer(layout.list, layout.Base(), layout.Open(SourceKind::kFolder, unused), false);
  const RepairResult result = layout.Repair(repairer, 0);
  EXPECT_EQ(result.outcome, RepairOutcome::kCannotWrite);
  EXPECT_FALSE(result.reason.empty());
  EXPECT_EQ(RepairLines(u"data\\x.pak", result).at(1), u"  cannot write: " + text::Utf8ToUtf16(result.reason));
  EXPECT_TRUE(fs::is_directory(layout.dir.Path() / "game" / "data" / "x.pak"));
  EXPECT_EQ(Tree(layout.dir.Path() / "game"), (std::set<std::string> {"data/", "data/x.pak/"}));
}

// A broken file that may not be written (copied from a disc, say) is
// replaced when its folder allows it, and the new copy stays read-only.
TEST(EntryRepairWrite, AReadOnlyFileIsReplacedAndStaysReadOnly) {
  RepairLayout layout;
  layout.Source("data/ro.pak", "content");
  layout.Target("data/ro.pak", "broken");
  const fs::path target = layout.dir.Path() / "game" / "data" / "ro.pak";
  constexpr fs::perms kWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  // Has to follow layout.Target, which writes the broken file. Write access is taken from owner,
  // group and others alike.
  fs::permissions(target, kWrite, fs::perm_options::remove);
  layout.list.entries = {{u"data\\ro.pak", verify::ExpectedDigest(Bytes("content"))}};
  pack::PackArchive unused;
  for (const bool dryRun : {true, false}) {
    // The dry run must leave the file broken and read-only, so that the real run in the second
    // round meets the same state.
    EntryRepairer repairer(layout.list, layout.Base(), layout.Open(SourceKind::kFolder, unused), dryRun);
    const RepairResult result = layout.Repair(repairer, 0);
    EXPECT_EQ(result.outcome, dryRun ? RepairOutcome::kWouldRepair : RepairOutcome::kRepaired) << result.reason;
  }
  EXPECT_EQ(layout.dir.Read("game/data/ro.pak"), "content");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::owner_write, fs::perms::none) << "still read-only";
  EXPECT_EQ(Tree(layout.dir.Path() / "game"), (std::set<std::string> {"data/", "data/ro.pak"}));
  // Windows refuses by default to delete a read-only file, so write access is given back before
  // the temporary folder is cleared.
  fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
}

// "." and ".." inside a listed path: the file is written where the path
// leads, and a repair that fails takes back every folder made for it.
TEST(EntryRepairWrite, DotsInAPathLeaveNoFolderBehind) {
  RepairLayout layout;
  struct Row {
    std::u16string listed;
    std::string source;  // where the path leads
    bool matches;
  };
  // In the third row "." stays in x and ".." steps back out of y, so x\.\y\..\z\h.pak leads to
  // x/z/h.pak. The failing rows must leave neither x, y nor z; in the second row new2 is named but
  // left again.
  const Row rows[] = {
      {u"new\\.\\f.pak", "new/f.pak", false},
      {u"new2\\..\\g.pak", "g.pak", false},
      {u"x\\.\\y\\..\\z\\h.pak", "x/z/h.pak", false},
      {u"ok\\.\\i.pak", "ok/i.pak", true},
  };
  const std::string content = "content";
  for (const Row& row : rows) {
    // The source file lies under the resolved path, so a wrong resolution shows up as kNoSource in
    // place of the expected outcome.
    layout.Source(row.source, row.matches ? content : "not it");
    layout.list.entries.push_back({row.listed, verify::ExpectedDigest(Bytes(content))});
  }
  pack::PackArchive unused;
  EntryRepairer repairer(layout.list, layout.Base(), layout.Open(SourceKind::kFolder, unused), false);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(layout.Repair(repairer, i).outcome,
              rows[i].matches ? RepairOutcome::kRepaired : RepairOutcome::kSourceDiffers)
        << text::Utf16ToUtf8(rows[i].listed);
  }
  // The three failing rows run before the matching one, so anything they left would still be here.
  EXPECT_EQ(Tree(layout.dir.Path() / "game"), (std::set<std::string> {"ok/", "ok/i.pak"}));
}

// A dry run meets what the real run meets short of writing, and says so in
// the same words: the outcome never changes between the two.
TEST(EntryRepairWrite, DryRunAndRealRunAgree) {
  // `layOut` puts the obstacle into a fresh layout. `outcome` is that of the real run, and
  // `reason` must hold for both runs.
  struct Row {
    const char* name;
    std::string listed;
    std::function<void(RepairLayout&)> layOut;
    RepairOutcome outcome;  // of the real run
    std::u16string reason;
  };
  const Row rows[] = {
      {"a folder where the file should be", "data/x.pak",
       [](RepairLayout& l) { l.dir.MakeFolder("game/data/x.pak/inside"); }, RepairOutcome::kCannotWrite,
       u"cannot write: a folder stands where the file should be"},
      {"a file where a folder should be", "data/y.pak", [](RepairLayout& l) { l.Target("data", "a file"); },
       RepairOutcome::kCannotWrite, u"cannot write: a file stands where a folder should be"},
      {"a file where a folder to be made should be", "f/g/h.pak", [](RepairLayout& l) { l.Target("f", "a file"); },
       RepairOutcome::kCannotWrite, u"cannot write: a file stands where a folder should be"},
      {"nothing in the way", "free/z.pak", [](RepairLayout&) {}, RepairOutcome::kRepaired, u""},
      {"no source", "none.pak", [](RepairLayout&) {}, RepairOutcome::kNoSource, u"no source file"},
  };
  const std::string content = "content";
  for (const Row& row : rows) {
    std::map<bool, RepairResult> results;
    std::map<bool, std::set<std::string>> trees;
    // Each run gets its own layout, so that nothing done by one can change what the other meets.
    for (const bool dryRun : {true, false}) {
      RepairLayout layout;
      // Listing a folder that does not exist throws, and the rows without an obstacle would
      // otherwise have no "game" when the first tree is taken.
      layout.dir.MakeFolder("game");
      row.layOut(layout);
      if (row.outcome != RepairOutcome::kNoSource) layout.Source(row.listed, content);
      layout.list.entries = {{text::Utf8ToUtf16(row.listed), verify::ExpectedDigest(Bytes(content))}};
      const std::set<std::string> before = Tree(layout.dir.Path() / "game");
      pack::PackArchive unused;
      EntryRepairer repairer(layout.list, layout.Base(), layout.Open(SourceKind::kFolder, unused), dryRun);
      results[dryRun] = layout.Repair(repairer, 0);
      // A real run that repairs is the one case allowed to change the tree. A real run that fails
      // must leave it as it was, like a dry run.
      if (dryRun || row.outcome != RepairOutcome::kRepaired) {
        EXPECT_EQ(Tree(layout.dir.Path() / "game"), before) << row.name << (dryRun ? " (dry run)" : "");
      }
    }
    const RepairOutcome dryOutcome =
        row.outcome == RepairOutcome::kRepaired ? RepairOutcome::kWouldRepair : row.outcome;
    EXPECT_EQ(results[true].outcome, dryOutcome) << row.name;
    EXPECT_EQ(results[false].outcome, row.outcome) << row.name;
    // Both runs are held to the same text, which is empty for kWouldRepair and kRepaired.
    EXPECT_EQ(ReasonText(results[true]), row.reason) << row.name;
    EXPECT_EQ(ReasonText(results[false]), row.reason) << row.name;
  }
}

TEST(EntryRepairPack, ADamagedEntryIsToldApartFromAMissingOne) {
  RepairLayout layout;
  const std::string content = "the stored entry's content";
  layout.Source("a.pak", content);
  layout.Target("a.pak", "broken");
  layout.list.entries = {{u"a.pak", verify::ExpectedDigest(Bytes(content))}};
  pack::PackArchive archive;
  (void)layout.Open(SourceKind::kPack, archive);
  // The archive was opened just to have the pack built. It is closed before the file under it is
  // rewritten.
  archive.Close();
  // Change one byte of the stored content: its CRC-32 no longer matches.
  std::string packBytes = layout.dir.Read("repair.qpk");
  // The entry is stored uncompressed and unencrypted, so its content can be found as plain bytes
  // in the pack.
  const std::size_t at = packBytes.find(content);
  ASSERT_NE(at, std::string::npos);
  // "the" becomes "The": the length stays the same, so the positions of everything after it in the
  // pack still hold.
  packBytes[at] = 'T';
  const std::u16string packPath = layout.dir.Write("repair.qpk", packBytes);
  // The changed pack still opens, as the damage lies in the content. The source is then put
  // together by hand, because layout.Open would build the pack again and overwrite the change.
  ASSERT_TRUE(archive.Open(packPath, u""));
  // The damage shows only once the whole entry has been copied.
  EntryRepairer repairer(layout.list, layout.Base(), RepairSource {u"", &archive}, false);
  const RepairResult result = layout.Repair(repairer, 0);
  // Neither kNoSource nor kSourceDiffers: the entry is there, but its bytes cannot be relied on.
  EXPECT_EQ(result.outcome, RepairOutcome::kSourceUnreadable);
  EXPECT_EQ(ReasonText(result), u"cannot read the source: the pack entry is damaged");
  EXPECT_EQ(layout.dir.Read("game/a.pak"), "broken");
  EXPECT_EQ(Tree(layout.dir.Path() / "game"), (std::set<std::string> {"a.pak"}));
}

TEST(EntryRepairWrite, CancelLeavesTheTargetAsItWas) {
  RepairLayout layout;
  layout.Source("a.pak", Good());
  layout.Target("a.pak", "broken");
  layout.list.entries = {{u"a.pak", verify::ExpectedDigest(Bytes(Good()))}};
  pack::PackArchive unused;
  EntryRepairer repairer(layout.list, layout.Base(), layout.Open(SourceKind::kFolder, unused), false);
  const std::atomic<bool> cancel {true};
  // The flag is already set when the repair starts, so even a matching source must not replace the
  // broken file.
  repairer.SetCancelFlag(&cancel);
  EXPECT_EQ(layout.Repair(repairer, 0).outcome, RepairOutcome::kCancelled);
  EXPECT_EQ(layout.dir.Read("game/a.pak"), "broken");
  EXPECT_EQ(Tree(layout.dir.Path() / "game"), (std::set<std::string> {"a.pak"}));
}

// A stop that comes while a batch is under way gives up the whole batch: the
// copies already made as well as those not made yet.
// Every target stays as it was, and no temporary file or made folder stays.
int writesBegun = 0;
// The write hook captures nothing and reaches the counter and the flag through these variables.
// The pointer refers to a flag local to one loop round, so it may be used only while that round's
// hook is set.
std::atomic<bool>* batchCancel = nullptr;

TEST(EntryRepairBatch, AStopMidBatchLeavesEveryTargetAsItWas) {
  enum class Stop { kAsTheThirdWriteBegins, kAfterTheSecondCopy };
  for (const Stop stop : {Stop::kAsTheThirdWriteBegins, Stop::kAfterTheSecondCopy}) {
    RepairLayout layout;
    // Two targets are broken and four are missing, and "new" and "new/deep" do not exist yet. A
    // stop therefore has both old files to keep and new folders to take back.
    const std::string paths[] = {"a.pak", "data/b.pak", "data/c.pak", "new/d.pak", "new/deep/e.pak", "f.pak"};
    for (const std::string& path : paths) {
      layout.Source(path, Good());
      std::u16string listed = text::Utf8ToUtf16(path);
      for (char16_t& c : listed) c = c == u'/' ? u'\\' : c;
      layout.list.entries.push_back({listed, verify::ExpectedDigest(Bytes(Good()))});
    }
    layout.Target("a.pak", "broken");
    layout.Target("data/c.pak", "broken");
    const std::set<std::string> before = Tree(layout.dir.Path() / "game");
    pack::PackArchive unused;
    EntryRepairer repairer(layout.list, layout.Base(), layout.Open(SourceKind::kFolder, unused), false);
    std::atomic<bool> cancel {false};
    repairer.SetCancelFlag(&cancel);
    // The counter outlives a round, so it starts again at 0 here; otherwise the third write would
    // be counted wrongly.
    writesBegun = 0;
    batchCancel = &cancel;
    if (stop == Stop::kAsTheThirdWriteBegins) {
      test_seam::SetBeforeWrite([] {
        if (++writesBegun == 3) *batchCancel = true;
      });
    }
    int copiesEnded = 0;
    const verify::ProgressCallback progress = [&](std::uint64_t done, std::uint64_t size) {
      // A call with done >= size marks the end of one copy. The count comes before the test of
      // `stop`, so it runs in both rounds, but it sets the flag in one.
      if (done >= size && ++copiesEnded == 2 && stop == Stop::kAfterTheSecondCopy) cancel = true;
    };
    std::vector<RepairOutcome> outcomes;
    const EntryRepairer::ResultSink sink = [&](std::size_t, RepairResult&& result, bool attempted) {
      EXPECT_TRUE(attempted);
      outcomes.push_back(result.outcome);
    };
    for (std::size_t i = 0; i < std::size(paths); ++i) {
      // Verification gets no progress callback, so copiesEnded counts what the repairer reports
      // and not the reading of targets.
      repairer.Add(i, verify::VerifyListEntry(layout.list, layout.Base(), i, layout.hasher, nullptr), sink, progress);
    }
    // Results may still be held after the last Add, so the outcomes are compared only after
    // Finish.
    repairer.Finish(sink, progress);
    // Cleared before the round's flag goes out of scope. A hook left in place would also count
    // writes in the next round.
    test_seam::SetBeforeWrite(nullptr);
    // Six times kCancelled, including the files whose copies were complete when the stop came.
    EXPECT_EQ(outcomes, std::vector<RepairOutcome>(std::size(paths), RepairOutcome::kCancelled));
    if (stop == Stop::kAfterTheSecondCopy) {
      EXPECT_EQ(copiesEnded, 2) << "two copies made before the stop";
    }
    EXPECT_EQ(Tree(layout.dir.Path() / "game"), before);
    EXPECT_EQ(layout.dir.Read("game/a.pak"), "broken");
    EXPECT_EQ(layout.dir.Read("game/data/c.pak"), "broken");
  }
}

// Checks the wording alone, with results filled in by hand and no files. Only a failed write
// carries its reason into the second line here.
TEST(RepairText, LinesAndSummary) {
  struct Row {
    RepairOutcome outcome;
    std::string reason;
    std::vector<std::u16string> lines;
  };
  const Row rows[] = {
      {RepairOutcome::kRepaired, "", {u"[REPAIRED]  d\\a.pak"}},
      {RepairOutcome::kWouldRepair, "", {u"[WOULD REPAIR] d\\a.pak"}},
      {RepairOutcome::kNoSource, "", {u"[NOT REPAIRED] d\\a.pak", u"  no source file"}},
      {RepairOutcome::kSourceDiffers, "", {u"[NOT REPAIRED] d\\a.pak", u"  the source differs from the list"}},
      {RepairOutcome::kLeavesFolder, "", {u"[NOT REPAIRED] d\\a.pak", u"  the path leaves the folder"}},
      {RepairOutcome::kCannotWrite,
       "Access is denied",
       {u"[NOT REPAIRED] d\\a.pak", u"  cannot write: Access is denied"}},
  };
  for (const Row& row : rows) {
    RepairResult result;
    result.outcome = row.outcome;
    result.reason = row.reason;
    EXPECT_EQ(RepairLines(u"d\\a.pak", result), row.lines) << static_cast<int>(row.outcome);
  }
  // The counts {2, 1} are the same in both calls; the flag changes the wording and adds the note
  // that nothing was written.
  EXPECT_EQ(RepairSummaryLine({2, 1}, false), u"[Repair] 2 repaired, 1 not repaired");
  EXPECT_EQ(RepairSummaryLine({2, 1}, true),
            u"[Repair] 2 would be repaired, 1 not repaired (dry run: nothing written)");
}

// A repaired file whose folder's last entry comes far later in the list (as
// in a list that goes round many folders): the results in between are
// handed on before that entry comes, so a run holds a bounded number of
// them however long the list is.
TEST(EntryRepairBatch, ResultsDoNotWaitForAFolderLastEntry) {
  // Entry 0 is a\first, entries 1 to 6000 are b\f0 to b\f5999, and entry 6001 is a\last, which
  // makes 6,002 in all.
  constexpr std::size_t kBetween = 6000;  // more results than a run holds
  RepairLayout layout;
  layout.Source("a/first", "first");
  layout.list.entries.push_back({u"a\\first", verify::ExpectedDigest(Bytes("first"))});
  const std::u16string empty = verify::ExpectedDigest(Bytes(""));
  for (std::size_t i = 0; i < kBetween; ++i) {
    layout.list.entries.push_back({u"b\\f" + text::Ascii(std::to_string(i)), empty});
  }
  layout.list.entries.push_back({u"a\\last", empty});
  layout.dir.MakeFolder("game");
  pack::PackArchive unused;
  EntryRepairer repairer(layout.list, layout.Base(), layout.Open(SourceKind::kFolder, unused), false);
  std::vector<std::size_t> order;
  const EntryRepairer::ResultSink sink = [&](std::size_t index, RepairResult&&, bool) { order.push_back(index); };
  // The files between are OK: their results are given as a verify run gives them.
  const auto ok = [&](std::size_t index) {
    const verify::HashListEntry& entry = layout.list.entries[index];
    return verify::FileResult {.relativePath = entry.relativePath, .exists = true, .match = true,
                               .expectedDigest = entry.digest, .actualDigest = entry.digest, .readThrough = true};
  };
  // This entry is really verified: its target is missing, so it is the one that needs a repair.
  repairer.Add(0, verify::VerifyListEntry(layout.list, layout.Base(), 0, layout.hasher, nullptr), sink, nullptr);
  for (std::size_t i = 1; i <= kBetween; ++i) repairer.Add(i, ok(i), sink, nullptr);
  // More than 600 results must have reached the sink while a\last is still to come. Holding them
  // until that entry would leave this count too low.
  EXPECT_GT(order.size(), kBetween / 10) << "handed on before the folder's last entry came";
  repairer.Add(kBetween + 1, ok(kBetween + 1), sink, nullptr);
  repairer.Finish(sink, nullptr);
  ASSERT_EQ(order.size(), kBetween + 2);
  // Handing results on early must not change their order: they arrive by rising list index.
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  EXPECT_EQ(layout.dir.Read("game/a/first"), "first");
}

}  // namespace
}  // namespace orvex::repair::test
