// Every text the window and a verify run look up: its table, its key and the
// built-in English default of each place that shows it. The window, the verify
// reporting and `orvex texts` all take their keys and defaults from here.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "config/text_table.h"

namespace orvex::config {

enum class TextTableId { kGui, kMessage };

// One place that shows a looked-up text. A key shown at several places (a long
// text for the log, a short one for the status bar) has one TextPlace each.
struct TextPlace {
  TextTableId table;
  std::u16string_view key;
  std::u16string_view defaultText;
};

namespace text_place {

using enum TextTableId;

// GUI texts.
inline constexpr TextPlace kWindowTitle {kGui, u"MainForm.caption", u"File Integrity Check"};  // also the version box
inline constexpr TextPlace kBoxCaption {kGui, u"MainForm.caption", u"Orvex"};  // error and warning boxes
inline constexpr TextPlace kInitialLog {kGui, u"ResultMemo.list", u"File Integrity Check Tool.,Select Start from the menu."};
inline constexpr TextPlace kFileMenu {kGui, u"NFileMenu.caption", u"File"};
inline constexpr TextPlace kStartMenu {kGui, u"NStartMenu.caption", u"Start"};
inline constexpr TextPlace kCancelMenu {kGui, u"NCancelMenu.caption", u"Cancel"};
inline constexpr TextPlace kCloseMenu {kGui, u"NCloseMenu.caption", u"Exit"};
inline constexpr TextPlace kEditMenu {kGui, u"NEditMenu.caption", u"Edit"};
inline constexpr TextPlace kCopyMenu {kGui, u"NCopyMenu.caption", u"Copy result to clipboard"};
inline constexpr TextPlace kSaveResultMenu {kGui, u"NSaveResultMenu.caption", u"Save result to file..."};
inline constexpr TextPlace kViewMenu {kGui, u"NViewMenu.caption", u"View"};
inline constexpr TextPlace kViewFilterAll {kGui, u"NViewFilterAll.caption", u"Show All"};
inline constexpr TextPlace kViewFilterOk {kGui, u"NViewFilterOk.caption", u"Show OK only"};
inline constexpr TextPlace kViewFilterBroken {kGui, u"NViewFilterBroken.caption", u"Show Broken only"};
inline constexpr TextPlace kViewFilterNotFound {kGui, u"NViewFilterNotFound.caption", u"Show Not Found only"};
inline constexpr TextPlace kToolsMenu {kGui, u"NToolsMenu.caption", u"Tools"};
inline constexpr TextPlace kToolsMakeList {kGui, u"NToolsMakeList.caption", u"Make hashed list"};
inline constexpr TextPlace kToolsRepair {kGui, u"NToolsRepair.caption", u"Repair broken files..."};
// The repair's source question: the command button of RepairSource, %1 its host.
inline constexpr TextPlace kRepairDownloadButton {kGui, u"NRepairDownload.caption", u"Download from %1"};
inline constexpr TextPlace kToolsQuickCheck {kGui, u"NToolsQuickCheck.caption", u"Quick check"};
inline constexpr TextPlace kToolsWatchStart {kGui, u"NToolsWatchStart.caption", u"Start Watch"};
inline constexpr TextPlace kToolsWatchStop {kGui, u"NToolsWatchStop.caption", u"Stop Watch"};
inline constexpr TextPlace kToolsComparePrev {kGui, u"NToolsComparePrev.caption", u"Compare with previous"};
inline constexpr TextPlace kToolsSettings {kGui, u"NToolsSettings.caption", u"Settings..."};
inline constexpr TextPlace kHelpMenu {kGui, u"NHelpMenu.caption", u"Help"};
inline constexpr TextPlace kAboutMenu {kGui, u"NAboutMenu.caption", u"Version info..."};

// Message texts.
inline constexpr TextPlace kListErrorLog {kMessage, u"FilelistError", u"Verify list file not found."};  // also the error box
inline constexpr TextPlace kListErrorStatus {kMessage, u"FilelistError", u"Error"};
inline constexpr TextPlace kVerifyStartLog {kMessage, u"VerifyModeStart01", u"File verify check mode."};
inline constexpr TextPlace kVerifyStartStatus {kMessage, u"VerifyModeStart01", u"Verifying..."};  // also the title suffix
inline constexpr TextPlace kVerifyCompareLog {kMessage, u"VerifyModeStart02", u"Get CRC and compare file."};
inline constexpr TextPlace kVerifyFileStatus {kMessage, u"VerifyModeStart02", u"Verifying..."};  // before the file name
inline constexpr TextPlace kVerifyDoneLog {kMessage, u"VerifyModeEnd01", u"Verify done."};
inline constexpr TextPlace kCancelLog {kMessage, u"CancelStop", u"Process canceled."};
inline constexpr TextPlace kCancelStatus {kMessage, u"CancelStop", u"Canceled"};
inline constexpr TextPlace kNoBrokenLog {kMessage, u"ResultNoBroken", u"No error. There were no problems."};
inline constexpr TextPlace kNoBrokenStatus {kMessage, u"ResultNoBroken", u"OK"};
inline constexpr TextPlace kBrokenCountLog {kMessage, u"ResultBrokenCount", u" files broken!"};
inline constexpr TextPlace kFileBrokenLog {kMessage, u"ResultFileBroken",
                                           u"Broken file exists!!! This application does not run properly."};  // also the warning box
inline constexpr TextPlace kFileBrokenStatus {kMessage, u"ResultFileBroken", u"Error"};
inline constexpr TextPlace kNotFoundLine {kMessage, u"StreamFileNotFound", u"File not found."};
inline constexpr TextPlace kBrokenLine {kMessage, u"VerifyError", u"Detected a broken file."};
inline constexpr TextPlace kCloudRecallAsk {
    kMessage, u"CloudRecallAsk",
    u"Some listed files are only in the cloud: checking them downloads them. Download and check them? "
    u"(No leaves them unread, as not downloaded.)"};
// A web repair's plan, asked before anything is downloaded: %1 the files with
// their English noun ("3 files", "1 file"), %2 the size to download ("41.2
// MiB"), %3 the server's host, %4 the number of files alone (for a language
// that counts them in its own words).
inline constexpr TextPlace kRepairDownloadPlan {kMessage, u"RepairDownloadPlan",
                                                u"%1 to put back, %2 to download from %3"};

}  // namespace text_place

// Every place, keys in the order of the key table and each key's places in
// the order above; a key's first place is the one `orvex texts` reports.
inline constexpr std::array kTextPlaces = {
    text_place::kWindowTitle, text_place::kBoxCaption, text_place::kInitialLog, text_place::kFileMenu,
    text_place::kStartMenu, text_place::kCancelMenu, text_place::kCloseMenu, text_place::kEditMenu,
    text_place::kCopyMenu, text_place::kSaveResultMenu, text_place::kViewMenu, text_place::kViewFilterAll,
    text_place::kViewFilterOk, text_place::kViewFilterBroken, text_place::kViewFilterNotFound,
    text_place::kToolsMenu, text_place::kToolsMakeList, text_place::kToolsRepair, text_place::kRepairDownloadButton,
    text_place::kToolsQuickCheck,
    text_place::kToolsWatchStart,
    text_place::kToolsWatchStop,
    text_place::kToolsComparePrev, text_place::kToolsSettings, text_place::kHelpMenu, text_place::kAboutMenu,
    text_place::kListErrorLog, text_place::kListErrorStatus, text_place::kVerifyStartLog,
    text_place::kVerifyStartStatus, text_place::kVerifyCompareLog, text_place::kVerifyFileStatus,
    text_place::kVerifyDoneLog, text_place::kCancelLog, text_place::kCancelStatus, text_place::kNoBrokenLog,
    text_place::kNoBrokenStatus, text_place::kBrokenCountLog, text_place::kFileBrokenLog,
    text_place::kFileBrokenStatus, text_place::kNotFoundLine, text_place::kBrokenLine, text_place::kCloudRecallAsk,
    text_place::kRepairDownloadPlan,
};

// The table a place reads from, of the window's two.
[[nodiscard]] inline const TextTable& TableFor(TextTableId id, const TextTable& guiTexts,
                                               const TextTable& messageTexts) noexcept {
  return id == TextTableId::kGui ? guiTexts : messageTexts;
}

// The text shown at `place`: the table's text for the key, else the place's default.
[[nodiscard]] inline std::u16string LookupText(const TextTable& table, const TextPlace& place) {
  return LookupText(table, place.key, place.defaultText);
}

}  // namespace orvex::config
