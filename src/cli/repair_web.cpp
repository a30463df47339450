// The web source of `orvex repair`: opened before the verify run, planned and
// downloaded after it, before the first file is put back.
#include "cli/repair_web.h"

#include "cli/list_input.h"
#include "cli/pack_open.h"
#include "cli/progress_line.h"
#include "platform/file.h"
#include "platform/interrupt.h"
#include "text/utf.h"
#include "web/fetch_plan.h"

namespace orvex::cli {
namespace {

// The same limit is written out in the error text of AddWebRepairOptions and in the usage text of
// the command. ParseConnections also relies on its having two digits.
constexpr unsigned kMostConnections = 16;

void Say(std::string_view command, const CliIo& io, const std::string& message) {
  io.writeErr(std::string(command) + ": " + message + "\n");
}

// The length is limited first, so number cannot exceed 99 and the sum cannot overflow. "16" builds
// 1, then 1 * 10 + 6 = 16, and passes; "17" and "0" fall outside the range, and "008" is refused
// for its length although "08" gives 8.
std::optional<unsigned> ParseConnections(const std::u16string& value) {
  if (value.empty() || value.size() > 2) return std::nullopt;
  unsigned number = 0;
  for (const char16_t c : value) {
    if (c < u'0' || c > u'9') return std::nullopt;
    number = number * 10 + static_cast<unsigned>(c - u'0');
  }
  if (number < 1 || number > kMostConnections) return std::nullopt;
  return number;
}

}  // namespace

void AddWebRepairOptions(std::vector<CommandOption>& options, WebRepairArgs& web) {
  // The three handlers keep a reference to web, which must live until the arguments have been
  // parsed.
  options.push_back({u"--connections", "a number", [&web](const std::u16string& value) -> std::optional<std::string> {
                       const auto parsed = ParseConnections(value);
                       if (!parsed) return "'" + text::Utf16ToUtf8(value) + "' is no whole number from 1 to 16";
                       web.connections = *parsed;
                       return std::nullopt;
                     }});
  options.push_back({u"--ca-file", "a file", [&web](const std::u16string& value) -> std::optional<std::string> {
                       if (value.empty()) return std::string("may not be empty");
                       web.caFile = value;
                       return std::nullopt;
                     }});
  options.push_back({u"--check-whole-pack", "", [&web](const std::u16string&) -> std::optional<std::string> {
                       web.checkWholePack = true;
                       return std::nullopt;
                     }});
}

// Leaves archive untouched when the address is a folder of files. Failures are told here, except
// an interrupt, which returns false in silence so that the caller can report it once.
bool OpenWebSource(std::string_view command, const std::u16string& address, const WebRepairArgs& args,
                   const std::u16string& passwordFile, const QpkEnvironment& env, web::WebSource& source,
                   pack::PackArchive& archive, const CliIo& io) {
  web::WebSourceOptions options;
  std::string reason;
  if (!web::ParseWebAddress(address, options.address, reason)) {
    Say(command, io, "the source " + Quoted(address) + " cannot be read: " + reason);
    return false;
  }
  if (!args.caFile.empty()) {
    platform::InputFile caFile;
    // Opened only to find out early whether the file can be read, and to name it if not; the
    // handle closes with this block, and what is passed on is the path.
    if (!caFile.Open(args.caFile)) {
      Say(command, io, "cannot read the certificates " + Quoted(args.caFile) + ": " + caFile.FailureText());
      return false;
    }
  }
  options.http.caFile = args.caFile;
  // A pointer to the live flag, not its present value, so requests made later also see a Ctrl-C.
  options.http.cancel = &platform::InterruptFlag();
  options.connections = args.connections;
  options.checkWholePack = args.checkWholePack;
  if (!source.Prepare(options, reason)) {
    if (!platform::Interrupted()) Say(command, io, "the source cannot be opened: " + reason);
    return false;
  }
  if (!source.IsPack()) return true;
  // The pack is opened from its mirror before PlanAndDownload has fetched the files to repair, so
  // the whole-file check is left to the entries' own checks.
  const PackCopy copy {text::Utf8ToUtf16(options.address.text), pack::PackArchive::WholeFileCheck::kLeaveToEntries};
  std::string error;
  if (!OpenPackFile(source.MirrorPath(), passwordFile, env, archive, error, &copy)) {
    Say(command, io, "the source cannot be opened: " + error);
    return false;
  }
  // Only the pointer is handed over, and only after the pack has opened; the archive must outlive
  // source.
  source.UsePack(&archive);
  return true;
}

bool PlanAndDownload(std::string_view command, web::WebSource& source, const std::vector<std::u16string>& paths,
                     bool dryRun, const CliIo& io) {
  // With nothing to repair there is nothing to fetch: this counts as success, and no plan is
  // printed.
  if (paths.empty()) return true;
  web::DownloadPlan plan;
  std::string reason;
  if (!source.Plan(paths, plan, reason)) {
    if (!platform::Interrupted()) Say(command, io, reason);
    return false;
  }
  io.writeErr(web::PlanLine(plan.files, plan.bytes, source.Host()) + "\n");
  if (plan.wholeOnly) {
    io.writeErr("the server sends whole files only: the pack's " + web::SizeText(plan.packSize) +
                " will be read once\n");
  }
  if (plan.wholePackMacSkipped) {
    io.writeErr("the pack's whole-file check needs every byte: each entry's own checks and the list's digests "
                "stand in for it (--check-whole-pack reads it all)\n");
  }
  // A dry run ends after the plan lines, so it tells the download's size without making it.
  if (dryRun || plan.files == 0) return true;
  ProgressLine line(io);
  const std::u16string from = u"from " + text::Utf8ToUtf16(source.Host());
  // The callback receives the bytes first, while the progress line wants the ended and total
  // requests before them. The two counts have the same type, so the compiler would not notice if
  // they were swapped.
  const bool downloaded = source.Download(
      [&](std::uint64_t received, std::size_t ended, std::size_t requests) {
        line.Downloaded(ended, requests, received, plan.bytes, from);
      },
      reason);
  // Cleared on success and failure alike, before a message could be written onto the progress
  // line.
  line.Clear();
  if (!downloaded && !platform::Interrupted()) Say(command, io, reason);
  return downloaded;
}

}  // namespace orvex::cli
