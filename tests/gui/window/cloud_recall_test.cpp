// Start over listed files that are only in the cloud, marked so by the folder
// listings' seam (Wine has no such files): the window asks once whether to
// download them; No leaves them unopened, Yes reads them as any other.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/cloud_files.h"
#include "support/dialogs.h"
#include "support/test_strings.h"
#include "window/window_fixture.h"

namespace orvex::gui_test {
namespace {

using orvex::test::kAbcDigest;
constexpr UINT kStartCommand = 201;
// SHA-256 of "xyz": what reading b.pak finds.
constexpr wchar_t kXyzSha256[] = L"3608bca1e44ea6c4d268eb6db02260269892c0b42b86bbf1e77a6fa16c3c9282";

class CloudRecallWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    folder.Write("data/a.pak", "abc");
    folder.Write("data/b.pak", "xyz");
    WriteList("Orvex_filelist.qpk", {{"data/a.pak", kAbcDigest}, {"data/b.pak", kAbcDigest}});
    platform::test_seam::SetFolderAttributes([](const std::u16string&, auto& entries) {
      entries.push_back({u"b.pak", 0x00400420, 2048});
      return true;
    });
  }
  void TearDown() override {
    platform::test_seam::SetFolderAttributes(nullptr);
    WindowTest::TearDown();
  }

  // Start answered with `answer`, then the broken file's warning box; the
  // dialogs seen and the log.
  std::vector<SeenDialog> Start(int answer, std::wstring& log) {
    DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::Press(answer), DialogAnswer::Press(IDOK)});
    Command(kStartCommand);
    EXPECT_TRUE(WaitForRunEnd());
    EXPECT_TRUE(watcher.WaitFor(2));
    log = MemoText();
    return watcher.Seen();
  }
};

TEST_F(CloudRecallWindowTest, AsksOnceAndNoLeavesThemUnread) {
  struct Case {
    const char* name;
    std::string messageTable;
    std::wstring question;
  };
  const Case cases[] = {
      {"default text", "",
       L"Some listed files are only in the cloud: checking them downloads them. Download and check them? "
       L"(No leaves them unread, as not downloaded.)\r\n\r\n1 file, 2KB"},
      {"Japanese table", "[jp]\r\nCloudRecallAsk=クラウドにだけあるファイルがあります。ダウンロードして検査しますか?\r\n",
       L"クラウドにだけあるファイルがあります。ダウンロードして検査しますか?\r\n\r\n1 file, 2KB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.Write("Orvex_message_u.txt", c.messageTable);
    StartWindow();
    std::wstring log;
    const std::vector<SeenDialog> seen = Start(IDNO, log);
    ASSERT_EQ(seen.size(), 2u) << "one question, then the warning box";
    EXPECT_EQ(seen[0].text, c.question);
    EXPECT_EQ(seen[0].buttons.size(), 2u);
    EXPECT_NE(log.find(L"[BROKEN]    data\\b.pak"), std::wstring::npos) << log;
    EXPECT_EQ(log.find(kXyzSha256), std::wstring::npos) << "b.pak was read: " << log;
    EXPECT_NE(log.find(L"[Result] OK: 1  /  Broken: 1  /  Not Found: 0  /  Total: 2"), std::wstring::npos) << log;
    mainWindow.reset();
    Pump();
  }
}

TEST_F(CloudRecallWindowTest, YesReadsThem) {
  StartWindow();
  std::wstring log;
  const std::vector<SeenDialog> seen = Start(IDYES, log);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(log.find(kXyzSha256), std::wstring::npos) << "b.pak was not read: " << log;
}

}  // namespace
}  // namespace orvex::gui_test
