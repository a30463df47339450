// Live progress line of the console commands.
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
  Draw();
}

void ProgressLine::BytesDone(std::uint64_t done, std::uint64_t total) {
  bytesDone_ = done;
  bytesTotal_ = total;
  Draw();
}

void ProgressLine::Draw() {
  if (!Due()) return;
  Show("[" + std::to_string(index_ + 1) + "/" + std::to_string(total_) + "] " + path_ + "  " +
       std::to_string(bytesDone_ / 1024) + "/" + std::to_string(bytesTotal_ / 1024) + " KiB");
}

void ProgressLine::Counts(std::size_t filesDone, std::size_t total, std::uint64_t bytesHashed,
                          const std::u16string& waitingFor) {
  if (!Due()) return;
  Show("[" + std::to_string(filesDone) + "/" + std::to_string(total) + "] " + std::to_string(bytesHashed / 1024) +
       " KiB  " + text::Utf16ToUtf8(waitingFor));
}

bool ProgressLine::Due() {
  if (!io_.errIsTerminal) return false;
  const std::uint64_t now = platform::TickMilliseconds();
  if (shownWidth_ != 0 && now - lastDraw_ < kRedrawIntervalMs) return false;
  lastDraw_ = now;
  return true;
}

void ProgressLine::Show(std::string line) {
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
