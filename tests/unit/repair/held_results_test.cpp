// A verify run's results held for a repair that starts after a download:
// handed back as they were, whatever kind, with nothing kept of an OK one
// but what the list cannot tell again.
#include <gtest/gtest.h>

#include "repair/held_results.h"

namespace orvex::repair {
namespace {

// Checks that HeldResults gives back, for a list entry and its index, the verify result that was
// added under that index. HeldOk builds a matching result, and the tests alter copies of it or
// start from an empty one to get the other kinds. Results go in through Add and come out through
// Replay, which is also handed the path and expected digest from the list; ExpectSame then
// compares the two.
verify::FileResult HeldOk(std::u16string path, std::uint64_t size, bool read) {
  verify::FileResult result;
  result.relativePath = std::move(path);
  result.expectedDigest = u"aa";
  result.actualDigest = u"aa";
  result.exists = result.readThrough = result.match = true;
  result.size = size;
  result.contentRead = read;
  return result;
}

// Compares field by field so that a failure names the field. A field added to FileResult goes
// unchecked until it is listed here.
void ExpectSame(const verify::FileResult& a, const verify::FileResult& b) {
  EXPECT_EQ(a.relativePath, b.relativePath);
  EXPECT_EQ(a.expectedDigest, b.expectedDigest);
  EXPECT_EQ(a.actualDigest, b.actualDigest);
  EXPECT_EQ(a.exists, b.exists);
  EXPECT_EQ(a.match, b.match);
  EXPECT_EQ(a.readThrough, b.readThrough);
  EXPECT_EQ(a.size, b.size);
  EXPECT_EQ(a.reason, b.reason);
  EXPECT_EQ(a.contentRead, b.contentRead);
  EXPECT_EQ(a.leftUnread, b.leftUnread);
}

TEST(HeldResultsTest, HandsEveryKindBackAsItWas) {
  std::vector<verify::FileResult> results;
  results.push_back(HeldOk(u"a", 10, true));
  results.push_back(HeldOk(u"quick", 20, false));  // trusted by a quick check, not read
  verify::FileResult broken = HeldOk(u"b", 5, true);
  broken.actualDigest = u"bb";
  broken.match = false;
  results.push_back(broken);
  verify::FileResult missing;
  missing.relativePath = u"c";
  missing.expectedDigest = u"cc";
  results.push_back(missing);
  // Still exists and counts as read, but has no digest and gives a reason instead.
  verify::FileResult unreadable = HeldOk(u"d", 0, true);
  unreadable.readThrough = unreadable.match = false;
  unreadable.actualDigest.clear();
  unreadable.reason = u"Permission denied";
  results.push_back(unreadable);
  verify::FileResult cloud;
  cloud.relativePath = u"e";
  cloud.expectedDigest = u"ee";
  cloud.exists = cloud.leftUnread = true;
  cloud.reason = u"only in the cloud";
  results.push_back(cloud);

  HeldResults held;
  // Adds a copy, because the original is needed for the comparison below.
  for (std::size_t i = 0; i < results.size(); ++i) held.Add(i, verify::FileResult(results[i]));
  for (std::size_t i = 0; i < results.size(); ++i) {
    const verify::HashListEntry entry {results[i].relativePath, results[i].expectedDigest};
    ExpectSame(held.Replay(entry, i), results[i]);
  }
  // The cloud file "e" does not match either, yet it was left unread and so is not listed for
  // repair.
  EXPECT_EQ(held.PathsToRepair(), (std::vector<std::u16string> {u"b", u"c", u"d"}));
}

// Index 7 was never added, so the path and digest can come only from the entry passed in.
TEST(HeldResultsTest, AnEntryNeverSeenIsNotFound) {
  HeldResults held;
  held.Add(0, HeldOk(u"a", 1, true));
  const verify::FileResult result = held.Replay({u"later", u"ff"}, 7);
  EXPECT_FALSE(result.exists);
  EXPECT_EQ(result.relativePath, u"later");
  EXPECT_EQ(result.expectedDigest, u"ff");
}

}  // namespace
}  // namespace orvex::repair
