// Reading a JSON report back: the JSON library parses without exceptions, and
// every value is checked for its kind before it is used.
#include "report/report_read.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/file.h"
#include "report/json_report.h"
#include "text/utf.h"

namespace orvex::report {
namespace {

using Json = nlohmann::json;

const Json* Member(const Json& object, const char* name) {
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

bool IsString(const Json* value) { return value != nullptr && value->is_string(); }
bool IsCount(const Json* value) { return value != nullptr && value->is_number_unsigned(); }

std::optional<std::size_t> StatusIndex(const Json* value) {
  if (!IsString(value)) return std::nullopt;
  const std::string& text = value->get_ref<const std::string&>();
  for (std::size_t i = 0; i < kJsonStatuses.size(); ++i) {
    if (text == kJsonStatuses[i]) return i;
  }
  return std::nullopt;
}

std::u16string Text(const Json& value) { return text::Utf8ToUtf16(value.get_ref<const std::string&>()); }

// One entry of "files". A file that was read through has its digest and size;
// a missing or unreadable one has neither.
std::optional<verify::FileResult> FileFrom(const Json& file, std::size_t& status) {
  if (!file.is_object()) return std::nullopt;
  const Json* path = Member(file, "path");
  const Json* expected = Member(file, "expected");
  const Json* actual = Member(file, "actual");
  const Json* size = Member(file, "size");
  const std::optional<std::size_t> index = StatusIndex(Member(file, "status"));
  if (!index || !IsString(path) || path->get_ref<const std::string&>().empty() || !IsString(expected) ||
      actual == nullptr || size == nullptr) {
    return std::nullopt;
  }
  const bool readThrough = *index == 0 || *index == 1;
  if (readThrough ? !(IsString(actual) && IsCount(size)) : !(actual->is_null() && size->is_null())) {
    return std::nullopt;
  }
  status = *index;
  verify::FileResult result;
  result.relativePath = Text(*path);
  result.exists = *index != 2;
  result.match = *index == 0;
  result.expectedDigest = Text(*expected);
  result.readThrough = readThrough;
  if (readThrough) {
    result.actualDigest = Text(*actual);
    result.size = size->get<std::uint64_t>();
  }
  return result;
}

bool HeaderIsWhole(const Json& report) {
  return report.is_object() && IsString(Member(report, "list")) && IsString(Member(report, "base")) &&
         IsString(Member(report, "started")) && IsCount(Member(report, "readSize")) &&
         Member(report, "elapsedSeconds") != nullptr && Member(report, "elapsedSeconds")->is_number();
}

// The report is parsed with each of its files taken out as soon as it is
// read, so that only the header and the counts stay in the parsed document.
// A "files" element sits at depth 2 under the top object's "files" key.
template <typename Iterator>
bool ParseInto(Iterator begin, Iterator end, const ReportFileSink& sink) {
  std::string topKey;
  bool filesWhole = true;
  std::array<std::uint64_t, 4> seen = {};
  std::uint64_t fileCount = 0;
  const Json::parser_callback_t takeFiles = [&](int depth, Json::parse_event_t event, Json& parsed) {
    if (depth == 1 && event == Json::parse_event_t::key) topKey = parsed.get<std::string>();
    if (depth != 2 || topKey != "files" || event == Json::parse_event_t::key) return true;
    if (event == Json::parse_event_t::object_start) return true;
    std::size_t status = 0;
    std::optional<verify::FileResult> result;
    if (event == Json::parse_event_t::object_end && filesWhole) result = FileFrom(parsed, status);
    if (!result) {
      filesWhole = false;
      return false;
    }
    ++seen[status];
    ++fileCount;
    sink(std::move(*result));
    return false;
  };
  const Json report = Json::parse(begin, end, takeFiles, false);
  if (report.is_discarded() || !filesWhole || !HeaderIsWhole(report)) return false;
  const Json* files = Member(report, "files");
  const Json* counts = Member(report, "counts");
  if (files == nullptr || !files->is_array() || counts == nullptr || !counts->is_object()) return false;
  for (std::size_t i = 0; i < kJsonStatuses.size(); ++i) {
    const Json* count = Member(*counts, std::string(kJsonStatuses[i]).c_str());
    if (!IsCount(count) || count->get<std::uint64_t>() != seen[i]) return false;
  }
  const Json* total = Member(*counts, "total");
  return IsCount(total) && total->get<std::uint64_t>() == fileCount;
}

// An open file's bytes one at a time, read in pieces, as the JSON parser
// takes them: the report is never held whole. A failed read ends the bytes
// and is remembered.
class FileBytes {
 public:
  explicit FileBytes(platform::InputFile& file) : file_(file), buffer_(kPiece) { Fill(); }
  [[nodiscard]] bool AtEnd() const noexcept { return at_ == size_; }
  [[nodiscard]] char Current() const noexcept { return buffer_[at_]; }
  void Advance() {
    if (++at_ == size_) Fill();
  }
  [[nodiscard]] bool Failed() const noexcept { return failed_; }

 private:
  // 64 KiB: few reads, little memory.
  static constexpr std::size_t kPiece = 64 * 1024;
  void Fill() {
    at_ = size_ = 0;
    if (!failed_ && !file_.Read(buffer_.data(), buffer_.size(), size_)) {
      failed_ = true;
      size_ = 0;
    }
  }

  platform::InputFile& file_;
  std::vector<char> buffer_;
  std::size_t at_ = 0;
  std::size_t size_ = 0;
  bool failed_ = false;
};

// The iterator the JSON parser reads FileBytes through; a default one is the end.
class FileByteIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = char;

  FileByteIterator() = default;
  explicit FileByteIterator(FileBytes& bytes) : bytes_(&bytes) {}
  char operator*() const noexcept { return bytes_->Current(); }
  FileByteIterator& operator++() {
    bytes_->Advance();
    return *this;
  }
  bool operator==(const FileByteIterator& other) const noexcept { return AtEnd() == other.AtEnd(); }

 private:
  [[nodiscard]] bool AtEnd() const noexcept { return bytes_ == nullptr || bytes_->AtEnd(); }
  FileBytes* bytes_ = nullptr;
};

}  // namespace

bool ParseReportResults(std::string_view bytes, const ReportFileSink& sink) {
  return ParseInto(bytes.begin(), bytes.end(), sink);
}

bool ParseReportResults(std::string_view bytes, std::vector<verify::FileResult>& results) {
  results.clear();
  if (ParseReportResults(bytes, [&results](verify::FileResult&& result) { results.push_back(std::move(result)); })) {
    return true;
  }
  results.clear();
  return false;
}

bool ReadReportResults(const std::u16string& path, std::vector<verify::FileResult>& results) {
  results.clear();
  if (ReadReportResults(path, [&results](verify::FileResult&& result) { results.push_back(std::move(result)); }) ==
      ReportRead::kRead) {
    return true;
  }
  results.clear();
  return false;
}

ReportRead ReadReportResults(const std::u16string& path, const ReportFileSink& sink, std::string* failureText) {
  platform::InputFile file;
  if (!file.Open(path)) {
    if (failureText != nullptr) *failureText = file.FailureText();
    return ReportRead::kCannotRead;
  }
  FileBytes bytes(file);
  const bool whole = ParseInto(FileByteIterator(bytes), FileByteIterator(), sink);
  if (bytes.Failed()) {
    if (failureText != nullptr) *failureText = file.FailureText();
    return ReportRead::kCannotRead;
  }
  return whole ? ReportRead::kRead : ReportRead::kNotAReport;
}

}  // namespace orvex::report
