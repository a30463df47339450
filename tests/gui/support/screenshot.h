// A PNG of the whole virtual display, taken by the Linux screenshot tool,
// which Wine starts like any program.
#pragma once

#include <string>

namespace orvex::gui_test {

// `file` is a Linux path. False when the tool could not run or failed.
bool SaveScreenshot(const std::string& file);

}  // namespace orvex::gui_test
