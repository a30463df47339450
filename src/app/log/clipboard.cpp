// Unicode text onto the clipboard.
#include "app/log/clipboard.h"

#include <cstring>

namespace orvex::app {

// The clipboard takes the block only when every step succeeds; otherwise it is freed here.
void PutTextOnClipboard(HWND owner, std::u16string_view text) {
  const std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (block == nullptr) return;
  auto* memory = static_cast<char16_t*>(GlobalLock(block));
  if (memory == nullptr) {
    GlobalFree(block);
    return;
  }
  std::memcpy(memory, text.data(), text.size() * sizeof(char16_t));
  memory[text.size()] = u'\0';
  GlobalUnlock(block);
  if (!OpenClipboard(owner)) {
    GlobalFree(block);
    return;
  }
  EmptyClipboard();
  if (SetClipboardData(CF_UNICODETEXT, block) == nullptr) GlobalFree(block);
  CloseClipboard();
}

}  // namespace orvex::app
