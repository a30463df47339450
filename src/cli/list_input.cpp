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

// Reads a hashed list twice for the commands that run over it: once to judge it, then again to
// feed the run. CheckListFor goes through the list, tells its faults and records path, layout and
// entry count in a CheckedList. ListEntries opens the list again from that record and gives the
// entries one at a time, passing over the list's own line just as the check did. ListRunProgress
// wraps such a source to know which path is awaited. Once the entries stop, ReadThrough tells the
// end of the list from a failed read.
std::optional<unsigned> ParseJobs(const std::u16string& value) {
  if (value == u"auto") return 0u;
  // Three digits at most keep the number below 1000, so the sum cannot overflow. Leading zeros are
  // accepted: "008" gives 8.
  if (value.empty() || value.size() > 3) return std::nullopt;
  unsigned jobs = 0;
  for (const char16_t c : value) {
    if (c < u'0' || c > u'9') return std::nullopt;
    jobs = jobs * 10 + static_cast<unsigned>(c - u'0');
  }
  // A typed 0 is refused because 0 is the result that stands for auto.
  if (jobs == 0 || jobs > verify::kMaxForcedThreads) return std::nullopt;
  return jobs;
}

// The window's maker lists the list it writes with no digest (a list cannot
// hold its own): that line names no file to check.
std::u16string OwnKey(const std::u16string& listPath) {
  // Only the file name is kept, while a line is compared by its whole relative path, so the folder
  // the list lies in plays no part.
  return platform::NameComparisonKey(text::FileNamePart(listPath));
}

// Both tests are needed: a line with the list's name and a digest counts as an ordinary entry.
bool IsOwnLine(const std::u16string& ownKey, const verify::HashListEntry& entry) {
  return entry.digest.empty() && platform::NameComparisonKey(entry.relativePath) == ownKey;
}

// A line without a digest can also raise a note. Were the own line's note counted, --strict would
// refuse a list for naming itself.
bool IsOwnNote(const std::u16string& ownKey, const verify::ListNote& note) {
  return note.problem == verify::LineProblem::kNoDigest && platform::NameComparisonKey(note.detail) == ownKey;
}

// The next entry that is not the list's own line.
bool NextListed(verify::ListFileReader& reader, const std::u16string& ownKey, verify::HashListEntry& entry) {
  while (reader.Next(entry)) {
    if (!IsOwnLine(ownKey, entry)) return true;
  }
  // Means the end of the list or a failed read alike; the caller has to ask the reader's Failed()
  // to know which.
  return false;
}

// 20 lines show what is wrong; a list in a layout that cannot be read at all
// (another hash's list) would otherwise print one line for each of its files.
constexpr std::size_t kNotesShown = 20;

// The notes on a list's lines: the first ones to show, and how many in all.
struct NoteTally {
  std::vector<verify::ListNote> shown;
  std::size_t count = 0;
  bool hasErrors = false;

  void Add(verify::ListNote&& note) {
    ++count;
    // Recorded before the limit is applied, so an error that comes as the 21st note still makes
    // the list unusable although it is not shown.
    hasErrors = hasErrors || note.isError;
    if (shown.size() < kNotesShown) shown.push_back(std::move(note));
  }
};

void TellNotes(const std::string& prefix, const NoteTally& notes, verify::ListLayout layout, const CliIo& io) {
  std::string text;
  for (const verify::ListNote& note : notes.shown) text += prefix + verify::ListNoteText(note, layout) + "\n";
  // With 50 notes, 20 are printed and this line speaks of 30 more.
  if (notes.count > notes.shown.size()) {
    text += prefix + std::to_string(notes.count - notes.shown.size()) + " more list lines like these\n";
  }
  if (!text.empty()) io.writeErr(text);
}

void TellCannotRead(std::string_view command, const std::u16string& listPath, const std::string& why,
                    const CliIo& io) {
  io.writeErr(std::string(command) + ": the list " + Quoted(listPath) + " cannot be read: " + why + "\n");
}

}  // namespace

bool CheckListFor(std::string_view command, const std::u16string& listPath, CheckedList& list,
                  const ListReadChoice& choice, const CliIo& io,
                  const std::function<void(const verify::HashListEntry&)>& each) {
  const std::string prefix = std::string(command) + ": ";
  verify::ListFileReader reader;
  std::string why;
  if (!reader.Open(listPath, choice.layout, why)) {
    TellCannotRead(command, listPath, why, io);
    return false;
  }
  const std::u16string ownKey = OwnKey(listPath);
  NoteTally notes;
  // Set before the loop reads the first entry. The sink refers to locals of this function, so the
  // reader must not be read after it returns.
  reader.SetNoteSink([&](verify::ListNote&& note) {
    if (!IsOwnNote(ownKey, note)) notes.Add(std::move(note));
  });
  // A fresh record sets the entry count and read size back to zero, whatever the caller passed in.
  list = CheckedList {listPath, reader.Layout()};
  verify::HashListEntry entry;
  while (NextListed(reader, ownKey, entry)) {
    ++list.entries;
    // Runs before the list has been judged, so a caller must discard what it gathered when this
    // function returns false.
    if (each) each(entry);
  }
  // A failed read ends the loop too. It is tested before the notes are told, so a list read only
  // in part is reported by its read failure alone.
  if (reader.Failed()) {
    TellCannotRead(command, listPath, reader.FailureText(), io);
    return false;
  }
  list.readSize = reader.ReadSize();
  // Warnings about a list without one entry would only repeat that it holds none.
  if (notes.hasErrors || list.entries != 0) TellNotes(prefix, notes, list.layout, io);
  // Tested before the entry count, so a list whose lines all failed is reported for its errors and
  // not as holding no entries.
  if (notes.hasErrors) {
    io.writeErr(prefix + "the list " + Quoted(listPath) + " (" + std::string(verify::ListLayoutName(list.layout)) +
                " layout) cannot be used: put right the lines above; nothing was checked\n");
    return false;
  }
  if (list.entries == 0) {
    io.writeErr(prefix + "the list " + Quoted(listPath) + " holds no entries\n");
    return false;
  }
  // Errors have returned above, so the notes left here are warnings.
  if (choice.strict && notes.count != 0) {
    io.writeErr(prefix + "--strict: put right the lines above in the list " + Quoted(listPath) +
                "; nothing was checked\n");
    return false;
  }
  return true;
}

bool ListEntries::Open(std::string_view command, const CheckedList& list, const CliIo& io) {
  std::string why;
  if (Open(list, why)) return true;
  TellCannotRead(command, list.path, why, io);
  return false;
}

bool ListEntries::Open(const CheckedList& list, std::string& failureText) {
  // The fields change only after the reader has opened; a failed call leaves the path and counts
  // of an earlier one.
  if (!reader_.Open(list.path, list.layout, failureText)) return false;
  path_ = list.path;
  ownKey_ = OwnKey(list.path);
  expected_ = list.entries;
  given_ = 0;
  return true;
}

bool ListEntries::Next(verify::HashListEntry& entry) {
  if (!NextListed(reader_, ownKey_, entry)) return false;
  // Expected() subtracts this from the checked count: with 10 entries and 3 given, 7 are left. It
  // stays at 0 if the list has grown since the check.
  ++given_;
  return true;
}

// To be asked once Next has returned false, before the run is taken as complete.
bool ListEntries::ReadThrough(std::string_view command, const CliIo& io) const {
  if (!reader_.Failed()) return true;
  TellCannotRead(command, path_, reader_.FailureText(), io);
  return false;
}

CommandOption FormatOption(std::optional<verify::ListLayout>& layout) {
  return {u"--format", "orvex, sha256sum or bsd", [&layout](const std::u16string& value) -> std::optional<std::string> {
            // An unknown name leaves the target empty, the same state as no --format at all, so
            // the returned error text is what keeps the command from running.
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
            // Tests for a missing value, not for zero: auto parses to 0 and is valid.
            if (!parsed) return "'" + text::Utf16ToUtf8(value) + "' is no whole number from 1 to 256, nor auto";
            jobs = *parsed;
            return std::nullopt;
          }};
}

// The entry source is held by reference and must outlive this object. The pulse callback below
// captures this, which is why the class cannot be copied.
ListRunProgress::ListRunProgress(const CheckedList& list, verify::EntrySource& entries,
                                 const std::u16string& baseFolder, unsigned jobs, const CliIo& io)
    : total_(list.entries), source_(entries, io.errIsTerminal), line_(io) {
  options_.jobs = jobs;
  // An interrupt hands nothing more over; the command then stops.
  options_.stopRequested = [] {
    return platform::InterruptFlag().load() ? verify::RunStop::kNow : verify::RunStop::kNone;
  };
  // Off a terminal the counters and the pulse stay unset, and the list is not opened another time
  // for its sizes.
  if (!io.errIsTerminal) return;
  // The sizes are added up from a reading of the list of its own.
  auto reader = std::make_shared<ListEntries>();
  std::string why;
  // A failure here only costs the byte total; the run goes on and files are still counted.
  if (reader->Open(list, why)) {
    // The callback shares ownership of the reader and copies the folder, so both outlast this
    // constructor.
    line_.CountBytesOf(
        [reader, baseFolder](std::u16string& path) {
          verify::HashListEntry entry;
          if (!reader->Next(entry)) return false;
          path = text::JoinToFolder(baseFolder, entry.relativePath);
          return true;
        },
        list.readSize);
  }
  options_.counters = &counters_;
  options_.onPulse = [this] {
    line_.Counts(counters_.filesDone.load(), total_, counters_.bytesHashed.load(), source_.Front());
  };
}

// To be called once per result, in list order, because it drops the oldest awaited path. The first
// call returns 0.
std::size_t ListRunProgress::Advance() noexcept {
  source_.Drop();
  return next_++;
}

bool ListRunProgress::AwaitedPaths::Next(verify::HashListEntry& entry) {
  // Read outside the lock, which guards only the queue shared with Drop and Front; it does not put
  // calls to Next in order.
  if (!inner_.Next(entry)) return false;
  if (keep_) {
    const std::lock_guard lock(mutex_);
    paths_.push_back(entry.relativePath);
  }
  return true;
}

void ListRunProgress::AwaitedPaths::Drop() {
  if (!keep_) return;
  const std::lock_guard lock(mutex_);
  if (!paths_.empty()) paths_.pop_front();
}

std::u16string ListRunProgress::AwaitedPaths::Front() {
  const std::lock_guard lock(mutex_);
  // A copy is returned, since another thread may drop the front path once the lock is released.
  return paths_.empty() ? std::u16string() : paths_.front();
}

bool BeginJsonReport(std::string_view command, const std::u16string& target, const report::JsonRunHeader& header,
                     report::JsonReport& report, const CliIo& io) {
  if (target == u"-") {
    // The report's writer keeps a reference to io, which therefore has to live as long as the
    // report writes.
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
