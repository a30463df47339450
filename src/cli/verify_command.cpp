// `orvex verify`: the verify run on the console, printing the result-log lines.
#include <optional>

#include "cli/orvex_cli.h"
#include "cli/progress_line.h"
#include "config/text_keys.h"
#include "text/path_text.h"
#include "text/utf.h"
#include "verify/entry_verify.h"
#include "verify/hash_list.h"
#include "verify/report_text.h"

namespace orvex::cli {
namespace {

constexpr std::string_view kVerifyUsage =
    "Usage: orvex verify LIST [--base DIR]\n"
    "Checks every file named in the hashed list LIST (lines of path=SHA-256)\n"
    "and prints OK, broken and missing files with a summary line.\n"
    "DIR, the folder the paths are relative to, defaults to the folder of LIST.\n";

struct VerifyArgs {
  std::u16string listPath;
  std::optional<std::u16string> baseFolder;
};

enum class ParseOutcome { kRun, kHelp, kError };

ParseOutcome ParseVerifyArgs(std::span<const std::u16string> args, VerifyArgs& parsed, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::u16string& arg = args[i];
    if (arg == u"--help" || arg == u"-h") return ParseOutcome::kHelp;
    if (arg == u"--base") {
      if (i + 1 >= args.size()) {
        error = "--base needs a folder";
        return ParseOutcome::kError;
      }
      parsed.baseFolder = args[++i];
    } else if (arg.starts_with(u"--")) {
      error = "unknown option '" + text::Utf16ToUtf8(arg) + "'";
      return ParseOutcome::kError;
    } else if (parsed.listPath.empty()) {
      parsed.listPath = arg;
    } else {
      error = "only one LIST may be given";
      return ParseOutcome::kError;
    }
  }
  if (parsed.listPath.empty()) {
    error = "no LIST given";
    return ParseOutcome::kError;
  }
  return ParseOutcome::kRun;
}

std::u16string FolderOf(const std::u16string& path) {
  std::u16string folder = text::ParentFolder(path);
  return folder.empty() ? u"." : folder;
}

int VerifyAll(const verify::HashList& list, const std::u16string& baseFolder, const CliIo& io) {
  OutputBuffer out(io);
  ProgressLine progress(io);
  verify::VerifySummary summary;
  const std::size_t total = list.entries.size();
  for (std::size_t i = 0; i < total; ++i) {
    progress.FileStarted(i, total, list.entries[i].relativePath);
    verify::ProgressCallback onBytes;
    if (io.errIsTerminal) {
      onBytes = [&progress](std::uint64_t done, std::uint64_t all) { progress.BytesDone(done, all); };
    }
    const verify::FileResult result = verify::VerifyListEntry(list, baseFolder, i, std::move(onBytes));
    summary.Count(result);
    if (io.outIsTerminal) progress.Clear();
    for (const std::u16string& line :
         verify::FileResultLines(result, config::text_place::kBrokenLine.defaultText,
                                 config::text_place::kNotFoundLine.defaultText)) {
      out.Line(line);
    }
  }
  progress.Clear();
  out.Line(u"");
  out.Line(verify::SummaryLine(summary, true));
  return summary.AllOk() ? kExitOk : kExitFilesFailed;
}

}  // namespace

int RunVerifyCommand(std::span<const std::u16string> args, const CliIo& io) {
  VerifyArgs parsed;
  std::string error;
  switch (ParseVerifyArgs(args, parsed, error)) {
    case ParseOutcome::kHelp:
      io.writeOut(kVerifyUsage);
      return kExitOk;
    case ParseOutcome::kError:
      io.writeErr("orvex verify: " + error + "\n" + std::string(kVerifyUsage));
      return kExitUsage;
    case ParseOutcome::kRun:
      break;
  }
  verify::HashList list;
  if (!verify::ParseHashList(list, parsed.listPath)) {
    io.writeErr("Verify list file not found.\n" + text::Utf16ToUtf8(parsed.listPath) + "\n");
    return kExitUsage;
  }
  return VerifyAll(list, parsed.baseFolder.value_or(FolderOf(parsed.listPath)), io);
}

}  // namespace orvex::cli
