// Result-log lines and the summary line, byte for byte.
#include <gtest/gtest.h>

#include "verify/report_text.h"

namespace orvex::verify {
namespace {

constexpr std::u16string_view kBrokenText = u"Detected a broken file.";
constexpr std::u16string_view kNotFoundText = u"File not found.";

TEST(FileResultLines, OneBlockPerOutcome) {
  // The two flags after the path decide the block: true and true is a match, true and false a
  // broken file, false and false a file not found.
  FileResult ok {u"data\\a.pak", true, true, u"ab", u"ab", true, 2};
  FileResult broken {u"data\\b.pak", true, false, u"ab", u"", false, 0};
  FileResult missing {u"data\\c.pak", false, false, u"ab", u"", false, 0};
  EXPECT_EQ(FileResultLines(ok, kBrokenText, kNotFoundText),
            (std::vector<std::u16string> {u"match : data\\a.pak"}));
  // With no actual digest the "Actual:" line still comes, padding included.
  EXPECT_EQ(FileResultLines(broken, kBrokenText, kNotFoundText),
            (std::vector<std::u16string> {u"[BROKEN]    data\\b.pak", u"  Detected a broken file.",
                                           u"  Expected: ab", u"  Actual:   "}));
  // The broken text is "x" here and must not turn up; the expected digest is left out of this
  // block as well.
  EXPECT_EQ(FileResultLines(missing, u"x", u"Nicht da."),
            (std::vector<std::u16string> {u"[NOT FOUND] data\\c.pak", u"  Nicht da."}));
}

TEST(SummaryLine, CountsAndHiddenNote) {
  // The four counted results give 1 OK, 1 broken and 2 not found, so the total is 4.
  VerifySummary s;
  s.Count({u"a", true, true, u"", u""});
  s.Count({u"b", true, false, u"", u""});
  s.Count({u"c", false, false, u"", u""});
  s.Count({u"d", false, false, u"", u""});
  EXPECT_EQ(SummaryLine(s, true), u"[Result] OK: 1  /  Broken: 1  /  Not Found: 2  /  Total: 4");
  // The flag only adds the note; the counts still include the hidden OK file.
  EXPECT_EQ(SummaryLine(s, false),
            u"[Result] OK: 1  /  Broken: 1  /  Not Found: 2  /  Total: 4  (OK files hidden by ShowOkFiles=0)");
  EXPECT_FALSE(s.AllOk());
}

}  // namespace
}  // namespace orvex::verify
