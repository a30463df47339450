// `orvex verify`: the verify run on the console, printing the result-log lines,
// on as many threads as asked, with extra files and a JSON report on request.
#include <chrono>
#include <optional>
#include <vector>

#include "cli/command_options.h"
#include "cli/json_report.h"
#include "cli/list_input.h"
#include "cli/orvex_cli.h"
#include "config/text_keys.h"
#include "platform/clock.h"
#include "text/utf.h"
#include "verify/extra_files.h"
#include "verify/hash_list.h"
#include "verify/ordered_run.h"
#include "verify/report_text.h"

namespace orvex::cli {
namespace {

constexpr std::string_view kVerifyUsage =
    "Usage: orvex verify LIST [--base DIR] [--jobs N] [--extra] [--strict] [--json FILE]\n"
    "Checks every file named in the hashed list LIST (lines of path=SHA-256)\n"
    "and prints OK, broken and missing files with a summary line, in list order.\n"
    "  --base DIR    The folder the paths are relative to; default: the folder\n"
    "                of LIST.\n"
    "  --jobs N      Hash on N threads (1 to 256); default: one per processor.\n"
    "                The output is the same for every N.\n"
    "  --extra       Also report every file below DIR that LIST does not name\n"
    "                (LIST itself excepted) as an [EXTRA] line, with a count.\n"
    "  --strict      Extra files fail the run; implies --extra.\n"
    "  --json FILE   Write a JSON report of the run to FILE (replaced only once\n"
    "                complete), or to standard output instead of the lines for\n"
    "                FILE '-'. Its statuses: ok, broken, missing, unreadable.\n"
    "Exit status: 0 every file is OK; 1 a file is broken or missing, or with\n"
    "--strict an extra file was found; 2 LIST cannot be read or holds no\n"
    "entries, the report cannot be written, or the arguments are wrong.\n";

struct VerifyArgs {
  std::u16string listPath;
  std::optional<std::u16string> baseFolder;
  unsigned jobs = verify::DefaultJobCount();
  bool extra = false;
  bool strict = false;
  std::optional<std::u16string> jsonTarget;
};

std::optional<int> ParseVerifyArgs(std::span<const std::u16string> args, VerifyArgs& parsed, const CliIo& io) {
  const CommandOption options[] = {
      {u"--base", "a folder", [&](const std::u16string& value) -> std::optional<std::string> {
         parsed.baseFolder = value;
         return std::nullopt;
       }},
      JobsOption(parsed.jobs),
      {u"--extra", "", [&](const std::u16string&) -> std::optional<std::string> {
         parsed.extra = true;
         return std::nullopt;
       }},
      {u"--strict", "", [&](const std::u16string&) -> std::optional<std::string> {
         parsed.extra = parsed.strict = true;
         return std::nullopt;
       }},
      {u"--json", "a file or '-'", [&](const std::u16string& value) -> std::optional<std::string> {
         parsed.jsonTarget = value;
         return std::nullopt;
       }},
  };
  const CommandSyntax syntax {"orvex verify", "LIST", kVerifyUsage, options};
  return ParseCommandArgs(args, syntax, parsed.listPath, io);
}

void Fail(const CliIo& io, const std::string& message) { io.writeErr("orvex verify: " + message + "\n"); }

// The listed files' part of the run: every result printed (and reported) in
// list order, with the progress line kept below them on a terminal.
verify::VerifySummary VerifyListed(const verify::HashList& list, const std::u16string& baseFolder,
                                   const VerifyArgs& args, OutputBuffer* out, JsonReport* json, const CliIo& io) {
  ListRunProgress run(list, args.jobs, io);
  verify::VerifySummary summary;
  verify::VerifyInListOrder(list, baseFolder, run.Options(), [&](verify::FileResult&& result) {
    run.Advance();
    summary.Count(result);
    if (json != nullptr) json->AddFile(result);
    if (out == nullptr) return;
    if (io.outIsTerminal) run.Line().Clear();
    for (const std::u16string& line :
         verify::FileResultLines(result, config::text_place::kBrokenLine.defaultText,
                                 config::text_place::kNotFoundLine.defaultText)) {
      out->Line(line);
    }
  });
  return summary;
}

std::u16string ExtraCountLine(std::size_t count) {
  return u"[Extra] " + text::Ascii(std::to_string(count)) + (count == 1 ? u" file" : u" files") +
         u" not in the list";
}

int RunVerify(const VerifyArgs& args, const CliIo& io) {
  const auto started = std::chrono::system_clock::now();
  const std::uint64_t startTicks = platform::TickMilliseconds();
  verify::HashList list;
  if (!ReadListFor("orvex verify", args.listPath, list, io)) return kExitUsage;
  const std::u16string baseFolder = args.baseFolder.value_or(ListFolder(args.listPath));

  std::optional<JsonReport> json;
  if (args.jsonTarget) {
    json.emplace();
    JsonRunHeader header;
    header.listPath = args.listPath;
    header.baseFolder = baseFolder;
    header.started = started;
    header.readSize = list.readSize;
    if (!json->Begin(*args.jsonTarget, io, header)) {
      Fail(io, "cannot write the report " + Quoted(*args.jsonTarget));
      return kExitUsage;
    }
  }
  std::optional<OutputBuffer> out;
  if (args.jsonTarget != u"-") out.emplace(io);

  const verify::VerifySummary summary =
      VerifyListed(list, baseFolder, args, out ? &*out : nullptr, json ? &*json : nullptr, io);

  std::vector<std::u16string> extra;
  const bool extraListed = args.extra && verify::FindExtraFiles(list, baseFolder, args.listPath, extra);
  if (args.extra && !extraListed) {
    Fail(io, "cannot read every folder below " + Quoted(baseFolder) + "; extra files are not reported");
  }
  if (out) {
    for (const std::u16string& path : extra) out->Line(u"[EXTRA]     " + path);
    out->Line(u"");
    out->Line(verify::SummaryLine(summary, true));
    if (extraListed) out->Line(ExtraCountLine(extra.size()));
    out->Flush();
  }
  if (json) {
    const double elapsed = static_cast<double>(platform::TickMilliseconds() - startTicks) / 1000.0;
    if (!json->Finish(extraListed ? &extra : nullptr, elapsed)) {
      Fail(io, "cannot write the report " + Quoted(*args.jsonTarget));
      return kExitUsage;
    }
  }
  const bool extraFails = args.strict && (!extraListed || !extra.empty());
  return summary.AllOk() && !extraFails ? kExitOk : kExitFilesFailed;
}

}  // namespace

int RunVerifyCommand(std::span<const std::u16string> args, const CliIo& io) {
  VerifyArgs parsed;
  if (const auto status = ParseVerifyArgs(args, parsed, io)) return *status;
  return RunVerify(parsed, io);
}

}  // namespace orvex::cli
