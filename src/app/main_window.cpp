// MainWindow's lifecycle: start-up, the window's creation and placement, the
// static window procedure, and the close sequence.
#include <windows.h>

#include "app/main_window.h"

#include <commctrl.h>

#include "app/frame/dpi.h"
#include "app/frame/fixed_texts.h"
#include "app/frame/geometry.h"
#include "app/frame/message_box.h"
#include "app/frame/window_messages.h"
#include "config/support_files.h"
#include "platform/win32/wide.h"
#include "text/path_text.h"

namespace orvex::app {
namespace {

using platform::win32::Wide;

constexpr DWORD kWorkerCloseWaitMs = 5000;

// The program's own file, however deep it lies: a buffer that the name
// filled to its end may have cut it, so it grows until the name fits.
std::u16string ExecutablePath() {
  constexpr std::size_t kLongestPath = 32768;  // what Windows allows with the "\\?\" prefix
  std::u16string path(MAX_PATH, u'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(path.data()),
                                            static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    if (path.size() >= kLongestPath) return {};
    path.resize(path.size() * 2);
  }
}

std::u16string ExecutableFolder() {
  std::u16string folder = text::ParentFolder(ExecutablePath());
  if (folder.size() == 2 && folder[1] == u':') folder += u'\\';  // the drive's root
  return folder;
}

void ShowStartupFailure(std::u16string_view text) { ShowMessageBox(nullptr, text, kProgramName, MB_ICONERROR); }

}  // namespace

MainWindow::~MainWindow() {
  if (workerChannel) workerChannel->Close();
  if (window != nullptr && IsWindow(window)) {
    isClosing = true;
    EndWatch(0);
    DestroyWindow(window);
  }
  if (classRegistered_) {
    std::u16string name(kWindowClassName);
    UnregisterClassW(Wide(name), instance);
  }
}

std::u16string MainWindow::Text(const config::TextPlace& place) const {
  return config::LookupText(config::TableFor(place.table, guiTexts, messageTexts), place);
}

bool MainWindow::Initialize(HINSTANCE moduleInstance, int showCommand) {
  return Initialize(moduleInstance, showCommand, ExecutableFolder());
}

bool MainWindow::Initialize(HINSTANCE moduleInstance, int showCommand, std::u16string_view programFolder) {
  instance = moduleInstance;
  INITCOMMONCONTROLSEX controls {sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  baseFolder.assign(programFolder);
  (void)config::LoadConfiguration(baseFolder, appIni, dataSource, userConfig, guiTexts, messageTexts);
  memoBrush.reset(CreateSolidBrush(userConfig.memoBgColor));
  labelBrush.reset(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
  if (!RegisterWindowClass()) {
    ShowStartupFailure(kClassRegistrationFailed);
    return false;
  }
  if (!CreateMainWindow(moduleInstance, showCommand)) {
    ShowStartupFailure(kWindowCreationFailed);
    return false;
  }
  return true;
}

bool MainWindow::RegisterWindowClass() {
  std::u16string name(kWindowClassName);
  WNDCLASSEXW windowClass {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = StaticWndProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
  windowClass.hIconSm = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = Wide(name);
  classRegistered_ = RegisterClassExW(&windowClass) != 0;
  return classRegistered_;
}

bool MainWindow::CreateMainWindow(HINSTANCE moduleInstance, int showCommand) {
  const std::u16string title = Text(config::text_place::kWindowTitle);
  RECT workArea {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
  // The stored size is a 96-DPI figure: it opens at the scale of the monitor
  // it opens on (the primary one when centred).
  const bool centred = appIni.x == -1 || appIni.y == -1;
  dpi = DpiAtPoint(centred ? POINT {workArea.left, workArea.top} : POINT {appIni.x, appIni.y});
  const Box box = PlaceWindow(appIni.x, appIni.y, appIni.width, appIni.height,
                              {workArea.left, workArea.top, workArea.right, workArea.bottom}, dpi);
  std::u16string className(kWindowClassName);
  window = CreateWindowExW(0, Wide(className), Wide(title), WS_OVERLAPPEDWINDOW, box.x, box.y, box.width, box.height,
                           nullptr, nullptr, moduleInstance, this);
  if (window == nullptr) return false;
  ShowWindow(window, appIni.maximized ? SW_MAXIMIZE : showCommand);
  UpdateWindow(window);
  return true;
}

LRESULT CALLBACK MainWindow::StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  self->window = hwnd;
  // No exception may cross into the system's code that called us: a handler
  // that fails (out of memory, say) is told in the log and the window goes on.
  try {
    return self->WndProc(hwnd, message, wParam, lParam);
  } catch (...) {
    self->OnHandlerFailure();
    return 0;
  }
}

void MainWindow::OnHandlerFailure() noexcept {
  try {
    AppendLog(u"[Error] Not enough memory or another failure: the last action did not complete.");
  } catch (...) {
    // Nothing more can be told; the window stays as it is.
  }
}

LRESULT MainWindow::OnClose() {
  if (isClosing) return 0;
  isClosing = true;
  // From here on the worker posts nothing, and stops waiting for the window;
  // a watch ends at once.
  if (workerChannel) {
    workerChannel->Close();
    workerChannel->RequestCancel();
  }
  EndWatch(0);
  if (isRunning) {
    // A worker still hashing after the wait keeps its own job and channel and
    // ends with the process.
    ReleaseWorker(kWorkerCloseWaitMs, WaitMessages::kAll);
    isRunning = false;
  }
  // An unfinished run's report is no report: its temporary file goes now,
  // not with the process, which a logoff or shutdown may cut short.
  runReport.reset();
  DrainWorkerMessages();
  taskbar.Show(TaskbarState::kNone);
  if (window != nullptr) StorePlacement();
  (void)config::SaveAppIni(appIni);
  DestroyWindow(window);
  return 0;
}

LRESULT MainWindow::OnEndSession(bool ending) {
  if (!ending) return 0;
  if (!isClosing) return OnClose();
  // A close under way waits for the worker further out: this return must wait too.
  WaitForWorkerEnd(0, WaitMessages::kAll);
  return 0;
}

void MainWindow::DrainWorkerMessages() {
  MSG message;
  while (PeekMessageW(&message, window, kFirstWorkerMessage, kLastWorkerMessage, PM_REMOVE)) {
    ReleaseWorkerPayload(message);
  }
}

void MainWindow::StorePlacement() {
  WINDOWPLACEMENT placement {};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(window, &placement)) return;
  const RECT& normal = placement.rcNormalPosition;
  appIni.maximized = placement.showCmd == SW_SHOWMAXIMIZED;
  appIni.x = normal.left;
  appIni.y = normal.top;
  // Kept as the size at 100 %, so that it opens alike at any scale.
  appIni.width = ScaleFromDpi(normal.right - normal.left, dpi);
  appIni.height = ScaleFromDpi(normal.bottom - normal.top, dpi);
}

}  // namespace orvex::app
