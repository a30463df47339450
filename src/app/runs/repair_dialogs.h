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
// The source question's command buttons.
inline constexpr int kChooseFolderButton = 1101;
inline constexpr int kChoosePackButton = 1102;
inline constexpr int kDownloadButton = 1103;

enum class RepairSourceKind { kFolder, kPack, kWeb };

struct RepairSourceChoice {
  std::u16string path;  // empty for kWeb: the configured address
  RepairSourceKind kind = RepairSourceKind::kFolder;
};

// A task dialog that asks where the good copies are, with a command button
// for each kind of source and Cancel (first, when `downloadButton` is not
// empty, one with that text for the configured web source); then the folder
// picker or the Open dialog, both starting in `startFolder`.
[[nodiscard]] std::optional<RepairSourceChoice> AskRepairSource(HWND owner, const std::u16string& startFolder,
                                                                const std::u16string& caption,
                                                                const std::u16string& downloadButton = {});

// A small box with a masked edit. On OK, true and the text typed (empty
// included) in `password`, which the caller wipes (WipeSecret) once used; the
// edit's own copy is overwritten before the box closes.
[[nodiscard]] bool AskPackPassword(HWND owner, const std::u16string& packPath, std::u16string& password);

}  // namespace orvex::app
