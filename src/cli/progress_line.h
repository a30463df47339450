// A live one-line progress display on a terminal's standard error, redrawn at
// most every 100 ms and erased when done. Does nothing off a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/cli_io.h"

namespace orvex::cli {

class ProgressLine {
 public:
  explicit ProgressLine(const CliIo& io) : io_(io) {}
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void FileStarted(std::size_t index, std::size_t total, const std::u16string& path);
  void BytesDone(std::uint64_t done, std::uint64_t total);
  // A run over several threads: files finished, bytes hashed over all
  // threads, and the file whose result is awaited next.
  void Counts(std::size_t filesDone, std::size_t total, std::uint64_t bytesHashed, const std::u16string& waitingFor);
  // Erases the line before ordinary output is written below it.
  void Clear();

 private:
  static constexpr std::uint64_t kRedrawIntervalMs = 100;
  void Draw();
  // True when the line may be redrawn now (on a terminal, not within the interval).
  [[nodiscard]] bool Due();
  void Show(std::string line);

  const CliIo& io_;
  std::size_t index_ = 0;
  std::size_t total_ = 0;
  std::string path_;
  std::uint64_t bytesDone_ = 0;
  std::uint64_t bytesTotal_ = 0;
  std::uint64_t lastDraw_ = 0;
  std::size_t shownWidth_ = 0;
};

}  // namespace orvex::cli
