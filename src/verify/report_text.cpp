// Per-file result lines and the "[Result]" line.
#include "verify/report_text.h"

#include "text/utf.h"

namespace orvex::verify {
namespace {

std::u16string Number(int value) { return text::Ascii(std::to_string(value)); }

}  // namespace

// Whatever is neither OK nor broken counts as not found, so a result raises exactly one count.
// FileResultLines tests in the same order, which keeps the totals in step with the lines reported.
void VerifySummary::Count(const FileResult& result) noexcept {
  if (result.IsOk()) {
    ++okCount;
  } else if (result.IsBroken()) {
    ++brokenCount;
  } else {
    ++notFoundCount;
  }
}

// Gives one line for an OK file, four for a broken one and two otherwise; the caller's texts are
// indented below the path they explain.
std::vector<std::u16string> FileResultLines(const FileResult& result, std::u16string_view brokenText,
                                            std::u16string_view notFoundText) {
  if (result.IsOk()) return {std::u16string(kOkLinePrefix) + result.relativePath};
  if (result.IsBroken()) {
    return {u"[BROKEN]    " + result.relativePath, u"  " + std::u16string(brokenText),
            u"  Expected: " + result.expectedDigest, u"  Actual:   " + result.actualDigest};
  }
  return {u"[NOT FOUND] " + result.relativePath, u"  " + std::u16string(notFoundText)};
}

std::u16string SummaryLine(const VerifySummary& summary, bool showOkFiles) {
  std::u16string line = u"[Result] OK: " + Number(summary.okCount) + u"  /  Broken: " +
                        Number(summary.brokenCount) + u"  /  Not Found: " + Number(summary.notFoundCount) +
                        u"  /  Total: " + Number(summary.Total());
  // The flag adds only this note; the OK count and the total above still include the hidden files.
  if (!showOkFiles) line += u"  (OK files hidden by ShowOkFiles=0)";
  return line;
}

}  // namespace orvex::verify
