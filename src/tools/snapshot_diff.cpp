// The two looks are walked side by side in name order.
#include "tools/snapshot_diff.h"

namespace orvex::tools {

// Merges two snapshots in one pass, relying on both being sorted by name; unsorted input would
// turn unchanged files into Removed and Added pairs.
std::vector<std::u16string> SnapshotChangeLines(const FileTimeSnapshot& before, const FileTimeSnapshot& after) {
  std::vector<std::u16string> lines;
  auto old = before.begin();
  auto now = after.begin();
  while (old != before.end() || now != after.end()) {
    // With names a, c before and b, c after: a is Removed, b is Added, then both sides stand on c
    // and are compared.
    if (now == after.end() || (old != before.end() && old->name < now->name)) {
      lines.push_back(u"[Watch] Removed: " + (old++)->name);
    } else if (old == before.end() || now->name < old->name) {
      lines.push_back(u"[Watch] Added: " + (now++)->name);
    } else {
      if (old->lastWrite != now->lastWrite || old->size != now->size) lines.push_back(u"[Watch] Modified: " + now->name);
      ++old;
      ++now;
    }
  }
  return lines;
}

}  // namespace orvex::tools
