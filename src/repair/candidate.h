// The source's copy of one listed file, read piece by piece: a file in a
// folder, or an entry of an open pack.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pack/pack_archive.h"
#include "platform/file.h"

namespace orvex::repair {

// Where candidates come from: a folder (either separator; letter case as the
// platform's file systems treat it), or an open pack (the reader's lookup:
// "/" and "\" alike, A-Z matching a-z).
struct RepairSource {
  std::u16string folder;              // used when `pack` is null
  pack::PackArchive* pack = nullptr;  // open, owned by the caller
};

class Candidate {
 public:
  enum class Opened {
    kOpened,
    kMissing,     // nothing there, or a folder
    kUnreadable,  // there, but it cannot be opened or decoded intact
  };

  Candidate();
  ~Candidate() { Close(); }
  Candidate(const Candidate&) = delete;
  Candidate& operator=(const Candidate&) = delete;

  // A folder file is opened and read in chunks, so any size takes the same
  // memory. A pack entry is decoded whole by the pack reader, so it takes its
  // own size in memory (the format keeps compressed entries to 1 GiB and
  // stored ones below 4 GiB); only one is held at a time.
  [[nodiscard]] Opened Open(const RepairSource& source, const std::u16string& relativePath);
  [[nodiscard]] std::uint64_t Size() const noexcept { return size_; }
  // The next piece in `chunk`, empty at the end. False when a read fails.
  [[nodiscard]] bool Next(std::span<const std::uint8_t>& chunk);
  // The system's reason when Open or Next failed on a folder file; 0 otherwise.
  [[nodiscard]] std::uint32_t FailureCode() const noexcept { return failure_; }
  void Close() noexcept;

 private:
  platform::InputFile file_;
  std::vector<std::uint8_t> entry_;  // a decoded pack entry
  bool fromPack_ = false;
  std::size_t entryOffset_ = 0;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::uint64_t size_ = 0;
  std::uint32_t failure_ = 0;
};

}  // namespace orvex::repair
