// What the result log keeps besides its visible text: one record per block
// written, so that the View filters can redraw the log, and the rules of the
// log's size limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "text/packed_texts.h"

namespace orvex::app {

struct ResultRecord {
  std::u16string text;  // several lines joined by CR LF, none after the last
  bool isInfo = false;  // start-up text, run headers and footers, summaries
  bool isOk = false;
  bool isBroken = false;
  bool isNotFound = false;
};

// The View menu's choices; the values are those the settings and commands use.
enum class ViewFilter : std::int32_t { kAll = 0, kOkOnly = 1, kBrokenOnly = 2, kNotFoundOnly = 3 };

[[nodiscard]] bool IsShown(const ResultRecord& record, ViewFilter filter) noexcept;

// The log's records in the order written, each handed out as a ResultRecord
// but kept compactly: the texts packed (a byte a character for most paths),
// 9 bytes of place and kind per record, and an OK file's line without its
// "match : ", so that a run of many files costs little more than its paths.
class ResultRecords {
 public:
  void push_back(const ResultRecord& record);
  void clear() noexcept;
  [[nodiscard]] std::size_t size() const noexcept { return kinds_.size(); }
  [[nodiscard]] bool empty() const noexcept { return kinds_.empty(); }
  [[nodiscard]] ResultRecord operator[](std::size_t index) const;
  [[nodiscard]] ResultRecord back() const { return (*this)[size() - 1]; }
  [[nodiscard]] bool Shown(std::size_t index, ViewFilter filter) const noexcept;
  // Appends record `index`'s text to `out`.
  void AppendText(std::size_t index, std::u16string& out) const;

  class Iterator {
   public:
    Iterator(const ResultRecords& records, std::size_t index) : records_(&records), index_(index) {}
    ResultRecord operator*() const { return (*records_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(const Iterator& other) const noexcept { return index_ == other.index_; }

   private:
    const ResultRecords* records_;
    std::size_t index_;
  };
  [[nodiscard]] Iterator begin() const { return {*this, 0}; }
  [[nodiscard]] Iterator end() const { return {*this, size()}; }

 private:
  enum Kind : std::uint8_t { kInfo = 1, kOk = 2, kBroken = 4, kNotFound = 8, kOkLine = 16 };

  text::PackedTexts texts_;
  std::deque<std::uint8_t> kinds_;  // grows by small pieces, never by copying all of it
};

// The records shown under `filter`, each followed by CR LF, as one text, held
// to the log's limit the way appending holds it: past the limit the warning
// ends the text and `warned` is set.
[[nodiscard]] std::u16string FilteredLogText(const ResultRecords& records, ViewFilter filter, bool& warned);

// The log's initial text cut at every comma: an empty piece between two
// commas stays, a comma at the very end adds no empty piece, and an empty
// text gives none.
[[nodiscard]] std::vector<std::u16string> InitialLogPieces(std::u16string_view text);

// The memo stops taking lines at 30 Mi characters, 2 Mi short of the control's
// own limit, so that the one warning always fits.
inline constexpr std::int32_t kMemoTextLimit = 0x2000000;
inline constexpr std::int32_t kLogWarnLength = 0x1E00000;
inline constexpr std::u16string_view kLogLimitWarning =
    u"\r\n[WARNING] ログが上限に近づいています。結果を保存してから再実行してください。\r\n";

enum class AppendAction { kAppend, kWarn, kDrop };

// What an append does to a memo of `length` characters: append the line below
// the limit; at or above it, write the warning once, then drop lines.
[[nodiscard]] AppendAction ActionForAppend(std::int32_t length, bool warned) noexcept;

}  // namespace orvex::app
