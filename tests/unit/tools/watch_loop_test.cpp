// The watch loop over scripted looks: what each look reports, looks that fail
// or run out of memory, and the end of the loop.
#include "tools/watch_loop.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "text/utf.h"

namespace orvex::tools {
namespace {

// What one look does.
struct Look {
  // The files matter only for kLists; the other two kinds end the scan before they are used.
  enum Kind { kLists, kCannotList, kOutOfMemory } kind = kLists;
  FileTimeSnapshot files;
};

// All files of a look share one time, so the same names with another time make a look in which
// each file is modified.
Look Lists(std::vector<const char*> names, std::uint64_t time = 1) {
  Look look;
  for (const char* name : names) look.files.push_back({text::Utf8ToUtf16(name), time, 0});
  return look;
}
const Look kCannotList {Look::kCannotList, {}};
const Look kOutOfMemory {Look::kOutOfMemory, {}};

// Runs the loop over `looks` (the first before any wait) and gives each
// report's lines joined by " | ", in order.
std::vector<std::string> Reports(const std::vector<Look>& looks) {
  // Shared by the callbacks: the scan takes the look at this index and steps on, and the wait asks
  // for the stop once no look is left.
  std::size_t next = 0;
  std::vector<std::string> reports;
  RunWatchLoop({
      .scan = [&](FileTimeSnapshot& snapshot) {
        // The index moves on before at() checks it, so a scan beyond the script still raises the
        // count and shows in the check after the loop.
        const Look& look = looks.at(next++);
        if (look.kind == Look::kOutOfMemory) throw std::bad_alloc();
        if (look.kind == Look::kCannotList) return false;
        snapshot = look.files;
        return true;
      },
      .waitForStop = [&] { return next >= looks.size(); },
      .report = [&](std::vector<std::u16string>&& lines) {
        std::string joined;
        for (const std::u16string& line : lines) joined += (joined.empty() ? "" : " | ") + text::Utf16ToUtf8(line);
        reports.push_back(joined);
      },
  });
  // Fails when the loop ended early as well as when it scanned too often, neither of which has to
  // show in the reports.
  EXPECT_EQ(next, looks.size()) << "every look was made";
  return reports;
}

TEST(WatchLoop, ReportsEachLooksChangesAgainstTheLastListing) {
  struct Case {
    const char* name;
    std::vector<Look> looks;
    std::vector<std::string> reports;
  };
  // Each look is compared with the last one that could list, not simply with the one before. After
  // "a", a look that runs out of memory, and then "b", the base is still "a", so a single report
  // tells both the removal and the addition. The first listing only sets the base and reports
  // nothing.
  const Case cases[] = {
      {"unchanged looks report nothing", {Lists({"a", "b"}), Lists({"a", "b"}), Lists({"a", "b"})}, {}},
      {"one report per look that saw changes",
       {Lists({"a"}), Lists({"a", "b"}), Lists({"a", "b"}), Lists({"b"}), Lists({"b"}, 2)},
       {"[Watch] Added: b", "[Watch] Removed: a", "[Watch] Modified: b"}},
      {"a look that cannot list keeps the last snapshot",
       {Lists({"a"}), kCannotList, Lists({"a", "b"})},
       {"[Watch] Added: b"}},
      {"the first listing that works is the base, however late",
       {kCannotList, kCannotList, Lists({"a"}), Lists({"a", "b"})},
       {"[Watch] Added: b"}},
      {"memory running short skips the look; the next one tells its changes",
       {Lists({"a"}), kOutOfMemory, Lists({"b"})},
       {"[Watch] Removed: a | [Watch] Added: b"}},
      {"out of memory at the first look", {kOutOfMemory, Lists({"a"}), Lists({"a", "b"})}, {"[Watch] Added: b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Reports(c.looks), c.reports);
  }
}

// Exceptions from the callbacks must not come out of RunWatchLoop. A throwing wait ends the loop,
// while a throwing report lets it go on.
TEST(WatchLoop, NothingLeavesTheLoop) {
  int waits = 0;
  // A wait that throws ends the loop quietly.
  RunWatchLoop({
      .scan = [](FileTimeSnapshot&) { return true; },
      .waitForStop = [&]() -> bool {
        ++waits;
        throw std::runtime_error("wait failed");
      },
      .report = [](std::vector<std::u16string>&&) {},
  });
  // A single wait shows that the loop ended at the exception and did not try again.
  EXPECT_EQ(waits, 1);

  // A report that throws loses nothing: the changes come with the next look.
  std::vector<std::size_t> reported;
  // Counts the looks made so far and also sets how many files the next one lists: none in the
  // first, "0" in the second, "0" and "1" in the third, and three in the fourth.
  int looks = 0;
  bool failReport = true;
  RunWatchLoop({
      .scan = [&](FileTimeSnapshot& snapshot) {
        for (int i = 0; i < looks; ++i) snapshot.push_back({text::Ascii(std::to_string(i)), 1, 0});
        ++looks;
        return true;
      },
      .waitForStop = [&] { return looks == 4; },
      .report = [&](std::vector<std::u16string>&& lines) {
        // The exchange clears the flag as it reads it, so only the first report throws. That is
        // the one for the second look, with one added file. The base must stay at the empty first
        // look, so the third look reports two lines and the fourth one more, which gives {2, 1}.
        if (std::exchange(failReport, false)) throw std::bad_alloc();
        reported.push_back(lines.size());
      },
  });
  EXPECT_EQ(reported, (std::vector<std::size_t> {2, 1})) << "look 2's file comes with look 3's";
}

}  // namespace
}  // namespace orvex::tools
