// Whole-file writes that replace a file in one step: the bytes go to a
// temporary file in the same folder, which then takes the target's place, so
// a crash or a full disk never leaves a truncated or empty file behind.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace orvex::platform {

class WorkPool;

// Threads that flush a batch at least: the flushes wait on the disk, not on a
// processor, and the more wait at once, the more of them the file system
// takes in one commit to its journal, whatever the threads that wrote the
// files (made once per run, they cost little).
inline constexpr unsigned kFewestFlushThreads = 32;

// What stood in a write's way, where the system's error code alone would not
// tell the user what to change.
enum class WriteObstacle {
  kNone,
  kLink,          // a link (or junction) where BeginBelow walks, or where the target should be
  kFolder,        // a folder stands where the file should be
  kFileOnTheWay,  // something that is no folder stands where a folder should be
  kDeviceName,    // Windows opens the name as a device ("CON", "aux.txt")
  kNamedPipe,     // a FIFO stands where the file should be (BeginBelow replaces regular files only)
  kDevice,        // a device stands where the file should be (likewise)
  kSocket,        // a socket stands where the file should be (likewise)
  kFolderMoved,   // a held folder is no longer where the walk from the top folder leads
};

// The folders that many writes below one folder go through, held open from
// one write to the next (a bounded number of them): each folder on the way is
// opened, made and checked for links once, not once per file, and a later
// write into it starts from the held folder, which a link put in its path's
// place meanwhile does not change. Folders made through it stay when a write
// fails, until RemoveEmptyMadeFolders. For one thread at a time.
class HeldFolders {
 public:
  HeldFolders();
  ~HeldFolders();
  HeldFolders(const HeldFolders&) = delete;
  HeldFolders& operator=(const HeldFolders&) = delete;

  // Removes the folders made since the last call that are empty now (the
  // writes into them failed or were given up), deepest first, and lets go of
  // them.
  void RemoveEmptyMadeFolders() noexcept;

  struct Cache;  // the platform's handles

 private:
  friend class AtomicFileWriter;
  std::unique_ptr<Cache> cache_;
};

// The folders that committed writes put new names in (and the folders above
// the ones made for them), flushed later and each once, however many batches
// of writes went into it: a batch of files spread over many folders then
// costs no more flushes than the same files written folder by folder. A
// write is durable once its folder's flush is done (Done). Windows has no
// folder to flush: every write is done once committed. For one thread at a
// time.
class FolderFlushes {
 public:
  FolderFlushes();
  ~FolderFlushes();
  FolderFlushes(const FolderFlushes&) = delete;
  FolderFlushes& operator=(const FolderFlushes&) = delete;

  // A committed write's folder, and how far its flushes had gone then.
  struct Ticket {
    std::size_t folder = 0;
    std::uint64_t round = 0;
  };
  // Whether the folder of `ticket` has been flushed since the write.
  [[nodiscard]] bool Done(const Ticket& ticket) const noexcept;
  // Flushes the folders of `tickets` that wait (and the folders above them
  // that took a made folder's name), on up to `threads` of `pool`'s threads
  // (at least kFewestFlushThreads). A
  // folder that cannot be synced (some file systems refuse) does not fail
  // the writes.
  void Flush(std::span<const Ticket> tickets, WorkPool& pool, unsigned threads);
  // Flushes every folder that waits.
  void FlushAll(WorkPool& pool, unsigned threads);

  struct Folders;  // the platform's record of them

 private:
  friend class AtomicFileWriter;
  std::unique_ptr<Folders> folders_;
};

// Folders flushed (or file systems synced in their place) by this process so
// far; for counting a run's flushes.
[[nodiscard]] std::uint64_t FolderFlushCount() noexcept;

// A replacement written piece by piece. Begin creates the temporary file in
// the target's folder, Append adds bytes to it, Commit puts it in the
// target's place. On any failure, and when the writer is destroyed without a
// Commit, the target stays as it was and the temporary file is removed.
//
// What the target is decides how it is written: a regular file is replaced
// and keeps its permission bits (POSIX) or its hidden and system attributes
// (Windows); a FIFO, a character device or a socket is written through (opened
// for writing, nothing replaced), so "/dev/stdout" and "/dev/null" work; a
// symbolic link is followed and its destination replaced, the link stays. A
// folder, or on Windows a device name, is refused and nothing changes. Begin
// also fails where opening the target for writing would: a read-only target,
// or a folder that cannot take a new file.
//
// The temporary file's name (platform/temporary_names.h) is short whatever
// the target's length, and holds the one character a hashed list's path
// never does, so it never takes a listed file's name. A crash mid-write can
// leave such a stray file beside the target, never a damaged target; the
// next write into that folder removes the strays whose writer is gone.
class AtomicFileWriter {
 public:
  AtomicFileWriter();
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  [[nodiscard]] bool Begin(const std::u16string& path);
  // Begins a replacement of the file `parts` names below `folder` (each part
  // one name, no "." or ".."), making the missing folders on the way. Each
  // folder is opened from the one above it without following links and held
  // open until the writer is done, and the temporary file and the final
  // rename go through the held folder, so a folder swapped for a link (or a
  // junction) meanwhile is met as kLink and never written through. On Windows
  // the held folders cannot be renamed or deleted meanwhile. Folders made here
  // are removed again when the write fails. Only a regular file (or none) is
  // replaced: a FIFO, a device or a socket at the target's place is an
  // obstacle, and nothing is opened for writing there. A read-only (or, on
  // POSIX, unreadable) file is replaced where its folder allows it, and the
  // new one keeps its attributes (POSIX: its mode, with the owner's read bit).
  [[nodiscard]] bool BeginBelow(const std::u16string& folder, std::span<const std::u16string> parts);
  // The same, through and into the folders `held` holds (see HeldFolders).
  [[nodiscard]] bool BeginBelow(const std::u16string& folder, std::span<const std::u16string> parts,
                                HeldFolders& held);
  // What BeginBelow would meet, with nothing made or written: a link, a
  // folder or a file in the wrong place, a target or folder that may not be
  // written (as far as the system tells without trying).
  [[nodiscard]] bool CheckBelow(const std::u16string& folder, std::span<const std::u16string> parts,
                                HeldFolders* held = nullptr);
  // POSIX: the permission bits a new file gets (less the umask) where no
  // regular file is replaced; a replaced file keeps its own. 0666 unless set;
  // set before Begin. Windows keeps no such bits.
  void SetNewFileMode(std::uint32_t mode) noexcept { newMode_ = mode; }
  [[nodiscard]] bool Append(std::span<const std::uint8_t> bytes);
  // Every byte is in: starts writing them to disk (Linux) while other work
  // goes on, so that the flush in Commit has less left to wait for.
  void StartFlush() noexcept;
  // Flushes the bytes to disk and replaces the target; false when any step
  // since Begin failed.
  [[nodiscard]] bool Commit();
  // Commits every writer as Commit would, sharing the waits: first the bytes
  // of all of them are flushed to disk (on `threads` of `pool`'s threads, at
  // least four), then each target is replaced, then each folder that took a
  // new name (or a new folder) is flushed once. So a crash leaves each target
  // old or new, whole. When `giveUp` is set once the flushes are done, no
  // target is replaced at all. With `later`, the folders are not flushed here
  // but noted there, to be flushed when the caller asks.
  struct Committed {
    std::vector<bool> each;  // element i: what Commit would have returned for writers[i]
    bool givenUp = false;    // `giveUp` was seen before the first replacement: nothing was replaced
    std::vector<FolderFlushes::Ticket> tickets;  // with `later`: element i, writers[i]'s folder there
  };
  [[nodiscard]] static Committed CommitTogether(std::span<AtomicFileWriter* const> writers, WorkPool& pool,
                                                unsigned threads, const std::atomic<bool>* giveUp = nullptr,
                                                FolderFlushes* later = nullptr);
  // The system error (platform/system_error.h) of the last step that failed;
  // 0 when none failed or the system gave no reason.
  [[nodiscard]] std::uint32_t FailureCode() const noexcept { return failure_; }
  [[nodiscard]] WriteObstacle Obstacle() const noexcept { return obstacle_; }

 private:
  [[nodiscard]] bool Failed(std::uint32_t code) noexcept;
  [[nodiscard]] bool Blocked(WriteObstacle obstacle, std::uint32_t code) noexcept;
  void Discard() noexcept;
  // Gives up a write begun before and forgets its failure.
  void Reset() noexcept;
  struct State;
  [[nodiscard]] bool Prepare(State& state, bool checkOnly);
  [[nodiscard]] bool Walk(State& state, const std::u16string& folder, std::span<const std::u16string> parts,
                          bool checkOnly, HeldFolders::Cache* held);
  // Commit's steps: the bytes (and what the file keeps of the replaced one)
  // on disk; the target replaced; the folders that took names noted in
  // `folders` to be flushed. FlushAllBytes does the first for a batch
  // (element i: whether writers[i]'s bytes are on disk), FlushBytes for one.
  [[nodiscard]] static std::vector<char> FlushAllBytes(std::span<AtomicFileWriter* const> writers, WorkPool& pool,
                                                       unsigned threads);
  [[nodiscard]] bool FlushBytes();
  [[nodiscard]] bool Replace();
  [[nodiscard]] FolderFlushes::Ticket NoteFolders(FolderFlushes::Folders& folders) noexcept;
  // Clears flushed[i] where the folder writers[i]'s target name goes into is
  // no longer the one the walk from the top folder reaches, and marks that
  // writer kFolderMoved.
  static void DropMovedFolders(std::span<AtomicFileWriter* const> writers, std::vector<char>& flushed) noexcept;
  std::unique_ptr<State> state_;
  std::uint32_t newMode_ = 0666;
  std::uint32_t failure_ = 0;
  WriteObstacle obstacle_ = WriteObstacle::kNone;
};

// How many writes may be pending at once (begun, not yet committed), at most
// `most`: each holds its temporary file and its folder open, and the process
// may hold only so many descriptors (POSIX: a share of RLIMIT_NOFILE; Windows
// sets no such limit, and `most` stands).
[[nodiscard]] std::size_t WritesAtOnce(std::size_t most) noexcept;

// Why a write failed, in words: the obstacle's, or the system's reason.
[[nodiscard]] std::string WriteFailureText(WriteObstacle obstacle, std::uint32_t code);

// Creates or replaces `path` with exactly `bytes`, as one AtomicFileWriter;
// on failure `failureReason`, when given, receives WriteFailureText.
[[nodiscard]] bool WriteFileAtomically(const std::u16string& path, std::span<const std::uint8_t> bytes,
                                       std::u16string* failureReason = nullptr);

}  // namespace orvex::platform
