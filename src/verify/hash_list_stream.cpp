// The hashed list read one entry at a time.
#include "verify/hash_list_stream.h"

#include <new>

namespace orvex::verify {

// Pulls lines from the line stream until ParseListLine accepts one, which also keeps the read size
// current. Open must come first; it zeroes the counters but leaves a count given to Expect in
// force. MeasureHashList runs the same loop just to count.
bool HashListStream::Open(const std::u16string& path) {
  readSize_ = 0;
  given_ = 0;
  return lines_.Open(path);
}

bool HashListStream::NextEntry(HashListEntry& entry) {
  std::size_t number = 0;
  while (lines_.Next(line_, number)) {
    if (ParseListLine(line_, entry, readSize_)) return true;
  }
  return false;
}

bool HashListStream::Next(HashListEntry& entry) {
  if (given_ >= expected_) return false;
  if (!NextEntry(entry)) {
    // With 5 expected and 4 found, the fifth call throws instead of passing for a normal end.
    if (expected_ != SIZE_MAX) throw ListChanged {};
    return false;
  }
  ++given_;
  return true;
}

ListRead MeasureHashList(const std::u16string& path, HashListSize& size) {
  size = {};
  try {
    HashListStream stream;
    if (!stream.Open(path)) return ListRead::kCannotRead;
    HashListEntry entry;
    while (stream.Next(entry)) ++size.entries;
    if (stream.Failed()) {
      size = {};
      return ListRead::kCannotRead;
    }
    // Read after the loop because a later read-size line replaces an earlier one.
    size.readSize = stream.ReadSize();
  } catch (const std::bad_alloc&) {
    size = {};
    return ListRead::kCannotRead;
  }
  return size.entries == 0 ? ListRead::kNoEntries : ListRead::kRead;
}

}  // namespace orvex::verify
