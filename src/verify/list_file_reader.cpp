// Entry-by-entry reading of a list file over its line stream.
#include "verify/list_file_reader.h"

namespace orvex::verify {

// Finds the list's layout by reading ahead, rewinds, then hands out entries one by one through
// ReadListLine, with a one-line scratch list between. Open must succeed before Next is called.
bool ListFileReader::Open(const std::u16string& path, std::optional<ListLayout> forced, std::string& failureText) {
  if (!lines_.Open(path, &failureText)) return false;
  std::optional<ListLayout> found = forced;
  std::size_t number = 0;
  while (!found && lines_.Next(line_, number)) found = LayoutOfLine(line_);
  scratchRead_.layout = found.value_or(ListLayout::kOrvex);
  if (lines_.Failed() || !Rewind()) {
    failureText = lines_.FailureText();
    return false;
  }
  return true;
}

bool ListFileReader::Rewind() {
  // The read size and separator start afresh, or lines already read would sway the second pass;
  // the layout stays.
  scratch_ = HashList();
  scratchRead_.notes.clear();
  scratchRead_.separator = GnuSeparator::kUndecided;
  return lines_.Rewind();
}

bool ListFileReader::Next(HashListEntry& entry) {
  std::size_t number = 0;
  while (lines_.Next(line_, number)) {
    ReadListLine(line_, number, scratch_, scratchRead_);
    for (ListNote& note : scratchRead_.notes) {
      if (noteSink_) noteSink_(std::move(note));
    }
    scratchRead_.notes.clear();
    if (!scratch_.entries.empty()) {
      entry = std::move(scratch_.entries.back());
      // Only the entries are cleared: the read size in the same scratch list must outlive the
      // line.
      scratch_.entries.clear();
      return true;
    }
  }
  return false;
}

}  // namespace orvex::verify
