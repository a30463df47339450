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

}  // namespace

bool ReadListFor(std::string_view command, const std::u16string& listPath, verify::HashList& list,
                 const CliIo& io) {
  std::string why;
  switch (verify::ReadHashList(list, listPath, &why)) {
    case verify::ListRead::kCannotRead:
      io.writeErr(std::string(command) + ": the list " + Quoted(listPath) + " cannot be read: " + why + "\n");
      return false;
    case verify::ListRead::kNoEntries:
      io.writeErr(std::string(command) + ": the list " + Quoted(listPath) + " holds no entries\n");
      return false;
    case verify::ListRead::kRead:
      break;
  }
  return true;
}

std::u16string ListFolder(const std::u16string& listPath) {
  std::u16string folder = text::ParentFolder(listPath);
  return folder.empty() ? u"." : folder;
}

bool CheckBaseFolder(std::string_view command, const std::u16string& folder, const CliIo& io) {
  platform::FileAttributes attributes;
  if (!platform::GetAttributes(folder, attributes)) {
    io.writeErr(std::string(command) + ": the base folder " + Quoted(folder) + " does not exist\n");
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
