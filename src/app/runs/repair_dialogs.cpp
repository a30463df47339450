// The repair's dialogs: the source question, the folder picker, the Open
// dialog for a pack, and the password box built from an in-memory template.
#include "app/runs/repair_dialogs.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shobjidl.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/win32/wide.h"

namespace orvex::app {
namespace {

using platform::win32::FromWide;
using platform::win32::Wide;

constexpr wchar_t kSourceQuestion[] = L"Where are the good copies of the broken and missing files?";

// unique_ptr calls this only for a non-null pointer, so no null check is needed. It gives back the
// one reference that the creating call handed out.
struct ComRelease {
  void operator()(IUnknown* object) const noexcept { object->Release(); }
};
template <typename Interface>
using ComRef = std::unique_ptr<Interface, ComRelease>;

// COM for the folder picker, undone again only when this call did it.
class ComScope {
 public:
  // S_FALSE, COM already initialised on this thread, also counts as success and needs its own
  // CoUninitialize. A thread already in another apartment mode gives a failure, and its COM is
  // then left alone.
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  // A copy would uninitialise COM a second time for a single initialisation.
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT result_;
};

// A failed COM call and a cancelled picker both give nothing, so the caller cannot tell them
// apart.
std::optional<std::u16string> PickFolder(HWND owner, const std::u16string& startFolder) {
  // Declared before the interface pointers, so destroyed after them: every Release runs while COM
  // is still up.
  const ComScope com;
  IFileOpenDialog* created = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                              reinterpret_cast<void**>(&created)))) {
    return std::nullopt;
  }
  const ComRef<IFileOpenDialog> dialog(created);
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // Added to the dialog's default options. FOS_FORCEFILESYSTEM limits the choice to items with a
  // file system path, which SIGDN_FILESYSPATH below relies on.
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog->SetTitle(L"Choose the folder with the good copies");
  IShellItem* start = nullptr;
  // A start folder that cannot be resolved is no error; the picker then opens where it would by
  // default.
  if (SUCCEEDED(SHCreateItemFromParsingName(Wide(startFolder), nullptr, IID_IShellItem,
                                            reinterpret_cast<void**>(&start)))) {
    const ComRef<IShellItem> held(start);
    dialog->SetFolder(start);
  }
  // Cancel arrives here as a failure code too.
  if (FAILED(dialog->Show(owner))) return std::nullopt;
  IShellItem* picked = nullptr;
  if (FAILED(dialog->GetResult(&picked))) return std::nullopt;
  const ComRef<IShellItem> result(picked);
  wchar_t* path = nullptr;
  if (FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &path))) return std::nullopt;
  // Copied before the shell's buffer, which the caller owns, is freed.
  std::u16string text = FromWide(path);
  CoTaskMemFree(path);
  return text;
}

std::optional<std::u16string> PickPackFile(HWND owner, const std::u16string& startFolder) {
  // Room for 260 * 4 = 1040 code units, terminator included. The leading zero tells the dialog
  // that there is no initial file name; a choice too long for the buffer makes the call fail.
  std::u16string path(MAX_PATH * 4, u'\0');
  OPENFILENAMEW dialog {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  // Pairs of label and pattern; the literal's own terminator supplies the second zero that ends
  // the list.
  dialog.lpstrFilter = L"Pack files (*.qpk)\0*.qpk\0All Files (*.*)\0*.*\0";
  dialog.lpstrFile = reinterpret_cast<wchar_t*>(path.data());
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.lpstrInitialDir = Wide(startFolder);
  dialog.lpstrTitle = L"Choose the pack with the good copies";
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameW(&dialog)) return std::nullopt;
  // Drops the terminator and the unused zeros after it, so that the string's length is the path's.
  path.resize(path.find(u'\0'));
  return path;
}

// A dialog template in memory: DWORD-aligned items, classes by atom.
class DialogTemplate {
 public:
  // Writes the header in the fixed order Windows reads it. `itemCount` must equal the number of
  // Item calls that follow, and the sizes are dialog units, not pixels.
  DialogTemplate(std::u16string_view title, short width, short height, WORD itemCount) {
    Dword(DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    Dword(0);
    words_.push_back(itemCount);
    Coordinates(0, 0, width, height);
    words_.push_back(0);  // no menu
    words_.push_back(0);  // the standard class
    Text(title);
    // The point size and the font name are expected here only because DS_SETFONT is set.
    words_.push_back(8);
    Text(u"MS Shell Dlg");
  }
  enum class Kind : WORD { kButton = 0x80, kEdit = 0x81, kStatic = 0x82 };
  void Item(Kind kind, DWORD style, short x, short y, short width, short height, WORD id, std::u16string_view text) {
    // Each item must start on a DWORD boundary. With the title "Pack password" the header takes 39
    // words, so one zero is added and the first item starts at word 40.
    if (words_.size() % 2 != 0) words_.push_back(0);
    Dword(WS_CHILD | WS_VISIBLE | style);
    Dword(0);
    Coordinates(x, y, width, height);
    words_.push_back(id);
    // Marks the next word as a predefined class atom instead of the start of a class name.
    words_.push_back(0xFFFF);
    words_.push_back(static_cast<WORD>(kind));
    Text(text);
    words_.push_back(0);  // no creation data
  }
  // The pointer is into the vector, so take it after the last Item; a later one may move the
  // buffer.
  [[nodiscard]] const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void Dword(DWORD value) {
    words_.push_back(LOWORD(value));
    words_.push_back(HIWORD(value));
  }
  void Coordinates(short x, short y, short width, short height) {
    for (short value : {x, y, width, height}) words_.push_back(static_cast<WORD>(value));
  }
  void Text(std::u16string_view text) {
    words_.insert(words_.end(), text.begin(), text.end());
    words_.push_back(0);
  }
  std::vector<WORD> words_;
};

// The edit's text straight into `into`, sized once so that no copy of it is
// left behind in a freed buffer; then the edit's own buffer is overwritten
// with a run of the same length before it is emptied.
void TakeEditText(HWND edit, std::u16string& into) {
  // For 8 characters the buffer gets 9 units, one for the terminator; 8 are copied, and the string
  // shrinks to 8 without reallocating.
  const int length = GetWindowTextLengthW(edit);
  into.assign(static_cast<std::size_t>(std::max(length, 0)) + 1, u'\0');
  const int got = GetWindowTextW(edit, reinterpret_cast<wchar_t*>(into.data()), static_cast<int>(into.size()));
  into.resize(static_cast<std::size_t>(std::max(got, 0)));
  const std::wstring filler(static_cast<std::size_t>(std::max(length, 0)), L' ');
  SetWindowTextW(edit, filler.c_str());
  SetWindowTextW(edit, L"");
}

INT_PTR CALLBACK PasswordProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Keeps the address of the caller's string for the OK branch; the string must outlive the box.
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    SetFocus(GetDlgItem(dialog, kPasswordEditId));
    // FALSE because the focus was set here; TRUE would let Windows move it to its default control.
    return FALSE;
  }
  if (message != WM_COMMAND) return FALSE;
  const WORD command = LOWORD(wParam);
  if (command == IDOK) {
    auto* typed = reinterpret_cast<std::u16string*>(GetWindowLongPtrW(dialog, DWLP_USER));
    TakeEditText(GetDlgItem(dialog, kPasswordEditId), *typed);
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  // Escape and the title bar's close button arrive as IDCANCEL too. The caller's string is left
  // untouched.
  if (command == IDCANCEL) {
    // What was typed so far goes too.
    const HWND edit = GetDlgItem(dialog, kPasswordEditId);
    const std::wstring filler(static_cast<std::size_t>(std::max(GetWindowTextLengthW(edit), 0)), L' ');
    SetWindowTextW(edit, filler.c_str());
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

// A failed task dialog counts as a cancel, and cancelling the second dialog ends the whole
// question instead of returning to the first.
std::optional<RepairSourceChoice> AskRepairSource(HWND owner, const std::u16string& startFolder,
                                                  const std::u16string& caption, const std::u16string& downloadButton) {
  std::vector<TASKDIALOG_BUTTON> buttons;
  if (!downloadButton.empty()) buttons.push_back({kDownloadButton, Wide(downloadButton)});
  buttons.push_back({kChooseFolderButton, L"Choose a folder..."});
  buttons.push_back({kChoosePackButton, L"Choose a pack file..."});
  TASKDIALOGCONFIG config {};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  config.dwFlags = TDF_USE_COMMAND_LINKS | TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.dwCommonButtons = TDCBF_CANCEL_BUTTON;
  config.pszWindowTitle = Wide(caption);
  config.pszMainInstruction = kSourceQuestion;
  config.cButtons = static_cast<UINT>(buttons.size());
  // Points into the vector, so no button may be added after this.
  config.pButtons = buttons.data();
  // The download when it is offered, otherwise the folder.
  config.nDefaultButton = buttons.front().nButtonID;
  int answer = IDCANCEL;
  if (FAILED(TaskDialogIndirect(&config, &answer, nullptr, nullptr))) return std::nullopt;
  if (answer == kDownloadButton) return RepairSourceChoice {{}, RepairSourceKind::kWeb};
  if (answer == kChooseFolderButton) {
    std::optional<std::u16string> folder = PickFolder(owner, startFolder);
    if (folder) return RepairSourceChoice {std::move(*folder), RepairSourceKind::kFolder};
  } else if (answer == kChoosePackButton) {
    std::optional<std::u16string> pack = PickPackFile(owner, startFolder);
    if (pack) return RepairSourceChoice {std::move(*pack), RepairSourceKind::kPack};
  }
  return std::nullopt;
}

// The box is modal, so the template and `password` stay alive while PasswordProc uses them.
bool AskPackPassword(HWND owner, const std::u16string& packPath, std::u16string& password) {
  DialogTemplate box(u"Pack password", 240, 86, 4);
  // SS_NOPREFIX shows an ampersand in the path as it is instead of underlining the next letter.
  box.Item(DialogTemplate::Kind::kStatic, SS_LEFT | SS_NOPREFIX, 8, 8, 224, 20, 0xFFFF,
           u"The pack is encrypted. Its password:\r\n" + packPath);
  box.Item(DialogTemplate::Kind::kEdit, ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 8, 34, 224, 14,
           kPasswordEditId, u"");
  box.Item(DialogTemplate::Kind::kButton, BS_DEFPUSHBUTTON | WS_TABSTOP, 124, 62, 50, 14, IDOK, u"OK");
  box.Item(DialogTemplate::Kind::kButton, BS_PUSHBUTTON | WS_TABSTOP, 182, 62, 50, 14, IDCANCEL, u"Cancel");
  const INT_PTR answer = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), box.Get(), owner, PasswordProc,
                                                 reinterpret_cast<LPARAM>(&password));
  // A box that could not be created returns 0 or -1, which reads as a cancel.
  return answer == IDOK;
}

}  // namespace orvex::app
