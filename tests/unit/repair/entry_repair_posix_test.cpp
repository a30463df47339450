// POSIX: a link on the way that leads out of the base folder is never
// written through; one that stays inside is.
#include <gtest/gtest.h>

#include <algorithm>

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
  struct Case {
    std::u16string path;
    RepairOutcome outcome;
  };
  const Case cases[] = {
      {u"out\\a.pak", RepairOutcome::kLeavesFolder},
      {u"out\\new\\deep\\a.pak", RepairOutcome::kLeavesFolder},
      {u"file.pak", RepairOutcome::kLeavesFolder},
      {u"in\\a.pak", RepairOutcome::kRepaired},
  };
  for (const Case& c : cases) {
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

}  // namespace
}  // namespace orvex::repair::test
