// Entry point of the GUI test programs: GoogleTest, plus a screenshot of the
// virtual display for every failed test, taken while its windows still show.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// ORVEX_GUI_SHOTS names a Linux folder; Wine starts the Linux screenshot tool
// itself, on the display the program runs on.
class FailureScreenshots : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo& test) override {
    const char* folder = std::getenv("ORVEX_GUI_SHOTS");
    if (!test.result()->Failed() || folder == nullptr || *folder == '\0') return;
    const std::string file = std::string(folder) + "/" + test.test_suite_name() + "." + test.name() + ".png";
    std::string command = "Z:\\usr\\bin\\import -window root \"" + file + "\"";
    STARTUPINFOA startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
      return;
    }
    WaitForSingleObject(process.hProcess, 20000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::printf("screenshot of the failure: %s\n", file.c_str());
  }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new FailureScreenshots);
  return RUN_ALL_TESTS();
}
