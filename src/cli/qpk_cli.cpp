// Argument parsing, help and version of `qpk`.
#include "cli/qpk_cli.h"

#include <charconv>
#include <string>
#include <vector>

#include "cli/qpk_commands.h"
#include "text/device_names.h"
#include "text/utf.h"

namespace orvex::cli {
namespace {

// Turns the arguments of `qpk` into a QpkOptions and hands it to one of the Run functions of
// qpk_commands. RunQpkCli answers help and version first, then reads the rest in one pass in which
// options and positional arguments may be mixed, and chooses the command only after that pass.
// Wrong arguments leave through Usage with status 2 before a pack is touched. Rules that join
// several options, such as which version --file-mac needs, are not checked here but in RunCreate.
// IsSafeEntryPath stands apart from the parsing: extraction calls it for each listed entry name.
constexpr std::string_view kUsage =
    "Usage: qpk COMMAND [OPTIONS] ARGUMENTS\n"
    "\n"
    "Commands:\n"
    "  create OUT.qpk [OPTIONS] ROOT|FILE...   Make a pack. The files below a folder ROOT\n"
    "                                         are stored under their paths relative to it\n"
    "                                         (with \"\\\"); a FILE under its own name. A name\n"
    "                                         with a Windows device name as any part (see\n"
    "                                         extract) is refused, and no pack is written.\n"
    "                                         A link below ROOT is stored when it leads to a\n"
    "                                         regular file inside ROOT; other links are left\n"
    "                                         out and named on standard error. Links to\n"
    "                                         folders are never entered.\n"
    "  list PACK                              List the entries of a pack.\n"
    "  cat PACK ENTRY                         Write one entry's bytes to standard output.\n"
    "  extract PACK DIR                       Write every entry below the folder DIR. An entry\n"
    "                                         whose name would land outside DIR or has a\n"
    "                                         Windows device name as any part (CON, PRN, AUX,\n"
    "                                         NUL, COM1-COM9, LPT1-LPT9 in any letter case,\n"
    "                                         also as \"aux.txt\", \"CON.\" or \"a\\con\\b.txt\")\n"
    "                                         is refused, and nothing is written for it.\n"
    "  check PACK                             Read every entry; exit 0 only if all are intact.\n"
    "\n"
    "Options of create:\n"
    "  --version 1|2|3      Pack format version (default 3).\n"
    "  --encrypt            Encrypt the entries (AES-256; a password is needed).\n"
    "  --encrypt-index      Also encrypt the index (versions 2 and 3).\n"
    "  --file-mac           Protect the whole file with an HMAC (version 3).\n"
    "  --encrypt-counts     Encrypt the entry count in the header (version 3).\n"
    "  --keystream          Add the keystream layer under the encryption (version 3).\n"
    "  --compress[=LEVEL]   Compress every entry with Zstandard (default level 3).\n"
    "  --unlisted NAME      Store the entry NAME so that no path reaches it (version 3);\n"
    "                       may be repeated.\n"
    "\n"
    "Password (encrypted packs; never on the command line):\n"
    "  --password-file FILE  Read it from the first line of FILE (UTF-8).\n"
    "  otherwise the environment variable QPK_PASSWORD, otherwise a prompt on the terminal.\n"
    "\n"
    "  --help     Show this help.\n"
    "  --version  Show the version (as the only argument).\n"
    "\n"
    "Exit status: 0 success; 1 the pack cannot be opened, read or written, or an entry\n"
    "is missing or damaged; 2 wrong arguments; 130 interrupted (Ctrl-C): extract\n"
    "writes the entries in batches; it gives up the batch under way (none of its\n"
    "entries is written) and says how many entries were extracted before it.\n";

// The whole text has to be a number: from_chars stops at the first character it can't use, so "3x"
// fails on `ptr == end`, and empty text fails with an error code. "23" parses but is over the
// limit; `level` then already holds 23, so a caller must not use it after false.
bool ParseLevel(std::u16string_view text, int& level) {
  const std::string ascii = text::Utf16ToUtf8(text);
  const char* end = ascii.data() + ascii.size();
  const auto result = std::from_chars(ascii.data(), end, level);
  // Zstandard accepts levels from -131072 (fastest) to 22 (strongest).
  return result.ec == std::errc() && result.ptr == end && level >= -131072 && level <= 22;
}

// Splits "--name=value" into its parts; `value` stays empty without "=".
bool SplitOption(const std::u16string& arg, std::u16string& name, std::u16string& value, bool& hasValue) {
  // "--" alone and arguments with a single dash return false, and RunQpkCli takes them as
  // positional or handles them itself. The outputs are left untouched then.
  if (arg.size() < 3 || arg.compare(0, 2, u"--") != 0) return false;
  // The first "=" divides the argument, so "--unlisted=a=b" gives the value "a=b". Without one,
  // `equals` is npos and substr(0, npos) yields the whole argument as the name.
  const std::size_t equals = arg.find(u'=');
  hasValue = equals != std::u16string::npos;
  name = arg.substr(0, equals);
  value = hasValue ? arg.substr(equals + 1) : std::u16string();
  return true;
}

// Returns the status as well as printing, so that a parsing step can report and leave in one
// statement.
int Usage(const CliIo& io, const std::string& message) {
  io.writeErr("qpk: " + message + "\n\nRun 'qpk --help' for the usage.\n");
  return kQpkUsage;
}

}  // namespace

// Walks the name once and tests each part when its separator, or the end of the name, is reached.
// For "a\..\b" the part "a" passes at index 1, then the part from 2 to 4 is ".." and the name is
// refused.
bool IsSafeEntryPath(std::u16string_view name) {
  if (name.empty() || text::NamesWindowsDevice(name)) return false;
  std::size_t start = 0;
  // The index runs one past the last character so that the last part, which has no separator after
  // it, is tested by the same code.
  for (std::size_t at = 0; at <= name.size(); ++at) {
    const bool end = at == name.size();
    if (!end) {
      const char16_t c = name[at];
      // A colon is refused at any place, not just after a drive letter: on NTFS "a.txt:b" names a
      // stream of a.txt.
      if (c < 0x20 || c == 0x7F || c == u':') return false;
      if (c != u'\\' && c != u'/') continue;
    }
    const std::u16string_view part = name.substr(start, at - start);
    // Empty parts come from a leading, doubled or trailing separator. Windows
    // drops trailing dots and blanks, so a part of only dots and blanks could
    // become "." or "..".
    if (part.find_first_not_of(u". ") == std::u16string_view::npos) return false;
    // The next part begins after the separator; two separators in a row therefore give an empty
    // part, which the test above refuses.
    start = at + 1;
  }
  return true;
}

int RunQpkCli(std::span<const std::u16string> args, const CliIo& io, const QpkEnvironment& env) {
  // Help that was not asked for goes to standard error with status 2; `--help` below writes the
  // same text to standard output with status 0. The test also has to come before args.front(),
  // which needs a non-empty span.
  if (args.empty()) {
    io.writeErr(kUsage);
    return kQpkUsage;
  }
  const std::u16string& command = args.front();
  if (command == u"--help" || command == u"-h" || command == u"help") {
    io.writeOut(kUsage);
    return kQpkOk;
  }
  // With more arguments "--version" is no command, so `qpk --version 2` ends as an unknown
  // command. Inside `create` the same word chooses the pack format.
  if (command == u"--version" && args.size() == 1) {
    io.writeOut("qpk " ORVEX_VERSION_TEXT " (pack format versions 1 to 3)\n");
    return kQpkOk;
  }

  QpkOptions options;
  const bool isCreate = command == u"create";
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::u16string& arg = args[i];
    std::u16string name, value;
    bool hasValue = false;
    // Everything after "--" is positional, which allows a file whose name starts with "--".
    // SplitOption would return false for "--" and make it a positional argument, so this test has
    // to come first.
    if (arg == u"--") {
      options.positional.insert(options.positional.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                args.end());
      break;
    }
    if (!SplitOption(arg, name, value, hasValue)) {
      options.positional.push_back(arg);
      continue;
    }
    // Options that take a value accept "--name VALUE" and "--name=VALUE".
    const auto takeValue = [&](std::u16string& out) {
      if (hasValue) {
        out = value;
        return true;
      }
      // The value is the next argument; `++i` moves the loop's own index past it so that it isn't
      // read again as a positional argument.
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    const std::string utf8Name = text::Utf16ToUtf8(name);
    // --password-file and --help are handled before the test for `create`, because they hold for
    // every command; the options after that test belong to `create` alone.
    if (name == u"--password-file") {
      if (!takeValue(options.passwordFile) || options.passwordFile.empty()) {
        return Usage(io, "--password-file needs a file");
      }
      continue;
    }
    if (name == u"--help") {
      io.writeOut(kUsage);
      return kQpkOk;
    }
    if (!isCreate) return Usage(io, "unknown option '" + utf8Name + "'");
    if (name == u"--version") {
      std::u16string v;
      // Only the one-character texts "1", "2" and "3" pass, so the subtraction below gives 1 to 3.
      if (!takeValue(v) || (v != u"1" && v != u"2" && v != u"3")) return Usage(io, "--version takes 1, 2 or 3");
      options.version = v[0] - u'0';
    } else if (name == u"--compress") {
      options.compress = true;
      // The level is taken only from "=LEVEL", not from the next argument: in `--compress 5` the 5
      // is a positional argument. "--compress=" has an empty value and is refused by ParseLevel.
      if (hasValue && !ParseLevel(value, options.level)) {
        return Usage(io, "--compress=LEVEL takes a Zstandard level from -131072 to 22");
      }
    } else if (name == u"--unlisted") {
      std::u16string entry;
      if (!takeValue(entry) || entry.empty()) return Usage(io, "--unlisted needs an entry name");
      options.unlisted.push_back(entry);
    } else if (hasValue) {
      // The options that accept a value have been dealt with above, so a "=" from here on is an
      // error.
      return Usage(io, "option '" + utf8Name + "' takes no value");
    } else if (name == u"--encrypt") {
      options.encrypt = true;
    } else if (name == u"--encrypt-index") {
      options.encryptIndex = true;
    } else if (name == u"--file-mac") {
      options.fileMac = true;
    } else if (name == u"--encrypt-counts") {
      options.encryptCounts = true;
    } else if (name == u"--keystream") {
      options.keystream = true;
    } else {
      return Usage(io, "unknown option '" + utf8Name + "'");
    }
  }

  // The command itself is not counted, as the loop started at 1: `cat PACK ENTRY` gives 2.
  const std::size_t count = options.positional.size();
  if (isCreate) {
    if (count < 2) return Usage(io, "create needs OUT.qpk and at least one ROOT or FILE");
    return RunCreate(options, io, env);
  }
  if (command == u"list" || command == u"check") {
    if (count != 1) return Usage(io, text::Utf16ToUtf8(command) + " needs exactly one PACK");
    return command == u"list" ? RunList(options, io, env) : RunCheck(options, io, env);
  }
  if (command == u"cat") {
    if (count != 2) return Usage(io, "cat needs PACK and ENTRY");
    return RunCat(options, io, env);
  }
  if (command == u"extract") {
    if (count != 2) return Usage(io, "extract needs PACK and DIR");
    return RunExtract(options, io, env);
  }
  return Usage(io, "unknown command '" + text::Utf16ToUtf8(command) + "'");
}

}  // namespace orvex::cli
