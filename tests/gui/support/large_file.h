// Large files made in an instant: the size is set, not written, so the file
// system keeps zeros it never stores. For runs that must still be busy when a
// test acts.
#pragma once

#include <cstdint>
#include <string>

namespace orvex::gui_test {

// False when the file cannot be made.
bool WriteLargeFile(const std::u16string& path, std::int64_t size);

}  // namespace orvex::gui_test
