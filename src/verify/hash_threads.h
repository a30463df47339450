// How many threads a run over a hashed list hashes on: one policy for the
// window and the console.
#pragma once

#include <string>

#include "platform/drive_kind.h"

namespace orvex::verify {

// More threads than this are never chosen by themselves: eight hashing
// threads outrun any single drive, and each holds a file open and a buffer.
inline constexpr unsigned kMaxChosenThreads = 8;
// The most a user may ask for.
inline constexpr unsigned kMaxForcedThreads = 256;

// `forced` is the user's number (the window's setting, the console's --jobs):
// 0 leaves the choice here, anything else is taken (cut to 256). Chosen: one
// thread on a spinning disk or a network share, where reads of several files
// at once make the drive seek between them and all of them slow down; else
// one per processor, at most eight. A drive that does not say what it is
// counts as fast: flash is the common case, and one thread on a fast drive
// loses more than several lose on a slow one.
[[nodiscard]] unsigned ChooseHashThreads(unsigned forced, platform::DriveKind drive, unsigned processors) noexcept;

// The same for the files under `folder`, with the system asked about its
// drive and the processors.
[[nodiscard]] unsigned HashThreadsFor(const std::u16string& folder, unsigned forced);

}  // namespace orvex::verify
