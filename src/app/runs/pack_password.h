// A typed pack password's short life: used once to open the pack, then
// overwritten, so that no copy of it stays in the program's memory.
#pragma once

#include <string>

#include "pack/pack_archive.h"

namespace orvex::app {

// Overwrites every code unit of `text` with zero; its length stays.
void WipeSecret(std::u16string& text) noexcept;

// Opens the pack at `path` with `password`, then wipes `password`, whether
// the pack opened or not.
[[nodiscard]] bool OpenPackAndWipePassword(
    pack::PackArchive& archive, const std::u16string& path, std::u16string& password,
    pack::PackArchive::WholeFileCheck wholeFile = pack::PackArchive::WholeFileCheck::kCheck);

}  // namespace orvex::app
