// What the watch tells between two looks at a folder.
#include "tools/snapshot_diff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_strings.h"
#include "text/utf.h"

namespace orvex::tools {
namespace {

// The size has a default so that most rows vary only the name and the time. The row about a new
// size gives it explicitly, 3 against 4 with equal times.
platform::FolderFileStamp Stamp(const char* name, std::uint64_t lastWrite, std::uint64_t size = 3) {
  return {text::Utf8ToUtf16(name), lastWrite, size};
}

using orvex::test::Utf8Lines;

// A file counts as modified when its time or its size differs in either direction, so an older
// time is reported too. An unchanged file gives no line.
TEST(SnapshotChangeLines, TellsEachChangeSortedByName) {
  struct Case {
    const char* name;
    FileTimeSnapshot before;
    FileTimeSnapshot after;
    std::vector<std::string> lines;
  };
  // Both snapshots of each row are given in name order, and the lines follow that order across
  // both sides. In the interleaving row "a" is only in the second look, "b" has a new time, "c" is
  // new, "d" is missing and "f" gives nothing. Names are ordered by code unit, so "Game.exe" comes
  // before "game.exe" and its removal is told first.
  const Case cases[] = {
      {"nothing changed", {Stamp("a", 1), Stamp("b", 2)}, {Stamp("a", 1), Stamp("b", 2)}, {}},
      {"both empty", {}, {}, {}},
      {"added, modified and removed interleave by name",
       {Stamp("b", 1), Stamp("d", 1), Stamp("f", 1)},
       {Stamp("a", 1), Stamp("b", 2), Stamp("c", 1), Stamp("f", 1)},
       {"[Watch] Added: a", "[Watch] Modified: b", "[Watch] Added: c", "[Watch] Removed: d"}},
      {"a new size alone is a modification", {Stamp("a", 5, 3)}, {Stamp("a", 5, 4)}, {"[Watch] Modified: a"}},
      {"an older time is a modification too", {Stamp("a", 9)}, {Stamp("a", 8)}, {"[Watch] Modified: a"}},
      {"everything new", {}, {Stamp("x", 1), Stamp("y", 1)}, {"[Watch] Added: x", "[Watch] Added: y"}},
      {"everything gone", {Stamp("x", 1), Stamp("y", 1)}, {}, {"[Watch] Removed: x", "[Watch] Removed: y"}},
      {"names match exactly: another letter case is another file",
       {Stamp("Game.exe", 1)},
       {Stamp("game.exe", 1)},
       {"[Watch] Removed: Game.exe", "[Watch] Added: game.exe"}},
      {"removals at the end after additions at the start",
       {Stamp("m", 1), Stamp("y", 1), Stamp("z", 1)},
       {Stamp("a", 1), Stamp("m", 1)},
       {"[Watch] Added: a", "[Watch] Removed: y", "[Watch] Removed: z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8Lines(SnapshotChangeLines(c.before, c.after)), c.lines);
  }
}

}  // namespace
}  // namespace orvex::tools
