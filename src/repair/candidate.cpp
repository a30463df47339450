// Reading a repair candidate from a folder or a pack.
#include "repair/candidate.h"

#include <algorithm>

#include "platform/system_error.h"
#include "text/path_text.h"

namespace orvex::repair {
namespace {

// 1 MiB: few system calls per file, small beside any file worth repairing.
constexpr std::size_t kChunkSize = 1 << 20;

}  // namespace

// One buffer serves every folder file this object opens. It starts uninitialised, so only the
// bytes a read reports may be used.
Candidate::Candidate() : buffer_(new std::uint8_t[kChunkSize]) {}

Candidate::Opened Candidate::Open(const RepairSource& source, const std::u16string& relativePath) {
  // Drops the previous file and its failure, so one Candidate can go through many files in turn.
  Close();
  if (source.pack != nullptr) return OpenPackEntry(source, relativePath);
  const std::u16string path = text::JoinToFolder(source.folder, relativePath);
  if (file_.Open(path) && file_.GetSize(size_)) return Opened::kOpened;
  // Saved before GetAttributes, whose own system calls could replace the error of the failed open.
  failure_ = platform::LastSystemError();
  platform::FileAttributes attributes;
  if (!platform::GetAttributes(path, attributes) || attributes.isDirectory) return Opened::kMissing;
  return Opened::kUnreadable;
}

bool Candidate::Exists(const RepairSource& source, const std::u16string& relativePath, std::uint32_t& mode) {
  mode = 0;
  if (source.pack != nullptr) return source.pack->HasEntry(relativePath);
  const std::u16string path = text::JoinToFolder(source.folder, relativePath);
  platform::FileAttributes attributes;
  if (!platform::GetAttributes(path, attributes) || attributes.isDirectory) return false;
  // Unknown permission bits do not make the file missing: mode goes back to 0 and the answer stays
  // true.
  if (!platform::GetPermissionBits(path, mode)) mode = 0;
  return true;
}

Candidate::Opened Candidate::OpenPackEntry(const RepairSource& source, const std::u16string& relativePath) {
  // Set before the entry is opened, so that FailureReason asks the entry even when opening fails.
  fromPack_ = true;
  switch (source.pack->OpenEntry(relativePath, entry_)) {
    case pack::PackArchive::EntryOpen::kMissing: return Opened::kMissing;
    case pack::PackArchive::EntryOpen::kFailed: return Opened::kUnreadable;
    case pack::PackArchive::EntryOpen::kOpened: break;
  }
  size_ = entry_.SizeHint();
  return Opened::kOpened;
}

bool Candidate::Next(std::span<const std::uint8_t>& chunk) {
  if (fromPack_) return entry_.Next(chunk);
  std::size_t got = 0;
  if (!file_.Read(buffer_.get(), kChunkSize, got)) {
    failure_ = platform::LastSystemError();
    return false;
  }
  // The span points into buffer_, so the next call overwrites it: use or copy a piece first. At
  // the end of the file `got` is 0, which gives the empty piece with true; false means failure
  // only.
  chunk = std::span<const std::uint8_t>(buffer_.get(), got);
  return true;
}

// Ask before Close or another Open, which reset failure_.
std::string Candidate::FailureReason() const {
  if (fromPack_) return entry_.Reason();
  return failure_ == 0 ? std::string("the system gave no reason") : platform::SystemErrorText(failure_);
}

// Also runs from the destructor and at the start of Open, so it must work when nothing is open.
void Candidate::Close() noexcept {
  file_.Close();
  // Wipes a pack entry's decoded pieces: plaintext that the pack guarded.
  entry_.Close();
  fromPack_ = false;
  size_ = 0;
  failure_ = 0;
}

}  // namespace orvex::repair
