// Tools > Repair broken files from the web source that RepairSource names,
// against a real web server (tests/web/with-web-server.sh starts lighttpd and
// a server that stalls): the source question's button, the plan asked about
// before anything is downloaded, the files put back from a pack or a folder
// on the server, and Cancel at the question and during the download.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "app/runs/repair_dialogs.h"
#include "pack/pack_format.h"
#include "pack/pack_writer.h"
#include "support/dialogs.h"
#include "support/test_strings.h"
#include "support/window_text.h"
#include "window/window_fixture.h"

namespace orvex::gui_test {
namespace {

using orvex::test::kAbcDigest;
constexpr UINT kWebRepairCommand = 244;
constexpr wchar_t kDownloadButton[] = L"Download from 127.0.0.1";
constexpr wchar_t kPlanOfTwoFiles[] = L"2 files to put back, ";

std::string WebRepairEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::wstring Widened(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The scratch folders downloads go to, in this prefix's temporary folder.
std::set<std::wstring> DownloadFolders() {
  wchar_t temp[MAX_PATH + 1] = {};
  std::set<std::wstring> names;
  if (GetTempPathW(MAX_PATH + 1, temp) == 0) return names;
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator(temp, error)) {
    const std::wstring name = item.path().filename().wstring();
    if (name.starts_with(L"orvex-download-")) names.insert(name);
  }
  return names;
}

class WebRepairWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    ASSERT_FALSE(WebRepairEnv("ORVEX_TEST_WEB_PORT").empty()) << "run through tests/web/with-web-server.sh";
    // Each test serves its own folder of the server's document root.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    served_ = std::string("window-") + test->name();
    const std::string root = "Z:" + WebRepairEnv("ORVEX_TEST_WEB_ROOT") + "/" + served_;
    servedFolder_ = std::filesystem::path(std::u8string(root.begin(), root.end()));
    std::filesystem::remove_all(servedFolder_);
    std::filesystem::create_directories(servedFolder_);
    scratchBefore_ = DownloadFolders();
  }

  void TearDown() override {
    WindowTest::TearDown();
    std::error_code error;
    std::filesystem::remove_all(servedFolder_, error);
  }

  // The address of `path` below this test's folder on the server at `portVariable`.
  std::string Address(const std::string& path, const char* portVariable = "ORVEX_TEST_WEB_PORT") const {
    return "http://127.0.0.1:" + WebRepairEnv(portVariable) + "/" + served_ + "/" + path;
  }

  void Serve(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path file = servedFolder_ / std::filesystem::path(relative);
    std::filesystem::create_directories(file.parent_path());
    std::FILE* out = _wfopen(file.c_str(), L"wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }

  // A pack holding good copies of "data/b.pak" and "data/sub/c.pak",
  // encrypted when a password is given.
  void ServePack(const std::string& name, const std::u16string& password) const {
    pack::PackWriteOptions options;
    options.flags = password.empty() ? 0 : pack::kFlagEncrypted;
    options.password = password;
    pack::PackWriter writer(options);
    writer.Add({.name = u"data/b.pak", .content = orvex::test::Bytes("abc")});
    writer.Add({.name = u"data/sub/c.pak", .content = orvex::test::Bytes("abc")});
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(writer.Build(bytes)) << writer.Error();
    Serve(name, std::string(bytes.begin(), bytes.end()));
  }

  void UseRepairSource(const std::string& address) {
    folder.Write("Orvex_config_u.txt", "[default]\r\nRepairSource=" + address + "\r\n");
  }

  // One good, one broken and one missing file.
  void LayOutDamagedFiles() {
    folder.Write("data/a.pak", "abc");
    folder.Write("data/b.pak", "not abc");
    WriteList("Orvex_filelist.qpk",
              {{"data/a.pak", kAbcDigest}, {"data/b.pak", kAbcDigest}, {"data/sub/c.pak", kAbcDigest}});
  }

  // The repair from the web source with `answers` for its dialogs, run to its
  // end; a further box (the warning) is answered too. Every dialog seen comes back.
  std::vector<SeenDialog> RepairFromWeb(std::vector<DialogAnswer> answers) {
    const std::size_t asked = answers.size() + 1;
    answers.insert(answers.begin(), DialogAnswer::Click(kDownloadButton));
    answers.push_back(DialogAnswer::Press(IDOK));
    DialogWatcher watcher(GetCurrentProcessId(), std::move(answers));
    Command(kWebRepairCommand);
    // The steps after the source question come through the window's queue.
    EXPECT_TRUE(PumpUntil([&] { return watcher.Seen().size() >= asked; })) << "the dialogs were answered";
    EXPECT_TRUE(WaitForRunEnd());
    watcher.WaitFor(asked + 1, std::chrono::seconds(1));
    return watcher.Seen();
  }

  void ExpectLogHas(const std::wstring& part) {
    const std::wstring memo = MemoText();
    EXPECT_NE(memo.find(part), std::wstring::npos) << Narrow(part) << "\nnot in\n" << Narrow(memo);
  }

  void ExpectNoScratchLeft() { EXPECT_EQ(DownloadFolders(), scratchBefore_) << "the download folder is removed"; }

  void ExpectUntouched() {
    EXPECT_EQ(folder.Read("data/b.pak"), "not abc");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "data" / "sub")) << "nothing written";
    std::set<std::string> names;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder.Path() / "data")) {
      names.insert(item.path().lexically_relative(folder.Path()).generic_string());
    }
    EXPECT_EQ(names, (std::set<std::string> {"data/a.pak", "data/b.pak"})) << "no temporary file";
  }

  // The damaged files repaired from a server that stops sending part-way,
  // pumped until the requests are under way and stalled.
  void StartStalledDownload() {
    LayOutDamagedFiles();
    UseRepairSource(Address("files/", "ORVEX_TEST_STALL_PORT"));
    StartWindow();
    DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::Click(kDownloadButton), DialogAnswer::Press(IDYES)});
    Command(kWebRepairCommand);
    ASSERT_TRUE(PumpUntil([&] { return watcher.Seen().size() >= 2; })) << "the plan was asked about";
    ASSERT_TRUE(PumpUntil([&] { return Title() == L"File Integrity Check - Downloading from 127.0.0.1..."; }));
    PumpUntil([] { return false; }, 1500);
    ASSERT_TRUE(mainWindow->isRunning);
  }

  std::string served_;
  std::filesystem::path servedFolder_;
  std::set<std::wstring> scratchBefore_;
};

// The source question offers the download first, named by the server's
// host, only when RepairSource holds an address that can be read.
TEST_F(WebRepairWindowTest, TheDownloadButtonComesOnlyWithAReadableRepairSource) {
  LayOutDamagedFiles();
  struct Case {
    const char* name;
    std::string config;
    std::string guiTable;
    std::wstring firstButton;  // empty: no download button
  };
  const std::string address = Address("spare.qpk");
  const Case cases[] = {
      {"no key", "", "", L""},
      {"an ftp address", "[default]\r\nRepairSource=ftp://127.0.0.1/spare.qpk\r\n", "", L""},
      {"a local path", "[default]\r\nRepairSource=C:\\spare\\spare.qpk\r\n", "", L""},
      {"an http address", "[default]\r\nRepairSource=" + address + "\r\n", "", kDownloadButton},
      {"only in the jp section", "[jp]\r\nRepairSource=" + address + "\r\n", "", kDownloadButton},
      {"Japanese table", "[default]\r\nRepairSource=" + address + "\r\n",
       "[jp]\r\nNRepairDownload.caption=%1 からダウンロード\r\n", L"127.0.0.1 からダウンロード"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.Write("Orvex_config_u.txt", c.config);
    folder.Write("Orvex_gui_u.txt", c.guiTable);
    StartWindow();
    const std::wstring before = MemoText();
    DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::Click(L"Cancel")});
    Command(kWebRepairCommand);
    ASSERT_TRUE(watcher.WaitFor(1));
    const std::vector<std::wstring> buttons = watcher.Seen()[0].buttons;
    std::vector<std::wstring> expected = {L"Choose a folder...", L"Choose a pack file...", L"Cancel"};
    if (!c.firstButton.empty()) expected.insert(expected.begin(), c.firstButton);
    for (const std::wstring& button : expected) {
      EXPECT_NE(std::find(buttons.begin(), buttons.end(), button), buttons.end()) << Narrow(button);
    }
    EXPECT_EQ(buttons.size(), expected.size());
    if (!c.firstButton.empty() && !buttons.empty()) {
      EXPECT_EQ(buttons.front(), c.firstButton);
    }
    EXPECT_FALSE(mainWindow->isRunning);
    EXPECT_EQ(MemoText(), before) << "Cancel runs nothing";
    mainWindow.reset();
    Pump();
  }
}

// A plain and an encrypted pack on the server: the plan is asked about, then
// only the broken files' bytes are downloaded and put back.
TEST_F(WebRepairWindowTest, APackOnTheServerPutsTheBrokenFilesBack) {
  struct Case {
    const char* name;
    std::u16string password;
  };
  const Case cases[] = {{"plain pack", u""}, {"encrypted pack", u"s3cret"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayOutDamagedFiles();
    ASSERT_NO_FATAL_FAILURE(ServePack("spare.qpk", c.password));
    UseRepairSource(Address("spare.qpk"));
    StartWindow();
    std::vector<DialogAnswer> answers;
    if (!c.password.empty()) {
      answers.push_back(DialogAnswer::Type(app::kPasswordEditId, std::wstring(c.password.begin(), c.password.end())));
    }
    answers.push_back(DialogAnswer::Press(IDYES));
    const std::vector<SeenDialog> seen = RepairFromWeb(answers);
    ASSERT_EQ(seen.size(), answers.size() + 1) << "no warning box";
    if (!c.password.empty()) {
      EXPECT_EQ(seen[1].caption, L"Pack password");
      EXPECT_TRUE(seen[1].hasMaskedEdit);
    }
    const SeenDialog& question = seen.back();
    EXPECT_TRUE(question.text.starts_with(kPlanOfTwoFiles)) << Narrow(question.text);
    EXPECT_TRUE(question.text.ends_with(L" to download from 127.0.0.1")) << Narrow(question.text);
    EXPECT_EQ(question.buttons.size(), 2u) << "Yes and No";

    const std::wstring address = Widened(Address("spare.qpk"));
    ExpectLogHas(L"Repair mode: broken and missing files put back from a source.\r\n[Source] " + address + L"\r\n");
    ExpectLogHas(L"\r\n" + question.text + L"\r\n\r\n[REPAIRED]  data\\b.pak\r\n[REPAIRED]  data\\sub\\c.pak\r\n\r\n"
                 L"[Repair] 2 repaired, 0 not repaired\r\n");
    ExpectLogHas(L"[Result] OK: 3  /  Broken: 0  /  Not Found: 0  /  Total: 3\r\n");
    EXPECT_EQ(Title(), L"File Integrity Check - OK");
    EXPECT_EQ(folder.Read("data/b.pak"), "abc");
    EXPECT_EQ(folder.Read("data/sub/c.pak"), "abc");
    ExpectNoScratchLeft();
    mainWindow.reset();
    Pump();
    std::filesystem::remove_all(folder.Path() / "data");
  }
}

// No at the plan: nothing is downloaded or written, and the run ends as a
// cancelled repair does. The question's text comes from the message table.
TEST_F(WebRepairWindowTest, NoAtThePlanDownloadsNothingAndChangesNothing) {
  LayOutDamagedFiles();
  ASSERT_NO_FATAL_FAILURE(ServePack("spare.qpk", u""));
  UseRepairSource(Address("spare.qpk"));
  struct Case {
    const char* name;
    std::string messageTable;
    std::wstring start;  // the question's, before the size
    std::wstring end;
  };
  const Case cases[] = {
      {"default text", "", kPlanOfTwoFiles, L" to download from 127.0.0.1"},
      {"Japanese table", "[jp]\r\nRepairDownloadPlan=%4 個のファイルを元に戻すため、%3 から %2 をダウンロードします。\r\n",
       L"2 個のファイルを元に戻すため、127.0.0.1 から ", L" をダウンロードします。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.Write("Orvex_message_u.txt", c.messageTable);
    StartWindow();
    const std::vector<SeenDialog> seen = RepairFromWeb({DialogAnswer::Press(IDNO)});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[1].text.starts_with(c.start)) << Narrow(seen[1].text);
    EXPECT_TRUE(seen[1].text.ends_with(c.end)) << Narrow(seen[1].text);
    ExpectLogHas(L"\r\n" + seen[1].text + L"\r\n\r\n\r\n[Repair] 0 repaired, 0 not repaired\r\n");
    const std::wstring memo = MemoText();
    EXPECT_TRUE(memo.ends_with(L"\r\nProcess canceled.\r\n")) << Narrow(memo);
    EXPECT_EQ(memo.find(L"REPAIRED]"), std::wstring::npos) << Narrow(memo);
    EXPECT_EQ(Title(), L"File Integrity Check - Canceled");
    EXPECT_FALSE(mainWindow->isRunning);
    ExpectUntouched();
    ExpectNoScratchLeft();
    mainWindow.reset();
    Pump();
  }
}

// A folder of loose files on the server that lacks one of them: the other is
// put back, the missing one is told with the server's answer.
TEST_F(WebRepairWindowTest, AFolderThatLacksAFileTellsTheServersAnswer) {
  LayOutDamagedFiles();
  ASSERT_NO_FATAL_FAILURE(Serve("files/data/b.pak", "abc"));
  UseRepairSource(Address("files/"));
  StartWindow();
  const std::vector<SeenDialog> seen = RepairFromWeb({DialogAnswer::Press(IDYES)});
  ASSERT_EQ(seen.size(), 3u) << "the plan, then the warning box";
  EXPECT_EQ(seen[1].text, L"1 file to put back, 3 bytes to download from 127.0.0.1");
  ExpectLogHas(L"[REPAIRED]  data\\b.pak\r\n[NOT REPAIRED] data\\sub\\c.pak\r\n"
               L"  the server has no such file (404)\r\n\r\n[Repair] 1 repaired, 1 not repaired\r\n");
  EXPECT_EQ(folder.Read("data/b.pak"), "abc");
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "data" / "sub" / "c.pak"));
  ExpectNoScratchLeft();
}

// A server that stops sending part-way: Cancel ends the download long before
// the requests' idle time-out would, and no target changes.
TEST_F(WebRepairWindowTest, CancelDuringTheDownloadStopsItAndChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(StartStalledDownload());
  const ULONGLONG cancelled = GetTickCount64();
  Command(202);
  ASSERT_TRUE(WaitForRunEnd());
  // The idle time-out is 30 s: an end well before it is the cancel's.
  EXPECT_LT(GetTickCount64() - cancelled, 10000u);
  const std::wstring memo = MemoText();
  EXPECT_TRUE(memo.ends_with(L"\r\nProcess canceled.\r\n")) << Narrow(memo);
  EXPECT_EQ(Title(), L"File Integrity Check - Canceled");
  ExpectUntouched();
  ExpectNoScratchLeft();
}

// Closing the window during a stalled download: the window goes at once, and
// once it is gone, no target has changed and the downloads' folder is removed.
TEST_F(WebRepairWindowTest, ClosingDuringTheDownloadLeavesNothingBehind) {
  ASSERT_NO_FATAL_FAILURE(StartStalledDownload());
  EXPECT_NE(DownloadFolders(), scratchBefore_) << "the downloads' folder while the download runs";
  const ULONGLONG closeStart = GetTickCount64();
  EXPECT_EQ(SendMessageW(mainWindow->window, WM_CLOSE, 0, 0), 0);
  EXPECT_FALSE(IsWindow(mainWindow->window));
  EXPECT_LT(GetTickCount64() - closeStart, 5000u) << "the download stops at once, not after the close's wait";
  mainWindow.reset();
  ExpectUntouched();
  ExpectNoScratchLeft();
}

}  // namespace
}  // namespace orvex::gui_test
