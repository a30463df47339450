// Whole-file writes that replace a file in one step: the bytes go to a
// temporary file in the same folder, which then takes the target's place, so
// a crash or a full disk never leaves a truncated or empty file behind.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace orvex::platform {

// Creates or replaces `path` with exactly `bytes`. On failure (the folder
// cannot take a new file, the disk is full, the target is read-only or held
// open without sharing, or is a folder) the target stays as it was and the
// temporary file is removed. A replaced file keeps its permission bits
// (POSIX) or its hidden and system attributes (Windows). A crash mid-write
// can leave a stray "<name>.tmp<pid>-<n>" beside the target, never a damaged
// target.
[[nodiscard]] bool WriteFileAtomically(const std::u16string& path, std::span<const std::uint8_t> bytes);

}  // namespace orvex::platform
