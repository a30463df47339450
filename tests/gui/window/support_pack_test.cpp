// The support files taken from a compressed, encrypted pack next to the
// program: the texts the window shows and the user configuration come from
// the pack's Zstandard frames, not from the files on disk beside it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack/pack_format.h"
#include "pack/pack_writer.h"
#include "support/window_text.h"
#include "window/window_fixture.h"

namespace orvex::gui_test {
namespace {

std::vector<std::uint8_t> Utf8Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST_F(WindowTest, TextsAndConfigurationComeFromACompressedEncryptedPack) {
  pack::PackWriter writer({.version = 3,
                           .flags = pack::kFlagEncrypted | pack::kFlagIndexEncrypted | pack::kFlagDataKeystream |
                                    pack::kFlagFileMac,
                           .password = u"pack pass"});
  writer.Add({.name = u"Orvex_gui_u.txt",
              .content = Utf8Bytes("MainForm.caption=ファイル整合性チェック\r\n"
                                   "ResultMemo.list=パックの文です。,二行目\r\n"),
              .compress = true,
              .compressionLevel = 19});
  writer.Add({.name = u"Orvex_config_u.txt",
              .content = Utf8Bytes("[default]\r\nMemoBgColor=#204060\r\n"),
              .compress = true});
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(writer.Build(bytes)) << writer.Error();
  folder.Write("Orvex.qpk", std::string(bytes.begin(), bytes.end()));
  folder.Write("Orvex.dat", "[Pack]\r\nFolderName=Orvex\r\nPassword=pack pass\r\n");
  // What lies on disk must not be used while the pack holds the files.
  folder.Write("Orvex_gui_u.txt", "MainForm.caption=From disk\r\n");
  folder.Write("Orvex_config_u.txt", "[default]\r\nMemoBgColor=#000000\r\n");

  StartWindow();
  EXPECT_EQ(Title(), L"ファイル整合性チェック");
  EXPECT_EQ(MemoText(), L"パックの文です。\r\n二行目\r\n");
  LOGBRUSH brush {};
  GetObjectW(mainWindow->memoBrush.get(), sizeof brush, &brush);
  EXPECT_EQ(brush.lbColor, RGB(0x20, 0x40, 0x60));
}

}  // namespace
}  // namespace orvex::gui_test
