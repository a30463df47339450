// Entry point of the GUI test programs: GoogleTest, plus a screenshot of the
// virtual display at the first failed check of a test, while its windows
// still show what went wrong.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/screenshot.h"

namespace {

// ORVEX_GUI_SHOTS names the Linux folder that takes the screenshots.
class FailureScreenshots : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { taken_ = false; }

  void OnTestPartResult(const testing::TestPartResult& result) override {
    const char* folder = std::getenv("ORVEX_GUI_SHOTS");
    if (taken_ || !result.failed() || folder == nullptr || *folder == '\0') return;
    taken_ = true;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr) return;
    const std::string file = std::string(folder) + "/" + test->test_suite_name() + "." + test->name() + ".png";
    if (orvex::gui_test::SaveScreenshot(file)) std::printf("screenshot of the failure: %s\n", file.c_str());
  }

  bool taken_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new FailureScreenshots);
  return RUN_ALL_TESTS();
}
