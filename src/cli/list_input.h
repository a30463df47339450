// What the commands that run over a hashed list share: the list read with its
// errors told, the base folder it defaults to, the --jobs option and the
// --json report's start.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/cli_io.h"
#include "cli/command_options.h"
#include "cli/progress_line.h"
#include "report/json_report.h"
#include "verify/hash_list.h"
#include "verify/list_layout.h"
#include "verify/ordered_run.h"

namespace orvex::cli {

// How the list is read: its layout (found from its first entry line unless
// forced) and whether the own layout's warnings fail the run.
struct ListReadChoice {
  std::optional<verify::ListLayout> layout;
  bool strict = false;
};

// Reads the list and tells every line that was not read as it stands on
// standard error, with its number. When the list cannot be read, holds no
// entries or has lines that make it unusable (errors; warnings too with
// `strict`), says so after "`command`: " and returns false. The window
// maker's line for the list itself, which carries no digest, is left out.
[[nodiscard]] bool ReadListFor(std::string_view command, const std::u16string& listPath, verify::HashList& list,
                               const ListReadChoice& choice, const CliIo& io);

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
// line fed from the run's counters when standard error is a terminal.
class ListRunProgress {
 public:
  ListRunProgress(const verify::HashList& list, const std::u16string& baseFolder, unsigned jobs, const CliIo& io);
  ListRunProgress(const ListRunProgress&) = delete;
  ListRunProgress& operator=(const ListRunProgress&) = delete;

  [[nodiscard]] const verify::OrderedRunOptions& Options() const noexcept { return options_; }
  [[nodiscard]] ProgressLine& Line() noexcept { return line_; }
  // A result has been handed over; returns its index in the list.
  std::size_t Advance() noexcept { return next_++; }

 private:
  const verify::HashList& list_;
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
