// Comparing two runs' results by path.
#include "tools/result_compare.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/file.h"
#include "text/utf.h"

namespace orvex::tools {
namespace {

std::u16string PathKey(std::u16string_view path) {
  std::u16string key(path);
  std::replace(key.begin(), key.end(), u'/', u'\\');
  return platform::NameComparisonKey(key);
}

std::u16string Line(std::u16string_view path, std::u16string_view what) {
  return u"[Compare] " + std::u16string(path) + u": " + std::u16string(what);
}

}  // namespace

std::u16string_view CompareStatusText(const verify::FileResult& result) noexcept {
  if (result.IsNotFound()) return u"Not Found";
  return result.IsOk() ? u"OK" : u"Broken";
}

std::vector<std::u16string> CompareLines(std::span<const verify::FileResult> previous,
                                         std::span<const verify::FileResult> current) {
  std::unordered_map<std::u16string, std::u16string_view> before;
  for (const verify::FileResult& result : previous) before.try_emplace(PathKey(result.relativePath), CompareStatusText(result));

  std::vector<std::u16string> changed;
  std::vector<std::u16string> added;
  std::unordered_set<std::u16string> seen;
  std::size_t unchanged = 0;
  for (const verify::FileResult& result : current) {
    std::u16string key = PathKey(result.relativePath);
    const auto earlier = before.find(key);
    if (!seen.insert(std::move(key)).second) continue;
    const std::u16string_view now = CompareStatusText(result);
    if (earlier == before.end()) {
      added.push_back(Line(result.relativePath, u"new in the list"));
    } else if (earlier->second != now) {
      changed.push_back(Line(result.relativePath, std::u16string(earlier->second) + u" -> " + std::u16string(now)));
    } else {
      ++unchanged;
    }
  }
  std::vector<std::u16string> gone;
  for (const verify::FileResult& result : previous) {
    if (seen.insert(PathKey(result.relativePath)).second) gone.push_back(Line(result.relativePath, u"no longer in the list"));
  }

  std::vector<std::u16string> lines {u"[Compare] Comparing current results with previous run..."};
  for (std::vector<std::u16string>* part : {&changed, &added, &gone}) {
    std::move(part->begin(), part->end(), std::back_inserter(lines));
  }
  const std::size_t differing = changed.size() + added.size() + gone.size();
  lines.push_back(u"[Compare] " + text::Ascii(std::to_string(differing)) + u" changed, " +
                  text::Ascii(std::to_string(unchanged)) + u" unchanged");
  lines.push_back(u"[Compare] Done (simple comparison).");
  return lines;
}

}  // namespace orvex::tools
