// Cloud-only files on the console: the option and the line before the run.
#include "cli/cloud_recall.h"

#include "cli/progress_text.h"
#include "cli/verdict.h"
#include "config/text_keys.h"
#include "platform/cloud_files.h"
#include "verify/report_text.h"

namespace orvex::cli {

// Finds the listed files that are only in the cloud and tells the user on standard error what the
// run will do about them. FindCloudOnly opens the list and passes it to TellCloudOnly, which
// collects the entries, prints the line built by CloudOnlyLine and returns them to the caller. The
// --no-recall flag changes only the wording here; the same entries are collected either way.
void AddNoRecallOption(std::vector<CommandOption>& options, bool& noRecall) {
  // The lambda keeps a reference, so the `noRecall` variable must outlive the options.
  options.push_back({u"--no-recall", "", [&noRecall](const std::u16string&) -> std::optional<std::string> {
                       noRecall = true;
                       return std::nullopt;
                     }});
}

std::string CloudOnlyLine(const verify::CloudOnlyEntries& cloud, bool noRecall) {
  const std::size_t count = cloud.indices.size();
  if (count == 0) return {};
  const bool one = count == 1;
  // Both halves of the sentence follow `one`: a count of 1 gives "1 file (" and "is", a count of 2
  // gives "2 files (" and "are".
  const std::string what = GroupedNumber(count) + (one ? " file (" : " files (") + ByteCountText(cloud.bytes) +
                           (one ? ") is only in the cloud: " : ") are only in the cloud: ");
  if (noRecall) {
    return what + (one ? "it is" : "they are") + " left unread (--no-recall) and told as not downloaded";
  }
  return what + (one ? "reading it downloads it; --no-recall leaves it unread"
                     : "reading them downloads them; --no-recall leaves them unread");
}

verify::CloudOnlyEntries TellCloudOnly(std::string_view command, verify::EntrySource& entries,
                                       const std::u16string& baseFolder, bool noRecall, const CliIo& io) {
  verify::CloudOnlyEntries cloud = verify::FindCloudOnlyEntries(entries, baseFolder);
  const std::string line = CloudOnlyLine(cloud, noRecall);
  if (!line.empty()) io.writeErr(std::string(command) + ": " + line + "\n");
  return cloud;
}

bool FindCloudOnly(std::string_view command, const CheckedList& list, const std::u16string& baseFolder, bool noRecall,
                   verify::CloudOnlyEntries& cloud, const CliIo& io) {
  // Cleared first, so both early returns leave the caller an empty result and nothing from an
  // earlier call.
  cloud = {};
  // Where no file can be in the cloud, the list is not read again for it.
  if (!platform::MayHoldCloudOnlyFiles()) return true;
  ListEntries entries;
  if (!entries.Open(command, list, io)) return false;
  cloud = TellCloudOnly(command, entries, baseFolder, noRecall, io);
  return true;
}

std::vector<std::u16string> LeftUnreadLines(const verify::FileResult& result) {
  std::vector<std::u16string> lines = verify::FileResultLines(
      result, config::text_place::kBrokenLine.defaultText, config::text_place::kNotFoundLine.defaultText);
  lines.push_back(u"  Cannot be read: " + result.reason);
  return lines;
}

}  // namespace orvex::cli
