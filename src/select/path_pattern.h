// Patterns that pick files out of a folder by their relative path, with the
// rules of ignore files: "*", "?" and "[...]" within a name, "**" across
// folders, a trailing "/" for a folder and all below it, a leading "/" (or
// any inner one) to anchor at the folder's top. Pure text: the file system is
// never asked.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::select {

// Maps text to the form names are compared in, one code unit for one:
// capitals where letter case does not count. Null compares names as written.
using CaseFold = std::u16string (*)(std::u16string_view);

// One class item: the code points from `low` to `high`, and the same range
// after folding (empty when folding turns it around).
struct ClassRange {
  char32_t low = 0, high = 0;
  char32_t foldedLow = 1, foldedHigh = 0;
};

// One step of a name pattern.
struct NameToken {
  enum class Kind { kChar, kAnyOne, kAnyRun, kClass };
  Kind kind = Kind::kChar;
  char32_t ch = 0;                  // kChar, folded
  bool negated = false;             // kClass: "[!...]" or "[^...]"
  std::vector<ClassRange> ranges;   // kClass
};

// One folder level of a pattern: a name pattern, or "**" (any number of levels).
struct PatternPart {
  bool anyLevels = false;
  std::vector<NameToken> tokens;
};

class PathPattern {
 public:
  // Reads `text` ("/" and "\" both separate folders; there is no escape
  // character). The reason it is malformed, or nothing when it is now held.
  [[nodiscard]] std::optional<std::string> Compile(std::u16string_view text, CaseFold fold);

  // Whether the file with these path parts (folded as Compile's `fold` does,
  // split at the separators) is matched, by itself or through a folder it
  // lies in. Costs at most parts x pattern parts name comparisons.
  [[nodiscard]] bool Matches(const std::vector<std::u32string>& parts) const;

 private:
  std::vector<PatternPart> parts_;
  bool foldersOnly_ = false;  // trailing "/": the path itself, being a file, does not count
};

// Several patterns; a path is matched when any of them matches it.
class PathFilter {
 public:
  explicit PathFilter(CaseFold fold) : fold_(fold) {}

  // The reason `text` is malformed, or nothing when it has been added.
  [[nodiscard]] std::optional<std::string> Add(std::u16string_view text);

  // `relativePath`: "\" or "/" between folders, relative to the folder the
  // anchored patterns start from.
  [[nodiscard]] bool Matches(std::u16string_view relativePath) const;

  [[nodiscard]] bool Empty() const noexcept { return patterns_.empty(); }

 private:
  CaseFold fold_;
  std::vector<PathPattern> patterns_;
};

// One pattern of a patterns file, with its 1-based line number.
struct PatternLine {
  std::size_t line = 0;
  std::u16string pattern;
};

// A patterns file's bytes: UTF-8 (a leading byte order mark skipped), one
// pattern a line; blanks around a line are dropped, and blank lines and
// lines that start with "#" are skipped. False when the bytes are no UTF-8
// text (invalid sequences or a zero byte); `lines` is then empty.
[[nodiscard]] bool ReadPatternLines(std::string_view bytes, std::vector<PatternLine>& lines);

}  // namespace orvex::select
