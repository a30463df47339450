// The standard dialogs a repair asks with: where the good copies are (a
// folder, or a pack file) and an encrypted pack's password. Each gives
// nothing when the user cancels.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace orvex::app {

// The password box's masked edit.
inline constexpr int kPasswordEditId = 1001;
// The source question's two command buttons.
inline constexpr int kChooseFolderButton = 1101;
inline constexpr int kChoosePackButton = 1102;

struct RepairSourceChoice {
  std::u16string path;
  bool isFolder = false;
};

// A task dialog that asks where the good copies are, with a command button
// for each kind of source and Cancel; then the folder picker or the Open
// dialog, both starting in `startFolder`.
[[nodiscard]] std::optional<RepairSourceChoice> AskRepairSource(HWND owner, const std::u16string& startFolder,
                                                                const std::u16string& caption);

// A small box with a masked edit. On OK, true and the text typed (empty
// included) in `password`, which the caller wipes (WipeSecret) once used; the
// edit's own copy is overwritten before the box closes.
[[nodiscard]] bool AskPackPassword(HWND owner, const std::u16string& packPath, std::u16string& password);

}  // namespace orvex::app
