// Windows: the console tools' stand-ins for libcrypto's USER32 imports load
// USER32 when called and answer as the system's functions do.
#include <windows.h>

#include <gtest/gtest.h>

namespace orvex::cli {
namespace {

TEST(ConsoleImports, User32FunctionsAnswerWhenCalled) {
  const HWINSTA station = GetProcessWindowStation();
  ASSERT_NE(station, nullptr);
  USEROBJECTFLAGS flags {};
  DWORD needed = 0;
  EXPECT_TRUE(GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, &needed)) << GetLastError();
  EXPECT_EQ(needed, sizeof flags);
}

}  // namespace
}  // namespace orvex::cli
