// Reading a JSON report back: the JSON library parses without exceptions, and
// every value is checked for its kind before it is used.
#include "report/report_read.h"

#include <array>
#include <cstdint>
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
bool ParseInto(std::string_view bytes, const ReportFileSink& sink) {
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
  const Json report = Json::parse(bytes.begin(), bytes.end(), takeFiles, false);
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

}  // namespace

bool ParseReportResults(std::string_view bytes, const ReportFileSink& sink) { return ParseInto(bytes, sink); }

bool ParseReportResults(std::string_view bytes, std::vector<verify::FileResult>& results) {
  results.clear();
  if (ParseInto(bytes, [&results](verify::FileResult&& result) { results.push_back(std::move(result)); })) {
    return true;
  }
  results.clear();
  return false;
}

bool ReadReportResults(const std::u16string& path, std::vector<verify::FileResult>& results) {
  results.clear();
  std::vector<std::uint8_t> bytes;
  if (!platform::ReadWholeFile(path, bytes)) return false;
  return ParseReportResults(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), results);
}

bool ReadReportResults(const std::u16string& path, const ReportFileSink& sink) {
  std::vector<std::uint8_t> bytes;
  if (!platform::ReadWholeFile(path, bytes)) return false;
  return ParseReportResults(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), sink);
}

}  // namespace orvex::report
