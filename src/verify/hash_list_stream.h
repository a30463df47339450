// A hashed list's entries read from its file one at a time, exactly as
// ReadHashList reads them, so that a run over a list of any length holds no
// more than the few entries it is working on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "verify/hash_list.h"
#include "verify/list_line_stream.h"
#include "verify/ordered_run.h"

namespace orvex::verify {

class HashListStream final : public EntrySource {
 public:
  // False when the file cannot be opened.
  [[nodiscard]] bool Open(const std::u16string& path);
  // The entries a first read found: the stream then gives no more than
  // that, and throws ListChanged when it finds fewer or cannot read on.
  // Without it, the end and a failed read (Failed()) both end the entries.
  void Expect(std::size_t count) noexcept { expected_ = count; }
  [[nodiscard]] bool Next(HashListEntry& entry) override;
  [[nodiscard]] std::size_t Expected() const override { return given_ < expected_ ? expected_ - given_ : 0; }
  [[nodiscard]] bool Failed() const noexcept { return lines_.Failed(); }
  // The last read-size line's, among the lines read so far.
  [[nodiscard]] std::uint64_t ReadSize() const noexcept { return readSize_; }

  struct ListChanged {};

 private:
  [[nodiscard]] bool NextEntry(HashListEntry& entry);

  ListLineStream lines_;
  std::u16string line_;
  std::uint64_t readSize_ = 0;
  std::size_t expected_ = SIZE_MAX;
  std::size_t given_ = 0;
};

// A list read through for its size alone: `entries` and the read size, as
// ReadHashList would find them, without keeping any entry.
struct HashListSize {
  std::size_t entries = 0;
  std::uint64_t readSize = 0;
};
[[nodiscard]] ListRead MeasureHashList(const std::u16string& path, HashListSize& size);

}  // namespace orvex::verify
