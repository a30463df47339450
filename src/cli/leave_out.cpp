// Leaving files out: the options' values turned into one path filter.
#include "cli/leave_out.h"

#include "cli/list_input.h"
#include "config/own_files.h"
#include "platform/file.h"
#include "platform/system_error.h"
#include "text/utf.h"

namespace orvex::cli {
namespace {

// Turns the options that leave files out into one path filter and applies it to a listing. While
// arguments are parsed, the option callbacks only store values in a LeaveOutArgs, which they hold
// by reference, so it has to outlive them. LeaveOutFilter then adds the command-line patterns, the
// patterns files and the program's own files, in that order. The first pattern or file that fails
// ends it with a message and no filter. LeaveOut erases what the finished filter matches.
bool AddPattern(std::string_view command, select::PathFilter& filter, const std::u16string& pattern,
                const std::string& where, const CliIo& io) {
  const auto why = filter.Add(pattern);
  if (why) io.writeErr(std::string(command) + ": malformed pattern " + Quoted(pattern) + where + ": " + *why + "\n");
  return !why;
}

// Why the patterns file could not be read: the system's reason `code`, or
// what the system does not say (a folder opens, and is then refused here).
std::string WhyUnreadable(const std::u16string& path, std::uint32_t code) {
  platform::FileAttributes attributes;
  if (platform::GetAttributes(path, attributes) && attributes.isDirectory) return "it is a folder";
  return code == 0 ? std::string("the system gave no reason") : platform::SystemErrorText(code);
}

bool AddPatternFile(std::string_view command, select::PathFilter& filter, const std::u16string& path,
                    const CliIo& io) {
  std::vector<std::uint8_t> bytes;
  if (!platform::ReadWholeFile(path, bytes)) {
    // The code is fetched before the message is built, because WhyUnreadable queries the file
    // system again and that could replace it.
    const std::uint32_t code = platform::LastSystemError();
    io.writeErr(std::string(command) + ": cannot read the patterns file " + Quoted(path) + ": " +
                WhyUnreadable(path, code) + "\n");
    return false;
  }
  std::vector<select::PatternLine> lines;
  if (!select::ReadPatternLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                lines)) {
    io.writeErr(std::string(command) + ": the patterns file " + Quoted(path) + " is no UTF-8 text\n");
    return false;
  }
  for (const select::PatternLine& line : lines) {
    const std::string where = " on line " + std::to_string(line.line) + " of " + Quoted(path);
    if (!AddPattern(command, filter, line.pattern, where, io)) return false;
  }
  return true;
}

// cmd.exe has no single quotes: `--exclude '*.log'` reaches the program with
// its apostrophes, and then matches nothing. Kept as given, but said.
void WarnOfApostrophes(std::string_view command, const std::u16string& pattern, const CliIo& io) {
  // Under three characters there is nothing between the apostrophes to suggest. For '*.log', seven
  // characters long, the substring from 1 of length 5 gives *.log.
  if (pattern.size() < 3 || pattern.front() != u'\'' || pattern.back() != u'\'') return;
  const std::string inner = text::Utf16ToUtf8Escaped(std::u16string_view(pattern).substr(1, pattern.size() - 2));
  io.writeErr(std::string(command) + ": warning: the pattern " + Quoted(pattern) +
              " starts and ends with an apostrophe, which is part of it (cmd.exe passes apostrophes on): "
              "write --exclude \"" + inner + "\" to match " + inner + "\n");
}

}  // namespace

CommandOption ExcludeOption(LeaveOutArgs& args) {
  return {u"--exclude", "a pattern", [&args](const std::u16string& value) -> std::optional<std::string> {
            args.patterns.push_back(value);
            return std::nullopt;
          }};
}

CommandOption ExcludeFromOption(LeaveOutArgs& args) {
  return {u"--exclude-from", "a file", [&args](const std::u16string& value) -> std::optional<std::string> {
            args.patternFiles.push_back(value);
            return std::nullopt;
          }};
}

CommandOption IncludeOwnFilesOption(LeaveOutArgs& args) {
  return {u"--include-own-files", "", [&args](const std::u16string&) -> std::optional<std::string> {
            args.includeOwnFiles = true;
            return std::nullopt;
          }};
}

std::optional<select::PathFilter> LeaveOutFilter(std::string_view command, const LeaveOutArgs& args,
                                                 const CliIo& io) {
  select::PathFilter filter(platform::NameComparisonKey);
  for (const std::u16string& pattern : args.patterns) {
    // Only a warning: the pattern is still added below. Patterns read from a file skip this test,
    // since no shell has handled them.
    WarnOfApostrophes(command, pattern, io);
    if (!AddPattern(command, filter, pattern, "", io)) return std::nullopt;
  }
  for (const std::u16string& path : args.patternFiles) {
    if (!AddPatternFile(command, filter, path, io)) return std::nullopt;
  }
  // A bare name would match at any depth. With "/" in front, "/Orvex.dat" leaves out the file at
  // the top but not one of that name in a subfolder.
  if (!args.includeOwnFiles) {
    // Anchored: only where the program itself would write them.
    for (const std::u16string_view name : config::kOwnChangingFiles) (void)filter.Add(u"/" + std::u16string(name));
  }
  // The filter may hold no patterns at all, as with --include-own-files alone. An empty optional
  // is kept for failure, so callers must not read it as "leave nothing out".
  return filter;
}

// The remaining paths keep their order, so a sorted listing stays sorted.
std::size_t LeaveOut(const select::PathFilter& filter, std::vector<std::u16string>& paths) {
  return std::erase_if(paths, [&filter](const std::u16string& path) { return filter.Matches(path); });
}

}  // namespace orvex::cli
