// Live progress line of the console commands.
#include "cli/progress_line.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/file.h"
#include "text/utf.h"

namespace orvex::cli {
namespace {

// 80: what a terminal that does not tell its width most likely has.
constexpr std::size_t kUsualColumns = 80;

}  // namespace

// The thread uses this object's members. totalCounter_ is the last member declared and so the
// first destroyed: its destructor requests a stop and joins while bytesTotal_ still exists.
void ProgressLine::CountBytesOf(PathSource paths, std::uint64_t limit) {
  if (!io_.errIsTerminal) return;
  totalCounter_ = std::jthread([this, paths = std::move(paths), limit](std::stop_token stop) {
    std::uint64_t sum = 0;
    std::u16string path;
    while (paths(path)) {
      if (stop.stop_requested()) return;
      platform::FileAttributes attributes;
      if (!platform::GetAttributes(path, attributes) || attributes.isDirectory) continue;
      // With a limit of 100, files of 40 and 250 bytes add 140.
      sum += limit != 0 && attributes.size > limit ? limit : attributes.size;
    }
    // Stored once, at the end, so that a partial sum is never shown as the total; a stopped count
    // stores nothing.
    bytesTotal_.store(sum);
  });
}

void ProgressLine::FileStarted(std::size_t index, std::size_t total, const std::u16string& path) {
  figures_.position = index + 1;
  figures_.count = total;
  figures_.path = path;
  // After a 300-byte file the next one starts with 300 before and 0 current; BytesDone(50) then
  // makes 350 in all.
  bytesBefore_ += bytesCurrent_;
  bytesCurrent_ = 0;
  Draw();
}

void ProgressLine::BytesDone(std::uint64_t done, std::uint64_t /*total*/) {
  // `done` is the running count within the current file, so it replaces the old value instead of
  // adding to it.
  bytesCurrent_ = done;
  Draw();
}

void ProgressLine::Counts(std::size_t filesDone, std::size_t total, std::uint64_t bytesHashed,
                          const std::u16string& waitingFor) {
  figures_.position = filesDone;
  figures_.count = total;
  figures_.path = waitingFor;
  // `bytesHashed` already covers the whole run; keeping an earlier sum would count bytes twice.
  bytesBefore_ = 0;
  bytesCurrent_ = bytesHashed;
  Draw();
}

void ProgressLine::Downloaded(std::size_t requestsEnded, std::size_t requests, std::uint64_t received,
                              std::uint64_t planned, const std::u16string& from) {
  // Stored before Counts, which may draw at once and reads the total then.
  bytesTotal_.store(planned);
  Counts(requestsEnded, requests, received, from);
}

void ProgressLine::Draw() {
  if (!Due()) return;
  // Due() has just set lastDraw_ to the current tick, so this passes the present time.
  Measure(lastDraw_);
  figures_.bytesTotal = bytesTotal_.load();
  std::size_t columns = io_.errColumns ? io_.errColumns() : 0;
  if (columns == 0) columns = kUsualColumns;
  Show(FitProgressLine(figures_, columns), columns);
}

// The speed over the run so far; measured afresh when the count goes back
// (a repair's copies after its checks).
void ProgressLine::Measure(std::uint64_t now) {
  const std::uint64_t done = bytesBefore_ + bytesCurrent_;
  // Restarting when the count falls also keeps the unsigned subtraction below from wrapping
  // around.
  if (speedFromTicks_ == 0 || done < figures_.bytesDone) {
    speedFromTicks_ = now;
    speedFromBytes_ = done;
    figures_.bytesPerSecond = 0;
  } else if (now - speedFromTicks_ >= kSpeedAfterMs) {
    // 5,000,000 bytes in 2,500 ms give 2,000,000 per second. The minimum wait also rules out a
    // division by zero.
    figures_.bytesPerSecond = (done - speedFromBytes_) * 1000 / (now - speedFromTicks_);
  }
  figures_.bytesDone = done;
}

bool ProgressLine::Due() {
  if (!io_.errIsTerminal) return false;
  const std::uint64_t now = platform::TickMilliseconds();
  // A width of 0 means no line is on screen, so the first draw, or one after Clear(), does not
  // wait for the interval.
  if (shownWidth_ != 0 && now - lastDraw_ < kRedrawIntervalMs) return false;
  lastDraw_ = now;
  return true;
}

void ProgressLine::Show(const std::string& line, std::size_t columns) {
  const std::size_t width = DisplayWidth(text::Utf8ToUtf16(line));
  // Blanks over what is left of a longer line before, never into the last
  // column, where the cursor would wrap.
  const std::size_t cover = std::min(shownWidth_, columns - 1);
  // A 42-column line over one of 50 gets 8 blanks on an 80-column terminal.
  const std::string tail = width < cover ? std::string(cover - width, ' ') : std::string();
  // At least 1, even for an empty line, since 0 stands for nothing shown.
  shownWidth_ = std::max<std::size_t>(width, 1);
  columns_ = columns;
  io_.writeErr("\r" + line + tail);
}

void ProgressLine::Clear() {
  if (!io_.errIsTerminal || shownWidth_ == 0) return;
  // The closing \r puts the cursor back at the start, so the next output begins in the first
  // column.
  io_.writeErr("\r" + std::string(std::min(shownWidth_, columns_ - 1), ' ') + "\r");
  shownWidth_ = 0;
}

}  // namespace orvex::cli
