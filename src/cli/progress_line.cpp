// Live progress line of the console verify run.
#include "cli/progress_line.h"

#include "platform/clock.h"
#include "text/utf.h"

namespace orvex::cli {

void ProgressLine::FileStarted(std::size_t index, std::size_t total, const std::u16string& path) {
  index_ = index;
  total_ = total;
  path_ = text::Utf16ToUtf8(path);
  bytesDone_ = 0;
  bytesTotal_ = 0;
  Draw(false);
}

void ProgressLine::BytesDone(std::uint64_t done, std::uint64_t total) {
  bytesDone_ = done;
  bytesTotal_ = total;
  Draw(false);
}

void ProgressLine::Draw(bool force) {
  if (!io_.errIsTerminal) return;
  const std::uint64_t now = platform::TickMilliseconds();
  if (!force && shownWidth_ != 0 && now - lastDraw_ < kRedrawIntervalMs) return;
  lastDraw_ = now;
  std::string line = "[" + std::to_string(index_ + 1) + "/" + std::to_string(total_) + "] " + path_ + "  " +
                     std::to_string(bytesDone_ / 1024) + "/" + std::to_string(bytesTotal_ / 1024) + " KiB";
  const std::size_t width = line.size();
  if (width < shownWidth_) line.append(shownWidth_ - width, ' ');
  shownWidth_ = width;
  io_.writeErr("\r" + line);
}

void ProgressLine::Clear() {
  if (!io_.errIsTerminal || shownWidth_ == 0) return;
  io_.writeErr("\r" + std::string(shownWidth_, ' ') + "\r");
  shownWidth_ = 0;
}

}  // namespace orvex::cli
