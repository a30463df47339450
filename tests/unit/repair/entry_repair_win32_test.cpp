// Windows: a target held open without sharing is reported with the system's
// reason and left as it was, with no temporary file beside it.
#include <windows.h>

#include <gtest/gtest.h>

#include "repair/repair_text.h"
#include "repair_layout.h"

namespace orvex::repair::test {
namespace {

TEST(EntryRepairWin32, TargetHeldOpenIsLeftAsItWas) {
  RepairLayout layout;
  layout.Source("data\\a.pak", "content");
  const std::u16string target = layout.dir.Write("game/data/a.pak", "broken");
  layout.list.entries = {{u"data\\a.pak", verify::ExpectedDigest(Bytes("content"))}};
  HANDLE held = CreateFileW(reinterpret_cast<const wchar_t*>(target.c_str()), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  pack::PackArchive unused;
  EntryRepairer repairer(layout.list, layout.Base(), layout.Open(SourceKind::kFolder, unused), false);
  const RepairResult result = repairer.Repair(
      0, verify::FileResult {.relativePath = u"data\\a.pak", .exists = true, .expectedDigest = layout.list.entries[0].digest},
      nullptr);
  CloseHandle(held);
  EXPECT_EQ(result.outcome, RepairOutcome::kCannotWrite);
  EXPECT_FALSE(result.reason.empty());
  EXPECT_EQ(layout.dir.Read("game/data/a.pak"), "broken");
  EXPECT_EQ(Tree(layout.dir.Path() / "game"), (std::set<std::string> {"data/", "data/a.pak"}));
}

}  // namespace
}  // namespace orvex::repair::test
