// Drivers that cannot tell an open file's final path (some RAM disks and image
// mounts answer ERROR_INVALID_FUNCTION): paths still resolve, to their full
// form, and files are still told apart.
#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/real_path.h"
#include "platform/win32/final_path.h"
#include "support/temp_dir.h"

namespace orvex::platform {
namespace {

class FinalPathFailsTest : public ::testing::Test {
 protected:
  void SetUp() override { win32::test_seam::SetFinalPathsFail(true); }
  void TearDown() override { win32::test_seam::SetFinalPathsFail(false); }
};

TEST_F(FinalPathFailsTest, RealPathsFallBackToTheFullPath) {
  test::TempDir dir;
  dir.Write("d/f.pak", "a");
  std::u16string real;
  ASSERT_TRUE(GetRealPath(dir.Join("d/../d/f.pak"), real));
  EXPECT_EQ(real.rfind(u"\\\\?\\", 0), 0u) << "in the final path's form";
  EXPECT_TRUE(real.ends_with(u"\\d\\f.pak"));
  std::u16string folder;
  ASSERT_TRUE(GetRealPath(dir.Join("d"), folder));
  EXPECT_TRUE(RealPathIsWithin(real, folder));
}

TEST_F(FinalPathFailsTest, FilesAreStillToldApart) {
  test::TempDir dir;
  dir.Write("d/f.pak", "a");
  dir.Write("d/g.pak", "a");
  FileIdentity f, again, g;
  ASSERT_TRUE(GetFileIdentity(dir.Join("d/f.pak"), f));
  ASSERT_TRUE(GetFileIdentity(dir.Join("d/../d/f.pak"), again));
  ASSERT_TRUE(GetFileIdentity(dir.Join("d/g.pak"), g));
  EXPECT_TRUE(f == again);
  EXPECT_FALSE(f == g);
}

}  // namespace
}  // namespace orvex::platform
