// Verify-run texts for the window.
#include "app/runs/run_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "text/utf.h"

namespace orvex::app {
namespace {

// Turns plain numbers, paths and settings into the strings a run shows, keeping no state between
// calls. Numeric texts go through Format, which prints narrow characters into a fixed stack buffer
// and widens them. The two file labels are joined by FitLabel, which shortens only the path as
// long as the counts leave room. The header and footer builders return lines in display order and
// take their wording and times ready-made from the caller.
template <typename... Args>
std::u16string Format(const char* format, Args... args) {
  char buffer[96];
  // snprintf returns the length the full text would have had, which can exceed the buffer, so the
  // view below is capped at the 95 characters stored before the terminator.
  const int length = std::snprintf(buffer, sizeof buffer, format, args...);
  if (length <= 0) return {};
  return text::Ascii(std::string_view(buffer, std::min(static_cast<std::size_t>(length), sizeof buffer - 1)));
}

bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// prefix + path + suffix within the label's limit: the path loses its start.
std::u16string FitLabel(const std::u16string& prefix, std::u16string_view path, const std::u16string& suffix) {
  constexpr std::u16string_view kEllipsis = u"...";
  if (prefix.size() + path.size() + suffix.size() <= kLabelTextLimit) {
    return prefix + std::u16string(path) + suffix;
  }
  const std::size_t fixed = prefix.size() + kEllipsis.size() + suffix.size();
  // With a prefix of 8, a suffix of 13 and the ellipsis, fixed is 24 and keep is 231, so a path of
  // 300 units starts at 69 and the label is exactly 255 long.
  const std::size_t keep = fixed < kLabelTextLimit ? kLabelTextLimit - fixed : 0;
  std::size_t start = path.size() - std::min(keep, path.size());
  // A cut between the halves of a surrogate pair drops the second half too, leaving the label one
  // unit shorter.
  if (start < path.size() && IsLowSurrogate(path[start])) ++start;
  std::u16string label = prefix + std::u16string(kEllipsis) + std::u16string(path.substr(start)) + suffix;
  // Only absurd counts leave too little room for any of the path.
  if (label.size() > kLabelTextLimit) label.resize(kLabelTextLimit);
  // The resize above may have cut a pair after its first half, which must not stay at the end
  // alone.
  if (!label.empty() && label.back() >= 0xD800 && label.back() <= 0xDBFF) label.pop_back();
  return label;
}

std::u16string Padded(std::u16string_view label, std::size_t width) {
  std::u16string text(label);
  // A label longer than the width is kept whole, which pushes its value to the right.
  if (text.size() < width) text.append(width - text.size(), u' ');
  return text;
}

}  // namespace

std::u16string FormatTimestamp(const LocalTime& time) {
  return Format("%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day, time.hour, time.minute,
                time.second);
}

std::u16string ElapsedText(std::uint64_t milliseconds) {
  // The remainder is zero-padded: 61005 ms gives "61.005 sec".
  return Format("%llu.%03llu sec", static_cast<unsigned long long>(milliseconds / 1000),
                static_cast<unsigned long long>(milliseconds % 1000));
}

std::int32_t Permille(std::uint64_t done, std::uint64_t total) noexcept {
  if (total == 0) return 0;
  // Dividing as doubles avoids overflowing 64 bits with done * 1000; 2 of 3 gives 666.67, cut to
  // 666.
  const double value = std::trunc(static_cast<double>(done) / static_cast<double>(total) * 1000.0);
  if (!(value > 0.0)) return 0;
  // The limit is applied before the cast, because converting a double that does not fit the
  // integer is undefined.
  return value >= 1000.0 ? 1000 : static_cast<std::int32_t>(value);
}

// `number` is printed as given, so a caller holding a zero-based index adds one first.
std::u16string FileStartLabel(std::int32_t number, std::int32_t total, std::u16string_view path) {
  return FitLabel(Format("%d/%d : ", number, total), path, {});
}

std::u16string FileProgressLabel(std::int32_t number, std::int32_t total, std::u16string_view path,
                                 std::uint64_t bytesDone, std::uint64_t bytesTotal) {
  // Both counts round down, so a file under 1024 bytes reads 0/0KB throughout.
  return FitLabel(Format("%d/%d : ", number, total), path,
                  Format(" : %llu/%lluKB", static_cast<unsigned long long>(bytesDone / 1024),
                         static_cast<unsigned long long>(bytesTotal / 1024)));
}

std::u16string ByteCountText(std::uint64_t bytesDone, std::uint64_t bytesTotal) {
  return Format("%llu / %lluKB", static_cast<unsigned long long>(bytesDone / 1024),
                static_cast<unsigned long long>(bytesTotal / 1024));
}

std::u16string CloudOnlyCountText(std::size_t files, std::uint64_t bytes) {
  return Format(files == 1 ? "%zu file, %lluKB" : "%zu files, %lluKB", files,
                static_cast<unsigned long long>(bytes / 1024));
}

std::vector<std::u16string> RunHeaderLines(const RunHeader& header) {
  constexpr std::size_t kTimeLabel = 9;
  // Labels are padded to 21 and ": " fills the rest, so the values line up at column 23.
  constexpr std::size_t kConfigLabel = 23;
  return {
      header.modeText,
      header.compareText,
      u"",
      Padded(u"[Start]", kTimeLabel) + header.startTime,
      Padded(u"[Total]", kTimeLabel) + text::Ascii(std::to_string(header.fileCount)) + u" files",
      u"",
      Padded(u"[Config] INI", kConfigLabel - 2) + u": " + header.iniPath,
      Padded(u"[Config] PackMode", kConfigLabel - 2) + u": " +
          (header.packOpen ? u"Pack (.qpk)" : u"Folder (direct)"),
      Padded(u"[Config] FileList", kConfigLabel - 2) + u": " + header.listPath,
      Padded(u"[Config] Font", kConfigLabel - 2) + u": " + header.fontName + u" " +
          text::Ascii(std::to_string(header.fontSize)) + u"px",
      Padded(u"[Config] ShowOkFiles", kConfigLabel - 2) + u": " + (header.showOkFiles ? u"Yes" : u"No"),
      u"",
  };
}

std::vector<std::u16string> RunFooterLines(std::u16string_view doneText, std::u16string_view endTime,
                                           std::uint64_t elapsedMilliseconds) {
  // The spaces typed after both labels make them nine wide, matching kTimeLabel in the header.
  return {u"", std::u16string(doneText), u"[End]    " + std::u16string(endTime),
          u"[Time]   " + ElapsedText(elapsedMilliseconds), u""};
}

}  // namespace orvex::app
