// libcrypto keeps state per thread (its error queue, its random generators)
// and frees it when told that the thread ends. Linked statically on Windows it
// is never told (only its DLL hears of thread exits), so every entry point
// that may create such state first arranges for the thread to tell it.
#pragma once

namespace orvex::crypto::detail {

// Makes the calling thread release libcrypto's state for it when it ends;
// cheap after the first call in a thread.
void ReleaseLibraryStateAtThreadExit() noexcept;

}  // namespace orvex::crypto::detail
