// Starting and ending the file holder.
#include "support/file_holder.h"

#include <cstdlib>
#include <string>

namespace orvex::test {

// Has a second process hold a file, steered by two named events. The child sets the first once it
// has the file, and the destructor sets the second to let it go. An early return leaves held_
// false, and the destructor then closes whatever was created.
HeldFile::HeldFile(const std::u16string& path) {
  static unsigned counter = 0;
  // The process ID separates test processes running side by side, the counter the objects within
  // one.
  const std::wstring tag = std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
  const std::wstring readyName = L"orvex-holder-ready-" + tag;
  const std::wstring releaseName = L"orvex-holder-release-" + tag;
  ready_ = CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
  release_ = CreateEventW(nullptr, TRUE, FALSE, releaseName.c_str());
  const char* holder = std::getenv("ORVEX_FILE_HOLDER");
  if (holder == nullptr || ready_ == nullptr || release_ == nullptr) return;
  const std::string program(holder);
  std::wstring command = L"\"" + std::wstring(program.begin(), program.end()) + L"\" \"" +
                         std::wstring(path.begin(), path.end()) + L"\" " + readyName + L" " + releaseName;
  STARTUPINFOW startup {};
  startup.cb = sizeof startup;
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_)) {
    return;
  }
  // The holder signals only once it holds the file, and ends at once when it cannot.
  const HANDLE either[] = {ready_, process_.hProcess};
  // Only the ready event, at index 0, counts as held; the child's exit gives index 1.
  held_ = WaitForMultipleObjects(2, either, FALSE, 30000) == WAIT_OBJECT_0;
}

HeldFile::~HeldFile() {
  // Must come before the wait, or the child would keep the file until its own timeout.
  if (release_ != nullptr) SetEvent(release_);
  if (process_.hProcess != nullptr) {
    WaitForSingleObject(process_.hProcess, 30000);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  if (ready_ != nullptr) CloseHandle(ready_);
  if (release_ != nullptr) CloseHandle(release_);
}

bool HeldFile::Held() const { return held_; }

}  // namespace orvex::test
