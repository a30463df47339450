// The console's quick check, shared by verify and repair: its options, the
// check over a run, and its lines and sentence.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_io.h"
#include "cli/command_options.h"
#include "cli/list_input.h"
#include "quick/quick_check.h"
#include "verify/entry_verify.h"

namespace orvex::cli {

struct QuickArgs {
  bool quick = false;
  std::optional<std::int64_t> fullEveryDays;  // default 30
  bool verbose = false;
};

// "--quick", "--full-every DAYS" and, when `verbose`, "--verbose", appended to `options`.
void AddQuickOptions(std::vector<CommandOption>& options, QuickArgs& args, bool verbose = true);

// "--full-every" or "--verbose" without "--quick": said after "`command`: ";
// false then.
[[nodiscard]] bool CheckQuickArgs(std::string_view command, const QuickArgs& args, const CliIo& io);

// The check when --quick is given; nothing otherwise.
[[nodiscard]] std::unique_ptr<quick::QuickCheck> BeginQuick(const QuickArgs& args, const CheckedList& list,
                                                            const std::u16string& baseFolder,
                                                            const std::u16string& listPath);

// "  Read: its size changed" under a file a quick check read, with --verbose.
[[nodiscard]] std::optional<std::u16string> WhyReadLine(const QuickArgs& args, const verify::FileResult& result);

// "[Quick] 16,090 files unchanged since their last full read, 16 read".
[[nodiscard]] std::u16string QuickCountLine(const quick::QuickCheck& check);

// The closing sentence of a quick run: "Quick check: all 3 files are intact."
[[nodiscard]] std::string QuickSentence(const std::string& sentence);

// Writes the record after the run; a record that cannot be written is said
// after "`command`: " and changes nothing else (the next run reads in full).
void SaveQuick(std::string_view command, quick::QuickCheck& check, const CliIo& io);

}  // namespace orvex::cli
