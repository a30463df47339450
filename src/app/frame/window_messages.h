// The window's command and control ids and the messages that worker threads
// and the watch thread post to it, each with its payload rule.
//
// Payloads: a message that carries data passes one heap block in lParam,
// allocated with `new` by the sender. The window releases it exactly once,
// after its handler (a ByteProgress as soon as it is read); when the post
// fails the sender releases it. A worker's messages come as events of its
// WorkerChannel (the same ids and payloads, see WM_WORKER_EVENTS); the
// channel releases the blocks of events never handled. Blocks of messages
// still queued when the window closes are released while the queue is drained.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "verify/entry_verify.h"

namespace orvex::app {

// Menu commands (WM_COMMAND, low word of wParam).
enum Command : std::uint16_t {
  kCommandStart = 201,
  kCommandCancel = 202,
  kCommandExit = 203,
  kCommandCopy = 211,
  kCommandSave = 212,
  kCommandVersion = 221,
  kCommandMakeList = 230,
  kCommandShowOkOnly = 231,
  kCommandShowBrokenOnly = 232,
  kCommandShowNotFoundOnly = 233,
  kCommandShowAll = 234,
  kCommandStartWatch = 240,
  kCommandStopWatch = 241,
  kCommandCompare = 242,
  kCommandSettings = 243,
  kCommandRepair = 244,
  kCommandQuickCheck = 245,
};

// The program's icon group in its resources.
inline constexpr int kIconResource = 100;

// Child control ids. The label and the lower bar share 304; nothing looks a
// control up by its id.
inline constexpr int kResultMemoId = 301;
inline constexpr int kStatusBarId = 302;
inline constexpr int kFileProgressBarId = 303;
inline constexpr int kProgressLabelId = 304;
inline constexpr int kTotalProgressBarId = 304;

// The done messages' codes below 0; WorkerChannel::Failure tells why a run failed.
inline constexpr std::int32_t kDoneCancelled = -1;
inline constexpr std::int32_t kDoneFailed = -2;

// wParam: failed file count, kDoneCancelled or kDoneFailed. No payload.
inline constexpr UINT WM_VERIFY_DONE = WM_USER + 2;
// lParam: FileStartInfo*.
inline constexpr UINT WM_VERIFY_FILE_START = WM_USER + 3;
// lParam: verify::FileResult*.
inline constexpr UINT WM_VERIFY_FILE_RESULT = WM_USER + 4;
// lParam: ByteProgress*.
inline constexpr UINT WM_VERIFY_FILE_PROGRESS = WM_USER + 5;
// The list maker's: lParam FileStartInfo*; the maker's results come as
// WM_VERIFY_FILE_RESULT.
inline constexpr UINT WM_MAKE_FILE_START = WM_USER + 6;
// A repair run's: the copy of a failed entry begins (lParam FileStartInfo*),
// and the entry's end (lParam RepairReport*). Its checks come as
// WM_VERIFY_FILE_START and both its byte counts as WM_VERIFY_FILE_PROGRESS.
inline constexpr UINT WM_REPAIR_COPY_START = WM_USER + 7;
inline constexpr UINT WM_REPAIR_RESULT = WM_USER + 8;
// wParam: the number of files, kDoneCancelled, or kDoneFailed when the list
// was not written. No payload.
inline constexpr UINT WM_MAKE_DONE = WM_USER + 9;
// The directory watch's, one per look that saw changes: lParam WatchReport*.
// Posted only while the watch is on; Stop Watch and closing drop the queued ones.
inline constexpr UINT WM_WATCH_CHANGES = WM_USER + 10;
// A repair run's end: wParam as WM_VERIFY_DONE's, the files still failing
// afterwards. No payload.
inline constexpr UINT WM_REPAIR_DONE = WM_USER + 11;
// The pack a repair reads from has been opened, or not, on a worker (key
// derivation and the whole-file check take seconds): wParam kPackOpened,
// kPackNotOpened or kDoneFailed. No payload: the pack waits in the window's
// PackOpening.
inline constexpr UINT WM_REPAIR_PACK_OPENED = WM_USER + 12;
inline constexpr std::int32_t kPackOpened = 0;
inline constexpr std::int32_t kPackNotOpened = 1;
// Events wait in the worker's channel: handle them (no payload).
inline constexpr UINT WM_WORKER_EVENTS = WM_USER + 13;
// A repair from a web source downloads: lParam DownloadProgress*.
inline constexpr UINT WM_REPAIR_DOWNLOAD_PROGRESS = WM_USER + 14;
// A repair from a web source ended one of its steps before the download (the
// source opened, its pack opened, the first check run and the download
// planned): wParam kWebStepDone, kDoneCancelled or kDoneFailed. No payload:
// what the step found waits in the window's WebRepair.
inline constexpr UINT WM_REPAIR_WEB_STEP = WM_USER + 15;
inline constexpr std::int32_t kWebStepDone = 0;
// Every worker message with a payload lies from the first to the last (some
// without one lie between them).
inline constexpr UINT kFirstWorkerMessage = WM_VERIFY_FILE_START;
inline constexpr UINT kLastWorkerMessage = WM_REPAIR_DOWNLOAD_PROGRESS;
// The runs' and the watch's messages, done messages included.
[[nodiscard]] inline constexpr bool IsRunMessage(UINT message) noexcept {
  return message >= WM_VERIFY_DONE && message <= WM_REPAIR_WEB_STEP;
}

struct FileStartInfo {
  std::int32_t index = 0;  // 0-based
  std::int32_t total = 0;
  std::u16string path {};  // the file's, from a run over the hashed list
};

struct ByteProgress {
  std::uint64_t done = 0;
  std::uint64_t total = 0;
};

// One entry of a repair run: its state afterwards and, when it needed
// repair, its repair lines as the console prints them.
struct RepairReport {
  verify::FileResult after;
  std::vector<std::u16string> lines;
  bool repaired = false;
};

// Bytes received of those planned, and requests ended of how many.
struct DownloadProgress {
  std::uint64_t received = 0;
  std::uint64_t planned = 0;
  std::size_t ended = 0;
  std::size_t requests = 0;
};

struct WatchReport {
  std::vector<std::u16string> lines;  // "[Watch] ..." lines, sorted by name
};

// Frees the payload of a queued worker or watch message, if it has one.
void ReleaseWorkerPayload(const MSG& message) noexcept;

}  // namespace orvex::app
