// Reading and writing "Orvex.dat".
#include "config/app_ini.h"

#include <array>
#include <vector>

#include "config/ini_document.h"
#include "config/text_file.h"
#include "platform/file.h"
#include "text/path_text.h"
#include "text/utf.h"

namespace orvex::config {
namespace {

// Loads the program's settings from its ini file into AppIni and writes them back in one of two
// ways. Reading goes through IniDocument's typed getters. SaveAppIni writes the whole commented
// template when there is no file yet, and otherwise decodes the existing file, passes it through
// RewriteWindowLines and stores the result, so the user's edits outside the window keys survive.
// iniPath must be set first: with an empty path the read does nothing and the writers return
// false.
std::u16string Decimal(std::int32_t value) { return text::Ascii(std::to_string(value)); }
// IniDocument::GetBool reads these two forms back as the same value.
std::u16string Flag(bool value) { return value ? u"1" : u"0"; }

// The new text of a window key, or nullptr for any other key.
struct WindowValues {
  // The order here must match kKeys in For, which pairs a key with its text by index alone.
  explicit WindowValues(const AppIni& appIni)
      : texts {Decimal(appIni.x), Decimal(appIni.y), Decimal(appIni.width), Decimal(appIni.height),
               Flag(appIni.maximized)} {}

  // Keys match exactly, so "width" is not a window key. The returned pointer refers into this
  // object and is valid only while it lives.
  [[nodiscard]] const std::u16string* For(std::u16string_view key) const {
    static constexpr std::array<std::u16string_view, 5> kKeys = {u"X", u"Y", u"Width", u"Height", u"Maximized"};
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
      if (key == kKeys[i]) return &texts[i];
    }
    return nullptr;
  }

  std::array<std::u16string, 5> texts;
};

}  // namespace

std::u16string IniPathFor(std::u16string_view baseFolder) {
  return text::JoinToFolder(baseFolder, kIniFileName);
}

void ReadAppIni(AppIni& appIni) {
  if (appIni.iniPath.empty()) return;
  IniDocument ini;
  if (!ini.LoadFile(appIni.iniPath)) return;
  // These defaults repeat AppIni's initial values and need to stay in step with them. A missing
  // key resets its field to the default instead of keeping what the record held; "Width=abc" also
  // gives 700.
  appIni.x = ini.GetInt(u"Window", u"X", -1);
  appIni.y = ini.GetInt(u"Window", u"Y", -1);
  appIni.width = ini.GetInt(u"Window", u"Width", 700);
  appIni.height = ini.GetInt(u"Window", u"Height", 500);
  appIni.maximized = ini.GetBool(u"Window", u"Maximized", false);
  appIni.configFilePath = ini.GetString(u"Config", u"ConfigFilePath", u"");
  // The default applies only when the key is missing: a bare "FolderName=" gives an empty name,
  // not "Orvex".
  appIni.folderName = ini.GetString(u"Pack", u"FolderName", u"Orvex");
  appIni.password = ini.GetString(u"Pack", u"Password", u"");
  appIni.autoStart = ini.GetBool(u"App", u"AutoStart", false);
  appIni.showOkFiles = ini.GetBool(u"App", u"ShowOkFiles", true);
}

bool SaveAppIni(const AppIni& appIni) {
  if (appIni.iniPath.empty()) return false;
  platform::FileAttributes attributes;
  if (!platform::GetAttributes(appIni.iniPath, attributes)) return WriteIniTemplate(appIni);
  return RewriteWindowSection(appIni);
}

// Values go directly after the equals sign with no quoting or added blank, because the reader
// keeps everything after it, blanks included, as part of the value.
std::u16string BuildIniTemplate(const AppIni& appIni) {
  const std::u16string lines[] = {
      u"// Orvex.ini",
      u"// アプリケーション動作設定ファイル",
      u"// ウィンドウ位置・サイズは終了時に自動保存されます",
      u"// ユーザー設定は Orvex_config_u.txt で行ってください",
      u"",
      u"[Window]",
      u"// ウィンドウ左上座標 (-1 = 初回起動時はセンター表示 / 終了時に自動更新)",
      u"X=" + Decimal(appIni.x),
      u"Y=" + Decimal(appIni.y),
      u"// ウィンドウサイズ（終了時に自動更新）",
      u"Width=" + Decimal(appIni.width),
      u"Height=" + Decimal(appIni.height),
      u"// 最大化状態で起動するか (1=はい / 0=いいえ / 終了時に自動更新)",
      u"Maximized=" + Flag(appIni.maximized),
      u"",
      u"[Config]",
      u"// ユーザー設定ファイルのパス",
      u"// 空欄の場合は EXE と同じフォルダの Orvex_config_u.txt を使用",
      u"ConfigFilePath=" + appIni.configFilePath,
      u"",
      u"[Pack]",
      u"// Orvex フォルダのパック化ファイル名（FolderName.qpk）",
      u"// EXE隣に Orvex.qpk があればパックから読み込み、なければフォルダ直読み",
      u"FolderName=" + appIni.folderName,
      u"// パック暗号化パスワード（Balerで作成時に設定したパスワード）",
      u"// 暗号化なしの場合は空欄のままにしてください",
      u"Password=" + appIni.password,
      u"",
      u"[App]",
      u"// 起動時に自動でチェックを開始するか (1=はい / 0=いいえ)",
      u"AutoStart=" + Flag(appIni.autoStart),
      u"// 正常ファイルも結果ログに表示するか (1=表示 / 0=非表示)",
      u"ShowOkFiles=" + Flag(appIni.showOkFiles),
  };
  std::u16string text;
  for (const std::u16string& line : lines) {
    text += line;
    text += u"\r\n";
  }
  return text;
}

bool WriteIniTemplate(const AppIni& appIni) {
  if (appIni.iniPath.empty()) return false;
  return WriteUtf8File(appIni.iniPath, BuildIniTemplate(appIni));
}

// A matched line is rebuilt from its key and the new value: with width 800, "  Width = 640"
// becomes "Width=800", losing its indentation and the blanks around the equals sign. Keys absent
// from the section are not added.
std::u16string RewriteWindowLines(std::u16string_view text, const AppIni& appIni) {
  const WindowValues values(appIni);
  std::u16string out;
  out.reserve(text.size() + 64);
  bool inWindow = false;
  for (std::u16string_view line : SplitLines(text)) {
    while (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    const std::u16string_view trimmed = TrimLeadingBlanks(line);
    const std::u16string* newValue = nullptr;
    if (!trimmed.empty() && trimmed.front() == u'[') {
      // A header line may carry text after the bracket, as in "[Window] position". Any line
      // starting with a bracket but lacking this name ends the section.
      inWindow = line.find(u"[Window]") != std::u16string_view::npos;
    } else if (inWindow && !trimmed.empty() && std::u16string_view(u"/;#").find(trimmed.front()) ==
                                                    std::u16string_view::npos) {
      // Lines starting with a slash, semicolon or hash do not get here, so a commented-out "//X=5"
      // stays as written.
      const std::size_t equals = trimmed.find(u'=');
      if (equals != std::u16string_view::npos) {
        const std::u16string_view key = TrimTrailingBlanks(trimmed.substr(0, equals));
        newValue = values.For(key);
        if (newValue) {
          out += key;
          out += u'=';
          out += *newValue;
        }
      }
    }
    // A null newValue means the line was not a window key; it is copied with its indentation.
    if (!newValue) out += line;
    out += u"\r\n";
  }
  return out;
}

bool RewriteWindowSection(const AppIni& appIni) {
  if (appIni.iniPath.empty()) return false;
  std::vector<std::uint8_t> bytes;
  if (!platform::ReadWholeFile(appIni.iniPath, bytes) || bytes.empty()) return false;
  // Decoding would end at a zero byte, and writing that text back would throw
  // away the rest of the user's file; the placement is not stored instead.
  if (!DecodesToTheEnd(bytes)) return false;
  return WriteUtf8File(appIni.iniPath, RewriteWindowLines(DecodeText(bytes), appIni));
}

}  // namespace orvex::config
