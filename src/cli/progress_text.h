// The text of the console's progress line, fitted to a terminal's width: a
// pure function of the figures and the width, so that every width can be
// tried without a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvex::cli {

struct ProgressFigures {
  std::size_t position = 0;         // files done, or the number of the file at work
  std::size_t count = 0;            // files in all
  std::uint64_t bytesDone = 0;
  std::uint64_t bytesTotal = 0;     // 0: not known (yet)
  std::uint64_t bytesPerSecond = 0; // 0: not known yet
  std::u16string path;              // the file at work or awaited next
};

// How many terminal columns `text` takes: two for a wide East Asian
// character, none for a combining mark or a control character, one otherwise.
[[nodiscard]] std::size_t DisplayWidth(std::u16string_view text);

// `path` in at most `columns` columns: whole when it fits, else its first
// folder, "…" and as many of its last names as fit ("data\…\keep.png"), else
// "…" and the end of its file name.
[[nodiscard]] std::u16string ShortenMiddle(std::u16string_view path, std::size_t columns);

// "[3032/16106] 81 MiB of 181 MiB · 210 MiB/s · 0:01 left  data\…\keep.png" in
// less than `columns` columns (the last column is left free, so that the
// cursor never wraps): the path is shortened first, then the time left, the
// speed and the byte counts are dropped, in that order.
[[nodiscard]] std::string FitProgressLine(const ProgressFigures& figures, std::size_t columns);

// 85090304 as "81 MiB": whole units up to MiB, one decimal from GiB on.
[[nodiscard]] std::string ByteCountText(std::uint64_t bytes);

// 61 as "1:01", 3725 as "1:02:05".
[[nodiscard]] std::string DurationText(std::uint64_t seconds);

}  // namespace orvex::cli
