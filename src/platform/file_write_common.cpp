// The whole-buffer form of the atomic writer and the failure texts, the same
// on every platform.
#include "platform/file_write.h"

#include <algorithm>

#include "platform/system_error.h"
#include "platform/work_spread.h"
#include "text/utf.h"

namespace orvex::platform {

std::string WriteFailureText(WriteObstacle obstacle, std::uint32_t code) {
  switch (obstacle) {
    case WriteObstacle::kLink: return "a link stands on the way";
    case WriteObstacle::kFolder: return "a folder stands where the file should be";
    case WriteObstacle::kFileOnTheWay: return "a file stands where a folder should be";
    case WriteObstacle::kDeviceName: return "the name is a Windows device name";
    case WriteObstacle::kNamedPipe: return "a named pipe stands where the file should be";
    case WriteObstacle::kDevice: return "a device stands where the file should be";
    case WriteObstacle::kSocket: return "a socket stands where the file should be";
    case WriteObstacle::kFolderMoved: return "the folder was moved during the repair";
    case WriteObstacle::kNone: break;
  }
  return code == 0 ? std::string("the system gave no reason") : SystemErrorText(code);
}

bool WriteFileAtomically(const std::u16string& path, std::span<const std::uint8_t> bytes,
                         std::u16string* failureReason) {
  AtomicFileWriter writer;
  if (writer.Begin(path) && writer.Append(bytes) && writer.Commit()) return true;
  if (failureReason != nullptr) {
    *failureReason = text::Utf8ToUtf16(WriteFailureText(writer.Obstacle(), writer.FailureCode()));
  }
  return false;
}

bool AtomicFileWriter::Commit() {
  AtomicFileWriter* const self = this;
  WorkPool pool;
  return CommitTogether(std::span<AtomicFileWriter* const>(&self, 1), pool, 1).each[0];
}

AtomicFileWriter::Committed AtomicFileWriter::CommitTogether(std::span<AtomicFileWriter* const> writers,
                                                             WorkPool& pool, unsigned threads,
                                                             const std::atomic<bool>* giveUp, FolderFlushes* later) {
  std::vector<char> flushed = FlushAllBytes(writers, pool, threads);
  Committed committed;
  committed.each.assign(writers.size(), false);
  // The flushes take the longest: an interrupt that came meanwhile still
  // gives up the whole batch. Past this point the batch is put in place,
  // and what was replaced is what the caller is told.
  committed.givenUp = giveUp != nullptr && giveUp->load();
  // No target is replaced before every new file is on disk, and none into a
  // folder moved meanwhile; then they are replaced in list order.
  if (!committed.givenUp) DropMovedFolders(writers, flushed);
  for (std::size_t i = 0; i < writers.size() && !committed.givenUp; ++i) {
    committed.each[i] = flushed[i] != 0 && writers[i]->Replace();
  }
  FolderFlushes now;
  FolderFlushes& folders = later != nullptr ? *later : now;
  committed.tickets.resize(writers.size());
  for (std::size_t i = 0; i < writers.size(); ++i) {
    if (committed.each[i]) committed.tickets[i] = writers[i]->NoteFolders(*folders.folders_);
  }
  for (AtomicFileWriter* writer : writers) writer->Discard();
  if (later == nullptr) now.FlushAll(pool, threads);
  return committed;
}

void AtomicFileWriter::Reset() noexcept {
  Discard();
  failure_ = 0;
  obstacle_ = WriteObstacle::kNone;
}

bool AtomicFileWriter::Failed(std::uint32_t code) noexcept {
  failure_ = code;
  return false;
}

bool AtomicFileWriter::Blocked(WriteObstacle obstacle, std::uint32_t code) noexcept {
  obstacle_ = obstacle;
  failure_ = code;
  return false;
}

}  // namespace orvex::platform
