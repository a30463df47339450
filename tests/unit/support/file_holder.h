// Windows: a file held open by a second process of the tests (file_holder.exe,
// found through ORVEX_FILE_HOLDER), with no sharing, as a game holds its files.
#pragma once

#include <windows.h>

#include <string>

namespace orvex::test {

class HeldFile {
 public:
  // Returns once the file is held, or the holder could not hold it.
  explicit HeldFile(const std::u16string& path);
  // Lets the file go and waits for the holder to end.
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  [[nodiscard]] bool Held() const;
  [[nodiscard]] DWORD ProcessId() const { return process_.dwProcessId; }

 private:
  HANDLE ready_ = nullptr;
  HANDLE release_ = nullptr;
  PROCESS_INFORMATION process_ {};
  bool held_ = false;
};

}  // namespace orvex::test
