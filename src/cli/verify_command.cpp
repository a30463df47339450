// `orvex verify`: the verify run on the console, printing the result-log lines,
// on as many threads as asked, with extra files, a JSON report and a
// comparison with an earlier report on request.
#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "cli/cloud_recall.h"
#include "cli/command_options.h"
#include "cli/leave_out.h"
#include "cli/list_input.h"
#include "cli/orvex_cli.h"
#include "cli/quick_run.h"
#include "cli/verdict.h"
#include "config/text_keys.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/interrupt.h"
#include "platform/temporary_names.h"
#include "report/json_report.h"
#include "report/report_read.h"
#include "text/path_text.h"
#include "text/utf.h"
#include "tools/result_compare.h"
#include "verify/cloud_only.h"
#include "verify/extra_files.h"
#include "verify/hash_list.h"
#include "verify/hash_threads.h"
#include "verify/ordered_run.h"
#include "verify/report_text.h"

namespace orvex::cli {
namespace {

// Checks the files of a hash list and tells the outcome as log lines, a JSON report or both, an
// exit status and a closing sentence. RunVerifyCommand fills a VerifyArgs, and RunVerify makes its
// checks and opens its inputs and the report before any file is hashed. VerifyListed then passes
// each result, in list order, to the counts, the report, the name set, the comparison and the
// lines. Extra files, summary and verdict come after it, since they need the whole run. Problems
// go to standard error, so standard output holds just lines or JSON.
constexpr std::string_view kVerifyUsage =
    "Usage: orvex verify LIST [--base DIR] [--jobs N] [--extra] [--strict] [--json FILE]\n"
    "                         [--compare REPORT] [--format orvex|sha256sum|bsd]\n"
    "                         [--exclude PATTERN]... [--exclude-from FILE]...\n"
    "                         [--include-own-files] [--quick [--full-every DAYS] [--verbose]]\n"
    "                         [--no-recall]\n"
    "Checks every file named in the hashed list LIST (lines of path=SHA-256)\n"
    "and prints OK, broken and missing files with a summary line, in list order.\n"
    "  --base DIR    The folder the paths are relative to; default: the folder\n"
    "                of LIST.\n"
    "  --jobs N      Hash on N threads (1 to 256); default auto: one per\n"
    "                processor (at most 8), one on a spinning disk or a\n"
    "                network share.\n"
    "                The output is the same for every N.\n"
    "  --extra       Also report every file below DIR that LIST does not name\n"
    "                (LIST itself excepted) as an [EXTRA] line, with a count.\n"
    "  --strict      Extra files fail the run; implies --extra. List lines that\n"
    "                are told (see --format) stop the run (exit 2).\n"
    "  --exclude PATTERN, --exclude-from FILE  With --extra: files that are\n"
    "                not reported as extra, by the patterns of `orvex make`.\n"
    "  --include-own-files  With --extra: also report the files the program\n"
    "                rewrites as it runs (Orvex.dat, Orvex_lastrun.json,\n"
    "                Orvex_filelist.qpk at the top of DIR), which are otherwise\n"
    "                left out.\n"
    "  --json FILE   Write a JSON report of the run to FILE (replaced only once\n"
    "                complete), or to standard output instead of the lines for\n"
    "                FILE '-'. Its statuses: ok, broken, missing, unreadable.\n"
    "  --compare REPORT  After the summary, compare this run with the earlier\n"
    "                one that REPORT (written by --json, or kept by the window)\n"
    "                holds: every path whose status changed, is new or is gone.\n"
    "  --format F    LIST's layout: orvex (path=SHA-256), sha256sum (SHA-256, two\n"
    "                blanks or a blank and '*', name) or bsd (SHA256 (name) =\n"
    "                SHA-256); default: the layout of its first entry line.\n"
    "                Lines that are not entries, and digests that are not 64\n"
    "                hexadecimal digits, are told with their line numbers: in\n"
    "                the sha256sum and bsd layouts they stop the run (exit 2).\n"
    "  --quick       Count a file as OK without reading it when nothing about it\n"
    "                (volume, file ID, size, modification and change time) has\n"
    "                changed since it was last read in full and matched, as\n"
    "                recorded in the user's cache folder; every other file is\n"
    "                read. Adds a [Quick] line after the summary.\n"
    "  --full-every DAYS  With --quick: read each file in full again at the\n"
    "                latest this many days after its last full read, spread\n"
    "                over the runs (default 30; 0 reads every file).\n"
    "  --verbose     With --quick: say under each file that was read why.\n"
    "  --no-recall   Leave unread the listed files that are only in the cloud\n"
    "                (placeholders of a sync client, on Windows), which reading\n"
    "                would download: each is told as 'Cannot be read: not\n"
    "                downloaded', counted as broken, and 'unreadable' in the\n"
    "                report. Without it, a line on standard error says before\n"
    "                the run how many such files reading downloads, and how much.\n"
    "A listed path that is a symbolic link is checked by the file it leads to;\n"
    "--extra finds links as `orvex make` lists them. An entry that cannot be read\n"
    "gets a 'Cannot be read:' line with the reason. The run ends with one sentence\n"
    "on standard error that says what the result means.\n"
    "Exit status: 0 every file is OK; 1 a file is broken or missing (or left\n"
    "unread by --no-recall), or with --strict an extra file was found; 2 LIST\n"
    "cannot be read, holds no entries or has lines that stop the run, DIR is no existing folder, a pattern is\n"
    "malformed or a patterns file cannot be read, the report cannot be\n"
    "written, REPORT cannot be read or is no report, or the arguments are\n"
    "wrong; 130 interrupted (Ctrl-C), the report left unwritten.\n";

// The optional members tell "not given" from a given value, and RunVerify supplies what is
// missing, such as the folder of LIST for baseFolder.
struct VerifyArgs {
  std::u16string listPath;
  std::optional<std::u16string> baseFolder;
  unsigned jobs = 0;  // auto
  bool extra = false;
  bool strict = false;
  std::optional<std::u16string> jsonTarget;
  std::optional<std::u16string> comparePath;
  LeaveOutArgs leaveOut;
  std::optional<verify::ListLayout> layout;
  QuickArgs quick;
  bool noRecall = false;
};

// A returned value is the exit status to end with at once; nullopt means the arguments are parsed
// and the run may start. The handlers write straight into `parsed` through references.
std::optional<int> ParseVerifyArgs(std::span<const std::u16string> args, VerifyArgs& parsed, const CliIo& io) {
  // The handlers spelled out here return nullopt for whatever value they get. Rules that join
  // several options, such as --compare with --json -, wait for RunVerify, as the options may come
  // in any order.
  std::vector<CommandOption> options = {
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
         // Setting both here lets the later code test `extra` alone when it asks whether to look
         // for extra files.
         parsed.extra = parsed.strict = true;
         return std::nullopt;
       }},
      {u"--json", "a file or '-'", [&](const std::u16string& value) -> std::optional<std::string> {
         parsed.jsonTarget = value;
         return std::nullopt;
       }},
      {u"--compare", "a report file", [&](const std::u16string& value) -> std::optional<std::string> {
         parsed.comparePath = value;
         return std::nullopt;
       }},
      ExcludeOption(parsed.leaveOut),
      ExcludeFromOption(parsed.leaveOut),
      IncludeOwnFilesOption(parsed.leaveOut),
      FormatOption(parsed.layout),
  };
  AddQuickOptions(options, parsed.quick);
  AddNoRecallOption(options, parsed.noRecall);
  // Built once the last option has been added, so that parsing and usage see the full set.
  const CommandSyntax syntax {"orvex verify", "LIST", kVerifyUsage, options};
  return ParseCommandArgs(args, syntax, parsed.listPath, io);
}

void Fail(const CliIo& io, const std::string& message) { io.writeErr("orvex verify: " + message + "\n"); }

// What the run keeps of the results besides the counts, for the features
// that need it; none is kept unless asked for.
struct KeptOfResults {
  // Both pointers are borrowed from RunVerify, whose objects outlive the run; null means the
  // feature was not asked for.
  verify::ListedNames* names = nullptr;
  tools::ResultComparison* comparison = nullptr;
};

// What the run is to do besides hashing every file.
struct RunGates {
  // Borrowed as well, and null when --quick or --no-recall was not given. With both null the run
  // keeps the gate of its default options.
  quick::QuickCheck* check = nullptr;
  const verify::CloudOnlyEntries* leftUnread = nullptr;  // with --no-recall
};

// The listed files' part of the run: every result printed (and reported) in
// list order, with the progress line kept below them on a terminal, then
// forgotten but for what `kept` asks.
verify::VerifySummary VerifyListed(const CheckedList& list, ListEntries& entries, const std::u16string& baseFolder,
                                   const VerifyArgs& args, OutputBuffer* out, report::JsonReport* json,
                                   const KeptOfResults& kept, const RunGates& gates, const CliIo& io) {
  ListRunProgress run(list, entries, baseFolder, verify::HashThreadsFor(baseFolder, args.jobs), io);
  verify::OrderedRunOptions options = run.Options();
  // The order of these two lines matters: the quick gate is set first, then the cloud gate takes
  // it in and wraps it. The other way round, the quick gate would replace the wrapper and
  // --no-recall would have no effect.
  if (gates.check != nullptr) options.gate = gates.check->Gate();
  if (gates.leftUnread != nullptr) options.gate = verify::LeaveCloudOnlyUnread(*gates.leftUnread, std::move(options.gate));
  verify::VerifySummary summary;
  // Receives the results in list order for every number of threads. Whatever must see each result
  // stands before the test of `out`, because with --json - there are no lines but the counts, the
  // report and the kept names are still needed.
  verify::VerifyInListOrder(run.Source(), list.readSize, baseFolder, options, [&](verify::FileResult&& result) {
    run.Advance();
    summary.Count(result);
    if (json != nullptr) json->AddFile(result);
    if (kept.names != nullptr) kept.names->Add(result.relativePath);
    if (kept.comparison != nullptr) kept.comparison->Add(result);
    if (out == nullptr) return;
    // The progress line shares the terminal with the results, so it is wiped before they are
    // written over it.
    if (io.outIsTerminal) run.Line().Clear();
    // Uses the built-in texts and not the loaded tables, so the console's wording does not change
    // with the text files of an installation.
    for (const std::u16string& line :
         verify::FileResultLines(result, config::text_place::kBrokenLine.defaultText,
                                 config::text_place::kNotFoundLine.defaultText)) {
      out->Line(line);
    }
    // The window's log keeps its four lines; the console says why.
    if (result.IsUnreadable()) out->Line(u"  Cannot be read: " + result.reason);
    if (const auto why = WhyReadLine(args.quick, result)) out->Line(*why);
  });
  return summary;
}

// With 1 and 0 it reads "[Extra] 1 file not in the list", with 3 and 2 "[Extra] 3 files not in the
// list, 2 left out". The first number does not include the second.
std::u16string ExtraCountLine(std::size_t count, std::size_t leftOut) {
  return u"[Extra] " + text::Ascii(std::to_string(count)) + (count == 1 ? u" file" : u" files") +
         u" not in the list" + (leftOut == 0 ? u"" : u", " + text::Ascii(std::to_string(leftOut)) + u" left out");
}

// The program's own temporary files among the extra files, taken out of
// them: left by a run that was killed or cut off, they are no file of the
// user's, and the next write into their folder removes them.
std::vector<std::u16string> TakeLeftovers(std::vector<std::u16string>& extra) {
  // Stable, so both groups keep the order in which the files were found and the output does not
  // shuffle. Only the name part is tested; a folder that looks like a temporary name does not make
  // its files leftovers.
  const auto mine = std::stable_partition(extra.begin(), extra.end(), [](const std::u16string& path) {
    return !platform::IsTemporaryName(text::FileNamePart(path));
  });
  // The tail is moved out before the erase, which then drops the emptied strings; after the erase
  // `mine` no longer marks them.
  std::vector<std::u16string> leftovers(std::make_move_iterator(mine), std::make_move_iterator(extra.end()));
  extra.erase(mine, extra.end());
  return leftovers;
}

std::u16string LeftoverCountLine(std::size_t count) {
  return u"[Leftover] " + text::Ascii(std::to_string(count)) +
         (count == 1 ? u" temporary file" : u" temporary files") +
         u" of an Orvex run that was stopped; the next repair or make into their folders removes them";
}

// The extra files' filter, read before the long run so a mistake in it stops
// the command at once; nothing when it cannot be had, which is then said.
std::optional<select::PathFilter> ExtraFilter(const VerifyArgs& args, const CliIo& io) {
  // Without --extra these options would do nothing, so they are refused rather than ignored.
  // --strict passes because it sets `extra` too.
  if (!args.extra && args.leaveOut.Given()) {
    Fail(io, "--exclude, --exclude-from and --include-own-files need --extra or --strict");
    return std::nullopt;
  }
  return LeaveOutFilter("orvex verify", args.leaveOut, io);
}

// The earlier run's results of `--compare`, ready to be compared; nothing
// when the file cannot be read or holds no report, which is then said.
std::optional<tools::ResultComparison> ReadPrevious(const std::u16string& path, const CliIo& io) {
  // Filled as the report is read, so a report that fails halfway leaves it partly filled. It is
  // returned on kRead alone; the other cases say why and fall through to the nullopt at the end.
  tools::ResultComparison comparison;
  std::string why;
  switch (report::ReadReportResults(
      path, [&comparison](verify::FileResult&& result) { comparison.AddPrevious(result); }, &why)) {
    case report::ReportRead::kRead: return comparison;
    case report::ReportRead::kCannotRead: Fail(io, "the report " + Quoted(path) + " cannot be read: " + why); break;
    case report::ReportRead::kNotAReport: Fail(io, Quoted(path) + " is no complete report of orvex verify"); break;
  }
  return std::nullopt;
}

// The checks run from the arguments to the list, its folder and the report, each one needing what
// came before. They end with kExitUsage before hashing starts, so a mistake does not cost the user
// a long run.
int RunVerify(const VerifyArgs& args, const CliIo& io) {
  // The wall clock gives the report its start time, while the tick count measures the duration.
  // Both are taken before the checks, so the elapsed time includes them.
  const auto started = std::chrono::system_clock::now();
  const std::uint64_t startTicks = platform::TickMilliseconds();
  std::optional<tools::ResultComparison> previous;
  if (args.comparePath) {
    // An optional without a value is unequal to any string, so this is true just when --json was
    // given as '-'.
    if (args.jsonTarget == u"-") {
      Fail(io, "--compare prints lines, which --json - leaves out");
      return kExitUsage;
    }
    previous = ReadPrevious(*args.comparePath, io);
    if (!previous) return kExitUsage;
  }
  // Holds a filter even when --extra is absent, which is why it can be dereferenced further down
  // without another test.
  const std::optional<select::PathFilter> extraFilter = ExtraFilter(args, io);
  if (!extraFilter) return kExitUsage;
  if (!CheckQuickArgs("orvex verify", args.quick, io)) return kExitUsage;
  CheckedList list;
  if (!CheckListFor("orvex verify", args.listPath, list, {args.layout, args.strict}, io)) return kExitUsage;
  const std::u16string baseFolder = args.baseFolder.value_or(ListFolder(args.listPath));
  if (!CheckBaseFolder("orvex verify", baseFolder, io)) return kExitUsage;
  verify::CloudOnlyEntries cloud;
  if (!FindCloudOnly("orvex verify", list, baseFolder, args.noRecall, cloud, io)) return kExitUsage;
  ListEntries entries;
  if (!entries.Open("orvex verify", list, io)) return kExitUsage;

  std::optional<report::JsonReport> json;
  if (args.jsonTarget) {
    json.emplace();
    report::JsonRunHeader header;
    header.listPath = args.listPath;
    header.baseFolder = baseFolder;
    header.started = started;
    header.readSize = list.readSize;
    // Begun before the hashing, so a report that cannot be started stops the command here and not
    // after all files were read.
    if (!BeginJsonReport("orvex verify", *args.jsonTarget, header, *json, io)) return kExitUsage;
    if (args.quick.quick) json->MarkReads();
  }
  std::optional<OutputBuffer> out;
  // Left empty for --json -, where the report takes the place of the lines on standard output;
  // later code tests it before it writes.
  if (args.jsonTarget != u"-") out.emplace(io);

  verify::ListedNames listed;
  // The second pointer leads into `previous`, so that optional must not be reset or reassigned
  // until the comparison is finished.
  const KeptOfResults kept {args.extra ? &listed : nullptr, previous ? &*previous : nullptr};
  const std::unique_ptr<quick::QuickCheck> check = BeginQuick(args.quick, list, baseFolder, args.listPath);
  const verify::VerifySummary summary = VerifyListed(list, entries, baseFolder, args, out ? &*out : nullptr,
                                                     json ? &*json : nullptr, kept,
                                                     {check.get(), args.noRecall ? &cloud : nullptr}, io);
  // Comes first after the run: the counts of an interrupted run are partial, so no quick record is
  // saved, no summary printed and the report is not finished.
  if (platform::Interrupted()) return StopForInterrupt("orvex verify", io);
  // A list that could not be read to its end makes the counts incomplete as well, so this too
  // stands before the quick record is saved.
  if (!entries.ReadThrough("orvex verify", io)) return kExitUsage;
  if (check) SaveQuick("orvex verify", *check, io);

  std::vector<std::u16string> extra;
  // `listed` is moved away here and must not be used afterwards. The flag stays false both without
  // --extra and when the search failed; the next test tells the two apart.
  const bool extraListed =
      args.extra && verify::FindExtraFiles(std::move(listed), baseFolder, args.listPath, extra);
  if (args.extra && !extraListed) {
    Fail(io, "cannot read every folder below " + Quoted(baseFolder) + "; extra files are not reported");
  }
  // Taken out before the patterns are applied, so leftovers are not counted as left out. From here
  // on `extra` holds what the count, the report and --strict go by, and a leftover alone does not
  // fail a strict run.
  const std::vector<std::u16string> leftovers = TakeLeftovers(extra);
  const std::size_t extraLeftOut = LeaveOut(*extraFilter, extra);
  if (out) {
    for (const std::u16string& path : extra) out->Line(u"[EXTRA]     " + path);
    for (const std::u16string& path : leftovers) out->Line(u"[LEFTOVER]  " + path);
    out->Line(u"");
    out->Line(verify::SummaryLine(summary, true));
    if (check) out->Line(QuickCountLine(*check));
    if (extraListed) out->Line(ExtraCountLine(extra.size(), extraLeftOut));
    if (!leftovers.empty()) out->Line(LeftoverCountLine(leftovers.size()));
    if (previous) {
      out->Line(u"");
      for (const std::u16string& line : previous->Finish()) out->Line(line);
    }
    // Flushed before the verdict goes to standard error, so that on a terminal the sentence
    // follows the lines it sums up.
    out->Flush();
  }
  if (json) {
    const double elapsed = static_cast<double>(platform::TickMilliseconds() - startTicks) / 1000.0;
    // Null says that extra files were not looked for or not all found, which differs from an empty
    // list. If the report fails here, the status is kExitUsage whatever the files' state, and no
    // verdict is given.
    if (!json->Finish(extraListed ? &extra : nullptr, elapsed)) {
      Fail(io, "cannot write the report " + Quoted(*args.jsonTarget) + ": " + json->FailureReason());
      return kExitUsage;
    }
  }
  // A failed search fails a strict run too, since nobody can then say that there are no extra
  // files. Without --strict neither case changes the status.
  const bool extraFails = args.strict && (!extraListed || !extra.empty());
  // For a person, on standard error: standard output keeps the log's lines.
  const std::string verdict = VerifyVerdict(summary, {extra.size(), args.strict, baseFolder});
  io.writeErr((check ? QuickSentence(verdict) : verdict) + "\n");
  // Reads as (all OK and no failing extras) ? kExitOk : kExitFilesFailed. A run with all listed
  // files intact and one extra file ends with kExitFilesFailed under --strict and with kExitOk
  // otherwise.
  return summary.AllOk() && !extraFails ? kExitOk : kExitFilesFailed;
}

}  // namespace

int RunVerifyCommand(std::span<const std::u16string> args, const CliIo& io) {
  VerifyArgs parsed;
  if (const auto status = ParseVerifyArgs(args, parsed, io)) return *status;
  return RunVerify(parsed, io);
}

}  // namespace orvex::cli
