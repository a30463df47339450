// The display scale as the window sees it: its DPI, and the system's figures
// (status font, icon sizes) at that DPI. Systems older than the per-window
// DPI calls answer with the system-wide DPI.
#pragma once

#include <windows.h>

namespace orvex::app {

// The DPI of the monitor that `window` is on (96 at 100 %).
[[nodiscard]] UINT WindowDpi(HWND window);
// The DPI of the monitor that holds `point`, or the primary one; for a
// window not made yet.
[[nodiscard]] UINT DpiAtPoint(POINT point);
// The system's status-bar font at `dpi`; false when the system gives none.
[[nodiscard]] bool StatusFontAtDpi(UINT dpi, LOGFONTW& font);
// A system metric (SM_CXSMICON, say) at `dpi`.
[[nodiscard]] int SystemMetricAtDpi(int index, UINT dpi);
// The icon `resource` drawn `size` pixels square, scaled down from a larger
// image rather than up from a smaller one; null when there is none.
[[nodiscard]] HICON LoadIconAtSize(HINSTANCE instance, int resource, int size);

}  // namespace orvex::app
