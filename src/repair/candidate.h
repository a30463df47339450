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
  // The pack's file, read directly for entries stored as they are; when
  // empty, every entry goes through the pack reader.
  std::u16string packPath;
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

  // A folder file, and a pack entry stored as it is in a pack without
  // encryption, are read in chunks, so any size takes the same memory (the
  // entry's CRC-32 is checked as its last chunk is read). Any other pack
  // entry is decoded whole by the pack reader and takes its own size in
  // memory (the format keeps compressed entries to 1 GiB and stored ones
  // below 4 GiB); only one is held at a time.
  [[nodiscard]] Opened Open(const RepairSource& source, const std::u16string& relativePath);
  [[nodiscard]] std::uint64_t Size() const noexcept { return size_; }
  // The next piece in `chunk`, empty at the end. False when a read fails or
  // a pack entry turns out damaged.
  [[nodiscard]] bool Next(std::span<const std::uint8_t>& chunk);
  // Why Open or Next failed: the system's reason, or a damaged pack entry.
  [[nodiscard]] std::string FailureReason() const;
  void Close() noexcept;

 private:
  [[nodiscard]] Opened OpenPackEntry(const RepairSource& source, const std::u16string& relativePath);
  [[nodiscard]] bool NextOfStoredEntry(std::span<const std::uint8_t>& chunk);

  platform::InputFile file_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::uint64_t size_ = 0;
  std::uint32_t failure_ = 0;
  bool damaged_ = false;             // a pack entry that cannot be delivered intact
  std::vector<std::uint8_t> entry_;  // a pack entry decoded whole
  bool fromPack_ = false;
  std::size_t entryOffset_ = 0;
  bool streaming_ = false;           // a stored entry read from `file_`
  std::uint64_t streamLeft_ = 0;
  std::uint32_t streamCrc_ = 0;
  std::uint32_t expectedCrc_ = 0;
};

}  // namespace orvex::repair
