// The source's copy of one listed file, read piece by piece: a file in a
// folder, or an entry of an open pack.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pack/entry_stream.h"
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

  // A folder file is read in chunks, and a pack entry decoded piece by piece
  // (pack/entry_stream.h), so any size takes the same memory. A pack entry's
  // pieces are proven intact only when Next reports the end.
  [[nodiscard]] Opened Open(const RepairSource& source, const std::u16string& relativePath);
  // Whether Open would find the file, told without opening it; for a folder
  // source also the file's permission bits in `mode` (0 where unknown).
  [[nodiscard]] static bool Exists(const RepairSource& source, const std::u16string& relativePath,
                                   std::uint32_t& mode);
  [[nodiscard]] std::uint64_t Size() const noexcept { return size_; }
  // The next piece in `chunk`, empty at the end. False when a read fails or
  // a pack entry turns out damaged.
  [[nodiscard]] bool Next(std::span<const std::uint8_t>& chunk);
  // Why Open or Next failed: the system's reason, or a damaged pack entry.
  [[nodiscard]] std::string FailureReason() const;
  void Close() noexcept;

 private:
  [[nodiscard]] Opened OpenPackEntry(const RepairSource& source, const std::u16string& relativePath);

  platform::InputFile file_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::uint64_t size_ = 0;
  std::uint32_t failure_ = 0;
  pack::EntryStream entry_;
  bool fromPack_ = false;
};

}  // namespace orvex::repair
