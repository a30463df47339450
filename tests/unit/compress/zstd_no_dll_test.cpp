// The codec's DLL-loading path without libzstd.dll in the application folder:
// every call fails cleanly. A copy of the stand-in DLL in the current folder
// and on PATH must not be picked up: only the application folder counts.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "compress/stand_in_frames.h"
#include "compress/zstd_codec.h"

namespace orvex::compress {
namespace {

// The folder that holds the stand-in libzstd.dll, beside this test's folder.
std::wstring StandInFolder() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  folder.erase(folder.find_last_of(L"\\/"));      // this test's folder
  folder.erase(folder.find_last_of(L"\\/") + 1);  // its parent, with its separator
  return folder + L"stand_in";
}

class ZstdWithoutDll : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::wstring folder = StandInFolder();
    ASSERT_NE(GetFileAttributesW((folder + L"\\libzstd.dll").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the stand-in DLL is built before this test";
    ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
    std::wstring path(32767, L'\0');
    path.resize(GetEnvironmentVariableW(L"PATH", path.data(), static_cast<DWORD>(path.size())));
    ASSERT_TRUE(SetEnvironmentVariableW(L"PATH", (folder + L";" + path).c_str()));
  }
};

TEST_F(ZstdWithoutDll, IsNotAvailable) { EXPECT_FALSE(IsAvailable()); }

TEST_F(ZstdWithoutDll, EveryCallFails) {
  const auto frame = test::StandInFrame(5, "hello");
  std::uint64_t size = 99;
  EXPECT_EQ(GetFrameContentSize(frame, size), FrameSize::kError);
  EXPECT_EQ(size, 0u);

  std::vector<std::uint8_t> out(50);
  std::size_t written = 12345;
  EXPECT_FALSE(Decompress(frame, out, written));
  EXPECT_EQ(written, 0u);

  std::vector<std::uint8_t> compressed {1, 2, 3};
  EXPECT_FALSE(Compress(out, 3, compressed));
  EXPECT_TRUE(compressed.empty());
}

}  // namespace
}  // namespace orvex::compress
