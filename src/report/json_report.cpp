// The JSON report: each value is put in JSON form by the JSON library, which
// also escapes every string; this file only lays the pieces out.
#include "report/json_report.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "text/utf.h"

namespace orvex::report {
namespace {

using Json = nlohmann::json;

// The two special states are tested first, since a file that could not be compared would otherwise
// fall through to the match test. The numbers index both kJsonStatuses and counts_, so their order
// must agree.
std::size_t StatusIndex(const verify::FileResult& result) {
  if (result.IsNotFound()) return 2;
  if (result.IsUnreadable()) return 3;
  return result.match ? 0 : 1;
}

// A name that is no valid UTF-16 (a lone surrogate) still gives valid JSON.
std::string Dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json Text(std::u16string_view text) { return text::Utf16ToUtf8(text); }

// "2026-12-16T09:30:05Z"
std::string UtcTimestamp(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  // Rounding down, not towards zero, keeps the time of day from going negative for a moment before
  // 1970.
  const auto day = floor<days>(when);
  const year_month_day date(day);
  // Fractions of a second are dropped: 09:30:05.9 is written as 09:30:05Z.
  const hh_mm_ss time(floor<seconds>(when - day));
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

Json FileObject(const verify::FileResult& result, std::string_view status) {
  Json file = Json::object();
  file["path"] = Text(result.relativePath);
  file["status"] = status;
  file["expected"] = Text(result.expectedDigest);
  // ParseReportResults accepts an "ok" or "broken" file only with a digest and a size, and a
  // "missing" or "unreadable" one only with null for both.
  file["actual"] = result.readThrough ? Text(result.actualDigest) : Json(nullptr);
  file["size"] = result.exists && !result.IsUnreadable() ? Json(result.size) : Json(nullptr);
  if (result.IsUnreadable()) file["reason"] = Text(result.reason);
  return file;
}

}  // namespace

std::string_view JsonStatus(const verify::FileResult& result) { return kJsonStatuses[StatusIndex(result)]; }

bool JsonReport::BeginFile(const std::u16string& path, const JsonRunHeader& header) {
  if (!file_.Begin(path)) return false;
  toFile_ = true;
  // The sink holds this object's address, so the report must stay where it is from here until
  // Finish.
  sink_ = [this](std::string_view text) {
    return file_.Append(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  };
  WriteHeader(header);
  return true;
}

void JsonReport::BeginStream(std::function<void(std::string_view)> write, const JsonRunHeader& header) {
  toFile_ = false;
  // The caller's function returns nothing, so the wrapper answers true to fit sink_; a stream has
  // no way to report a failed write through it.
  sink_ = [write = std::move(write)](std::string_view text) {
    write(text);
    return true;
  };
  WriteHeader(header);
}

void JsonReport::WriteHeader(const JsonRunHeader& header) {
  Write("{\n  \"list\": " + Dump(Text(header.listPath)) + ",\n  \"base\": " + Dump(Text(header.baseFolder)));
  if (!header.repairSource.empty()) {
    Write(",\n  \"source\": " + Dump(Text(header.repairSource)) + ",\n  \"dryRun\": " + Dump(header.dryRun));
  }
  // The "files" array is left open here; AddFile fills it and Finish closes it, so no other key
  // may be written in between.
  Write(",\n  \"started\": " + Dump(UtcTimestamp(header.started)) + ",\n  \"readSize\": " +
        Dump(header.readSize) + ",\n  \"files\": [");
}

void JsonReport::AddFile(const verify::FileResult& result, const JsonRepairNote* repair) {
  const std::size_t status = StatusIndex(result);
  // Finish writes these tallies, and ParseReportResults rejects a report whose counts differ from
  // the files it holds.
  ++counts_[status];
  Json file = FileObject(result, kJsonStatuses[status]);
  if (markReads_) file["read"] = result.contentRead;
  if (repair != nullptr) {
    // The JSON library turns a list of pairs that each begin with a string into an object, not an
    // array.
    file["repair"] = {{"outcome", repair->outcome},
                      {"reason", repair->reason.empty() ? Json(nullptr) : Text(repair->reason)}};
  }
  // The comma goes before each file except the first, so the last needs no special care. The same
  // step counts the file for "total".
  Write(std::string(files_++ == 0 ? "\n    " : ",\n    ") + Dump(file));
}

bool JsonReport::Finish(const std::vector<std::u16string>* extra, double elapsedSeconds) {
  Write(files_ == 0 ? "]" : "\n  ]");
  Json counts = Json::object();
  for (std::size_t i = 0; i < kJsonStatuses.size(); ++i) counts[std::string(kJsonStatuses[i])] = counts_[i];
  // Extra files are counted under their own key below and are not part of the total.
  counts["total"] = files_;
  if (extra != nullptr) {
    Write(",\n  \"extra\": [");
    for (std::size_t i = 0; i < extra->size(); ++i) Write((i == 0 ? "\n    " : ",\n    ") + Dump(Text((*extra)[i])));
    Write(extra->empty() ? "]" : "\n  ]");
    counts["extra"] = extra->size();
  }
  Write(",\n  \"elapsedSeconds\": " + Dump(elapsedSeconds) + ",\n  \"counts\": " + Dump(counts) + "\n}\n");
  // Text below the flush size is still waiting in pending_ and must reach the sink before the
  // commit.
  Flush();
  // After a failed write the commit is skipped, so an incomplete report does not take the old
  // file's place.
  if (toFile_) ok_ = ok_ && file_.Commit();
  return ok_;
}

void JsonReport::Write(std::string_view text) {
  pending_ += text;
  if (pending_.size() >= kFlushSize) Flush();
}

void JsonReport::Flush() {
  // The first failure is final: the sink is not called again, yet pending_ is still cleared, so a
  // long run goes on without piling up text. Finish then returns false.
  if (ok_ && !pending_.empty()) ok_ = sink_(pending_);
  pending_.clear();
}

}  // namespace orvex::report
