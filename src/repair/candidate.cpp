// Reading a repair candidate from a folder or a pack.
#include "repair/candidate.h"

#include <algorithm>

#include "pack/secure_buffer.h"
#include "platform/system_error.h"
#include "text/path_text.h"

namespace orvex::repair {
namespace {

// 1 MiB: few system calls per file, small beside any file worth repairing.
constexpr std::size_t kChunkSize = 1 << 20;

}  // namespace

Candidate::Candidate() : buffer_(new std::uint8_t[kChunkSize]) {}

Candidate::Opened Candidate::Open(const RepairSource& source, const std::u16string& relativePath) {
  Close();
  if (source.pack != nullptr) {
    if (!source.pack->HasEntry(relativePath)) return Opened::kMissing;
    fromPack_ = true;
    if (!source.pack->ReadFile(relativePath, entry_)) {
      Close();
      return Opened::kUnreadable;
    }
    size_ = entry_.size();
    return Opened::kOpened;
  }
  const std::u16string path = text::JoinToFolder(source.folder, relativePath);
  if (file_.Open(path) && file_.GetSize(size_)) return Opened::kOpened;
  failure_ = platform::LastSystemError();
  platform::FileAttributes attributes;
  if (!platform::GetAttributes(path, attributes) || attributes.isDirectory) return Opened::kMissing;
  return Opened::kUnreadable;
}

bool Candidate::Next(std::span<const std::uint8_t>& chunk) {
  if (fromPack_) {
    const std::size_t length = std::min(kChunkSize, entry_.size() - entryOffset_);
    chunk = std::span<const std::uint8_t>(entry_.data() + entryOffset_, length);
    entryOffset_ += length;
    return true;
  }
  std::size_t got = 0;
  if (!file_.Read(buffer_.get(), kChunkSize, got)) {
    failure_ = platform::LastSystemError();
    return false;
  }
  chunk = std::span<const std::uint8_t>(buffer_.get(), got);
  return true;
}

void Candidate::Close() noexcept {
  file_.Close();
  // A decoded entry of an encrypted pack is plaintext that the pack guarded.
  pack::WipeBytes(entry_);
  entry_.clear();
  entry_.shrink_to_fit();
  fromPack_ = false;
  entryOffset_ = 0;
  size_ = 0;
  failure_ = 0;
}

}  // namespace orvex::repair
