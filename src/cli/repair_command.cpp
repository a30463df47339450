// `orvex repair`: the verify run of a list, then every broken or missing file
// put back from a folder or a pack that the user has, in list order.
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "cli/cloud_recall.h"
#include "cli/list_input.h"
#include "cli/orvex_cli.h"
#include "cli/pack_open.h"
#include "cli/quick_run.h"
#include "cli/repair_web.h"
#include "cli/verdict.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/folder.h"
#include "platform/interrupt.h"
#include "repair/entry_repair.h"
#include "repair/held_results.h"
#include "repair/repair_text.h"
#include "text/path_text.h"
#include "text/utf.h"
#include "verify/hash_threads.h"
#include "verify/ordered_run.h"
#include "verify/report_text.h"

namespace orvex::cli {
namespace {

constexpr std::string_view kCommand = "orvex repair";

// The ranges and defaults quoted here are plain text, apart from the code that enforces them: the
// 1 to 16 of --connections, for one, is checked in repair_web.cpp against kMostConnections. A
// change to a limit has to be made in both places.
constexpr std::string_view kRepairUsage =
    "Usage: orvex repair LIST --from SOURCE [--base DIR] [--create-base] [--dry-run] [--jobs N]\n"
    "                    [--password-file FILE] [--json FILE]\n"
    "                    [--format orvex|sha256sum|bsd] [--quick [--full-every DAYS]]\n"
    "                    [--no-recall] [--connections N] [--ca-file FILE]\n"
    "                    [--check-whole-pack]\n"
    "Verifies LIST as `orvex verify` does, then puts every broken or missing file\n"
    "back from SOURCE: a folder, or a pack (.qpk) holding the files under the same\n"
    "relative paths, on this computer or on a web server (http:// or https://):\n"
    "an address ending in / is a folder of files, any other one a pack, of which\n"
    "only the broken files' bytes are downloaded, after a plan says how many. A file is used only when its SHA-256 (whole, or its first\n"
    "ReadSize bytes) is the listed one; it replaces the old file in one step, so a\n"
    "failure leaves the old file as it was. Nothing is written outside DIR.\n"
    "  --from SOURCE         The folder or pack (or its web address) to take the\n"
    "                        files from.\n"
    "  --base DIR            The folder the paths are relative to; default: the\n"
    "                        folder of LIST.\n"
    "  --create-base         Make DIR when it does not exist (a deleted install),\n"
    "                        once LIST and SOURCE have been read; otherwise a\n"
    "                        missing DIR stops the run.\n"
    "  --dry-run             Check the source and report what would be repaired;\n"
    "                        write nothing.\n"
    "  --jobs N              Verify and copy on N threads (1 to 256); default auto:\n"
    "                        one per processor (at most 8), one on a spinning disk\n"
    "                        or a network share.\n"
    "  --password-file FILE  An encrypted pack's password, from the first line of\n"
    "                        FILE; otherwise the variable QPK_PASSWORD, otherwise a\n"
    "                        prompt on the terminal. Never on the command line.\n"
    "  --json FILE           Write a JSON report (each file's state afterwards, and\n"
    "                        a \"repair\" object for each file that needed repair) to\n"
    "                        FILE, or to standard output instead of the lines for '-'.\n"
    "  --format F            LIST's layout, as for `orvex verify`.\n"
    "  --quick, --full-every DAYS  Check as `orvex verify --quick` does: files\n"
    "                        unchanged since their last full read are not read.\n"
    "  --no-recall           Leave unread, and unrepaired, the listed files that are\n"
    "                        only in the cloud, as `orvex verify --no-recall` does.\n"
    "  --connections N       A web source's requests at once (1 to 16); default 4.\n"
    "  --ca-file FILE        Trust the certificates in FILE (PEM) for an https://\n"
    "                        source, instead of the system's.\n"
    "  --check-whole-pack    Download every byte of a web source's pack, so that its\n"
    "                        whole-file check is made too.\n"
    "Exit status: 0 every listed file is OK afterwards (with --dry-run: now); 1 a\n"
    "file is still broken or missing; 2 LIST cannot be read or has lines that\n"
    "stop the run (see `orvex verify --help`), DIR is no existing\n"
    "folder, SOURCE cannot be opened (no such folder or file, a wrong password, a\n"
    "damaged pack), the report cannot be written, or the arguments are wrong;\n"
    "130 interrupted (Ctrl-C): the file being copied and the report are left as\n"
    "they were, with no temporary file.\n";

// What the command line asked for, filled by ParseRepairArgs and read-only afterwards. The
// optional members tell "not given" from a value: an empty baseFolder means the folder of LIST,
// and an empty jsonTarget means no report. The source is still plain text here; RunRepair decides
// whether it is a web address.
struct RepairArgs {
  std::u16string listPath;
  std::u16string source;
  std::optional<std::u16string> baseFolder;
  bool dryRun = false;
  bool createBase = false;
  unsigned jobs = 0;  // auto
  std::u16string passwordFile;
  std::optional<std::u16string> jsonTarget;
  std::optional<verify::ListLayout> layout;
  QuickArgs quick;
  bool noRecall = false;
  WebRepairArgs web;
};

// A value option that stores its text.
CommandOption TextOption(std::u16string_view name, std::string_view what, std::u16string& target) {
  // The handler writes through a reference, so target must live until parsing is over. Because an
  // empty value is refused here, an empty target afterwards can only mean that the option was not
  // given; ParseRepairArgs relies on that for --from, --base and --json.
  return {name, what, [&target](const std::u16string& value) -> std::optional<std::string> {
            if (value.empty()) return std::string("may not be empty");
            target = value;
            return std::nullopt;
          }};
}

// Returns an exit status when the run should end here, and nullopt when it should go on. The
// checks that involve more than one option, or a required one, come after ParseCommandArgs, once
// every option has been seen, so the order of the arguments does not matter.
std::optional<int> ParseRepairArgs(std::span<const std::u16string> args, RepairArgs& parsed, const CliIo& io) {
  std::u16string base, json;
  std::vector<CommandOption> options = {
      TextOption(u"--from", "a folder or a pack", parsed.source),
      TextOption(u"--base", "a folder", base),
      {u"--dry-run", "", [&](const std::u16string&) -> std::optional<std::string> {
         parsed.dryRun = true;
         return std::nullopt;
       }},
      {u"--create-base", "", [&](const std::u16string&) -> std::optional<std::string> {
         parsed.createBase = true;
         return std::nullopt;
       }},
      JobsOption(parsed.jobs),
      TextOption(u"--password-file", "a file", parsed.passwordFile),
      TextOption(u"--json", "a file or '-'", json),
      FormatOption(parsed.layout),
  };
  // Passes false for verbose, so --verbose is not among this command's options and CheckQuickArgs
  // can only complain about --full-every.
  AddQuickOptions(options, parsed.quick, false);
  AddNoRecallOption(options, parsed.noRecall);
  AddWebRepairOptions(options, parsed.web);
  const CommandSyntax syntax {kCommand, "LIST", kRepairUsage, options};
  if (const auto status = ParseCommandArgs(args, syntax, parsed.listPath, io)) return status;
  if (parsed.source.empty()) {
    io.writeErr(std::string(kCommand) + ": --from SOURCE is needed\n" + HelpPointer(kCommand));
    return kExitUsage;
  }
  if (!CheckQuickArgs(kCommand, parsed.quick, io)) return kExitUsage;
  // base and json are local strings because TextOption stores into a plain string; they become
  // optionals only when something was given.
  if (!base.empty()) parsed.baseFolder = base;
  if (!json.empty()) parsed.jsonTarget = json;
  return std::nullopt;
}

void Fail(const CliIo& io, const std::string& message) { io.writeErr(std::string(kCommand) + ": " + message + "\n"); }

constexpr std::string_view kCreateBaseHint = "add --create-base to make it and put every listed file there";
constexpr std::string_view kDryRunBaseHint = "a run without --dry-run and with --create-base makes it";

// The source as the repair reads it; a pack is opened in `archive`.
bool OpenSource(const RepairArgs& args, const QpkEnvironment& env, pack::PackArchive& archive,
                repair::RepairSource& source, const CliIo& io) {
  platform::FileAttributes attributes;
  // The attributes come first because they decide how the source is read: a directory is used as
  // it is, and anything else is tried as a pack.
  if (!platform::GetAttributes(args.source, attributes)) {
    Fail(io, "the source " + Quoted(args.source) + " cannot be found: " + LastErrorText());
    return false;
  }
  if (attributes.isDirectory) {
    source.folder = args.source;
    text::DropTrailingSeparators(source.folder);
    return true;
  }
  std::string error;
  if (!OpenPackFile(args.source, args.passwordFile, env, archive, error)) {
    Fail(io, "the source cannot be opened: " + error);
    return false;
  }
  // Only a pointer is stored, so the caller's archive must outlive the source. Exactly one of
  // folder and pack is set when this returns true, and CopyThreads tells the two kinds apart by
  // the null pointer.
  source.pack = &archive;
  return true;
}

// Copies run on as many threads as the thread policy gives both the source's
// drive and the target's: one where either is a spinning disk.
unsigned CopyThreads(const std::u16string& baseFolder, const repair::RepairSource& source, const RepairArgs& args) {
  std::u16string sourceFolder = source.pack != nullptr ? text::ParentFolder(args.source) : source.folder;
  // A pack given by bare name, such as "files.qpk", may have no parent folder in its text; the
  // source text itself then stands for the drive.
  if (sourceFolder.empty()) sourceFolder = args.source;
  // The slower side decides: if the policy gives 8 threads for the target and 1 for the source,
  // the copies run on 1.
  return std::min(verify::HashThreadsFor(baseFolder, args.jobs), verify::HashThreadsFor(sourceFolder, args.jobs));
}

// Two separate counts of one run: after takes in every listed file in its final state, while
// repairs takes in only the files for which a repair was attempted. The exit status rests on after
// alone.
struct RunTotals {
  verify::VerifySummary after;
  repair::RepairCounts repairs;
};

// How the verify run's results reach the repair: read as the run goes, or
// held from a first run (a web source plans its download from them), and a
// repair's result told in the source's terms.
struct ResultFlow {
  // The pointers here are borrowed from RunRepair's locals, and the two functions set for a web
  // source capture such locals by reference, so a flow must not outlive that call. A null pointer
  // or an empty function means that the step does not apply.
  quick::QuickCheck* check = nullptr;
  const verify::CloudOnlyEntries* leftUnread = nullptr;
  verify::EntryGate replay;
  std::function<void(repair::RepairResult&)> explain;

  [[nodiscard]] verify::EntryGate Gate() const {
    // A replay takes the place of the other gates and is not combined with them: the held results
    // already reflect what the quick check and the cloud gate decided in the first run, and asking
    // them again would consult them twice for each entry.
    if (replay) return replay;
    verify::EntryGate gate;
    if (check != nullptr) gate = check->Gate();
    // The cloud gate is given the quick gate to wrap, so both apply when --quick and --no-recall
    // are used together. With neither option the returned gate is empty.
    if (leftUnread != nullptr) gate = verify::LeaveCloudOnlyUnread(*leftUnread, std::move(gate));
    return gate;
  }
};

// The verify run alone, every result held for the repair that follows.
void VerifyFirst(const CheckedList& checked, ListEntries& entries, const std::u16string& baseFolder,
                 const RepairArgs& args, const ResultFlow& flow, repair::HeldResults& held, const CliIo& io) {
  ListRunProgress run(checked, entries, baseFolder, verify::HashThreadsFor(baseFolder, args.jobs), io);
  verify::OrderedRunOptions options = run.Options();
  options.gate = flow.Gate();
  // Each result is held under the index that Advance gives it. The replay gate later looks results
  // up by entry and index, so both runs must go through the same list in the same order.
  verify::VerifyInListOrder(run.Source(), checked.readSize, baseFolder, options,
                            [&](verify::FileResult&& verified) { held.Add(run.Advance(), std::move(verified)); });
}

// The verify run with each failed entry repaired as its result comes in, in
// list order: the hashing threads go on with later entries meanwhile.
RunTotals VerifyAndRepair(const CheckedList& checked, ListEntries& entries, repair::FolderEntries folders,
                          const std::u16string& baseFolder, const repair::RepairSource& source, const RepairArgs& args,
                          OutputBuffer* out, report::JsonReport* json, const ResultFlow& flow, const CliIo& io) {
  ListRunProgress run(checked, entries, baseFolder, verify::HashThreadsFor(baseFolder, args.jobs), io);
  verify::OrderedRunOptions options = run.Options();
  options.gate = flow.Gate();
  const std::size_t total = checked.entries;
  // Copying reports its bytes to the same progress line as hashing, which is why the callback
  // refers to run and must not be used after it is gone.
  const verify::ProgressCallback copyProgress = [&](std::uint64_t done, std::uint64_t size) {
    run.Line().BytesDone(done, size);
  };
  // The repairer takes over the per-folder entry counts, which were gathered from the whole list
  // before the run; the caller's copy is moved from and no longer usable.
  repair::EntryRepairer repairer(checked.readSize, std::move(folders), baseFolder, source, args.dryRun);
  // Hands over the flag that RunRepair tests through Interrupted, so a long copy can be given up
  // instead of being finished first.
  repairer.SetCancelFlag(&platform::InterruptFlag());
  repairer.SetThreads(CopyThreads(baseFolder, source, args));
  RunTotals totals;
  // Results come back in list order, a repaired file's once its batch is on disk.
  const repair::EntryRepairer::ResultSink report = [&](std::size_t, repair::RepairResult&& result, bool attempted) {
    // This sink is the only place where results are counted, so it has to see each entry, the
    // intact ones included.
    totals.after.Count(result.after);
    // Entries that needed no attempt go to the report without a repair note, and intact ones print
    // nothing. Those left unread still get their lines, since otherwise nothing in the output
    // would say that they were not checked.
    if (!attempted) {
      if (json != nullptr) json->AddFile(result.after);
      if (out != nullptr && result.after.leftUnread) {
        run.Line().Clear();
        for (const std::u16string& line : LeftUnreadLines(result.after)) out->Line(line);
      }
      return;
    }
    // Has to run before the result is counted or written: it may change the result, and the JSON
    // note and the text lines both take their reason from it.
    if (flow.explain) flow.explain(result);
    totals.repairs.Count(result);
    if (json != nullptr) {
      const report::JsonRepairNote note {repair::OutcomeName(result), repair::ReasonText(result)};
      json->AddFile(result.after, &note);
    }
    if (out == nullptr) return;
    // The progress line is cleared before log lines are written, so that the two do not run into
    // each other on a terminal.
    run.Line().Clear();
    for (const std::u16string& line : repair::RepairLines(result.after.relativePath, result)) out->Line(line);
  };
  verify::VerifyInListOrder(run.Source(), checked.readSize, baseFolder, options, [&](verify::FileResult&& verified) {
    const std::size_t index = run.Advance();
    // Hashing of later entries may have moved the progress line on, so it is set back to the
    // failed file before its copy starts.
    if (!verified.IsOk()) run.Line().FileStarted(index, total, verified.relativePath);
    // Intact results are passed on too, not only failed ones: the repairer hands everything to the
    // sink in list order, and the totals depend on it.
    repairer.Add(index, std::move(verified), report, copyProgress);
  });
  // Results may still be waiting in the repairer after the last entry was added. Without this call
  // their files would be missing from totals and from both reports.
  repairer.Finish(report, copyProgress);
  return totals;
}

// Settles everything that can stop the run before the first file is hashed: the list, the base
// folder, the source, the cloud files and the report. A local source is then verified and repaired
// in one pass. A web source takes two: the first finds the broken files, a download fetches what
// they need, and the second repairs from the held results.
int RunRepair(const RepairArgs& args, const QpkEnvironment& env, const CliIo& io) {
  const auto started = std::chrono::system_clock::now();
  // The report's header shows the wall-clock start, while the duration comes from two tick
  // readings: a difference of 2500 ms is written as 2.5 seconds.
  const std::uint64_t startTicks = platform::TickMilliseconds();
  // The list is read as the run goes; of a first reading only its entries'
  // count by folder is kept, for the repair to flush each folder once.
  CheckedList checked;
  repair::FolderEntries folders;
  const auto count = [&folders](const verify::HashListEntry& entry) { folders.Add(entry.relativePath); };
  if (!CheckListFor(kCommand, args.listPath, checked, {args.layout, false}, io, count)) return kExitUsage;
  ListEntries entries;
  if (!entries.Open(kCommand, checked, io)) return kExitUsage;
  std::u16string baseFolder = args.baseFolder.value_or(ListFolder(args.listPath));
  text::DropTrailingSeparators(baseFolder);
  // A deleted install is made again only on request, and not before the
  // source is known to open: a mistyped DIR would otherwise get a new copy.
  platform::FileAttributes attributes;
  // True only when nothing exists at that path. If a plain file is there, makeBase stays false and
  // CheckBaseFolder judges the path. A dry run does not set it either, since it may write nothing.
  const bool makeBase = args.createBase && !args.dryRun && !platform::GetAttributes(baseFolder, attributes);
  if (!makeBase &&
      !CheckBaseFolder(kCommand, baseFolder, io, args.dryRun ? kDryRunBaseHint : kCreateBaseHint)) {
    return kExitUsage;
  }

  // Declared before source and webSource, which keep pointers to it. Locals are destroyed in
  // reverse order, so the archive outlives both.
  pack::PackArchive archive;
  repair::RepairSource source;
  web::WebSource webSource;
  const bool fromWeb = web::LooksLikeWebAddress(args.source);
  if (fromWeb ? !OpenWebSource(kCommand, args.source, args.web, args.passwordFile, env, webSource, archive, io)
              : !OpenSource(args, env, archive, source, io)) {
    // Ctrl-C while the source is opened also comes back as false; the flag is tested so that the
    // run ends with the interrupt status and not with the one for a bad source.
    return platform::Interrupted() ? StopForInterrupt(kCommand, io) : kExitUsage;
  }
  if (makeBase && !platform::CreateFolders(baseFolder)) {
    Fail(io, "cannot make the base folder " + Quoted(baseFolder) + ": " + LastErrorText());
    return kExitUsage;
  }

  verify::CloudOnlyEntries cloud;
  if (!FindCloudOnly(kCommand, checked, baseFolder, args.noRecall, cloud, io)) return kExitUsage;

  std::optional<report::JsonReport> json;
  if (args.jsonTarget) {
    json.emplace();
    const report::JsonRunHeader header {args.listPath, baseFolder, started, checked.readSize, args.source, args.dryRun};
    // Begun before any file is verified, so a report that cannot be started ends the run with no
    // file repaired.
    if (!BeginJsonReport(kCommand, *args.jsonTarget, header, *json, io)) return kExitUsage;
    if (args.quick.quick) json->MarkReads();
  }
  std::optional<OutputBuffer> out;
  // An absent jsonTarget compares unequal to "-", so the text lines appear without --json and with
  // --json to a file. Only "-" leaves out empty, which keeps standard output for the JSON alone.
  if (args.jsonTarget != u"-") out.emplace(io);

  // A repaired file is new: its record entry is cleared, so the next quick
  // check reads it.
  const std::unique_ptr<quick::QuickCheck> check = BeginQuick(args.quick, checked, baseFolder, args.listPath);
  // The cloud entries are passed on only with --no-recall; otherwise the null pointer lets the run
  // read those files like the others.
  ResultFlow flow {check.get(), args.noRecall ? &cloud : nullptr, {}, {}};
  // A web source learns what to download from a first verify run; the
  // repair then takes that run's results as they were.
  repair::HeldResults held;
  // VerifyFirst uses up the first reading of the list, so the repair pass needs a second one. It
  // stays unopened for a local source.
  ListEntries again;
  if (fromWeb) {
    VerifyFirst(checked, entries, baseFolder, args, flow, held, io);
    if (platform::Interrupted()) return StopForInterrupt(kCommand, io);
    // Checked before the plan is made, so a list that could not be read to its end does not start
    // a download.
    if (!entries.ReadThrough(kCommand, io)) return kExitUsage;
    if (!PlanAndDownload(kCommand, webSource, held.PathsToRepair(), args.dryRun, io)) {
      return platform::Interrupted() ? StopForInterrupt(kCommand, io) : kExitUsage;
    }
    if (!again.Open(kCommand, checked, io)) return kExitUsage;
    // Until this point source is empty for a web address; it can be filled only once the download
    // has brought in what the repair will read.
    source = webSource.Source(args.dryRun);
    // The second pass takes each result from held and does not hash the file again. held is
    // captured by reference and is declared outside this block because the lambda is called after
    // the block ends.
    flow.replay = [&held](const verify::HashListEntry& entry, std::size_t index, const verify::EntryRead&) {
      return held.Replay(entry, index);
    };
    flow.explain = [&webSource, &args](repair::RepairResult& result) { webSource.Explain(result, args.dryRun); };
  }
  // The reading that the repair consumes is also the one whose ReadThrough is asked below; the two
  // must not be mixed up.
  ListEntries& listed = fromWeb ? again : entries;
  const RunTotals totals = VerifyAndRepair(checked, listed, std::move(folders), baseFolder, source, args,
                                           out ? &*out : nullptr, json ? &*json : nullptr, flow, io);
  // Comes ahead of every closing step, so an interrupted run saves no quick record, prints no
  // summary and does not finish the report.
  if (platform::Interrupted()) return StopForInterrupt(kCommand, io);
  if (!listed.ReadThrough(kCommand, io)) return kExitUsage;
  if (check) SaveQuick(kCommand, *check, io);
  if (out) {
    out->Line(u"");
    out->Line(repair::RepairSummaryLine(totals.repairs, args.dryRun));
    out->Line(verify::SummaryLine(totals.after, true));
    if (check) out->Line(QuickCountLine(*check));
    out->Flush();
  }
  if (json) {
    const double elapsed = static_cast<double>(platform::TickMilliseconds() - startTicks) / 1000.0;
    // A report that cannot be written outranks the files' state: the command returns kExitUsage
    // even when every file is now intact. The text summary has already been flushed by then.
    if (!json->Finish(nullptr, elapsed)) {
      Fail(io, "cannot write the report " + Quoted(*args.jsonTarget) + ": " + json->FailureReason());
      return kExitUsage;
    }
  }
  // For a person, on standard error: standard output keeps the log's lines.
  const std::string verdict = RepairVerdict(totals.after, totals.repairs, args.dryRun, !out);
  io.writeErr((check ? QuickSentence(verdict) : verdict) + "\n");
  // Judged by the files' state after the run, not by how many repairs were made: three broken
  // files that were all put back give kExitOk, and one left broken gives kExitFilesFailed.
  return totals.after.AllOk() ? kExitOk : kExitFilesFailed;
}

}  // namespace

int RunRepairCommand(std::span<const std::u16string> args, const CliIo& io, const QpkEnvironment& env) {
  RepairArgs parsed;
  if (const auto status = ParseRepairArgs(args, parsed, io)) return *status;
  return RunRepair(parsed, env, io);
}

}  // namespace orvex::cli
