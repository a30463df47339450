// Telling whether two paths lead to one file.
#include "platform/file.h"

#include <functional>

namespace orvex::platform {

bool operator==(const FileIdentity& a, const FileIdentity& b) {
  if (a.idStable && b.idStable) return a.volume == b.volume && a.idLow == b.idLow && a.idHigh == b.idHigh;
  // One file gives the same answer twice: a stable ID beside an unstable one
  // is another file.
  if (a.idStable || b.idStable || a.finalPath.empty()) return false;
  return NameComparisonKey(a.finalPath) == NameComparisonKey(b.finalPath);
}

std::size_t FileIdentityHash::operator()(const FileIdentity& identity) const {
  if (!identity.idStable) return std::hash<std::u16string>()(NameComparisonKey(identity.finalPath));
  return std::hash<std::uint64_t>()((identity.idLow * 31 + identity.idHigh) * 31 + identity.volume);
}

}  // namespace orvex::platform
