// A list file in any layout read entry by entry, the way ReadListInAnyLayout
// reads it whole, in a fixed amount of memory whatever its length.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "verify/hash_list.h"
#include "verify/list_layout.h"
#include "verify/list_line_stream.h"

namespace orvex::verify {

class ListFileReader {
 public:
  using NoteSink = std::function<void(ListNote&& note)>;

  // Opens the file and finds its layout: `forced`, else that of its first line
  // that shows one. False, with `failureText` given the reason, when the file
  // cannot be opened or read.
  [[nodiscard]] bool Open(const std::u16string& path, std::optional<ListLayout> forced, std::string& failureText);
  [[nodiscard]] ListLayout Layout() const noexcept { return scratchRead_.layout; }
  // Back to the first entry.
  [[nodiscard]] bool Rewind();
  // Notes on the lines read from now on go to `sink`; they are dropped without one.
  void SetNoteSink(NoteSink sink) { noteSink_ = std::move(sink); }
  // The next entry; false after the last one and when a read fails (Failed()
  // then tells).
  [[nodiscard]] bool Next(HashListEntry& entry);
  // The "ReadSize=" setting of the lines read so far (the last one read holds).
  [[nodiscard]] std::uint64_t ReadSize() const noexcept { return scratch_.readSize; }
  [[nodiscard]] bool Failed() const noexcept { return lines_.Failed(); }
  [[nodiscard]] std::string FailureText() const { return lines_.FailureText(); }

 private:
  ListLineStream lines_;
  std::u16string line_;
  // One line's reading at a time: its entry and its note are taken out at once.
  HashList scratch_;
  LayoutListRead scratchRead_;
  NoteSink noteSink_;
};

}  // namespace orvex::verify
