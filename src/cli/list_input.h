// What the commands that run over a hashed list share: the list read with its
// errors told, the base folder it defaults to, the --jobs option and the
// --json report's start.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "cli/cli_io.h"
#include "cli/command_options.h"
#include "cli/progress_line.h"
#include "report/json_report.h"
#include "verify/hash_list.h"
#include "verify/list_file_reader.h"
#include "verify/list_layout.h"
#include "verify/ordered_run.h"

namespace orvex::cli {

// How the list is read: its layout (found from its first entry line unless
// forced) and whether the own layout's warnings fail the run.
struct ListReadChoice {
  std::optional<verify::ListLayout> layout;
  bool strict = false;
};

// A list read through once and found usable: what reading its entries again
// needs.
struct CheckedList {
  std::u16string path;
  verify::ListLayout layout = verify::ListLayout::kOrvex;
  std::uint64_t readSize = 0;
  std::size_t entries = 0;
};

// Reads the list through and tells every line that was not read as it stands
// on standard error, with its number; keeps none of its entries. When the
// list cannot be read, holds no entries or has lines that make it unusable
// (errors; warnings too with `strict`), says so after "`command`: " and
// returns false. The window maker's line for the list itself, which carries
// no digest, is left out. `each`, when given, sees every entry as it is read.
[[nodiscard]] bool CheckListFor(std::string_view command, const std::u16string& listPath, CheckedList& list,
                                const ListReadChoice& choice, const CliIo& io,
                                const std::function<void(const verify::HashListEntry&)>& each = {});

// A checked list's entries, read again one at a time as a run takes them,
// the list's own line left out.
class ListEntries final : public verify::EntrySource {
 public:
  // False, said after "`command`: ", when the list cannot be opened again.
  [[nodiscard]] bool Open(std::string_view command, const CheckedList& list, const CliIo& io);
  // The same without a word: false, with the reason in `failureText`.
  [[nodiscard]] bool Open(const CheckedList& list, std::string& failureText);
  [[nodiscard]] bool Next(verify::HashListEntry& entry) override;
  [[nodiscard]] std::size_t Expected() const override { return given_ < expected_ ? expected_ - given_ : 0; }
  // False, said after "`command`: ", when a read failed part-way.
  [[nodiscard]] bool ReadThrough(std::string_view command, const CliIo& io) const;

 private:
  verify::ListFileReader reader_;
  std::u16string path_;
  std::u16string ownKey_;
  std::size_t expected_ = 0;
  std::size_t given_ = 0;
};

// "--format orvex|sha256sum|bsd" into `layout`.
[[nodiscard]] CommandOption FormatOption(std::optional<verify::ListLayout>& layout);

// The folder that holds the list ("." for a bare file name).
[[nodiscard]] std::u16string ListFolder(const std::u16string& listPath);

// The base folder the list's paths are relative to must be an existing
// folder: a mistyped one would read as a wiped install (every file missing)
// or, for repair, receive a whole new copy. Otherwise says so on standard
// error after "`command`: " and returns false; `missingHint`, when given,
// follows the words for a folder that does not exist, after "; ".
[[nodiscard]] bool CheckBaseFolder(std::string_view command, const std::u16string& folder, const CliIo& io,
                                   std::string_view missingHint = {});

// An interrupt (Ctrl-C) stopped the run: says so after "`command`: " and
// gives the exit status. Whatever was being written has been left as it was.
[[nodiscard]] int StopForInterrupt(std::string_view command, const CliIo& io);

// "--jobs N": a whole number from 1 to 256 into `jobs`, or "auto" as 0: chosen
// for the drive by HashThreadsFor.
[[nodiscard]] CommandOption JobsOption(unsigned& jobs);

// The ordered run's options over a list on `jobs` threads, with the progress
// line fed from the run's counters when standard error is a terminal. The
// run's entries are taken through Source(), which keeps the paths of those
// taken but not yet handed over, so the line can name the one awaited.
class ListRunProgress {
 public:
  ListRunProgress(const CheckedList& list, verify::EntrySource& entries, const std::u16string& baseFolder,
                  unsigned jobs, const CliIo& io);
  ListRunProgress(const ListRunProgress&) = delete;
  ListRunProgress& operator=(const ListRunProgress&) = delete;

  [[nodiscard]] const verify::OrderedRunOptions& Options() const noexcept { return options_; }
  [[nodiscard]] verify::EntrySource& Source() noexcept { return source_; }
  [[nodiscard]] ProgressLine& Line() noexcept { return line_; }
  // A result has been handed over; returns its index in the list.
  std::size_t Advance() noexcept;

 private:
  // Passes entries on, keeping the paths of those not yet handed over on a terminal.
  class AwaitedPaths final : public verify::EntrySource {
   public:
    AwaitedPaths(verify::EntrySource& inner, bool keep) : inner_(inner), keep_(keep) {}
    bool Next(verify::HashListEntry& entry) override;
    std::size_t Expected() const override { return inner_.Expected(); }
    void Drop();
    [[nodiscard]] std::u16string Front();

   private:
    verify::EntrySource& inner_;
    const bool keep_;
    std::mutex mutex_;
    std::deque<std::u16string> paths_;
  };

  const std::size_t total_;
  AwaitedPaths source_;
  ProgressLine line_;
  verify::RunCounters counters_;
  verify::OrderedRunOptions options_;
  std::size_t next_ = 0;
};

// "--json TARGET": the report begun on standard output for "-", else in the
// file. False, and said after "`command`: ", when the file cannot be created.
[[nodiscard]] bool BeginJsonReport(std::string_view command, const std::u16string& target,
                                   const report::JsonRunHeader& header, report::JsonReport& report, const CliIo& io);

// 'path' in UTF-8, for messages; a lone surrogate (a name that is not valid
// Unicode) shows as \uXXXX.
[[nodiscard]] std::string Quoted(std::u16string_view path);

}  // namespace orvex::cli
