// The shared parts of the list-driven commands.
#include "cli/list_input.h"

#include "cli/orvex_cli.h"
#include "platform/file.h"
#include "platform/interrupt.h"
#include "text/path_text.h"
#include "text/utf.h"
#include "verify/hash_threads.h"

namespace orvex::cli {
namespace {

std::optional<unsigned> ParseJobs(const std::u16string& value) {
  if (value == u"auto") return 0u;
  if (value.empty() || value.size() > 3) return std::nullopt;
  unsigned jobs = 0;
  for (const char16_t c : value) {
    if (c < u'0' || c > u'9') return std::nullopt;
    jobs = jobs * 10 + static_cast<unsigned>(c - u'0');
  }
  if (jobs == 0 || jobs > verify::kMaxForcedThreads) return std::nullopt;
  return jobs;
}

// The window's maker lists the list it writes with no digest (a list cannot
// hold its own): that line names no file to check.
void DropOwnLine(const std::u16string& listPath, verify::HashList& list, std::vector<verify::ListNote>& notes) {
  const std::u16string ownKey = platform::NameComparisonKey(text::FileNamePart(listPath));
  const auto isOwn = [&ownKey](const std::u16string& path) { return platform::NameComparisonKey(path) == ownKey; };
  std::erase_if(list.entries,
                [&](const verify::HashListEntry& entry) { return entry.digest.empty() && isOwn(entry.relativePath); });
  std::erase_if(notes, [&](const verify::ListNote& note) {
    return note.problem == verify::LineProblem::kNoDigest && isOwn(note.detail);
  });
}

// 20 lines show what is wrong; a list in a layout that cannot be read at all
// (another hash's list) would otherwise print one line for each of its files.
constexpr std::size_t kNotesShown = 20;

void TellNotes(const std::string& prefix, const verify::LayoutListRead& read, const CliIo& io) {
  std::string text;
  for (std::size_t i = 0; i < read.notes.size() && i < kNotesShown; ++i) {
    text += prefix + verify::ListNoteText(read.notes[i], read.layout) + "\n";
  }
  if (read.notes.size() > kNotesShown) {
    text += prefix + std::to_string(read.notes.size() - kNotesShown) + " more list lines like these\n";
  }
  if (!text.empty()) io.writeErr(text);
}

}  // namespace

bool ReadListFor(std::string_view command, const std::u16string& listPath, verify::HashList& list,
                 const ListReadChoice& choice, const CliIo& io) {
  const std::string prefix = std::string(command) + ": ";
  verify::LayoutListRead read = verify::ReadListInAnyLayout(list, listPath, choice.layout);
  if (read.status == verify::ListRead::kCannotRead) {
    io.writeErr(prefix + "the list " + Quoted(listPath) + " cannot be read: " + read.failureText + "\n");
    return false;
  }
  DropOwnLine(listPath, list, read.notes);
  // Warnings about a list without one entry would only repeat that it holds none.
  if (read.HasErrors() || !list.entries.empty()) TellNotes(prefix, read, io);
  if (read.HasErrors()) {
    io.writeErr(prefix + "the list " + Quoted(listPath) + " (" + std::string(verify::ListLayoutName(read.layout)) +
                " layout) cannot be used: put right the lines above; nothing was checked\n");
    return false;
  }
  if (list.entries.empty()) {
    io.writeErr(prefix + "the list " + Quoted(listPath) + " holds no entries\n");
    return false;
  }
  if (choice.strict && !read.notes.empty()) {
    io.writeErr(prefix + "--strict: put right the lines above in the list " + Quoted(listPath) +
                "; nothing was checked\n");
    return false;
  }
  return true;
}

CommandOption FormatOption(std::optional<verify::ListLayout>& layout) {
  return {u"--format", "orvex, sha256sum or bsd", [&layout](const std::u16string& value) -> std::optional<std::string> {
            layout = verify::ListLayoutNamed(value);
            if (!layout) return "'" + text::Utf16ToUtf8(value) + "' is none of orvex, sha256sum, bsd";
            return std::nullopt;
          }};
}

std::u16string ListFolder(const std::u16string& listPath) {
  std::u16string folder = text::ParentFolder(listPath);
  return folder.empty() ? u"." : folder;
}

bool CheckBaseFolder(std::string_view command, const std::u16string& folder, const CliIo& io,
                     std::string_view missingHint) {
  platform::FileAttributes attributes;
  if (!platform::GetAttributes(folder, attributes)) {
    const std::string hint = missingHint.empty() ? "" : "; " + std::string(missingHint);
    io.writeErr(std::string(command) + ": the base folder " + Quoted(folder) + " does not exist" + hint + "\n");
    return false;
  }
  if (!attributes.isDirectory) {
    io.writeErr(std::string(command) + ": the base folder " + Quoted(folder) + " is no folder\n");
    return false;
  }
  return true;
}

int StopForInterrupt(std::string_view command, const CliIo& io) {
  io.writeErr(std::string(command) + ": interrupted; nothing more was written\n");
  return kExitInterrupted;
}

CommandOption JobsOption(unsigned& jobs) {
  return {u"--jobs", "a number", [&jobs](const std::u16string& value) -> std::optional<std::string> {
            const auto parsed = ParseJobs(value);
            if (!parsed) return "'" + text::Utf16ToUtf8(value) + "' is no whole number from 1 to 256, nor auto";
            jobs = *parsed;
            return std::nullopt;
          }};
}

ListRunProgress::ListRunProgress(const verify::HashList& list, const std::u16string& baseFolder, unsigned jobs,
                                 const CliIo& io)
    : list_(list), line_(io) {
  options_.jobs = jobs;
  // An interrupt hands nothing more over; the command then stops.
  options_.stopRequested = [] {
    return platform::InterruptFlag().load() ? verify::RunStop::kNow : verify::RunStop::kNone;
  };
  if (!io.errIsTerminal) return;
  std::vector<std::u16string> paths;
  paths.reserve(list.entries.size());
  for (const verify::HashListEntry& entry : list.entries) paths.push_back(text::JoinToFolder(baseFolder, entry.relativePath));
  line_.CountBytesOf(std::move(paths), list.readSize);
  options_.counters = &counters_;
  options_.onPulse = [this] {
    const std::size_t total = list_.entries.size();
    line_.Counts(counters_.filesDone.load(), total, counters_.bytesHashed.load(),
                 next_ < total ? list_.entries[next_].relativePath : std::u16string());
  };
}

bool BeginJsonReport(std::string_view command, const std::u16string& target, const report::JsonRunHeader& header,
                     report::JsonReport& report, const CliIo& io) {
  if (target == u"-") {
    report.BeginStream([&io](std::string_view text) { io.writeOut(text); }, header);
    return true;
  }
  if (report.BeginFile(target, header)) return true;
  io.writeErr(std::string(command) + ": cannot write the report " + Quoted(target) + ": " + report.FailureReason() +
              "\n");
  return false;
}

std::string Quoted(std::u16string_view path) { return "'" + text::Utf16ToUtf8Escaped(path) + "'"; }

}  // namespace orvex::cli
