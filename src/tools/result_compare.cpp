// Comparing two runs' results by path.
#include "tools/result_compare.h"

#include <algorithm>
#include <utility>

#include "platform/file.h"
#include "text/utf.h"

namespace orvex::tools {
namespace {

// Separators are unified before the platform's key is made, so "a/b" and "a\b" get the same key.
// Keys serve only for matching; the lines shown use the path as written.
std::u16string PathKey(std::u16string_view path) {
  std::u16string key(path);
  std::replace(key.begin(), key.end(), u'/', u'\\');
  return platform::NameComparisonKey(key);
}

std::u16string Line(std::u16string_view path, std::u16string_view what) {
  return u"[Compare] " + std::u16string(path) + u": " + std::u16string(what);
}

// The order is fixed: StatusIndex returns positions in this array, and RunOutcomes::At tests for 0
// and 2 by number.
constexpr std::u16string_view kStatuses[] = {u"OK", u"Broken", u"Not Found"};

std::uint8_t StatusIndex(const verify::FileResult& result) noexcept {
  if (result.IsNotFound()) return 2;
  return result.IsOk() ? 0 : 1;
}

}  // namespace

std::u16string_view CompareStatusText(const verify::FileResult& result) noexcept {
  return kStatuses[StatusIndex(result)];
}

ResultComparison::ResultComparison(std::span<const verify::FileResult> previous) {
  earlier_.reserve(previous.size());
  for (const verify::FileResult& result : previous) AddPrevious(result);
}

void ResultComparison::AddPrevious(const verify::FileResult& result) {
  const std::u16string key = PathKey(result.relativePath);
  // The start is taken before the text is appended. Offsets are stored rather than views because
  // text_ may move as it grows. A three-character path at 0 has its key at 3; the key has its own
  // length, so it need not match the path's.
  earlier_.push_back({text_.size(), static_cast<std::uint32_t>(result.relativePath.size()),
                      static_cast<std::uint32_t>(key.size()), StatusIndex(result)});
  text_ += result.relativePath;
  text_ += key;
}

void ResultComparison::IndexPrevious() {
  // The index is built once, at the first lookup. A record added after that would not be in it,
  // which is why the whole earlier run must come first.
  if (std::exchange(indexed_, true)) return;
  byKey_.resize(earlier_.size());
  for (std::uint32_t i = 0; i < byKey_.size(); ++i) byKey_[i] = i;
  // Stability keeps equal keys in run order, so the lower bound in Find lands on the first
  // listing. Only indices are sorted; earlier_ keeps the run order that Finish needs for its
  // lines.
  std::stable_sort(byKey_.begin(), byKey_.end(),
                   [this](std::uint32_t a, std::uint32_t b) { return KeyOf(earlier_[a]) < KeyOf(earlier_[b]); });
}

std::u16string_view ResultComparison::PathOf(const Earlier& earlier) const {
  return std::u16string_view(text_).substr(earlier.start, earlier.pathLength);
}

std::u16string_view ResultComparison::KeyOf(const Earlier& earlier) const {
  return std::u16string_view(text_).substr(earlier.start + earlier.pathLength, earlier.keyLength);
}

ResultComparison::Earlier* ResultComparison::Find(std::u16string_view key) {
  IndexPrevious();
  const auto found = std::lower_bound(byKey_.begin(), byKey_.end(), key, [this](std::uint32_t index, std::u16string_view wanted) {
    return KeyOf(earlier_[index]) < wanted;
  });
  // The lower bound may be the next larger key, so equality is checked before the record is
  // returned. The pointer leads into earlier_, letting callers set `seen` there.
  if (found == byKey_.end() || KeyOf(earlier_[*found]) != key) return nullptr;
  return &earlier_[*found];
}

void ResultComparison::Add(const verify::FileResult& result) {
  std::u16string key = PathKey(result.relativePath);
  Earlier* earlier = Find(key);
  if (earlier == nullptr) {
    // The set lets a new path through once; a second listing with the same key adds no line.
    if (addedKeys_.insert(std::move(key)).second) added_.push_back(Line(result.relativePath, u"new in the list"));
    return;
  }
  // The mark sits on the key's first record, so later listings are ignored even if their status
  // differs, and the comparison uses the first status from both runs.
  if (std::exchange(earlier->seen, true)) return;  // a path listed twice counts once
  const std::u16string_view before = kStatuses[earlier->status];
  const std::u16string_view now = kStatuses[StatusIndex(result)];
  if (before != now) {
    changed_.push_back(Line(result.relativePath, std::u16string(before) + u" -> " + std::u16string(now)));
  } else {
    ++unchanged_;
  }
}

std::vector<std::u16string> ResultComparison::Finish() {
  std::vector<std::u16string> gone;
  for (const Earlier& record : earlier_) {
    // Never null, since the key comes from an indexed record. For a path the earlier run listed
    // twice, both records lead to the first one, and marking it here keeps the second from adding
    // another line.
    Earlier* first = Find(KeyOf(record));
    if (!std::exchange(first->seen, true)) gone.push_back(Line(PathOf(record), u"no longer in the list"));
  }
  std::vector<std::u16string> lines {u"[Compare] Comparing current results with previous run..."};
  for (std::vector<std::u16string>* part : {&changed_, &added_, &gone}) {
    // This moves the strings out but leaves each vector's size as it was, so the counts below
    // still hold. The members' texts are spent afterwards, so Finish works only once.
    std::move(part->begin(), part->end(), std::back_inserter(lines));
  }
  // New and missing paths count as changed too: one changed, two added and one gone give "4
  // changed".
  const std::size_t differing = changed_.size() + added_.size() + gone.size();
  lines.push_back(u"[Compare] " + text::Ascii(std::to_string(differing)) + u" changed, " +
                  text::Ascii(std::to_string(unchanged_)) + u" unchanged");
  lines.push_back(u"[Compare] Done (simple comparison).");
  return lines;
}

void RunOutcomes::Add(const verify::FileResult& result) {
  // Path and status are added together, so the same index finds both.
  paths_.Add(result.relativePath);
  statuses_.push_back(StatusIndex(result));
}

void RunOutcomes::Clear() noexcept {
  paths_.Clear();
  statuses_.clear();
}

verify::FileResult RunOutcomes::At(std::size_t index) const {
  verify::FileResult result;
  result.relativePath = paths_.Get(index);
  // Status 0 sets all three flags, 1 leaves only `match` unset, and 2 sets none. Size and digests
  // are not kept, and a file that could not be read comes back as read through but not matching.
  result.exists = statuses_[index] != 2;
  result.match = statuses_[index] == 0;
  result.readThrough = result.exists;
  return result;
}

std::vector<std::u16string> CompareLines(const RunOutcomes& previous, const RunOutcomes& current) {
  ResultComparison comparison;
  // All earlier outcomes go in before the first Add, whose lookup fixes the index.
  for (std::size_t i = 0; i < previous.Size(); ++i) comparison.AddPrevious(previous.At(i));
  for (std::size_t i = 0; i < current.Size(); ++i) comparison.Add(current.At(i));
  return comparison.Finish();
}

std::vector<std::u16string> CompareLines(std::span<const verify::FileResult> previous,
                                         std::span<const verify::FileResult> current) {
  ResultComparison comparison(previous);
  for (const verify::FileResult& result : current) comparison.Add(result);
  return comparison.Finish();
}

}  // namespace orvex::tools
