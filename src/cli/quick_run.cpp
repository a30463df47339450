// The console's quick check options, lines and sentence.
#include "cli/quick_run.h"

#include <charconv>

#include "cli/verdict.h"
#include "text/utf.h"

namespace orvex::cli {
namespace {

// A hundred years: a larger interval reads no differently.
constexpr std::int64_t kMaxFullEveryDays = 36500;

// Accepts the text only when from_chars consumes all of it. "30" gives 30; "30d" stops before the
// d, "+5" and the empty text hold no number from_chars takes, "-1" parses but is below 0, and a
// number too large for 64 bits sets the error. Each of these gives nullopt.
std::optional<std::int64_t> ParseDays(const std::u16string& value) {
  const std::string digits = text::Utf16ToUtf8(value);
  std::int64_t days = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), days);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || days < 0 ||
      days > kMaxFullEveryDays) {
    return std::nullopt;
  }
  return days;
}

}  // namespace

void AddQuickOptions(std::vector<CommandOption>& options, QuickArgs& args, bool verbose) {
  // The handlers hold a reference to args, so it must outlive the options vector they are stored
  // in.
  options.push_back({u"--quick", "", [&args](const std::u16string&) -> std::optional<std::string> {
                       args.quick = true;
                       return std::nullopt;
                     }});
  options.push_back({u"--full-every", "a number of days", [&args](const std::u16string& value) -> std::optional<std::string> {
                       // Stored before it is checked, so a refused value leaves fullEveryDays
                       // empty even if an earlier one had set it.
                       args.fullEveryDays = ParseDays(value);
                       if (!args.fullEveryDays) {
                         return "'" + text::Utf16ToUtf8(value) + "' is no whole number of days from 0 to 36500";
                       }
                       return std::nullopt;
                     }});
  if (!verbose) return;
  options.push_back({u"--verbose", "", [&args](const std::u16string&) -> std::optional<std::string> {
                       args.verbose = true;
                       return std::nullopt;
                     }});
}

bool CheckQuickArgs(std::string_view command, const QuickArgs& args, const CliIo& io) {
  // Tests whether --full-every was given, not its value, so "--full-every 0" without --quick is
  // refused too. When both options stand without --quick, the message names --full-every.
  if (args.quick || (!args.fullEveryDays && !args.verbose)) return true;
  io.writeErr(std::string(command) + (args.fullEveryDays ? ": --full-every" : ": --verbose") + " needs --quick\n");
  return false;
}

std::unique_ptr<quick::QuickCheck> BeginQuick(const QuickArgs& args, const CheckedList& list,
                                              const std::u16string& baseFolder, const std::u16string& listPath) {
  if (!args.quick) return nullptr;
  quick::TrustPolicy policy;
  // Without the option, the policy's own default interval stays in force.
  if (args.fullEveryDays) policy.fullEveryDays = *args.fullEveryDays;
  return std::make_unique<quick::QuickCheck>(list.entries, list.readSize, baseFolder, listPath, policy);
}

std::optional<std::u16string> WhyReadLine(const QuickArgs& args, const verify::FileResult& result) {
  if (!args.quick || !args.verbose || !result.contentRead) return std::nullopt;
  return u"  Read: " + std::u16string(result.whyRead);
}

std::u16string QuickCountLine(const quick::QuickCheck& check) {
  return quick::QuickCountLine(check.TrustedCount(), check.ReadCount());
}

std::string QuickSentence(const std::string& sentence) {
  // An empty sentence stays empty, so the prefix is not printed alone.
  if (sentence.empty()) return sentence;
  std::string rest = sentence;
  if (rest[0] >= 'A' && rest[0] <= 'Z') rest[0] = static_cast<char>(rest[0] - 'A' + 'a');
  return "Quick check: " + rest;
}

void SaveQuick(std::string_view command, quick::QuickCheck& check, const CliIo& io) {
  std::u16string why;
  // A failure ends in a message and no return value, so it cannot alter the caller's exit status.
  if (check.Save(&why)) return;
  io.writeErr(std::string(command) + ": the quick check's record cannot be written (the next --quick reads every file): " +
              text::Utf16ToUtf8(why) + "\n");
}

}  // namespace orvex::cli
