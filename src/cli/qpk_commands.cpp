// qpk create, list, cat, extract and check.
#include "cli/qpk_commands.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/listing_notes.h"
#include "cli/pack_open.h"
#include "crypto/cipher.h"
#include "pack/entry_stream.h"
#include "pack/pack_archive.h"
#include "pack/secure_buffer.h"
#include "pack/pack_format.h"
#include "pack/pack_writer.h"
#include "platform/file.h"
#include "platform/file_write.h"
#include "platform/folder.h"
#include "platform/interrupt.h"
#include "text/device_names.h"
#include "text/path_text.h"
#include "platform/work_spread.h"
#include "text/utf.h"
#include "verify/hash_threads.h"

namespace orvex::cli {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Names are UTF-16 inside the tool and UTF-8 in its messages; the conversion for quoted names
// happens here.
std::string Quote(const std::u16string& text) { return "'" + text::Utf16ToUtf8(text) + "'"; }

std::string Entries(std::size_t count) { return std::to_string(count) + (count == 1 ? " entry" : " entries"); }

// Returns the status so that a command can print and leave in one statement. Helpers that return
// bool, and the extraction loop, which goes on after a failed entry, drop it.
int Fail(const CliIo& io, const std::string& message) {
  io.writeErr("qpk: " + message + "\n");
  return kQpkFailed;
}

// Opens PACK, asking for a password only when its header says it is encrypted.
bool OpenPack(const std::u16string& path, const QpkEnvironment& env, const QpkOptions& options, const CliIo& io,
              pack::PackArchive& archive) {
  // On failure the message has been printed already; callers just return kQpkFailed.
  std::string error;
  if (OpenPackFile(path, options.passwordFile, env, archive, error)) return true;
  Fail(io, error);
  return false;
}

// Passes every piece of an opened entry to `sink`; true once the entry has
// ended intact and the sink took every piece.
template <typename Sink>
bool DrainEntry(pack::EntryStream& stream, Sink&& sink) {
  // An empty piece marks the intact end of the entry, and false from Next a failure. False from
  // here can also mean that the sink refused a piece, so a caller whose sink may refuse has to
  // remember that itself, as WriteBatch does with `writeFailed`.
  for (;;) {
    std::span<const std::uint8_t> piece;
    if (!stream.Next(piece)) return false;
    if (piece.empty()) return true;
    if (!sink(piece)) return false;
  }
}

// For use after the stream has failed: it tells damaged content apart from other causes, for which
// the stream gives its own reason.
std::string UnreadableEntry(const std::u16string& name, const pack::EntryStream& stream) {
  if (stream.GetFailure() == pack::EntryStream::Failure::kDamaged) {
    return "the entry " + Quote(name) + " is damaged and cannot be read";
  }
  return "the entry " + Quote(name) + " cannot be read: " + stream.Reason();
}

// Joins the names of the set bits in the table's order: encrypted and file MAC give "encrypted,
// file MAC". With none of these bits set the result is "plain".
std::string FlagNames(std::uint16_t flags) {
  static const std::pair<std::uint16_t, const char*> kNames[] = {
      {pack::kFlagEncrypted, "encrypted"},
      {pack::kFlagIndexEncrypted, "index encrypted"},
      {pack::kFlagFileMac, "file MAC"},
      {pack::kFlagCountsEncrypted, "counts encrypted"},
      {pack::kFlagDataKeystream, "keystream"},
  };
  std::string names;
  for (const auto& [bit, name] : kNames) {
    if ((flags & bit) == 0) continue;
    names += names.empty() ? "" : ", ";
    names += name;
  }
  return names.empty() ? "plain" : names;
}

bool ReadInput(const std::u16string& path, Bytes& bytes, const CliIo& io) {
  std::string why;
  if (platform::ReadWholeFile(path, bytes, &why)) return true;
  Fail(io, "cannot read " + Quote(path) + ": " + why);
  return false;
}

}  // namespace

// Checks the options, gathers every entry with its content in memory, asks for the password, then
// builds the pack in memory and writes it. The output is written last, so a failure in an earlier
// step leaves no new pack behind.
int RunCreate(const QpkOptions& options, const CliIo& io, const QpkEnvironment& env) {
  const std::u16string& out = options.positional.front();
  // These combinations are refused before any input is read. They return kQpkUsage, not
  // kQpkFailed, since the arguments are at fault.
  if (!options.encrypt && (options.encryptIndex || options.fileMac || options.encryptCounts || options.keystream)) {
    io.writeErr("qpk: --encrypt-index, --file-mac, --encrypt-counts and --keystream need --encrypt\n");
    return kQpkUsage;
  }
  if (options.encryptIndex && options.version < 2) {
    io.writeErr("qpk: --encrypt-index needs --version 2 or 3\n");
    return kQpkUsage;
  }
  if ((options.fileMac || options.encryptCounts || options.keystream || !options.unlisted.empty()) &&
      options.version != 3) {
    io.writeErr("qpk: --file-mac, --encrypt-counts, --keystream and --unlisted need --version 3\n");
    return kQpkUsage;
  }

  // Gather the entries: files below each ROOT by relative path, each FILE by its name.
  std::vector<pack::PackWriteEntry> entries;
  std::map<std::u16string, std::u16string> sources;  // normalised name -> input path
  const std::u16string outKey = pack::NormalizeEntryPath(out);
  // Adds one file to `entries`. False means that the reason has been printed and the run must end;
  // true means that the file was added or passed over.
  const auto addEntry = [&](const std::u16string& name, const std::u16string& path) {
    const std::u16string key = pack::NormalizeEntryPath(name);
    if (key == outKey || pack::NormalizeEntryPath(path) == outKey) return true;  // never pack the output itself
    // Two inputs may give one name, as `x\a.txt` and `y\a.txt` do when both are given as FILE:
    // each would be stored as "a.txt". The map keeps the first path so that the message can name
    // both.
    if (const auto seen = sources.find(key); seen != sources.end()) {
      Fail(io, Quote(path) + " and " + Quote(seen->second) + " give the same entry name " + Quote(name));
      return false;
    }
    if (text::NamesWindowsDevice(name)) {
      Fail(io, "refusing to store " + Quote(path) + ": its entry name " + Quote(name) +
                   " has a Windows device name in it");
      return false;
    }
    if (name.size() > pack::kMaxNameLength) {
      Fail(io, "the entry name " + Quote(name) + " is longer than 4096 UTF-16 units");
      return false;
    }
    pack::PackWriteEntry entry;
    entry.name = name;
    entry.compress = options.compress;
    entry.compressionLevel = options.level;
    if (!ReadInput(path, entry.content, io)) return false;
    // Recorded only once the content has been read, under the normalised key, while the entry
    // itself keeps the name as it was given.
    sources.emplace(key, path);
    entries.push_back(std::move(entry));
    return true;
  };
  for (std::size_t i = 1; i < options.positional.size(); ++i) {
    const std::u16string& input = options.positional[i];
    platform::FileAttributes attributes;
    if (!platform::GetAttributes(input, attributes)) return Fail(io, "cannot find " + Quote(input) + ": " + LastErrorText());
    // A FILE loses its folders: only its last name becomes the entry name.
    if (!attributes.isDirectory) {
      if (!addEntry(text::FileNamePart(input), input)) return kQpkFailed;
      continue;
    }
    std::vector<std::u16string> files;
    platform::ListingNotes notes;
    if (!platform::ListFolderRecursive(input, files, &notes)) {
      return Fail(io, "cannot list the folder " + Quote(input) + ": " + LastErrorText());
    }
    // Such a name can exist where "\" is an ordinary character in file names. One of them ends the
    // whole run, and the message names the first.
    if (!notes.backslashNames.empty()) {
      return Fail(io, "refusing to store " + Quote(input + u"\\" + notes.backslashNames.front()) +
                          ": a name with '\\' would be read as two names on Windows");
    }
    TellLeftOutLinks("qpk", input, notes, io);
    // The entry name is the path relative to ROOT, while the file is read through ROOT: with ROOT
    // "data", "a.txt" is read from "data\a.txt" and stored as "a.txt".
    for (const std::u16string& relative : files) {
      if (!addEntry(relative, input + u"\\" + relative)) return kQpkFailed;
    }
  }
  // Names are compared in normalised form, as in the duplicate test, so at most one entry matches.
  // A name that matches nothing ends the run, because otherwise a mistyped name would leave the
  // entry listed in the finished pack.
  for (const std::u16string& name : options.unlisted) {
    bool matched = false;
    for (auto& entry : entries) {
      if (pack::NormalizeEntryPath(entry.name) != pack::NormalizeEntryPath(name)) continue;
      entry.unlisted = true;
      matched = true;
    }
    if (!matched) return Fail(io, "--unlisted " + Quote(name) + " names no entry");
  }

  QpkPassword password;
  std::string error;
  // Comes after the gathering, so that an input that can't be stored ends the run before the user
  // is asked for a password.
  if (options.encrypt && !GetPassword(options.passwordFile, env, true, password, error)) return Fail(io, error);
  // The option tests at the top have already ruled out flags that don't go with the version or
  // that lack --encrypt, so the bits are set here without further tests.
  std::uint16_t flags = 0;
  if (options.encrypt) flags |= pack::kFlagEncrypted;
  if (options.encryptIndex) flags |= pack::kFlagIndexEncrypted;
  if (options.fileMac) flags |= pack::kFlagFileMac;
  if (options.encryptCounts) flags |= pack::kFlagCountsEncrypted;
  if (options.keystream) flags |= pack::kFlagDataKeystream;

  Bytes bytes;
  {
    pack::PackWriteOptions writeOptions;
    writeOptions.version = options.version;
    writeOptions.flags = flags;
    writeOptions.password = password.text;
    pack::PackWriter writer(writeOptions);
    // The writer has received the options by now, so the two copies of the password held in this
    // function are overwritten before the long work of building begins. The size is given in
    // bytes, hence the factor for UTF-16 units.
    crypto::SecureZero(writeOptions.password.data(), writeOptions.password.size() * sizeof(char16_t));
    password.Wipe();
    // Taken before the entries are moved into the writer and the vector is cleared; the closing
    // message needs it.
    const std::size_t count = entries.size();
    for (auto& entry : entries) writer.Add(std::move(entry));
    entries.clear();
    if (!writer.Build(bytes)) return Fail(io, "cannot make the pack: " + writer.Error());
    std::u16string why;
    if (!platform::WriteFileAtomically(out, bytes, &why)) {
      return Fail(io, "cannot write " + Quote(out) + ": " + text::Utf16ToUtf8(why));
    }
    io.writeOut("Created " + text::Utf16ToUtf8(out) + ": version " + std::to_string(options.version) + ", " +
                Entries(count) + ", " + std::to_string(bytes.size()) + " bytes\n");
  }
  return kQpkOk;
}

// Builds the whole listing as one text and writes it at the end. Unlisted entries are counted but
// not named: five entries, two of them unlisted, end with "3 entries, 2 unlisted (not shown)".
int RunList(const QpkOptions& options, const CliIo& io, const QpkEnvironment& env) {
  pack::PackArchive archive;
  if (!OpenPack(options.positional[0], env, options, io, archive)) return kQpkFailed;
  const std::vector<pack::PackEntry> entries = archive.Entries();
  std::size_t unlisted = 0;
  std::string text = "Version " + std::to_string(archive.Version()) + ", " +
                     FlagNames(pack::EffectiveFlags(archive.Version(), archive.Flags())) + "\n";
  text += "        size       stored  method  name\n";
  for (const pack::PackEntry& entry : entries) {
    if (entry.IsUnlisted()) {
      ++unlisted;
      continue;
    }
    // The widths match the heading line above. They are minimums: two sizes of 20 digits, the
    // longest for 64 bits, need 51 characters and the closing zero, which still fits in 64.
    char columns[64];
    std::snprintf(columns, sizeof columns, "%12llu %12llu  %-6s  ", static_cast<unsigned long long>(entry.contentSize),
                  static_cast<unsigned long long>(entry.storedSize), entry.compression != 0 ? "zstd" : "stored");
    text += columns + text::Utf16ToUtf8(entry.name) + "\n";
  }
  text += Entries(entries.size() - unlisted);
  if (unlisted != 0) text += ", " + std::to_string(unlisted) + " unlisted (not shown)";
  io.writeOut(text + "\n");
  return kQpkOk;
}

int RunCat(const QpkOptions& options, const CliIo& io, const QpkEnvironment& env) {
  pack::PackArchive archive;
  if (!OpenPack(options.positional[0], env, options, io, archive)) return kQpkFailed;
  const std::u16string& name = options.positional[1];
  pack::EntryStream stream;
  // Only a missing entry is answered here. Other failures to open go on to DrainEntry and are
  // reported with the stream's own reason.
  if (archive.OpenEntry(name, stream) == pack::PackArchive::EntryOpen::kMissing) {
    return Fail(io, "no entry " + Quote(name) + " in " + Quote(options.positional[0]));
  }
  // Nothing is written before the whole entry has passed its checks.
  pack::SecureBuffer bytes;
  // This sink accepts every piece, so false can only come from the stream, and UnreadableEntry is
  // the right message for it.
  const bool read = DrainEntry(stream, [&bytes](std::span<const std::uint8_t> piece) {
    bytes->insert(bytes->end(), piece.begin(), piece.end());
    return true;
  });
  if (!read) return Fail(io, UnreadableEntry(name, stream));
  io.writeOut(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  return kQpkOk;
}

namespace {

// One listed entry of an extraction: what is said about it, in entry order,
// once its batch is done; nothing when it was written.
struct ExtractJob {
  // The index in the archive's entries, not in the batch. The two differ as soon as an unlisted
  // entry has been skipped or an earlier batch has been written.
  std::size_t entry = 0;
  std::u16string name;
  // The full path, used for messages; the writer is given the folder and the name's parts instead.
  std::u16string target;
  // Null when ReadyEntry refused the entry or could not begin its file; `message` then says why,
  // and WriteBatch passes the job over.
  std::unique_ptr<platform::AtomicFileWriter> writer;  // begun: the entry is to be decoded into it
  bool decoded = false;
  std::string message;  // why it was not written; empty when it was, or was given up
};

// A batch ends at this many entries (see the repair's batches).
constexpr std::size_t kExtractBatch = 128;

// The entry's names on the way below the folder; IsSafeEntryPath has refused
// empty names, "." and "..".
std::vector<std::u16string> EntryParts(const std::u16string& name) {
  // Starts with one empty part that the first characters fill; each separator opens the next.
  // "a/b.txt" gives "a" and "b.txt".
  std::vector<std::u16string> parts(1);
  for (const char16_t c : name) {
    if (c == u'/' || c == u'\\') parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

// Reads the cause from the writer, so `job.writer` must still be there.
std::string CannotWrite(const ExtractJob& job) {
  return "cannot write " + Quote(job.target) + ": " +
         platform::WriteFailureText(job.writer->Obstacle(), job.writer->FailureCode());
}

// A listed entry readied for its batch: refused, or its temporary file begun.
ExtractJob ReadyEntry(std::size_t index, const pack::PackEntry& entry, const std::u16string& folder,
                      platform::HeldFolders& held) {
  ExtractJob job;
  job.entry = index;
  job.name = entry.name;
  job.target = folder + u"\\" + entry.name;
  for (char16_t& c : job.target) c = c == u'/' ? u'\\' : c;
  // A refused entry stays in the batch as a job without a writer, so that its message comes out in
  // entry order with the others and the rest of the pack is still extracted.
  if (!IsSafeEntryPath(entry.name)) {
    job.message = "refusing the entry " + Quote(entry.name) + ": " +
                  (text::NamesWindowsDevice(entry.name) ? "its name has a Windows device name in it"
                                                        : "its name would land outside " + Quote(folder));
    return job;
  }
  job.writer = std::make_unique<platform::AtomicFileWriter>();
  if (!job.writer->BeginBelow(folder, EntryParts(entry.name), held)) {
    // The message has to be made before the reset, since CannotWrite asks the writer for the
    // cause.
    job.message = CannotWrite(job);
    job.writer.reset();
  }
  return job;
}

// Decodes every begun entry straight into its temporary file, on `threads`
// threads (each entry read through its own handle), then puts those that
// passed every check in place together. Nothing is put in place once an
// interrupt has come before the renames: the batch's temporary files go with
// its jobs. The folders they went into are flushed later, in `flushes`. The
// entries put in place, each counted once.
std::size_t WriteBatch(const pack::PackArchive& archive, std::vector<ExtractJob>& jobs, unsigned threads,
                       platform::WorkPool& pool, platform::FolderFlushes& flushes) {
  // Each call works on its own job and its own stream, so the threads share no job and need no
  // lock here. Messages are stored in the jobs and not printed, which keeps their order
  // independent of which thread ends first.
  pool.Spread(jobs.size(), threads, [&](std::size_t i) {
    ExtractJob& job = jobs[i];
    if (!job.writer) return;
    pack::EntryStream stream;
    if (archive.OpenEntryAt(job.entry, stream) != pack::PackArchive::EntryOpen::kOpened) {
      job.message = UnreadableEntry(job.name, stream);
      return;
    }
    bool writeFailed = false;
    // Returning false stops DrainEntry early, either for a failed write or for an interrupt.
    // `writeFailed` keeps the first apart from a failure of the stream.
    job.decoded = DrainEntry(stream, [&](std::span<const std::uint8_t> piece) {
      writeFailed = !job.writer->Append(piece);
      return !writeFailed && !platform::Interrupted();
    });
    // `decoded` is true only if the entry ended intact and every piece was appended. After an
    // interrupt no message is set, as the entry was given up and is not damaged.
    if (job.decoded) job.writer->StartFlush();
    else if (writeFailed) job.message = CannotWrite(job);
    else if (!platform::Interrupted()) job.message = UnreadableEntry(job.name, stream);
  });
  if (platform::Interrupted()) return 0;
  // The two vectors are filled side by side: `writers` goes to the commit, and `writing` leads
  // from a result back to its job. If jobs 0 and 2 of three were decoded, each[1] belongs to job
  // 2.
  std::vector<platform::AtomicFileWriter*> writers;
  std::vector<ExtractJob*> writing;
  for (ExtractJob& job : jobs) {
    if (!job.decoded) continue;
    writers.push_back(job.writer.get());
    writing.push_back(&job);
  }
  const platform::AtomicFileWriter::Committed committed =
      platform::AtomicFileWriter::CommitTogether(writers, pool, threads, &platform::InterruptFlag(), &flushes);
  if (committed.givenUp) return 0;
  std::size_t written = 0;
  for (std::size_t i = 0; i < writing.size(); ++i) {
    // One failed rename costs only its own entry; the others in the batch still count as written.
    if (committed.each[i]) ++written;
    else writing[i]->message = CannotWrite(*writing[i]);
  }
  return written;
}

}  // namespace

// Goes through the entries in archive order, readying up to `batchEntries` of them, then has
// WriteBatch decode them and put them in place. Refused or damaged entries are reported and the
// run goes on, ending with status 1; an interrupt ends it with 130.
int RunExtract(const QpkOptions& options, const CliIo& io, const QpkEnvironment& env) {
  pack::PackArchive archive;
  if (!OpenPack(options.positional[0], env, options, io, archive)) return kQpkFailed;
  std::u16string folder = options.positional[1];
  // The entry paths are made as folder, "\" and name, so a separator left at the end would be
  // doubled.
  text::DropTrailingSeparators(folder);
  if (!platform::CreateFolders(folder)) {
    return Fail(io, "cannot create the folder " + Quote(folder) + ": " + LastErrorText());
  }

  const std::vector<pack::PackEntry> entries = archive.Entries();
  const unsigned threads = verify::HashThreadsFor(folder, 0);
  platform::HeldFolders held;
  platform::WorkPool pool;
  // Each folder is flushed once, when the run ends, however the pack's
  // entries go round the folders.
  platform::FolderFlushes flushes;
  // At most this many temporary files are begun before they are decoded and put in place or
  // dropped.
  const std::size_t batchEntries = platform::WritesAtOnce(kExtractBatch);
  std::vector<ExtractJob> batch;
  std::size_t written = 0, listed = 0;
  bool failed = false;
  // False once interrupted; what was put in place before is counted.
  const auto writeBatch = [&] {
    // Added before the interrupt is looked at: one that comes after the commit doesn't undo the
    // batch, and its entries must be in the reported number.
    written += WriteBatch(archive, batch, threads, pool, flushes);
    const bool interrupted = platform::Interrupted();
    for (ExtractJob& job : batch) {
      // After an interrupt the batch's messages are dropped, those of refused entries included.
      if (interrupted || job.message.empty()) continue;
      Fail(io, job.message);
      failed = true;
    }
    // The jobs own the temporary files, so they have to go first; a folder made for the batch
    // counts as empty only after that.
    batch.clear();
    held.RemoveEmptyMadeFolders();
    return !interrupted;
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // An interrupt seen here drops the batch unwritten, as the `||` then skips writeBatch.
    // Otherwise a full batch is written before the next entry is readied: with 300 listed entries
    // and a limit of 128, that happens at the indices 128 and 256, and 44 are left for the call
    // after the loop.
    if (platform::Interrupted() || (batch.size() >= batchEntries && !writeBatch())) {
      batch.clear();
      held.RemoveEmptyMadeFolders();
      // The entries of earlier batches stay in place after an interrupt, so their folders are
      // still flushed.
      flushes.FlushAll(pool, threads);
      io.writeErr("qpk: interrupted after " + std::to_string(written) + " extracted entries\n");
      return kQpkInterrupted;
    }
    if (entries[i].IsUnlisted()) continue;
    ++listed;
    batch.push_back(ReadyEntry(i, entries[i], folder, held));
  }
  // Writes the last batch, which may be partly filled, or empty when the pack lists no entries.
  const bool finished = writeBatch();
  flushes.FlushAll(pool, threads);
  // An interrupt while the folders are flushed leaves every entry in place.
  if (!finished || platform::Interrupted()) {
    io.writeErr("qpk: interrupted after " + std::to_string(written) + " extracted entries\n");
    return kQpkInterrupted;
  }
  // `written` falls short of `listed` when entries were refused or failed; `failed` then makes the
  // status 1.
  io.writeOut("Extracted " + std::to_string(written) + " of " + Entries(listed) + " to " +
              text::Utf16ToUtf8(folder) + "\n");
  return failed ? kQpkFailed : kQpkOk;
}

// Reads every listed entry to its end and throws the pieces away, so what counts is whether the
// stream ends intact. An entry that fails doesn't stop the others from being checked.
int RunCheck(const QpkOptions& options, const CliIo& io, const QpkEnvironment& env) {
  pack::PackArchive archive;
  if (!OpenPack(options.positional[0], env, options, io, archive)) return kQpkFailed;
  const std::vector<pack::PackEntry> entries = archive.Entries();
  OutputBuffer out(io);
  std::size_t damaged = 0, listed = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].IsUnlisted()) continue;
    ++listed;
    pack::EntryStream stream;
    const bool ok = archive.OpenEntryAt(i, stream) == pack::PackArchive::EntryOpen::kOpened &&
                    DrainEntry(stream, [](std::span<const std::uint8_t>) { return true; });
    // Counts entries shown as UNREAD as well as DAMAGED ones, so either kind makes the status 1.
    if (!ok) ++damaged;
    // DAMAGED is kept for content that the stream itself found damaged; any other failure is shown
    // as UNREAD with its reason.
    if (ok || stream.GetFailure() == pack::EntryStream::Failure::kDamaged) {
      out.Line((ok ? u"ok       " : u"DAMAGED  ") + entries[i].name);
    } else {
      out.Line(u"UNREAD   " + entries[i].name + u"  (" + text::Utf8ToUtf16(stream.Reason()) + u")");
    }
  }
  out.Line(text::Utf8ToUtf16(Entries(listed) + " checked, " + std::to_string(damaged) + " damaged"));
  return damaged == 0 ? kQpkOk : kQpkFailed;
}

}  // namespace orvex::cli
