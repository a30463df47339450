// A live one-line progress display on a terminal's standard error, fitted to
// the terminal's width, redrawn in place at most every 100 ms and erased when
// done. Does nothing off a terminal.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_io.h"
#include "cli/progress_text.h"

namespace orvex::cli {

class ProgressLine {
 public:
  explicit ProgressLine(const CliIo& io) : io_(io) {}
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Gives the next path to count into `path`; false after the last one.
  using PathSource = std::function<bool(std::u16string& path)>;
  // The bytes the run will read in all: the sizes of the files `paths` gives
  // (each counted up to `limit` when that is not 0), added up on a thread of
  // its own, which alone calls `paths`, so that the run need not wait; the
  // line shows the total, the time left with it, once known. Only on a
  // terminal.
  void CountBytesOf(PathSource paths, std::uint64_t limit);

  // One file after another: the bytes of the files started before count as
  // done once the next one starts.
  void FileStarted(std::size_t index, std::size_t total, const std::u16string& path);
  void BytesDone(std::uint64_t done, std::uint64_t total);
  // A run over several threads: files finished, bytes hashed over all
  // threads, and the file whose result is awaited next.
  void Counts(std::size_t filesDone, std::size_t total, std::uint64_t bytesHashed, const std::u16string& waitingFor);
  // A download: requests ended of all, bytes received of those planned, and
  // where from.
  void Downloaded(std::size_t requestsEnded, std::size_t requests, std::uint64_t received, std::uint64_t planned,
                  const std::u16string& from);
  // Erases the line before ordinary output is written below it.
  void Clear();

 private:
  static constexpr std::uint64_t kRedrawIntervalMs = 100;
  // The speed is told once this much of the run has passed.
  static constexpr std::uint64_t kSpeedAfterMs = 1000;
  void Draw();
  // True when the line may be redrawn now (on a terminal, not within the interval).
  [[nodiscard]] bool Due();
  void Measure(std::uint64_t now);
  void Show(const std::string& line, std::size_t columns);

  const CliIo& io_;
  ProgressFigures figures_;
  std::uint64_t bytesBefore_ = 0;   // of the files started before the current one
  std::uint64_t bytesCurrent_ = 0;  // of the current file, or of all in a run over several threads
  std::uint64_t speedFromTicks_ = 0;
  std::uint64_t speedFromBytes_ = 0;
  std::uint64_t lastDraw_ = 0;
  std::size_t shownWidth_ = 0;
  std::size_t columns_ = 2;  // the width the line was last fitted to
  std::atomic<std::uint64_t> bytesTotal_ {0};
  std::jthread totalCounter_;
};

}  // namespace orvex::cli
