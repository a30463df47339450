// The comparison of a verify run's per-file results with an earlier run's:
// the "[Compare]" lines that the window and the console both show.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "text/packed_texts.h"
#include "verify/entry_verify.h"

namespace orvex::tools {

inline constexpr std::u16string_view kNothingToCompare = u"[Compare] No previous results to compare.";

// "OK", "Broken" (an unreadable file too) or "Not Found".
[[nodiscard]] std::u16string_view CompareStatusText(const verify::FileResult& result) noexcept;

// From "[Compare] Comparing current results with previous run..." to
// "[Compare] Done (simple comparison).": in `current`'s order a line for each
// path whose status changed ("PATH: BEFORE -> NOW"), then the paths only
// `current` has ("PATH: new in the list"), then in `previous`'s order those
// only `previous` has ("PATH: no longer in the list"), then the counts of
// those lines and of the paths whose status stayed. Paths are matched as this
// platform's file systems match names, "/" and "\" alike; a path listed twice
// counts once, by its first result.
[[nodiscard]] std::vector<std::u16string> CompareLines(std::span<const verify::FileResult> previous,
                                                       std::span<const verify::FileResult> current);

// A run's files as a comparison needs them: each path with its status, the
// paths packed (a byte a character for most paths, two for others, and 9
// bytes a file, no object of its own).
class RunOutcomes {
 public:
  void Add(const verify::FileResult& result);
  void Clear() noexcept;
  [[nodiscard]] bool Empty() const noexcept { return statuses_.empty(); }
  [[nodiscard]] std::size_t Size() const noexcept { return statuses_.size(); }
  // File `index` with its path and its status, nothing else.
  [[nodiscard]] verify::FileResult At(std::size_t index) const;

 private:
  text::PackedTexts paths_;
  std::deque<std::uint8_t> statuses_;  // grows by pieces, never by copying all of it
};

// CompareLines over two runs kept as outcomes.
[[nodiscard]] std::vector<std::u16string> CompareLines(const RunOutcomes& previous, const RunOutcomes& current);

// CompareLines fed the current run's results one at a time as they come. Of
// the earlier run it keeps each path twice (as written and as matched), its
// status and 28 bytes, with no object of its own; of the current run only the
// lines to show and the matching forms of the paths new in the list.
class ResultComparison {
 public:
  ResultComparison() = default;
  explicit ResultComparison(std::span<const verify::FileResult> previous);
  // One result of the earlier run, in its order; all of them before the first Add.
  void AddPrevious(const verify::FileResult& result);
  // One result of the current run, in its order.
  void Add(const verify::FileResult& result);
  // CompareLines's lines for the results added; once.
  [[nodiscard]] std::vector<std::u16string> Finish();

 private:
  struct Earlier {
    std::size_t start = 0;  // its path in text_, followed by its key
    std::uint32_t pathLength = 0;
    std::uint32_t keyLength = 0;
    std::uint8_t status = 0;  // in kStatuses
    bool seen = false;        // on the first of a key's records: a current result had that key
  };
  [[nodiscard]] std::u16string_view PathOf(const Earlier& earlier) const;
  [[nodiscard]] std::u16string_view KeyOf(const Earlier& earlier) const;
  // The first earlier record with `key`, if any.
  [[nodiscard]] Earlier* Find(std::u16string_view key);
  // byKey_ made up to date once the earlier run is in.
  void IndexPrevious();

  std::u16string text_;
  std::vector<Earlier> earlier_;        // the earlier run's order
  std::vector<std::uint32_t> byKey_;   // earlier_ indices ordered by key, equal keys in run order
  bool indexed_ = false;
  std::unordered_set<std::u16string> addedKeys_;
  std::vector<std::u16string> changed_;
  std::vector<std::u16string> added_;
  std::size_t unchanged_ = 0;
};

}  // namespace orvex::tools
