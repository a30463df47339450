// What kind of drive a folder lies on, as far as the system tells: whether
// reading several files at once there makes the reads fight each other.
#pragma once

#include <string>

namespace orvex::platform {

enum class DriveKind {
  kSolidState,   // no seek penalty: flash, memory
  kSeekPenalty,  // a spinning disk, or an array of them
  kNetwork,      // a network share
  kUnknown,      // the system could not be asked, or did not say
};

// The kind of drive that holds `folder` (an existing folder or file).
[[nodiscard]] DriveKind QueryDriveKind(const std::u16string& folder);

}  // namespace orvex::platform
