// Path patterns: compiled into one name pattern per folder level, matched
// level by level as a set of reachable positions, so no pattern costs more
// than path parts x pattern parts name comparisons (no backtracking blow-up).
#include "select/path_pattern.h"

#include <algorithm>

#include "text/utf.h"

namespace orvex::select {
namespace {

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Code points, so that "?" and a class take a letter outside the BMP whole;
// an unpaired surrogate stays one item of its own.
std::u32string CodePoints(std::u16string_view text) {
  std::u32string points;
  points.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      points.push_back(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      points.push_back(c);
    }
  }
  return points;
}

// `text` in the form names are compared in; as written when the fold is
// missing or does not keep one code unit for one.
std::u16string Folded(std::u16string_view text, CaseFold fold) {
  if (fold == nullptr) return std::u16string(text);
  std::u16string folded = fold(text);
  return folded.size() == text.size() ? folded : std::u16string(text);
}

// The non-empty parts between separators.
std::vector<std::u16string_view> SplitParts(std::u16string_view path) {
  std::vector<std::u16string_view> parts;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string Utf8(std::u32string_view points) {
  std::u16string units;
  for (const char32_t p : points) {
    if (p >= 0x10000) {
      units.push_back(static_cast<char16_t>(0xD800 + ((p - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((p - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(p));
    }
  }
  return text::Utf16ToUtf8Escaped(units);
}

// A name and the same name folded, code point for code point.
struct NameText {
  std::u32string written, folded;
};

// "[...]" starting at `open`: the class token, with `next` set after its "]".
std::optional<std::string> ReadClass(const NameText& name, std::size_t open, NameToken& token, std::size_t& next) {
  const std::u32string& w = name.written;
  token.kind = NameToken::Kind::kClass;
  std::size_t j = open + 1;
  if (j < w.size() && (w[j] == U'!' || w[j] == U'^')) {
    token.negated = true;
    ++j;
  }
  // A "]" right after the opening (or its "!") is one of the class's letters.
  for (bool first = true;; first = false) {
    if (j >= w.size()) return "'[' has no ']' to close it within the name";
    if (w[j] == U']' && !first) break;
    ClassRange range {w[j], w[j], name.folded[j], name.folded[j]};
    if (j + 2 < w.size() && w[j + 1] == U'-' && w[j + 2] != U']') {
      range.high = w[j + 2];
      range.foldedHigh = name.folded[j + 2];
      if (range.high < range.low) return "the range '" + Utf8(w.substr(j, 3)) + "' runs backwards";
      j += 2;
    }
    if (range.foldedHigh < range.foldedLow) range.foldedLow = 1, range.foldedHigh = 0;
    token.ranges.push_back(range);
    ++j;
  }
  next = j + 1;
  return std::nullopt;
}

std::optional<std::string> ReadName(const NameText& name, std::vector<NameToken>& tokens) {
  for (std::size_t i = 0; i < name.written.size();) {
    NameToken token;
    const char32_t c = name.written[i];
    std::size_t next = i + 1;
    if (c == U'*') {
      token.kind = NameToken::Kind::kAnyRun;
      if (!tokens.empty() && tokens.back().kind == NameToken::Kind::kAnyRun) {
        i = next;
        continue;
      }
    } else if (c == U'?') {
      token.kind = NameToken::Kind::kAnyOne;
    } else if (c == U'[') {
      if (auto error = ReadClass(name, i, token, next)) return error;
    } else {
      token.ch = name.folded[i];
    }
    tokens.push_back(std::move(token));
    i = next;
  }
  return std::nullopt;
}

bool ClassHas(const NameToken& token, char32_t c) {
  const bool inside = std::any_of(token.ranges.begin(), token.ranges.end(), [c](const ClassRange& r) {
    return (r.low <= c && c <= r.high) || (r.foldedLow <= c && c <= r.foldedHigh);
  });
  return inside != token.negated;
}

bool TokenTakes(const NameToken& token, char32_t c) {
  switch (token.kind) {
    case NameToken::Kind::kChar: return token.ch == c;
    case NameToken::Kind::kAnyOne: return true;
    case NameToken::Kind::kClass: return ClassHas(token, c);
    case NameToken::Kind::kAnyRun: break;
  }
  return false;
}

// The usual one-star-remembered walk: a later "*" can take over everything an
// earlier one could, so returning to the last one only is enough, and the
// cost stays within name length x pattern length.
bool NameMatches(const std::vector<NameToken>& tokens, std::u32string_view name) {
  std::size_t t = 0, n = 0;
  std::size_t starToken = tokens.size(), starName = 0;
  while (n < name.size()) {
    if (t < tokens.size() && tokens[t].kind == NameToken::Kind::kAnyRun) {
      starToken = t++;
      starName = n;
    } else if (t < tokens.size() && TokenTakes(tokens[t], name[n])) {
      ++t;
      ++n;
    } else if (starToken < tokens.size()) {
      t = starToken + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (t < tokens.size() && tokens[t].kind == NameToken::Kind::kAnyRun) ++t;
  return t == tokens.size();
}

PatternPart AnyLevels() {
  PatternPart part;
  part.anyLevels = true;
  return part;
}

NameToken AnyRun() {
  NameToken token;
  token.kind = NameToken::Kind::kAnyRun;
  return token;
}

// Positions reached through a "**" also reach the position after it.
void FollowAnyLevels(const std::vector<PatternPart>& parts, std::vector<char>& reached) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (reached[i] && parts[i].anyLevels) reached[i + 1] = 1;
  }
}

}  // namespace

std::optional<std::string> PathPattern::Compile(std::u16string_view text, CaseFold fold) {
  parts_.clear();
  foldersOnly_ = false;
  if (text.empty()) return "the pattern is empty";
  // Ignore files take a leading "!" back in; leaving it as a letter would
  // quietly do the opposite of what was meant.
  if (text.front() == u'!') return "a leading '!' is not supported (write **/!name for a name that starts with '!')";
  foldersOnly_ = IsSeparator(text.back());
  while (!text.empty() && IsSeparator(text.back())) text.remove_suffix(1);
  // Any separator left anchors the pattern at the top; without one it names
  // a file or folder at any depth.
  const bool anchored = std::any_of(text.begin(), text.end(), IsSeparator);
  const std::u16string folded = Folded(text, fold);
  const std::vector<std::u16string_view> writtenParts = SplitParts(text);
  const std::vector<std::u16string_view> foldedParts = SplitParts(folded);
  if (writtenParts.empty()) return "the pattern names no file";
  if (!anchored) parts_.push_back(AnyLevels());
  for (std::size_t i = 0; i < writtenParts.size(); ++i) {
    if (writtenParts[i] == u"." || writtenParts[i] == u"..") {
      return "'.' and '..' name no file below the folder";
    }
    PatternPart part;
    if (writtenParts[i] == u"**") {
      part.anyLevels = true;
      if (!parts_.empty() && parts_.back().anyLevels) continue;  // "**/**" is "**"
    } else {
      NameText name {CodePoints(writtenParts[i]), CodePoints(foldedParts[i])};
      if (name.folded.size() != name.written.size()) name.folded = name.written;
      if (auto error = ReadName(name, part.tokens)) return error;
    }
    parts_.push_back(std::move(part));
  }
  // A trailing "**" is everything inside the folder before it, not the
  // folder itself: one more level of any name, whatever lies below.
  if (parts_.back().anyLevels) {
    parts_.back().anyLevels = false;
    parts_.back().tokens.assign(1, AnyRun());
  }
  return std::nullopt;
}

bool PathPattern::Matches(const std::vector<std::u32string>& parts) const {
  const std::size_t end = parts_.size();
  std::vector<char> reached(end + 1, 0), next(end + 1, 0);
  reached[0] = 1;
  FollowAnyLevels(parts_, reached);
  for (std::size_t k = 0; k < parts.size(); ++k) {
    std::fill(next.begin(), next.end(), 0);
    bool any = false;
    for (std::size_t i = 0; i < end; ++i) {
      if (!reached[i]) continue;
      if (parts_[i].anyLevels) {
        next[i] = 1;
        any = true;
      } else if (NameMatches(parts_[i].tokens, parts[k])) {
        next[i + 1] = 1;
        any = true;
      }
    }
    if (!any) return false;
    FollowAnyLevels(parts_, next);
    reached.swap(next);
    // The whole pattern matched the first k + 1 parts: a folder the file
    // lies in, or the file itself.
    if (reached[end]) {
      if (k + 1 < parts.size()) return true;
      return !foldersOnly_;
    }
  }
  return false;
}

std::optional<std::string> PathFilter::Add(std::u16string_view text) {
  PathPattern pattern;
  if (auto error = pattern.Compile(text, fold_)) return error;
  patterns_.push_back(std::move(pattern));
  return std::nullopt;
}

bool PathFilter::Matches(std::u16string_view relativePath) const {
  if (patterns_.empty()) return false;
  const std::u16string folded = Folded(relativePath, fold_);
  std::vector<std::u32string> parts;
  for (const std::u16string_view part : SplitParts(folded)) parts.push_back(CodePoints(part));
  return std::any_of(patterns_.begin(), patterns_.end(),
                     [&parts](const PathPattern& pattern) { return pattern.Matches(parts); });
}

bool ReadPatternLines(std::string_view bytes, std::vector<PatternLine>& lines) {
  lines.clear();
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const std::u16string text = text::Utf8ToUtf16(bytes);
  // Only exact UTF-8 decodes back to the same bytes; anything else would
  // leave U+FFFD in a pattern that then quietly matches nothing.
  if (bytes.find('\0') != std::string_view::npos || text::Utf16ToUtf8(text) != bytes) return false;
  std::size_t number = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    ++number;
    std::u16string_view line = std::u16string_view(text).substr(start, end - start);
    if (line.ends_with(u'\r')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == u' ' || line.front() == u'\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == u' ' || line.back() == u'\t')) line.remove_suffix(1);
    if (!line.empty() && line.front() != u'#') lines.push_back({number, std::u16string(line)});
    start = end + 1;
  }
  return true;
}

}  // namespace orvex::select
