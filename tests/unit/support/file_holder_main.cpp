// file_holder PATH READY RELEASE: opens PATH for reading and writing with no
// sharing, as a running game holds its data files, signals the event READY
// and keeps the file open until the event RELEASE is signalled (at most a
// minute). Exit code 0 when the file was held, 1 when it could not be opened.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
  HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, argv[3]);
  if (ready != nullptr) SetEvent(ready);
  if (release != nullptr) WaitForSingleObject(release, 60000);
  CloseHandle(file);
  return 0;
}
