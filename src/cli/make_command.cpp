// `orvex make`: hashes a folder's files into the hashed list `orvex verify` reads.
#include <optional>
#include <vector>

#include "cli/command_options.h"
#include "cli/leave_out.h"
#include "cli/list_input.h"
#include "cli/listing_notes.h"
#include "cli/orvex_cli.h"
#include "cli/progress_line.h"
#include "config/resolve_path.h"
#include "platform/file.h"
#include "platform/file_write.h"
#include "platform/folder.h"
#include "platform/interrupt.h"
#include "platform/temporary_names.h"
#include "text/path_text.h"
#include "text/utf.h"
#include "verify/file_hash.h"
#include "verify/list_layout.h"

namespace orvex::cli {
namespace {

constexpr std::string_view kMakeUsage =
    "Usage: orvex make DIR [-o LIST] [--recursive] [--format orvex|sha256sum|bsd]\n"
    "                      [--exclude PATTERN]... [--exclude-from FILE]...\n"
    "                      [--include-own-files]\n"
    "Hashes the files in the folder DIR and writes the hashed list LIST that\n"
    "`orvex verify LIST` checks: one line path=SHA-256 per file, paths relative\n"
    "to DIR and sorted, UTF-8 with CR LF line ends. Only DIR's own files are\n"
    "listed unless --recursive is given. LIST defaults to DIR\\Orvex_filelist.qpk\n"
    "and is never listed itself.\n"
    "  -o LIST       Write the list to LIST.\n"
    "  --recursive   List the files in every folder below DIR too.\n"
    "  --format F    The list's layout: orvex (default, as above), or sha256sum\n"
    "                (SHA-256, two blanks, name) or bsd (SHA256 (name) =\n"
    "                SHA-256) with '/' separators and LF line ends, no byte\n"
    "                order mark, line breaks in names escaped, as\n"
    "                `sha256sum -c` reads them.\n"
    "  --exclude PATTERN  Leave out the files PATTERN matches (see below); may\n"
    "                be given more than once.\n"
    "  --exclude-from FILE  Leave out the files each pattern in FILE matches:\n"
    "                one a line, UTF-8; blank lines and lines that start with\n"
    "                '#' are skipped.\n"
    "  --include-own-files  List the files the program rewrites as it runs\n"
    "                (Orvex.dat, Orvex_lastrun.json, Orvex_filelist.qpk at the\n"
    "                top of DIR), which are otherwise left out.\n"
    "Patterns: '*' any run of characters and '?' any one within a name,\n"
    "'[abc]', '[a-z]', '[!abc]' one character of (not of) a set, '**' any number\n"
    "of folders; '/' and '\\' both separate folders. A pattern without a\n"
    "separator matches a name at any depth; one that starts with or holds a\n"
    "separator is anchored at DIR; a trailing separator matches folders only.\n"
    "A matched folder leaves out everything below it. Letter case counts on\n"
    "Linux, not on Windows. The summary line tells how many files were left\n"
    "out. Quote a pattern so that the shell passes it on whole: in cmd.exe\n"
    "with double quotes (--exclude \"*.log\"), never apostrophes, which cmd.exe\n"
    "passes on as part of the pattern; in PowerShell and POSIX shells with\n"
    "either ('*.log' or \"*.log\").\n"
    "A symbolic link is listed, under its own name, when it leads to a regular\n"
    "file inside DIR; any other link (leading outside DIR, to a folder, nowhere)\n"
    "is left out and named on standard error. Links to folders are never\n"
    "entered.\n"
    "Nothing is written unless every file was hashed; an existing LIST then\n"
    "stays as it was.\n"
    "Exit status: 0 the list was written; 1 a file could not be read; 2 the\n"
    "arguments are wrong, a pattern is malformed or a patterns file cannot be\n"
    "read, DIR is no readable folder or holds no files to list, a file\n"
    "name cannot stand in a list (it holds '\\', or '=' or a line break in the\n"
    "orvex layout, or ends in '.' or a blank), or LIST cannot be written; 130\n"
    "interrupted (Ctrl-C), LIST left as it was.\n";

struct MakeArgs {
  std::u16string folder;
  std::optional<std::u16string> listPath;
  bool recursive = false;
  LeaveOutArgs leaveOut;
  std::optional<verify::ListLayout> layout;
};


void Fail(const CliIo& io, const std::string& message) { io.writeErr("orvex make: " + message + "\n"); }

bool IsFolder(const std::u16string& path) {
  platform::FileAttributes attributes;
  return platform::GetAttributes(path, attributes) && attributes.isDirectory;
}

// The list file is recognised by identity, not by spelling, so that
// "-o DIR\..\DIR\list" or another letter case still keeps it out of itself.
// Gives how many went: none or one.
std::size_t DropTheListItself(const std::u16string& folder, const std::u16string& listPath,
                              std::vector<std::u16string>& files) {
  platform::FileIdentity list;
  if (!platform::GetFileIdentity(listPath, list)) return 0;  // not written yet, so not among the files
  return std::erase_if(files, [&](const std::u16string& relative) {
    platform::FileIdentity candidate;
    return platform::GetFileIdentity(text::JoinToFolder(folder, relative), candidate) && candidate == list;
  });
}

// The program's own temporary files (a repair or extract under way, or the
// leftovers of one that was killed) are never the install's: one may vanish
// while it is hashed. Gives how many went.
std::size_t DropOwnTemporaryFiles(std::vector<std::u16string>& files) {
  return std::erase_if(files, [](const std::u16string& relative) {
    return platform::IsTemporaryName(text::FileNamePart(relative));
  });
}

// Why a path cannot be written as one line of the list, or nothing: in the
// "path=digest" layout the first "=" ends the path and a line break ends the
// entry; the other layouts escape line breaks.
std::optional<std::string> WhyNotListable(std::u16string_view relative, verify::ListLayout layout) {
  const bool ownLayout = layout == verify::ListLayout::kOrvex;
  if (ownLayout && relative.find(u'=') != std::u16string_view::npos) {
    return "a name with '=' cannot stand in a hashed list";
  }
  if (text::HasUnpairedSurrogate(relative)) return "a name that is not valid Unicode cannot stand in a hashed list";
  if (ownLayout && relative.find_first_of(u"\r\n") != std::u16string_view::npos) {
    return "a name with a line break cannot stand in a hashed list";
  }
  // Windows drops such endings from normal paths, so the line would name
  // another file there than here.
  if (text::HasPartWindowsTrims(relative)) return "a name that ends in '.' or a blank cannot stand in a hashed list";
  return std::nullopt;
}

std::string LeftOutText(std::size_t leftOut) {
  return leftOut == 0 ? std::string() : ", " + std::to_string(leftOut) + " left out";
}

// Why the list cannot be written where it goes, found before any hashing;
// nothing when nothing stands in the way that can be seen without writing.
std::optional<std::string> WhyListCannotGo(const std::u16string& listPath) {
  platform::FileAttributes attributes;
  if (platform::GetAttributes(listPath, attributes) && attributes.isDirectory) {
    return platform::WriteFailureText(platform::WriteObstacle::kFolder, 0);
  }
  const std::u16string listFolder = text::ParentFolder(listPath);
  if (listFolder.empty()) return std::nullopt;
  if (!platform::GetAttributes(listFolder, attributes)) return LastErrorText();
  if (!attributes.isDirectory) return platform::WriteFailureText(platform::WriteObstacle::kFileOnTheWay, 0);
  return std::nullopt;
}

// "no files to list", and the way out when the files are all further down.
std::string NoFilesText(const MakeArgs& args, std::size_t leftOut) {
  std::string text = "no files to list in " + Quoted(args.folder) + LeftOutText(leftOut);
  std::vector<std::u16string> below;
  if (!args.recursive && platform::ListFolderRecursive(args.folder, below) && !below.empty()) {
    text += " (its subfolders hold files: add --recursive)";
  }
  return text + "; nothing was written";
}

// Every check that can fail before the long hashing; the exit status, or
// nothing to go on. `files` are the ones to list, `leftOut` counts the others.
std::optional<int> CheckBeforeHashing(const MakeArgs& args, const std::u16string& listPath,
                                      const select::PathFilter& filter, std::vector<std::u16string>& files,
                                      std::size_t& leftOut, const CliIo& io) {
  if (!IsFolder(args.folder)) {
    Fail(io, "no folder " + Quoted(args.folder));
    return kExitUsage;
  }
  platform::ListingNotes notes;
  const bool listed = args.recursive ? platform::ListFolderRecursive(args.folder, files, &notes)
                                     : platform::ListFolderFiles(args.folder, files, &notes);
  if (!listed) {
    Fail(io, "cannot read the folder " + Quoted(args.folder) + (args.recursive ? " or a folder below it" : "") +
                 ": " + LastErrorText());
    return kExitUsage;
  }
  if (!notes.backslashNames.empty()) {
    Fail(io, "cannot list " + Quoted(notes.backslashNames.front()) +
                 ": a name with '\\' cannot stand in a hashed list; nothing was written");
    return kExitUsage;
  }
  TellLeftOutLinks("orvex make", u"", notes, io);
  leftOut = DropTheListItself(args.folder, listPath, files) + DropOwnTemporaryFiles(files) + LeaveOut(filter, files);
  if (files.empty()) {
    Fail(io, NoFilesText(args, leftOut));
    return kExitUsage;
  }
  for (const std::u16string& relative : files) {
    if (const auto why = WhyNotListable(relative, args.layout.value_or(verify::ListLayout::kOrvex))) {
      Fail(io, "cannot list " + Quoted(relative) + ": " + *why + "; nothing was written");
      return kExitUsage;
    }
  }
  if (const auto why = WhyListCannotGo(listPath)) {
    Fail(io, "cannot write the list " + Quoted(listPath) + ": " + *why);
    return kExitUsage;
  }
  return std::nullopt;
}

// The digest of the whole file, or empty text when it cannot be read through
// (`why` then tells why).
std::u16string HashWholeFile(const std::u16string& path, verify::FileHasher& hasher, ProgressLine& progress,
                             bool showBytes, std::u16string& why) {
  verify::ProgressCallback onBytes;
  if (showBytes) onBytes = [&progress](std::uint64_t done, std::uint64_t total) { progress.BytesDone(done, total); };
  verify::FileDigest digest = hasher.Hash(path, 0, onBytes);
  if (digest.outcome == verify::FileDigest::Outcome::kComplete) return std::move(digest.digest);
  why = std::move(digest.reason);
  return {};
}

// Each file's line in `layout` written to `list` as soon as it is hashed, so
// that no more than one line is held at a time. False when a file cannot be
// read (`failed` then names it, `why` tells why), when the list cannot take
// a line, or on an interrupt.
bool HashIntoList(const std::u16string& folder, const std::vector<std::u16string>& files, verify::ListLayout layout,
                  platform::AtomicFileWriter& list, std::u16string& failed, std::u16string& why, const CliIo& io) {
  ProgressLine progress(io);
  progress.CountBytesOf(
      [&folder, &files, next = std::size_t {0}](std::u16string& path) mutable {
        if (next == files.size()) return false;
        path = text::JoinToFolder(folder, files[next++]);
        return true;
      },
      0);
  verify::FileHasher hasher;
  const auto append = [&list](const std::u16string& text) {
    const std::string bytes = text::Utf16ToUtf8(text);
    return list.Append(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  };
  if (!append(verify::ListFileStart(layout))) return false;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (platform::Interrupted()) return false;
    progress.FileStarted(i, files.size(), files[i]);
    const std::u16string digest =
        HashWholeFile(text::JoinToFolder(folder, files[i]), hasher, progress, io.errIsTerminal, why);
    if (digest.empty()) {
      failed = files[i];
      return false;
    }
    if (!append(verify::ListLineText(layout, files[i], digest))) return false;
  }
  return true;
}

std::string CountText(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " file" : " files");
}

// Without --recursive: the files in DIR's subfolders that the list leaves
// out (those the patterns leave out apart), and how to take them in; empty
// when there are none. A list of the top's few files must not pass for the
// whole install's.
std::string SubfoldersText(const MakeArgs& args, const select::PathFilter& filter) {
  std::vector<std::u16string> below;
  if (args.recursive || !platform::ListFolderRecursive(args.folder, below)) return {};
  std::erase_if(below, [](const std::u16string& path) { return path.find(u'\\') == std::u16string::npos; });
  (void)LeaveOut(filter, below);
  if (below.empty()) return {};
  return "; its subfolders hold " + CountText(below.size()) + " more, not listed: add --recursive to list them";
}

int MakeList(const MakeArgs& args, const CliIo& io) {
  const std::u16string listPath = args.listPath.value_or(text::JoinToFolder(args.folder, config::kFileListName));
  const std::optional<select::PathFilter> filter = LeaveOutFilter("orvex make", args.leaveOut, io);
  if (!filter) return kExitUsage;
  std::vector<std::u16string> files;
  std::size_t leftOut = 0;
  if (const auto status = CheckBeforeHashing(args, listPath, *filter, files, leftOut, io)) return *status;

  platform::AtomicFileWriter list;
  const auto cannotWrite = [&] {
    Fail(io, "cannot write the list " + Quoted(listPath) + ": " +
                 platform::WriteFailureText(list.Obstacle(), list.FailureCode()));
    return kExitUsage;
  };
  if (!list.Begin(listPath)) return cannotWrite();
  std::u16string failed, why;
  const bool hashed =
      HashIntoList(args.folder, files, args.layout.value_or(verify::ListLayout::kOrvex), list, failed, why, io);
  if (platform::Interrupted()) return StopForInterrupt("orvex make", io);
  if (!failed.empty()) {
    Fail(io, "cannot read " + Quoted(failed) + ": " + text::Utf16ToUtf8(why) + "; nothing was written");
    return kExitFilesFailed;
  }
  if (!hashed || !list.Commit()) return cannotWrite();
  io.writeOut(CountText(files.size()) + " listed in " + text::Utf16ToUtf8(listPath) + LeftOutText(leftOut) +
              SubfoldersText(args, *filter) + "\n");
  return kExitOk;
}

}  // namespace

int RunMakeCommand(std::span<const std::u16string> args, const CliIo& io) {
  MakeArgs parsed;
  const CommandOption options[] = {
      {u"--recursive", "", [&](const std::u16string&) -> std::optional<std::string> {
         parsed.recursive = true;
         return std::nullopt;
       }},
      {u"-o", "a file", [&](const std::u16string& value) -> std::optional<std::string> {
         parsed.listPath = value;
         return std::nullopt;
       }},
      ExcludeOption(parsed.leaveOut),
      ExcludeFromOption(parsed.leaveOut),
      IncludeOwnFilesOption(parsed.leaveOut),
      FormatOption(parsed.layout),
  };
  const CommandSyntax syntax {"orvex make", "DIR", kMakeUsage, options};
  if (const auto status = ParseCommandArgs(args, syntax, parsed.folder, io)) return *status;
  text::DropTrailingSeparators(parsed.folder);
  return MakeList(parsed, io);
}

}  // namespace orvex::cli
