// The containment test on resolved paths, the same on every platform.
#include "platform/file.h"
#include "platform/real_path.h"

namespace orvex::platform {

bool RealPathIsWithin(const std::u16string& inner, const std::u16string& folder) {
  if (folder.empty() || inner.size() < folder.size()) return false;
  const std::u16string head = NameComparisonKey(std::u16string_view(inner).substr(0, folder.size()));
  if (head != NameComparisonKey(folder)) return false;
  if (inner.size() == folder.size()) return true;
  const char16_t last = folder.back();
  const char16_t next = inner[folder.size()];
  // A root such as "/" or "C:\" already ends with its separator.
  return last == u'/' || last == u'\\' || next == u'/' || next == u'\\';
}

}  // namespace orvex::platform
