// Cloud-only entries: the attribute rule, the entries found through folder
// listings (given as data: no system under test has such files) and the gate
// that leaves them unread.
#include "verify/cloud_only.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/cloud_files.h"
#include "support/temp_dir.h"
#include "text/path_text.h"

namespace orvex::verify {
namespace {

TEST(CloudOnly, AttributesThatSayTheContentIsElsewhere) {
  struct Case {
    std::uint32_t attributes;
    bool cloudOnly;
  };
  const Case cases[] = {
      {0x00000000, false},  // none
      {0x00000020, false},  // archive
      {0x00000400, false},  // a reparse point alone: a placeholder kept on disk
      {0x00080000, false},  // pinned
      {0x00100000, false},  // unpinned but present
      {0x00001000, true},   // offline
      {0x00400000, true},   // recall on data access
      {0x00400420, true},   // a placeholder in the cloud, as a sync client sets it
      {0x00401000, true},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::IsCloudOnly(c.attributes), c.cloudOnly) << std::hex << c.attributes;
}

// Folder listings given as data, by folder path; a folder not given cannot be listed.
class ListedFolders {
 public:
  explicit ListedFolders(std::map<std::u16string, std::vector<platform::ListedAttributes>> folders)
      : folders_(std::move(folders)) {
    platform::test_seam::SetFolderAttributes([this](const std::u16string& folder, auto& entries) {
      ++asked_[folder];
      const auto found = folders_.find(folder);
      if (found == folders_.end()) return false;
      entries = found->second;
      return true;
    });
  }
  ~ListedFolders() { platform::test_seam::SetFolderAttributes(nullptr); }
  ListedFolders(const ListedFolders&) = delete;
  ListedFolders& operator=(const ListedFolders&) = delete;

  [[nodiscard]] int Asked(const std::u16string& folder) const {
    const auto found = asked_.find(folder);
    return found == asked_.end() ? 0 : found->second;
  }

 private:
  std::map<std::u16string, std::vector<platform::ListedAttributes>> folders_;
  std::map<std::u16string, int> asked_;
};

HashList ListOf(const std::vector<std::u16string>& paths) {
  HashList list;
  for (const std::u16string& path : paths) list.entries.push_back({path, std::u16string(64, u'0')});
  return list;
}

TEST(CloudOnly, FoundByOneListingPerFolder) {
  const std::u16string base = u"C:\\Game";
  const std::u16string data = text::JoinToFolder(base, u"data");
  const ListedFolders folders({
      {base, {{u"game.exe", 0x20, 10}, {u"intro.bik", 0x00400420, 3000}}},
      {data, {{u"a.pak", 0x20, 5}, {u"b.pak", 0x00001000, 700}, {u"c.pak", 0x00400000, 1 << 20}}},
  });
  const HashList list =
      ListOf({u"game.exe", u"intro.bik", u"data\\a.pak", u"data\\b.pak", u"data\\c.pak", u"data\\gone.pak",
              u"sub\\x.pak"});
  ListSource source(list);
  const CloudOnlyEntries cloud = FindCloudOnlyEntries(source, base);
  EXPECT_EQ(cloud.indices, (std::vector<std::size_t> {1, 3, 4}));
  EXPECT_EQ(cloud.bytes, 3000u + 700u + (1u << 20));
  EXPECT_EQ(folders.Asked(data), 1) << "entries of one folder share its listing";
  EXPECT_EQ(folders.Asked(text::JoinToFolder(base, u"sub")), 1) << "a folder that cannot be listed holds none";
  EXPECT_TRUE(cloud.Holds(3));
  EXPECT_FALSE(cloud.Holds(2));
}

TEST(CloudOnly, NothingAskedWhereTheSystemKeepsNoCloudFiles) {
  if (platform::MayHoldCloudOnlyFiles()) GTEST_SKIP() << "this system may keep files in the cloud";
  const HashList list = ListOf({u"a.pak"});
  ListSource source(list);
  EXPECT_TRUE(FindCloudOnlyEntries(source, u"/game").indices.empty());
}

// The system's own listing where it has one (Windows; under Wine no file is
// in the cloud): every file with its size, folders left out.
TEST(CloudOnly, SystemListingGivesFilesWithTheirSizes) {
  if (!platform::MayHoldCloudOnlyFiles()) GTEST_SKIP() << "this system keeps no files in the cloud";
  const test::TempDir dir;
  dir.Write("game/a.pak", "abc");
  dir.Write("game/sub/b.pak", "abcd");
  std::vector<platform::ListedAttributes> entries;
  ASSERT_TRUE(platform::ListFolderAttributes(dir.Join("game"), entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, u"a.pak");
  EXPECT_EQ(entries[0].size, 3u);
  EXPECT_FALSE(platform::IsCloudOnly(entries[0].attributes));
  EXPECT_FALSE(platform::ListFolderAttributes(dir.Join("none"), entries));
}

TEST(CloudOnly, GateLeavesCloudOnlyEntriesUnread) {
  CloudOnlyEntries cloud;
  cloud.indices = {1};
  int innerCalls = 0;
  const EntryGate inner = [&](const HashListEntry&, std::size_t, const EntryRead& read) {
    ++innerCalls;
    return read();
  };
  for (const bool withInner : {false, true}) {
    const EntryGate gate = LeaveCloudOnlyUnread(cloud, withInner ? inner : EntryGate());
    int reads = 0;
    const EntryRead read = [&] {
      ++reads;
      FileResult result;
      result.exists = result.readThrough = result.match = true;
      return result;
    };
    const FileResult kept = gate({u"a.pak", u"d"}, 0, read);
    const FileResult unread = gate({u"b.pak", u"e"}, 1, read);
    EXPECT_EQ(reads, 1) << "only the entry in the computer is read";
    EXPECT_TRUE(kept.IsOk());
    EXPECT_EQ(unread.relativePath, u"b.pak");
    EXPECT_EQ(unread.expectedDigest, u"e");
    EXPECT_TRUE(unread.IsUnreadable());
    EXPECT_FALSE(unread.IsOk());
    EXPECT_EQ(unread.reason, u"not downloaded");
  }
  EXPECT_EQ(innerCalls, 1) << "the inner gate sees only the entries that are read";
}

}  // namespace
}  // namespace orvex::verify
