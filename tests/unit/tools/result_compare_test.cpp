// The comparison of two runs' results: the lines, their order and the counts.
#include "tools/result_compare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_strings.h"
#include "text/utf.h"

namespace orvex::tools {
namespace {

// Four outcomes stand against three status texts: kUnreadable and kBroken both read as "Broken".
enum class Outcome { kOk, kBroken, kUnreadable, kNotFound };

// Builds a result from flags alone, without any digest. kOk sets all three flags, kBroken exists
// and was read through, kUnreadable only exists, and kNotFound sets none of them.
verify::FileResult Result(const char* path, Outcome outcome) {
  verify::FileResult result;
  result.relativePath = text::Utf8ToUtf16(path);
  result.exists = outcome != Outcome::kNotFound;
  result.match = outcome == Outcome::kOk;
  result.readThrough = outcome == Outcome::kOk || outcome == Outcome::kBroken;
  return result;
}

using orvex::test::Utf8Lines;

constexpr const char* kHead = "[Compare] Comparing current results with previous run...";
constexpr const char* kDone = "[Compare] Done (simple comparison).";

// Letter case tells paths apart only where the file systems do.
#ifdef _WIN32
constexpr bool kCaseFolds = true;
#else
// Decides which lines the "letter case" row expects: one changed path where case folds, or one new
// and one gone path where it does not.
constexpr bool kCaseFolds = false;
#endif

// The rows fix the order of the lines as well as their text. Changed paths come first and new ones
// next, both in the order of the current run, and then the gone ones in the order of the previous
// run.
TEST(CompareLines, ReportsChangedNewAndGonePathsInTheirOrder) {
  using enum Outcome;
  struct Case {
    const char* name;
    std::vector<verify::FileResult> previous;
    std::vector<verify::FileResult> current;
    std::vector<std::string> between;  // the lines between the head and "Done"
  };
  // New and gone paths count as changed. In the row with flip, the one flipped path, two new and
  // two gone ones make 5 changed, and "same" is the 1 unchanged. A repeated path counts once: "a"
  // is OK in its first result on both sides and so is unchanged although its second results
  // differ, while "n" and "gone" add one change each.
  const Case cases[] = {
      {"all the same",
       {Result("a", kOk), Result("b", kBroken), Result("c", kNotFound)},
       {Result("a", kOk), Result("b", kBroken), Result("c", kNotFound)},
       {"[Compare] 0 changed, 3 unchanged"}},
      {"every change of status, in the current order",
       {Result("z", kOk), Result("y", kOk), Result("x", kBroken), Result("w", kNotFound), Result("v", kBroken)},
       {Result("v", kOk), Result("w", kBroken), Result("x", kNotFound), Result("y", kNotFound), Result("z", kBroken)},
       {"[Compare] v: Broken -> OK", "[Compare] w: Not Found -> Broken", "[Compare] x: Broken -> Not Found",
        "[Compare] y: OK -> Not Found", "[Compare] z: OK -> Broken", "[Compare] 5 changed, 0 unchanged"}},
      {"an unreadable file is Broken",
       {Result("a", kBroken), Result("b", kOk)},
       {Result("a", kUnreadable), Result("b", kUnreadable)},
       {"[Compare] b: OK -> Broken", "[Compare] 1 changed, 1 unchanged"}},
      {"changed first, then new, then gone in the previous order",
       {Result("gone1", kOk), Result("same", kOk), Result("flip", kOk), Result("gone2", kNotFound)},
       {Result("new1", kBroken), Result("flip", kBroken), Result("same", kOk), Result("new2", kOk)},
       {"[Compare] flip: OK -> Broken", "[Compare] new1: new in the list", "[Compare] new2: new in the list",
        "[Compare] gone1: no longer in the list", "[Compare] gone2: no longer in the list",
        "[Compare] 5 changed, 1 unchanged"}},
      {"either separator names the same path, shown as each run spelled it",
       {Result("data/a.pak", kOk), Result("data\\b.pak", kOk)},
       {Result("data\\a.pak", kBroken), Result("data/b.pak", kOk)},
       {"[Compare] data\\a.pak: OK -> Broken", "[Compare] 1 changed, 1 unchanged"}},
      {"a path listed twice counts once, by its first result",
       {Result("a", kOk), Result("a", kBroken), Result("gone", kOk), Result("gone", kOk)},
       {Result("a", kOk), Result("a", kNotFound), Result("n", kOk), Result("n", kOk)},
       {"[Compare] n: new in the list", "[Compare] gone: no longer in the list", "[Compare] 2 changed, 1 unchanged"}},
      {"letter case",
       {Result("Data\\A.pak", kOk)},
       {Result("data\\a.pak", kBroken)},
       kCaseFolds ? std::vector<std::string> {"[Compare] data\\a.pak: OK -> Broken", "[Compare] 1 changed, 0 unchanged"}
                  : std::vector<std::string> {"[Compare] data\\a.pak: new in the list",
                                              "[Compare] Data\\A.pak: no longer in the list",
                                              "[Compare] 2 changed, 0 unchanged"}},
      {"nothing before", {}, {Result("a", kOk)}, {"[Compare] a: new in the list", "[Compare] 1 changed, 0 unchanged"}},
      {"non-ASCII names",
       {Result("\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF.pak", kOk)},
       {Result("\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF.pak", kNotFound)},
       {"[Compare] \xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF.pak: OK -> Not Found", "[Compare] 1 changed, 0 unchanged"}},
  };
  // Each row goes through both forms of CompareLines, the one that takes full results and the one
  // that takes RunOutcomes, and both must give exactly the same lines.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> expected {kHead};
    // The head and the closing line are the same for every row, even when nothing changed, so the
    // rows list only what stands between them.
    expected.insert(expected.end(), c.between.begin(), c.between.end());
    expected.push_back(kDone);
    EXPECT_EQ(Utf8Lines(CompareLines(c.previous, c.current)), expected);
    // The window keeps its runs as outcomes: the same lines.
    RunOutcomes previous, current;
    // Added in list order, because the order of the lines and the choice of the first result for a
    // repeated path both depend on it.
    for (const verify::FileResult& result : c.previous) previous.Add(result);
    for (const verify::FileResult& result : c.current) current.Add(result);
    EXPECT_EQ(Utf8Lines(CompareLines(previous, current)), expected) << "as outcomes";
  }
}

// Unreadable and broken share a text, which is why a file that goes from one to the other counts
// as unchanged in the comparison.
TEST(CompareLines, StatusTexts) {
  EXPECT_EQ(CompareStatusText(Result("a", Outcome::kOk)), u"OK");
  EXPECT_EQ(CompareStatusText(Result("a", Outcome::kBroken)), u"Broken");
  EXPECT_EQ(CompareStatusText(Result("a", Outcome::kUnreadable)), u"Broken");
  EXPECT_EQ(CompareStatusText(Result("a", Outcome::kNotFound)), u"Not Found");
}

}  // namespace
}  // namespace orvex::tools
