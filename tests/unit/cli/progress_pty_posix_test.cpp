// The real program on a pseudo-terminal of 40, 80 and 200 columns (made by
// script(1)): every redraw of the progress line fits the width, so nothing
// wraps, and the line is blanked before the verdict is written.
// script(1) comes with util-linux, which every Debian system has.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "cli/progress_text.h"
#include "support/temp_dir.h"
#include "support/test_strings.h"
#include "text/utf.h"

namespace orvex::cli {
namespace {

using orvex::test::Utf8;

// What the program wrote to the terminal: standard error, standard output
// going to /dev/null.
std::string RunOnTerminal(std::size_t columns, const std::string& list, const std::string& base) {
  const std::string inner = "stty cols " + std::to_string(columns) + " rows 24; exec '" + ORVEX_CLI_PATH +
                            "' verify '" + list + "' --base '" + base + "' --jobs 2 > /dev/null";
  const std::string command = "script -qfec \"" + inner + "\" /dev/null < /dev/null 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string output;
  if (!pipe) return output;
  char buffer[4096];
  while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe.get())) output.append(buffer, got);
  return output;
}

// The pieces between carriage returns and line ends: each one is drawn from
// the start of a line.
std::vector<std::string> Pieces(const std::string& output) {
  std::vector<std::string> pieces(1);
  for (const char c : output) {
    if (c == '\r' || c == '\n') {
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  return pieces;
}

TEST(ProgressOnATerminal, RedrawsFitTheWidthAndAreBlankedAtTheEnd) {
  if (std::system("command -v script > /dev/null 2>&1") != 0) GTEST_SKIP() << "script(1) is not installed";
  test::TempDir dir;
  const std::string deep = "data/core/images/terrain/castle/winter-elven/\xE5\x9F\x8E-";  // "城-"
  for (int i = 0; i < 400; ++i) dir.Write(deep + "keep-convex-" + std::to_string(i) + ".png", std::string(20000, 'x'));
  const std::string list = Utf8(dir.Join("list.qpk"));
  ASSERT_EQ(test::RunCli({"make", Utf8(dir.Join("data")), "--recursive", "-o", list}).code, 0);

  for (const std::size_t columns : {40u, 80u, 200u}) {
    SCOPED_TRACE(columns);
    const std::string output = RunOnTerminal(columns, list, Utf8(dir.Join("data")));
    const std::vector<std::string> pieces = Pieces(output);
    bool drawn = false;
    // The progress line's redraws and blanks; the verdict after them is
    // ordinary output, which may wrap.
    for (const std::string& piece : pieces) {
      const bool progress = piece.rfind("[", 0) == 0;
      if (!progress && piece.find_first_not_of(' ') != std::string::npos) continue;
      EXPECT_LT(DisplayWidth(text::Utf8ToUtf16(piece)), columns) << piece;
      drawn = drawn || progress;
    }
    EXPECT_TRUE(drawn) << output;
    const std::size_t verdict = output.find("All 400 files are intact.");
    ASSERT_NE(verdict, std::string::npos) << output;
    const std::size_t blanked = output.rfind("\r", verdict);
    ASSERT_NE(blanked, std::string::npos);
    const std::size_t before = output.rfind("\r", blanked - 1);
    ASSERT_NE(before, std::string::npos);
    EXPECT_EQ(output.substr(before + 1, blanked - before - 1).find_first_not_of(' '), std::string::npos)
        << "the line is blanked before the verdict";
  }
}

}  // namespace
}  // namespace orvex::cli
