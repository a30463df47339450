// Windows: a file that another program holds open is told with the program
// that holds it, as the Restart Manager names it, or as "in use by another
// program" where it cannot tell; other failures keep the system's words.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/file.h"
#include "platform/file_write.h"
#include "platform/system_error.h"
#include "platform/win32/file_in_use.h"
#include "support/file_holder.h"
#include "support/temp_dir.h"
#include "text/utf.h"

namespace orvex::platform {
namespace {

TEST(FileInUse, ReasonNamesTheHolderOrAnotherProgram) {
  struct Case {
    std::u16string program;
    std::uint32_t processId;
    std::string expected;
  };
  const Case cases[] = {
      {u"Game.exe", 4242, "in use by Game.exe (process 4242): close it and try again"},
      {u"ゲーム.exe", 8, "in use by ゲーム.exe (process 8): close it and try again"},
      {u"Launcher", 4294967292u, "in use by Launcher (process 4294967292): close it and try again"},
      {u"", 4242, "in use by another program"},
      {u"", 0, "in use by another program"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(win32::InUseReason(c.program, c.processId), c.expected);
  }
}

TEST(FileInUse, OnlySharingFailuresOfAnOpenAreAsked) {
  test::TempDir folder;
  const std::u16string path = folder.Write("a.bin", "abc");
  for (const DWORD code : {DWORD {ERROR_FILE_NOT_FOUND}, DWORD {ERROR_ACCESS_DENIED}, DWORD {ERROR_PATH_NOT_FOUND},
                           DWORD {ERROR_DISK_FULL}}) {
    EXPECT_EQ(win32::NameHolder(path, code), code) << code;
    EXPECT_FALSE(win32::IsInUseCode(code)) << code;
  }
  // Nobody holds the file: a sharing violation still says why, without a name.
  for (const DWORD code : {DWORD {ERROR_SHARING_VIOLATION}, DWORD {ERROR_LOCK_VIOLATION}}) {
    const DWORD named = win32::NameHolder(path, code);
    EXPECT_TRUE(win32::IsInUseCode(named)) << code;
    EXPECT_EQ(SystemErrorText(named), "in use by another program");
  }
  EXPECT_FALSE(SystemErrorText(ERROR_SHARING_VIOLATION).starts_with("in use by"))
      << "the system's own code keeps the system's words";
}

// Access denied for a replace stays as it is when nobody holds the file.
TEST(FileInUse, ReplaceDeniedWithoutAHolderKeepsTheSystemsWords) {
  test::TempDir folder;
  (void)folder.Write("a.bin", "abc");
  HANDLE held = CreateFileW(reinterpret_cast<const wchar_t*>(folder.Text().c_str()), FILE_LIST_DIRECTORY,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(win32::NameReplaceHolder(held, u"a.bin", ERROR_ACCESS_DENIED), DWORD {ERROR_ACCESS_DENIED});
  EXPECT_EQ(win32::NameReplaceHolder(held, u"a.bin", ERROR_DISK_FULL), DWORD {ERROR_DISK_FULL});
  CloseHandle(held);
}

// A second process holds the file with no sharing, as a running game does.
// Wine enforces share modes between its processes; its Restart Manager
// names no holder, so there the reason is "another program".
TEST(FileInUse, FileHeldByAnotherProcessIsToldSo) {
  test::TempDir folder;
  const std::u16string path = folder.Write("game.pak", "abc");
  {
    test::HeldFile holder(path);
    ASSERT_TRUE(holder.Held()) << "file_holder.exe did not start (ORVEX_FILE_HOLDER)";
    const std::string named = "in use by file_holder.exe (process " + std::to_string(holder.ProcessId()) +
                              "): close it and try again";

    InputFile file;
    ASSERT_FALSE(file.Open(path));
    const std::string reason = file.FailureText();
    std::printf("a held file read: %s\n", reason.c_str());
    EXPECT_TRUE(reason == named || reason == "in use by another program") << reason;
    EXPECT_EQ(SystemErrorText(LastSystemError()), reason) << "the last error carries the reason too";

    // Replacing it fails as access denied, which the writer tells apart from
    // a file that rights protect.
    std::u16string writeReason;
    EXPECT_FALSE(WriteFileAtomically(path, std::vector<std::uint8_t> {'x'}, &writeReason));
    EXPECT_EQ(text::Utf16ToUtf8(writeReason), reason);
  }
  EXPECT_EQ(folder.Read("game.pak"), "abc") << "the held file is as it was";
}

}  // namespace
}  // namespace orvex::platform
