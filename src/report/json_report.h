// The machine-readable report of a verify run, written while the run goes on
// so that its size in memory does not grow with the list: to a file that takes
// its place only once complete, or to a stream. The console writes it on
// request; the window keeps its last run's results in one.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_write.h"
#include "verify/entry_verify.h"

namespace orvex::report {

struct JsonRunHeader {
  std::u16string listPath;
  std::u16string baseFolder;
  std::chrono::system_clock::time_point started;
  std::uint64_t readSize = 0;
  // A repair run's source and whether it only checked; left out when empty.
  std::u16string repairSource;
  bool dryRun = false;
};

// What a repair did for one file: "repaired", "would repair" or "not
// repaired", and the reason when it was not.
struct JsonRepairNote {
  std::string_view outcome;
  std::u16string reason;
};

// The statuses a report gives its files: "ok", "broken", "missing" or
// "unreadable" (there, but it could not be opened or read through; such a
// file's "reason" tells why).
inline constexpr std::array<std::string_view, 4> kJsonStatuses = {"ok", "broken", "missing", "unreadable"};

// The status of `result`, one of kJsonStatuses.
[[nodiscard]] std::string_view JsonStatus(const verify::FileResult& result);

class JsonReport {
 public:
  // To the file at `path`. False when it cannot be created; nothing is
  // written then.
  [[nodiscard]] bool BeginFile(const std::u16string& path, const JsonRunHeader& header);
  // To `write`, piece by piece.
  void BeginStream(std::function<void(std::string_view)> write, const JsonRunHeader& header);
  // A quick check's report: each file also tells whether it was "read".
  void MarkReads() noexcept { markReads_ = true; }
  // `repair` adds the file's "repair" object; null for a file that needed none.
  void AddFile(const verify::FileResult& result, const JsonRepairNote* repair = nullptr);
  // `extra` is left out of the report when null. False when the report could
  // not be written completely; a report file then stays as it was before.
  [[nodiscard]] bool Finish(const std::vector<std::u16string>* extra, double elapsedSeconds);
  // Why the report file could not be begun or finished, in words.
  [[nodiscard]] std::string FailureReason() const {
    return platform::WriteFailureText(file_.Obstacle(), file_.FailureCode());
  }

 private:
  static constexpr std::size_t kFlushSize = 64 * 1024;
  void WriteHeader(const JsonRunHeader& header);
  void Write(std::string_view text);
  void Flush();

  std::function<bool(std::string_view)> sink_;
  platform::AtomicFileWriter file_;
  bool toFile_ = false;
  bool ok_ = true;
  bool markReads_ = false;
  std::string pending_;
  std::size_t files_ = 0;
  std::size_t counts_[4] = {};  // by status, in kJsonStatuses order
};

}  // namespace orvex::report
