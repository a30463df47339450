// The end-to-end fixture: a temporary folder laid out like an installed
// program around a copy of the real Orvex.exe, which tests start, drive from
// this process and end the way a user does.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/program_process.h"
#include "support/temp_dir.h"

namespace orvex::gui_test {

class ProgramTest : public testing::Test {
 protected:
  ProgramTest();
  // Starts the folder's program with `arguments` after its name.
  [[nodiscard]] RunningProgram Start(const std::wstring& arguments = {}) const;

  test::TempDir folder;
  std::wstring exePath;
};

}  // namespace orvex::gui_test
