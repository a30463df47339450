// The suggested file name of a saved result.
#include "app/frame/fixed_texts.h"

#include <algorithm>
#include <cstdio>

#include "text/utf.h"

namespace orvex::app {

// Formats the time with zero padding and widens the ASCII result, so 7:08:09 ends the name in
// _070809.txt.
std::u16string ResultFileName(const LocalTime& time) {
  char name[64];
  const int length = std::snprintf(name, sizeof name, "Orvex_%04d%02d%02d_%02d%02d%02d.txt", time.year, time.month,
                                   time.day, time.hour, time.minute, time.second);
  if (length <= 0) return {};
  // snprintf returns the length it wanted, which may exceed the buffer, so the view stops at 63
  // characters.
  return text::Ascii(std::string_view(name, std::min(static_cast<std::size_t>(length), sizeof name - 1)));
}

}  // namespace orvex::app
