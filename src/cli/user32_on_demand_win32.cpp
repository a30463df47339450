// The console tools import no USER32.dll. libcrypto names three of its
// functions (a check whether it runs as a service, and a message box for a
// fatal error), and Windows sends no log-off or shut-down event to a console
// process that imports USER32: such a tool could not remove its temporary
// files then. These entries fill the import slots the linker would make and
// load USER32 only if one of them is ever called.
#include <windows.h>

namespace {

template <typename Function>
Function FromUser32(const char* name) {
  const HMODULE user32 = LoadLibraryW(L"user32.dll");
  if (user32 == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

HWINSTA WINAPI GetProcessWindowStationOnDemand() {
  static const auto real = FromUser32<decltype(&GetProcessWindowStation)>("GetProcessWindowStation");
  return real != nullptr ? real() : nullptr;
}

BOOL WINAPI GetUserObjectInformationWOnDemand(HANDLE object, int index, PVOID info, DWORD size, LPDWORD needed) {
  static const auto real = FromUser32<decltype(&GetUserObjectInformationW)>("GetUserObjectInformationW");
  if (real == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return FALSE;
  }
  return real(object, index, info, size, needed);
}

int WINAPI MessageBoxWOnDemand(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  static const auto real = FromUser32<decltype(&MessageBoxW)>("MessageBoxW");
  return real != nullptr ? real(owner, text, caption, type) : 0;
}

}  // namespace

extern "C" {
decltype(&GetProcessWindowStation) __imp_GetProcessWindowStation = GetProcessWindowStationOnDemand;
decltype(&GetUserObjectInformationW) __imp_GetUserObjectInformationW = GetUserObjectInformationWOnDemand;
decltype(&MessageBoxW) __imp_MessageBoxW = MessageBoxWOnDemand;
}
