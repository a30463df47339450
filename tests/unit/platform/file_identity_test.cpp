// Whether two paths lead to one file: a file ID counts only where the file
// system vouches for it, else the resolved paths are compared.
#include <gtest/gtest.h>

#include "platform/file.h"
#ifdef _WIN32
#include "platform/win32/final_path.h"
#endif
#include "support/temp_dir.h"

namespace orvex::platform {
namespace {

// Checks how FileIdentity values compare and hash, first on values made by hand and then on real
// files. Stable makes an identity that is compared by volume and ID; Unstable makes one whose
// resolved path decides, whatever its ID. The last test takes identities from GetFileIdentity and,
// on Windows, runs a second time with final paths made to fail.
FileIdentity Stable(std::uint64_t volume, std::uint64_t low, std::uint64_t high = 0) {
  return {volume, low, high, true, {}};
}

// The volume is 7, as in most stable samples, so the mixed row has the same volume and ID on both
// sides and still must not match.
FileIdentity Unstable(std::uint64_t low, std::u16string finalPath) { return {7, low, 0, false, std::move(finalPath)}; }

TEST(FileIdentityTest, IdsCountOnlyWhereTheFileSystemVouchesForThem) {
  const struct {
    const char* name;
    FileIdentity a, b;
    bool same;
  } cases[] = {
      {"one stable ID", Stable(7, 42), Stable(7, 42), true},
      {"the same ID on another volume", Stable(7, 42), Stable(8, 42), false},
      {"IDs apart only in their upper half (ReFS)", Stable(7, 42, 1), Stable(7, 42, 2), false},
      {"every file ID 0: two files apart by their paths", Unstable(0, u"/g/a.pak"), Unstable(0, u"/g/b.pak"), false},
      {"every file ID 0: one path", Unstable(0, u"/g/a.pak"), Unstable(0, u"/g/a.pak"), true},
      {"an unstable ID that happens to match", Unstable(42, u"/g/a.pak"), Unstable(42, u"/g/b.pak"), false},
      {"an unstable ID that changed", Unstable(41, u"/g/a.pak"), Unstable(42, u"/g/a.pak"), true},
      {"no resolved path to compare", Unstable(0, u""), Unstable(0, u""), false},
      {"a stable ID beside an unstable one", Stable(7, 42), Unstable(42, u"/g/a.pak"), false},
  };
  const FileIdentityHash hash;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a == c.b, c.same);
    EXPECT_EQ(c.b == c.a, c.same);
    if (c.same) {
      // Asked only of equal pairs, since unequal ones may collide. The row with IDs 41 and 42 on
      // one path shows that an unstable ID must stay out of the hash.
      EXPECT_EQ(hash(c.a), hash(c.b)) << "equal identities hash alike";
    }
  }
}

TEST(FileIdentityTest, ResolvedPathsCompareAsTheFileSystemComparesNames) {
  // Whether case matters depends on the platform, so the expected answer is taken from the key
  // function.
  const bool foldsCase = NameComparisonKey(u"a") == NameComparisonKey(u"A");
  EXPECT_EQ(Unstable(0, u"C:\\Game\\A.PAK") == Unstable(0, u"c:\\game\\a.pak"), foldsCase);
}

// Also, on Windows, where a driver cannot tell final paths.
TEST(FileIdentityTest, SpellingsOfOneFileAreOneAndTwoFilesAreTwo) {
  test::TempDir dir;
  dir.Write("d/f.pak", "a");
  dir.Write("d/g.pak", "a");
#ifdef _WIN32
  const bool finalPathModes[] = {false, true};
#else
  const bool finalPathModes[] = {false};
#endif
  for (const bool finalPathsFail : finalPathModes) {
    SCOPED_TRACE(finalPathsFail ? "final paths fail" : "final paths known");
#ifdef _WIN32
    win32::test_seam::SetFinalPathsFail(finalPathsFail);
    // Switches the seam back even when an ASSERT leaves the test early, so later tests are not
    // affected.
    const struct Reset {
      ~Reset() { win32::test_seam::SetFinalPathsFail(false); }
    } reset;
#endif
    FileIdentity f, again, g;
    ASSERT_TRUE(GetFileIdentity(dir.Join("d/f.pak"), f));
    ASSERT_TRUE(GetFileIdentity(dir.Join("d/../d/f.pak"), again));
    ASSERT_TRUE(GetFileIdentity(dir.Join("d/g.pak"), g));
    EXPECT_TRUE(f == again);
    // Both files hold the same content, so only their identity can tell them apart.
    EXPECT_FALSE(f == g);
    FileIdentity none;
    EXPECT_FALSE(GetFileIdentity(dir.Join("d/none.pak"), none));
  }
}

}  // namespace
}  // namespace orvex::platform
