// Reading a repair candidate from a folder or a pack.
#include "repair/candidate.h"

#include <algorithm>

#include "pack/crc32.h"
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
  if (source.pack != nullptr) return OpenPackEntry(source, relativePath);
  const std::u16string path = text::JoinToFolder(source.folder, relativePath);
  if (file_.Open(path) && file_.GetSize(size_)) return Opened::kOpened;
  failure_ = platform::LastSystemError();
  platform::FileAttributes attributes;
  if (!platform::GetAttributes(path, attributes) || attributes.isDirectory) return Opened::kMissing;
  return Opened::kUnreadable;
}

Candidate::Opened Candidate::OpenPackEntry(const RepairSource& source, const std::u16string& relativePath) {
  if (!source.pack->HasEntry(relativePath)) return Opened::kMissing;
  pack::PackEntry entry;
  if (!source.packPath.empty() && source.pack->FindPlainEntry(relativePath, entry)) {
    if (!file_.Open(source.packPath) || !file_.Seek(entry.dataOffset)) {
      failure_ = platform::LastSystemError();
      return Opened::kUnreadable;
    }
    streaming_ = true;
    size_ = streamLeft_ = entry.storedSize;
    expectedCrc_ = entry.crc32;
    return Opened::kOpened;
  }
  fromPack_ = true;
  if (!source.pack->ReadFile(relativePath, entry_)) {
    Close();
    damaged_ = true;
    return Opened::kUnreadable;
  }
  size_ = entry_.size();
  return Opened::kOpened;
}

bool Candidate::Next(std::span<const std::uint8_t>& chunk) {
  if (streaming_) return NextOfStoredEntry(chunk);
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

bool Candidate::NextOfStoredEntry(std::span<const std::uint8_t>& chunk) {
  chunk = {};
  if (streamLeft_ == 0) {
    damaged_ = streamCrc_ != expectedCrc_;
    return !damaged_;
  }
  std::size_t got = 0;
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(streamLeft_, kChunkSize));
  if (!file_.Read(buffer_.get(), want, got)) {
    failure_ = platform::LastSystemError();
    return false;
  }
  if (got == 0) {  // the pack ends inside the entry
    damaged_ = true;
    return false;
  }
  chunk = std::span<const std::uint8_t>(buffer_.get(), got);
  streamCrc_ = pack::Crc32Update(streamCrc_, chunk);
  streamLeft_ -= got;
  return true;
}

std::string Candidate::FailureReason() const {
  if (damaged_) return "the pack entry is damaged";
  return failure_ == 0 ? std::string("the system gave no reason") : platform::SystemErrorText(failure_);
}

void Candidate::Close() noexcept {
  file_.Close();
  // A decoded entry of an encrypted pack is plaintext that the pack guarded.
  pack::WipeBytes(entry_);
  entry_.shrink_to_fit();
  fromPack_ = false;
  entryOffset_ = 0;
  streaming_ = false;
  streamLeft_ = 0;
  streamCrc_ = 0;
  expectedCrc_ = 0;
  size_ = 0;
  failure_ = 0;
  damaged_ = false;
}

}  // namespace orvex::repair
