// The end-to-end fixture's program folder.
#include "program/program_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "support/window_text.h"

namespace orvex::gui_test {

ProgramTest::ProgramTest() {
  // Set by the build: the Orvex.exe under test, as a Windows path.
  const char* program = std::getenv("ORVEX_EXE");
  if (program == nullptr) {
    ADD_FAILURE() << "ORVEX_EXE names no program";
    return;
  }
  exePath = (folder.Path() / "Orvex.exe").wstring();
  std::filesystem::copy_file(std::filesystem::path(WideFromUtf8(program)), exePath);
}

RunningProgram ProgramTest::Start(const std::wstring& arguments) const {
  RunningProgram program = StartProgram(exePath, arguments, folder.Path().wstring());
  if (!program.Started()) ADD_FAILURE() << "cannot start " << Narrow(exePath) << ": error " << GetLastError();
  return program;
}

}  // namespace orvex::gui_test
