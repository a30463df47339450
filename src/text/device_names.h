// Names that Windows opens as devices instead of files, checked in every
// build: packs and lists made on one system are used on another.
#pragma once

#include <string_view>

namespace orvex::text {

// Whether any component of a "\"- or "/"-separated path is a name that Windows
// opens as a device instead of a file: CON, PRN, AUX, NUL, COM1 to COM9, LPT1
// to LPT9, and COM or LPT followed by a superscript 1, 2 or 3; in any letter
// case, also followed by blanks, dots or an extension ("aux.txt", "NUL .").
[[nodiscard]] bool NamesWindowsDevice(std::u16string_view path);

}  // namespace orvex::text
