// Drivers that cannot tell an open file's final path (some RAM disks and image
// mounts answer ERROR_INVALID_FUNCTION): paths still resolve, to their full
// form (file identities under such drivers: file_identity_test).
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace orvex::platform
