// The version, settings and error boxes: exact texts and captions, owned by
// the window.
#include <windows.h>

#include <gtest/gtest.h>

#include "support/dialogs.h"
#include "support/test_strings.h"
#include "support/window_text.h"
#include "window/window_fixture.h"

namespace orvex::gui_test {
namespace {

// Opens the version, error and settings boxes of a running window and compares what a
// DialogWatcher read from them with exact expected texts. A box blocks the test thread, so the
// watcher's own thread presses OK while the call that opened the box has yet to return. The table
// tests write an input file, start a window, check it, then destroy it and pump, so that each case
// starts a new window over its own file.
constexpr const wchar_t* kVersionText =
    L"Orvex 1.1.0\r\n\r\nSHA-256ハッシュによるファイル整合性チェックツール\r\n\r\nCoffer ライブラリ搭載\r\n"
    L"  - AES-256-GCM 暗号化パック対応\r\n  - Zstd 圧縮対応";

// Message boxes show CR LF as line breaks; the static control holds the text as given.
TEST_F(WindowTest, VersionAndErrorBoxesTakeTheirCaptionFromTheGuiTable) {
  struct Case {
    const char* name;
    std::string guiTable;
    const wchar_t* versionCaption;
    const wchar_t* errorCaption;
  };
  // Without a caption in the table the two boxes fall back to different names, "File Integrity
  // Check" and "Orvex"; a caption in the table replaces both.
  const Case cases[] = {
      {"no table", "", L"File Integrity Check - バージョン情報", L"Orvex"},
      {"caption in the table", "MainForm.caption=整合性チェック\r\n", L"整合性チェック - バージョン情報",
       L"整合性チェック"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.Write("Orvex_gui_u.txt", c.guiTable);
    StartWindow();
    const SeenDialog version = CaptureBox([&] { Command(221); });
    EXPECT_EQ(version.caption, c.versionCaption);
    EXPECT_EQ(version.text, kVersionText);
    EXPECT_TRUE(version.hasInformationIcon);
    const SeenDialog error = CaptureBox([&] { mainWindow->ShowErrorBox(u"問題があります"); });
    EXPECT_EQ(error.caption, c.errorCaption);
    EXPECT_EQ(error.text, L"問題があります");
    EXPECT_TRUE(error.hasErrorIcon);
    mainWindow.reset();
    Pump();
  }
}

// The whole text of the settings box. The tests below pass only the list path, so a change to any
// other line or default shows up in each of them.
std::wstring SettingsText(const std::wstring& fileList, const std::wstring& font = L"ＭＳ ゴシック 14px",
                          const std::wstring& packMode = L"No") {
  return L"Current Settings:\r\n\r\nFont: " + font + L"\r\nLanguage: jp\r\nShow OK files: Yes\r\nAuto start: No\r\n"
         L"File list: " + fileList + L"\r\nPack mode: " + packMode +
         L"\r\n\r\nTo change settings, edit the INI files directly.";
}

using orvex::test::Wide;

TEST_F(WindowTest, SettingsBoxShowsTheSettingsInForce) {
  StartWindow();
  const SeenDialog box = CaptureBox([&] { Command(243); });
  EXPECT_EQ(box.caption, L"Orvex Settings");
  EXPECT_EQ(box.text, SettingsText(Wide(folder.Text()) + L"\\Orvex_filelist.qpk"));
  EXPECT_TRUE(box.hasInformationIcon);
}

TEST_F(WindowTest, SettingsBoxShowsTheListPathInEffect) {
  struct Case {
    const char* name;
    std::string userConfig;
    std::u16string listPathOverride;
    // Takes the folder because the test folder's path is known only at run time; lambdas without
    // captures convert to this pointer.
    std::wstring (*expected)(const std::wstring& folder);
  };
  const Case cases[] = {
      {"command-line path unchanged", "", u"D:\\lists\\my list.qpk",
       [](const std::wstring&) { return std::wstring(L"D:\\lists\\my list.qpk"); }},
      {"absolute FileListPath unchanged", "[default]\r\nFileListPath=C:\\data\\list.qpk\r\n", u"",
       [](const std::wstring&) { return std::wstring(L"C:\\data\\list.qpk"); }},
      {"relative FileListPath joined to the folder", "[default]\r\nFileListPath=sub\\list.qpk\r\n", u"",
       [](const std::wstring& f) { return f + L"\\sub\\list.qpk"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.Write("Orvex_config_u.txt", c.userConfig);
    // A command-line list starts a run at once; this one cannot be read, so
    // its error box comes before the settings box.
    const std::size_t boxes = c.listPathOverride.empty() ? 1 : 2;
    // Made before the window starts, because the first box can come up before command 243 is sent.
    // A command-line path needs two OK answers, the other cases one.
    DialogWatcher watcher(GetCurrentProcessId(), std::vector<DialogAnswer>(boxes, DialogAnswer::Press(IDOK)));
    StartWindow(c.listPathOverride);
    Command(243);
    ASSERT_TRUE(watcher.WaitFor(boxes));
    // The settings box is the last one answered, whether one or two boxes came.
    EXPECT_EQ(watcher.Seen().back().text, SettingsText(c.expected(Wide(folder.Text()))));
    mainWindow.reset();
    Pump();
  }
}

}  // namespace
}  // namespace orvex::gui_test
