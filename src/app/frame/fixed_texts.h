// The window's fixed texts, which are never looked up in the text tables, and
// the suggested name of a saved result.
#pragma once

#include <string>
#include <string_view>

namespace orvex::app {

inline constexpr std::u16string_view kProgramName = u"Orvex";
inline constexpr std::u16string_view kWindowClassName = u"OrvexMainWnd";
inline constexpr std::u16string_view kSingleInstanceMutexName = u"Orvex_SingleInstance_Mutex";

inline constexpr std::u16string_view kClassRegistrationFailed = u"ウィンドウクラスの登録に失敗しました。";
inline constexpr std::u16string_view kWindowCreationFailed = u"ウィンドウの作成に失敗しました。";
inline constexpr std::u16string_view kSaveFailed = u"ファイルへの保存に失敗しました。";

inline constexpr std::u16string_view kVersionCaptionSuffix = u" - バージョン情報";
inline constexpr std::u16string_view kVersionText =
    u"Orvex 1.1.0\r\n\r\n"
    u"SHA-256ハッシュによるファイル整合性チェックツール\r\n\r\n"
    u"Coffer ライブラリ搭載\r\n"
    u"  - AES-256-GCM 暗号化パック対応\r\n"
    u"  - Zstd 圧縮対応";
inline constexpr std::u16string_view kSettingsCaption = u"Orvex Settings";

// A calendar time as the local clock gives it.
struct LocalTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// "Orvex_YYYYMMDD_hhmmss.txt".
[[nodiscard]] std::u16string ResultFileName(const LocalTime& time);

}  // namespace orvex::app
