// DPI queries, looked up at run time: the per-window calls came with
// Windows 10, the per-monitor query with Windows 8.1.
#include "app/frame/dpi.h"

#include "app/frame/geometry.h"

namespace orvex::app {
namespace {

// Answers DPI questions with the newer Windows calls where they exist and with older ones
// elsewhere. Lookup finds a function by name, and a static local in each caller keeps the pointer,
// found or null, so the search runs once per function. Where the per-window or per-monitor call is
// missing or gives no figure, SystemDpi answers; the font, metric and icon functions drop to their
// older counterparts in the same way.
template <typename Function>
Function Lookup(const wchar_t* module, const char* name) {
  HMODULE loaded = GetModuleHandleW(module);
  // The reference that LoadLibraryW adds is kept on purpose: the callers hold on to the pointers,
  // which are valid only while the module stays loaded.
  if (loaded == nullptr) loaded = LoadLibraryW(module);
  if (loaded == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(loaded, name)));
}

UINT SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  // 96 stands in when there is no screen context or it reports no figure, so the result is never
  // 0.
  return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

}  // namespace

UINT WindowDpi(HWND window) {
  using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = Lookup<GetDpiForWindowCall>(L"user32.dll", "GetDpiForWindow");
  const UINT dpi = getDpiForWindow != nullptr ? getDpiForWindow(window) : 0;
  return dpi != 0 ? dpi : SystemDpi();
}

UINT DpiAtPoint(POINT point) {
  // MDT_EFFECTIVE_DPI (0) of shcore's GetDpiForMonitor.
  using GetDpiForMonitorCall = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const auto getDpiForMonitor = Lookup<GetDpiForMonitorCall>(L"shcore.dll", "GetDpiForMonitor");
  UINT x = 0;
  UINT y = 0;
  if (getDpiForMonitor != nullptr &&
      SUCCEEDED(getDpiForMonitor(MonitorFromPoint(point, MONITOR_DEFAULTTOPRIMARY), 0, &x, &y)) && y != 0) {
    return y;
  }
  return SystemDpi();
}

bool StatusFontAtDpi(UINT dpi, LOGFONTW& font) {
  using SystemParametersInfoForDpiCall = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
  static const auto forDpi =
      Lookup<SystemParametersInfoForDpiCall>(L"user32.dll", "SystemParametersInfoForDpi");
  NONCLIENTMETRICSW metrics {};
  // Windows tells versions of this structure apart by cbSize, so it must be set before the call.
  metrics.cbSize = sizeof metrics;
  // The older call knows nothing of dpi and gives the font at the system's DPI.
  const BOOL got = forDpi != nullptr ? forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)
                                     : SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  // On failure the caller's font is left untouched.
  if (!got) return false;
  font = metrics.lfStatusFont;
  return true;
}

int SystemMetricAtDpi(int index, UINT dpi) {
  using GetSystemMetricsForDpiCall = int(WINAPI*)(int, UINT);
  static const auto forDpi = Lookup<GetSystemMetricsForDpiCall>(L"user32.dll", "GetSystemMetricsForDpi");
  return forDpi != nullptr ? forDpi(index, dpi) : GetSystemMetrics(index);
}

HICON LoadIconAtSize(HINSTANCE instance, int resource, int size) {
  // Common controls 6, which the manifest asks for, has it; its import library may not.
  using LoadIconWithScaleDownCall = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);
  static const auto scaleDown = Lookup<LoadIconWithScaleDownCall>(L"comctl32.dll", "LoadIconWithScaleDown");
  HICON icon = nullptr;
  if (scaleDown != nullptr && SUCCEEDED(scaleDown(instance, MAKEINTRESOURCEW(resource), size, size, &icon))) {
    return icon;
  }
  // Reached both when the scaling call is missing and when it fails. Neither way yields a shared
  // icon, so the caller owns the handle and must destroy it.
  return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(resource), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

}  // namespace orvex::app
